#pragma once

// Internal to wssgq_recordset: the rows a recordset and its clones share, a
// recordset's own view and cursor, and the field-value and criterion
// helpers its implementation files call one another through.

#include "recordset.h"
#include "rowstore_p.h"

#include <QCollator>
#include <QHash>

#include <memory>
#include <vector>

// The friend through which the implementation files reach the private parts.
struct RecordsetAccess
{
    using Shared = Recordset::Shared;
    using Private = Recordset::Private;
    static Shared &shared(Recordset &rs);
    static const Shared &shared(const Recordset &rs);
    static const std::vector<int> &view(const Recordset &rs);
    // Makes the rows added directly to shared() visible, cursor on the first.
    static void resetView(Recordset &rs);
};
using RsShared = RecordsetAccess::Shared;
using RsPrivate = RecordsetAccess::Private;

// Rows are owned by Shared and shared by a recordset and its clones. A row's
// index in `rows` is its bookmark; deleted rows stay in place (dead, their
// cells Empty) so that bookmarks never shift.
struct Recordset::Shared
{
    QVector<FieldDef> fields;
    QHash<QString, int> nameIndex;                 // lower-case name -> first field of that name
    std::vector<QHash<QString, Variant>> props;    // per field, lower-case property names
    RowStore rows;                                 // fields.size() cells a row, by column
    std::vector<char> alive;
    quint64 version = 0;                           // bumped when rows are added or removed

    // A field's sort keys for every row (by bookmark), made by the first
    // sort on it and kept while no row is added or removed and none of its
    // values is set: sorting a list again costs no keys.
    struct SortKeys
    {
        quint64 version = 0;
        bool text = false, bytes = false;
        std::vector<long double> num;
        std::vector<QCollatorSortKey> coll;
        std::vector<QByteArray> raw;
        std::vector<char> null;
    };
    std::vector<std::unique_ptr<SortKeys>> sortKeys; // by field; null: none made yet

    void setFields(const QVector<FieldDef> &defs);
    int indexOf(const QString &name) const;
};

class Criterion;

struct SortKey
{
    int field = -1;
    bool descending = false;
};

struct Recordset::Private
{
    std::shared_ptr<Shared> sh;
    bool readOnly = false;
    bool open = true;
    std::vector<Field> handles;
    std::vector<int> view;          // visible rows, in view order
    int pos = -1;                   // -1 bof, view.size() eof
    quint64 viewVersion = 0;
    QString filterText;
    std::shared_ptr<Criterion> filter;
    QString sortText;
    std::vector<SortKey> sort;
    std::vector<int> posOfRow;      // row -> position in view, -1 when not visible
    bool posValid = false;
};

inline bool isTextType(int type)
{
    return type == ftVarChar || type == ftLongVarChar || type == ftVarWChar || type == ftLongVarWChar;
}

// Converts v to the type of field f. Empty, Null and blank text give Null
// (for non-text fields). Returns false when v has no value of that type.
bool convertToField(const FieldDef &f, const Variant &v, Variant &out);

// A date in one of the texts keys and documents use: "2021-06-30",
// "2021/6/30 10:30:00", "2021-06-30T10:30:00.500", "20210630", or a day count
// ("44377", "44377.5").
bool parseDateText(const char *s, qsizetype n, TDateTime &out);
bool parseDateText(const QString &s, TDateTime &out);

// Days since 1899-12-30 from a civil date, and back.
qint64 daysFromCivil(int y, int m, int d);
void civilFromDays(qint64 days, int &y, int &m, int &d);

// The two readers of the XML form behind recordsetFromXml. The fast one reads
// the rows straight from the text when they have the form the writer gives
// them, and gives nullptr for anything else (also for every refusal); the
// DOM reader reads every document, with the same result where both read it.
RecordsetPtr readRowsetFast(const QByteArray &utf8);
RecordsetPtr readRowsetDom(const QByteArray &utf8, QString *error);

// Order of two values of one field's type; Null lowest. Text by collator.
int compareFieldValues(const Variant &a, const Variant &b, const QCollator &collator);

// A parsed Filter or Find text, bound to the fields of one recordset.
class Criterion
{
public:
    enum Op { Eq, Ne, Lt, Gt, Le, Ge, Like };
    enum Kind { Compare, And, Or };

    // nullptr and *error set when the text cannot be read or names an
    // unknown field or a value the field's type cannot hold.
    static std::shared_ptr<Criterion> parse(const QString &text, const RsShared &sh, QString *error);
    bool matches(const RowStore &rows, size_t row, const QCollator &collator) const;

    Kind kind = Compare;
    int field = -1;
    Op op = Eq;
    bool nullValue = false;
    Variant value;
    QString pattern;      // Like
    std::unique_ptr<Criterion> left, right;
};
