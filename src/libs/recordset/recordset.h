#pragma once

#include <values/variant.h>

#include <QString>
#include <QVector>

#include <functional>
#include <memory>

// Field types, numbered as ADO numbers them (they appear in the XML form as
// rs:dbtype / dt:type and in code that tests a field's type, e.g. 205).
enum FieldType : int {
    ftSmallInt = 2,      // adSmallInt
    ftInteger = 3,       // adInteger
    ftDouble = 5,        // adDouble
    ftCurrency = 6,      // adCurrency
    ftDate = 7,          // adDate
    ftBoolean = 11,      // adBoolean
    ftDecimal = 14,      // adDecimal
    ftBigInt = 20,       // adBigInt
    ftNumeric = 131,     // adNumeric (precision and scale)
    ftDBTimeStamp = 135, // adDBTimeStamp
    ftVarChar = 200,     // adVarChar
    ftLongVarChar = 201,
    ftVarWChar = 202,    // adVarWChar: ordinary text
    ftLongVarWChar = 203,
    ftLongVarBinary = 205 // adLongVarBinary: long binary
};

struct FieldDef
{
    QString name;
    int type = ftVarWChar;
    int maxLength = 0;     // text and binary: defined size (0 = unbounded)
    int precision = 0;     // decimal / numeric
    int numericScale = 0;  // decimal / numeric
    bool mayBeNull = true;
};

// ADO cursor positions returned by absolutePosition().
enum : int { adPosUnknown = -1, adPosBOF = -2, adPosEOF = -3 };
// Find directions.
enum : int { adSearchForward = 1, adSearchBackward = -1 };

class Recordset;
using RecordsetPtr = std::shared_ptr<Recordset>;

// A bookmark names one stored row for as long as the recordset (and its
// clones) lives, whatever the filter or sort. Invalid is -1.
using Bookmark = qint64;

// An in-memory client-side recordset. Rows are shared between a recordset
// and its clones; each object has its own cursor, filter and sort.
// The cursor is before the first visible row (bof), on a row, or after the
// last (eof); an empty view is both bof and eof.
class Recordset
{
public:
    // A field handle of one recordset object: reads and writes the value of
    // that object's current row.
    class Field
    {
    public:
        const QString &name() const;
        int type() const;
        int index() const;
        int precision() const;
        int numericScale() const;
        int maxLength() const;
        bool mayBeNull() const;
        Variant value() const;            // Null when the cursor is on no row
        void setValue(const Variant &v);  // converts to the field's type; ignored on a read-only clone
        // As setValue, telling whether the value was stored. A value that
        // does not convert to the field's type (e.g. "abc" for an integer
        // field), a read-only clone or no current row give false and leave
        // the stored value unchanged; setValue then logs a warning.
        bool trySetValue(const Variant &v);
        // Dynamic properties, by name without regard to case ("Optimize").
        Variant property(const QString &name) const;
        void setProperty(const QString &name, const Variant &value);
        Recordset *recordset() const { return m_rs; }

    private:
        friend class Recordset;
        Recordset *m_rs = nullptr;
        int m_index = -1;
    };

    static RecordsetPtr create(const QVector<FieldDef> &fields);

    ~Recordset();
    Recordset(const Recordset &) = delete;
    Recordset &operator=(const Recordset &) = delete;

    // Open = state 1. A recordset is open from creation until close().
    bool isOpen() const;
    void close();

    int fieldCount() const;
    Field *field(int index);                 // nullptr when out of range
    Field *field(const QString &name);       // without regard to case; nullptr when absent
    int fieldIndex(const QString &name) const; // -1 when absent
    const FieldDef &fieldDef(int index) const;

    // Appends a row (values in field order, converted to the field types;
    // missing trailing values are Null) and makes it current. Not allowed on
    // a read-only clone. A value that does not convert is stored as Null
    // and logged; tryAppendRow instead appends nothing and returns false.
    void appendRow(const QVector<Variant> &values);
    bool tryAppendRow(const QVector<Variant> &values);
    void addNew();                           // appends an all-Null row and makes it current
    // Removes the current row from every view; the cursor moves to the next
    // row (eof when it was the last).
    void deleteCurrent();

    Variant value(int fieldIndex) const;
    Variant value(const QString &fieldName) const;
    void setValue(int fieldIndex, const Variant &v);
    bool trySetValue(int fieldIndex, const Variant &v); // see Field::trySetValue

    // Cursor.
    bool bof() const;
    bool eof() const;
    void moveFirst();
    void moveLast();
    void moveNext();
    void movePrevious();
    // Moves n rows (negative: backwards) from the row of start (or from the
    // current row when start is -1); past either end gives bof or eof.
    void move(qint64 n, Bookmark start = -1);
    Bookmark bookmark() const;               // -1 when on no row
    bool setBookmark(Bookmark b);            // false when the row is not in the view
    int recordCount() const;                 // rows in the view (after filter)
    int absolutePosition() const;            // 1-based, or adPosBOF / adPosEOF / adPosUnknown
    void setAbsolutePosition(int position);

