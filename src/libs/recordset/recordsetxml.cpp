/*
 * Turns a recordset into the rowset XML form and back. Writing goes through RowsetXmlWriter, whose
 * constructor puts out the schema and whose other methods add the cells row by row to one growing
 * buffer. Reading tries readRowsetFast first: pugixml parses the text with its rows cut out, and
 * the rows are scanned by hand. When that gives nullptr, readRowsetDom parses the whole text and
 * supplies the result or the error message. Both readers share readSchema, its Column records and
 * the cell parsers. Rows go straight into a new recordset's shared store, one alive mark a row,
 * and resetView has to come last to make them visible.
 */
#include "recordset_p.h"
#include <values/xmltext.h>

#include <pugixml.hpp>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <QSet>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>
#include <unordered_set>

namespace {

// ---------------------------------------------------------------- writing

// The document's bytes: a buffer grown by doubling and cut to its length
// when taken (a list answer is megabytes, written a few bytes at a time).
class Out
{
public:
    // The size of m_b is the room at hand and m_length the part written, so this makes room and
    // leaves m_length alone. An n below the present size does nothing.
    void reserve(qsizetype n)
    {
        if (n > m_b.size())
            m_b.resize(n);
    }
    Out &operator<<(const char *s)
    {
        append(s, qsizetype(std::strlen(s)));
        return *this;
    }
    Out &operator<<(const QByteArray &s)
    {
        append(s.constData(), s.size());
        return *this;
    }
    Out &operator<<(qint64 v)
    {
        char buf[24];
        const auto r = std::to_chars(buf, buf + sizeof buf, v);
        append(buf, qsizetype(r.ptr - buf));
        return *this;
    }
    void append(const char *s, qsizetype n)
    {
        if (n <= 0)
            return;
        // Doubling keeps the copying low for a long document; the other operand covers a piece
        // larger than the doubled buffer and the first piece of all. With no room yet, a piece of
        // 10 bytes takes 1034.
        if (m_length + n > m_b.size())
            m_b.resize(qMax(m_b.size() * 2, m_length + n + 1024));
        std::memcpy(m_b.data() + m_length, s, size_t(n));
        m_length += n;
    }
    void escaped(const QByteArray &utf8) { escaped(utf8.constData(), utf8.size()); }
    void escaped(const char *s, qsizetype n)
    {
        // run is the start of the stretch not yet copied. Characters that stay as they are go out
        // in one append when the next replacement or the end is reached: a&b is written as a, the
        // reference for the ampersand, and b.
        qsizetype run = 0;
        for (qsizetype i = 0; i < n; ++i) {
            const unsigned char c = static_cast<unsigned char>(s[i]);
            const char *rep = nullptr;
            char num[8];
            switch (c) {
            case '&': rep = "&amp;"; break;
            case '<': rep = "&lt;"; break;
            case '>': rep = "&gt;"; break;
            case '\'': rep = "&apos;"; break;
            case '"': rep = "&quot;"; break;
            default:
                // Control characters go out as hex references, since XML parsers turn a raw tab or
                // line break in an attribute value into a space. The longest form, for U+001F, has
                // six characters and a terminator, within the 8 bytes of num.
                if (c < 0x20) {
                    std::snprintf(num, sizeof num, "&#x%x;", c);
                    rep = num;
                }
            }
            if (rep) {
                append(s + run, i - run);
                append(rep, qsizetype(std::strlen(rep)));
                run = i + 1;
            }
        }
        append(s + run, n - run);
    }
    void escaped(const QString &s) { escaped(s.toUtf8()); }
    QByteArray take()
    {
        // Cuts off the unused room before the bytes are given away; m_length goes back to 0 so
        // that it does not count bytes of an array that has been moved from.
        m_b.truncate(m_length);
        m_length = 0;
        return std::move(m_b);
    }

private:
    QByteArray m_b;
    qsizetype m_length = 0;
};

// Tells whether a field name can serve as an attribute name unchanged. The test goes over UTF-16
// units and is narrower than XML's own rule: a colon is refused, and so are surrogates, hence
// names with characters beyond U+FFFF. Unit_1 passes; 1Unit fails on its leading digit, Unit 1 on
// the blank.
bool isXmlName(const QString &name)
{
    if (name.isEmpty())
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name[i].unicode();
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80;
        const bool other = (c >= '0' && c <= '9') || c == '-' || c == '.';
        if (c == 0xFFFE || c == 0xFFFF || (c >= 0xD800 && c <= 0xDFFF) || c == 0x00D7 || c == 0x00F7)
            return false;
        if (!(letter || (i > 0 && other)))
            return false;
    }
    return true;
}

// Writes a day count as date and time. The whole part is the day; the fraction, taken without its
// sign, is the time. 1.5 gives day 1 and 43200000 ms, which is 1899-12-31T12:00:00.
void writeDate(Out &out, TDateTime t)
{
    // NaN and the infinities have no calendar day, and converting them to an integer is undefined;
    // they are written as day 0.
    if (!std::isfinite(t))
        t = 0;
    qint64 days = qint64(std::trunc(t));
    // Rounding to whole milliseconds hides the error of the binary fraction: a third of a day is
    // not exact in a double, but comes out as 28800000 ms, 08:00:00.
    qint64 ms = std::llround(std::fabs(t - double(days)) * 86400000.0);
    // The time of day counts forward also before the zero date (-1.25 is
    // 1899-12-29 06:00): a time rounded up to midnight is the next day.
    if (ms >= 86400000) {
        ms -= 86400000;
        ++days;
    }
    int y, m, d;
    civilFromDays(days, y, m, d);
    const int secs = int(ms / 1000), msec = int(ms % 1000);
    char buf[40];
    // Four-digit years are put together pair by pair at fixed offsets; negative years and those
    // above 9999 go through snprintf below. Both give the same layout, and without milliseconds it
    // is the one writtenDate reads back.
    if (y >= 0 && y <= 9999) {
        const auto two = [](char *p, int v) {
            p[0] = char('0' + v / 10);
            p[1] = char('0' + v % 10);
        };
        two(buf, y / 100);
        two(buf + 2, y % 100);
        buf[4] = '-';
        two(buf + 5, m);
        buf[7] = '-';
        two(buf + 8, d);
        buf[10] = 'T';
        two(buf + 11, secs / 3600);
        buf[13] = ':';
        two(buf + 14, secs / 60 % 60);
        buf[16] = ':';
        two(buf + 17, secs % 60);
        int n = 19;
        // Milliseconds take three digits with leading zeros: 50 ms adds .050 and brings n from 19
        // to 23.
        if (msec != 0) {
            buf[n++] = '.';
            buf[n++] = char('0' + msec / 100);
            two(buf + n, msec % 100);
            n += 2;
        }
        out.append(buf, n);
        return;
    }
    int n = std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", y, m, d, secs / 3600, secs / 60 % 60, secs % 60);
    if (msec != 0)
        n += std::snprintf(buf + n, sizeof buf - size_t(n), ".%03d", msec);
    out.append(buf, n);
}

