// The notices of a category's list frame: the records a save or an import
// made that the filter bar's date range hides, and the pending records of
// others outside it, each with the range that shows them.
#include "categoryframe.h"

#include "listrange.h"
#include <hostintf/dllinterface.h>
#include <hostintf/xmloperator.h>
#include <values/datetime.h>

bool TCategoryListFrame::collectingSaves(const std::function<bool()> &command, bool imported)
{
    QList<QDate> days;
    bool done = false;
    {
        TSavedDates saved(m_decl.RangeField);
        done = command();
        days = saved.Dates();
    }
    announceSaved(days, imported);
    return done;
}

void TCategoryListFrame::announceSaved(const QList<QDate> &days, bool imported)
{
    m_notice.reset();
    QString params;
    if (days.isEmpty() || !GetParams || !GetParams(params))
        return;
    const TListRange range = TListRange::Of(params);
    QList<QDate> outside;
    for (const QDate &day : days)
        if (!range.Contains(day))
            outside << day;
    if (outside.isEmpty())
        return;
    const TListRange wide = range.WidenedTo(outside);
    const QString text = imported ? QStringLiteral("导入%1条，其中%2条不在当前查询范围内").arg(days.size()).arg(outside.size())
                                  : QStringLiteral("已保存%1条，日期不在当前查询范围内").arg(days.size());
    m_notice = Notice{text, wide.Begin, wide.End};
}

namespace {

// The days of the pending records this user may verify (the store's
// l_kfh: the verify right, and none of the change's authors) that lie
// outside range; none when the rows lack the fields.
QList<QDate> pendingOutside(Recordset *rs, const TListRange &range)
{
    QList<QDate> days;
    const int day = rs ? rs->fieldIndex(QStringLiteral("d_rq")) : -1;
    const int verifiable = rs ? rs->fieldIndex(QStringLiteral("l_kfh")) : -1;
    if (day < 0 || verifiable < 0)
        return days;
    for (rs->moveFirst(); !rs->eof(); rs->moveNext()) {
        if (rs->value(verifiable).toInt() != 1 || rs->value(day).isNull())
            continue;
        const QDate d = DateTimeToDate(qvVarToDateTime(rs->value(day)));
        if (!range.Contains(d))
            days << d;
    }
    return days;
}

} // namespace

void TCategoryListFrame::countPendingOutside(const QString &params)
{
    const TListRange range = TListRange::Of(params);
    QList<QDate> outside;
    Variant result;
    QString error;
    // The pending changes of the list's category and books, which are few
    // beside the list over every date; when they cannot be read, the
    // list's own answer stands and nothing is announced.
    if (VerifyFlag == 1 && m_countsPending && !m_decl.RangeField.isEmpty() && CategoryCode() != 0
        && (range.Begin.isValid() || range.End.isValid())
        && BussinessMethod(QStringLiteral("Wssgq_PendingList"),
                           FormatParam(QStringLiteral("<param FundID=\"%s\" ywlb=\"%d\"/>"), {range.Books, CategoryCode()}),
                           result, error) >= 0)
        outside = pendingOutside(XmlToRecordSet(result.toString()).get(), range);
    if (outside.isEmpty()) {
        emit RangeNotice(QString(), QDate(), QDate());
        return;
    }
    const TListRange wide = range.WidenedTo(outside);
    emit RangeNotice(QStringLiteral("另有%1条待复核记录不在当前日期范围内").arg(outside.size()), wide.Begin, wide.End);
}
