// The fast reader of the XML rowset form, readRowsetFast: the rows of a
// document in the form the writer gives them, read straight from its text.
#include "rowsetxml_p.h"

#include <values/xmltext.h>

#include <new>
#include <string>
#include <string_view>

using namespace wssgq::rowsetxml;

namespace {

// The rows of a document are read straight from its text when they have the
// form the writer gives them: whitespace and self-closed <z:row .../> elements
// whose values use only the predefined and valid numeric character
// references. The rest of the document, with the rs:data element emptied, goes
// through pugixml, so the schema is read and the document checked as before.
// Anything else, and every refusal, leaves the document to the DOM reader,
// which gives the same result or the same message.

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// pugixml's name characters.
bool isNameStart(char c)
{
    const unsigned char u = static_cast<unsigned char>(c);
    return u >= 0x80 || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_' || u == ':';
}

bool isNameChar(char c)
{
    return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

[[gnu::always_inline]] inline bool digitsAt(const char *s, int n, int &v)
{
    v = 0;
    for (int k = 0; k < n; ++k) {
        if (s[k] < '0' || s[k] > '9')
            return false;
        v = v * 10 + (s[k] - '0');
    }
    return true;
}

// "YYYY-MM-DDTHH:MM:SS", the form the writer gives whole seconds, to the same
// value parseDateText gives it; false for any other text.
bool writtenDate(const char *s, qsizetype n, TDateTime &out)
{
    static const int mdays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int y, m, d, hh, mm, ss;
    if (n != 19 || s[4] != '-' || s[7] != '-' || s[10] != 'T' || s[13] != ':' || s[16] != ':' || !digitsAt(s, 4, y)
        || !digitsAt(s + 5, 2, m) || !digitsAt(s + 8, 2, d) || !digitsAt(s + 11, 2, hh) || !digitsAt(s + 14, 2, mm)
        || !digitsAt(s + 17, 2, ss))
        return false;
    if (y < 1 || m < 1 || m > 12 || d < 1 || hh > 23 || mm > 59 || ss > 59)
        return false;
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    if (d > mdays[m - 1] + (m == 2 && leap ? 1 : 0))
        return false;
    const qint64 days = daysFromCivil(y, m, d);
    const double frac = (hh * 3600.0 + mm * 60.0 + ss) / 86400.0;
    out = days < 0 ? double(days) - frac : double(days) + frac;
    return true;
}

// One row being built in place in a scratch row, its cells destroyed once
// the store took them (or not).
struct RowBuilder
{
    RowBuilder(RowStore &store, Variant *scratch) : store(store), cells(scratch) {}
    ~RowBuilder()
    {
        for (int k = 0; k < size; ++k)
            cells[k].~Variant();
    }
    RowBuilder(const RowBuilder &) = delete;
    RowBuilder &operator=(const RowBuilder &) = delete;
    template<class... A>
    void emplace_back(A &&...a)
    {
        new (cells + size) Variant(std::forward<A>(a)...);
        ++size;
    }
    // make() returns a Variant, which is then built in place, not moved.
    template<class F>
    void emplace_made(F make)
    {
        new (cells + size) Variant(make());
        ++size;
    }
    void pop_back() { cells[--size].~Variant(); }
    Variant &back() { return cells[size - 1]; }
    void commit() { store.append(cells); }

    RowStore &store;
    Variant *const cells;
    int size = 0;
    bool mayHoldEmpty = false; // a cell came from readValue, which might leave it Empty
};
// A decimal cell of plain ASCII text appended to row as fromDecimalUtf8 reads
// it; false, and nothing appended, when it reads no decimal.
[[gnu::always_inline]] inline bool appendDecimal(const FieldDef &f, const char *s, qsizetype n, RowBuilder &row)
{
    const int scale = (f.precision == 0 && f.numericScale == 0) ? -1 : f.numericScale;
    // Plain digits that need no rounding and fit 64 bits, as
    // fromDecimalUtf8 reads them; anything else goes to it.
    static constexpr quint64 tens[] = {1ULL, 10ULL, 100ULL, 1000ULL, 10000ULL, 100000ULL, 1000000ULL, 10000000ULL,
                                       100000000ULL, 1000000000ULL, 10000000000ULL, 100000000000ULL,
                                       1000000000000ULL, 10000000000000ULL, 100000000000000ULL,
                                       1000000000000000ULL, 10000000000000000ULL, 100000000000000000ULL,
                                       1000000000000000000ULL};
    qsizetype i = 0;
    const bool neg = s[0] == '-';
    if (neg || s[0] == '+')
        ++i;
    const qsizetype digitsBegin = i;
    while (i < n && s[i] == '0')
        ++i;
    const bool leadingZero = i > digitsBegin;
    // Wrapping is harmless: a value of more than 18 digits is not taken.
    quint64 m = 0;
    qsizetype intLen = 0, fracLen = 0;
    for (; i < n && unsigned(s[i] - '0') <= 9; ++i, ++intLen)
        m = m * 10 + unsigned(s[i] - '0');
    if (i < n && s[i] == '.')
        for (++i; i < n && unsigned(s[i] - '0') <= 9; ++i, ++fracLen)
            m = m * 10 + unsigned(s[i] - '0');
    const int target = int(std::min<qsizetype>(scale >= 0 ? scale : std::min<qsizetype>(fracLen, 29), 28));
    if (i == n && (intLen > 0 || leadingZero || fracLen > 0) && fracLen <= target && intLen + target <= 18) {
        const qint64 mantissa = qint64(m * tens[target - fracLen]);
        row.emplace_made([mantissa, neg, target] { return Variant::fromDecimalScaled(neg ? -mantissa : mantissa, target); });
        return true;
    }
    row.emplace_made([s, n, scale] { return Variant::fromDecimalUtf8(s, n, scale); });
    if (row.back().type() == Variant::Decimal)
        return true;
    row.pop_back();
    return false;
}

// Appends the value of one cell to row, as readValue reads it; ascii: no byte
// of s is above 0x7F.
bool appendValue(const FieldDef &f, const char *s, qsizetype n, bool ascii, RowBuilder &row, bool base64)
{
    switch (f.type) {
    case ftSmallInt:
    case ftInteger:
    case ftBigInt: {
        qint64 v = 0;
        if (!parseInt64(s, n, v))
            return false;
        row.emplace_back(v);
        return true;
    }
    case ftDouble: {
        double v = 0;
        if (!parseDouble(s, n, v))
            return false;
        row.emplace_back(v);
        return true;
    }
    case ftVarChar:
    case ftLongVarChar:
    case ftVarWChar:
    case ftLongVarWChar: {
        if (ascii && n > 0) { // widened without the decoder
            QString text(n, Qt::Uninitialized);
            char16_t *to = reinterpret_cast<char16_t *>(text.data());
            for (qsizetype k = 0; k < n; ++k)
                to[k] = char16_t(s[k]);
            row.emplace_back(std::move(text));
        } else {
            row.emplace_back(QString::fromUtf8(s, n));
        }
        return true;
    }
    case ftCurrency: {
        qint64 scaled = 0;
        if (!parseCurrency(s, n, scaled))
            break;
        row.emplace_made([scaled] { return Variant::fromCurrencyScaled(scaled); });
        return true;
    }
    case ftDecimal:
    case ftNumeric:
        if (ascii && n > 0 && appendDecimal(f, s, n, row))
            return true;
        break;
    case ftDate:
    case ftDBTimeStamp: {
        TDateTime t = 0;
        if (writtenDate(s, n, t)) {
            row.emplace_made([t] { return Variant::fromDate(t); });
            return true;
        }
        break;
    }
    default:
        break;
    }
    row.emplace_back();
    row.mayHoldEmpty = true;
    return readValue(f, s, n, row.back(), base64);
}

// The document without the rows between its <rs:data> and </rs:data>, read
// by pugixml into cols: [rows, rowsEnd) of utf8 is left to the row scanner.
// False when there is no such element or the rest is not a usable document.
bool readRowlessDocument(const QByteArray &utf8, std::vector<Column> &cols, const char *&rows, const char *&rowsEnd)
{
    static constexpr char open[] = "<rs:data>";
    static constexpr char close[] = "</rs:data>";
    const qsizetype openLen = qsizetype(sizeof open - 1);
    const qsizetype at = utf8.indexOf(open);
    const qsizetype endAt = utf8.lastIndexOf(close);
    if (at < 0 || endAt < at + openLen)
        return false;
    const char *text = utf8.constData();
    const qsizetype rowsBegin = at + openLen;

    // The document without its rows; pugixml keeps pointers into it.
    QByteArray rest;
    rest.reserve(rowsBegin + utf8.size() - endAt);
    rest.append(text, rowsBegin);
    rest.append(text + endAt, utf8.size() - endAt);
    pugi::xml_document doc;
    if (!doc.load_buffer_inplace(rest.data(), size_t(rest.size()), pugi::parse_escapes, pugi::encoding_utf8))
        return false;
    const pugi::xml_node root = doc.document_element();
    const pugi::xml_node data = childLocal(root, "data");
    // The element cut open must be the one the DOM reader takes the rows from.
    if (!data || data.name() != rest.constData() + at + 1 || data.first_child())
        return false;
    if (!readSchema(root, cols, nullptr))
        return false;
    rows = text + rowsBegin;
    rowsEnd = text + endAt;
    return true;
}

// The columns' attribute names as the scanner compares them, and the string
// tables of the text columns.
void prepareColumns(std::vector<Column> &cols)
{
    for (Column &c : cols) {
        c.plainName = isNameStart(c.attrName[0]) && std::all_of(c.attrName.begin(), c.attrName.end(), isNameChar);
        c.nameIs = c.attrName + '=';
        c.nameIsLen = c.nameIs.size();
        c.nameIs.append(16, '\0');
        c.texts = TextTable(isTextType(c.def.type));
    }
}

// One attribute value as it stands in the text, between its quotes.
struct RawValue
{
    const char *begin = nullptr;
    const char *end = nullptr;
    bool special = false; // holds a '&' or a 0 byte: decoded and checked first
    bool ascii = true;    // no byte above 0x7F
};

// Reads the rows' text into a store's rows, one <z:row .../> after another.
// Each step gives false at the first thing the writer would not have
// written, which leaves the document to the DOM reader. The cursor p stays a
// local of the caller, never a member, so that it keeps to a register.
class RowScanner
{
public:
    // The document's text goes on to textEnd, past the rows' end.
    RowScanner(std::vector<Column> &cols, const char *textEnd)
        : m_cols(cols), m_nf(int(cols.size())), m_textEnd(textEnd),
          m_scratch(static_cast<Variant *>(::operator new(sizeof(Variant) * size_t(std::max(m_nf, 1)))))
    {
        for (const unsigned char c : {'\0', '&', '<'})
            m_stopApos[c] = m_stopQuot[c] = 1;
        m_stopApos[static_cast<unsigned char>('\'')] = 1;
        m_stopQuot[static_cast<unsigned char>('"')] = 1;
    }

    bool scan(const char *p, const char *const e, RsShared &sh)
    {
        for (;;) {
            while (p < e && isSpace(*p))
                ++p;
            if (p == e)
                return true;
            if (e - p < 7 || std::memcmp(p, "<z:row", 6) != 0)
                return false;
            p += 6;
            RowBuilder row(sh.rows, m_scratch.get());
            bool gaps = false;
            if (!scanCells(p, e, row, gaps))
                return false;
            finishRow(row, gaps);
            row.commit();
            sh.alive.push_back(1);
        }
    }

private:
    // The attributes of one row up to its "/>", each cell appended in
    // schema order; gaps: a column was skipped (a Null cell).
    [[gnu::always_inline]] bool scanCells(const char *&p, const char *const e, RowBuilder &row, bool &gaps)
    {
        int guess = 0;
        for (;;) {
            const char *const before = p;
            while (p < e && isSpace(*p))
                ++p;
            if (p == e)
                return false;
            if (*p == '/') {
                if (e - p < 2 || p[1] != '>')
                    return false;
                p += 2;
                return true;
            }
            if (p == before || !isNameStart(*p))
                return false;
            const int i = columnAt(p, e, guess);
            // Unknown, repeated or out of order: the DOM reader's business.
            if (i < row.size)
                return false;
            guess = i + 1;
            RawValue value;
            if (!quotedValue(p, e, value))
                return false;
            if (i > row.size) {
                gaps = true;
                while (row.size < i)
                    row.emplace_back(m_null);
            }
            if (!appendCell(m_cols[size_t(i)], value, row))
                return false;
        }
    }

    // The column of the attribute name at p, -1 for none; p is left after
    // the name, or at the '=' of a name compared in place.
    [[gnu::always_inline]] int columnAt(const char *&p, const char *const e, int guess) const
    {
        int i = -1;
        // Columns after the previous one first: rows skip Null cells.
        for (int k = guess; k < m_nf && i < 0; ++k) {
            const Column &g = m_cols[size_t(k)];
            const qsizetype len = g.nameIsLen;
            if (g.plainName && e - p > len
                && (m_textEnd - p >= 16 ? sameBytes16(p, g.nameIs.constData(), len) : sameBytes(p, g.nameIs.constData(), len))) {
                i = k;
                p += len - 1; // at the '='
            }
        }
        if (i < 0) {
            const char *const name = p++;
            while (p < e && isNameChar(*p))
                ++p;
            const qsizetype nameLen = p - name;
            for (int k = 0; k < m_nf && i < 0; ++k)
                if (m_cols[size_t(k)].attrName.size() == nameLen
                    && std::memcmp(m_cols[size_t(k)].attrName.constData(), name, size_t(nameLen)) == 0)
                    i = k;
        }
        return i;
    }

    // The '=' and the quoted value after an attribute name; p is left after
    // the closing quote.
    [[gnu::always_inline]] bool quotedValue(const char *&p, const char *const e, RawValue &value) const
    {
        while (p < e && isSpace(*p))
            ++p;
        if (p == e || *p != '=')
            return false;
        ++p;
        while (p < e && isSpace(*p))
            ++p;
        if (p == e || (*p != '\'' && *p != '"'))
            return false;
        const char quote = *p++;
        const unsigned char *const stops = quote == '\'' ? m_stopApos : m_stopQuot;
        value.begin = p;
        bool special = false;
        unsigned high = 0; // non-zero when a byte before the stop has bit 7
        // The text ends with the '<' of </rs:data>, so the table stops
        // every scan by then.
        for (;;) {
#if defined(__SSE2__)
            // Sixteen bytes at a time while they can be read.
            if (m_textEnd - p >= 16) {
                const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
                const __m128i stop = _mm_or_si128(
                    _mm_or_si128(_mm_cmpeq_epi8(w, _mm_set1_epi8(quote)), _mm_cmpeq_epi8(w, _mm_set1_epi8('&'))),
                    _mm_or_si128(_mm_cmpeq_epi8(w, _mm_set1_epi8('<')), _mm_cmpeq_epi8(w, _mm_setzero_si128())));
                const unsigned m = unsigned(_mm_movemask_epi8(stop));
                const unsigned top = unsigned(_mm_movemask_epi8(w));
                if (!m) {
                    high |= top;
                    p += 16;
                    continue;
                }
                const int k = __builtin_ctz(m);
                high |= top & ((1u << k) - 1);
                p += k;
            } else
#endif
            {
                while (!stops[static_cast<unsigned char>(*p)])
                    high |= static_cast<unsigned char>(*p++) & 0x80;
            }
            if (*p == quote)
                break;
            if (p == e)
                return false;
            special |= *p != '<';
            ++p;
        }
        value.end = p++;
        value.special = special;
        value.ascii = !high;
        return true;
    }

    // The value of col appended to row: the previous row's when the raw text
    // is the same, else the string table's, else read (and then kept).
    [[gnu::always_inline]] bool appendCell(Column &col, const RawValue &value, RowBuilder &row)
    {
        const qsizetype rawLen = value.end - value.begin;
        // Equal raw text decodes to equal text: the cache keeps raw text,
        // which stays in the caller's buffer.
        if (col.cached && col.lastText && col.lastLen == rawLen
            && (m_textEnd - value.begin >= 16 ? sameBytes16(col.lastText, value.begin, rawLen)
                                              : sameBytes(col.lastText, value.begin, rawLen))) {
            ++col.hits;
            row.emplace_back(col.lastValue);
            return true;
        }
        const bool tabled = col.texts.enabled();
        if (tabled) {
            if (const Variant *known = col.texts.find(value.begin, rawLen, m_textEnd - value.begin)) {
                row.emplace_back(*known);
                return true;
            }
        }
        const char *s = value.begin;
        qsizetype n = rawLen;
        bool ascii = value.ascii;
        // Booleans are compared as terminated text.
        if (value.special || col.def.type == ftBoolean) {
            if (!DecodeXmlText(std::string_view(value.begin, size_t(rawLen)), m_decoded)
                || std::memchr(m_decoded.data(), 0, m_decoded.size()))
                return false;
            s = m_decoded.c_str();
            n = qsizetype(m_decoded.size());
            ascii = std::all_of(m_decoded.begin(), m_decoded.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        }
        if (!appendValue(col.def, s, n, ascii, row, col.base64))
            return false;
        if (tabled)
            col.texts.insert(value.begin, rawLen, row.back());
        if (col.cached) {
            // A column whose value changes from row to row is not worth
            // the copies; only the sharing of equal values is lost.
            if (++col.misses > 64 && col.misses > 8 * col.hits)
                col.cached = false;
            col.lastText = value.begin;
            col.lastLen = rawLen;
            col.lastValue = row.back();
        }
        return true;
    }

    // The columns after the row's last attribute are Null, and so is every
    // cell readValue left Empty in a row with skipped cells.
    [[gnu::always_inline]] void finishRow(RowBuilder &row, bool gaps) const
    {
        if (row.size < m_nf) {
            gaps = true;
            while (row.size < m_nf)
                row.emplace_back(m_null);
        }
        // Skipped cells were built Null already.
        if (gaps && row.mayHoldEmpty)
            for (int k = 0; k < m_nf; ++k)
                if (row.cells[k].isEmpty())
                    row.cells[k] = m_null;
    }

    std::vector<Column> &m_cols;
    const int m_nf;
    const char *const m_textEnd;
    unsigned char m_stopApos[256] = {}, m_stopQuot[256] = {};
    const Variant m_null = Variant::null();
    std::string m_decoded;
    struct Release
    {
        void operator()(Variant *p) const { ::operator delete(p); }
    };
    std::unique_ptr<Variant, Release> m_scratch;
};

} // namespace

RecordsetPtr readRowsetFast(const QByteArray &utf8)
{
    std::vector<Column> cols;
    const char *rows = nullptr, *rowsEnd = nullptr;
    if (!readRowlessDocument(utf8, cols, rows, rowsEnd))
        return nullptr;
    prepareColumns(cols);

    QVector<FieldDef> defs;
    for (const Column &c : cols)
        defs.push_back(c.def);
    RecordsetPtr rs = Recordset::create(defs);
    // A row has one '<' (its values escape theirs): room for them all at once.
    size_t marks = 0;
    for (const char *p = rows; (p = static_cast<const char *>(std::memchr(p, '<', size_t(rowsEnd - p)))); ++p)
        ++marks;
    RecordsetAccess::shared(*rs).rows.reserve(marks);
    RowScanner scanner(cols, utf8.constData() + utf8.size());
    if (!scanner.scan(rows, rowsEnd, RecordsetAccess::shared(*rs)))
        return nullptr;
    RecordsetAccess::resetView(*rs);
    return rs;
}

// The text is read in parts of some megabytes, each its complete rows with
// the sentinel the scanner needs after them, as the rows of a whole text are:
// the scanner and its tables point into the part, so they start again with
// each. The rest of the document (head and tail, without the rows) is read by
// pugixml at the end, as readRowlessDocument reads it.
struct RowsetXmlStreamReader::Private
{
    qsizetype partBytes = 0;
    QByteArray head;    // up to and with "<rs:data>"
    QByteArray pending; // the text after what was read
    QByteArray whole;   // all of it, until a part is let go
    bool letGo = false;
    bool inRows = false;
    bool failed = false;
    std::vector<Column> cols;
    RecordsetPtr rs;

    bool startRows()
    {
        static constexpr char open[] = "<rs:data>";
        const qsizetype at = pending.indexOf(open);
        if (at < 0)
            return true;
        const qsizetype rowsBegin = at + qsizetype(sizeof open - 1);
        head = pending.left(rowsBegin);
        pending.remove(0, rowsBegin);
        const char *rows = nullptr, *rowsEnd = nullptr;
        if (!readRowlessDocument(head + "</rs:data></xml>", cols, rows, rowsEnd))
            return false;
        prepareColumns(cols);
        QVector<FieldDef> defs;
        for (const Column &c : cols)
            defs.push_back(c.def);
        rs = Recordset::create(defs);
        inRows = true;
        return true;
    }

    // The rows of pending up to end (a row's end), then the sentinel; with
    // letGoOf, the whole text is not kept any longer.
    bool readRows(qsizetype end, bool letGoOf)
    {
        QByteArray part = pending.left(end);
        part.append("</rs:data>");
        pending.remove(0, end);
        if (letGoOf) {
            letGo = true;
            whole = QByteArray();
        }
        for (Column &c : cols) {
            c.lastText = nullptr;
            c.texts = TextTable(isTextType(c.def.type));
        }
        RowScanner scanner(cols, part.constData() + part.size());
        return scanner.scan(part.constData(), part.constData() + end, RecordsetAccess::shared(*rs));
    }
};

RowsetXmlStreamReader::RowsetXmlStreamReader(qsizetype partBytes) : d(std::make_unique<Private>())
{
    d->partBytes = std::max<qsizetype>(partBytes, 1);
}

RowsetXmlStreamReader::~RowsetXmlStreamReader() = default;

bool RowsetXmlStreamReader::add(const char *utf8, qsizetype n)
{
    if (!d->letGo)
        d->whole.append(utf8, n);
    if (d->failed)
        return !d->letGo;
    d->pending.append(utf8, n);
    if (!d->inRows && !d->startRows())
        d->failed = true;
    else if (d->inRows && d->pending.size() >= d->partBytes) {
        const qsizetype end = d->pending.lastIndexOf("/>");
        if (end > 0 && !d->readRows(end + 2, true))
            d->failed = true;
    }
    return !d->failed || !d->letGo;
}

bool RowsetXmlStreamReader::wholeText(QByteArray &text) const
{
    text = d->letGo ? QByteArray() : d->whole;
    return !d->letGo;
}

RecordsetPtr RowsetXmlStreamReader::finish()
{
    if (d->failed || !d->inRows)
        return nullptr;
    const qsizetype close = d->pending.lastIndexOf("</rs:data>");
    if (close < 0)
        return nullptr;
    // A text held whole is kept: it is there for another reading.
    if (!d->readRows(close, false))
        return nullptr;
    // The document without its rows, checked as a whole text's is.
    std::vector<Column> check;
    const char *rows = nullptr, *rowsEnd = nullptr;
    if (!readRowlessDocument(d->head + d->pending, check, rows, rowsEnd))
        return nullptr;
    RecordsetAccess::resetView(*d->rs);
    return std::move(d->rs);
}
