#pragma once

// What the checker's desk methods share (storepending.cpp,
// storehistory.cpp, storequoteseries.cpp): the categories whose records
// they list, the codes a record shows under, and the text of a change as
// a list shows its values ("行情价格 1.25 → 1.30").

#include "storeengine_p.h"

#include <QHash>
#include <QMap>

// A record's columns by stored column name (key, fixed and value columns,
// with l_xgbz, vc_maker and vc_fhr), as the table or the audit holds them.
using ColumnValues = QHash<QString, QVariant>;

// The categories whose records are listed: every declared one, but not
// one whose rows another category of its table serves entirely (the
// automatic debt quotes, which the debt quotes serve beside the
// hand-entered ones): each record once.
QVector<const CategoryDef *> deskCategories(const StoreContext &ctx);
// The category codes a category's records show under: its own, and those
// of its rows of another code (a sell trade).
QVector<int> categoryCodes(const CategoryDef &def);
// The code of a row of the category, our SQL over t.
QString codeExpression(const CategoryDef &def);
// The code of a record by its column values.
int codeOf(const CategoryDef &def, const ColumnValues &record);

// The categories sharing def's table that may have written a record's
// audit rows: each with the key it writes, as column values permit (a
// category with a fixed value the record lacks never wrote it).
struct AuditName
{
    const CategoryDef *writer;
    QVector<const CategoryColumn *> keys; // the writer's key columns, in key order
    // Our SQL over t for the writer's fixed values the record must hold; empty: always.
    QString condition;
    // The writer's fixed values by column.
    QHash<QString, int> fixed;
};
QVector<AuditName> auditNames(const StoreContext &ctx, const CategoryDef &def);

// A column the category's changes are told by: a stored value with a
// caption that a request sets, the parent gives or a writer of its table
// stores (an automatic quote's remaining term).
bool isShownValue(const CategoryColumn &c);

// The texts of values as a list shows them: a decimal with its trailing
// zeros dropped down to two decimals (none for a whole-number box), a
// column with its own answer (a rate kept as a fraction, answered in
// percent) as it answers it, NULL as nothing.
class ValueTexts
{
public:
    explicit ValueTexts(StoreContext &ctx) : m_ctx(ctx) {}
    QString text(const CategoryColumn &c, const QVariant &stored);

private:
    StoreContext &m_ctx;
    QHash<QString, QString> m_answered; // column + '\x1f' + stored -> answered
};

// One line a changed field: "caption old → new"; an add (before nullptr)
// "caption → new" for each field holding a value, a delete (after nullptr)
// "caption old →".
QStringList fieldChanges(ValueTexts &texts, const QVector<const CategoryColumn *> &columns, const ColumnValues *before,
                         const ColumnValues *after);

// A schedule's rows by their key text ("2025-01-05"), each its columns by name.
using ScheduleRows = QMap<QString, ColumnValues>;
QString scheduleKeyText(const ScheduleDef &s, const ColumnValues &row);
// "浮息利率 2025-01-05 4.20 → 4.30", "浮息利率 新增 2026-01-05 4.50", "浮息利率 删除 2024-01-05 4.00".
QStringList scheduleChanges(ValueTexts &texts, const ScheduleDef &s, const ScheduleRows &before,
                            const ScheduleRows &after);

// Every user's name by number.
bool userNames(StoreContext &ctx, QHash<int, QString> &names, QString &error);

// "yyyy-MM-dd hh:mm:ss" of an audit time.
inline QString shownTime(const QString &auditTime)
{
    return auditTime.left(19);
}

// A declaration's own text (a name, never a request's) as an SQL literal.
QString sqlLiteral(const QString &text);
inline QString sqlLiteral(const char *text)
{
    return sqlLiteral(QString::fromUtf8(text));
}
