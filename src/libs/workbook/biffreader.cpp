#include "cfb_p.h"
#include "readers_p.h"

#include <QHash>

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

double rkValue(quint32 rk)
{
    double v;
    if (rk & 2) {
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
    default: return QStringLiteral("#N/A");
    }
}

struct Record {
    quint16 type = 0;
    const char *data = nullptr;
    qsizetype size = 0;
};

// Walks the records of the stream from an offset; every length is checked.
class RecordReader
{
public:
    RecordReader(const QByteArray &stream, qsizetype pos) : m_stream(stream), m_pos(pos) {}
    // false at the end of the stream or on a record running past it (broken()).
    bool next(Record &r)
    {
        if (m_pos + 4 > m_stream.size()) {
            m_broken = m_pos != m_stream.size();
            return false;
        }
        const char *p = m_stream.constData() + m_pos;
        r.type = u16(p);
        r.size = u16(p + 2);
        if (m_pos + 4 + r.size > m_stream.size()) {
            m_broken = true;
            return false;
        }
        r.data = p + 4;
        m_pos += 4 + r.size;
        return true;
    }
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
            out += QChar(char16_t(wide ? u16(c) : quint8(c[0])));
            m_pos += width;
        }
        return skip(qsizetype(runs) * 4) && skip(qsizetype(ext));
    }

private:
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
    BiffReader(const QByteArray &stream, SheetData &data, QString &reason)
        : m_stream(stream), m_data(data), m_reason(reason)
    {
    }
    bool read(bool &olderFormat);

private:
    bool fail(const QString &detail)
    {
        m_reason = corruptReason(detail);
        return false;
    }
    bool readGlobals();
    bool readSheet();
    SegmentReader withContinues(RecordReader &records, const Record &first);
    bool addCell(quint16 row, quint16 column, Cell cell);
    std::uint32_t addText(const QString &text);
    CellKind numberKind(quint16 xf) const
    {
        return xf < m_dateXf.size() && m_dateXf[xf] ? CellKind::DateNumber : CellKind::Number;
    }

    const QByteArray &m_stream;
    SheetData &m_data;
    QString &m_reason;
    quint32 m_sheetOffset = 0;
    bool m_haveSheet = false;
    std::vector<bool> m_dateXf;
    std::size_t m_sstBase = 0, m_sstCount = 0;
    QHash<QString, std::uint32_t> m_textIndex;
};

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

std::uint32_t BiffReader::addText(const QString &text)
{
    if (text.isEmpty())
        return 0;
    auto it = m_textIndex.constFind(text);
    if (it != m_textIndex.constEnd())
        return *it;
    const auto index = std::uint32_t(m_data.strings.size());
    m_data.strings.push_back(text);
    m_textIndex.insert(text, index);
    return index;
}

bool BiffReader::addCell(quint16 row, quint16 column, Cell cell)
{
    if (int(column) + 1 > MaxColumns) {
        m_reason = QStringLiteral("单元格位置超出Excel工作表的范围（第%1列）").arg(int(column) + 1);
        return false;
    }
    if (m_data.cells.size() >= MaxCells) {
        m_reason = QStringLiteral("工作表的单元格过多（超过%1个）").arg(MaxCells);
        return false;
    }
    cell.row = int(row) + 1;
    cell.column = std::uint16_t(column + 1);
    m_data.cells.push_back(cell);
    return true;
}

