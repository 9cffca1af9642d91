// Wssgq_PendingList: every pending change of every category in the books
// the user may see, with its makers, its time, its changed fields, its
// stamp and key, and whether the user may verify it.

#include "storedesk.h"
#include "storedesk_p.h"

#include "storevalues.h"

#include <QSet>
#include <QSqlRecord>

#include <algorithm>

namespace {

constexpr int kVerifyRight = 4; // the bit of the mask a verify needs (opInfo)

// The request: every part optional.
struct PendingFilter
{
    QString books; // FundID as a category list takes it
    int ywlb = 0;  // 0: every category
    int maker = 0; // 0: anyone
    QString begin, end; // 'yyyy-MM-dd', inclusive; empty: open
};

// Checks the whole request before any category is read, so a bad part refuses the request rather
// than giving a partial list.
bool readFilter(const StoreContext &ctx, const ParamDoc &p, PendingFilter &f, QString &error)
{
    f.books = p.text(QStringLiteral("FundID")).trimmed();
    // An absent or blank number leaves the field at 0, which means no restriction. Blank is tested
    // first so that requestInt is not asked to read it.
    const auto optionalNumber = [&](const char *name, int &value) {
        const QString attribute = QString::fromLatin1(name);
        return p.text(attribute).trimmed().isEmpty() || requestInt(p, attribute, value, error);
    };
    if (!optionalNumber("ywlb", f.ywlb) || !optionalNumber("maker", f.maker))
        return false;
    // Each name is paired with the member it fills, so parseDate writes straight into the filter.
    // A blank date leaves its side open. The two are not compared with each other: a begin later
    // than end matches nothing.
    for (const auto &[name, date] : {std::pair{"begin", &f.begin}, std::pair{"end", &f.end}}) {
        const QString text = p.text(QString::fromLatin1(name)).trimmed();
        if (!text.isEmpty() && !parseDate(text, *date)) {
            error = QStringLiteral("参数%1不是有效的日期：%2").arg(QLatin1String(name), shortValue(text));
            return false;
        }
    }
    // A number that no listed category uses is refused, so the caller can tell a wrong category
    // from one with nothing pending.
    if (f.ywlb != 0) {
        const QVector<const CategoryDef *> listed = deskCategories(ctx);
        if (std::none_of(listed.begin(), listed.end(), [&f](const CategoryDef *d) { return categoryCodes(*d).contains(f.ywlb); })) {
            error = QStringLiteral("业务类别%1不存在").arg(f.ywlb);
            return false;
        }
    }
    return true;
}

// One pending change as read, before its answer row is made.
struct Pending
{
    const CategoryDef *def = nullptr;
    int ywlb = 0;
    int book = 0;
    QString code, name;
    QVariant day; // the record's date as its list's date range reads it; null: none
    int xgbz = 0;
    QString maker;
    QString time;
    int grant = 0;
    QVariantList key;
    QString keyText; // the key's values, \x1f between
    // Both are keyed by column name, so the two sides can be compared column by column. For a
    // record without a verified row the left join finds nothing and every value in was is null.
    ColumnValues now, was; // the pending row's shown values, the verified row's
};

// The text that ties a pending record to its stamp and schedules. The separator keeps the keys (1,
// 23) and (12, 3) apart, which plain joining would merge. A key of one column gives just its
// value, and the schedule lookup by parent relies on that.
QString keyTextOf(const QVariantList &key)
{
    QStringList parts;
    for (const QVariant &v : key)
        parts << v.toString();
    return parts.join(QLatin1Char('\x1f'));
}

// What the pending list reads of one category.
class CategoryPending
{
public:
    CategoryPending(StoreContext &ctx, const CategoryDef &def) : m_ctx(ctx), m_def(def), m_engine(ctx, def)
    {
        // The shown columns are chosen once, because read() selects them and later picks them out
        // of the result by their position in this list.
        for (const CategoryColumn *c : m_engine.valueColumns())
            if (isShownValue(*c))
                m_shown << c;
    }

    const QVector<const CategoryColumn *> &shown() const { return m_shown; }

