// What both report actions read of a grid: its shown columns in their
// visual order, its shown rows, and the text of a check-box cell.
#pragma once

#include <QList>
#include <QString>

class QAbstractItemView;
class QModelIndex;

namespace ReportGrid {

struct Column
{
    int logical;
    QString title;
    int width;   // pixels in the view
};

QList<Column> columns(const QAbstractItemView *view);
QList<int> rows(const QAbstractItemView *view);
// A check-box cell: the text both actions write for it; null when the cell
// is no check box.
QString checkText(const QModelIndex &index);

} // namespace ReportGrid
