// What the window remembers of each category for each user: the filter's
// date range, the widths the user gave the columns and the sort. Read from
// the host's settings file ([Lists]) when a category's frame is made, and
// given to the host, which writes them there when the window closes
// (KeptSettings). The widths and the sort are applied after the first
// load, when the grid has every column. A value that cannot be read is
// ignored.
#include "wssgqwindow.h"

#include <controls/datetimepicker.h>
#include <framework/Base_ListFrame.h>
#include <hostintf/dllinterface.h>
#include <services/pubutils.h>
#include <values/datetime.h>
#include <values/textutil.h>

#include <QTreeWidgetItemIterator>

#include <cmath>
#include <limits>
#include <utility>

namespace {

const QString kSection = QStringLiteral("Lists");

QString keyOf(const char *what, int ywlb)
{
    return QStringLiteral("%1%2_%3").arg(QLatin1String(what)).arg(CurrentUserID()).arg(ywlb);
}

QString kept(const char *what, int ywlb)
{
    QString value;
    return ReadIniValue(IniFilename(), kSection, keyOf(what, ywlb), value) ? value.trimmed() : QString();
}

QDate dayOf(const QString &text)
{
    if (text.size() != 8)
        return {};
    const TDateTime day = qvStrToDateTime(text, std::numeric_limits<double>::quiet_NaN());
    return std::isnan(day) ? QDate() : DateTimeToDate(day);
}

// "20240301,20240331": both days readable and in order, else none.
std::pair<QDate, QDate> rangeOf(const QString &text)
{
    const QStringList days = text.split(QLatin1Char(','));
    if (days.size() != 2)
        return {};
    const QDate from = dayOf(days.at(0).trimmed()), to = dayOf(days.at(1).trimmed());
    if (!from.isValid() || !to.isValid() || to < from)
        return {};
    return {from, to};
}

} // namespace

void TWssgq::restoreListState(TYwlbNode *node)
{
    const auto [from, to] = rangeOf(kept("Range", node->Ywlb));
    node->RangeFrom = from;
    node->RangeTo = to;
    node->PendingWidths = kept("Widths", node->Ywlb);
    node->PendingSort = kept("Sort", node->Ywlb);
}

void TWssgq::applyKeptColumns(TYwlbNode *node)
{
    TBaseListFrame *frame = node->Frame;
    if (!frame)
        return;
    // "field=width;…": a width the user dragged, each kept whole or not at all.
    const QString widths = std::exchange(node->PendingWidths, QString());
    for (const QString &entry : widths.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList parts = entry.split(QLatin1Char('='));
        bool ok = false;
        const int width = parts.size() == 2 ? parts.at(1).trimmed().toInt(&ok) : 0;
        if (TColumnEh *column = ok && width >= 8 && width <= 2000 ? frame->FindColumn(parts.at(0).trimmed(), false) : nullptr)
            column->SetUserWidth(width);
    }
    // "field ASC" / "field DESC": the frame's own title click, which keeps
    // the sort across reloads.
    const QStringList sort = std::exchange(node->PendingSort, QString()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (sort.size() != 2)
        return;
    const bool descending = sort.at(1).compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0;
    if (!descending && sort.at(1).compare(QLatin1String("ASC"), Qt::CaseInsensitive) != 0)
        return;
    TColumnEh *column = frame->FindColumn(sort.at(0), false);
    if (!column)
        return;
    frame->SortByColumn(column->Index());
    if (descending && column->SortMarker() == smUpEh)
        frame->SortByColumn(column->Index());
}

void TWssgq::keepRange(TYwlbNode *node)
{
    if (!node)
        return;
    node->RangeFrom = DateTimeToDate(dtpKsrq->DateTime());
    node->RangeTo = DateTimeToDate(dtpJsrq->DateTime());
}

void TWssgq::showKeptRange(TYwlbNode *node)
{
    if (!node->RangeFrom.isValid() || !node->RangeTo.isValid())
        return;
    m_syncingDates = true;
    dtpKsrq->SetDateTime(DateToDateTime(node->RangeFrom));
    dtpJsrq->SetDateTime(DateToDateTime(node->RangeTo));
    m_syncingDates = false;
}

QVariantMap TWssgq::KeptSettings() const
{
    QVariantMap settings;
    const QDate working = DateTimeToDate(GetWorkingDate());
    for (QTreeWidgetItemIterator it(TreeView1); *it; ++it) {
        auto *node = static_cast<TYwlbNode *>(*it);
        if (!node->Frame)
            continue;
        QDate from = node->RangeFrom, to = node->RangeTo;
        if (node == SelectedNode()) {
            from = DateTimeToDate(dtpKsrq->DateTime());
            to = DateTimeToDate(dtpJsrq->DateTime());
        }
        // The working day alone is where every list starts: kept, it would
        // hold the list on that day after the next working day began.
        const bool chosen = from.isValid() && to.isValid() && !(from == working && to == working);
        settings.insert(keyOf("Range", node->Ywlb),
                        chosen ? QStringLiteral("%1,%2").arg(from.toString(QStringLiteral("yyyyMMdd")),
                                                             to.toString(QStringLiteral("yyyyMMdd")))
                               : QString());
        QStringList widths;
        QString sort;
        const TColumnsEh *columns = node->Frame->DBGridEh1->Columns();
        for (int i = 0; i < columns->Count(); ++i) {
            const TColumnEh *c = columns->Items(i);
            if (c->UserSized())
                widths << QStringLiteral("%1=%2").arg(c->FieldName()).arg(c->Width());
            if (c->SortMarker() != smNoneEh)
                sort = c->FieldName() + (c->SortMarker() == smUpEh ? QStringLiteral(" ASC") : QStringLiteral(" DESC"));
        }
        settings.insert(keyOf("Widths", node->Ywlb), widths.join(QLatin1Char(';')));
        settings.insert(keyOf("Sort", node->Ywlb), sort);
    }
    return settings;
}