bool BiffReader::readGlobals()
{
    RecordReader records(m_stream, 0);
    Record r;
    records.next(r);   // BOF, checked by read()
    std::unordered_map<int, bool> customDate;
    std::vector<quint16> xfFormats;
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
            SegmentReader s;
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
            xfFormats.push_back(u16(r.data + 2));
            break;
        case RecSst: {
            if (r.size < 8)
                return fail(QStringLiteral("共享字符串表损坏"));
            const quint32 unique = u32(r.data + 4);
            SegmentReader s = withContinues(records, r);
            s.skip(8);
            m_sstBase = m_data.strings.size();
            QString text;
            for (quint32 i = 0; i < unique; ++i) {
                if (!s.string(text))
                    return fail(QStringLiteral("共享字符串表损坏"));
                m_data.strings.push_back(text);
            }
            m_sstCount = m_data.strings.size() - m_sstBase;
            break;
        }
        case RecBoundSheet:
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
    if (!ended)
        return fail(QStringLiteral("工作簿记录不完整"));
    if (!m_haveSheet)
        return fail(QStringLiteral("工作簿中没有工作表"));
    m_dateXf.reserve(xfFormats.size());
    for (quint16 id : xfFormats) {
        const auto it = customDate.find(id);
        m_dateXf.push_back(it != customDate.end() ? it->second : isDateFormatId(id));
    }
    return true;
}

bool BiffReader::readSheet()
{
    if (qint64(m_sheetOffset) + 4 > m_stream.size())
        return fail(QStringLiteral("找不到第一个工作表"));
    RecordReader records(m_stream, qsizetype(m_sheetOffset));
    Record r;
    if (!records.next(r) || r.type != RecBof)
        return fail(QStringLiteral("找不到第一个工作表"));
    int nested = 0;   // charts and other substreams inside the sheet
    bool pendingString = false;
    Cell pending{};
    quint16 pendingRow = 0, pendingColumn = 0;
    while (records.next(r)) {
        if (r.type == RecBof) {
            ++nested;
            continue;
        }
        if (r.type == RecEof) {
            if (nested == 0)
                return !pendingString || addCell(pendingRow, pendingColumn, pending);
            --nested;
            continue;
        }
        if (nested > 0)
            continue;
        if (pendingString && r.type != RecString && r.type != 0x04BC && r.type != 0x0221 && r.type != 0x0236) {
            // A string result without its STRING record: an empty text.
            if (!addCell(pendingRow, pendingColumn, pending))
                return false;
            pendingString = false;
        }
        Cell cell{};
        switch (r.type) {
        case RecNumber:
            if (r.size < 14)
                return fail(QStringLiteral("数值单元格记录损坏"));
            cell.kind = numberKind(u16(r.data + 4));
            cell.number = f64(r.data + 6);
            if (!addCell(u16(r.data), u16(r.data + 2), cell))
                return false;
            break;
        case RecRk:
            if (r.size < 10)
                return fail(QStringLiteral("数值单元格记录损坏"));
            cell.kind = numberKind(u16(r.data + 4));
            cell.number = rkValue(u32(r.data + 6));
            if (!addCell(u16(r.data), u16(r.data + 2), cell))
                return false;
            break;
        case RecMulRk: {
            if (r.size < 6 || (r.size - 6) % 6 != 0)
                return fail(QStringLiteral("数值单元格记录损坏"));
            const quint16 row = u16(r.data);
            const quint16 first = u16(r.data + 2);
            const qsizetype count = (r.size - 6) / 6;
            for (qsizetype i = 0; i < count; ++i) {
                const char *e = r.data + 4 + 6 * i;
                cell.kind = numberKind(u16(e));
                cell.number = rkValue(u32(e + 2));
                if (int(first) + i > 0xFFFF || !addCell(row, quint16(first + i), cell))
                    return m_reason.isEmpty() ? fail(QStringLiteral("数值单元格记录损坏")) : false;
            }
            break;
        }
        case RecLabelSst: {
            if (r.size < 10)
                return fail(QStringLiteral("文本单元格记录损坏"));
            const quint32 index = u32(r.data + 6);
            if (index >= m_sstCount)
                return fail(QStringLiteral("单元格引用了不存在的共享字符串"));
            cell.kind = CellKind::Text;
            cell.text = std::uint32_t(m_sstBase + index);
            if (m_data.strings[cell.text].isEmpty())
                cell.text = 0;
            if (!addCell(u16(r.data), u16(r.data + 2), cell))
                return false;
            break;
        }
        case RecLabel:
        case RecRString: {
            if (r.size < 6)
                return fail(QStringLiteral("文本单元格记录损坏"));
            SegmentReader s = withContinues(records, r);
            s.skip(6);
            QString text;
            if (!s.string(text))
                return fail(QStringLiteral("文本单元格记录损坏"));
            cell.kind = CellKind::Text;
            cell.text = addText(text);
            if (!addCell(u16(r.data), u16(r.data + 2), cell))
                return false;
            break;
        }
        case RecBoolErr:
            if (r.size < 8)
                return fail(QStringLiteral("逻辑值单元格记录损坏"));
            if (r.data[7]) {
                cell.kind = CellKind::Text;
                cell.text = addText(errorText(quint8(r.data[6])));
            } else {
                cell.kind = CellKind::Boolean;
                cell.number = r.data[6] ? 1 : 0;
            }
            if (!addCell(u16(r.data), u16(r.data + 2), cell))
                return false;
            break;
        case RecFormula: {
            if (r.size < 20)
                return fail(QStringLiteral("公式单元格记录损坏"));
            const char *value = r.data + 6;
            const quint16 row = u16(r.data), column = u16(r.data + 2);
            if (u16(value + 6) == 0xFFFF) {
                switch (quint8(value[0])) {
                case 0:   // text, in the STRING record that follows
                    pendingString = true;
                    pending = Cell{};
                    pending.kind = CellKind::Text;
                    pending.text = 0;
                    pendingRow = row;
                    pendingColumn = column;
                    continue;
                case 1:
                    cell.kind = CellKind::Boolean;
                    cell.number = value[2] ? 1 : 0;
                    break;
                case 2:
                    cell.kind = CellKind::Text;
                    cell.text = addText(errorText(quint8(value[2])));
                    break;
                default:
                    cell.kind = CellKind::Text;
                    cell.text = 0;
                }
            } else {
                cell.kind = numberKind(u16(r.data + 4));
                cell.number = f64(value);
            }
            if (!addCell(row, column, cell))
                return false;
            break;
        }
        case RecString: {
            if (!pendingString)
                break;
            SegmentReader s = withContinues(records, r);
            QString text;
            if (!s.string(text))
                return fail(QStringLiteral("公式结果记录损坏"));
            pending.text = addText(text);
            pendingString = false;
            if (!addCell(pendingRow, pendingColumn, pending))
                return false;
            break;
        }
        default:
            break;
        }
    }
    return fail(QStringLiteral("工作表记录不完整"));
}

