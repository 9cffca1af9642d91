#pragma once

#include <QString>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace wssgq::workbook {

constexpr int MaxRows = 1048576;
constexpr int MaxColumns = 16384;

// What one sheet may hold, its cells and the workbook's shared strings
// together: far above any workbook the import takes (a million rows of eight
// columns need about half of each), low enough that a crafted file is
// refused within bounded memory, whatever it claims.
constexpr std::size_t MaxEntries = 20'000'000;
constexpr std::size_t MaxStoredBytes = std::size_t(128) << 20;
// One text of a cell or the shared-string table, in UTF-8 (the office
// application's own limit is 32,767 characters).
constexpr std::size_t MaxTextBytes = std::size_t(1) << 20;

// The entries and bytes one sheet holds, counted by every thread that reads
// a part of it.
class SheetBudget
{
public:
    // Adds to the totals; false once either is past its limit.
    bool add(std::size_t entries, std::size_t bytes);
    // The refusal, after the part after "无法读取文件“…”：".
    QString reason() const;

private:
    std::atomic<std::size_t> m_entries{0};
    std::atomic<std::size_t> m_bytes{0};
};

// One thread's charges on a SheetBudget, published in batches so that the
// threads do not contend for the totals on every cell.
class BudgetAccount
{
public:
    explicit BudgetAccount(SheetBudget &budget) : m_budget(budget) {}
    bool charge(std::size_t entries, std::size_t bytes)
    {
        m_entries += entries;
        m_bytes += bytes;
        return (m_entries < BatchEntries && m_bytes < BatchBytes) || flush();
    }
    bool flush();
    QString reason() const { return m_budget.reason(); }

private:
    static constexpr std::size_t BatchEntries = 65536;
    static constexpr std::size_t BatchBytes = std::size_t(1) << 20;
    SheetBudget &m_budget;
    std::size_t m_entries = 0;
    std::size_t m_bytes = 0;
};

// Bytes in blocks of 1 MiB that never move, so growing never copies what is
// held and never needs twice the memory. A location is the block's index
// and the offset in it, in 32 bits.
class ByteBlocks
{
public:
    static constexpr unsigned BlockBits = 20;
    static constexpr std::size_t BlockSize = std::size_t(1) << BlockBits;

    // Room for n contiguous bytes; sets location. Throws std::bad_alloc past
    // 4 GiB.
    char *append(std::size_t n, std::uint32_t &location);
    const char *at(std::uint32_t location) const
    {
        return m_blocks[location >> BlockBits].get() + (location & (BlockSize - 1));
    }
    // Frees the blocks before the one holding location; they are not read again.
    void releaseBefore(std::uint32_t location);

private:
    std::vector<std::unique_ptr<char[]>> m_blocks;   // null: a slot covered by a larger block
    std::size_t m_used = 0;
    std::size_t m_size = 0;   // of the last block
};

// Texts as UTF-8 in one arena, each stored once as its length and bytes; a
// text is known by its index. No heap object per text.
class TextTable
{
public:
    // With startsWithEmpty, index 0 is the empty text and intern("") gives it.
    explicit TextTable(bool startsWithEmpty = false);
    std::uint32_t add(std::string_view utf8);
    // The index of an equal text added by intern() before, else add().
    std::uint32_t intern(std::string_view utf8);
    std::string_view text(std::uint32_t index) const;
    std::uint32_t size() const { return m_count; }
    // What add() charges for a text: its bytes, length and index entry.
    static std::size_t cost(std::string_view utf8) { return utf8.size() + 8; }

private:
    static constexpr unsigned ChunkBits = 16;
    static constexpr std::uint32_t EmptyText = 0xFFFFFFFFu;
    std::uint32_t &location(std::uint32_t index)
    {
        return m_locations[index >> ChunkBits][index & ((1u << ChunkBits) - 1)];
    }
    std::uint32_t location(std::uint32_t index) const
    {
        return m_locations[index >> ChunkBits][index & ((1u << ChunkBits) - 1)];
    }
    void rehash(std::size_t slotCount);

    ByteBlocks m_bytes;
    std::vector<std::unique_ptr<std::uint32_t[]>> m_locations;   // chunks of 2^ChunkBits
    std::uint32_t m_count = 0;
    std::vector<std::uint32_t> m_slots;   // intern(): index + 1, 0 free
    std::size_t m_interned = 0;
    bool m_startsWithEmpty;
};

enum class CellKind : std::uint8_t { Integer, IntegerDate, Double, DoubleDate, Text, False, True };

// A cell as read back: a number (dates are numbers under a date format), a
// text or a boolean.
struct CellValue {
    CellKind kind = CellKind::Text;
    double number = 0;
    std::string_view text;
};