// Writes the text of one value; the caller has dealt with Null and Empty and puts the attribute
// name and quotes around it. The field's type decides the form, not the type v holds. A type
// without a case of its own goes out as escaped text, just as writeDatatype declares it a string.
void writeValue(Out &out, int type, const Variant &v)
{
    switch (type) {
    case ftSmallInt:
    case ftInteger:
    case ftBigInt:
        out << v.toInt64();
        return;
    case ftDouble: {
        // Without a precision, to_chars gives the shortest text that reads back to the same
        // double, such as 0.1, and it ignores the locale.
        char buf[32];
        const auto r = std::to_chars(buf, buf + sizeof buf, v.toDouble());
        out.append(buf, qsizetype(r.ptr - buf));
        return;
    }
    case ftCurrency: {
        const qint64 s = v.currencyScaled();
        // The magnitude is taken in unsigned arithmetic because the lowest qint64 has no positive
        // counterpart. A scaled value of -12500 gives a = 12500, whole part 1 and fraction 2500.
        const quint64 a = s < 0 ? quint64(0) - quint64(s) : quint64(s);
        char buf[32];
        int n = 0;
        if (s < 0)
            buf[n++] = '-';
        n = int(std::to_chars(buf + n, buf + sizeof buf, a / 10000).ptr - buf);
        // The four digits are filled from the right and trailing zeros then dropped: 2500 is laid
        // down as .2500 and cut to .25. The fraction is not 0 here, so the cut stops at a digit
        // before it could reach the point.
        if (unsigned frac = unsigned(a % 10000)) {
            buf[n++] = '.';
            for (int k = 3; k >= 0; --k, frac /= 10)
                buf[n + k] = char('0' + frac % 10);
            n += 4;
            while (buf[n - 1] == '0')
                --n;
        }
        out.append(buf, n);
        return;
    }
    case ftDecimal:
    case ftNumeric:
        out << v.toString().toLatin1();
        return;
    case ftDate:
    case ftDBTimeStamp:
        writeDate(out, v.toDate());
        return;
    case ftBoolean:
        out << (v.toBool() ? "True" : "False");
        return;
    case ftLongVarBinary:
        out << v.toBytes().toHex();
        return;
    default:
        out.escaped(v.toString());
        return;
    }
}

// Writes the element from which readSchema works the field type out again, so the dt:type and
// rs:dbtype texts here and the comparisons in fieldTypeFrom must be changed together.
void writeDatatype(Out &out, const FieldDef &f)
{
    const auto len = [&out](qint64 n) { out << " dt:maxLength='" << n << "'"; };
    out << "   <s:datatype";
    switch (f.type) {
    case ftSmallInt:
        out << " dt:type='i2' dt:maxLength='2' rs:precision='5' rs:fixedlength='true'";
        break;
    case ftInteger:
        out << " dt:type='int' dt:maxLength='4' rs:precision='10' rs:fixedlength='true'";
        break;
    case ftBigInt:
        out << " dt:type='i8' dt:maxLength='8' rs:precision='19' rs:fixedlength='true'";
        break;
    case ftDouble:
        out << " dt:type='float' dt:maxLength='8' rs:precision='15' rs:fixedlength='true'";
        break;
    case ftCurrency:
        out << " dt:type='number' rs:dbtype='currency' dt:maxLength='8' rs:precision='19' rs:fixedlength='true'";
        break;
    case ftDecimal:
    case ftNumeric:
        out << " dt:type='number' rs:dbtype='" << (f.type == ftDecimal ? "decimal" : "numeric") << "' dt:maxLength='19' rs:scale='"
            << qint64(f.numericScale) << "' rs:precision='" << qint64(f.precision) << "' rs:fixedlength='true'";
        break;
    case ftBoolean:
        out << " dt:type='boolean' dt:maxLength='2' rs:fixedlength='true'";
        break;
    case ftDate:
        out << " dt:type='dateTime' rs:dbtype='variantdate' dt:maxLength='16' rs:fixedlength='true'";
        break;
    case ftDBTimeStamp:
        out << " dt:type='dateTime' rs:dbtype='timestamp' dt:maxLength='16' rs:scale='3' rs:precision='23' rs:fixedlength='true'";
        break;
    case ftVarChar:
        out << " dt:type='string' rs:dbtype='str'";
        if (f.maxLength > 0)
            len(f.maxLength);
        break;
    case ftLongVarChar:
        out << " dt:type='string' rs:dbtype='str'";
        // A long field without a bound is declared with the largest size of its kind, and
        // readSchema turns sizes from 1073741823 up into 0 again. The short text types leave the
        // attribute out instead, which also reads back as 0.
        len(f.maxLength > 0 ? f.maxLength : 2147483647);
        out << " rs:long='true'";
        break;
    case ftLongVarWChar:
        out << " dt:type='string'";
        len(f.maxLength > 0 ? f.maxLength : 1073741823);
        out << " rs:long='true'";
        break;
    case ftLongVarBinary:
        out << " dt:type='bin.hex'";
        len(f.maxLength > 0 ? f.maxLength : 2147483647);
        out << " rs:long='true'";
        break;
    default: // ftVarWChar
        out << " dt:type='string'";
        if (f.maxLength > 0)
            len(f.maxLength);
        break;
    }
    out << "/>\n";
}

// ---------------------------------------------------------------- reading

const char *localName(const char *name)
{
    // Names are matched by what follows the last colon, so rs:data and data are the same here;
    // namespace declarations are not looked at.
    const char *colon = std::strrchr(name, ':');
    return colon ? colon + 1 : name;
}

bool isLocal(const pugi::xml_node &n, const char *local)
{
    return std::strcmp(localName(n.name()), local) == 0;
}

// Gives the first element child of that local name, or an empty node. An empty pugixml node
// answers with empty nodes and attributes, and an empty attribute with empty text, which is why
// callers chain these lookups without a test at each step.
pugi::xml_node childLocal(const pugi::xml_node &parent, const char *local)
{
    for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element && isLocal(c, local))
            return c;
    return {};
}

pugi::xml_attribute attrLocal(const pugi::xml_node &n, const char *local)
{
    for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute())
        if (std::strcmp(localName(a.name()), local) == 0)
            return a;
    return {};
}

// Looks at the first character alone: true, True and 1 count as set. An absent attribute has empty
// text and counts as not set.
bool attrTrue(const pugi::xml_attribute &a)
{
    const char *v = a.value();
    return v[0] == 't' || v[0] == 'T' || v[0] == '1';
}

bool sameBytes(const char *a, const char *b, qsizetype n)
{
    for (qsizetype k = 0; k < n; ++k)
        if (a[k] != b[k])
            return false;
    return true;
}

// As sameBytes, when a and b can both be read for 16 bytes.
[[gnu::always_inline]] inline bool sameBytes16(const char *a, const char *b, qsizetype n)
{
#if defined(__SSE2__)
    // Compares sixteen bytes in one step, then looks at the low n bits of the result, bit k
    // standing for byte k. For n = 3 wanted is binary 111, so whatever follows the third byte has
    // no say. The loads cover 16 bytes however small n is.
    if (n <= 16) {
        const unsigned equal = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(a)),
                                                                         _mm_loadu_si128(reinterpret_cast<const __m128i *>(b)))));
        const unsigned wanted = n >= 16 ? 0xFFFFu : (1u << n) - 1;
        return (equal & wanted) == wanted;
    }
#endif
    return sameBytes(a, b, n);
}

// The texts of one text column read so far, by their raw text, which stays
// in the caller's buffer: codes and names that come back with other rows
// between are shared instead of allocated and converted again. A column
// whose texts seldom come back gives it up.
class TextTable
{
public:
    explicit TextTable(bool enabled = false) : m_enabled(enabled) {}
    bool enabled() const { return m_enabled; }

