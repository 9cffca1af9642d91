// The DOM reader of the XML rowset form, readRowsetDom: it reads every
// document and gives every refusal; with the schema and cell readers that the
// fast reader shares, and recordsetFromXml, which tries the fast one first.
#include "rowsetxml_p.h"

#include <QVector>

#include <cctype>
#include <string_view>
#include <unordered_set>

using namespace wssgq::rowsetxml;

namespace {

// Turns an XML rowset document into a Recordset by way of a pugixml tree. readSchema makes the
// list of columns in field order, the recordset is created from their definitions, and
// DomRowReader then matches each row's attributes to columns and has readValue convert the text by
// field type. Index i means the same column in the list, in the recordset and in a row being
// built. The columns also carry the last text and value read, as pointers into the parsed buffer,
// so that buffer must live until the last row is read.
pugi::xml_attribute attrLocal(const pugi::xml_node &n, const char *local)
{
    for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute())
        if (std::strcmp(localName(a.name()), local) == 0)
            return a;
    return {};
}

// Only the first character counts: "True", "t" and "1" are true, while "-1", "yes" and a missing
// attribute, whose value pugixml gives as an empty string, are false.
bool attrTrue(const pugi::xml_attribute &a)
{
    const char *v = a.value();
    return v[0] == 't' || v[0] == 'T' || v[0] == '1';
}

// The dt type picks the family and the db type narrows it: number becomes ftCurrency with
// currency, ftNumeric with numeric and ftDecimal otherwise, while fixed.14.4 is ftCurrency
// whatever the db type. A column without a dt type is text, and text is wide unless the db type is
// "str". An unlisted dt type gives false and leaves type as it was.
bool fieldTypeFrom(const char *dtType, const char *dbType, bool isLong, int &type)
{
    const auto is = [](const char *a, const char *b) { return qstricmp(a, b) == 0; };
    if (is(dtType, "int") || is(dtType, "i4") || is(dtType, "ui4"))
        type = ftInteger;
    else if (is(dtType, "i2") || is(dtType, "ui2") || is(dtType, "i1") || is(dtType, "ui1"))
        type = ftSmallInt;
    else if (is(dtType, "i8") || is(dtType, "ui8"))
        type = ftBigInt;
    else if (is(dtType, "float") || is(dtType, "r8") || is(dtType, "r4"))
        type = ftDouble;
    else if (is(dtType, "number") || is(dtType, "fixed.14.4"))
        type = is(dbType, "currency") || is(dtType, "fixed.14.4") ? ftCurrency : is(dbType, "numeric") ? ftNumeric : ftDecimal;
    else if (is(dtType, "boolean"))
        type = ftBoolean;
    else if (is(dtType, "dateTime") || is(dtType, "date") || is(dtType, "dateTime.tz"))
        type = is(dbType, "timestamp") || is(dbType, "dbtimestamp") ? ftDBTimeStamp : ftDate;
    else if (is(dtType, "string") || dtType[0] == 0)
        type = is(dbType, "str") ? (isLong ? ftLongVarChar : ftVarChar) : (isLong ? ftLongVarWChar : ftVarWChar);
    else if (is(dtType, "bin.hex") || is(dtType, "bin.base64"))
        type = ftLongVarBinary;
    else
        return false;
    return true;
}

// A binary cell: hex digits in pairs, or base64 (whitespace between them
// allowed); anything else is not a value, never read as some other bytes.
bool readBytes(const char *s, qsizetype n, bool base64, QByteArray &out)
{
    QByteArray text;
    text.reserve(n);
    for (qsizetype i = 0; i < n; ++i)
        if (s[i] != ' ' && s[i] != '\t' && s[i] != '\n' && s[i] != '\r')
            text.append(s[i]);
    if (base64) {
        // Without the abort option Qt skips characters outside the alphabet and returns the bytes
        // of what remains, so a damaged cell would pass as a value.
        auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            return false;
        out = std::move(*decoded);
        return true;
    }
    // fromHex reports no error: it skips characters that are not hex digits, and takes "ABC" as 0A
    // BC. Both cases are therefore refused before it is called. The cast is needed because
    // isxdigit is undefined for negative char values.
    if (text.size() % 2 != 0
        || !std::all_of(text.cbegin(), text.cend(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }))
        return false;
    out = QByteArray::fromHex(text);
    return true;
}

} // namespace

