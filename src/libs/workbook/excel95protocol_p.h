#pragma once

#include <cstdint>

// What the Excel 95 helper (wssgq-xls95) writes on its standard output, read
// by readXls. Numbers are little-endian.
//
//   the 5 bytes of Magic, then either
//   0x00, one Failure byte, two u32 details     the workbook could not be read
//   0x01, then for each text cell of sheet 1:
//         0x01, row u32, column u16 (both 1-based), length u32, the UTF-8 text
//         and 0x00 at the end.
//
// The helper sends codes, never texts of its own: what the user reads is the
// parent's.
namespace wssgq::workbook::excel95 {

constexpr char Magic[5] = {'W', 'X', '9', '5', '\x01'};

enum class Failure : std::uint8_t {
    Unreadable = 1,
    OutOfMemory,
    NoWorkbook,
    Charset,
    Crafted,
    NoSheet,
    SheetUnreadable,
    CellUnreadable,   // details: row, column
};

enum Tag : std::uint8_t { End = 0, TextCell = 1 };

} // namespace wssgq::workbook::excel95
