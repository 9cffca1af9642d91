// Lists and views: a category's list built from its declared filters, the
// view of one record, a parent's number of children, the instruments' code
// list, and the book selections they read.

#include "storeengine_p.h"

#include "storevalues.h"

namespace {

// Longer filter texts are refused in the store's words before the database
// refuses them in its own ("LIKE or GLOB pattern too complex").
constexpr int kMaxFilterLength = 200;

// More distinct book codes than this in one selection are refused before
// the database runs out of bound parameters.
constexpr int kMaxBookCodes = 1000;

// A list's conditions in the order its filters give them, with their bound
// values. Those of the rows' books and dates are kept apart too (paired):
// they select every (book, code) pair the list holds, and perhaps a few
// more, for the fields computed by instrument.
struct ListWhere
{
    QStringList where;
    QVariantList bound;
    QStringList pairsWhere;
    QVariantList pairsBound;

    void add(const QString &condition, const QVariantList &values = {})
    {
        where << condition;
        bound << values;
    }
    void addPaired(const QString &condition, const QVariantList &values)
    {
        add(condition, values);
        pairsWhere << condition;
        pairsBound << values;
    }
};

// A filter with what the query document says for it.
struct FilterInput
{
    const ListFilter &filter;
    QString attribute;
    QString expression; // our SQL
    QString text;       // the attribute's value, trimmed
};

bool withinFilterLength(const FilterInput &in, QString &error)
{
    if (in.text.size() <= kMaxFilterLength)
        return true;
    error = QStringLiteral("参数%1超过%2个字符：%3").arg(in.attribute).arg(kMaxFilterLength).arg(shortValue(in.text));
    return false;
}

// The book codes a selection names; false when it is no selection. No
// code gives no rows (codes stays empty and w says so).
bool selectionCodes(const FilterInput &in, ListWhere &w, QList<int> &codes, QString &error)
{
    if (!parseBookCodes(in.attribute, in.text, codes, error))
        return false;
    if (codes.isEmpty())
        w.add(QStringLiteral("1 = 0"));
    return true;
}

// The books a selection names, those only the user may use, whatever the
// request names; no book gives no rows.
bool booksFilter(const FilterInput &in, int userId, ListWhere &w, QString &error)
{
    QList<int> codes;
    if (!selectionCodes(in, w, codes, error))
        return false;
    if (codes.isEmpty())
        return true;
    QVariantList values;
    for (int c : codes)
        values << c;
    values << userId;
    w.addPaired(QStringLiteral("%1 IN (%2) AND %1 IN (SELECT l_book FROM user_rights WHERE l_user = ?)")
                    .arg(in.expression, placeholders(int(codes.size()))),
                values);
    return true;
}

// As booksFilter, and the records of the public entry 0 and of the groups
// a named book belongs to.
bool sharedBooksFilter(const FilterInput &in, int userId, ListWhere &w, QString &error)
{
    QList<int> codes;
    if (!selectionCodes(in, w, codes, error))
        return false;
    if (codes.isEmpty())
        return true;
    QVariantList values;
    for (int round = 0; round < 2; ++round)
        for (int c : codes)
            values << c;
    values << userId;
    w.add(QStringLiteral("(%1 IN (%2) OR %1 = 0 OR %1 IN (SELECT m.l_group FROM book_group_members m"
                         " WHERE m.l_book IN (%2))) AND %1 IN (SELECT l_book FROM user_rights WHERE l_user = ?)")
              .arg(in.expression, placeholders(int(codes.size()))),
          values);
    return true;
}

// comparison: " >= ?" from a date, " <= ?" to one; none sent, no filter.
bool dateFilter(const FilterInput &in, const QString &comparison, ListWhere &w, QString &error)
{
    if (in.text.isEmpty())
        return true;
    QString iso;
    if (!parseDate(in.text, iso)) {
        error = QStringLiteral("参数%1不是有效的日期：%2").arg(in.attribute, shortValue(in.text));
        return false;
    }
    w.addPaired(in.expression + comparison, {iso});
    return true;
}

bool containsFilter(const FilterInput &in, ListWhere &w, QString &error)
{
    if (!withinFilterLength(in, error))
        return false;
    if (!in.text.isEmpty())
        w.add(QStringLiteral("LOWER(%1) LIKE LOWER(?) ESCAPE '\\'").arg(in.expression), {containsPattern(in.text)});
    return true;
}

bool equalsFilter(const FilterInput &in, ListWhere &w, QString &error)
{
    if (!withinFilterLength(in, error))
        return false;
    if (in.text.isEmpty()) {
        if (!in.filter.required)
            return true;
        error = QStringLiteral("缺少参数%1").arg(in.attribute);
        return false;
    }
    CategoryColumn c;
    c.fieldType = in.filter.fieldType;
    QVariant v;
    if (!parseColumnValue(c, in.attribute, in.text, v, error))
        return false;
    w.add(in.expression + QStringLiteral(" = ?"), {v});
    return true;
}

// Shown unless the attribute is there and not "1".
void showsFilter(const FilterInput &in, const ParamDoc &p, ListWhere &w)
{
    if (p.has(in.attribute) && in.text != QLatin1String("1"))
        w.add(QStringLiteral("NOT (%1)").arg(in.expression));
}

bool addFilter(const ListFilter &f, const ParamDoc &p, int userId, ListWhere &w, QString &error)
{
    const QString attribute = QString::fromLatin1(f.attribute);
    const FilterInput in{f, attribute, declaredSql(f.expression, userId), p.text(attribute).trimmed()};
    switch (f.kind) {
    case ListFilter::Books:
        return booksFilter(in, userId, w, error);
    case ListFilter::BooksShared:
        return sharedBooksFilter(in, userId, w, error);
    case ListFilter::DateFrom:
        return dateFilter(in, QStringLiteral(" >= ?"), w, error);
    case ListFilter::DateTo:
        return dateFilter(in, QStringLiteral(" <= ?"), w, error);
    case ListFilter::Contains:
        return containsFilter(in, w, error);
    case ListFilter::Equals:
        return equalsFilter(in, w, error);
    case ListFilter::Shows:
        showsFilter(in, p, w);
        return true;
    }
    return true;
}

} // namespace

