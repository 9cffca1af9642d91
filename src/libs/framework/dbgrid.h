#pragma once

#include "adodataset.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QTableView>

#include <vector>

// The list grid: its columns, the model that shows a dataset through them,
// the cell painter and the view.

enum TSortMarker { smNoneEh, smUpEh, smDownEh };

class TColumnsEh;

// One grid column: its field, title and look.
class TColumnEh
{
public:
    explicit TColumnEh(TColumnsEh *owner) : m_owner(owner) {}

    QString FieldName() const { return m_fieldName; }
    void SetFieldName(const QString &name);
    QString Title() const { return m_title; }
    void SetTitle(const QString &title);
    Qt::Alignment TitleAlignment() const { return m_titleAlignment; }
    void SetTitleAlignment(Qt::Alignment a);
    int Width() const { return m_width; }
    void SetWidth(int width);
    // Left unless set; numeric fields right until set.
    Qt::Alignment Alignment() const { return m_alignment; }
    bool AlignmentAssigned() const { return m_alignmentAssigned; }
    void SetAlignment(Qt::Alignment a);
    bool Visible() const { return m_visible; }
    void SetVisible(bool on);
    bool WordWrap() const { return m_wordWrap; }
    void SetWordWrap(bool on);
    bool Checkbox() const { return m_checkbox; }
    void SetCheckbox(bool on);
    bool AutoFitColWidth() const { return m_autoFit; }
    void SetAutoFitColWidth(bool on);
    // Codes stored in the field, shown as the caption at the same index of
    // PickList; a value not in KeyList shows nothing.
    QStringList KeyList() const { return m_keyList; }
    void SetKeyList(const QStringList &keys);
    QStringList PickList() const { return m_pickList; }
    void SetPickList(const QStringList &captions);
    // A Delphi display mask for numeric fields ("#,##0.00").
    QString DisplayFormat() const { return m_displayFormat; }
    void SetDisplayFormat(const QString &mask);
    TSortMarker SortMarker() const { return m_sortMarker; }
    void SetSortMarker(TSortMarker marker);
    int Index() const;
    void SetIndex(int index);   // moves the column; ignored out of range
    TColumnsEh *Collection() const { return m_owner; }

    // Made from the dataset's fields (the grid had no columns of its own).
    bool IsAuto() const { return m_auto; }
    void SetAuto(bool on) { m_auto = on; }

private:
    void changed(bool layout);

    TColumnsEh *m_owner; // Not owned; owns this column.
    QString m_fieldName;
    QString m_title;
    Qt::Alignment m_titleAlignment = Qt::AlignCenter;
    int m_width = 64;
    Qt::Alignment m_alignment = Qt::AlignLeft;
    bool m_alignmentAssigned = false;
    bool m_visible = true;
    bool m_wordWrap = false;
    bool m_checkbox = false;
    bool m_autoFit = false;
    QStringList m_keyList;
    QStringList m_pickList;
    QString m_displayFormat;
    TSortMarker m_sortMarker = smNoneEh;
    bool m_auto = false;
};

// The grid's columns, in grid order. Owns its columns.
class TColumnsEh : public QObject
{
    Q_OBJECT
public:
    explicit TColumnsEh(QObject *parent = nullptr);
    ~TColumnsEh() override;

    int Count() const { return int(m_columns.size()); }
    TColumnEh *Items(int index) const;        // nullptr when out of range
    TColumnEh *operator[](int index) const { return Items(index); }
    TColumnEh *Add();
    void Delete(int index);
    void Clear();
    void Move(int from, int to);
    int IndexOf(const TColumnEh *column) const;

    // Batch changes: one structureChanged() at the end.
    void BeginUpdate();
    void EndUpdate();

signals:
    void structureChanged();
    // layout: width or visibility changed (the view adjusts), else only the look.
    void columnChanged(int index, bool layout);

private:
    friend class TColumnEh;
    void notifyStructure();
    void notifyColumn(const TColumnEh *column, bool layout);

