/*
 * Reads cells in two passes over one in-memory stream. readBiff opens the container, checks the
 * opening record and version, and passes the stream to BiffReader. There readGlobals has to
 * succeed before readSheet, because the cells depend on the sheet offset, date flags and shared
 * strings it collects. RecordReader hands out records as pointers into the stream, and
 * SegmentReader joins those that continue in later records. Cells go into SheetData with positions
 * counted from 1, and BiffReader sets the reason whenever it returns false.
 */
#include "cfb_p.h"
#include "readers_p.h"


#include <cstring>
#include <unordered_map>
#include <utility>
#include <vector>

// The .xls (BIFF8, Excel 97 and later) reader: the Workbook stream of the
// compound file, its globals (date system, number formats, cell formats,
// shared strings, sheet list) and the cell records of the first sheet,
// formulas by their cached result.

namespace wssgq::workbook {

namespace {

// The record types acted on below; the reading loops pass over other types by their length.
enum : quint16 {
    RecFormula = 0x0006,
    RecEof = 0x000A,
    RecDateMode = 0x0022,
    RecFilePass = 0x002F,
    RecContinue = 0x003C,
    RecBoundSheet = 0x0085,
    RecMulRk = 0x00BD,
    RecRString = 0x00D6,
    RecXf = 0x00E0,
    RecSst = 0x00FC,
    RecLabelSst = 0x00FD,
    RecNumber = 0x0203,
    RecLabel = 0x0204,
    RecBoolErr = 0x0205,
    RecString = 0x0207,
    RecRk = 0x027E,
    RecFormat = 0x041E,
    RecBof = 0x0809,
};

// Bytes go through quint8 because char may be signed, and 0x80 would otherwise extend into the
// high byte. The caller has to make sure both bytes exist.
inline quint16 u16(const char *p)
{
    return quint16(quint8(p[0]) | quint8(p[1]) << 8);
}

inline quint32 u32(const char *p)
{
    return quint32(quint8(p[0])) | quint32(quint8(p[1])) << 8 | quint32(quint8(p[2])) << 16
        | quint32(quint8(p[3])) << 24;
}

inline double f64(const char *p)
{
    double d;
    std::memcpy(&d, p, 8);   // the file is little-endian, as are our targets
    return d;
}

// Unpacks a number squeezed into 32 bits. Bit 1 marks a signed 30-bit integer; without it the
// upper 30 bits are the top of a double whose remaining bits are zero. Bit 0 asks for division by
// 100. For example 49383 is 12345 * 4 + 3, so both bits are set and the value is 123.45.
double rkValue(quint32 rk)
{
    double v;
    if (rk & 2) {
        // The cast to signed makes the shift keep the sign of negative integers.
        v = double(qint32(rk) >> 2);
    } else {
        const quint64 bits = quint64(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&v, &bits, 8);
    }
    return (rk & 1) ? v / 100 : v;
}

QString errorText(quint8 code)
{
    switch (code) {
    case 0x00: return QStringLiteral("#NULL!");
    case 0x07: return QStringLiteral("#DIV/0!");
    case 0x0F: return QStringLiteral("#VALUE!");
    case 0x17: return QStringLiteral("#REF!");
    case 0x1D: return QStringLiteral("#NAME?");
    case 0x24: return QStringLiteral("#NUM!");
    case 0x2A: return QStringLiteral("#N/A");
    // An unlisted code still shows as an error text, so the cell does not vanish.
    default: return QStringLiteral("#N/A");
    }
}

// data points into the stream and owns nothing, so a record is valid only as long as that byte
// array stays unchanged.
struct Record {
    quint16 type = 0;
    const char *data = nullptr;
    qsizetype size = 0;
};

// Walks the records of the stream from an offset; every length is checked.
class RecordReader
{
public:
    // Keeps a reference to the stream, which has to outlive the reader.
    RecordReader(const QByteArray &stream, qsizetype pos) : m_stream(stream), m_pos(pos) {}
    // false at the end of the stream or on a record running past it (broken()).
    bool next(Record &r)
    {
        if (m_pos + 4 > m_stream.size()) {
            // Ending exactly at the last byte is a normal end; one to three leftover bytes are a
            // header cut short.
            m_broken = m_pos != m_stream.size();
            return false;
        }
        const char *p = m_stream.constData() + m_pos;
        r.type = u16(p);
        r.size = u16(p + 2);
        // When this fails, r already has the new type and size but not the data. readBiff still
        // looks at the type in that case.
        if (m_pos + 4 + r.size > m_stream.size()) {
            m_broken = true;
            return false;
        }
        r.data = p + 4;
        m_pos += 4 + r.size;
        return true;
    }
    // Leaves the position alone, so a record that is not wanted remains for the next call of
    // next(). Only the header is checked, and next() may still fail on the body.
    bool peekType(quint16 &type) const
    {
        if (m_pos + 4 > m_stream.size())
            return false;
        type = u16(m_stream.constData() + m_pos);
        return true;
    }
    bool broken() const { return m_broken; }

private:
    const QByteArray &m_stream;
    qsizetype m_pos;
    bool m_broken = false;
};

// Reads across a record and the CONTINUE records after it. A string's
// characters may break at a record boundary, where a new flags byte says
// whether the rest is one or two bytes a character.
class SegmentReader
{
public:
    void add(const char *data, qsizetype size) { m_segments.push_back({data, size}); }