namespace wssgq::rowsetxml {

// Tries the direct parser of the field's type first. Numbers, currency, dates and decimals that it
// does not take break out of the switch to the general conversion at the end, where a null result
// counts as a refusal. The text must be terminated at s[n], since booleans are compared as C
// strings. After a false return the content of out means nothing.
bool readValue(const FieldDef &f, const char *s, qsizetype n, Variant &out, bool base64)
{
    switch (f.type) {
    case ftSmallInt:
    case ftInteger:
    case ftBigInt: {
        qint64 i = 0;
        if (parseInt64(s, n, i)) {
            out = Variant(i);
            return true;
        }
        break;
    }
    case ftDouble: {
        double x = 0;
        if (parseDouble(s, n, x)) {
            out = Variant(x);
            return true;
        }
        break;
    }
    case ftCurrency: {
        qint64 scaled = 0;
        if (parseCurrency(s, n, scaled)) {
            out = Variant::fromCurrencyScaled(scaled);
            return true;
        }
        break;
    }
    case ftDate:
    case ftDBTimeStamp: {
        TDateTime t = 0;
        if (parseDateText(s, n, t)) {
            out = Variant::fromDate(t);
            return true;
        }
        break;
    }
    case ftBoolean:
        if (qstricmp(s, "true") == 0 || std::strcmp(s, "1") == 0 || std::strcmp(s, "-1") == 0) {
            out = Variant(true);
            return true;
        }
        if (qstricmp(s, "false") == 0 || std::strcmp(s, "0") == 0) {
            out = Variant(false);
            return true;
        }
        // Booleans have no second try through convertToField: the spellings above are all that is
        // accepted.
        return false;
    case ftLongVarBinary: {
        QByteArray bytes;
        if (!readBytes(s, n, base64, bytes))
            return false;
        out = Variant::fromBytes(bytes);
        return true;
    }
    case ftVarChar:
    case ftLongVarChar:
    case ftVarWChar:
    case ftLongVarWChar:
        out = Variant(QString::fromUtf8(s, n));
        return true;
    case ftDecimal:
    case ftNumeric: {
        // Empty text and text with any byte above 0x7F skip the direct decimal reading and go to
        // the general conversion.
        bool plain = n > 0;
        for (qsizetype i = 0; i < n && plain; ++i)
            plain = static_cast<unsigned char>(s[i]) < 0x80;
        if (plain) {
            // Precision and scale both 0 is what a schema that gives neither leaves behind, so -1
            // asks for the scale of the text itself: "1.25" keeps two decimals. A column with
            // precision 10 and scale 0 passes 0, a fixed scale.
            const int scale = (f.precision == 0 && f.numericScale == 0) ? -1 : f.numericScale;
            out = Variant::fromDecimalUtf8(s, n, scale);
            // fromDecimalUtf8 tells failure only by the type of its result, so that is tested
            // before out is accepted; otherwise the conversion below overwrites it.
            if (out.type() == Variant::Decimal)
                return true;
        }
        break;
    }
    default:
        break;
    }
    // Decimals, and other spellings of numbers and dates.
    return convertToField(f, Variant(QString::fromUtf8(s, n)), out) && !out.isNull();
}

// Fills cols, which must come in empty because its size supplies the default column number. On
// failure cols may hold the columns read so far and must not be used. A null error is allowed and
// just drops the message.
bool readSchema(const pugi::xml_node &root, std::vector<Column> &cols, QString *error)
{
    const auto failed = [](QString *e, const QString &why) {
        if (e)
            *e = why;
        return false;
    };
    const pugi::xml_node schema = childLocal(root, "Schema");
    pugi::xml_node elementType = schema ? childLocal(schema, "ElementType") : pugi::xml_node();
    if (!elementType)
        return failed(error, QStringLiteral("no rowset schema"));

    // The views must point at the attribute text in the tree, which stays put, and not at
    // c.attrName, whose Column is moved into cols while the set is still in use.
    std::unordered_set<std::string_view> names; // into the document
    for (pugi::xml_node a = elementType.first_child(); a; a = a.next_sibling()) {
        if (a.type() != pugi::node_element || !isLocal(a, "AttributeType"))
            continue;
        Column c;
        c.attrName = a.attribute("name").value();
        if (c.attrName.isEmpty())
            return failed(error, QStringLiteral("a schema column without a name"));
        // Rows name their cells by it: a second column of that name would
        // leave it to the reader which column a cell goes to.
        if (!names.insert(a.attribute("name").value()).second)
            return failed(error, QStringLiteral("schema column %1 given twice").arg(QString::fromUtf8(c.attrName)));
        // Looked up with its prefix, since attrLocal ignores prefixes and would return whichever
        // of name and rs:name comes first. The field takes this name, while rows still name the
        // cell by attrName.
        const pugi::xml_attribute realName = a.attribute("rs:name");
        c.def.name = QString::fromUtf8(realName ? realName.value() : c.attrName.constData());
        // A column without a number gets its position counted from 1, so the third column read
        // gets 3.
        c.number = attrLocal(a, "number").as_int(int(cols.size()) + 1);
        const pugi::xml_node dt = childLocal(a, "datatype");
        // The type may stand on a datatype child or on the AttributeType itself; the type
        // attributes below are all read from the one chosen here.
        const pugi::xml_node typeNode = dt ? dt : a;
        // Writers put rs:maybenull on the attribute type or on its datatype.
        if (const pugi::xml_attribute mb = attrLocal(a, "maybenull"))
            c.def.mayBeNull = attrTrue(mb);
        else if (const pugi::xml_attribute mbType = attrLocal(typeNode, "maybenull"))
            c.def.mayBeNull = attrTrue(mbType);
        // A missing attribute gives an empty string here, never a null pointer, so both can be
        // compared directly.
        const char *dtType = attrLocal(typeNode, "type").value();
        const char *dbType = attrLocal(typeNode, "dbtype").value();
        const bool isLong = attrTrue(attrLocal(typeNode, "long"));
        c.base64 = qstricmp(dtType, "bin.base64") == 0;
        if (!fieldTypeFrom(dtType, dbType, isLong, c.def.type))
            return failed(error, QStringLiteral("unknown data type %1 of %2").arg(QString::fromUtf8(dtType), c.def.name));
        const bool text = c.def.type == ftVarChar || c.def.type == ftVarWChar || c.def.type == ftLongVarChar
            || c.def.type == ftLongVarWChar || c.def.type == ftLongVarBinary;
        if (text) {
            // Read as 64 bits so that a length beyond int is still intact for the test and the
            // clamp below. For example, 4294967295 becomes 0 on a long field and INT32_MAX on a
            // short one, and a negative length becomes 0.
            qint64 len = attrLocal(typeNode, "maxLength").as_llong(0);
            // The sizes writers give long fields without a bound of their own.
            const bool longType = c.def.type == ftLongVarChar || c.def.type == ftLongVarWChar || c.def.type == ftLongVarBinary;
            if (longType && len >= 1073741823)
                len = 0;
            c.def.maxLength = int(std::clamp<qint64>(len, 0, INT32_MAX));
        }
        if (c.def.type == ftDecimal || c.def.type == ftNumeric) {
            c.def.precision = attrLocal(typeNode, "precision").as_int(0);
            c.def.numericScale = attrLocal(typeNode, "scale").as_int(0);
        }
        // Columns of these types are parsed afresh for appended cells; the others reuse the last
        // value when the next cell has the same text.
        c.cached = !(c.def.type == ftSmallInt || c.def.type == ftInteger || c.def.type == ftBigInt
                     || c.def.type == ftDouble || c.def.type == ftCurrency);
        cols.push_back(std::move(c));
    }
    if (cols.empty())
        return failed(error, QStringLiteral("a rowset schema without columns"));
    // The numbers only rank the columns, so gaps between them do not matter, and equal numbers
    // keep document order. From here on a column's index is its field index.
    std::stable_sort(cols.begin(), cols.end(), [](const Column &x, const Column &y) { return x.number < y.number; });

    return true;
}

} // namespace wssgq::rowsetxml