    // text can be read for readable bytes, at least n. nullptr when not
    // known yet; then insert() takes the value read.
    [[gnu::always_inline]] const Variant *find(const char *text, qsizetype n, qsizetype readable)
    {
        const bool wide = readable >= 16;
        // Kept in a member for insert(): after a miss, insert() has to be called for the same text
        // before the next find(), or the value would be filed under another text's hash.
        m_hash = hashOf(text, n, readable);
        if (m_slots.empty())
            return nullptr;
        const quint16 tag = tagOf(m_hash);
        // Linear probing, starting from the low bits of the hash. At most half of the slots are
        // taken, so the walk meets a free one and ends. The tag weeds out strangers before an
        // entry is touched.
        for (size_t k = m_hash & m_mask;; k = (k + 1) & m_mask) {
            const Slot slot = m_slots[k];
            if (!slot.tag)
                return nullptr;
            if (slot.tag != tag)
                continue;
            const Entry &entry = m_entries[slot.entry];
            // Short texts are compared with the entry's own copy, not where
            // they stood in the text, which may be far behind by now.
            const char *const known = n <= kInline ? entry.bytes : entry.text;
            if (entry.len == n && (wide && n <= 16 ? sameBytes16(known, text, n) : std::memcmp(known, text, size_t(n)) == 0)) {
                ++m_hits;
                // Points into m_entries and may dangle after the next insert(), which can move the
                // entries; the caller copies the value at once.
                return &entry.value;
            }
        }
    }

    void insert(const char *text, qsizetype n, const Variant &value)
    {
        // The table stops growing at 16384 entries, which also keeps entry numbers within 16 bits.
        // If it had fewer hits than entries by then, it frees its memory and is switched off; with
        // 20000 hits it goes on answering lookups but takes nothing new.
        if (m_entries.size() >= kMaxEntries) {
            if (m_hits < m_entries.size()) { // fewer than one cell in two shared
                m_enabled = false;
                m_slots = {};
                m_entries = {};
            }
            return;
        }
        // Grown before a new text would fill more than half of the slots: the first insert makes
        // 64, the 33rd entry brings them to 128.
        if (2 * (m_entries.size() + 1) > m_slots.size())
            grow();
        // The slot takes the index the entry is about to get, which is the present size, so this
        // has to come before emplace_back().
        place(Slot{tagOf(m_hash), quint16(m_entries.size())}, m_hash);
        Entry &entry = m_entries.emplace_back(Entry{text, n, m_hash, {}, value});
        if (n <= kInline)
            std::memcpy(entry.bytes, text, size_t(n));
    }

private:
    static constexpr size_t kMaxEntries = 16384;
    // Small, so that the slots stay in the cache while the text streams by.
    struct Slot
    {
        quint16 tag = 0; // 0: free
        quint16 entry = 0;
    };
    // The tag comes from the top bits and the slot from the low ones, so two texts that meet in
    // one slot seldom share a tag. The lowest bit is forced to 1 because 0 marks a free slot.
    static quint16 tagOf(quint64 hash) { return quint16(hash >> 48) | 1; }
    static constexpr qsizetype kInline = 32;
    struct Entry
    {
        const char *text;
        qsizetype len;
        quint64 hash;
        char bytes[kInline + 16]; // the first len bytes of a short text; 16 for sameBytes16
        Variant value;
    };

    // Mixes the text in eight-byte words, starting from its length. The shift brings high bits
    // down to where the slot is picked, and the last multiplication spreads them up again to the
    // bits that make the tag.
    [[gnu::always_inline]] static quint64 hashOf(const char *text, qsizetype n, qsizetype readable)
    {
        constexpr quint64 mul = 0x9E3779B97F4A7C15ULL;
        quint64 h = quint64(n) * mul;
        qsizetype k = 0;
        for (; k + 8 <= n; k += 8) {
            quint64 w;
            std::memcpy(&w, text + k, 8);
            h = (h ^ w) * mul;
            h ^= h >> 32;
        }
        if (k < n) {
            quint64 w = 0;
            // Both branches must give the same word, or a known text would be missed near the end
            // of the buffer. With three bytes left, the wide load keeps the low 24 bits, the first
            // three bytes on a little-endian machine; the other branch copies just those three
            // into a zeroed word.
            if (readable - k >= 8) {
                std::memcpy(&w, text + k, 8);
                w &= ~quint64(0) >> (8 * (8 - (n - k)));
            } else {
                std::memcpy(&w, text + k, size_t(n - k));
            }
            h = (h ^ w) * mul;
            h ^= h >> 32;
        }
        return h * mul;
    }

    void place(Slot slot, quint64 hash)
    {
        size_t k = hash & m_mask;
        while (m_slots[k].tag)
            k = (k + 1) & m_mask;
        m_slots[k] = slot;
    }

    void grow()
    {
        // Sizes are powers of two, so that size - 1 works as a mask. A slot's place depends on the
        // mask, so the slots are laid out anew from the hashes kept in the entries, without going
        // back to the texts.
        m_slots.assign(std::max<size_t>(64, 2 * m_slots.size()), Slot());
        m_mask = m_slots.size() - 1;
        for (size_t e = 0; e < m_entries.size(); ++e)
            place(Slot{tagOf(m_entries[e].hash), quint16(e)}, m_entries[e].hash);
    }

    std::vector<Slot> m_slots;
    std::vector<Entry> m_entries;
    size_t m_mask = 0;
    size_t m_hits = 0;
    quint64 m_hash = 0; // of the text find() looked for last
    bool m_enabled;
};

// One column of the document while it is read: the attribute name its cells carry, the field made
// from it and what is remembered of earlier values. After sorting, a column's index in the vector
// is also its field index in the new recordset. lastText points into the text being parsed and is
// no copy, so that buffer has to stay in place while cells are read.
struct Column
{
    QByteArray attrName;
    FieldDef def;
    int number = 0;
    bool base64 = false; // a binary column written as bin.base64, not bin.hex
    // Text, decimal and date cells keep the previous row's text and value:
    // repeated values (makers, books, states, dates) are shared instead of
    // converted again. Numbers parse faster than they compare.
    bool cached = false;
    bool plainName = false; // of name characters only: compared in place by the text reader
    QByteArray nameIs;      // attrName + '=', the way the writer puts it, then 16 zeros
    qsizetype nameIsLen = 0;
    const char *lastText = nullptr;
    qsizetype lastLen = 0;
    Variant lastValue;
    // Counted by the fast reader, which switches cached off when too few cells repeat the one
    // before.
    int hits = 0, misses = 0;
    TextTable texts; // of text columns, in the fast row scanner
};

// Picks the field type from dt:type, with rs:dbtype and rs:long telling apart types that share
// one; letter case does not matter. number with currency gives ftCurrency, with numeric ftNumeric,
// otherwise ftDecimal. An absent dt:type arrives as empty text and counts as string. An unknown
// one gives false and leaves type as it was.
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

