#pragma once

#include <QString>

#include <cstdint>
#include <string_view>
#include <vector>

namespace wssgq::workbook {

constexpr int MaxRows = 1048576;
constexpr int MaxColumns = 16384;
// Far above any workbook the import takes; keeps a crafted sheet from
// growing the cell table without end (16 bytes a cell).
constexpr std::size_t MaxCells = 20'000'000;

enum class CellKind : std::uint8_t { Number, DateNumber, Text, Boolean };

struct Cell {
    std::int32_t row;
    std::uint16_t column;
    CellKind kind;
    union {
        double number;        // Number, DateNumber; Boolean as 0 or 1
        std::uint32_t text;   // Text: index into SheetData::strings
    };
};
static_assert(sizeof(Cell) == 16);

// Sheet 1 as read: a sparse table of the cells that hold a value, sorted by
// row and column, one entry a position.
struct SheetData {
    QString path;
    bool date1904 = false;
    std::vector<QString> strings{QString()};   // strings[0] is the empty text
    std::vector<Cell> cells;
    std::vector<std::uint32_t> rowStart;   // cells of row r: [rowStart[r - firstRow], rowStart[r - firstRow + 1])

    int firstRow = 1, lastRow = 0, firstColumn = 1, lastColumn = 0;

    // Sorts the cells (the last one written wins a position) and computes
    // the used range.
    void finish();
    const Cell *find(int row, int column) const;
    QString cellText(const Cell &cell) const;
};

// Number texts of the host's variant-to-text conversion.
QString numberText(double value);
// "yyyy-MM-dd", "yyyy-MM-dd hh:mm:ss" or "hh:mm:ss" for a date serial of the
// workbook's date system; a null string when the serial is not a valid date.
QString serialDateText(double serial, bool date1904);
// Whether a number format shows a date or time.
bool isDateFormatId(int numFmtId);
bool isDateFormatCode(std::string_view code);

} // namespace wssgq::workbook