namespace {

// The offset of a U+0000 byte or of a character reference to U+0000, or -1.
qsizetype nulAt(const QByteArray &utf8)
{
    const char *const s = utf8.constData();
    const qsizetype n = utf8.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (s[i] == 0)
            return i;
        // The length test makes s[i + 2] readable below; a '&' nearer the end cannot begin a
        // complete reference.
        if (s[i] != '&' || i + 2 >= n || s[i + 1] != '#')
            continue;
        qsizetype k = i + 2;
        if (s[k] == 'x')
            ++k;
        const qsizetype digits = k;
        while (k < n && s[k] == '0')
            ++k;
        // At least one zero and then the semicolon: "&#0;" and "&#x00;" match, while "&#;" has no
        // digit, and "&#10;" and "&#01;" hold another digit before the semicolon.
        if (k > digits && k < n && s[k] == ';')
            return i;
    }
    return -1;
}

RecordsetPtr fail(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return nullptr;
}

// The column of the attribute name; -1 for none. Most rows list their
// attributes in schema order: the column after the previous one is tried
// before searching.
int columnOf(const std::vector<Column> &cols, const char *name, int guess)
{
    const int nf = int(cols.size());
    const auto is = [name](const Column &c) {
        const char *p = c.attrName.constData();
        qsizetype k = 0;
        while (p[k] == name[k] && p[k])
            ++k;
        return p[k] == name[k];
    };
    // After a match on the last of five columns the guess is 5, one past the end, so it is checked
    // before it is used as an index.
    if (guess < nf && is(cols[size_t(guess)]))
        return guess;
    for (int i = 0; i < nf; ++i)
        if (i != guess && is(cols[size_t(i)]))
            return i;
    return -1;
}