// Exact: digits into value * 10000. Values beyond the 64 bits of a currency
// (±922337203685477.5807) are not currencies.
[[gnu::always_inline]] inline bool parseCurrency(const char *s, qsizetype n, qint64 &out)
{
    // 12.5 gives whole 12 and frac 5 with one fraction digit; three zeros make it 5000, and scaled
    // becomes 125000. A fifth fraction digit leaves i short of n and gives false, so the caller
    // goes on to its general conversion. Both 5. and .5 are taken, a lone sign or point is not.
    qsizetype i = 0;
    const bool neg = n > 0 && s[0] == '-';
    if (neg || (n > 0 && s[0] == '+'))
        ++i;
    // One more than the whole part of the largest currency. Testing it after each digit keeps
    // whole so small that neither the next times ten nor the later times 10000 can overflow; the
    // exact bound is then checked on scaled.
    constexpr quint64 maxWhole = quint64(std::numeric_limits<qint64>::max()) / 10000 + 1;
    quint64 whole = 0;
    int digits = 0, fracDigits = 0;
    quint64 frac = 0;
    while (i < n && s[i] >= '0' && s[i] <= '9') {
        whole = whole * 10 + quint64(s[i++] - '0');
        if (whole > maxWhole)
            return false;
        ++digits;
    }
    bool ok = digits > 0;
    if (i < n && s[i] == '.') {
        ++i;
        while (i < n && s[i] >= '0' && s[i] <= '9' && fracDigits < 4) {
            frac = frac * 10 + quint64(s[i++] - '0');
            ++fracDigits;
        }
        ok = ok || fracDigits > 0;
    }
    if (!ok || i != n)
        return false;
    for (int k = fracDigits; k < 4; ++k)
        frac *= 10;
    const quint64 scaled = whole * 10000 + frac;
    // The negative side reaches one step further, to -922337203685477.5808, and the unsigned
    // negation below yields that value without overflow.
    const quint64 limit = quint64(std::numeric_limits<qint64>::max()) + (neg ? 1 : 0);
    if (scaled > limit)
        return false;
    out = neg ? qint64(quint64(0) - scaled) : qint64(scaled);
    return true;
}

// A whole number as std::from_chars reads it; the usual short ones without
// its call.
[[gnu::always_inline]] inline bool parseInt64(const char *s, qsizetype n, qint64 &out)
{
    // Eighteen digits stay below 10^18 and so fit a qint64 without an overflow test. Longer texts,
    // and those with another character in them, go to from_chars, which reports overflow and
    // refuses a leading plus.
    const qsizetype sign = n > 0 && s[0] == '-' ? 1 : 0;
    if (n > sign && n - sign <= 18) {
        qint64 v = 0;
        qsizetype k = sign;
        for (; k < n && unsigned(s[k] - '0') <= 9; ++k)
            v = v * 10 + (s[k] - '0');
        if (k == n) {
            out = sign ? -v : v;
            return true;
        }
    }
    const auto r = std::from_chars(s, s + n, out);
    return r.ec == std::errc() && r.ptr == s + n;
}

// A double as std::from_chars reads it. Plain decimals of at most 15
// digits are a whole number below 2^53 over an exact power of ten: one
// correctly rounded division gives the same double.
[[gnu::always_inline]] inline bool parseDouble(const char *s, qsizetype n, double &out)
{
    static constexpr double tens[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                      1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    // 12.50 gives m = 1250 with two fraction digits, and 1250 / 100 is 12.5. m may wrap on a long
    // text, but digits is then above 15 and the result is not used; the same bound keeps the index
    // inside tens. An exponent ends the loop early and leaves the text to from_chars.
    const qsizetype sign = n > 0 && s[0] == '-' ? 1 : 0;
    quint64 m = 0;
    int digits = 0, fraction = 0;
    bool point = false;
    qsizetype k = sign;
    for (; k < n; ++k) {
        const unsigned d = unsigned(s[k] - '0');
        if (d <= 9) {
            m = m * 10 + d;
            ++digits;
            fraction += point;
        } else if (s[k] == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (k == n && digits > 0 && digits <= 15) {
        const double v = double(m) / tens[fraction];
        out = sign ? -v : v;
        return true;
    }
    const auto r = std::from_chars(s, s + n, out);
    return r.ec == std::errc() && r.ptr == s + n;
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
        auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            return false;
        out = std::move(*decoded);
        return true;
    }
    // fromHex skips characters that are not hex digits, so the even count and the characters are
    // checked beforehand: ABC is refused. An empty cell passes and gives an empty array.
    if (text.size() % 2 != 0
        || !std::all_of(text.cbegin(), text.cend(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }))
        return false;
    out = QByteArray::fromHex(text);
    return true;
}

// Turns the text of one cell into a value of the field's type. The quick parser goes first; where
// it gives up, the break leads to convertToField at the end, which knows more spellings. Booleans,
// binary and text settle the matter in their own case. s has to be zero-terminated, since the
// boolean comparisons ignore n.
bool readValue(const FieldDef &f, const char *s, qsizetype n, Variant &out, bool base64 = false)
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
        bool plain = n > 0;
        for (qsizetype i = 0; i < n && plain; ++i)
            plain = static_cast<unsigned char>(s[i]) < 0x80;
        if (plain) {
            // A field declared with neither precision nor scale keeps the fraction digits each
            // text has, for which -1 is passed; otherwise the declared scale applies.
            const int scale = (f.precision == 0 && f.numericScale == 0) ? -1 : f.numericScale;
            out = Variant::fromDecimalUtf8(s, n, scale);
            if (out.type() == Variant::Decimal)
                return true;
        }
        break;
    }
    // An attribute that is present has to give a value. Blank text becomes Null in convertToField
    // for non-text fields, and the test on the result below makes that a failure, because Null is
    // expressed by leaving the attribute out.
    default:
        break;
    }
    // Decimals, and other spellings of numbers and dates.
    return convertToField(f, Variant(QString::fromUtf8(s, n)), out) && !out.isNull();
}

// The columns of the document's schema, in rs:number order; false and
// *error set when the schema is missing or unusable.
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
        // The attribute name may be a generated one, as RowsetXmlWriter makes for a field called
        // Unit price; the real name is then in rs:name. It is looked up with its prefix, since
        // attrLocal would stop at the plain name attribute when that stands first.
        const pugi::xml_attribute realName = a.attribute("rs:name");
        c.def.name = QString::fromUtf8(realName ? realName.value() : c.attrName.constData());
        // A column without rs:number counts by its place in the schema, the first being 1.
        c.number = attrLocal(a, "number").as_int(int(cols.size()) + 1);
        const pugi::xml_node dt = childLocal(a, "datatype");
        const pugi::xml_node typeNode = dt ? dt : a;
        // Writers put rs:maybenull on the attribute type or on its datatype.
        if (const pugi::xml_attribute mb = attrLocal(a, "maybenull"))
            c.def.mayBeNull = attrTrue(mb);
        else if (const pugi::xml_attribute mbType = attrLocal(typeNode, "maybenull"))
            c.def.mayBeNull = attrTrue(mbType);
        const char *dtType = attrLocal(typeNode, "type").value();
        const char *dbType = attrLocal(typeNode, "dbtype").value();
        const bool isLong = attrTrue(attrLocal(typeNode, "long"));
        // Both binary encodings end up as ftLongVarBinary, so the encoding is remembered apart
        // from the type; readBytes needs it.
        c.base64 = qstricmp(dtType, "bin.base64") == 0;
        if (!fieldTypeFrom(dtType, dbType, isLong, c.def.type))
            return failed(error, QStringLiteral("unknown data type %1 of %2").arg(QString::fromUtf8(dtType), c.def.name));
        const bool text = c.def.type == ftVarChar || c.def.type == ftVarWChar || c.def.type == ftLongVarChar
            || c.def.type == ftLongVarWChar || c.def.type == ftLongVarBinary;
        if (text) {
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
        c.cached = !(c.def.type == ftSmallInt || c.def.type == ftInteger || c.def.type == ftBigInt
                     || c.def.type == ftDouble || c.def.type == ftCurrency);
        cols.push_back(std::move(c));
    }
    if (cols.empty())
        return failed(error, QStringLiteral("a rowset schema without columns"));
    // Stable, so columns with equal numbers keep the order of the document. The defs are made from
    // cols in this order, which ties a column's index to its field index.
    std::stable_sort(cols.begin(), cols.end(), [](const Column &x, const Column &y) { return x.number < y.number; });

    return true;
}