    // Read-only or writable clone over the same rows: its own cursor (on the
    // first row), no filter, no sort.
    RecordsetPtr clone(bool readOnly = true) const;
    bool isReadOnly() const;

    // "Field op value" terms (op one of = <> < > <= >=) joined with AND or OR,
    // parentheses allowed; values are numbers, 'text', #date#, or Null; also
    // "F LIKE 'a*'" (* or % any run, _ or ? one character) and "F IS [NOT] NULL".
    // Field names without regard to case; text values case-sensitively; a
    // Null field value matches only "= Null". "" clears the filter. Returns false
    // (and leaves the filter unchanged) for text it cannot read.
    bool setFilter(const QString &filter);
    QString filter() const;

    // "F1,F2", "F DESC", "F1 ASC, F2 DESC"; "" restores stored order.
    // Stable. Null is the lowest value: first, or last under DESC. Numbers
    // and dates compare by value, text by the default locale's collation
    // (case-sensitive). Returns false for an unknown field.
    bool setSort(const QString &sort);
    QString sort() const;

    // ADO Find: one "Field op value" criterion; value forms as in the filter
    // (also "F=#2021-06-30#" and "F=#20210630#" for dates). Starts from
    // start (or the current row), skips skipRows rows first, searches in
    // direction (adSearchForward / adSearchBackward). On no match the cursor
    // is eof (forward) or bof (backward). Returns whether a row was found.
    bool find(const QString &criterion, qint64 skipRows = 0, int direction = adSearchForward, Bookmark start = -1);

private:
    struct Shared;
    struct Private;
    explicit Recordset(std::shared_ptr<Shared> shared, bool readOnly);
    std::unique_ptr<Private> d;
    friend class Field;
    friend struct RecordsetAccess; // the XML reader and writer
};

// The persisted-XML rowset form (schema section of s:AttributeType with
// rs:number, s:datatype dt:type / rs:dbtype / dt:maxLength / rs:precision /
// rs:scale / rs:maybenull; data section with one z:row a row, one attribute
// a field; Null = absent attribute; dates as yyyy-mm-ddThh:mm:ss).
// recordsetFromXml gives nullptr for text that is not such a document;
// recordsetToXml writes the rows of the view (filter and sort applied), in
// view order; the cursor is left where it was.
RecordsetPtr recordsetFromXml(const QString &xml, QString *error = nullptr);
RecordsetPtr recordsetFromXml(const QByteArray &utf8, QString *error = nullptr);
QString recordsetToXml(const Recordset &rs);
QByteArray recordsetToXmlUtf8(const Recordset &rs);

// The same form read from pieces handed in order (a streamed answer, as a
// Utf8Sink takes them): rows in the writer's form are read as they come, so
// the text is never held whole. finish() gives the recordset, or nullptr
// when the text cannot be read that way (anything but the writer's form, a
// refusal): read it whole with recordsetFromXml then, for its verdict.
class RowsetXmlStreamReader
{
public:
    // The rows are read in parts of about partBytes.
    explicit RowsetXmlStreamReader(qsizetype partBytes = 4 * 1024 * 1024);
    ~RowsetXmlStreamReader();
    RowsetXmlStreamReader(const RowsetXmlStreamReader &) = delete;
    RowsetXmlStreamReader &operator=(const RowsetXmlStreamReader &) = delete;

    bool add(const char *utf8, qsizetype n); // false once the text cannot be read this way
    RecordsetPtr finish();
    // The whole text handed in, while none of it was let go (a text of up
    // to some megabytes); false once some was.
    bool wholeText(QByteArray &text) const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// Where a document handed on piece by piece goes: its UTF-8 bytes in order,
// a piece at a time; false tells the writer the receiver takes no more.
using Utf8Sink = std::function<bool(const char *utf8, qsizetype n)>;

// The same form written row by row, straight from a source of rows (a
// store's statement) with no recordset between: the schema of fields, then
// each row's values in field order; a field a row leaves out is Null.
// recordsetToXml writes with it.
class RowsetXmlWriter
{
public:
    explicit RowsetXmlWriter(const QVector<FieldDef> &fields, qsizetype expectedRows = 0);
    // Hands the document to sink in pieces of some hundred kilobytes while
    // it is written (a list of a million rows is never held whole); finish()
    // hands the last piece and gives an empty array.
    RowsetXmlWriter(const QVector<FieldDef> &fields, Utf8Sink sink);
    ~RowsetXmlWriter();
    RowsetXmlWriter(const RowsetXmlWriter &) = delete;
    RowsetXmlWriter &operator=(const RowsetXmlWriter &) = delete;

    void beginRow();
    void integer(int field, qint64 v);
    void text(int field, const char *utf8, qsizetype n);  // escaped
    void plain(int field, const char *ascii, qsizetype n); // written as it is: a decimal's exact text
    void date(int field, TDateTime t);
    void value(int field, const Variant &v);               // by the field's type; Null and Empty write nothing
    void endRow();
    QByteArray finish(); // the document; the writer is done
    // With a sink: false once the sink refused a piece (nothing more is
    // handed to it; the rows after are written for nothing).
    bool accepted() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
