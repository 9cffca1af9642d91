// The list grid's model: a dataset's rows shown through the grid's columns.
#pragma once

#include "adodataset.h"
#include "dbgridcolumns.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QHash>
#include <QPointer>

#include <vector>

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
    // Rows whose field of this name is 0 are shown grey (a row the user may
    // not act on); empty: none.
    void setMutedField(const QString &name);
    bool isMutedRow(int row) const;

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
    QString m_mutedName;
    int m_mutedField = -1;
    bool m_enableBCD = true;
    bool m_highlightPending = false;
};
