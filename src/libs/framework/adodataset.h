#pragma once

#include "recordset.h"
#include "variant.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <memory>
#include <vector>

class TADODataSet;

// One field of a dataset: reads the dataset's current record.
class TField
{
public:
    TField(TADODataSet *dataSet, int index) : m_dataSet(dataSet), m_index(index) {}

    const QString &FieldName() const;
    int DataType() const;          // FieldType of the recordset
    int Index() const { return m_index; }
    int NumericScale() const;
    bool IsNumeric() const;        // integer, float, currency and decimal fields
    bool IsBCD() const;            // a decimal field the dataset reads as a decimal (EnableBCD on)
    bool IsNull() const;
    // The value of the current record; decimal and currency values are
    // doubles when the dataset's EnableBCD is off; Null when on no record.
    Variant Value() const;
    QString AsString() const;
    int AsInteger() const;
    double AsFloat() const;
    // A field the grid keeps out of sight (the recordset's "HIDDENCOLUMN"
    // property, or marked by code). Keys on such fields are read from the
    // recordset (see TBaseListFrame::GetCurrentKey).
    bool Hidden() const { return m_hidden; }
    void SetHidden(bool on) { m_hidden = on; }

private:
    TADODataSet *m_dataSet; // Not owned.
    int m_index;
    bool m_hidden = false;
};

// A dataset over a recordset, as the frames bind it. The dataset's current
// record is the recordset's cursor; like a Delphi dataset it stays on a
// record (Next on the last one only sets Eof).
//
// dataReset() tells the bound model that rows, order or fields changed,
// currentChanged() that the current record moved. Between DisableControls
// and the matching EnableControls neither is emitted; the last
// EnableControls emits dataReset() once when anything changed and then
// currentChanged().
class TADODataSet : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool Active READ Active)
    Q_PROPERTY(QString Sort READ Sort WRITE SetSort)
    Q_PROPERTY(bool EnableBCD READ EnableBCD WRITE SetEnableBCD)
public:
    explicit TADODataSet(QObject *parent = nullptr);
    ~TADODataSet() override;

    RecordsetPtr Recordset() const { return m_rs; }
    // Opens the dataset on rs (nullptr or a closed recordset closes it) and
    // moves to the first record. Fields and hidden marks are rebuilt.
    void SetRecordset(RecordsetPtr rs);
    void Close() { SetRecordset(nullptr); }
    bool Active() const;
    bool IsEmpty() const;          // also true when closed
    int RecordCount() const;       // 0 when closed
    int RecNo() const;             // 1-based; 0 when on no record
    bool SetRecNo(int recNo);      // false (nothing moves) when out of range

    void First();
    void Last();
    void Next();
    void Prior();
    bool Eof() const;
    bool Bof() const;

    Bookmark GetBookmark() const;  // -1 when on no record
    bool GotoBookmark(Bookmark bookmark);

    QString Sort() const;
    // Sorts the recordset; the current record stays current.
    bool SetSort(const QString &sort);
    QString Filter() const;
    bool SetFilter(const QString &filter);

    // Moves to the first record (in view order) whose fields equal the
    // values: one value for one field, else an array in the order of the
    // names (";"-separated, or a list). Text compares ignoring case when
    // asked. Not found: the current record is unchanged and false.
    bool Locate(const QString &fieldNames, const Variant &keyValues, bool caseInsensitive);
    bool Locate(const QStringList &fieldNames, const Variant &keyValues, bool caseInsensitive);

    int FieldCount() const { return int(m_fields.size()); }
    TField *Fields(int index) const;             // nullptr when out of range
    TField *FindField(const QString &name) const; // without regard to case; nullptr when absent
    // As FindField, but a missing field throws std::invalid_argument
    // ("Field 'X' not found").
    TField *FieldByName(const QString &name) const;
    // The current record's value of a field, read as TField::Value reads it.
    Variant FieldValue(int fieldIndex) const;
    // How the dataset gives a stored value: Decimal and Currency as Double
    // when enableBCD is off.
    static Variant readValue(const Variant &stored, bool enableBCD);

    bool EnableBCD() const { return m_enableBCD; }
    void SetEnableBCD(bool on);

    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return m_disableCount > 0; }

    // The bookmarks of the rows in view order (the grid's row index).
    std::vector<Bookmark> ViewBookmarks() const;

    // Tells the controls that the recordset's values were changed directly.
    void Resync() { notifyReset(); }

signals:
    void dataReset();
    void currentChanged();

private:
    void notifyReset();
    void notifyCurrent();
    void rebuildFields();

    RecordsetPtr m_rs;
    std::vector<std::unique_ptr<TField>> m_fields;
    bool m_enableBCD = true;
    bool m_eof = true;
    bool m_bof = true;
    int m_disableCount = 0;
    bool m_resetPending = false;
};

// A data source: the link from a grid to a dataset. The dataset is not owned.
class TDataSource : public QObject
{
    Q_OBJECT
public:
    explicit TDataSource(QObject *parent = nullptr) : QObject(parent) {}
    TADODataSet *DataSet() const { return m_dataSet.data(); }
    void SetDataSet(TADODataSet *dataSet);

signals:
    void dataSetChanged();

private:
    QPointer<TADODataSet> m_dataSet;
};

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

    static bool isNumericType(int fieldType);
    // The plain text of a value (a field's AsString): decimals without
    // trailing zeros, floats as FloatToStr.
    static QString plainText(const Variant &value);
    static QColor rowBackground(bool highlighted, int recNo);
    static QColor rowForeground(bool pending);

    // Rebuilds the row index now (the dataset calls it through dataReset()).
    void reload();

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

    TColumnsEh *m_columns; // Not owned.
    QPointer<TADODataSet> m_dataSet;
    RecordsetPtr m_reader;  // read-only clone of the dataset's recordset at the last reset
    std::vector<Bookmark> m_rows;
    std::vector<ColumnCache> m_cache;
    int m_stateField = -1;  // L_XGBZ
    bool m_enableBCD = true;
    bool m_highlightPending = false;
};
