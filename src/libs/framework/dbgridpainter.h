// The list grid's cell painter.
#pragma once

#include <QStyledItemDelegate>

// Paints the grid's cells: row colours, the column's text (aligned, one
// vertically centred line cut with an ellipsis when too long, or
// word-wrapped) and 13 x 13 check boxes.
class TGridCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit TGridCellDelegate(QObject *parent = nullptr) : QStyledItemDelegate(parent) {}
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // The colours a cell is painted with: highlighted when drawn selected
    // and the dataset is open and not empty.
    static QColor backgroundColor(const QModelIndex &index, bool selected);
    static QColor textColor(const QModelIndex &index);
    // The check box square for a cell rectangle: centred, or at the left /
    // top edge when the cell is narrower / lower than 13 pixels.
    static QRect checkBoxRect(const QRect &cell);
    // Where a cell's text is drawn: inset from the cell's lines.
    static QRect textRect(const QRect &cell, bool wrap);
    // A cut text (one line wider than its cell) shows whole as the tool
    // tip; word-wrapped cells show their text as the model gives it.
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;
};
