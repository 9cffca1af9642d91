#include "sheetdata_p.h"

#include <QDate>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace wssgq::workbook {

void SheetData::finish()
{
    auto before = [](const Cell &a, const Cell &b) {
        return a.row != b.row ? a.row < b.row : a.column < b.column;
    };
    if (!std::is_sorted(cells.begin(), cells.end(), before)) {
        std::stable_sort(cells.begin(), cells.end(), before);
    }
    // Keep the last of cells written twice at one position.
    std::size_t out = 0;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (out > 0 && cells[out - 1].row == cells[i].row && cells[out - 1].column == cells[i].column)
            cells[out - 1] = cells[i];
        else
            cells[out++] = cells[i];
    }
    cells.resize(out);
    cells.shrink_to_fit();

    if (cells.empty()) {
        firstRow = firstColumn = 1;
        lastRow = lastColumn = 0;
        return;
    }
    firstRow = cells.front().row;
    lastRow = cells.back().row;
    int minColumn = MaxColumns, maxColumn = 0;
    for (const Cell &c : cells) {
        minColumn = std::min<int>(minColumn, c.column);
        maxColumn = std::max<int>(maxColumn, c.column);
    }
    firstColumn = minColumn;
    lastColumn = maxColumn;

    // One entry a row of the used range (not a cell grid): at most a
    // million rows, 4 MB.
    rowStart.assign(std::size_t(lastRow - firstRow) + 2, 0);
    std::size_t i = 0;
    for (int r = firstRow; r <= lastRow + 1; ++r) {
        while (i < cells.size() && cells[i].row < r)
            ++i;
        rowStart[std::size_t(r - firstRow)] = std::uint32_t(i);
    }
}

const Cell *SheetData::find(int row, int column) const
{
    if (row < firstRow || row > lastRow)
        return nullptr;
    const std::size_t index = std::size_t(row - firstRow);
    const auto begin = cells.begin() + rowStart[index];
    const auto end = cells.begin() + rowStart[index + 1];
    auto it = std::lower_bound(begin, end, column, [](const Cell &c, int col) { return c.column < col; });
    if (it == end || it->column != column)
        return nullptr;
    return &*it;
}

QString SheetData::cellText(const Cell &cell) const
{
    switch (cell.kind) {
    case CellKind::Number:
        return numberText(cell.number);
    case CellKind::DateNumber: {
        const QString date = serialDateText(cell.number, date1904);
        return date.isNull() ? numberText(cell.number) : date;
    }
    case CellKind::Text:
        return strings[cell.text];
    case CellKind::Boolean:
        return cell.number != 0 ? QStringLiteral("True") : QStringLiteral("False");
    }
    return QString();
}

QString numberText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    if (value == 0)
        return QStringLiteral("0");
    // Whole numbers of up to 15 digits, the usual case, print as integers.
    if (std::fabs(value) < 1e15 && value == std::trunc(value)) {
        char digits[24];
        const auto r = std::to_chars(digits, digits + sizeof digits, static_cast<long long>(value));
        return QString::fromLatin1(digits, qsizetype(r.ptr - digits));
    }
    // The shortest round-trip form when it has at most 15 significant
    // digits; else 15 digits, correctly rounded. (For a double whose shortest
    // form has at most 15 digits, rounding to 15 digits gives that form.)
    char buf[40];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    {
        const std::string_view shortest(buf, std::size_t(res.ptr - buf));
        const auto e = shortest.find('e');
        const std::size_t sign = shortest[0] == '-' ? 1 : 0;
        const std::size_t significant = e - sign - (e - sign > 1 ? 1 : 0);
        if (significant > 15)
            res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14);
    }
    const std::string_view s(buf, std::size_t(res.ptr - buf));
    const bool negative = s[0] == '-';
    const std::size_t m = negative ? 1 : 0;
    std::string digits;
    digits += s[m];
    const auto e = s.find('e');
    if (e > m + 2)
        digits.append(s.substr(m + 2, e - (m + 2)));
    int exponent = 0;
    std::from_chars(s.data() + e + (s[e + 1] == '+' ? 2 : 1), s.data() + s.size(), exponent);
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();

    std::string out;
    if (negative)
        out += '-';
    const int n = int(digits.size());
    if (exponent < -4 || exponent >= 15) {
        out += digits[0];
        if (n > 1) {
            out += '.';
            out.append(digits, 1);
        }
        out += 'E';
        out += std::to_string(exponent);
    } else if (exponent < 0) {
        out += "0.";
        out.append(std::size_t(-exponent - 1), '0');
        out += digits;
    } else if (n <= exponent + 1) {
        out += digits;
        out.append(std::size_t(exponent + 1 - n), '0');
    } else {
        out.append(digits, 0, std::size_t(exponent + 1));
        out += '.';
        out.append(digits, std::size_t(exponent + 1));
    }
    return QString::fromLatin1(out.data(), qsizetype(out.size()));
}

