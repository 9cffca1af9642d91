// A category's declaration held against its table as the store holds it, so
// a column declared 18,8 over a table of 24,8 is found by a test, not by a
// user whose price is refused.

#include "storeengine_p.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>

namespace {

// One column as the database reports it, brought to one form for both PostgreSQL and SQLite so
// that mismatch() can compare either. A size of -1 means the type states none, which keeps it
// apart from a real 0.
struct TableColumn
{
    QString type;   // PostgreSQL data_type, or SQLite's declared type upper-cased
    bool nullable = true;
    int length = -1; // text length
    int precision = -1;
    int scale = -1;
};

// Returns false only when the query itself fails. A table that does not exist yields no rows, so
// the result is true with columns left empty, and the callers must test for that themselves.
bool readTable(const StoreContext &ctx, const QString &table, QHash<QString, TableColumn> &columns, QString &error)
{
    columns.clear();
    QSqlQuery q(ctx.db);
    if (ctx.postgres) {
        // Limited to the current schema, as a table of the same name in another schema would mix
        // its columns into the result.
        if (!ctx.exec(q, QStringLiteral("SELECT column_name, data_type, is_nullable, character_maximum_length,"
                                        " numeric_precision, numeric_scale FROM information_schema.columns"
                                        " WHERE table_schema = current_schema() AND table_name = ?"),
                      {table}, &error))
            return false;
        while (q.next()) {
            TableColumn c;
            c.type = q.value(1).toString();
            c.nullable = q.value(2).toString() == QLatin1String("YES");
            c.length = q.value(3).isNull() ? -1 : q.value(3).toInt();
            c.precision = q.value(4).isNull() ? -1 : q.value(4).toInt();
            c.scale = q.value(5).isNull() ? -1 : q.value(5).toInt();
            // Keyed by lower-case name, so look-ups have to use lower case too.
            columns.insert(q.value(0).toString().toLower(), c);
        }
        return true;
    }
    if (!ctx.exec(q, QStringLiteral("SELECT name, type, \"notnull\", pk FROM pragma_table_info(?)"), {table}, &error))
        return false;
    // Takes the length out of a type with a single size: VARCHAR(20) gives 20, while TEXT or a
    // type with two numbers does not match and keeps -1.
    static const QRegularExpression sized(QStringLiteral("^\\w+\\((\\d+)\\)$"));
    while (q.next()) {
        TableColumn c;
        c.type = q.value(1).toString().toUpper();
        // pk is the column's position in the primary key, counted from 1, and 0 outside it. A key
        // column counts as not nullable even when its declaration lacks NOT NULL, as in "l_id
        // INTEGER PRIMARY KEY".
        c.nullable = q.value(2).toInt() == 0 && q.value(3).toInt() == 0;
        const QRegularExpressionMatch m = sized.match(c.type);
        if (m.hasMatch())
            c.length = m.captured(1).toInt();
        columns.insert(q.value(0).toString().toLower(), c);
    }
    return true;
}

// What the declared column needs of the table's column; empty when it holds.
QString mismatch(const StoreContext &ctx, const CategoryColumn &d, const TableColumn &t)
{
    // Integers and decimals are settled in the branches below; every other field type falls
    // through to the text checks.
    const bool isInt = d.fieldType == ftInteger || d.fieldType == ftSmallInt || d.fieldType == ftBigInt;
    const bool isDecimal = d.fieldType == ftNumeric || d.fieldType == ftDecimal;
    if (ctx.postgres) {
        if (isInt)
            return t.type == QLatin1String("integer") || t.type == QLatin1String("bigint") || t.type == QLatin1String("smallint")
                ? QString() : QStringLiteral("应为整数，表中为%1").arg(t.type);
        if (isDecimal) {
            if (t.type != QLatin1String("numeric"))
                return QStringLiteral("应为数值，表中为%1").arg(t.type);
            // Both numbers must agree exactly, in either direction: a wider table column is
            // reported as well as a narrower one.
            if (t.precision != d.size || t.scale != d.scale)
                return QStringLiteral("声明为(%1,%2)，表中为(%3,%4)").arg(d.size).arg(d.scale).arg(t.precision).arg(t.scale);
            return QString();
        }
    } else {
        if (isInt)
            return t.type.startsWith(QLatin1String("INT")) ? QString() : QStringLiteral("应为整数，表中为%1").arg(t.type);
        // portableSql() turns every {DECIMAL(p,s)} into TEXT here, so the declared size and scale
        // have nothing to be compared with; a difference in them shows only on PostgreSQL.
        if (isDecimal) // the exact decimal text
            return t.type == QLatin1String("TEXT") ? QString() : QStringLiteral("应为文本存放的数值，表中为%1").arg(t.type);
    }
    // Dates are 'yyyy-MM-dd' text, texts are sized like their declaration.
    const int length = d.fieldType == ftDate ? 10 : d.size;
    const bool isText = ctx.postgres ? t.type == QLatin1String("character varying") || t.type == QLatin1String("text")
                                     : t.type.startsWith(QLatin1String("VARCHAR")) || t.type == QLatin1String("TEXT");
    if (!isText)
        return QStringLiteral("应为文本，表中为%1").arg(t.type);
    // An unbounded text column has length -1, so it is reported whenever the declaration gives a
    // size. A declared size of 0 or less skips the comparison, but a date always needs 10.
    if (length > 0 && t.length != length)
        return QStringLiteral("声明为%1个字符，表中为%2").arg(length).arg(t.length);
    return QString();
}

// fromRequests: the columns' values come from request attributes (a
// schedule's come from its document's fields instead).
void checkColumns(const StoreContext &ctx, const QString &table, const QVector<CategoryColumn> &declared,
                  const QStringList &alsoNeeded, bool fromRequests, QStringList &problems)
{
    QHash<QString, TableColumn> columns;
    QString error;
    if (!readTable(ctx, table, columns, error)) {
        problems << table + QStringLiteral("：") + error;
        return;
    }
    if (columns.isEmpty()) {
        problems << table + QStringLiteral("：表不存在");
        return;
    }
    QStringList seen;
    for (const CategoryColumn &c : declared) {
        // An entry with no column name, or one computed by an expression, has no table column to
        // be held against.
        if (!c.column || c.expression)
            continue;
        const QString name = QString::fromLatin1(c.column).toLower();
        const QString where = table + QLatin1Char('.') + name + QStringLiteral("：");
        // Names are compared in lower case, so two spellings differing only in case count as a
        // repeat. The repeat is not checked any further.
        if (seen.contains(name)) {
            problems << where + QStringLiteral("声明了两次");
            continue;
        }
        seen << name;
        const auto it = columns.constFind(name);
        if (it == columns.constEnd()) {
            problems << where + QStringLiteral("表中没有这一列");
            continue;
        }
        // The checks from here on are independent, so one column can add several problems.
        const QString m = mismatch(ctx, c, *it);
        if (!m.isEmpty())
            problems << where + m;
        // An optional value may be stored as NULL, which the table must accept. Key columns are
        // exempt since they are expected to be not nullable.
        if (c.optional && !c.key && !it->nullable)
            problems << where + QStringLiteral("声明为可空，表中不可为空");
        if (c.key && it->nullable)
            problems << where + QStringLiteral("是主键的一部分，表中却可为空");
        // A required column outside the key needs a source for its value: a request attribute, a
        // default or the parent record.
        if (fromRequests && !c.attribute && !c.defaultValue && !c.parentColumn && !c.optional && !c.key)
            problems << where + QStringLiteral("既不从请求读取，也没有缺省值");
    }
    // These names are looked up as given among lower-case keys, so they have to arrive in lower
    // case.
    for (const QString &name : alsoNeeded)
        if (!columns.contains(name))
            problems << table + QLatin1Char('.') + name + QStringLiteral("：表中没有这一列");
}

} // namespace

