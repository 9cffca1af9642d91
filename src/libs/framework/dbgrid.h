// The list grid: its columns, the model that shows a dataset through them,
// the cell painter (each in a header of its own, all reached through this
// one) and the view.
#pragma once

#include "adodataset.h"
#include "dbgridcolumns.h"
#include "dbgridmodel.h"
#include "dbgridpainter.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QTableView>

#include <vector>

// The list grid: a read-only QTableView over a DataSetModel with the
// dataset's current record as the current row. The vertical header is the
// indicator column. Row heights are uniform (no per-row sizing), so 100,000
// rows cost nothing to lay out.
//
// Frozen columns: the first FrozenCols columns are shown again by a second
// table view laid over the left edge, sharing the model, selection and
// delegate; it scrolls vertically with the grid and never horizontally.
class TDBGridEh : public QTableView
{
    Q_OBJECT
    Q_PROPERTY(int FrozenCols READ FrozenCols WRITE SetFrozenCols)
public:
    explicit TDBGridEh(QWidget *parent = nullptr);
    ~TDBGridEh() override;

    TColumnsEh *Columns() const { return m_columns; }
    DataSetModel *dataModel() const { return m_model; }
    // What an empty grid says across its rows once its dataset was loaded
    // and holds none ("没有符合条件的记录"); empty while it has rows or before
    // any load.
    QString EmptyMessage() const;
    TDataSource *DataSource() const { return m_dataSource.data(); }
    void SetDataSource(TDataSource *source);  // Not owned.
    TADODataSet *DataSet() const;

    int FrozenCols() const { return m_frozenCols; }
    void SetFrozenCols(int count);
    // Title buttons with sort markers (the frame's SortEnabled).
    bool TitleButtons() const { return m_titleButtons; }
    void SetTitleButtons(bool on);
    void SetRowHeight(int height);
    // The width each column needs to show its title and its values whole:
    // a date column a whole date, a figure column the widest of its first
    // FitRows rows as shown; a text column its title. Given to the columns
    // after each load (TColumnEh::SetFitWidth).
    int FitWidthOf(int column) const;
    static constexpr int FitRows = 1000;
    QTableView *frozenView() const { return m_frozen; }

    // Several rows selected at once (Ctrl/Shift-click, Shift+arrows,
    // Ctrl+A) beside the current row, which stays the dataset's record;
    // off: one row, the current one. A reload clears the selection.
    bool MultiSelect() const { return selectionMode() == ExtendedSelection; }
    void SetMultiSelect(bool on);
    // The selected rows, ascending (grid order).
    std::vector<int> SelectedRows() const;

signals:
    void titleClicked(int column);
    // A double click on a data cell (not the title row).
    void dataRowDoubleClicked(int row, int column);
    void popupRequested(const QPoint &globalPos);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void updateGeometries() override;

private:
    void setUpView(TGridCellDelegate *delegate);
    void setUpFrozenView(TGridCellDelegate *delegate);
    void connectViews();
    void bindDataSet();
    void syncCurrentFromDataSet();
    void applyColumnLayout();
    void applyColumn(int column);
    void updateSortIndicator();
    void updateFrozen();
    int frozenColumnsWidth() const;
    void fitColumns();

    TColumnsEh *m_columns;      // Owned (child).
    DataSetModel *m_model;      // Owned (child).
    QPointer<TDataSource> m_dataSource;
    QPointer<TADODataSet> m_boundDataSet;
    QTableView *m_frozen;       // Owned (child).
    int m_frozenCols = 0;
    bool m_titleButtons = false;
    bool m_syncing = false;
    bool m_applyingLayout = false;
};
