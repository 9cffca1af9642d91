// What the checker's desk methods share: the categories they list, the
// codes records show under, the audit names of a record, and the texts of
// changed values.

#include "storedesk_p.h"

#include "storevalues.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

// Table names are compared without regard to case, as column names are throughout these helpers.
bool sameTable(const CategoryDef &a, const CategoryDef &b)
{
    return qstricmp(a.table, b.table) == 0;
}

// Whether every row of inner is a row of outer: one table, and outer's
// fixed values a part of inner's.
bool covers(const CategoryDef &outer, const CategoryDef &inner)
{
    // Outer must have strictly fewer fixed values. With equal sets allowed, two like categories
    // would cover each other and deskCategories would list neither; such pairs are left to its
    // twin test.
    if (&outer == &inner || !sameTable(outer, inner) || outer.fixed.size() >= inner.fixed.size())
        return false;
    for (const FixedValue &o : outer.fixed) {
        const bool held = std::any_of(inner.fixed.begin(), inner.fixed.end(), [&o](const FixedValue &i) {
            return qstricmp(i.column, o.column) == 0 && i.value == o.value;
        });
        if (!held)
            return false;
    }
    return true;
}

// Returns a pointer into def's own columns, valid as long as def is, or null when the column is
// not declared or not stored.
const CategoryColumn *storedColumn(const CategoryDef &def, const char *column)
{
    for (const CategoryColumn &c : def.columns)
        if (isStored(c) && qstricmp(c.column, column) == 0)
            return &c;
    return nullptr;
}

// A decimal's text with trailing zeros dropped down to minDecimals.
QString trimmedDecimal(const QString &text, int minDecimals)
{
    // Plain digits only: a text such as "1e-05" does not match and is returned unchanged, since
    // cutting its zeros would change the number.
    static const QRegularExpression plain(QStringLiteral("^-?\\d+(\\.\\d*)?$"));
    if (!plain.match(text).hasMatch())
        return text;
    QString whole = text, fraction;
    if (const qsizetype point = text.indexOf(QLatin1Char('.')); point >= 0) {
        whole = text.left(point);
        fraction = text.mid(point + 1);
    }
    // Only zeros are cut, so nothing is rounded: with a minimum of 2, "1.25000000" becomes "1.25",
    // "10.80000000" becomes "10.80" and "1.2345" stays.
    while (fraction.size() > minDecimals && fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    // Short fractions are filled up, so "100" becomes "100.00" with a minimum of 2.
    while (fraction.size() < minDecimals)
        fraction += QLatin1Char('0');
    return fraction.isEmpty() ? whole : whole + QLatin1Char('.') + fraction;
}

} // namespace

// Keeps the order of ctx.categories. A category covered by one that is itself covered still has
// its rows listed, because the chain ends at a category with fewer fixed values that nothing
// covers.
QVector<const CategoryDef *> deskCategories(const StoreContext &ctx)
{
    QVector<const CategoryDef *> listed;
    for (const CategoryDef *def : ctx.categories) {
        const bool covered = std::any_of(ctx.categories.begin(), ctx.categories.end(),
                                         [def](const CategoryDef *other) { return covers(*other, *def); });
        // Two categories of one table with the same fixed values serve the same rows: the first lists them.
        const bool twin = std::any_of(listed.begin(), listed.end(), [def](const CategoryDef *l) {
            // The order of the fixed values does not matter, and sets of different size are never
            // equal. Only categories already listed are compared, which is why the first of two
            // twins stays.
            return sameTable(*l, *def) && std::is_permutation(l->fixed.begin(), l->fixed.end(), def->fixed.begin(),
                                                              def->fixed.end(), [](const FixedValue &a, const FixedValue &b) {
                                                                  return qstricmp(a.column, b.column) == 0 && a.value == b.value;
                                                              });
        });
        if (!covered && !twin)
            listed << def;
    }
    return listed;
}

// The category's own code comes first, and a code that several values share appears once.
QVector<int> categoryCodes(const CategoryDef &def)
{
    QVector<int> codes{def.ywlb};
    for (const CodeByValue &c : def.codesByValue)
        if (!codes.contains(c.ywlb))
            codes << c.ywlb;
    return codes;
}