bool booksCondition(const ListFilter &filter, const QString &expression, const QString &text, int userId,
                    QString &condition, QVariantList &bound, QString &error)
{
    const FilterInput in{filter, QString::fromLatin1(filter.attribute), expression, text.trimmed()};
    ListWhere w;
    if (!(filter.kind == ListFilter::BooksShared ? sharedBooksFilter(in, userId, w, error)
                                                 : booksFilter(in, userId, w, error)))
        return false;
    condition = w.where.isEmpty() ? QStringLiteral("1 = 1") : w.where.join(QStringLiteral(" AND "));
    bound = w.bound;
    return true;
}

QString declaredSql(const char *sql, int userId)
{
    return QString::fromUtf8(sql).replace(QLatin1String("{user}"), QString::number(userId));
}

FieldDef answerField(const char *name, int type, int size, int scale)
{
    const QString n = QString::fromLatin1(name);
    switch (type) {
    case ftInteger:
    case ftSmallInt:
    case ftBigInt:
        return intField(n);
    case ftDate:
        return dateField(n);
    case ftNumeric:
    case ftDecimal:
        return decimalField(n, size, scale);
    default:
        return textField(n, size);
    }
}

QString Engine::selectAnswer(QVector<FieldDef> &fields, bool mapped) const
{
    QStringList exprs;
    for (const CategoryColumn &c : m_def.columns) {
        if (mapped && c.byInstrument)
            exprs << QStringLiteral("NULL");
        else
            exprs << (c.expression ? declaredSql(c.expression, m_ctx.userId)
                      : c.answer   ? QString::fromUtf8(c.answer)
                                   : QStringLiteral("t.") + QString::fromLatin1(c.column));
        fields << answerField(c.field, c.fieldType, c.size, c.scale);
    }
    exprs << QStringLiteral("t.l_xgbz") << QStringLiteral("t.vc_maker") << QStringLiteral("t.vc_fhr");
    fields << intField(QStringLiteral("l_xgbz")) << textField(QStringLiteral("VC_MAKER"), 20)
           << textField(QStringLiteral("VC_FHR"), 20);
    return exprs.join(QStringLiteral(", "));
}

