// wssgq-xls95 FILE: the texts of sheet 1 of an Excel 5 or 95 workbook, read
// with freexl and written in the form of excel95protocol_p.h on standard
// output. freexl is not safe against crafted files, so the reader runs this
// as a process of its own, within limits, and trusts nothing it says.
#include "excel95protocol_p.h"

#include <freexl.h>

#include <cstdio>
#include <cstring>
#include <string>

using namespace wssgq::workbook::excel95;

namespace {

std::string out(Magic, sizeof Magic);

void put8(std::uint8_t v)
{
    out += char(v);
}

void put16(std::uint16_t v)
{
    put8(std::uint8_t(v));
    put8(std::uint8_t(v >> 8));
}

void put32(std::uint32_t v)
{
    put16(std::uint16_t(v));
    put16(std::uint16_t(v >> 16));
}

bool flush()
{
    const bool ok = std::fwrite(out.data(), 1, out.size(), stdout) == out.size();
    out.clear();
    return ok;
}

int failed(Failure why, std::uint32_t first = 0, std::uint32_t second = 0)
{
    put8(0);
    put8(std::uint8_t(why));
    put32(first);
    put32(second);
    return flush() && std::fflush(stdout) == 0 ? 0 : 1;
}

Failure openFailure(int rc)
{
    switch (rc) {
    case FREEXL_INSUFFICIENT_MEMORY:
        return Failure::OutOfMemory;
    case FREEXL_BIFF_WORKBOOK_NOT_FOUND:
        return Failure::NoWorkbook;
    case FREEXL_UNSUPPORTED_CHARSET:
    case FREEXL_INVALID_CHARACTER:
        return Failure::Charset;
    case FREEXL_CRAFTED_FILE:
        return Failure::Crafted;
    default:
        return Failure::Unreadable;
    }
}

struct Handle {
    const void *xl = nullptr;
    ~Handle()
    {
        if (xl)   // freexl wants a close also after a failed open
            freexl_close(xl);
    }
};

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2)
        return 2;
    Handle h;
    const int rc = freexl_open(argv[1], &h.xl);
    if (rc != FREEXL_OK)
        return failed(openFailure(rc));
    unsigned int sheets = 0;
    if (freexl_get_info(h.xl, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK || sheets == 0)
        return failed(Failure::NoSheet);
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_select_active_worksheet(h.xl, 0) != FREEXL_OK
        || freexl_worksheet_dimensions(h.xl, &rows, &columns) != FREEXL_OK)
        return failed(Failure::SheetUnreadable);
    put8(1);
    for (unsigned int r = 0; r < rows; ++r) {
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue value;
            if (freexl_get_cell_value(h.xl, r, c, &value) != FREEXL_OK) {
                out.assign(Magic, sizeof Magic);   // nothing is written before the end
                return failed(Failure::CellUnreadable, r + 1, c + 1u);
            }
            if (value.type != FREEXL_CELL_TEXT && value.type != FREEXL_CELL_SST_TEXT)
                continue;
            const char *text = value.value.text_value ? value.value.text_value : "";
            const std::size_t length = std::strlen(text);
            put8(TextCell);
            put32(r + 1);
            put16(std::uint16_t(c + 1));
            put32(std::uint32_t(length));
            out.append(text, length);
        }
    }
    put8(End);
    return flush() && std::fflush(stdout) == 0 ? 0 : 1;
}
