#include "readers_p.h"
#include "xmlreader_p.h"

#include <QDateTime>
#include <QFile>

#include <zip.h>

#include <atomic>
#include <charconv>
#include <map>
#include <thread>
#include <string>
#include <unordered_map>

namespace wssgq::workbook {

namespace {

using Token = XmlReader::Token;

QString fromUtf8(std::string_view s)
{
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// Text in workbook parts writes characters XML cannot hold as _xHHHH_.
QString decodeOoxmlEscapes(std::string_view utf8)
{
    QString s = fromUtf8(utf8);
    if (utf8.find("_x") == std::string_view::npos)
        return s;
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] == QLatin1Char('_') && i + 6 < s.size() && s[i + 1] == QLatin1Char('x')
            && s[i + 6] == QLatin1Char('_')) {
            bool ok = false;
            const uint code = QStringView(s).mid(i + 2, 4).toUInt(&ok, 16);
            if (ok) {
                out += QChar(char16_t(code));
                i += 6;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

bool isTrue(std::string_view v)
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

bool parseDouble(std::string_view s, double &value)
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

RefResult parseCellRef(std::string_view ref, int &row, int &column)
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

// "A1" style name of a position, for messages.
QString cellName(int row, int column)
{
    QString letters;
    for (int c = column; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(char16_t('A' + (c - 1) % 26)));
    return letters + QString::number(row);
}

QString outOfRange(std::string_view what)
{
    return QStringLiteral("单元格位置超出Excel工作表的范围（%1，最多%2行、%3列）")
        .arg(fromUtf8(what)).arg(MaxRows).arg(MaxColumns);
}

struct Package {
    zip_t *zip = nullptr;
    std::atomic<qint64> *inflatedTotal = nullptr;   // shared by all handles on one file
    ~Package()
    {
        if (zip)
            zip_discard(zip);
    }
    zip_int64_t locate(const std::string &name) const
    {
        return zip_name_locate(zip, name.c_str(), ZIP_FL_NOCASE);
    }
};

struct Relationship {
    std::string type;
    std::string target;   // resolved part name
    bool external = false;
};

std::string directoryOf(const std::string &part)
{
    const auto slash = part.rfind('/');
    return slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
}

std::string resolveTarget(const std::string &baseDir, std::string_view target)
{
    std::string joined = !target.empty() && target.front() == '/' ? std::string(target.substr(1))
                                                                   : baseDir + std::string(target);
    std::vector<std::string> segments;
    std::size_t start = 0;
    while (start <= joined.size()) {
        auto slash = joined.find('/', start);
        if (slash == std::string::npos)
            slash = joined.size();
        const std::string seg = joined.substr(start, slash - start);
        if (seg == "..") {
            if (!segments.empty())
                segments.pop_back();
        } else if (!seg.empty() && seg != ".") {
            segments.push_back(seg);
        }
        start = slash + 1;
    }
    std::string out;
    for (const auto &seg : segments) {
        if (!out.empty())
            out += '/';
        out += seg;
    }
    return out;
}

bool endsWith(std::string_view s, std::string_view suffix)
{
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

class XlsxReader
{
public:
    XlsxReader(SheetData &data, QString &reason, std::atomic<qint64> &inflatedTotal)
        : m_data(data), m_reason(reason)
    {
        m_package.inflatedTotal = &inflatedTotal;
    }
    bool read(const QString &path);
    bool openPackage(const QString &path);
    bool readSharedStrings(const std::string &part);

private:
    // Streams one part through the XML reader; handler(reader, token) returns
    // false to stop with m_reason set. A missing part sets *found to false
    // when found is given, else is an error.
    template<typename Handler>
    bool parsePart(const std::string &name, bool *found, Handler &&handler);
    bool readRelationships(const std::string &part, std::map<std::string, Relationship> &rels);
    bool readWorkbook(const std::string &part, std::string &sheetRelId);
    bool readStyles(const std::string &part);
    bool readSheet(const std::string &part);
    bool resolveSharedStrings(SheetData &shared);
    bool fail(const QString &reason)
    {
        m_reason = reason;
        return false;
    }

    SheetData &m_data;
    QString &m_reason;
    Package m_package;
    std::vector<bool> m_dateStyles;   // per cellXfs index
};

// Shared-string cells are read before the table they point into (it is read
// at the same time on another thread); until then their index carries this
// bit. Inline texts stay below it (MaxCells).
constexpr std::uint32_t SharedStringFlag = 0x80000000u;
static_assert(MaxCells < SharedStringFlag);

template<typename Handler>
bool XlsxReader::parsePart(const std::string &name, bool *found, Handler &&handler)
{
    const QString partName = fromUtf8(name);
    const zip_int64_t index = m_package.locate(name);
    if (found)
        *found = index >= 0;
    if (index < 0)
        return found ? true : fail(corruptReason(QStringLiteral("缺少部件%1").arg(partName)));
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(m_package.zip, zip_uint64_t(index), 0, &st) != 0)
        return fail(corruptReason(QStringLiteral("无法读取部件%1").arg(partName)));
    if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
        return fail(QStringLiteral("文件受密码保护，请先在Excel中取消密码后再导入"));
    zip_file_t *file = zip_fopen_index(m_package.zip, zip_uint64_t(index), 0);
    if (!file) {
        const int code = zip_error_code_zip(zip_get_error(m_package.zip));
        if (code == ZIP_ER_COMPNOTSUPP)
            return fail(corruptReason(QStringLiteral("部件%1的压缩方式不受支持").arg(partName)));
        return fail(corruptReason(QStringLiteral("无法读取部件%1").arg(partName)));
    }
    const qint64 compressed = (st.valid & ZIP_STAT_COMP_SIZE) ? qint64(st.comp_size) : 0;
    qint64 inflated = 0;
    QString streamFailure;
    auto source = [&](char *buf, std::size_t size) -> std::ptrdiff_t {
        const zip_int64_t n = zip_fread(file, buf, size);
        if (n < 0) {
            streamFailure = corruptReason(QStringLiteral("部件%1解压失败").arg(partName));
            return -1;
        }
        inflated += n;
        const qint64 total = m_package.inflatedTotal->fetch_add(n) + n;
        if (total > MaxInflatedTotal
            || (inflated > RatioCheckFrom && inflated > MaxRatio * std::max<qint64>(compressed, 1))) {
            streamFailure = QStringLiteral("文件解压后过大（超过%1MB或压缩比超过%2:1），可能是恶意构造的压缩文件")
                                .arg(MaxInflatedTotal / (1024 * 1024)).arg(MaxRatio);
            return -1;
        }
        return std::ptrdiff_t(n);
    };
    XmlReader xml(source);
    bool ok = true;
    for (;;) {
        const Token t = xml.next();
        if (t == Token::EndDocument)
            break;
        if (t == Token::Error) {
            ok = fail(xml.sourceFailed() ? streamFailure
                                         : corruptReason(QStringLiteral("部件%1：%2").arg(partName, fromUtf8(xml.errorString()))));
            break;
        }
        if (!handler(xml, t)) {
            if (m_reason.isEmpty())
                m_reason = corruptReason(QStringLiteral("部件%1：%2").arg(partName, fromUtf8(xml.errorString())));
            ok = false;
            break;
        }
    }
    zip_fclose(file);
    return ok;
}

bool XlsxReader::readRelationships(const std::string &part, std::map<std::string, Relationship> &rels)
{
    const std::string dir = directoryOf(part);
    const std::string relsPart = dir + "_rels/" + part.substr(dir.size()) + ".rels";
    bool found = false;
    return parsePart(relsPart, &found, [&](XmlReader &x, Token t) {
        if (t != Token::StartElement || x.name() != "Relationship")
            return true;
        std::string_view id, type, target, mode;
        if (!x.attribute("Id", id) || !x.attribute("Target", target)) {
            m_reason = corruptReason(QStringLiteral("部件%1中的关系不完整").arg(fromUtf8(relsPart)));
            return false;
        }
        x.attribute("Type", type);
        Relationship rel;
        rel.type = std::string(type);
        rel.external = x.attribute("TargetMode", mode) && mode == "External";
        rel.target = rel.external ? std::string(target) : resolveTarget(dir, target);
        rels.emplace(std::string(id), std::move(rel));
        return true;
    });
}

bool XlsxReader::readWorkbook(const std::string &part, std::string &sheetRelId)
{
    bool inSheets = false;
    bool haveSheet = false;
    const bool ok = parsePart(part, nullptr, [&](XmlReader &x, Token t) {
        if (t == Token::EndElement) {
            if (x.name() == "sheets")
                inSheets = false;
            return true;
        }
        if (t != Token::StartElement)
            return true;
        const std::string_view name = x.name();
        std::string_view v;
        if (name == "workbookPr") {
            if (x.attribute("date1904", v))
                m_data.date1904 = isTrue(v);
        } else if (name == "sheets") {
            inSheets = true;
        } else if (name == "sheet" && inSheets && !haveSheet) {
            if (!x.attribute("id", v)) {
                m_reason = corruptReason(QStringLiteral("工作表缺少关系标识"));
                return false;
            }
            sheetRelId = std::string(v);
            haveSheet = true;
        }
        return true;
    });
    if (ok && !haveSheet)
        return fail(corruptReason(QStringLiteral("工作簿中没有工作表")));
    return ok;
}

bool XlsxReader::readStyles(const std::string &part)
{
    std::unordered_map<int, bool> customDate;
    std::vector<int> xfFormats;
    bool inCellXfs = false;
    bool found = false;
    const bool ok = parsePart(part, &found, [&](XmlReader &x, Token t) {
        if (t == Token::EndElement) {
            if (x.name() == "cellXfs")
                inCellXfs = false;
            return true;
        }
        if (t != Token::StartElement)
            return true;
        const std::string_view name = x.name();
        std::string_view v;
        if (name == "numFmt") {
            int id = 0;
            std::string_view code;
            if (x.attribute("numFmtId", v) && parseInt(v, id) && x.attribute("formatCode", code))
                customDate[id] = isDateFormatCode(code);
        } else if (name == "cellXfs") {
            inCellXfs = true;
        } else if (name == "xf" && inCellXfs) {
            int id = 0;
            if (x.attribute("numFmtId", v) && !parseInt(v, id))
                id = 0;
            xfFormats.push_back(id);
        }
        return true;
    });
    if (!ok)
        return false;
    m_dateStyles.reserve(xfFormats.size());
    for (int id : xfFormats) {
        const auto it = customDate.find(id);
        m_dateStyles.push_back(it != customDate.end() ? it->second : isDateFormatId(id));
    }
    return true;
}

bool XlsxReader::readSharedStrings(const std::string &part)
{
    std::string text;
    bool inSi = false;
    int tDepth = 0, rPhDepth = 0;
    bool found = false;
    return parsePart(part, &found, [&](XmlReader &x, Token t) {
        const std::string_view name = t == Token::Text ? std::string_view() : x.name();
        if (t == Token::StartElement) {
            if (name == "si") {
                inSi = true;
                text.clear();
                tDepth = rPhDepth = 0;
            } else if (name == "t") {
                ++tDepth;
            } else if (name == "rPh") {
                ++rPhDepth;
            }
        } else if (t == Token::EndElement) {
            if (name == "si") {
                inSi = false;
                m_data.strings.push_back(decodeOoxmlEscapes(text));
            } else if (name == "t") {
                --tDepth;
            } else if (name == "rPh") {
                --rPhDepth;
            }
        } else if (t == Token::Text && inSi && tDepth > 0 && rPhDepth == 0) {
            std::string_view s;
            if (!x.text(s))
                return false;
            text += s;
        }
        return true;
    });
}

bool XlsxReader::readSheet(const std::string &part)
{
    enum class Type { Number, Shared, InlineString, FormulaString, Boolean, Error, IsoDate };
    int currentRow = 0, previousColumn = 0;
    bool inSheetData = false;
    bool inCell = false;
    int cellRow = 0, cellColumn = 0, style = -1;
    Type type = Type::Number;
    bool inV = false, hasV = false, hasF = false, inIs = false, hasIs = false;
    int tDepth = 0, rPhDepth = 0;
    std::string value, inlineText;
    auto refText = [&] { return cellName(cellRow, cellColumn); };

    auto addText = [&](QString s) {
        if (s.isEmpty())
            return std::uint32_t(0);
        m_data.strings.push_back(std::move(s));
        return std::uint32_t(m_data.strings.size() - 1);
    };
    auto finishCell = [&]() -> bool {
        Cell cell;
        cell.row = cellRow;
        cell.column = std::uint16_t(cellColumn);
        cell.kind = CellKind::Text;
        cell.text = 0;
        switch (type) {
        case Type::Shared: {
            if (!hasV)
                return true;
            std::uint32_t index = 0;
            if (!parseInt(value, index) || index >= SharedStringFlag) {
                m_reason = corruptReason(QStringLiteral("单元格%1引用了不存在的共享字符串").arg(refText()));
                return false;
            }
            cell.text = SharedStringFlag | index;
            break;
        }
        case Type::InlineString:
            if (hasIs)
                cell.text = addText(decodeOoxmlEscapes(inlineText));
            else if (hasV)
                cell.text = addText(decodeOoxmlEscapes(value));
            else if (!hasF)
                return true;
            break;
        case Type::FormulaString:
        case Type::Error:
            if (!hasV && !hasF)
                return true;
            cell.text = addText(fromUtf8(value));
            break;
        case Type::Boolean:
            if (!hasV) {
                if (!hasF)
                    return true;
                break;
            }
            cell.kind = CellKind::Boolean;
            cell.number = isTrue(value) ? 1 : 0;
            break;
        case Type::IsoDate: {
            if (!hasV) {
                if (!hasF)
                    return true;
                break;
            }
            const QString iso = fromUtf8(value).trimmed();
            QString shown;
            if (const QDateTime dt = QDateTime::fromString(iso, Qt::ISODateWithMs); dt.isValid())
                shown = dt.time() == QTime(0, 0) ? dt.date().toString(QStringLiteral("yyyy-MM-dd"))
                                                 : dt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
            else if (const QDate d = QDate::fromString(iso, Qt::ISODate); d.isValid())
                shown = d.toString(QStringLiteral("yyyy-MM-dd"));
            else if (const QTime tm = QTime::fromString(iso, Qt::ISODateWithMs); tm.isValid())
                shown = tm.toString(QStringLiteral("hh:mm:ss"));
            else
                shown = iso;
            cell.text = addText(shown);
            break;
        }
        case Type::Number:
            if (!hasV || value.empty()) {
                if (!hasF)
                    return true;   // formatting only
                break;
            }
            if (!parseDouble(value, cell.number)) {
                m_reason = corruptReason(QStringLiteral("单元格%1的数值无效").arg(refText()));
                return false;
            }
            cell.kind = style >= 0 && std::size_t(style) < m_dateStyles.size() && m_dateStyles[std::size_t(style)]
                ? CellKind::DateNumber
                : CellKind::Number;
            break;
        }
        if (m_data.cells.size() >= MaxCells) {
            m_reason = QStringLiteral("工作表的单元格过多（超过%1个）").arg(MaxCells);
            return false;
        }
        m_data.cells.push_back(cell);
        return true;
    };

    return parsePart(part, nullptr, [&](XmlReader &x, Token t) {
        if (t == Token::Text) {
            if (inV || (inIs && tDepth > 0 && rPhDepth == 0)) {
                std::string_view s;
                if (!x.text(s))
                    return false;
                (inV ? value : inlineText) += s;
            }
            return true;
        }
        const std::string_view name = x.name();
        if (t == Token::EndElement) {
            if (!inCell) {
                if (name == "sheetData")
                    inSheetData = false;
                return true;
            }
            if (name == "c") {
                inCell = false;
                return finishCell();
            }
            if (name == "v")
                inV = false;
            else if (name == "is")
                inIs = false;
            else if (name == "t")
                --tDepth;
            else if (name == "rPh")
                --rPhDepth;
            return true;
        }
        // StartElement
        std::string_view v;
        if (inCell) {
            if (name == "v" && !inIs) {
                inV = true;
                hasV = true;
                value.clear();
            } else if (name == "f") {
                hasF = true;
            } else if (name == "is") {
                inIs = true;
                hasIs = true;
            } else if (name == "t") {
                ++tDepth;
            } else if (name == "rPh") {
                ++rPhDepth;
            }
            return true;
        }
        if (name == "sheetData") {
            inSheetData = true;
        } else if (name == "row" && inSheetData) {
            if (x.attribute("r", v)) {
                long long r = 0;
                if (!parseInt(v, r) || r < 1) {
                    m_reason = corruptReason(QStringLiteral("行号“%1”无效").arg(fromUtf8(v)));
                    return false;
                }
                if (r > MaxRows) {
                    m_reason = outOfRange(QStringLiteral("第%1行").arg(r).toStdString());
                    return false;
                }
                currentRow = int(r);
            } else {
                if (currentRow >= MaxRows) {
                    m_reason = outOfRange(QStringLiteral("第%1行").arg(currentRow + 1).toStdString());
                    return false;
                }
                ++currentRow;
            }
            previousColumn = 0;
        } else if (name == "c" && inSheetData) {
            inCell = true;
            inV = hasV = hasF = inIs = hasIs = false;
            tDepth = rPhDepth = 0;
            value.clear();
            inlineText.clear();
            if (x.attribute("r", v)) {
                const RefResult res = parseCellRef(v, cellRow, cellColumn);
                if (res == RefResult::OutOfRange) {
                    m_reason = outOfRange(v);
                    return false;
                }
                if (res == RefResult::Bad) {
                    m_reason = corruptReason(QStringLiteral("单元格位置“%1”无效").arg(fromUtf8(v)));
                    return false;
                }
            } else {
                if (currentRow == 0) {
                    m_reason = corruptReason(QStringLiteral("单元格不在任何行中"));
                    return false;
                }
                cellRow = currentRow;
                cellColumn = previousColumn + 1;
                if (cellColumn > MaxColumns) {
                    m_reason = outOfRange(QStringLiteral("第%1行第%2列").arg(cellRow).arg(cellColumn).toStdString());
                    return false;
                }
            }
            previousColumn = cellColumn;
            style = -1;
            if (x.attribute("s", v) && !parseInt(v, style))
                style = -1;
            type = Type::Number;
            if (x.attribute("t", v)) {
                if (v == "s")
                    type = Type::Shared;
                else if (v == "inlineStr")
                    type = Type::InlineString;
                else if (v == "str")
                    type = Type::FormulaString;
                else if (v == "b")
                    type = Type::Boolean;
                else if (v == "e")
                    type = Type::Error;
                else if (v == "d")
                    type = Type::IsoDate;
                else if (v != "n") {
                    m_reason = corruptReason(QStringLiteral("单元格%1的类型“%2”无效").arg(refText(), fromUtf8(v)));
                    return false;
                }
            }
        }
        return true;
    });
}

bool XlsxReader::openPackage(const QString &path)
{
    int zipError = 0;
    m_package.zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &zipError);
    if (!m_package.zip)
        return fail(corruptReason(QStringLiteral("压缩包已损坏")));
    return true;
}

bool XlsxReader::resolveSharedStrings(SheetData &shared)
{
    const std::size_t base = m_data.strings.size();
    const std::size_t count = shared.strings.size() - 1;   // shared.strings[0] is ""
    m_data.strings.insert(m_data.strings.end(), std::make_move_iterator(shared.strings.begin() + 1),
                          std::make_move_iterator(shared.strings.end()));
    for (Cell &cell : m_data.cells) {
        if (cell.kind != CellKind::Text || !(cell.text & SharedStringFlag))
            continue;
        const std::uint32_t index = cell.text & ~SharedStringFlag;
        if (index >= count)
            return fail(corruptReason(QStringLiteral("单元格%1引用了不存在的共享字符串").arg(cellName(cell.row, cell.column))));
        cell.text = m_data.strings[base + index].isEmpty() ? 0 : std::uint32_t(base + index);
    }
    return true;
}

bool XlsxReader::read(const QString &path)
{
    if (!openPackage(path))
        return false;

    std::map<std::string, Relationship> rootRels;
    if (!readRelationships(std::string(), rootRels))
        return false;
    std::string workbookPart = "xl/workbook.xml";
    for (const auto &[id, rel] : rootRels) {
        if (endsWith(rel.type, "/officeDocument") && !rel.external) {
            workbookPart = rel.target;
            break;
        }
    }
    if (m_package.locate(workbookPart) < 0) {
        if (m_package.locate("xl/workbook.bin") >= 0)
            return fail(QStringLiteral("不支持二进制格式的工作簿（.xlsb），请在Excel中另存为.xlsx或.xls后再导入"));
        return fail(corruptReason(QStringLiteral("缺少工作簿部件%1").arg(fromUtf8(workbookPart))));
    }

    std::string sheetRelId;
    if (!readWorkbook(workbookPart, sheetRelId))
        return false;
    std::map<std::string, Relationship> rels;
    if (!readRelationships(workbookPart, rels))
        return false;
    const auto sheetRel = rels.find(sheetRelId);
    if (sheetRel == rels.end() || sheetRel->second.external)
        return fail(corruptReason(QStringLiteral("找不到第一个工作表的部件")));
    if (endsWith(sheetRel->second.type, "/chartsheet"))
        return fail(QStringLiteral("第一个工作表是图表，没有可导入的数据"));
    if (!endsWith(sheetRel->second.type, "/worksheet"))
        return fail(QStringLiteral("第一个工作表不是普通工作表，没有可导入的数据"));

    std::string stylesPart = directoryOf(workbookPart) + "styles.xml";
    std::string sharedPart = directoryOf(workbookPart) + "sharedStrings.xml";
    for (const auto &[id, rel] : rels) {
        if (rel.external)
            continue;
        if (endsWith(rel.type, "/styles"))
            stylesPart = rel.target;
        else if (endsWith(rel.type, "/sharedStrings"))
            sharedPart = rel.target;
    }
    if (!readStyles(stylesPart))
        return false;

    // The shared strings and the sheet inflate and parse side by side, the
    // strings through a second handle on the file (libzip handles are not
    // shared between threads).
    SheetData shared;
    QString sharedReason;
    bool sharedOk = false;
    std::atomic<qint64> &budget = *m_package.inflatedTotal;
    std::thread worker([&] {
        try {
            XlsxReader strings(shared, sharedReason, budget);
            sharedOk = strings.openPackage(path) && strings.readSharedStrings(sharedPart);
        } catch (const std::bad_alloc &) {
            sharedReason = QStringLiteral("内存不足，文件过大");
        }
    });
    struct Joiner {
        std::thread &t;
        ~Joiner() { t.join(); }
    };
    bool sheetOk;
    {
        Joiner joiner{worker};
        sheetOk = readSheet(sheetRel->second.target);
    }
    if (!sharedOk)
        return fail(sharedReason);
    return sheetOk && resolveSharedStrings(shared);
}

} // namespace

bool readXlsx(const QString &path, SheetData &data, QString &reason)
{
    std::atomic<qint64> inflatedTotal{0};
    XlsxReader reader(data, reason, inflatedTotal);
    return reader.read(path);
}

} // namespace wssgq::workbook