// Must agree with codeOf, which decides the same for a record in memory. In both the first
// matching entry wins, and a NULL column falls through to the category's own code. For example,
// own code 10 and an entry of code 20 for value 0 give CASE WHEN t.x = 0 THEN 20 ELSE 10 END, with
// x the entry's column.
QString codeExpression(const CategoryDef &def)
{
    if (def.codesByValue.isEmpty())
        return QString::number(def.ywlb);
    QString sql = QStringLiteral("CASE");
    for (const CodeByValue &c : def.codesByValue)
        sql += QStringLiteral(" WHEN t.%1 = %2 THEN %3").arg(QLatin1String(c.column)).arg(c.value).arg(c.ywlb);
    return sql + QStringLiteral(" ELSE %1 END").arg(def.ywlb);
}

int codeOf(const CategoryDef &def, const ColumnValues &record)
{
    for (const CodeByValue &c : def.codesByValue) {
        const QVariant v = record.value(QString::fromLatin1(c.column));
        // Compared as trimmed text, so a number and its padded text form give the same code. A
        // column the record lacks comes back as a null value and is passed over.
        if (!v.isNull() && v.toString().trimmed() == QString::number(c.value))
            return c.ywlb;
    }
    return def.ywlb;
}

// Tests each category of the table, def included when it is declared, and drops those that could
// not have written a record of def.
QVector<AuditName> auditNames(const StoreContext &ctx, const CategoryDef &def)
{
    QVector<AuditName> names;
    for (const CategoryDef *writer : ctx.categories) {
        if (!sameTable(*writer, def))
            continue;
        AuditName name{writer, {}, {}, {}};
        bool possible = true;
        QStringList conditions;
        for (const FixedValue &f : writer->fixed) {
            name.fixed.insert(QString::fromLatin1(f.column), f.value);
            // Three cases. If def fixes the column too, the values must be equal; if def only
            // stores it, the record decides and the test goes into the condition; if def does not
            // have it, the writer is ruled out. So a writer fixing l_hqly to 1 gives "t.l_hqly =
            // 1" for a def that stores l_hqly without fixing it.
            const auto own = std::find_if(def.fixed.begin(), def.fixed.end(),
                                          [&f](const FixedValue &d) { return qstricmp(d.column, f.column) == 0; });
            if (own != def.fixed.end())
                possible = possible && own->value == f.value;
            else if (storedColumn(def, f.column))
                conditions << QStringLiteral("t.%1 = %2").arg(QLatin1String(f.column)).arg(f.value);
            else
                possible = false;
        }
        // The engine wants a context it may change, hence the cast; here it is asked only for the
        // key columns. It ends with this pass of the loop while name.keys lives on, so those
        // pointers must not belong to the engine.
        const Engine e(const_cast<StoreContext &>(ctx), *writer);
        // A key column that def does not store would leave the writer's key impossible to build
        // from def's record.
        for (const CategoryColumn *k : e.keyColumns())
            possible = possible && storedColumn(def, k->column);
        if (!possible)
            continue;
        name.keys = e.keyColumns();
        name.condition = conditions.join(QStringLiteral(" AND "));
        names << name;
    }
    return names;
}

bool isShownValue(const CategoryColumn &c)
{
    // Not a column no request sets that only ever holds its default (a handling flag).
    return isStored(c) && !c.key && c.caption && (c.attribute || c.parentColumn || !c.defaultValue);
}

// A stored null gives an empty text before the column's answer is asked.
QString ValueTexts::text(const CategoryColumn &c, const QVariant &stored)
{
    if (stored.isNull())
        return QString();
    QString value = stored.toString();
    const bool decimal = c.fieldType == ftNumeric || c.fieldType == ftDecimal;
    if (c.answer) {
        // The separator keeps column and value from running together. The table is not part of the
        // key, so one ValueTexts may serve only columns whose name stands for the same answer.
        const QString cacheKey = QString::fromLatin1(c.column) + QLatin1Char('\x1f') + value;
        const auto known = m_answered.constFind(cacheKey);
        if (known != m_answered.constEnd()) {
            value = *known;
        } else {
            // The column's own answer, our SQL over t, for the one value.
            QSqlQuery q(m_ctx.db);
            QString ignored; // unanswered, the stored value is shown
            // The value is bound as text, and the cast makes it a number again for an answer that
            // calculates with it.
            const QString source = decimal ? QStringLiteral("CAST(? AS NUMERIC)") : QStringLiteral("?");
            if (m_ctx.exec(q, QStringLiteral("SELECT %1 FROM (SELECT %2 AS %3) t")
                                  .arg(QString::fromUtf8(c.answer), source, QLatin1String(c.column)),
                           {value}, &ignored)
                && q.next() && !q.isNull(0)) {
                const QVariant v = q.value(0);
                // A double is written with the column's scale, which avoids exponents and stray
                // binary digits: a 0.05 answered as 5 with scale 8 gives "5.00000000", and the
                // trimming below makes it "5.00".
                value = v.typeId() == QMetaType::Double ? QString::number(v.toDouble(), 'f', qMax(c.scale, 0))
                                                        : v.toString();
            }
            // The stored value is kept here too when the query failed or gave NULL, so the same
            // value is not asked again.
            m_answered.insert(cacheKey, value);
        }
    }
    if (decimal)
        return trimmedDecimal(value, qMin(2, c.decimals >= 0 ? c.decimals : c.scale));
    return value;
}