// The offset of a U+0000 byte or of a character reference to U+0000, or -1.
qsizetype nulAt(const QByteArray &utf8)
{
    // Counts references made of zeros alone, decimal or hex, with however many zeros before the
    // semicolon. One like the decimal reference 10 has another digit first and is passed over.
    const char *const s = utf8.constData();
    const qsizetype n = utf8.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (s[i] == 0)
            return i;
        if (s[i] != '&' || i + 2 >= n || s[i + 1] != '#')
            continue;
        qsizetype k = i + 2;
        if (s[k] == 'x')
            ++k;
        const qsizetype digits = k;
        while (k < n && s[k] == '0')
            ++k;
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

// ---------------------------------------------------------------- fast rows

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
    // The length is tested first, because the tests after it read at fixed offsets below 19. A
    // date with milliseconds has 23 characters, fails here and is left to parseDateText.
    if (n != 19 || s[4] != '-' || s[7] != '-' || s[10] != 'T' || s[13] != ':' || s[16] != ':' || !digitsAt(s, 4, y)
        || !digitsAt(s + 5, 2, m) || !digitsAt(s + 8, 2, d) || !digitsAt(s + 11, 2, hh) || !digitsAt(s + 14, 2, mm)
        || !digitsAt(s + 17, 2, ss))
        return false;
    if (y < 1 || m < 1 || m > 12 || d < 1 || hh > 23 || mm > 59 || ss > 59)
        return false;
    // Days beyond the end of the month are refused, not carried over: 2021-02-29 fails, as does
    // 1900-02-29, while 2020-02-29 and 2000-02-29 pass.
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    if (d > mdays[m - 1] + (m == 2 && leap ? 1 : 0))
        return false;
    const qint64 days = daysFromCivil(y, m, d);
    const double frac = (hh * 3600.0 + mm * 60.0 + ss) / 86400.0;
    // Before the zero date the time is subtracted, the reverse of what writeDate does:
    // 1899-12-29T06:00:00 is day -1 with a fraction of 0.25 and gives -1.25, not -0.75.
    out = days < 0 ? double(days) - frac : double(days) + frac;
    return true;
}