int Engine::list(const ParamDoc &p, QString &result, QString &error)
{
    ListWhere w;
    w.add(oneRowPerRecord());
    for (const ListFilter &f : m_def.filters)
        if (!addFilter(f, p, m_ctx.userId, w, error))
            return -1;
    const QString fixed = fixedWhere(QStringLiteral("t."), w.bound);
    QStringList order;
    for (const CategoryColumn *k : m_keys)
        order << QStringLiteral("t.") + QString::fromLatin1(k->column);
    QVector<MappedField> mapped;
    if (!mapByInstrument(w.pairsWhere, w.pairsBound, mapped, error))
        return -1;
    QVector<FieldDef> fields;
    const QString sql = QStringLiteral("SELECT %1 FROM %2 t WHERE %3%4 ORDER BY %5")
                            .arg(selectAnswer(fields, !mapped.isEmpty()), table(), w.where.join(QStringLiteral(" AND ")),
                                 fixed, order.join(QStringLiteral(", ")));
    return answerStatement(m_ctx, sql, w.bound, fields, mapped, result, error) ? 0 : -1;
}

// The fields computed by instrument, each a map from the (book, code)
// pairs of the rows pairsWhere selects; empty when the category has none
// (its expression is then evaluated for every row).
bool Engine::mapByInstrument(const QStringList &pairsWhere, QVariantList pairsBound, QVector<MappedField> &mapped,
                             QString &error)
{
    mapped.clear();
    const auto indexOf = [this](const char *column) {
        for (int i = 0; i < m_def.columns.size(); ++i)
            if (column && m_def.columns[i].column && qstrcmp(m_def.columns[i].column, column) == 0)
                return i;
        return -1;
    };
    const int bookField = indexOf(m_def.bookColumn), codeField = indexOf(m_def.instrument.column);
    for (int i = 0; i < m_def.columns.size(); ++i) {
        const CategoryColumn &c = m_def.columns[i];
        if (!c.byInstrument || !c.expression || bookField < 0 || codeField < 0)
            continue;
        QVariantList bound = pairsBound;
        const QString book = QString::fromLatin1(m_def.bookColumn), code = QString::fromLatin1(m_def.instrument.column);
        QString where = pairsWhere.isEmpty() ? QStringLiteral("1 = 1") : pairsWhere.join(QStringLiteral(" AND "));
        where += fixedWhere(QStringLiteral("t."), bound);
        const QString sql = QStringLiteral("SELECT t.%1, t.%2, %3 FROM (SELECT DISTINCT t.%1, t.%2 FROM %4 t WHERE %5) t")
                                .arg(book, code, declaredSql(c.expression, m_ctx.userId), table(), where);
        QSqlQuery q(m_ctx.db);
        if (!m_ctx.exec(q, sql, bound, &error))
            return false;
        MappedField m{i, bookField, codeField, {}};
        while (q.next())
            if (!q.value(2).isNull())
                m.values.insert(qMakePair(q.value(0).toLongLong(), q.value(1).toString().toUtf8()),
                                q.value(2).toString().toUtf8());
        mapped << m;
    }
    return true;
}

// A record found by its number alone is viewed only in a book the user may
// see; else it answers as a number no record has, so trying numbers tells
// nothing of other books' records.
bool Engine::checkBookOfFound(const KeyRequest &kr, const QVariantList &key, const Record &r, QString &error)
{
    const QVariant book = valueOf(m_def.bookColumn, key, r.current()->values);
    if (m_def.numbering == Numbering::None)
        return checkReadable(book, error);
    bool readable = false;
    if (!isReadable(book, readable, error))
        return false;
    if (!readable)
        error = recordText(kr) + QStringLiteral("不存在");
    return readable;
}