// Collects every problem instead of stopping at the first; an empty list means the declaration
// agrees with the database. It only reads, so it can run against a store in use.
QStringList declarationProblems(const StoreContext &ctx, const CategoryDef &def)
{
    QStringList problems;
    const QString table = QString::fromLatin1(def.table);
    // The columns of the maker/checker shape, which the table must have whether or not the
    // category declares them.
    QStringList needed{QStringLiteral("l_version"), QStringLiteral("l_xgbz"), QStringLiteral("vc_maker"),
                       QStringLiteral("vc_fhr")};
    for (const FixedValue &f : def.fixed)
        needed << QString::fromLatin1(f.column);
    checkColumns(ctx, table, def.columns, needed, true, problems);

    QVector<int> positions;
    bool hasBook = false;
    for (const CategoryColumn &c : def.columns) {
        if (c.key)
            positions << c.key;
        // Both pointers are tested first because qstrcmp() treats two nulls as equal.
        if (def.bookColumn && c.column && qstrcmp(c.column, def.bookColumn) == 0)
            hasBook = true;
    }
    std::sort(positions.begin(), positions.end());
    // After sorting, the positions must read 1, 2, 3 and so on. Positions 1, 2, 4 fail at the
    // third place, and 1, 1, 2 fail at the second and third, adding the message twice.
    for (int i = 0; i < positions.size(); ++i)
        if (positions[i] != i + 1)
            problems << table + QStringLiteral("：主键位置应为1到%1").arg(positions.size());
    if (positions.isEmpty())
        problems << table + QStringLiteral("：没有主键");
    if (def.numbering != Numbering::None && positions.size() != 1)
        problems << table + QStringLiteral("：由系统编号的类别只有一个主键列（l_bh）");
    // The list frame's key is its first field when LookField is empty.
    if (def.numbering != Numbering::None && (def.columns.isEmpty() || def.columns.first().key != 1))
        problems << table + QStringLiteral("：由系统编号的类别的第一个字段应为编号");
    if (!hasBook)
        problems << table + QStringLiteral("：没有账套列");
    for (const UniqueRule &u : def.unique) {
        const auto c = std::find_if(def.columns.begin(), def.columns.end(),
                                    [&u](const CategoryColumn &d) { return d.column && qstrcmp(d.column, u.column) == 0; });
        if (c == def.columns.end())
            problems << table + QLatin1Char('.') + QString::fromLatin1(u.column) + QStringLiteral("：声明为唯一，却不是类别的列");
        else if (!c->code)
            problems << table + QLatin1Char('.') + QString::fromLatin1(u.column) + QStringLiteral("：声明为唯一，却没有声明为代码");
    }
    if (def.parent.category && !findCategory(ctx, def.parent.category))
        problems << table + QStringLiteral("：上级类别%1不存在").arg(QString::fromLatin1(def.parent.category));
    // The tables whose rows keep a record from being deleted.
    const auto referring = [&](const char *other, QStringList columns) {
        // Only the existence of the table and its columns is checked here, not their types.
        QHash<QString, TableColumn> held;
        QString error;
        const QString name = QString::fromLatin1(other);
        if (!readTable(ctx, name, held, error))
            problems << table + QStringLiteral("：") + error;
        else if (held.isEmpty())
            problems << table + QStringLiteral("：引用它的表%1不存在").arg(name);
        else
            for (const QString &c : columns)
                if (!held.contains(c.toLower()))
                    problems << name + QLatin1Char('.') + c.toLower() + QStringLiteral("：表中没有这一列");
    };
    // Use by code also needs l_ztbh, since a code names a record only within its book.
    for (const CodeUse &use : def.usedBy)
        referring(use.table, {QString::fromLatin1(use.tableColumn), QStringLiteral("l_ztbh")});
    // Record numbers come from one shared sequence, so no book column is asked for. A table
    // holding several kinds of record, as t_flows does by l_ywlb, also needs its kind column and
    // the list of kinds that count.
    for (const NumberUse &use : def.usedByNumber) {
        QStringList columns{QString::fromLatin1(use.column), QStringLiteral("l_bh")};
        if (use.kindColumn)
            columns << QString::fromLatin1(use.kindColumn);
        referring(use.table, columns);
        if (use.kindColumn && use.kinds.isEmpty())
            problems << table + QStringLiteral("：引用它的%1没有列出%2的取值").arg(QString::fromUtf8(use.what),
                                                                                 QString::fromLatin1(use.kindColumn));
    }
    // Schedule rows, such as those of t_gqll, carry a parent number and a version but no maker or
    // checker columns, so only those two are required.
    for (const ScheduleDef &s : def.schedules)
        checkColumns(ctx, QString::fromLatin1(s.table), s.columns,
                     {QString::fromLatin1(s.parentColumn).toLower(), QStringLiteral("l_version")}, false, problems);
    return problems;
}