QString serialDateText(double serial, bool date1904)
{
    // 2958465 is 9999-12-31 in the 1900 system.
    if (!(serial >= 0) || serial >= 2958466)
        return QString();
    // In the 1904 system serial 0 is 1904-01-01, so a time shows that day.
    double days = serial;
    if (date1904)
        days += 1462;
    else if (serial >= 1 && serial < 60)
        days += 1;   // the 1900 system counts a 29 February 1900 that never was
    const auto total = static_cast<long long>(std::llround(days * 86400.0));
    const long long day = total / 86400;
    const int seconds = int(total % 86400);
    char text[20];
    auto two = [](char *p, int v) {
        p[0] = char('0' + v / 10);
        p[1] = char('0' + v % 10);
    };
    auto putTime = [&](char *p) {
        two(p, seconds / 3600);
        p[2] = ':';
        two(p + 3, seconds / 60 % 60);
        p[5] = ':';
        two(p + 6, seconds % 60);
    };
    if (day == 0) {
        putTime(text);
        return QString::fromLatin1(text, 8);
    }
    const QDate date = QDate(1899, 12, 30).addDays(day);
    if (!date.isValid() || day > 2958465)   // after 9999-12-31
        return QString();
    int year = 0, month = 0, dayOfMonth = 0;
    date.getDate(&year, &month, &dayOfMonth);
    two(text, year / 100);
    two(text + 2, year % 100);
    text[4] = '-';
    two(text + 5, month);
    text[7] = '-';
    two(text + 8, dayOfMonth);
    if (seconds == 0)
        return QString::fromLatin1(text, 10);
    text[10] = ' ';
    putTime(text + 11);
    return QString::fromLatin1(text, 19);
}

bool isDateFormatId(int id)
{
    // 14-22 and 45-47 everywhere; 27-36 and 50-58 are the built-in date and
    // time formats of the Chinese (and other East Asian) editions.
    return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47)
        || (id >= 50 && id <= 58);
}

bool isDateFormatCode(std::string_view code)
{
    for (std::size_t i = 0; i < code.size(); ++i) {
        const char c = code[i];
        switch (c) {
        case '"': {
            const auto close = code.find('"', i + 1);
            if (close == std::string_view::npos)
                return false;
            i = close;
            break;
        }
        case '\\':
        case '_':
        case '*':
            ++i;   // the next character is shown as it is
            break;
        case '[': {
            const auto close = code.find(']', i + 1);
            if (close == std::string_view::npos)
                return false;
            // [h], [mm], [ss] are elapsed-time tokens; [Red], [$-804],
            // [>100] are colours, locales and conditions.
            const std::string_view inner = code.substr(i + 1, close - i - 1);
            if (!inner.empty()) {
                const char first = char(inner[0] | 0x20);
                if ((first == 'h' || first == 'm' || first == 's')
                    && inner.find_first_not_of(inner[0] == first ? first : inner[0]) == std::string_view::npos)
                    return true;
            }
            i = close;
            break;
        }
        default: {
            const char lower = char(c | 0x20);
            if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
                if (lower == 'y' || lower == 'm' || lower == 'd' || lower == 'h' || lower == 's')
                    return true;
            }
        }
        }
    }
    return false;
}

} // namespace wssgq::workbook
