// The list grid's cell painter: row colours, texts cut or wrapped, check
// boxes, and the tool tip of a cut text.
#include "dbgridpainter.h"

#include "dbgridmodel.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

QColor TGridCellDelegate::backgroundColor(const QModelIndex &index, bool selected)
{
    // The cast succeeds only when the view uses a DataSetModel directly; an index from a proxy
    // model is never highlighted, and paint() leaves it to the base class.
    const auto *model = qobject_cast<const DataSetModel *>(index.model());
    const TADODataSet *ds = model ? model->dataSet() : nullptr;
    const bool highlighted = selected && ds && ds->Active() && !ds->IsEmpty();
    return DataSetModel::rowBackground(highlighted, index.row() + 1);
}

QColor TGridCellDelegate::textColor(const QModelIndex &index)
{
    const QVariant fg = index.data(Qt::ForegroundRole);
    return fg.canConvert<QColor>() ? fg.value<QColor>() : QColor(Qt::black);
}

QRect TGridCellDelegate::textRect(const QRect &cell, bool wrap)
{
    // Wrapped text starts at the top and so needs a pixel of air there; a single line is centred
    // vertically. A cell 100 pixels wide leaves 96 for text.
    return cell.adjusted(2, wrap ? 1 : 0, -2, 0);
}

bool TGridCellDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                  const QModelIndex &index)
{
    const auto *model = qobject_cast<const DataSetModel *>(index.model());
    const TColumnEh *column = model ? model->columns()->Items(index.column()) : nullptr;
    // Wrapped columns go to the base class, which asks the model for ToolTipRole.
    if (event->type() != QEvent::ToolTip || !column || column->WordWrap() || column->Checkbox())
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const QString text = index.data(Qt::DisplayRole).toString();
    // Measures with the same font and the same rectangle as paint(), so the tip appears for the
    // texts that are cut there: in a 100 pixel cell, from 97 pixels on.
    if (!text.isEmpty() && QFontMetrics(option.font).horizontalAdvance(text) > textRect(option.rect, false).width())
        QToolTip::showText(event->globalPos(), text, view->viewport(), option.rect);
    else
        QToolTip::hideText();
    return true;
}

QRect TGridCellDelegate::checkBoxRect(const QRect &cell)
{
    constexpr int size = 13;
    // In a cell of 40 x 20 the box starts 13 pixels from the left and 3 from the top.
    const int x = cell.width() < size ? cell.left() : cell.left() + (cell.width() - size) / 2;
    const int y = cell.height() < size ? cell.top() : cell.top() + (cell.height() - size) / 2;
    return QRect(x, y, size, size);
}

void TGridCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *model = qobject_cast<const DataSetModel *>(index.model());
    if (!model) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const TColumnEh *column = model->columns()->Items(index.column());
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    // Clip, font and pen set below must not reach the next cell, so every way out after this has
    // to pass restore().
    painter->save();
    // The base paint() is not called for these cells, so nothing else draws their background.
    painter->fillRect(option.rect, backgroundColor(index, selected));
    if (column && column->Checkbox()) {
        QStyleOptionButton box;
        box.rect = checkBoxRect(option.rect);
        box.state = QStyle::State_Enabled
                    | (index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStyle::State_On : QStyle::State_Off);
        const QWidget *widget = option.widget;
        QStyle *style = widget ? widget->style() : QApplication::style();
        style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, widget);
    } else {
        const QString text = index.data(Qt::DisplayRole).toString();
        if (!text.isEmpty()) {
            const Qt::Alignment align = index.data(Qt::TextAlignmentRole).value<Qt::Alignment>();
            const bool wrap = column && column->WordWrap();
            // The model adds AlignVCenter to each alignment; only the horizontal part is taken, or
            // wrapped text could not start at the top.
            int flags = int(align & Qt::AlignHorizontal_Mask);
            flags |= wrap ? (Qt::TextWordWrap | Qt::AlignTop) : (Qt::TextSingleLine | Qt::AlignVCenter);
            painter->setClipRect(option.rect);
            painter->setFont(option.font);
            painter->setPen(textColor(index));
            const QRect room = textRect(option.rect, wrap);
            // One line too long for the cell is cut with an ellipsis (the
            // tool tip shows it whole).
            const QString shown = wrap ? text : QFontMetrics(option.font).elidedText(text, Qt::ElideRight, room.width());
            painter->drawText(room, flags, shown);
        }
    }
    painter->restore();
}