    // Gives a pointer into the segment, not a copy, so the n bytes have to lie in one piece.
    // Asking for 0 bytes at the very end succeeds and leaves out untouched.
    bool bytes(qsizetype n, const char **out = nullptr)
    {
        // Fixed-size fields never straddle a boundary in files the office
        // application writes; refuse rather than guess when they do.
        if (!settle() || m_pos + n > m_segments[m_index].second)
            return n == 0;
        if (out)
            *out = m_segments[m_index].first + m_pos;
        m_pos += n;
        return true;
    }
    // Unlike bytes(), this may cross segment boundaries, and it expects no flags byte there. It
    // suits the data behind a string's characters, not the characters themselves.
    bool skip(qsizetype n)
    {
        while (n > 0) {
            if (!settle())
                return false;
            const qsizetype step = std::min(n, m_segments[m_index].second - m_pos);
            m_pos += step;
            n -= step;
        }
        return true;
    }
    // XLUnicodeRichExtendedString (SST, LABEL, STRING, FORMAT all start so).
    bool string(QString &out)
    {
        const char *p;
        if (!bytes(3, &p))
            return false;
        const quint16 count = u16(p);
        const quint8 flags = quint8(p[2]);
        quint16 runs = 0;
        quint32 ext = 0;
        // The two optional counts come before the characters, run count first, but the data they
        // describe comes after them. Both are kept until the end, where that data is skipped.
        if (flags & 0x08) {
            if (!bytes(2, &p))
                return false;
            runs = u16(p);
        }
        if (flags & 0x04) {
            if (!bytes(4, &p))
                return false;
            ext = u32(p);
        }
        bool wide = flags & 0x01;
        out.clear();
        out.reserve(count);
        for (quint16 i = 0; i < count; ++i) {
            // The boundary is handled here and not by settle(), which would step over it without
            // reading the new flags byte. If 6 of 10 characters fit, the next segment starts with
            // that byte and the remaining 4 follow from position 1, possibly in the other width.
            if (m_pos == m_segments[m_index].second) {
                if (m_index + 1 >= m_segments.size())
                    return false;
                ++m_index;
                m_pos = 0;
                if (m_segments[m_index].second < 1)
                    return false;
                wide = quint8(m_segments[m_index].first[0]) & 0x01;
                m_pos = 1;
            }
            const qsizetype width = wide ? 2 : 1;
            if (m_pos + width > m_segments[m_index].second)
                return false;
            const char *c = m_segments[m_index].first + m_pos;
            // A one-byte character is the low half of a UTF-16 unit whose high byte is zero.
            out += QChar(char16_t(wide ? u16(c) : quint8(c[0])));
            m_pos += width;
        }
        // Each formatting run takes 4 bytes. Skipping them and the extended data leaves the
        // position at the next string, which the shared string table depends on.
        return skip(qsizetype(runs) * 4) && skip(qsizetype(ext));
    }

private:
    // Moves past used-up and empty segments to the next unread byte. False means none is left; the
    // position then stays at the end of the last segment.
    bool settle()
    {
        while (m_index < m_segments.size() && m_pos == m_segments[m_index].second) {
            if (m_index + 1 >= m_segments.size())
                return false;
            ++m_index;
            m_pos = 0;
        }
        return m_index < m_segments.size();
    }