// With both records given, a line depends on the raw values and not on their texts; NULL against a
// value is a change, NULL against NULL is none. The lines follow the order of columns.
QStringList fieldChanges(ValueTexts &texts, const QVector<const CategoryColumn *> &columns, const ColumnValues *before,
                         const ColumnValues *after)
{
    QStringList lines;
    const QString arrow = QStringLiteral("→");
    for (const CategoryColumn *c : columns) {
        const QString name = QString::fromLatin1(c->column);
        const QString caption = QString::fromUtf8(c->caption);
        const QString old = before ? texts.text(*c, before->value(name)) : QString();
        const QString now = after ? texts.text(*c, after->value(name)) : QString();
        if (before && after) {
            const QVariant a = before->value(name), b = after->value(name);
            if (a.isNull() == b.isNull() && (a.isNull() || sameColumnValue(*c, a, b)))
                continue;
            // All four texts are put in by one call, so a "%1" inside a value is not taken for a
            // placeholder.
            lines << QStringLiteral("%1 %2 %3 %4").arg(caption, old, arrow, now);
        } else if (after && !now.isEmpty()) {
            lines << QStringLiteral("%1 %2 %3").arg(caption, arrow, now);
        } else if (before && !old.isEmpty()) {
            lines << QStringLiteral("%1 %2 %3").arg(caption, old, arrow);
        }
    }
    return lines;
}

// The keys of both ScheduleRows maps must be made this way, since scheduleChanges pairs rows by
// this text alone.
QString scheduleKeyText(const ScheduleDef &s, const ColumnValues &row)
{
    QStringList parts;
    for (const CategoryColumn &c : s.columns)
        if (c.key)
            parts << row.value(QString::fromLatin1(c.column)).toString();
    return parts.join(QLatin1Char(' '));
}

QStringList scheduleChanges(ValueTexts &texts, const ScheduleDef &s, const ScheduleRows &before,
                            const ScheduleRows &after)
{
    const QString caption = QString::fromUtf8(s.caption ? s.caption : s.recordName);
    QStringList lines;
    const auto values = [&](const ColumnValues &row) {
        QStringList v;
        for (const CategoryColumn &c : s.columns)
            if (!c.key)
                v << texts.text(c, row.value(QString::fromLatin1(c.column)));
        return v.join(QLatin1Char(' '));
    };
    QStringList keys = before.keys() + after.keys();
    // Puts old and new keys into one order, so added, deleted and changed rows come out mixed by
    // key; dates written year first then run in time order.
    keys.sort();
    keys.removeDuplicates();
    // A key is in at least one map, so one missing before must be present after. Rows in both are
    // compared by their shown texts, unlike in fieldChanges, so 4.2 against 4.20 gives no line for
    // a decimal shown with two places.
    for (const QString &key : keys) {
        const auto was = before.constFind(key), is = after.constFind(key);
        if (was == before.constEnd())
            lines << QStringLiteral("%1 新增 %2 %3").arg(caption, key, values(*is));
        else if (is == after.constEnd())
            lines << QStringLiteral("%1 删除 %2 %3").arg(caption, key, values(*was));
        else if (const QString a = values(*was), b = values(*is); a != b)
            lines << QStringLiteral("%1 %2 %3 → %4").arg(caption, key, a, b);
    }
    return lines;
}

// Adds to names without clearing it, and a number already there gets the name just read. If the
// query fails, names is left as it was.
bool userNames(StoreContext &ctx, QHash<int, QString> &names, QString &error)
{
    QSqlQuery q(ctx.db);
    if (!ctx.exec(q, QStringLiteral("SELECT l_id, vc_name FROM users"), {}, &error))
        return false;
    while (q.next())
        names.insert(q.value(0).toInt(), q.value(1).toString());
    return true;
}

QString sqlLiteral(const QString &text)
{
    // Works on a copy, as replace changes the string in place. A quote inside is doubled, so a'b
    // becomes 'a''b'.
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}