    // Applies the book, category and date parts of the filter. The maker part waits for
    // addCategory, since a change can have more authors than the row's own maker.
    bool read(const PendingFilter &f, QVector<Pending> &out, QString &error);
    // The stamp of each pending record, and its own pending schedule rows, by key text.
    bool readStamps(QHash<QString, QString> &stamps, QHash<QString, QVector<ScheduleRows>> &schedules, QString &error);
    bool readAuthors(QHash<QString, QVector<int>> &authors, QString &error);

private:
    QString fieldExpression(const char *field, const char *fallbackColumn) const;
    QString timeExpression() const;
    QString sameKey(const QString &a, const QString &b) const;

    StoreContext &m_ctx;
    const CategoryDef &m_def;
    Engine m_engine;
    QVector<const CategoryColumn *> m_shown;
};

// Finds the SQL for an answer field through the category's columns: the first column with that
// field name, matched without regard to case, decides. Its declared expression comes first, then
// its answer text, then the plain column of the pending row t.
QString CategoryPending::fieldExpression(const char *field, const char *fallbackColumn) const
{
    for (const CategoryColumn &c : m_def.columns) {
        // The null test is needed because qstricmp calls two null pointers equal: without it a
        // category with no such field would match a column that has no field name.
        if (!field || qstricmp(c.field, field) != 0)
            continue;
        if (c.expression)
            return declaredSql(c.expression, m_ctx.userId);
        if (c.answer)
            return QString::fromUtf8(c.answer);
        return QStringLiteral("t.") + QString::fromLatin1(c.column);
    }
    // Without a fallback the literal NULL still fills the place, so the later columns of the
    // select keep their positions.
    return fallbackColumn ? QStringLiteral("t.") + QString::fromLatin1(fallbackColumn) : QStringLiteral("NULL");
}

// When the record's pending change was last written: its latest audit
// row, whichever category of its table wrote it, or its schedule's.
QString CategoryPending::timeExpression() const
{
    QStringList terms;
    // The key as Engine::auditKey writes it ("bh=5", "ztbh=1000,hqrq=…").
    const auto keyOf = [](const QVector<const CategoryColumn *> &keys) {
        // Builds SQL that concatenates the key text row by row. Two keys with attributes ztbh and
        // hqrq give 'ztbh=' || t.x || ',hqrq=' || t.y, x and y being their columns. It has to
        // equal the audit's own text exactly, or the change is found without a time.
        QStringList parts;
        for (int i = 0; i < keys.size(); ++i)
            parts << sqlLiteral(QString::fromLatin1(i ? "," : "") + QString::fromLatin1(keys[i]->attribute ? keys[i]->attribute : keys[i]->column)
                                + QLatin1Char('='))
                    + QStringLiteral(" || t.") + QString::fromLatin1(keys[i]->column);
        return parts.join(QStringLiteral(" || "));
    };
    // Several categories may write the same table, each under its own prefix and key form, so
    // every writer adds an alternative, narrowed by its condition where it has one.
    for (const AuditName &n : auditNames(m_ctx, m_def))
        terms << QStringLiteral("(a.vc_category = %1 AND a.vc_key = (%2)%3)")
                     .arg(sqlLiteral(n.writer->methodPrefix), keyOf(n.keys),
                          n.condition.isEmpty() ? QString() : QStringLiteral(" AND ") + n.condition);
    // A schedule's audit row names only its parent, by the parent attribute and the first key
    // column, under this category's own prefix.
    for (const ScheduleDef &s : m_def.schedules)
        terms << QStringLiteral("(a.vc_category = %1 AND a.vc_key = %2 || t.%3)")
                     .arg(sqlLiteral(m_def.methodPrefix), sqlLiteral(QString::fromLatin1(s.parentAttribute) + QLatin1Char('=')),
                          QLatin1String(m_engine.keyColumns().first()->column));
    // The highest audit id counts as the latest, not the greatest time, so two entries with the
    // same time still give one row. With no matching row the result is NULL, which read() turns
    // into an empty time.
    return QStringLiteral("(SELECT a2.vc_time FROM t_audit a2 WHERE a2.l_id = (SELECT MAX(a.l_id) FROM t_audit a WHERE %1))")
        .arg(terms.join(QStringLiteral(" OR ")));
}

// Equates the key columns of two aliases and also the category's fixed columns, since the key
// alone need not tell apart categories that share a table. For aliases v and t and a column k it
// yields v.k = t.k.
QString CategoryPending::sameKey(const QString &a, const QString &b) const
{
    QStringList same;
    for (const CategoryColumn *k : m_engine.keyColumns())
        same << QStringLiteral("%1.%3 = %2.%3").arg(a, b, QLatin1String(k->column));
    for (const FixedValue &f : m_def.fixed)
        same << QStringLiteral("%1.%3 = %2.%3").arg(a, b, QLatin1String(f.column));
    return same.join(QStringLiteral(" AND "));
}

// Reads the pending rows (version 1, alias t) beside their verified rows (version 0, alias v) in
// one query. The result is taken apart by column position, so the select list and the reading loop
// have to change together.
bool CategoryPending::read(const PendingFilter &f, QVector<Pending> &out, QString &error)
{
    const QString book = QStringLiteral("t.") + QString::fromLatin1(m_def.bookColumn);
    QStringList select{book, codeExpression(m_def),
                       fieldExpression(m_def.title.codeField, m_def.codeColumn),
                       fieldExpression(m_def.title.nameField, nullptr), QStringLiteral("t.l_xgbz"),
                       QStringLiteral("t.vc_maker"), timeExpression(), QStringLiteral("COALESCE(r.l_grant, 0)")};
    // The category's first date-from filter supplies the record's date. A category without one
    // selects NULL, so the position stays filled and the day is null.
    const auto dated = std::find_if(m_def.filters.begin(), m_def.filters.end(),
                                    [](const ListFilter &l) { return l.kind == ListFilter::DateFrom; });
    select << (dated != m_def.filters.end() ? declaredSql(dated->expression, m_ctx.userId) : QStringLiteral("NULL"));
    // Positions 0 to 8 are the fixed columns above. With 2 keys and 3 shown columns, the keys are
    // at 9 and 10, the pending values at 11 to 13 and the verified ones at 14 to 16.
    constexpr int kFirstKey = 9;
    for (const CategoryColumn *k : m_engine.keyColumns())
        select << QStringLiteral("t.") + QString::fromLatin1(k->column);
    // All of t's columns come before all of v's; the offsets in the reading loop depend on this
    // order.
    for (const char *row : {"t", "v"})
        for (const CategoryColumn *c : m_shown)
            select << QStringLiteral("%1.%2").arg(QLatin1String(row), QLatin1String(c->column));
    // Values are added in the order their conditions join the WHERE text: the fixed values, then
    // the books, then the category number. Placeholders are matched by position, so a new
    // condition must add its values at the same step.
    QVariantList bound;
    QString where = QStringLiteral("t.l_version = 1") + m_engine.fixedWhere(QStringLiteral("t."), bound);
    if (!f.books.isEmpty()) {
        // Uses the category's own books filter, so FundID selects here what it selects in that
        // category's list. Without such a filter the plain book column is compared.
        const auto declared = std::find_if(m_def.filters.begin(), m_def.filters.end(), [](const ListFilter &l) {
            return l.kind == ListFilter::Books || l.kind == ListFilter::BooksShared;
        });
        ListFilter filter{.kind = ListFilter::Books, .attribute = "FundID", .expression = nullptr};
        QString expression = book;
        if (declared != m_def.filters.end()) {
            filter.kind = declared->kind;
            expression = declaredSql(declared->expression, m_ctx.userId);
        }
        QString condition;
        QVariantList values;
        if (!booksCondition(filter, expression, f.books, m_ctx.userId, condition, values, error))
            return false;
        where += QStringLiteral(" AND ") + condition;
        bound << values;
    }
    // Only a category whose number depends on the row's values needs this in the SQL. For the
    // others pendingList has already compared the number before calling.
    if (f.ywlb != 0 && !m_def.codesByValue.isEmpty()) {
        where += QStringLiteral(" AND ") + codeExpression(m_def) + QStringLiteral(" = ?");
        bound << f.ywlb;
    }
    // Only the books the user may see (a rights row), as every list.
    const QString sql = QStringLiteral("SELECT %1 FROM %2 t JOIN user_rights r ON r.l_book = %3 AND r.l_user = %4"
                                       " LEFT JOIN %2 v ON %5 AND v.l_version = 0 WHERE %6")
                            .arg(select.join(QStringLiteral(", ")), m_engine.table(), book)
                            .arg(m_ctx.userId)
                            .arg(sameKey(QStringLiteral("v"), QStringLiteral("t")), where);
    QSqlQuery q(m_ctx.db);
    if (!m_ctx.exec(q, sql, bound, &error))
        return false;
    // The number of key columns shifts every position after them, so it is taken from the same
    // list that built the select.
    const int keys = int(m_engine.keyColumns().size());
    while (q.next()) {
        Pending p;
        p.def = &m_def;
        p.book = q.value(0).toInt();
        p.ywlb = q.value(1).toInt();
        p.code = q.value(2).toString();
        p.name = q.value(3).toString();
        p.xgbz = q.value(4).toInt();
        p.maker = q.value(5).toString();
        p.time = shownTime(q.value(6).toString());
        p.grant = q.value(7).toInt();
        p.day = q.value(8);
        for (int i = 0; i < keys; ++i)
            p.key << q.value(kFirstKey + i);
        // Made from the selected key in the engine's key column order, the same order readStamps
        // uses; otherwise the lookups by this text would miss.
        p.keyText = keyTextOf(p.key);
        const int shown = int(m_shown.size());
        for (int i = 0; i < shown; ++i) {
            const QString column = QString::fromLatin1(m_shown[i]->column);
            p.now.insert(column, q.value(kFirstKey + keys + i));
            p.was.insert(column, q.value(kFirstKey + keys + shown + i));
        }
        if (f.ywlb != 0 && p.ywlb != f.ywlb)
            continue;
        // A change the audit has no row of has no time within any bounds.
        const QString day = p.time.left(10);
        // An empty day needs its own test: it sorts before every date, so with only an end given
        // it would pass the comparison below.
        if ((!f.begin.isEmpty() || !f.end.isEmpty()) && day.isEmpty())
            continue;
        // Dates written yyyy-MM-dd sort as text in calendar order, so plain string comparison is
        // enough. Both ends are included.
        if ((!f.begin.isEmpty() && day < f.begin) || (!f.end.isEmpty() && day > f.end))
            continue;
        out << p;
    }
    return true;
}

// Gathers every stored version of each pending record, together with its schedule rows, and makes
// one stamp from them. It covers all the category's pending records, not just those the filter
// kept; the caller looks up the ones it needs.
bool CategoryPending::readStamps(QHash<QString, QString> &stamps, QHash<QString, QVector<ScheduleRows>> &schedules,
                                 QString &error)
{
    QHash<QString, QStringList> rows;
    QVariantList bound;
    const QString fixed = m_engine.fixedWhere(QStringLiteral("t."), bound);
    // The fixed values are needed twice, once for each alias. The EXISTS part stands first in the
    // SQL, so its values have to be bound first.
    QVariantList pendingBound;
    const QString pendingFixed = m_engine.fixedWhere(QStringLiteral("p."), pendingBound);
    QSqlQuery q(m_ctx.db);
    if (!m_ctx.exec(q, QStringLiteral("SELECT * FROM %1 t WHERE EXISTS (SELECT 1 FROM %1 p WHERE %2 AND p.l_version = 1%3)%4")
                           .arg(m_engine.table(), sameKey(QStringLiteral("p"), QStringLiteral("t")), pendingFixed, fixed),
                    pendingBound + bound, &error))
        return false;
    // SELECT * returns columns in the table's order, so the key columns are located by name, once
    // for the whole result.
    QVector<int> keyAt;
    for (const CategoryColumn *k : m_engine.keyColumns())
        keyAt << q.record().indexOf(QString::fromLatin1(k->column));
    while (q.next()) {
        QVariantList key;
        for (int i : keyAt)
            key << q.value(i);
        rows[keyTextOf(key)] << stampRow(m_engine.table(), q);
    }
    // Runs after the record's own rows are collected, so their stamp also takes in the schedule
    // rows, whether or not the schedule itself has a pending change.
    for (int s = 0; s < m_def.schedules.size(); ++s) {
        const ScheduleDef &def = m_def.schedules[s];
        QSqlQuery own(m_ctx.db);
        // This table says which parents have a pending version of this schedule. Rows with version
        // 1 alone could not show it, since an emptied schedule has none.
        if (!m_ctx.exec(own, QStringLiteral("SELECT l_parent FROM t_pending_schedules WHERE vc_table = ?"),
                        {QString::fromLatin1(def.table)}, &error))
            return false;
        QSet<QString> ownPending;
        while (own.next())
            ownPending.insert(own.value(0).toString());
        QVariantList parentsBound;
        const QString parentsFixed = m_engine.fixedWhere(QStringLiteral("t."), parentsBound);
        QSqlQuery sq(m_ctx.db);
        // Schedules hang on the first key column alone, and the parent's value then serves as the
        // record's key text. This fits only a category whose key is a single column.
        if (!m_ctx.exec(sq, QStringLiteral("SELECT * FROM %1 WHERE %2 IN (SELECT t.%3 FROM %4 t WHERE t.l_version = 1%5)")
                                .arg(QLatin1String(def.table), QLatin1String(def.parentColumn),
                                     QLatin1String(m_engine.keyColumns().first()->column), m_engine.table(), parentsFixed),
                        parentsBound, &error))
            return false;
        const int parentAt = sq.record().indexOf(QString::fromLatin1(def.parentColumn));
        const int versionAt = sq.record().indexOf(QStringLiteral("l_version"));
        while (sq.next()) {
            const QString parent = sq.value(parentAt).toString();
            rows[parent] << stampRow(QString::fromLatin1(def.table), sq);
            if (!ownPending.contains(parent))
                continue;
            QVector<ScheduleRows> &bySchedule = schedules[parent];
            // Each schedule has two slots, verified at s * 2 and pending at s * 2 + 1; with two
            // schedules the second uses 2 and 3. Resizing to the same size again keeps what
            // earlier rows and schedules put there.
            bySchedule.resize(m_def.schedules.size() * 2);
            ColumnValues row;
            for (const CategoryColumn &c : def.columns)
                row.insert(QString::fromLatin1(c.column), sq.value(QString::fromLatin1(c.column)));
            // Version 1 goes to the odd slot, any other version to the even one. The key text lets
            // the comparison pair a line with its earlier state.
            bySchedule[s * 2 + (sq.value(versionAt).toInt() == 1 ? 1 : 0)].insert(scheduleKeyText(def, row), row);
        }
        // An own pending schedule without rows is an emptied one.
        for (const QString &parent : ownPending)
            if (rows.contains(parent))
                schedules[parent].resize(m_def.schedules.size() * 2);
    }
    // Stamps are made last, when no more rows can join a record. The row lists are not used again,
    // so they may be given away.
    for (auto it = rows.begin(); it != rows.end(); ++it)
        stamps.insert(it.key(), stampOf(std::move(it.value())));
    return true;
}

// Reads the authors of the whole table in one query. The key is the record text as stored there,
// so callers must look it up with Engine::authorKey, not with keyTextOf.
bool CategoryPending::readAuthors(QHash<QString, QVector<int>> &authors, QString &error)
{
    QSqlQuery q(m_ctx.db);
    if (!m_ctx.exec(q, QStringLiteral("SELECT vc_record, l_user FROM t_change_authors WHERE vc_table = ? ORDER BY l_user"),
                    {m_engine.table()}, &error))
        return false;
    while (q.next())
        authors[q.value(0).toString()] << q.value(1).toInt();
    return true;
}

// The answer's fields: the change, then every category's key fields once
// (a name the change's fields already hold, as the book, is that field).
struct PendingFields
{
    // Must equal the number of fields listed at the start of the constructor. addRow uses it as
    // the border below which a key value may not overwrite a field of the change.
    static constexpr int kChangeFields = 15; // the fields before the keys
    QVector<FieldDef> fields;
    QHash<QString, int> keyField; // lower-cased field name -> index