    std::vector<std::pair<const char *, qsizetype>> m_segments;
    std::size_t m_index = 0;
    qsizetype m_pos = 0;
};

class BiffReader
{
public:
    BiffReader(const QByteArray &stream, SheetData &data, QString &reason, bool biff5)
        : m_stream(stream), m_data(data), m_reason(reason), m_biff5(biff5)
    {
    }
    bool read() { return readGlobals() && readSheet(); }

private:
    bool fail(const QString &detail)
    {
        m_reason = corruptReason(detail);
        return false;
    }
    bool readGlobals();
    bool readSheet();
    SegmentReader withContinues(RecordReader &records, const Record &first);
    bool checkColumn(quint16 column);
    // Adding to SheetData fails when the budget is exhausted, so the reason is taken from there.
    bool added(bool ok)
    {
        if (!ok)
            m_reason = m_data.budgetReason();
        return ok;
    }
    bool addNumber(quint16 row, quint16 column, quint16 xf, double value)
    {
        // The file counts rows and columns from 0 and SheetData from 1; the addition is done in
        // int, so 65535 does not wrap. A format index without a known XF record makes the cell a
        // plain number.
        return checkColumn(column)
            && added(m_data.addNumber(row + 1, column + 1, value, xf < m_dateXf.size() && m_dateXf[xf]));
    }
    bool addText(quint16 row, quint16 column, const QString &text)
    {
        const QByteArray utf8 = text.toUtf8();
        return checkColumn(column)
            && added(m_data.addText(row + 1, column + 1, std::string_view(utf8.constData(), std::size_t(utf8.size()))));
    }
    bool addShared(quint16 row, quint16 column, std::uint32_t index)
    {
        return checkColumn(column) && added(m_data.addShared(row + 1, column + 1, index));
    }
    bool addBoolean(quint16 row, quint16 column, bool value)
    {
        return checkColumn(column) && added(m_data.addBoolean(row + 1, column + 1, value));
    }