int Engine::view(const ParamDoc &p, QString &result, QString &error)
{
    KeyRequest kr;
    if (!readKeyRequest(CategoryOp::View, p, kr, error))
        return -1;
    const QVariant keyBook = givenBook(kr);
    if (keyBook.isValid() && !checkReadable(keyBook, error))
        return -1;
    QVariantList key;
    Record r;
    if (!resolve(CategoryOp::View, kr, false, key, r, error))
        return -1;
    if (!keyBook.isValid() && !checkBookOfFound(kr, key, r, error))
        return -1;
    const QString action = p.text(QStringLiteral("Action")).trimmed();
    const bool byAction = action.compare(QLatin1String("View"), Qt::CaseInsensitive) == 0
        || action.compare(QLatin1String("Edit"), Qt::CaseInsensitive) == 0;
    const bool bothVersions = r.pending && r.verified && r.pending->xgbz == 2
        && (m_def.viewStyle == ViewStyle::Always || byAction);
    // Each row carries the record's stamp, which the dialog's edit or
    // verify sends back (stillAsShown).
    QString stamp;
    if (!recordStamp(key, stamp, error))
        return -1;
    QVector<FieldDef> fields;
    QString sql = QStringLiteral("SELECT %1, '%2' AS vc_xgxh FROM %3 t WHERE %4")
                      .arg(selectAnswer(fields), stamp, table(), keyWhere(QStringLiteral("t.")));
    fields << textField(QStringLiteral("vc_xgxh"), 40);
    // The changed row first, then the verified one.
    if (!bothVersions)
        sql += r.pending ? QStringLiteral(" AND t.l_version = 1") : QStringLiteral(" AND t.l_version = 0");
    sql += QStringLiteral(" ORDER BY t.l_version DESC");
    QSqlQuery q(m_ctx.db);
    if (!m_ctx.exec(q, sql, bindKey(key), &error))
        return -1;
    result = answerRows(q, fields);
    return 0;
}

int Engine::childCount(const ParamDoc &p, QString &result, QString &error)
{
    int bh = 0;
    if (!requestInt(p, QStringLiteral("bh"), bh, error))
        return -1;
    if (const CategoryDef *parentDef = findCategory(m_ctx, m_def.parent.category)) {
        Engine parent(m_ctx, *parentDef);
        Record r;
        if (!parent.readRecord({bh}, false, r, error))
            return -1;
        // The children of a record of a book the user may not see are
        // counted as an unknown number's: none.
        bool readable = true;
        if (r.exists() && !isReadable(parent.valueOf(parentDef->bookColumn, {bh}, r.current()->values), readable, error))
            return -1;
        if (!readable) {
            result = QStringLiteral("0");
            return 0;
        }
    }
    QVariantList bound{bh};
    const QString sql = QStringLiteral("SELECT COUNT(*) FROM %1 t WHERE t.%2 = ?%3 AND %4")
                            .arg(table(), QLatin1String(m_def.parent.column), fixedWhere(QStringLiteral("t."), bound),
                                 oneRowPerRecord());
    QSqlQuery q(m_ctx.db);
    if (!m_ctx.exec(q, sql, bound, &error))
        return -1;
    const int n = q.next() ? q.value(0).toInt() : 0;
    result = QString::number(n);
    return n;
}

int Engine::codeList(const ParamDoc &p, QString &result, QString &error)
{
    QList<int> codes;
    if (!parseBookCodes(QStringLiteral("ztbh"), p.text(QStringLiteral("ztbh")), codes, error))
        return -1;
    QSqlQuery q(m_ctx.db);
    if (!instrumentsOf(m_ctx, m_def.instrument.table, codes, QString(), q, error))
        return -1;
    result = answerRows(q, {textField(QStringLiteral("vc_name"), 100), textField(QStringLiteral("vc_code"), 20),
                            textField(QStringLiteral("VC_ZQJC"), 100)});
    return 0;
}