    std::vector<std::unique_ptr<TColumnEh>> m_columns;
    int m_updateCount = 0;
    bool m_structurePending = false;
};

// The grid's model: one row per record in view order, one column per grid
// column. Rows are not copied: the model keeps the bookmarks of the rows and
// reads values through a read-only clone of the recordset, so the dataset's
// cursor never moves while painting.
class DataSetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit DataSetModel(TColumnsEh *columns, QObject *parent = nullptr);
    ~DataSetModel() override;

    void setDataSet(TADODataSet *dataSet);
    TADODataSet *dataSet() const { return m_dataSet.data(); }
    TColumnsEh *columns() const { return m_columns; }
    // Rows whose L_XGBZ is not 0 get a red foreground (the workflow is on).
    void setHighlightPending(bool on);
    bool highlightPending() const { return m_highlightPending; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // The value of a cell as the dataset gives it (Null when the column has no field).
    Variant cellValue(int row, int column) const;
    // The text the grid shows in a cell.
    QString displayText(int row, int column) const;
    QString displayTextOf(int column, const Variant &value) const;
    int fieldIndexOf(int column) const;   // the recordset field of a column, -1 when none
    int fieldTypeOf(int column) const;    // its FieldType, 0 when none
    bool isPendingRow(int row) const;
    Bookmark rowBookmark(int row) const;

    static QColor rowBackground(bool highlighted, int recNo);
    static QColor rowForeground(bool pending);

    // Rebuilds the row index now (the dataset calls it through dataReset()).
    void reload();

    // What a find tests in a column's cells, by bookmark (rowBookmark): the
    // text the grid shows and, for a numeric field, its plain value text (""
    // for Null). Made once a load for every stored row, on the first find
    // that asks, and kept through sorts, filters and column moves while the
    // values and what the column shows (field, format, key and pick lists)
    // stay the same.
    struct CellTexts
    {
        std::vector<QString> shown, plain;
        bool made = false;
    };
    const CellTexts &findTexts(int column) const;

private:
    struct ColumnCache
    {
        int field = -1;
        int type = 0;
        QHash<QString, QString> keyToCaption;
        bool hasKeyList = false;
    };
    void makeAutoColumns();
    void rebuildColumnCache();
    void rebuildColumnCache(int column);
    Variant rawValue(int row, int field) const;

    mutable QHash<QString, CellTexts> m_findTexts; // by what the column shows
    mutable quint64 m_findTextsVersion = 0;        // the dataset's DataVersion they were made for

    TColumnsEh *m_columns; // Not owned.
    QPointer<TADODataSet> m_dataSet;
    RecordsetPtr m_reader;  // read-only clone of the dataset's recordset at the last reset
    std::vector<Bookmark> m_rows;
    std::vector<ColumnCache> m_cache;
    int m_stateField = -1;  // L_XGBZ
    bool m_enableBCD = true;
    bool m_highlightPending = false;
};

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
    TDataSource *DataSource() const { return m_dataSource.data(); }
    void SetDataSource(TDataSource *source);  // Not owned.
    TADODataSet *DataSet() const;

    int FrozenCols() const { return m_frozenCols; }
    void SetFrozenCols(int count);
    // Title buttons with sort markers (the frame's SortEnabled).
    bool TitleButtons() const { return m_titleButtons; }
    void SetTitleButtons(bool on);
    void SetRowHeight(int height);
    QTableView *frozenView() const { return m_frozen; }

signals:
    void titleClicked(int column);
    // A double click on a data cell (not the title row).
    void dataRowDoubleClicked(int row, int column);
    void popupRequested(const QPoint &globalPos);

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void updateGeometries() override;

private:
    void bindDataSet();
    void syncCurrentFromDataSet();
    void applyColumnLayout();
    void applyColumn(int column);
    void updateSortIndicator();
    void updateFrozen();
    int frozenColumnsWidth() const;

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