    const QByteArray &m_stream;
    SheetData &m_data;
    QString &m_reason;
    // BIFF5 (Excel 5 and 95) keeps its texts in the workbook's code page;
    // they are left to the Excel 95 reader (readXls), everything else is read here.
    const bool m_biff5;
    // Stream position of the first sheet's BOF record, valid once m_haveSheet is set.
    quint32 m_sheetOffset = 0;
    bool m_haveSheet = false;
    // One flag for each XF record in file order, which is how cell records refer to them.
    std::vector<bool> m_dateXf;
};

// Consumes the CONTINUE records after first, so the caller's loop resumes behind them. The type is
// peeked at before reading, which leaves the first record of another type in place.
SegmentReader BiffReader::withContinues(RecordReader &records, const Record &first)
{
    SegmentReader segments;
    segments.add(first.data, first.size);
    quint16 type;
    Record more;
    while (records.peekType(type) && type == RecContinue && records.next(more))
        segments.add(more.data, more.size);
    return segments;
}

bool BiffReader::checkColumn(quint16 column)
{
    // Widened to int first, since 65535 + 1 would wrap to 0 in 16 bits and pass the test.
    if (int(column) + 1 > MaxColumns) {
        m_reason = QStringLiteral("单元格位置超出Excel工作表的范围（第%1列）").arg(int(column) + 1);
        return false;
    }
    return true;
}

bool BiffReader::readGlobals()
{
    RecordReader records(m_stream, 0);
    Record r;
    records.next(r);   // BOF, checked by the caller
    // Format codes and the formats used by XF records are collected separately and matched after
    // the loop, so the order of the two record kinds does not matter.
    std::unordered_map<int, bool> customDate;
    std::vector<quint16> xfFormats;
    BudgetAccount account(m_data.budget);
    bool ended = false;
    while (!ended && records.next(r)) {
        switch (r.type) {
        case RecEof:
            ended = true;
            break;
        case RecFilePass:
            m_reason = QStringLiteral("文件受密码保护，请先在Excel中取消密码后再导入");
            return false;
        case RecDateMode:
            if (r.size >= 2)
                m_data.date1904 = u16(r.data) == 1;
            break;
        case RecFormat: {
            if (r.size < 2)
                return fail(QStringLiteral("数字格式记录损坏"));
            if (m_biff5) {
                // A byte string; what marks a date is plain ASCII in any code page.
                if (r.size < 3 || r.size < 3 + quint8(r.data[2]))
                    return fail(QStringLiteral("数字格式记录损坏"));
                customDate[u16(r.data)] = isDateFormatCode(std::string_view(r.data + 3, quint8(r.data[2])));
                break;
            }
            SegmentReader s;
            // The first two bytes are the format's id; the string starts after them.
            s.add(r.data + 2, r.size - 2);
            QString code;
            if (!s.string(code))
                return fail(QStringLiteral("数字格式记录损坏"));
            const QByteArray utf8 = code.toUtf8();
            customDate[u16(r.data)] = isDateFormatCode(std::string_view(utf8.constData(), std::size_t(utf8.size())));
            break;
        }
        case RecXf:
            if (r.size < 4)
                return fail(QStringLiteral("单元格格式记录损坏"));
            // Appended even when nothing uses it, because a cell refers to its XF by position and
            // a gap would shift all later ones.
            xfFormats.push_back(u16(r.data + 2));
            break;
        case RecSst: {
            if (m_biff5)
                break;
            if (r.size < 8)
                return fail(QStringLiteral("共享字符串表损坏"));
            // This count comes from the file, so nothing is reserved by it; the loop stops at the
            // first string that cannot be read.
            const quint32 unique = u32(r.data + 4);
            // A single reader serves the whole table, because strings follow each other across the
            // CONTINUE records without regard to where one ends.
            SegmentReader s = withContinues(records, r);
            s.skip(8);
            QString text;
            for (quint32 i = 0; i < unique; ++i) {
                if (!s.string(text))
                    return fail(QStringLiteral("共享字符串表损坏"));
                const QByteArray utf8 = text.toUtf8();
                const std::string_view view(utf8.constData(), std::size_t(utf8.size()));
                // The order of adding matters: LABELSST cells name a string by its index in this
                // table.
                m_data.shared.add(view);
                if (!account.charge(1, TextTable::cost(view))) {
                    m_reason = account.reason();
                    return false;
                }
            }
            break;
        }
        case RecBoundSheet:
            // Only the first sheet is imported, so later BOUNDSHEET records are ignored, whatever
            // their kind.
            if (!m_haveSheet) {
                if (r.size < 6)
                    return fail(QStringLiteral("工作表记录损坏"));
                m_sheetOffset = u32(r.data);
                const quint8 kind = quint8(r.data[5]);
                if (kind == 2) {
                    m_reason = QStringLiteral("第一个工作表是图表，没有可导入的数据");
                    return false;
                }
                if (kind != 0) {
                    m_reason = QStringLiteral("第一个工作表不是普通工作表，没有可导入的数据");
                    return false;
                }
                m_haveSheet = true;
            }
            break;
        default:
            break;
        }
    }
    // The account has to be flushed before success is reported, since this step can still find the
    // budget exceeded.
    if (!account.flush()) {
        m_reason = account.reason();
        return false;
    }
    // The loop also stops when the records run out or one is cut short; without the EOF record the
    // globals may lack formats or strings.
    if (!ended)
        return fail(QStringLiteral("工作簿记录不完整"));
    if (!m_haveSheet)
        return fail(QStringLiteral("工作簿中没有工作表"));
    m_dateXf.reserve(xfFormats.size());
    for (quint16 id : xfFormats) {
        // A format defined in the file takes precedence over the built-in meaning of its id.
        const auto it = customDate.find(id);
        m_dateXf.push_back(it != customDate.end() ? it->second : isDateFormatId(id));
    }
    return true;
}

bool BiffReader::readSheet()
{
    // Computed in 64 bits, as an offset near 2^32 would wrap around and appear to lie inside the
    // stream.
    if (qint64(m_sheetOffset) + 4 > m_stream.size())
        return fail(QStringLiteral("找不到第一个工作表"));
    RecordReader records(m_stream, qsizetype(m_sheetOffset));
    Record r;
    if (!records.next(r) || r.type != RecBof)
        return fail(QStringLiteral("找不到第一个工作表"));
    int nested = 0;   // charts and other substreams inside the sheet
    // A formula's text result follows in a STRING record.
    bool pendingString = false;
    quint16 pendingRow = 0, pendingColumn = 0;
    while (records.next(r)) {
        // An embedded substream has its own BOF and EOF. Counting them keeps its cells out of the
        // sheet and its EOF from ending the sheet early.
        if (r.type == RecBof) {
            ++nested;
            continue;
        }
        if (r.type == RecEof) {
            // The EOF at depth 0 is the only successful way out. A formula still waiting for its
            // text gets an empty one first, so its cell is not lost.
            if (nested == 0)
                return !pendingString || addText(pendingRow, pendingColumn, QString());
            --nested;
            continue;
        }
        if (nested > 0)
            continue;
        // The three numeric types may come between a formula and its STRING record without ending
        // the wait; any other type ends it.
        if (pendingString && r.type != RecString && r.type != 0x04BC && r.type != 0x0221 && r.type != 0x0236) {
            // A string result without its STRING record: an empty text.
            if (!addText(pendingRow, pendingColumn, QString()))
                return false;
            pendingString = false;
        }
        switch (r.type) {
        case RecNumber:
            if (r.size < 14)
                return fail(QStringLiteral("数值单元格记录损坏"));
            if (!addNumber(u16(r.data), u16(r.data + 2), u16(r.data + 4), f64(r.data + 6)))
                return false;
            break;
        case RecRk:
            if (r.size < 10)
                return fail(QStringLiteral("数值单元格记录损坏"));
            if (!addNumber(u16(r.data), u16(r.data + 2), u16(r.data + 4), rkValue(u32(r.data + 6))))
                return false;
            break;
        case RecMulRk: {
            // Row and first column take 4 bytes, each cell 6, and 2 more close the record, so 18
            // bytes hold two cells, at offsets 4 and 10. The closing bytes are not read.
            if (r.size < 6 || (r.size - 6) % 6 != 0)
                return fail(QStringLiteral("数值单元格记录损坏"));
            const quint16 row = u16(r.data);
            const quint16 first = u16(r.data + 2);
            const qsizetype count = (r.size - 6) / 6;
            for (qsizetype i = 0; i < count; ++i) {
                const char *e = r.data + 4 + 6 * i;
                // Has to come before the narrowing below, where a column past 65535 would wrap to
                // a low number and pass checkColumn.
                if (int(first) + i > 0xFFFF)
                    return fail(QStringLiteral("数值单元格记录损坏"));
                if (!addNumber(row, quint16(first + i), u16(e), rkValue(u32(e + 2))))
                    return false;
            }
            break;
        }
        case RecLabelSst: {
            if (m_biff5)
                break;
            if (r.size < 10)
                return fail(QStringLiteral("文本单元格记录损坏"));
            const quint32 index = u32(r.data + 6);
            // The table was filled by readGlobals; an index beyond it must not reach SheetData.
            if (index >= m_data.shared.size())
                return fail(QStringLiteral("单元格引用了不存在的共享字符串"));
            if (!addShared(u16(r.data), u16(r.data + 2), index))
                return false;
            break;
        }
        case RecLabel:
        case RecRString: {
            if (m_biff5)
                break;
            if (r.size < 6)
                return fail(QStringLiteral("文本单元格记录损坏"));
            SegmentReader s = withContinues(records, r);
            // Row, column and format index take 6 bytes, and the string begins behind them.
            s.skip(6);
            QString text;
            if (!s.string(text))
                return fail(QStringLiteral("文本单元格记录损坏"));
            if (!addText(u16(r.data), u16(r.data + 2), text))
                return false;
            break;
        }
        case RecBoolErr:
            if (r.size < 8)
                return fail(QStringLiteral("逻辑值单元格记录损坏"));
            // Byte 7 tells an error from a logical value, and byte 6 holds the error code or the
            // value itself.
            if (!(r.data[7] ? addText(u16(r.data), u16(r.data + 2), errorText(quint8(r.data[6])))
                            : addBoolean(u16(r.data), u16(r.data + 2), r.data[6] != 0)))
                return false;
            break;
        case RecFormula: {
            if (r.size < 20)
                return fail(QStringLiteral("公式单元格记录损坏"));
            const char *value = r.data + 6;
            const quint16 row = u16(r.data), column = u16(r.data + 2);
            bool ok = true;
            // The cached result takes 8 bytes. 0xFFFF in the last two would make a NaN as a
            // double, so it marks a result that is not a number, with its kind in the first byte.
            if (u16(value + 6) == 0xFFFF) {
                switch (quint8(value[0])) {
                case 0:   // text, in the STRING record that follows
                    pendingString = true;
                    pendingRow = row;
                    pendingColumn = column;
                    // Continues the record loop, not the switch; the cell is added when its text
                    // arrives or the wait ends.
                    continue;
                case 1:
                    ok = addBoolean(row, column, value[2] != 0);
                    break;
                case 2:
                    ok = addText(row, column, errorText(quint8(value[2])));
                    break;
                default:
                    ok = addText(row, column, QString());
                }
            } else {
                ok = addNumber(row, column, u16(r.data + 4), f64(value));
            }
            if (!ok)
                return false;
            break;
        }
        case RecString: {
            // A STRING record has no position of its own, so without a waiting formula there is no
            // cell for it.
            if (!pendingString)
                break;
            pendingString = false;
            QString text;
            if (!m_biff5) {   // BIFF5: a code-page text the Excel 95 reader does not give
                SegmentReader s = withContinues(records, r);
                if (!s.string(text))
                    return fail(QStringLiteral("公式结果记录损坏"));
            }
            if (!addText(pendingRow, pendingColumn, text))
                return false;
            break;
        }
        default:
            break;
        }
    }
    // Reached when the records end or break off before the sheet's own EOF; cells already added
    // stay in m_data, but the read counts as failed.
    return fail(QStringLiteral("工作表记录不完整"));
}

} // namespace

bool readBiff(const QByteArray &file, SheetData &data, QString &reason, bool &textsMissing)
{
    textsMissing = false;
    CompoundFile cfb(file);
    if (!cfb.open(reason))
        return false;
    // Excel keeps a password-protected .xlsx in a compound file with this stream, so such a file
    // can arrive here as well.
    if (cfb.hasStream(QStringLiteral("EncryptedPackage"))) {
        reason = QStringLiteral("文件受密码保护，请先在Excel中取消密码后再导入");
        return false;
    }
    // Excel 5 and 95 name the stream "Book".
    const QString name = cfb.hasStream(QStringLiteral("Workbook")) ? QStringLiteral("Workbook") : QStringLiteral("Book");
    if (!cfb.hasStream(name)) {
        reason = corruptReason(QStringLiteral("文件中没有工作簿"));
        return false;
    }
    QByteArray stream;
    if (!cfb.readStream(name, stream, reason))
        return false;
    // This reader only checks the first record; BiffReader starts again from offset 0 with its
    // own.
    RecordReader records(stream, 0);
    Record bof;
    if (!records.next(bof) || bof.size < 4 || bof.type != RecBof) {
        // BIFF2-4 (before Excel 5) open with other BOF records.
        if (bof.type == 0x0009 || bof.type == 0x0209 || bof.type == 0x0409) {
            reason = QStringLiteral("不支持Excel 5.0以前版本的文件，请在Excel中另存为.xls或.xlsx后再导入");
            return false;
        }
        reason = corruptReason(QStringLiteral("工作簿流损坏"));
        return false;
    }
    const quint16 version = u16(bof.data);
    if (version != 0x0600 && version != 0x0500) {
        reason = corruptReason(QStringLiteral("工作簿流损坏"));
        return false;
    }
    // Tells the caller that a BIFF5 file yields numbers, logical values and error texts here, but
    // not its other texts. It stays false on the failures above.
    textsMissing = version == 0x0500;
    BiffReader reader(stream, data, reason, textsMissing);
    return reader.read();
}

} // namespace wssgq::workbook