// One row being built in place in the store; the cells built are destroyed
// unless the row is committed.
struct RowBuilder
{
    // Cells are constructed from the first one on in the memory beginRow() hands out, and size
    // counts them. There is no bounds check, so the caller must not add more cells than the
    // recordset has fields.
    explicit RowBuilder(RowStore &store) : store(store), cells(store.beginRow()) {}
    ~RowBuilder()
    {
        if (!committed)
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
    // size goes down together with the cell, so that the destructor does not destroy it a second
    // time.
    void pop_back() { cells[--size].~Variant(); }
    Variant &back() { return cells[size - 1]; }
    void commit()
    {
        // From here on the cells belong to the store, and committed keeps the destructor off them.
        // A cell for each field has to be built before this call.
        store.commitRow();
        committed = true;
    }

    RowStore &store;
    Variant *const cells;
    int size = 0;
    bool committed = false;
    bool mayHoldEmpty = false; // a cell came from readValue, which might leave it Empty
};

// Appends the value of one cell to row, as readValue reads it; ascii: no byte
// of s is above 0x7F.
bool appendValue(const FieldDef &f, const char *s, qsizetype n, bool ascii, RowBuilder &row, bool base64)
{
    // On true exactly one cell has been added. On false the row has to be given up, as a cell
    // without a proper value may be left at its end.
    switch (f.type) {
    case ftSmallInt:
    case ftInteger:
    case ftBigInt: {
        qint64 v = 0;
        // No other spelling is tried here, unlike in readValue. A false sends the whole document
        // to the DOM reader, which does try them.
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
    case ftNumeric: {
        if (!ascii || n == 0)
            break;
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
        // Leading zeros are skipped and not counted, so 0012 has two digits; leadingZero remembers
        // them, so that 0 alone still counts as a number.
        qsizetype intLen = 0, fracLen = 0;
        for (; i < n && unsigned(s[i] - '0') <= 9; ++i, ++intLen)
            m = m * 10 + unsigned(s[i] - '0');
        if (i < n && s[i] == '.')
            for (++i; i < n && unsigned(s[i] - '0') <= 9; ++i, ++fracLen)
                m = m * 10 + unsigned(s[i] - '0');
        // target is the number of fraction digits the value gets: the declared scale, or without
        // one the digits the text has, capped at 28. At scale 2, 12.5 gives m = 125 with one
        // fraction digit, and one more factor of ten makes the mantissa 1250.
        const int target = int(std::min<qsizetype>(scale >= 0 ? scale : std::min<qsizetype>(fracLen, 29), 28));
        // More fraction digits than target would need rounding, and more than 18 digits might not
        // fit 64 bits; both are left to fromDecimalUtf8. The same tests keep the index into tens
        // between 0 and 18.
        if (i == n && (intLen > 0 || leadingZero || fracLen > 0) && fracLen <= target && intLen + target <= 18) {
            const qint64 mantissa = qint64(m * tens[target - fracLen]);
            row.emplace_made([mantissa, neg, target] { return Variant::fromDecimalScaled(neg ? -mantissa : mantissa, target); });
            return true;
        }
        row.emplace_made([s, n, scale] { return Variant::fromDecimalUtf8(s, n, scale); });
        if (row.back().type() == Variant::Decimal)
            return true;
        // Takes the refused value out again, so that the general way below builds the cell at the
        // same index and not one further on.
        row.pop_back();
        break;
    }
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

} // namespace

// Gives nullptr as soon as it meets something outside the writer's form, and drops the rows read
// so far. It reports no reason, since the DOM reader goes over the same text again.
RecordsetPtr readRowsetFast(const QByteArray &utf8)
{
    static constexpr char open[] = "<rs:data>";
    static constexpr char close[] = "</rs:data>";
    const qsizetype openLen = qsizetype(sizeof open - 1);
    // The first opening and the last closing tag are taken, and what lies between has to be rows;
    // a second data element in there ends the row scan with nullptr. A missing closing tag gives
    // -1 and is caught by the same comparison as tags in the wrong order.
    const qsizetype at = utf8.indexOf(open);
    const qsizetype endAt = utf8.lastIndexOf(close);
    if (at < 0 || endAt < at + openLen)
        return nullptr;
    const char *text = utf8.constData();
    const qsizetype rowsBegin = at + openLen;

    // The document without its rows; pugixml keeps pointers into it.
    QByteArray rest;
    // Both tags are kept, so the copy holds an empty data element. rest is declared before doc and
    // therefore outlives it, and it must not be changed while doc is in use.
    rest.reserve(rowsBegin + utf8.size() - endAt);
    rest.append(text, rowsBegin);
    rest.append(text + endAt, utf8.size() - endAt);
    pugi::xml_document doc;
    // With parse_escapes alone, pugixml resolves references but leaves blanks and line breaks in
    // values as written. readRowsetDom has to pass the same flags for the two readers to agree.
    if (!doc.load_buffer_inplace(rest.data(), size_t(rest.size()), pugi::parse_escapes, pugi::encoding_utf8))
        return nullptr;
    const pugi::xml_node root = doc.document_element();
    // Parsing in place leaves names pointing into rest, so the address of a name tells which
    // element it is. The '<' that was found is at offset at, its name one byte further; an opening
    // tag quoted in a comment earlier in the text would give another address and end in nullptr.
    const pugi::xml_node data = childLocal(root, "data");
    // The element cut open must be the one the DOM reader takes the rows from.
    if (!data || data.name() != rest.constData() + at + 1 || data.first_child())
        return nullptr;
    std::vector<Column> cols;
    if (!readSchema(root, cols, nullptr))
        return nullptr;
    // Prepares the name test of the row scan. The 16 zeros let sameBytes16 load its full width
    // from a name as short as ID, and nameIsLen leaves them out of the comparison.
    for (Column &c : cols) {
        c.plainName = isNameStart(c.attrName[0]) && std::all_of(c.attrName.begin(), c.attrName.end(), isNameChar);
        c.nameIs = c.attrName + '=';
        c.nameIsLen = c.nameIs.size();
        c.nameIs.append(16, '\0');
        const int t = c.def.type;
        c.texts = TextTable(t == ftVarChar || t == ftLongVarChar || t == ftVarWChar || t == ftLongVarWChar);
    }

    QVector<FieldDef> defs;
    for (const Column &c : cols)
        defs.push_back(c.def);
    RecordsetPtr rs = Recordset::create(defs);
    auto &sh = RecordsetAccess::shared(*rs);
    const int nf = int(cols.size());
    const Variant null = Variant::null();
    std::string decoded;

    // e is the '<' of the closing tag and ends the rows. textEnd is the end of the whole text and
    // bounds the wide loads, which may read beyond e but not beyond it.
    const char *p = text + rowsBegin;
    const char *const e = text + endAt;
    const char *const textEnd = text + utf8.size();
    // A 1 marks the bytes that end the plain stretch of a value: the quote in use, the ampersand,
    // '<' and U+0000. The other kind of quote is ordinary text.
    unsigned char stopApos[256] = {}, stopQuot[256] = {};
    for (const unsigned char c : {'\0', '&', '<'})
        stopApos[c] = stopQuot[c] = 1;
    stopApos[static_cast<unsigned char>('\'')] = 1;
    stopQuot[static_cast<unsigned char>('"')] = 1;
    for (;;) {
        while (p < e && isSpace(*p))
            ++p;
        if (p == e)
            break;
        // Seven bytes, so that the character after the name can be looked at. The attribute loop
        // accepts a blank or a slash there, which turns away a longer name such as z:rows.
        if (e - p < 7 || std::memcmp(p, "<z:row", 6) != 0)
            return nullptr;
        p += 6;
        RowBuilder row(sh.rows);
        bool gaps = false;
        // The column expected next, one after the last one seen. In a row with cells for columns 0
        // and 3, the second search starts at 1 and reaches 3 after two misses.
        int guess = 0;
        for (;;) {
            const char *const before = p;
            while (p < e && isSpace(*p))
                ++p;
            if (p == e)
                return nullptr;
            if (*p == '/') {
                if (e - p < 2 || p[1] != '>')
                    return nullptr;
                p += 2;
                break;
            }
            if (p == before || !isNameStart(*p))
                return nullptr;
            int i = -1;
            // Columns after the previous one first: rows skip Null cells.
            for (int k = guess; k < nf && i < 0; ++k) {
                const Column &g = cols[size_t(k)];
                const qsizetype len = g.nameIsLen;
                if (g.plainName && e - p > len
                    && (textEnd - p >= 16 ? sameBytes16(p, g.nameIs.constData(), len) : sameBytes(p, g.nameIs.constData(), len))) {
                    i = k;
                    p += len - 1; // at the '='
                }
            }
            // The test in place has failed, so the whole name is read and looked for among all
            // columns. This finds names with a blank before the '=', which nameIs does not match,
            // and columns already passed, which are turned away next.
            if (i < 0) {
                const char *const name = p++;
                while (p < e && isNameChar(*p))
                    ++p;
                const qsizetype nameLen = p - name;
                for (int k = 0; k < nf && i < 0; ++k)
                    if (cols[size_t(k)].attrName.size() == nameLen
                        && std::memcmp(cols[size_t(k)].attrName.constData(), name, size_t(nameLen)) == 0)
                        i = k;
            }
            // Unknown, repeated or out of order: the DOM reader's business.
            if (i < row.size)
                return nullptr;
            guess = i + 1;
            while (p < e && isSpace(*p))
                ++p;
            if (p == e || *p != '=')
                return nullptr;
            ++p;
            while (p < e && isSpace(*p))
                ++p;
            if (p == e || (*p != '\'' && *p != '"'))
                return nullptr;
            const char quote = *p++;
            const unsigned char *const stops = quote == '\'' ? stopApos : stopQuot;
            const char *const value = p;
            // Set when the raw text is not yet the value, because an ampersand or U+0000 was met.
            // Otherwise the value is read from the text where it stands, booleans apart.
            bool special = false;
            unsigned high = 0; // non-zero when a byte before the stop has bit 7
            // The text ends with the '<' of </rs:data>, so the table stops
            // every scan by then.
            for (;;) {
#if defined(__SSE2__)
                // Sixteen bytes at a time while they can be read.
                if (textEnd - p >= 16) {
                    // Each comparison marks the bytes equal to one stop character, and m gets one
                    // bit a byte. With no bit set, the whole block belongs to the value. Otherwise
                    // ctz gives the distance to the first stop, 5 for m = 0x20, and top is cut to
                    // the bits below it, because the bytes after a closing quote are no longer
                    // this value's.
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
                    return nullptr;
                // A '<' before e stands for itself and needs no decoding, so it does not set
                // special. The scan goes on behind the character.
                special |= *p != '<';
                ++p;
            }
            // p moves past the closing quote here already, because the cache hits below leave with
            // continue.
            const char *const valueEnd = p++;
            const qsizetype rawLen = valueEnd - value;

            // Columns jumped over are Null. They have to be built first, since cells are added at
            // the end of the row and this one must land at index i.
            if (i > row.size) {
                gaps = true;
                while (row.size < i)
                    row.emplace_back(null);
            }
            Column &col = cols[size_t(i)];
            const int type = col.def.type;
            // Equal raw text decodes to equal text: the cache keeps raw text,
            // which stays in the caller's buffer.
            if (col.cached && col.lastText && col.lastLen == rawLen
                && (textEnd - value >= 16 ? sameBytes16(col.lastText, value, rawLen) : sameBytes(col.lastText, value, rawLen))) {
                ++col.hits;
                row.emplace_back(col.lastValue);
                continue;
            }
            // Asked after the previous value has failed to match: the table also knows texts that
            // last came several rows ago.
            const bool tabled = col.texts.enabled();
            if (tabled) {
                if (const Variant *known = col.texts.find(value, rawLen, textEnd - value)) {
                    row.emplace_back(*known);
                    continue;
                }
            }
            const char *s = value;
            qsizetype n = rawLen;
            bool ascii = !high;
            // Booleans are compared as terminated text.
            if (special || type == ftBoolean) {
                // A reference that cannot be decoded, or a U+0000 raw or decoded, leaves the
                // verdict to the DOM reader. decoded is overwritten by the next such cell, so
                // nothing may keep a pointer into it.
                if (!DecodeXmlText(std::string_view(value, size_t(valueEnd - value)), decoded) || std::memchr(decoded.data(), 0, decoded.size()))
                    return nullptr;
                s = decoded.c_str();
                n = qsizetype(decoded.size());
                // A reference is written in ASCII but can stand for a character above it, so the
                // test is made again on the decoded text.
                ascii = std::all_of(decoded.begin(), decoded.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
            }
            if (!appendValue(col.def, s, n, ascii, row, col.base64))
                return nullptr;
            if (tabled)
                col.texts.insert(value, rawLen, row.back());
            // With 100 misses and 10 hits, 100 is above both 64 and 80, and the column stops
            // caching; with 20 hits the bound is 160 and it goes on.
            if (col.cached) {
                // A column whose value changes from row to row is not worth
                // the copies; only the sharing of equal values is lost.
                if (++col.misses > 64 && col.misses > 8 * col.hits)
                    col.cached = false;
                col.lastText = value;
                col.lastLen = rawLen;
                col.lastValue = row.back();
            }
        }
        if (row.size < nf) {
            gaps = true;
            while (row.size < nf)
                row.emplace_back(null);
        }
        // Skipped cells were built Null already.
        if (gaps && row.mayHoldEmpty)
            for (int k = 0; k < nf; ++k)
                if (row.cells[k].isEmpty())
                    row.cells[k] = null;
        // alive has its mark at the same index as the row, so the two must grow together.
        row.commit();
        sh.alive.push_back(1);
    }
    // The rows went into the shared store without passing through the recordset's own methods, so
    // its view and cursor have to be set up before it is handed out.
    RecordsetAccess::resetView(*rs);
    return rs;
}


struct RowsetXmlWriter::Private
{
    QVector<FieldDef> fields;
    // Each entry holds a blank, the name, the equals sign and the opening quote, so a cell is its
    // entry, the value and one more quote.
    QVector<QByteArray> attr; // the attribute of each field
    Out out;
};

// Writes everything up to the opening data tag, so the fields are fixed from here on and the
// caller goes on with beginRow() or, for no rows, finish().
RowsetXmlWriter::RowsetXmlWriter(const QVector<FieldDef> &fields, qsizetype expectedRows) : d(std::make_unique<Private>())
{
    d->fields = fields;
    const int nf = int(fields.size());
    // Attribute names: the field name when it is a usable XML name not used
    // before, otherwise a generated cN with the real name in rs:name.
    d->attr.resize(nf);
    QVector<bool> escaped(nf, false);
    QSet<QString> used;
    // Gathers the usable names before any is given out, so that a generated one cannot take a
    // later field's name. For the fields Unit price and c0, the first would become c0; that is in
    // used, so it becomes c0_ and the second keeps its own.
    for (int i = 0; i < nf; ++i)
        if (isXmlName(fields[i].name))
            used.insert(fields[i].name);
    QSet<QString> taken;
    for (int i = 0; i < nf; ++i) {
        const QString &name = fields[i].name;
        // The first field of a name keeps it; a second ID at index 4 becomes c4. Case counts, as
        // it does in XML, so ID and Id are two names.
        if (isXmlName(name) && !taken.contains(name)) {
            d->attr[i] = " " + name.toUtf8() + "='";
            taken.insert(name);
            continue;
        }
        QString gen = QStringLiteral("c%1").arg(i);
        while (used.contains(gen) || taken.contains(gen))
            gen += QLatin1Char('_');
        taken.insert(gen);
        d->attr[i] = " " + gen.toUtf8() + "='";
        escaped[i] = true;
    }

    Out &out = d->out;
    // An estimate of 16 bytes a row and 24 a cell: 1000 rows of 10 fields reserve 257024 bytes.
    // Too low a figure just means growing later, and spare room is cut off at the end.
    out.reserve(qsizetype(1024 + expectedRows * (16 + nf * 24)));
    out << "<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882' xmlns:dt='uuid:C2F41010-65B3-11d1-A29F-00AA00C14882' "
           "xmlns:rs='urn:schemas-microsoft-com:rowset' xmlns:z='#RowsetSchema'>\n"
           "<s:Schema id='RowsetSchema'>\n"
           " <s:ElementType name='row' content='eltOnly' rs:updatable='true'>\n";
    for (int i = 0; i < nf; ++i) {
        const FieldDef &f = fields[i];
        out << "  <s:AttributeType name='";
        // Leaves out the leading blank and the two characters after the name: the entry for ID has
        // five characters, of which two are written.
        out.append(d->attr[i].constData() + 1, d->attr[i].size() - 3);
        out << "'";
        if (escaped[i]) {
            out << " rs:name='";
            out.escaped(f.name);
            out << "'";
        }
        out << " rs:number='" << qint64(i + 1) << "' rs:nullable='true'";
        if (!f.mayBeNull)
            out << " rs:maybenull='false'";
        out << " rs:writeunknown='true'>\n";
        writeDatatype(out, f);
        out << "  </s:AttributeType>\n";
    }
    out << "  <s:extends type='rs:rowbase'/>\n"
           " </s:ElementType>\n"
           "</s:Schema>\n"
           "<rs:data>\n";
}

RowsetXmlWriter::~RowsetXmlWriter() = default;

void RowsetXmlWriter::beginRow()
{
    // A row is beginRow(), its cells, then endRow(); nothing checks this. The tag stays open for
    // the attributes. Cells should come in rising field order, once each, or readRowsetFast gives
    // the document up.
    d->out << " <z:row";
}

void RowsetXmlWriter::endRow()
{
    d->out << "/>\n";
}

void RowsetXmlWriter::integer(int field, qint64 v)
{
    // field indexes the fields given to the constructor and is not checked, nor is the field's
    // type: the caller has to pick the method that fits. A Null is written by calling none.
    d->out << d->attr[field];
    d->out << v;
    d->out << "'";
}

void RowsetXmlWriter::text(int field, const char *utf8, qsizetype n)
{
    d->out << d->attr[field];
    d->out.escaped(utf8, n);
    d->out << "'";
}

void RowsetXmlWriter::plain(int field, const char *ascii, qsizetype n)
{
    d->out << d->attr[field];
    // Nothing is escaped here, so the text must hold no single quote, ampersand or '<'.
    d->out.append(ascii, n);
    d->out << "'";
}

void RowsetXmlWriter::date(int field, TDateTime t)
{
    d->out << d->attr[field];
    writeDate(d->out, t);
    d->out << "'";
}

void RowsetXmlWriter::value(int field, const Variant &v)
{
    // The attribute is left out altogether and not written empty: the readers refuse an empty one
    // for a number and take it as empty text in a text field.
    if (v.isEmptyOrNull())
        return;
    d->out << d->attr[field];
    writeValue(d->out, d->fields[field].type, v);
    d->out << "'";
}

QByteArray RowsetXmlWriter::finish()
{
    d->out << "</rs:data>\n"
              "</xml>\n";
    // Takes the buffer away, so finish() has to be the last call and come once.
    return d->out.take();
}

QByteArray recordsetToXmlUtf8(const Recordset &rs)
{
    const auto &sh = RecordsetAccess::shared(rs);
    const auto &view = RecordsetAccess::view(rs);
    const int nf = int(sh.fields.size());
    // The writer gets the store's own field list, so one index serves the cell and the attribute.
    // view holds the numbers of the visible rows in their sorted order, so filter and sort need no
    // work here.
    RowsetXmlWriter writer(sh.fields, qsizetype(view.size()));
    for (const int r : view) {
        const Variant *row = sh.rows[size_t(r)];
        writer.beginRow();
        for (int i = 0; i < nf; ++i)
            writer.value(i, row[i]);
        writer.endRow();
    }
    return writer.finish();
}

QString recordsetToXml(const Recordset &rs)
{
    return QString::fromUtf8(recordsetToXmlUtf8(rs));
}

RecordsetPtr recordsetFromXml(const QString &xml, QString *error)
{
    return recordsetFromXml(xml.toUtf8(), error);
}

RecordsetPtr recordsetFromXml(const QByteArray &utf8, QString *error)
{
    // nullptr from the fast reader says nothing about the document, so the DOM reader starts again
    // from the beginning, and its answer counts. When the fast reader succeeds, error is left
    // untouched.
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
    // buffer is declared before doc and so outlives it, along with the cell texts that the columns
    // remember by pointer.
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed = doc.load_buffer_inplace(buffer.data(), size_t(buffer.size()),
                                                                  pugi::parse_escapes, pugi::encoding_utf8);
    if (!parsed)
        return fail(error, QStringLiteral("not XML: %1 at offset %2").arg(QString::fromUtf8(parsed.description())).arg(parsed.offset));

    const pugi::xml_node root = doc.document_element();
    std::vector<Column> cols;
    if (!readSchema(root, cols, error))
        return nullptr;

    QVector<FieldDef> defs;
    for (const Column &c : cols)
        defs.push_back(c.def);
    RecordsetPtr rs = Recordset::create(defs);
    auto &sh = RecordsetAccess::shared(*rs);
    const int nf = int(cols.size());

    // Most rows list their attributes in schema order: try the column after
    // the previous one before searching.
    const auto columnOf = [&cols, nf](const char *name, int guess) {
        // The loop stops at the first difference or at the end of the column's name; equal bytes
        // there mean that both ended. ID against IDX stops with a zero byte against X and fails.
        const auto is = [name](const Column &c) {
            const char *p = c.attrName.constData();
            qsizetype k = 0;
            while (p[k] == name[k] && p[k])
                ++k;
            return p[k] == name[k];
        };
        if (guess < nf && is(cols[size_t(guess)]))
            return guess;
        for (int i = 0; i < nf; ++i)
            if (i != guess && is(cols[size_t(i)]))
                return i;
        return -1;
    };

    // The value of one cell, through the column's cache.
    const auto readCell = [](Column &col, const char *text, qsizetype n, Variant &out) {
        // The remembered text lies in the parsed buffer, which stays in place until the function
        // returns. A cell that cannot be read leaves the remembered pair as it was.
        if (col.lastText && col.lastLen == n && std::memcmp(col.lastText, text, size_t(n)) == 0) {
            out = col.lastValue;
            return true;
        }
        if (!readValue(col.def, text, n, out, col.base64))
            return false;
        col.lastText = text;
        col.lastLen = n;
        col.lastValue = out;
        return true;
    };

    const Variant null = Variant::null();
    const auto readRow = [&](const pugi::xml_node &rowNode, QString *why) {
        // Cells are appended while the attributes come in schema order;
        // skipped columns hold Empty until the end, then become Null.
        QVector<Variant> row;
        row.reserve(nf);
        bool gaps = false;
        int guess = 0;
        for (pugi::xml_attribute a = rowNode.first_attribute(); a; a = a.next_attribute()) {
            const int i = columnOf(a.name(), guess);
            if (i < 0) {
                *why = QStringLiteral("row %1: attribute %2 is not in the schema").arg(sh.rows.size() + 1).arg(QString::fromUtf8(a.name()));
                return false;
            }
            guess = i + 1;
            // An Empty cell at i was skipped earlier and may still be filled; one that holds a
            // value has had its attribute already.
            if (i < row.size() && !row[i].isEmpty()) {
                *why = QStringLiteral("row %1: attribute %2 given twice").arg(sh.rows.size() + 1).arg(QString::fromUtf8(a.name()));
                return false;
            }
            Column &col = cols[size_t(i)];
            const char *text = a.value();
            const qsizetype n = qsizetype(std::strlen(text));
            bool ok = true;
            // An attribute out of schema order: its cell exists as a gap and is filled in place.
            // The fast reader gives such documents up, so they are read here.
            if (i < row.size()) {
                ok = readCell(col, text, n, row[i]);
            } else {
                if (i > row.size()) {
                    gaps = true;
                    row.resize(i);
                }
                // Numbers are built without the column cache. If the quick parser fails, ok is
                // false but the row has not grown; the test on its size below then gives the cell
                // a second chance through readValue, which sets ok anew.
                const int type = col.def.type;
                if (type == ftSmallInt || type == ftInteger || type == ftBigInt) {
                    qint64 v = 0;
                    if (parseInt64(text, n, v))
                        row.emplace_back(v);
                    else
                        ok = false;
                } else if (type == ftDouble) {
                    double v = 0;
                    if (parseDouble(text, n, v))
                        row.emplace_back(v);
                    else
                        ok = false;
                }
                if (row.size() == i) { // not appended above: the general way
                    row.emplace_back();
                    ok = col.cached ? readCell(col, text, n, row[i]) : readValue(col.def, text, n, row[i], col.base64);
                }
            }
            if (!ok) {
                *why = QStringLiteral("row %1: %2 is not a value of field %3")
                           .arg(sh.rows.size() + 1)
                           .arg(QString::fromUtf8(a.value()), cols[size_t(i)].def.name);
                return false;
            }
        }
        if (row.size() < nf) {
            gaps = true;
            row.resize(nf);
        }
        if (gaps)
            for (Variant &v : row)
                if (v.isEmpty())
                    v = null;
        // Reached just for a row whose cells were all read, so the store takes in whole rows, each
        // with its alive mark.
        sh.rows.push_back(std::move(row));
        sh.alive.push_back(1);
        return true;
    };

    // Without a data element the node is empty, the loop does not run, and the result is a
    // recordset with fields and no rows.
    const pugi::xml_node data = childLocal(root, "data");
    QString why;
    for (pugi::xml_node n = data.first_child(); n; n = n.next_sibling()) {
        if (n.type() != pugi::node_element)
            continue;
        // Rows stand directly in the data element or one level down in an insert element; other
        // elements are passed over. The first cell that cannot be read ends the reading, and no
        // partly filled recordset is returned.
        const char *local = localName(n.name());
        if (std::strcmp(local, "row") == 0) {
            if (!readRow(n, &why))
                return fail(error, why);
        } else if (std::strcmp(local, "insert") == 0) {
            for (pugi::xml_node r = n.first_child(); r; r = r.next_sibling())
                if (r.type() == pugi::node_element && isLocal(r, "row") && !readRow(r, &why))
                    return fail(error, why);
        }
    }
    RecordsetAccess::resetView(*rs);
    return rs;
}