    explicit PendingFields(const QVector<const CategoryDef *> &listed)
    {
        // The order is fixed by addRow, which fills these by index from 0 to 14. Inserting a field
        // moves every later index there.
        fields = {intField(QStringLiteral("l_ywlb")),       intField(QStringLiteral("l_ztbh")),
                  textField(QStringLiteral("vc_ztmc"), 200), textField(QStringLiteral("vc_code"), 20),
                  textField(QStringLiteral("vc_name"), 100), textField(QStringLiteral("vc_kind"), 4),
                  textField(QStringLiteral("vc_makers"), 0), textField(QStringLiteral("vc_maker_ids"), 0),
                  textField(QStringLiteral("vc_time"), 19),  textField(QStringLiteral("vc_changes"), 0),
                  intField(QStringLiteral("l_kfh")),         textField(QStringLiteral("vc_xgxh"), 40),
                  intField(QStringLiteral("l_xgbz")),        textField(QStringLiteral("vc_category"), 32),
                  answerField("d_rq", ftDate, 0, 0)};
        // The change's fields are registered first, so a key with one of their names finds that
        // field and gets no second one.
        for (int i = 0; i < fields.size(); ++i)
            keyField.insert(fields[i].name.toLower(), i);
        for (const CategoryDef *def : listed)
            for (const CategoryColumn &c : def->columns)
                if (c.key && isStored(c) && !keyField.contains(QString::fromLatin1(c.field).toLower())) {
                    // The first category to bring a key field sets its type and size; later
                    // categories with the same field name share the column.
                    keyField.insert(QString::fromLatin1(c.field).toLower(), int(fields.size()));
                    fields << answerField(c.field, c.fieldType, c.size, c.scale);
                }
    }
};

// The word for a change mark: 1 new, 2 modified, 3 deleted. Any other mark gives an empty text.
// The literals are read as UTF-8 by addRow.
const char *kindText(int xgbz)
{
    switch (xgbz) {
    case 1: return "新增";
    case 2: return "修改";
    case 3: return "删除";
    default: return "";
    }
}

// The answer being made: its rows in the order read, and the order they
// are answered in (category, book, code, key).
class PendingAnswer
{
public:
    // The fields come from all listed categories, even when the filter asks for one, so the answer
    // has the same columns whatever was asked.
    PendingAnswer(StoreContext &ctx, const QVector<const CategoryDef *> &listed)
        : m_ctx(ctx), m_fields(listed), m_texts(ctx)
    {
    }

