#pragma once

// Internal to the XML rowset readers (rowsetfastreader.cpp, rowsetdomreader.cpp):
// the schema's columns, the string table of the text columns, the readers of
// a cell's text and the pugixml look-ups by local name that both use.

#include "recordset_p.h"

#include <pugixml.hpp>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <vector>

namespace wssgq::rowsetxml {

inline const char *localName(const char *name)
{
    const char *colon = std::strrchr(name, ':');
    return colon ? colon + 1 : name;
}

inline bool isLocal(const pugi::xml_node &n, const char *local)
{
    return std::strcmp(localName(n.name()), local) == 0;
}

inline pugi::xml_node childLocal(const pugi::xml_node &parent, const char *local)
{
    for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element && isLocal(c, local))
            return c;
    return {};
}

inline bool sameBytes(const char *a, const char *b, qsizetype n)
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
        m_hash = hashOf(text, n, readable);
        if (m_slots.empty())
            return nullptr;
        const quint16 tag = tagOf(m_hash);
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
                return &entry.value;
            }
        }
    }

    void insert(const char *text, qsizetype n, const Variant &value)
    {
        if (m_entries.size() >= kMaxEntries) {
            if (m_hits < m_entries.size()) { // fewer than one cell in two shared
                m_enabled = false;
                m_slots = {};
                m_entries = {};
            }
            return;
        }
        if (2 * (m_entries.size() + 1) > m_slots.size())
            grow();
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
    int hits = 0, misses = 0;
    TextTable texts; // of text columns, in the fast row scanner
};

// Exact: digits into value * 10000. Values beyond the 64 bits of a currency
// (±922337203685477.5807) are not currencies.
[[gnu::always_inline]] inline bool parseCurrency(const char *s, qsizetype n, qint64 &out)
{
    qsizetype i = 0;
    const bool neg = n > 0 && s[0] == '-';
    if (neg || (n > 0 && s[0] == '+'))
        ++i;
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

// The value of one cell of field f from its decoded text, n bytes at s (a
// boolean's followed by a 0); false when it is no value of the field's type.
bool readValue(const FieldDef &f, const char *s, qsizetype n, Variant &out, bool base64 = false);

// The columns of the document's schema, in rs:number order; false and
// *error set when the schema is missing or unusable.
bool readSchema(const pugi::xml_node &root, std::vector<Column> &cols, QString *error);

} // namespace wssgq::rowsetxml
