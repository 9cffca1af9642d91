// Wssgq_QuoteSeries: the quotes of one instrument in one book over a date
// range, verified and pending, for a chart.

#include "storedesk.h"
#include "storedesk_p.h"

#include "storevalues.h"

namespace {

// What a quote category's series reads, found in its declaration: its
// date key, its price (its first decimal value) and its market code (the
// instrument it names).
struct SeriesColumns
{
    // Both point into the columns of the CategoryDef they were found in, so they are usable only
    // while that definition lives.
    const CategoryColumn *date = nullptr;
    const CategoryColumn *price = nullptr;
};

// Returns false for a category that cannot give a series, which quoteSeries uses to tell quote
// categories from others.
bool seriesColumns(const CategoryDef &def, SeriesColumns &s)
{
    // The query filters on these two columns, so a category lacking either is ruled out first.
    if (!def.instrument.column || !def.bookColumn)
        return false;
    for (const CategoryColumn &c : def.columns) {
        if (!isStored(c))
            continue;
        // The first match wins: with a key date and two non-key decimals, the price is the first
        // decimal declared. A numeric key column is passed over.
        if (c.key && c.fieldType == ftDate && !s.date)
            s.date = &c;
        else if (!c.key && (c.fieldType == ftNumeric || c.fieldType == ftDecimal) && !s.price)
            s.price = &c;
    }
    return s.date && s.price;
}

QVector<FieldDef> seriesFields(const CategoryColumn &price)
{
    // The rows of quoteSeries carry no names, so this order must match theirs: date, price, state,
    // source, maker.
    return {dateField(QStringLiteral("d_hqrq")),
                                          decimalField(QStringLiteral("en_hqjg"), price.size, price.scale),
                                          textField(QStringLiteral("vc_state"), 3), intField(QStringLiteral("l_hqly")),
                                          textField(QStringLiteral("vc_maker"), 100)};
}

bool readDate(const ParamDoc &p, const char *name, QString &iso, QString &error)
{
    const QString text = p.text(QString::fromLatin1(name)).trimmed();
    // Blank text succeeds and leaves iso untouched; the caller's empty string then means no bound
    // on that side.
    if (text.isEmpty() || parseDate(text, iso))
        return true;
    error = QStringLiteral("参数%1不是有效的日期：%2").arg(QLatin1String(name), shortValue(text));
    return false;
}

} // namespace

// Returns 0 with result set, even when no quote matches, and -1 on failure.
int quoteSeries(StoreContext &ctx, const ParamDoc &p, QString &result, QString &error)
{
    int ywlb = 0, book = 0;
    QString code, begin, end;
    if (!requestInt(p, QStringLiteral("ywlb"), ywlb, error) || !requestInt(p, QStringLiteral("ztbh"), book, error)
        || !p.requireText(QStringLiteral("zqdm"), code, &error) || !readDate(p, "begin", begin, error)
        || !readDate(p, "end", end, error))
        return -1;
    const CategoryDef *def = nullptr;
    SeriesColumns columns;
    for (const CategoryDef *d : deskCategories(ctx))
        if (!def && d->ywlb == ywlb && seriesColumns(*d, columns))
            def = d;
    if (!def) {
        error = QStringLiteral("业务类别%1不是行情").arg(ywlb);
        return -1;
    }
    Engine e(ctx, *def);
    QHash<int, QString> users;
    if (!userNames(ctx, users, error))
        return -1;
    bool readable = false;
    if (!e.isReadable(book, readable, error))
        return -1;
    // An automatic quote is a locked row (its source column holding the locked value).
    const QString source = def->locked.column
        ? QStringLiteral("CASE WHEN t.%1 = %2 THEN 1 ELSE 0 END").arg(QLatin1String(def->locked.column)).arg(def->locked.value)
        : QStringLiteral("0");
    const QString date = QStringLiteral("t.") + QString::fromLatin1(columns.date->column);
    // Values must be bound in the order of the placeholders: book, code, begin, end, then the
    // fixed values. The source expression stands before them in the SQL but has its value written
    // in, so it takes no place here.
    QVariantList bound{book, code.trimmed()};
    QString where = QStringLiteral("t.%1 = ? AND t.%2 = ? AND t.l_xgbz <> 3")
                        .arg(QLatin1String(def->bookColumn), QLatin1String(def->instrument.column));
    if (!begin.isEmpty()) {
        where += QStringLiteral(" AND %1 >= ?").arg(date);
        bound << begin;
    }
    if (!end.isEmpty()) {
        where += QStringLiteral(" AND %1 <= ?").arg(date);
        bound << end;
    }
    // A book the user may not see has no quotes to show.
    if (!readable)
        where += QStringLiteral(" AND 1 = 0");
    where += e.fixedWhere(QStringLiteral("t."), bound);
    QSqlQuery q(ctx.db);
    // Positions 4 and 3 are the source and l_version: within one date, hand-entered quotes come
    // before automatic ones, and verified (0) before pending.
    if (!ctx.exec(q, QStringLiteral("SELECT %1, t.%2, t.l_version, %3, t.vc_maker FROM %4 t WHERE %5 ORDER BY %1, 4, 3")
                         .arg(date, QLatin1String(columns.price->column), source, e.table(), where),
                  bound, &error))
        return -1;
    QVector<QVariantList> rows;
    while (q.next()) {
        const QString maker = q.value(4).toString();
        bool isNumber = false;
        const int makerId = maker.toInt(&isNumber);
        // A record with both versions gives two rows. A maker that is a number, such as 17,
        // becomes that user's name, or stays 17 when unknown; other text is kept.
        rows << QVariantList{q.value(0), q.value(1),
                             q.value(2).toInt() == 0 ? QStringLiteral("已复核") : QStringLiteral("待复核"), q.value(3).toInt(),
                             isNumber ? users.value(makerId, maker) : maker};
    }
    result = answerValues(rows, seriesFields(*columns.price));
    return 0;
}