// Sheet 1 as read: the cells that hold a value, row by row in column order,
// encoded in a byte stream (a cell takes 1 to 11 bytes); a directory gives
// where each row of the used range starts. Texts of cells live in `texts`
// (interned) or, for shared-string cells, in `shared`, the workbook's table.
//
// The readers add cells in file order; cells that come out of order (or twice
// at one position) are set aside and merged by finish(), the last one
// written winning a position.
class SheetData
{
public:
    SheetData();
    ~SheetData();

    QString path;
    bool date1904 = false;
    SheetBudget budget;
    TextTable texts;    // index 0 is the empty text
    TextTable shared;   // filled by whichever thread reads the shared strings

    // Each returns false once the sheet is past its budget (budgetReason()
    // says so). Positions are 1-based and within MaxRows and MaxColumns.
    bool addNumber(int row, int column, double value, bool date);
    bool addBoolean(int row, int column, bool value);
    bool addText(int row, int column, std::string_view utf8);   // interned in texts
    bool addTextIndex(int row, int column, std::uint32_t textIndex);
    bool addShared(int row, int column, std::uint32_t sharedIndex);
    QString budgetReason() const { return m_account.reason(); }

    // Merges what came out of order and computes the used range; false with
    // reason set when a cell refers to a shared string the table lacks or the
    // sheet is past its budget.
    bool finish(QString &reason);

    int firstRow = 1, lastRow = 0, firstColumn = 1, lastColumn = 0;

    bool find(int row, int column, CellValue &value) const;
    QString cellText(const CellValue &value) const;
    // Calls visit(column, value) for each cell of the row, in column order.
    template<typename Visit>
    void forEachCell(int row, Visit &&visit) const;

private:
    struct Pending;   // a cell that came out of order
    struct Payload {
        CellKind kind;
        std::uint64_t bits;   // the integer (zigzag), the double's bits or the text reference
    };
    class RowCursor;

    bool add(int row, int column, Payload payload);
    void encode(int column, Payload payload);
    void flushRow();
    void mergePending();
    std::uint32_t rowLocation(int row) const;
    CellValue value(const Payload &payload) const;

    BudgetAccount m_account;
    ByteBlocks m_stream;
    std::vector<std::uint32_t> m_rows;   // location of row m_firstRow + i; NoRow when empty
    int m_firstRow = 0;
    int m_minColumn = MaxColumns + 1, m_maxColumn = 0;
    std::vector<Pending> m_pending;
    // The row being encoded; m_lastColumn is its last cell's column.
    int m_row = 0;
    int m_lastColumn = 0;
    int m_groupColumn = 0;   // the column the next cell's distance counts from
    std::uint32_t m_rowCells = 0;
    std::string m_rowBytes;
    std::vector<std::pair<std::uint16_t, std::uint32_t>> m_checkpoints;   // column, offset
    // A shared-string reference beyond the table is only known once both are read.
    std::int64_t m_maxShared = -1;
    int m_maxSharedRow = 0, m_maxSharedColumn = 0;
};

// Reads the cells of one row from its place in the stream.
class SheetData::RowCursor
{
public:
    // Every Checkpoint-th cell of a row starts a group whose column is
    // written in full, and the row's head lists where the groups start, so
    // that a cell of a long row is found without decoding the whole row.
    static constexpr std::uint32_t Checkpoint = 16;

    explicit RowCursor(const char *row);
    // Moves to the group holding column (when the row has groups).
    void seek(int column);
    bool next(int &column, Payload &payload);

private:
    const char *m_cells;   // after the head
    const char *m_p;
    std::uint32_t m_count;
    std::uint32_t m_remaining;
    std::uint32_t m_groups;
    const char *m_table;
    int m_column = 0;
    std::uint32_t m_inGroup = 0;
};

template<typename Visit>
void SheetData::forEachCell(int row, Visit &&visit) const
{
    const std::uint32_t location = rowLocation(row);
    if (location == 0xFFFFFFFFu)
        return;
    RowCursor cursor(m_stream.at(location));
    int column = 0;
    Payload payload;
    while (cursor.next(column, payload))
        visit(column, value(payload));
}

// Number texts of the host's variant-to-text conversion.
QString numberText(double value);
// "yyyy-MM-dd", "yyyy-MM-dd hh:mm:ss" or "hh:mm:ss" for a date serial of the
// workbook's date system; a null string when the serial is not a valid date.
QString serialDateText(double serial, bool date1904);
// Whether a number format shows a date or time.
bool isDateFormatId(int numFmtId);
bool isDateFormatCode(std::string_view code);

} // namespace wssgq::workbook
