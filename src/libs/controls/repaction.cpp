// The base of the report actions and what both read of their grid.
#include "repaction.h"

#include "repgrid_p.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QTableView>

namespace ReportGrid {

// Works out which columns and rows of a view are shown, and finds the view that a report action
// works on. columns() and rows() return model indexes, so callers can read cells straight from the
// model whatever the user moved or hid. Both give an empty list when the view has no model.
QList<Column> columns(const QAbstractItemView *view)
{
    QList<Column> shown;
    const QAbstractItemModel *model = view->model();
    if (!model)
        return shown;
    const auto *table = qobject_cast<const QTableView *>(view);
    const int count = model->columnCount();
    // If the header shows logical columns 2, 0, 1, the loop appends them in that order.
    for (int visual = 0; visual < count; ++visual) {
        int logical = visual;
        // 80 pixels stands in for views that are not a QTableView and have no column widths to
        // ask.
        int width = 80;
        if (table) {
            logical = table->horizontalHeader()->logicalIndex(visual);
            if (logical < 0 || table->isColumnHidden(logical))
                continue;
            width = table->columnWidth(logical);
            if (width <= 0)
                continue;
        }
        shown.append({logical, model->headerData(logical, Qt::Horizontal, Qt::DisplayRole).toString(), width});
    }
    return shown;
}

QList<int> rows(const QAbstractItemView *view)
{
    QList<int> shown;
    const QAbstractItemModel *model = view->model();
    if (!model)
        return shown;
    const auto *table = qobject_cast<const QTableView *>(view);
    for (int row = 0; row < model->rowCount(); ++row) {
        if (table && table->isRowHidden(row))
            continue;
        shown.append(row);
    }
    return shown;
}

QString checkText(const QModelIndex &index)
{
    const QVariant state = index.data(Qt::CheckStateRole);
    if (!state.isValid())
        return QString();
    // A partially checked cell also gives 否.
    return state.toInt() == Qt::Checked ? QStringLiteral("是") : QStringLiteral("否");
}

} // namespace ReportGrid

TRepExportAction::TRepExportAction(QObject *parent) : QAction(parent)
{
    connect(this, &QAction::triggered, this, [this] { execute(); });
}

void TRepExportAction::SetTarget(QWidget *target)
{
    // Without this, the destruction of an earlier target would clear the pointer to the new one.
    if (m_target)
        disconnect(m_target, &QObject::destroyed, this, nullptr);
    m_target = target;
    if (m_target)
        connect(m_target, &QObject::destroyed, this, [this] { m_target = nullptr; });
}

QAbstractItemView *TRepExportAction::view() const
{
    // The view is looked up at each call, so a table added to the target later is found too.
    if (!m_target)
        return nullptr;
    if (auto *view = qobject_cast<QAbstractItemView *>(m_target))
        return view;
    return m_target->findChild<QTableView *>();
}

bool TRepExportAction::canExecute() const
{
    const QAbstractItemView *grid = view();
    return grid && grid->model() && grid->model()->rowCount() > 0;
}
