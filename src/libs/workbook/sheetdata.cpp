/*
 * Stores a sheet's cells as compact row records in byte blocks and turns them back into values and
 * display text. Cells added in ascending order are encoded into the current row, which flushRow()
 * moves to the stream; those arriving out of order are set aside, and finish() merges them in.
 * finish() must run before find(), as it writes out the last row and sets the range that lookups
 * rely on. Texts live in tables and cells hold their indexes. Entries and bytes are charged to a
 * budget while the cells are added, so an oversized sheet is refused early.
 */
#include "sheetdata_p.h"

#include "readers_p.h"

#include <QDate>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <new>

namespace wssgq::workbook {

namespace {

constexpr std::uint32_t NoRow = 0xFFFFFFFFu;

// The length has to be known beforehand because space in a ByteBlocks is reserved in one piece.
inline std::size_t varintSize(std::uint64_t v)
{
    std::size_t n = 1;
    while (v >= 0x80) {
        v >>= 7;
        ++n;
    }
    return n;
}

// Seven bits a byte, lowest first, with the top bit set while more follow: 300 becomes 0xAC 0x02.
inline char *putVarint(char *p, std::uint64_t v)
{
    while (v >= 0x80) {
        *p++ = char(v | 0x80);
        v >>= 7;
    }
    *p++ = char(v);
    return p;
}

inline void appendVarint(std::string &out, std::uint64_t v)
{
    while (v >= 0x80) {
        out += char(v | 0x80);
        v >>= 7;
    }
    out += char(v);
}

// Only for bytes this file wrote itself.
inline std::uint64_t getVarint(const char *&p)
{
    std::uint64_t v = 0;
    for (unsigned shift = 0;; shift += 7) {
        const auto byte = std::uint8_t(*p++);
        v |= std::uint64_t(byte & 0x7F) << shift;
        if (byte < 0x80)
            return v;
    }
}

// Copied rather than cast, since records start at any byte and the address may be unaligned.
inline std::uint16_t get16(const char *p)
{
    std::uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

inline std::uint32_t get32(const char *p)
{
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

} // namespace

// ---- budget

bool SheetBudget::add(std::size_t entries, std::size_t bytes)
{
    const std::size_t e = m_entries.fetch_add(entries, std::memory_order_relaxed) + entries;
    const std::size_t b = m_bytes.fetch_add(bytes, std::memory_order_relaxed) + bytes;
    return e <= MaxEntries && b <= MaxStoredBytes;
}

QString SheetBudget::reason() const
{
    if (m_entries.load(std::memory_order_relaxed) > MaxEntries)
        return QStringLiteral("工作表的单元格和共享字符串过多（超过%1个），可能是恶意构造的文件").arg(MaxEntries);
    return QStringLiteral("工作表的单元格和共享字符串过大（超过%1MB），可能是恶意构造的文件").arg(MaxStoredBytes >> 20);
}

// Moves the locally gathered counts to the shared budget and clears them, so nothing is counted
// twice.
bool BudgetAccount::flush()
{
    const bool ok = m_budget.add(m_entries, m_bytes);
    m_entries = m_bytes = 0;
    return ok;
}

// ---- blocks

char *ByteBlocks::append(std::size_t n, std::uint32_t &location)
{
    if (!m_blocks.empty() && m_used + n <= m_size) {
        location = std::uint32_t((m_blocks.size() - 1) << BlockBits) | std::uint32_t(m_used);
        char *p = m_blocks.back().get() + m_used;
        m_used += n;
        return p;
    }
    // A text longer than a block gets a block of its own, covering as many
    // slots of the location space; nothing else goes into it.
    const std::size_t size = std::max(BlockSize, n);
    const std::size_t slotCount = (size + BlockSize - 1) / BlockSize;
    if (m_blocks.size() + slotCount > (std::size_t(1) << (32 - BlockBits)))
        throw std::bad_alloc();
    const std::size_t first = m_blocks.size();
    m_blocks.push_back(std::unique_ptr<char[]>(new char[size]));   // not zeroed: pages are touched as they fill
    // Empty slots keep later block numbers in step with the location space that the long block
    // covers.
    for (std::size_t i = 1; i < slotCount; ++i)
        m_blocks.emplace_back();
    location = std::uint32_t(first << BlockBits);
    // Zero for both makes the next request open a new block instead of writing to the empty slot
    // at the back.
    m_used = size > BlockSize ? 0 : n;
    m_size = size > BlockSize ? 0 : size;
    return m_blocks[first].get();
}

// Frees the blocks before the one holding location but keeps their slots, so locations in later
// blocks stay valid.
void ByteBlocks::releaseBefore(std::uint32_t location)
{
    const std::size_t block = location >> BlockBits;
    for (std::size_t i = 0; i < block && i < m_blocks.size(); ++i)
        m_blocks[i].reset();
}

// ---- texts

TextTable::TextTable(bool startsWithEmpty)
    : m_startsWithEmpty(startsWithEmpty)
{
    if (startsWithEmpty)
        add(std::string_view());
}

// Stores the text behind its length, without looking for an equal one, and returns its index.
// Indexes count up from 0 in the order of the calls.
std::uint32_t TextTable::add(std::string_view utf8)
{
    // intern() keeps index + 1 in 32 bits with 0 for a free slot, so the highest indexes can't be
    // used.
    if (m_count == 0xFFFFFFFEu)
        throw std::bad_alloc();
    // Locations grow by whole chunks; those already written stay where they are.
    if ((m_count >> ChunkBits) == m_locations.size())
        m_locations.push_back(std::unique_ptr<std::uint32_t[]>(new std::uint32_t[std::size_t(1) << ChunkBits]));
    std::uint32_t at = EmptyText;
    if (!utf8.empty()) {
        char *p = m_bytes.append(varintSize(utf8.size()) + utf8.size(), at);
        p = putVarint(p, utf8.size());
        std::memcpy(p, utf8.data(), utf8.size());
    }
    location(m_count) = at;
    return m_count++;
}

// The view points into the table's own blocks and holds as long as these do.
std::string_view TextTable::text(std::uint32_t index) const
{
    const std::uint32_t at = location(index);
    if (at == EmptyText)
        return {};
    const char *p = m_bytes.at(at);
    const std::size_t n = std::size_t(getVarint(p));
    return {p, n};
}

// slotCount must be a power of two, because the mask replaces a modulo. Hashes aren't stored, so
// each one is computed again from its text.
void TextTable::rehash(std::size_t slotCount)
{
    std::vector<std::uint32_t> fresh(slotCount, 0);
    const std::size_t mask = slotCount - 1;
    for (const std::uint32_t entry : m_slots) {
        if (!entry)
            continue;
        std::size_t h = std::hash<std::string_view>()(text(entry - 1)) & mask;
        while (fresh[h])
            h = (h + 1) & mask;
        fresh[h] = entry;
    }
    m_slots = std::move(fresh);
}

// Returns the index of an equal text or adds a new one. The slots form an open hash table with
// linear probing; a slot holds index + 1, and 0 marks it free.
std::uint32_t TextTable::intern(std::string_view utf8)
{
    if (utf8.empty() && m_startsWithEmpty)
        return 0;
    // At most 4 Mi slots (16 MiB): past two million distinct texts, new
    // ones are stored without looking for an equal one.
    constexpr std::size_t MaxSlots = std::size_t(1) << 22;
    // Growing at half full keeps probe runs short: the first 1024 slots become 2048 once 512 texts
    // are in.
    if (m_slots.empty())
        rehash(1024);
    else if (m_interned * 2 >= m_slots.size() && m_slots.size() < MaxSlots)
        rehash(m_slots.size() * 2);
    const std::size_t mask = m_slots.size() - 1;
    std::size_t h = std::hash<std::string_view>()(utf8) & mask;
    while (const std::uint32_t entry = m_slots[h]) {
        if (text(entry - 1) == utf8)
            return entry - 1;
        h = (h + 1) & mask;
    }
    const std::uint32_t index = add(utf8);
    // At the largest size the table is left half empty. The probe loop above needs a free slot to
    // end on when a text is new.
    if (m_interned * 2 < m_slots.size()) {
        m_slots[h] = index + 1;
        ++m_interned;
    }
    return index;
}

// ---- cells
//
// A row: the number of its cells (varint); when there are more than
// Checkpoint, the start of every group after the first (column u16, offset
// u32 from the first cell); then the cells. A cell: one byte holding the
// kind (3 bits) and the column's distance from the previous cell of its
// group (5 bits, 0 when it follows as a varint; the first cell of a group
// counts from column 0), then the value: a zigzag varint for integers, 8
// bytes for other numbers, a varint for texts (index * 2, + 1 for a shared
// string), nothing for booleans.

struct SheetData::Pending {
    std::int32_t row;
    std::uint16_t column;
    CellKind kind;
    std::uint64_t bits;
};

// The table holds 6 bytes for each group after the first. With twice Checkpoint plus one cells
// there are two such entries, and the cells start 12 bytes after the count.
SheetData::RowCursor::RowCursor(const char *row)
{
    const char *p = row;
    m_count = m_remaining = std::uint32_t(getVarint(p));
    m_groups = m_remaining > Checkpoint ? (m_remaining - 1) / Checkpoint : 0;
    m_table = p;
    m_cells = m_p = p + 6 * std::size_t(m_groups);
}

// Jumps close to column by a binary search in the group table, so that find() decodes little more
// than one group. Call it on a fresh cursor: when the first group is the right one, it leaves the
// position as it is.
void SheetData::RowCursor::seek(int column)
{
    // The last group starting at or before column.
    std::uint32_t lo = 0, hi = m_groups;
    while (lo < hi) {
        const std::uint32_t mid = (lo + hi) / 2;
        if (get16(m_table + 6 * std::size_t(mid)) <= column)
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo == 0)
        return;
    const std::uint32_t group = lo;   // groups after the first are numbered from 1
    m_p = m_cells + get32(m_table + 6 * std::size_t(group - 1) + 2);
    m_remaining = m_count - group * Checkpoint;
    m_column = 0;
    m_inGroup = 0;
}

bool SheetData::RowCursor::next(int &column, Payload &payload)
{
    if (m_remaining == 0)
        return false;
    // encode() restarts the column count at the same places, which is what lets seek() begin at a
    // group without the cells before it.
    if (m_inGroup == Checkpoint) {
        m_inGroup = 0;
        m_column = 0;
    }
    --m_remaining;
    ++m_inGroup;
    const auto head = std::uint8_t(*m_p++);
    payload.kind = CellKind(head & 7);
    const unsigned delta = head >> 3;
    // Columns start at 1 and rise within a row, so a real distance is at least 1 and 0 is free to
    // announce a varint.
    m_column += delta ? int(delta) : int(getVarint(m_p));
    column = m_column;
    switch (payload.kind) {
    case CellKind::Integer:
    case CellKind::IntegerDate:
    case CellKind::Text:
        payload.bits = getVarint(m_p);
        break;
    case CellKind::Double:
    case CellKind::DoubleDate:
        std::memcpy(&payload.bits, m_p, 8);
        m_p += 8;
        break;
    default:
        payload.bits = 0;
    }
    return true;
}

SheetData::SheetData()
    : texts(true), m_account(budget)
{
}

SheetData::~SheetData() = default;

// NaN and the infinities fail the test for whole numbers and are kept as 8 raw bytes.
bool SheetData::addNumber(int row, int column, double value, bool date)
{
    Payload payload;
    // Whole numbers within 2^53 are exact as integers.
    if (value == std::trunc(value) && std::fabs(value) < 9007199254740992.0) {
        const auto v = static_cast<std::int64_t>(value);
        payload.kind = date ? CellKind::IntegerDate : CellKind::Integer;
        // Zigzag puts the sign in the lowest bit so that small negative numbers stay short: -3
        // becomes 5, 3 becomes 6.
        payload.bits = (std::uint64_t(v) << 1) ^ std::uint64_t(v >> 63);
    } else {
        payload.kind = date ? CellKind::DoubleDate : CellKind::Double;
        std::memcpy(&payload.bits, &value, 8);
    }
    return add(row, column, payload);
}

bool SheetData::addBoolean(int row, int column, bool value)
{
    return add(row, column, {value ? CellKind::True : CellKind::False, 0});
}

// The bytes of a text are charged when it is new to the table; a repeated one costs its cell
// alone.
bool SheetData::addText(int row, int column, std::string_view utf8)
{
    const std::uint32_t before = texts.size();
    const std::uint32_t index = texts.intern(utf8);
    if (texts.size() != before && !m_account.charge(0, TextTable::cost(utf8)))
        return false;
    return addTextIndex(row, column, index);
}

bool SheetData::addTextIndex(int row, int column, std::uint32_t textIndex)
{
    return add(row, column, {CellKind::Text, std::uint64_t(textIndex) << 1});
}

// The index isn't checked here, so cells can be added before the shared strings. The highest index
// and its first cell are remembered, and finish() tests that one for all of them.
bool SheetData::addShared(int row, int column, std::uint32_t sharedIndex)
{
    if (std::int64_t(sharedIndex) > m_maxShared) {
        m_maxShared = sharedIndex;
        m_maxSharedRow = row;
        m_maxSharedColumn = column;
    }
    return add(row, column, {CellKind::Text, (std::uint64_t(sharedIndex) << 1) | 1});
}

// Takes the fast path while rows ascend and columns ascend within a row. A cell at or before the
// last position is set aside, since a finished record can't be changed. This includes a second
// value for the same cell, which later replaces the first. False means the budget is used up.
bool SheetData::add(int row, int column, Payload payload)
{
    m_minColumn = std::min(m_minColumn, column);
    m_maxColumn = std::max(m_maxColumn, column);
    if (row < m_row || (row == m_row && column <= m_lastColumn)) {
        // Sorted with a buffer as large again by finish().
        m_pending.push_back({row, std::uint16_t(column), payload.kind, payload.bits});
        return m_account.charge(1, 2 * sizeof(Pending));
    }
    if (row != m_row) {
        flushRow();
        m_row = row;
    }
    m_lastColumn = column;
    const std::size_t before = m_rowBytes.size();
    encode(column, payload);
    return m_account.charge(1, m_rowBytes.size() - before);
}

// Appends one cell to the row being built. Columns must ascend, or the distance would wrap around.
void SheetData::encode(int column, Payload payload)
{
    if (m_rowCells % RowCursor::Checkpoint == 0) {
        // The first group needs no table entry, as it starts at offset 0.
        if (m_rowCells > 0)
            m_checkpoints.emplace_back(std::uint16_t(column), std::uint32_t(m_rowBytes.size()));
        m_groupColumn = 0;
    }
    ++m_rowCells;
    const unsigned delta = unsigned(column - m_groupColumn);
    m_groupColumn = column;
    // A distance of 2 fits in the upper five bits; one of 40 leaves them 0 and follows as a
    // varint.
    m_rowBytes += char(unsigned(payload.kind) | (delta < 32 ? delta << 3 : 0));
    if (delta >= 32)
        appendVarint(m_rowBytes, delta);
    switch (payload.kind) {
    case CellKind::Integer:
    case CellKind::IntegerDate:
    case CellKind::Text:
        appendVarint(m_rowBytes, payload.bits);
        break;
    case CellKind::Double:
    case CellKind::DoubleDate:
        m_rowBytes.append(reinterpret_cast<const char *>(&payload.bits), 8);
        break;
    default:
        break;
    }
}

// Writes the current row as one record and clears the row's buffers. Does nothing when the row has
// no cells, so finish() can call it on an empty sheet.
void SheetData::flushRow()
{
    if (m_rowCells == 0)
        return;
    const std::size_t head = varintSize(m_rowCells) + 6 * m_checkpoints.size();
    std::uint32_t at = 0;
    char *p = m_stream.append(head + m_rowBytes.size(), at);
    p = putVarint(p, m_rowCells);
    for (const auto &[column, offset] : m_checkpoints) {
        std::memcpy(p, &column, 2);
        std::memcpy(p + 2, &offset, 4);
        p += 6;
    }
    std::memcpy(p, m_rowBytes.data(), m_rowBytes.size());
    if (m_rows.empty())
        m_firstRow = m_row;
    const std::size_t index = std::size_t(m_row - m_firstRow);
    // Rows that were skipped get NoRow: after a first row 3, row 7 has index 4 and the three
    // entries between them stay empty.
    m_rows.resize(index + 1, NoRow);
    m_rows[index] = at;
    // The cells were charged as they came, so the group table is what remains. The result can be
    // dropped here because a budget once exceeded makes the flush in finish() fail.
    m_account.charge(0, 6 * m_checkpoints.size());
    m_rowCells = 0;
    m_rowBytes.clear();
    m_checkpoints.clear();
}

// Re-encodes the stream with the cells set aside merged in, freeing the old
// stream as it goes.
void SheetData::mergePending()
{
    // The sort must be stable: of several cells at one position the one added last has to stay
    // last, as it is the one that wins.
    std::stable_sort(m_pending.begin(), m_pending.end(), [](const Pending &a, const Pending &b) {
        return a.row != b.row ? a.row < b.row : a.column < b.column;
    });
    ByteBlocks old = std::move(m_stream);
    m_stream = ByteBlocks();
    const std::vector<std::uint32_t> oldRows = std::move(m_rows);
    m_rows.clear();
    const int oldFirst = m_firstRow;
    m_row = 0;

    std::vector<std::pair<int, Payload>> cells, merged;
    std::size_t next = 0;   // into m_pending
    std::size_t oldIndex = 0;
    for (;;) {
        while (oldIndex < oldRows.size() && oldRows[oldIndex] == NoRow)
            ++oldIndex;
        const bool haveOld = oldIndex < oldRows.size();
        const bool havePending = next < m_pending.size();
        if (!haveOld && !havePending)
            break;
        // With the old rows used up, a number past the last possible row lets the pending row win
        // the minimum.
        const int oldRow = haveOld ? oldFirst + int(oldIndex) : MaxRows + 1;
        const int row = havePending ? std::min(oldRow, int(m_pending[next].row)) : oldRow;
        cells.clear();
        if (row == oldRow) {
            RowCursor cursor(old.at(oldRows[oldIndex]));
            int column = 0;
            Payload payload;
            while (cursor.next(column, payload))
                cells.emplace_back(column, payload);
            // Earlier blocks are no longer needed, as this row is already decoded into cells and
            // the old rows lie in ascending order.
            old.releaseBefore(oldRows[oldIndex]);
            ++oldIndex;
        }
        // The row's cells set aside, in order; each wins over the stream's
        // and over those before it at its position.
        std::size_t at = 0;
        merged.clear();
        for (; next < m_pending.size() && m_pending[next].row == row; ++next) {
            const Pending &p = m_pending[next];
            // With columns 1 and 3 in the stream and 2 and 3 set aside, the row becomes 1, 2, 3,
            // the last with the pending value.
            while (at < cells.size() && cells[at].first < p.column)
                merged.push_back(cells[at++]);
            if (at < cells.size() && cells[at].first == p.column)
                ++at;
            const Payload payload{p.kind, p.bits};
            if (!merged.empty() && merged.back().first == p.column)
                merged.back().second = payload;
            else
                merged.emplace_back(p.column, payload);
        }
        merged.insert(merged.end(), cells.begin() + std::ptrdiff_t(at), cells.end());
        // Set directly because encode() and flushRow() are used without add(); flushRow() files
        // the record under m_row.
        m_row = row;
        for (const auto &[column, payload] : merged)
            encode(column, payload);
        flushRow();
    }
    std::vector<Pending>().swap(m_pending);
}

// Ends the loading; false with reason when the budget or a shared string index is out of bounds.
// The last row has to be flushed first, since mergePending() reads rows from the stream alone.
bool SheetData::finish(QString &reason)
{
    flushRow();
    if (!m_pending.empty())
        mergePending();
    if (!m_account.flush()) {
        reason = m_account.reason();
        return false;
    }
    if (m_maxShared >= std::int64_t(shared.size())) {
        reason = corruptReason(QStringLiteral("单元格%1引用了不存在的共享字符串").arg(cellName(m_maxSharedRow, m_maxSharedColumn)));
        return false;
    }
    m_rows.shrink_to_fit();
    if (m_rows.empty()) {
        // An empty sheet gets a last row before its first, so rowLocation() refuses every row.
        firstRow = firstColumn = 1;
        lastRow = lastColumn = 0;
        return true;
    }
    firstRow = m_firstRow;
    lastRow = m_firstRow + int(m_rows.size()) - 1;
    firstColumn = m_minColumn;
    lastColumn = m_maxColumn;
    return true;
}

std::uint32_t SheetData::rowLocation(int row) const
{
    if (row < firstRow || row > lastRow)
        return NoRow;
    return m_rows[std::size_t(row - firstRow)];
}

// Undoes the encoding of addNumber() and add(): an integer payload of 5 gives 2 ^ -1, which is -3.
// For texts the lowest bit picks the table, and the view returned points into it.
CellValue SheetData::value(const Payload &payload) const
{
    CellValue value;
    value.kind = payload.kind;
    switch (payload.kind) {
    case CellKind::Integer:
    case CellKind::IntegerDate:
        value.number = double(std::int64_t(payload.bits >> 1) ^ -std::int64_t(payload.bits & 1));
        break;
    case CellKind::Double:
    case CellKind::DoubleDate:
        std::memcpy(&value.number, &payload.bits, 8);
        break;
    case CellKind::Text:
        value.text = (payload.bits & 1) ? shared.text(std::uint32_t(payload.bits >> 1))
                                        : texts.text(std::uint32_t(payload.bits >> 1));
        break;
    default:
        break;
    }
    return value;
}

bool SheetData::find(int row, int column, CellValue &found) const
{
    const std::uint32_t at = rowLocation(row);
    if (at == NoRow)
        return false;
    RowCursor cursor(m_stream.at(at));
    cursor.seek(column);
    int c = 0;
    Payload payload;
    while (cursor.next(c, payload)) {
        if (c == column) {
            found = value(payload);
            return true;
        }
        // Columns ascend, so once past the wanted one it can't follow.
        if (c > column)
            return false;
    }
    return false;
}

QString SheetData::cellText(const CellValue &value) const
{
    switch (value.kind) {
    case CellKind::Integer:
    case CellKind::Double:
        return numberText(value.number);
    case CellKind::IntegerDate:
    case CellKind::DoubleDate: {
        const QString date = serialDateText(value.number, date1904);
        // A number in a date format that has no date, such as a negative one, is shown as a plain
        // number.
        return date.isNull() ? numberText(value.number) : date;
    }
    case CellKind::Text:
        return QString::fromUtf8(value.text.data(), qsizetype(value.text.size()));
    case CellKind::False:
        return QStringLiteral("False");
    case CellKind::True:
        return QStringLiteral("True");
    }
    return QString();
}

// Formats a number with at most 15 significant digits. It takes digits and exponent from the
// scientific form and places the point itself: 1234.5 gives digits 12345 and exponent 3, so four
// digits go before the point. 0.1 + 0.2 needs 17 digits, is rounded to 15 and prints as 0.3.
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
        // Counts the characters before the e without the sign and, when there is more than one
        // digit, without the point.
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
    // from_chars accepts a minus but no plus, so the plus is stepped over.
    std::from_chars(s.data() + e + (s[e + 1] == '+' ? 2 : 1), s.data() + s.size(), exponent);
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();

    std::string out;
    if (negative)
        out += '-';
    const int n = int(digits.size());
    // 1e15 prints as 1E15 and 0.00001 as 1E-5, while 0.00012 with exponent -4 still becomes
    // 0.00012.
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
        // Reached when rounding to 15 digits leaves no fraction: 99999999999999.99 becomes digit 1
        // with exponent 14, padded with 14 zeros.
        out += digits;
        out.append(std::size_t(exponent + 1 - n), '0');
    } else {
        out.append(digits, 0, std::size_t(exponent + 1));
        out += '.';
        out.append(digits, std::size_t(exponent + 1));
    }
    return QString::fromLatin1(out.data(), qsizetype(out.size()));
}

// Turns a serial into a date, a time or both; a null string means there is no such date. In the
// 1900 system 45000.5 gives 2023-03-15 12:00:00, and 0.5 gives 12:00:00 alone.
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
    // Rounding the whole value to seconds before splitting it lets a carry reach the minutes,
    // hours and day.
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
    // Counting from 1899-12-30 makes serial 61 fall on 1900-03-01; the added day above makes
    // serial 1 1900-01-01.
    const QDate date = QDate(1899, 12, 30).addDays(day);
    // The 1904 shift or the rounding can still push a serial past the limit tested at the start.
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

// Tells whether a number format shows a date or time: true at the first y, m, d, h or s that isn't
// literal text or part of a bracketed colour, locale or condition. So yyyy-mm-dd is one, while
// 0.00E+00 and a number followed by a quoted "days" are not. A quote or bracket left open gives
// false.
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
                // Setting bit 0x20 turns an ASCII capital into its small letter. The rest must
                // repeat the first character, so [mm] counts as elapsed time while [Magenta] is
                // skipped.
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
