#pragma once

#include <recordset/recordset.h>
#include <values/variant.h>

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <memory>
#include <vector>

class TADODataSet;

// Field types of the recordset as the dataset reads them: integer, float,
// currency and decimal fields are numeric; date and time-stamp fields dates.
bool IsNumericFieldType(int fieldType);
bool IsDateFieldType(int fieldType);
// The plain text of a value, as a field's AsString gives it: decimals
// without trailing zeros, floats as FloatToStr, Null as "".
QString FieldValueText(const Variant &value);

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
    void Resync()
    {
        ++m_dataVersion;
        notifyReset();
    }
    // Changes with the rows' values (a new recordset, Resync, EnableBCD), not
    // with their order or filter: what the controls derive from the values
    // is kept while it stays.
    quint64 DataVersion() const { return m_dataVersion; }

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
    quint64 m_dataVersion = 0;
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