// The value of one cell, through the column's cache.
bool readCell(Column &col, const char *text, qsizetype n, Variant &out)
{
    // lastText is null until the column's first value has been kept, so an empty first cell is not
    // mistaken for a repeat.
    if (col.lastText && col.lastLen == n && std::memcmp(col.lastText, text, size_t(n)) == 0) {
        out = col.lastValue;
        return true;
    }
    if (!readValue(col.def, text, n, out, col.base64))
        return false;
    // Reached only after a successful read, so refused text is never served from the cache. The
    // pointer is kept, not a copy, which is why text must stay in place while rows are read.
    col.lastText = text;
    col.lastLen = n;
    col.lastValue = out;
    return true;
}

// The cell of col appended to row as its next one: plain whole numbers and
// doubles straight, everything else (other spellings of numbers too) the
// general way.
bool appendCell(Column &col, const char *text, qsizetype n, QVector<Variant> &row)
{
    // Text the two parsers do not take is not refused here; it falls through to readValue, which
    // can still convert it.
    const int type = col.def.type;
    if (type == ftSmallInt || type == ftInteger || type == ftBigInt) {
        qint64 v = 0;
        if (parseInt64(text, n, v)) {
            row.emplace_back(v);
            return true;
        }
    } else if (type == ftDouble) {
        double v = 0;
        if (parseDouble(text, n, v)) {
            row.emplace_back(v);
            return true;
        }
    }
    // The cell is added before its value is known and filled in place. If reading fails it stays
    // in the row, so the caller has to drop the whole row.
    Variant &cell = row.emplace_back();
    return col.cached ? readCell(col, text, n, cell) : readValue(col.def, text, n, cell, col.base64);
}

// The z:row elements of a document into the recordset's rows, one at a time;
// a refusal names the row and the attribute.
class DomRowReader
{
public:
    // Both references must outlive the reader. The columns are not const because reading cells
    // updates their caches.
    DomRowReader(std::vector<Column> &cols, RsShared &sh) : m_cols(cols), m_sh(sh) {}

    // On false, why is set and nothing has been added to the store, since the row is built aside
    // and appended only when complete. Messages count rows from 1, over the whole document.
    bool readRow(const pugi::xml_node &rowNode, QString *why)
    {
        // Cells are appended while the attributes come in schema order;
        // skipped columns hold Empty until the end, then become Null.
        const int nf = int(m_cols.size());
        QVector<Variant> row;
        row.reserve(nf);
        bool gaps = false;
        int guess = 0;
        for (pugi::xml_attribute a = rowNode.first_attribute(); a; a = a.next_attribute()) {
            const int i = columnOf(m_cols, a.name(), guess);
            if (i < 0) {
                *why = QStringLiteral("row %1: attribute %2 is not in the schema").arg(m_sh.rows.size() + 1).arg(QString::fromUtf8(a.name()));
                return false;
            }
            guess = i + 1;
            // A slot below the row's size is either filled, which makes this a repeat, or an Empty
            // one left by a skipped column. With columns A, B, C and attributes C, A, reading C
            // leaves slots 0 and 1 Empty, and A then fills slot 0.
            if (i < row.size() && !row[i].isEmpty()) {
                *why = QStringLiteral("row %1: attribute %2 given twice").arg(m_sh.rows.size() + 1).arg(QString::fromUtf8(a.name()));
                return false;
            }
            Column &col = m_cols[size_t(i)];
            const char *text = a.value();
            const qsizetype n = qsizetype(std::strlen(text));
            bool ok = true;
            if (i < row.size()) {
                // The slot exists already, so the value is written into it; appendCell would add
                // it at the end, under the wrong column.
                ok = readCell(col, text, n, row[i]);
            } else {
                // With A read and C next, i is 2 and the size 1: the row grows to 2, leaving B
                // Empty, and C is then appended at index 2.
                if (i > row.size()) {
                    gaps = true;
                    row.resize(i);
                }
                ok = appendCell(col, text, n, row);
            }
            if (!ok) {
                *why = QStringLiteral("row %1: %2 is not a value of field %3")
                           .arg(m_sh.rows.size() + 1)
                           .arg(QString::fromUtf8(a.value()), col.def.name);
                return false;
            }
        }
        // The store is handed only a pointer, so the row must have a cell for every column before
        // it is appended.
        if (row.size() < nf) {
            gaps = true;
            row.resize(nf);
        }
        // A row that named every column in order has nothing skipped and needs no second pass.
        if (gaps)
            for (Variant &v : row)
                if (v.isEmpty())
                    v = m_null;
        m_sh.rows.append(row.constData());
        // Kept in step with rows, one mark for each row appended.
        m_sh.alive.push_back(1);
        return true;
    }

private:
    std::vector<Column> &m_cols;
    RsShared &m_sh;
    const Variant m_null = Variant::null();
};

} // namespace

