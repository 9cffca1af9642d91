// What the readers of an .xlsx's parts share: the texts, numbers and cell
// references as the parts write them, and the messages of a text too long
// and of a cell outside the sheet. Inline: they run for every cell.
#pragma once

#include "sheetdata_p.h"

#include <QByteArray>
#include <QString>

#include <charconv>
#include <cstddef>
#include <string>
#include <string_view>
#include <system_error>

namespace wssgq::workbook::xlsx {

inline QString fromUtf8(std::string_view s)
{
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

inline int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The UTF-16 code unit written as _xHHHH_ at pos.
inline bool escapeAt(std::string_view s, std::size_t pos, unsigned &unit)
{
    if (pos + 7 > s.size() || s[pos] != '_' || s[pos + 1] != 'x' || s[pos + 6] != '_')
        return false;
    unit = 0;
    for (std::size_t k = 2; k < 6; ++k) {
        const int h = hexDigit(s[pos + k]);
        if (h < 0)
            return false;
        unit = unit * 16 + unsigned(h);
    }
    return true;
}

// Text in workbook parts writes characters XML cannot hold as _xHHHH_ (a
// UTF-16 code unit; "_x005F_" is the underscore itself). Returns utf8 itself
// when it holds none, else the decoded text in buf. A surrogate without its
// partner becomes U+FFFD.
inline std::string_view decodeOoxmlEscapes(std::string_view utf8, std::string &buf)
{
    std::size_t i = utf8.find("_x");
    if (i == std::string_view::npos)
        return utf8;
    buf.assign(utf8.substr(0, i));
    while (i < utf8.size()) {
        unsigned unit = 0;
        if (utf8[i] != '_' || !escapeAt(utf8, i, unit)) {
            buf += utf8[i++];
            continue;
        }
        i += 7;
        char32_t c = unit;
        if (unit >= 0xD800 && unit < 0xDC00) {
            unsigned low = 0;
            if (escapeAt(utf8, i, low) && low >= 0xDC00 && low < 0xE000) {
                c = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                i += 7;
            } else {
                c = 0xFFFD;
            }
        } else if (unit >= 0xDC00 && unit < 0xE000) {
            c = 0xFFFD;
        }
        const QByteArray encoded = QString::fromUcs4(&c, 1).toUtf8();
        buf.append(encoded.constData(), std::size_t(encoded.size()));
    }
    return buf;
}

inline bool isTrue(std::string_view v)
{
    return v == "1" || v == "true";
}

template<typename T>
bool parseInt(std::string_view s, T &value)
{
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    const auto res = std::from_chars(s.data(), s.data() + s.size(), value);
    return res.ec == std::errc() && res.ptr == s.data() + s.size();
}

inline bool parseDouble(std::string_view s, double &value)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\n' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\n' || s.back() == '\t'))
        s.remove_suffix(1);
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    const auto res = std::from_chars(s.data(), s.data() + s.size(), value);
    return !s.empty() && res.ec == std::errc() && res.ptr == s.data() + s.size();
}

enum class RefResult { Ok, Bad, OutOfRange };

inline RefResult parseCellRef(std::string_view ref, int &row, int &column)
{
    std::size_t i = 0;
    long long col = 0;
    while (i < ref.size()) {
        char c = ref[i];
        if (c >= 'a' && c <= 'z')
            c = char(c - 32);
        if (c < 'A' || c > 'Z')
            break;
        col = col * 26 + (c - 'A' + 1);
        if (col > MaxColumns)
            return RefResult::OutOfRange;
        ++i;
    }
    if (i == 0 || i == ref.size())
        return RefResult::Bad;
    long long r = 0;
    for (; i < ref.size(); ++i) {
        const char c = ref[i];
        if (c < '0' || c > '9')
            return RefResult::Bad;
        r = r * 10 + (c - '0');
        if (r > MaxRows)
            return RefResult::OutOfRange;
    }
    if (r == 0)
        return RefResult::Bad;
    row = int(r);
    column = int(col);
    return RefResult::Ok;
}

inline QString tooLong(const QString &what)
{
    return QStringLiteral("%1的文字过长（超过%2MB），可能是恶意构造的文件").arg(what).arg(MaxTextBytes >> 20);
}

inline QString outOfRange(std::string_view what)
{
    return QStringLiteral("单元格位置超出Excel工作表的范围（%1，最多%2行、%3列）")
        .arg(fromUtf8(what)).arg(MaxRows).arg(MaxColumns);
}

} // namespace wssgq::workbook::xlsx