bool parseBookCodes(const QString &attribute, const QString &text, QList<int> &codes, QString &error)
{
    codes.clear();
    const QString t = text.trimmed();
    if (t.isEmpty() || t == QLatin1String("''"))
        return true;
    for (const QString &part : t.split(QLatin1Char(','))) {
        const QString code = part.trimmed();
        if (code.isEmpty())
            continue;
        bool ok = false;
        const int v = code.toInt(&ok);
        if (!ok) {
            error = QStringLiteral("参数%1不是有效的账套代码：%2").arg(attribute, shortValue(code));
            return false;
        }
        if (!codes.contains(v))
            codes << v;
        if (codes.size() > kMaxBookCodes) {
            error = QStringLiteral("参数%1的账套代码超过%2个").arg(attribute).arg(kMaxBookCodes);
            return false;
        }
    }
    return true;
}

bool resolveBooks(StoreContext &ctx, const QList<int> &codes, QList<int> &books, QString &error)
{
    books.clear();
    auto add = [&](QSqlQuery &q) {
        while (q.next())
            if (!books.contains(q.value(0).toInt()))
                books << q.value(0).toInt();
    };
    for (int code : codes) {
        QSqlQuery q(ctx.db);
        // A book, group or public entry the user may not use (no rights row,
        // not even a view-only mask 0) stands for no book, as an unknown code does.
        if (!ctx.exec(q, QStringLiteral("SELECT b.l_kind FROM books b JOIN user_rights r ON r.l_book = b.l_id"
                                        " WHERE b.l_id = ? AND r.l_user = ?"),
                      {code, ctx.userId}, &error))
            return false;
        if (!q.next())
            continue;
        const int kind = q.value(0).toInt();
        if (kind == 1) {
            if (!books.contains(code))
                books << code;
            continue;
        }
        QSqlQuery m(ctx.db);
        const bool ok = kind == 2
            ? ctx.exec(m, QStringLiteral("SELECT m.l_book FROM book_group_members m"
                                         " JOIN user_rights r ON r.l_book = m.l_book AND r.l_user = ?"
                                         " WHERE m.l_group = ? ORDER BY m.l_book"),
                       {ctx.userId, code}, &error)
            : ctx.exec(m, QStringLiteral("SELECT r.l_book FROM user_rights r JOIN books b ON b.l_id = r.l_book"
                                         " WHERE r.l_user = ? AND b.l_kind = 1 ORDER BY r.l_book"),
                       {ctx.userId}, &error);
        if (!ok)
            return false;
        add(m);
    }
    return true;
}

bool instrumentsOf(StoreContext &ctx, const char *table, const QList<int> &codes, const QString &zqdm, QSqlQuery &q,
                   QString &error)
{
    QList<int> books;
    if (!resolveBooks(ctx, codes, books, error))
        return false;
    QVariantList bound;
    for (int b : books)
        bound << b;
    // table is a declaration's own name, never a request value.
    QString sql = QStringLiteral("SELECT DISTINCT vc_zqjc, vc_zqdm, vc_zqjc FROM %1 WHERE l_version = 0 AND l_ztbh IN (%2)")
                      .arg(QLatin1String(table), books.isEmpty() ? QStringLiteral("NULL") : placeholders(int(books.size())));
    if (!zqdm.isNull()) {
        sql += QStringLiteral(" AND vc_zqdm = ?");
        bound << zqdm;
    }
    sql += QStringLiteral(" ORDER BY vc_zqdm, vc_zqjc");
    if (bound.isEmpty()) // no book: an empty answer of the same shape
        sql = QStringLiteral("SELECT vc_zqjc, vc_zqdm, vc_zqjc FROM %1 WHERE 1 = 0").arg(QLatin1String(table));
    return ctx.exec(q, sql, bound, &error);
}

QString placeholders(int n)
{
    QStringList marks;
    for (int i = 0; i < n; ++i)
        marks << QStringLiteral("?");
    return marks.join(QStringLiteral(", "));
}

QString containsPattern(const QString &part)
{
    QString escaped;
    for (const QChar c : part) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            escaped += QLatin1Char('\\');
        escaped += c;
    }
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}