    bool readNames(QString &error);
    // The category's pending changes that pass the filter.
    bool addCategory(const CategoryDef &def, const PendingFilter &filter, QString &error);
    QString finish();

private:
    void addRow(const CategoryPending &category, const Engine &engine, const Pending &c, const QVector<int> &makers,
                const QString &stamp, const QVector<ScheduleRows> &ownSchedules);

    // Sorting moves these small entries instead of whole rows; row is the index of the answer row
    // in m_rows.
    struct Sorted
    {
        int ywlb, book;
        QString code, keyText;
        qsizetype row;
    };
    StoreContext &m_ctx;
    const PendingFields m_fields;
    ValueTexts m_texts;
    QHash<int, QString> m_users, m_books;
    QVector<QVariantList> m_rows;
    QVector<Sorted> m_order;
};

// Has to run before the first addCategory, because addRow takes the user and book names from these
// maps. Without them makers would appear as numbers and books without a name.
bool PendingAnswer::readNames(QString &error)
{
    if (!userNames(m_ctx, m_users, error))
        return false;
    QSqlQuery q(m_ctx.db);
    if (!m_ctx.exec(q, QStringLiteral("SELECT l_id, vc_name FROM books"), {}, &error))
        return false;
    while (q.next())
        m_books.insert(q.value(0).toInt(), q.value(1).toString());
    return true;
}

bool PendingAnswer::addCategory(const CategoryDef &def, const PendingFilter &filter, QString &error)
{
    CategoryPending category(m_ctx, def);
    QVector<Pending> pending;
    QHash<QString, QString> stamps;
    QHash<QString, QVector<ScheduleRows>> schedules;
    QHash<QString, QVector<int>> authors;
    if (!category.read(filter, pending, error))
        return false;
    // Nothing pending spares the category the stamp, schedule and author queries.
    if (pending.isEmpty())
        return true;
    if (!category.readStamps(stamps, schedules, error) || !category.readAuthors(authors, error))
        return false;
    const Engine engine(m_ctx, def);
    for (const Pending &c : pending) {
        // Every author of the change, its maker as the row says among them.
        QVector<int> makers = authors.value(engine.authorKey(c.key));
        bool makerIsNumber = false;
        // The maker column is text. The flag keeps a value that is not a number from being counted
        // as user 0.
        const int maker = c.maker.toInt(&makerIsNumber);
        if (makerIsNumber && !makers.contains(maker))
            makers << maker;
        // Sorted after the maker is appended, so names and ids come out in ascending id order
        // wherever the maker was added.
        std::sort(makers.begin(), makers.end());
        // The maker filter matches any author of the change, not just the maker named in the row.
        if (filter.maker == 0 || makers.contains(filter.maker))
            addRow(category, engine, c, makers, stamps.value(c.keyText), schedules.value(c.keyText));
    }
    return true;
}

void PendingAnswer::addRow(const CategoryPending &category, const Engine &engine, const Pending &c,
                           const QVector<int> &makers, const QString &stamp, const QVector<ScheduleRows> &ownSchedules)
{
    QStringList names, ids;
    // Names and ids are filled side by side, so the nth name belongs to the nth id. A user without
    // a known name is shown by number.
    for (int m : makers) {
        names << m_users.value(m, QString::number(m));
        ids << QString::number(m);
    }
    QStringList changes;
    // Only a modification is described field by field; new and deleted records leave the change
    // text empty.
    if (c.xgbz == 2) {
        changes = fieldChanges(m_texts, category.shown(), &c.was, &c.now);
        // Takes the verified and pending slots of each schedule: four slots give s = 0 and 1. A
        // record without an own pending schedule passes an empty list, and the loop does not run.
        for (int s = 0; s * 2 + 1 < ownSchedules.size(); ++s)
            changes << scheduleChanges(m_texts, c.def->schedules[s], ownSchedules[s * 2], ownSchedules[s * 2 + 1]);
    }
    // Whoever took part in the change may not verify it, whatever the rights. Otherwise the bit
    // decides: mask 5 holds 4 and passes, mask 3 does not.
    const bool mayVerify = (c.grant & kVerifyRight) != 0 && !makers.contains(m_ctx.userId);
    // Starts with every value invalid, so the key fields that belong to other categories stay null
    // in this row.
    QVariantList row(m_fields.fields.size());
    row[0] = c.ywlb;
    row[1] = c.book;
    row[2] = m_books.value(c.book);
    row[3] = c.code;
    row[4] = c.name;
    row[5] = QString::fromUtf8(kindText(c.xgbz));
    row[6] = names.join(QStringLiteral("、"));
    row[7] = ids.join(QLatin1Char(','));
    row[8] = c.time;
    row[9] = changes.join(QLatin1Char('\n'));
    row[10] = mayVerify ? 1 : 0;
    row[11] = stamp;
    row[12] = c.xgbz;
    row[13] = QString::fromLatin1(c.def->methodPrefix);
    row[14] = c.day;
    const QVector<const CategoryColumn *> &keys = engine.keyColumns();
    // A key that shares a field with the change, such as the book, has an index below the border
    // and is already filled. An unknown field gives -1 and is skipped by the same test.
    for (int i = 0; i < keys.size(); ++i)
        if (const int at = m_fields.keyField.value(QString::fromLatin1(keys[i]->field).toLower(), -1);
            at >= PendingFields::kChangeFields)
            row[at] = c.key[i];
    // The size is read before the row is appended, so it is exactly the index the row is about to
    // get.
    m_order.append({c.ywlb, c.book, c.code, c.keyText, m_rows.size()});
    m_rows << row;
}

// To be called once, after the last category: it moves the rows out of m_rows.
QString PendingAnswer::finish()
{
    std::stable_sort(m_order.begin(), m_order.end(), [](const Sorted &a, const Sorted &b) {
        // Category and book compare as numbers, code and key as text, so code "10" comes before
        // "9". Rows equal in all four keep the order they were read in.
        return std::tie(a.ywlb, a.book, a.code, a.keyText) < std::tie(b.ywlb, b.book, b.code, b.keyText);
    });
    QVector<QVariantList> sorted;
    sorted.reserve(m_rows.size());
    for (const Sorted &s : m_order)
        sorted << std::move(m_rows[s.row]);
    return answerValues(sorted, m_fields.fields);
}

} // namespace

// Result is assigned only once every category has been read, so a failure in any of them returns
// -1 without a partial answer.
int pendingList(StoreContext &ctx, const ParamDoc &p, QString &result, QString &error)
{
    PendingFilter filter;
    if (!readFilter(ctx, p, filter, error))
        return -1;
    const QVector<const CategoryDef *> listed = deskCategories(ctx);
    PendingAnswer answer(ctx, listed);
    if (!answer.readNames(error))
        return -1;
    // A category that does not use the requested number is passed over without a query. One that
    // uses several numbers is read, and read() keeps the rows with the right one.
    for (const CategoryDef *def : listed)
        if ((filter.ywlb == 0 || categoryCodes(*def).contains(filter.ywlb)) && !answer.addCategory(*def, filter, error))
            return -1;
    result = answer.finish();
    return 0;
}