bool BiffReader::read(bool &olderFormat)
{
    olderFormat = false;
    RecordReader records(m_stream, 0);
    Record bof;
    if (!records.next(bof) || bof.size < 4)
        return fail(QStringLiteral("工作簿流损坏"));
    if (bof.type != RecBof || u16(bof.data) != 0x0600) {
        // BIFF2-5 (Excel 95 and older) open with other BOF records or versions.
        olderFormat = bof.type == 0x0009 || bof.type == 0x0209 || bof.type == 0x0409
            || (bof.type == RecBof && u16(bof.data) == 0x0500);
        return fail(QStringLiteral("工作簿流损坏"));
    }
    return readGlobals() && readSheet();
}

} // namespace

bool readBiff8(const QByteArray &file, SheetData &data, QString &reason, bool &olderFormat)
{
    olderFormat = false;
    CompoundFile cfb(file);
    if (!cfb.open(reason))
        return false;
    if (cfb.hasStream(QStringLiteral("EncryptedPackage"))) {
        reason = QStringLiteral("文件受密码保护，请先在Excel中取消密码后再导入");
        return false;
    }
    QByteArray stream;
    if (!cfb.hasStream(QStringLiteral("Workbook"))) {
        // Excel 5 and 95 name the stream "Book".
        olderFormat = cfb.hasStream(QStringLiteral("Book"));
        reason = corruptReason(QStringLiteral("文件中没有工作簿"));
        return false;
    }
    if (!cfb.readStream(QStringLiteral("Workbook"), stream, reason))
        return false;
    BiffReader reader(stream, data, reason);
    return reader.read(olderFormat);
}

} // namespace wssgq::workbook