RecordsetPtr recordsetFromXml(const QString &xml, QString *error)
{
    return recordsetFromXml(xml.toUtf8(), error);
}

RecordsetPtr recordsetFromXml(const QByteArray &utf8, QString *error)
{
    // Null from the fast reader means only that it did not take the document, not that the
    // document is wrong, and it brings no message. The same bytes are then read again from the
    // start.
    if (RecordsetPtr rs = readRowsetFast(utf8))
        return rs;
    return readRowsetDom(utf8, error);
}

RecordsetPtr readRowsetDom(const QByteArray &utf8, QString *error)
{
    if (utf8.trimmed().isEmpty())
        return fail(error, QStringLiteral("empty text"));
    // pugixml would end a value at a U+0000, raw or referred to: refused as
    // XML refuses it, not read as a shorter value.
    if (const qsizetype at = nulAt(utf8); at >= 0)
        return fail(error, QStringLiteral("not XML: U+0000 at offset %1").arg(at));
    // pugixml parses in place and keeps pointers into this buffer.
    QByteArray buffer(utf8.constData(), utf8.size());
    // Made from a pointer and a length, the buffer has bytes of its own, so parsing in place does
    // not write into the caller's text. It is declared before doc and so outlives it.
    pugi::xml_document doc;
    // The encoding is fixed, so pugixml does not guess it from the bytes. Of the parse options
    // only references are decoded: line breaks and tabs in attribute values stay as written, where
    // pugixml's default would turn them into spaces.
    const pugi::xml_parse_result parsed = doc.load_buffer_inplace(buffer.data(), size_t(buffer.size()),
                                                                  pugi::parse_escapes, pugi::encoding_utf8);
    if (!parsed)
        return fail(error, QStringLiteral("not XML: %1 at offset %2").arg(QString::fromUtf8(parsed.description())).arg(parsed.offset));

    const pugi::xml_node root = doc.document_element();
    std::vector<Column> cols;
    // The message is already in error by now.
    if (!readSchema(root, cols, error))
        return nullptr;

    QVector<FieldDef> defs;
    // Taken after the sort in readSchema, so that field i and cols[i] are the same column, which
    // readRow relies on when it places cells by index.
    for (const Column &c : cols)
        defs.push_back(c.def);
    RecordsetPtr rs = Recordset::create(defs);
    DomRowReader rows(cols, RecordsetAccess::shared(*rs));

    // Without a data element this is a null node with no children, so the result is a recordset
    // with fields and no rows, not a refusal.
    const pugi::xml_node data = childLocal(root, "data");
    QString why;
    for (pugi::xml_node n = data.first_child(); n; n = n.next_sibling()) {
        if (n.type() != pugi::node_element)
            continue;
        // Rows count directly under data or one level down inside an insert element; any other
        // element is passed over without a message.
        const char *local = localName(n.name());
        if (std::strcmp(local, "row") == 0) {
            if (!rows.readRow(n, &why))
                return fail(error, why);
        } else if (std::strcmp(local, "insert") == 0) {
            for (pugi::xml_node r = n.first_child(); r; r = r.next_sibling())
                if (r.type() == pugi::node_element && isLocal(r, "row") && !rows.readRow(r, &why))
                    return fail(error, why);
        }
    }
    // The rows went straight into the shared store, not through the recordset, so the view is
    // reset once the last of them is in.
    RecordsetAccess::resetView(*rs);
    return rs;
}
