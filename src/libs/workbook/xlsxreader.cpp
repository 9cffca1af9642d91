// Sheet 1 of an .xlsx: the package's relationships lead to the workbook, its
// first sheet, the styles and the shared strings; the shared strings and the
// sheet are read side by side.
#include "readers_p.h"
#include "xlsxpackage_p.h"
#include "xlsxsheet_p.h"
#include "xlsxtext_p.h"

#include <atomic>
#include <map>
#include <new>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

namespace wssgq::workbook {

namespace {

using namespace xlsx;
using Token = XmlReader::Token;

// One entry of a .rels part. The maps that hold it are keyed by its Id. When external is set,
// target stays as the file wrote it, because it does not name a part of the package.
struct Relationship {
    std::string type;
    std::string target;   // resolved part name
    bool external = false;
};

// Keeps the trailing slash so that callers can append a name directly: "xl/workbook.xml" gives
// "xl/", and a name without a slash, or the empty name, gives "".
std::string directoryOf(const std::string &part)
{
    const auto slash = part.rfind('/');
    return slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
}

// Gives a part name counted from the package root, without a leading slash. A target starting with
// "/" ignores baseDir. With baseDir "xl/", "worksheets/sheet1.xml" becomes
// "xl/worksheets/sheet1.xml" and "../docProps/app.xml" becomes "docProps/app.xml".
std::string resolveTarget(const std::string &baseDir, std::string_view target)
{
    std::string joined = !target.empty() && target.front() == '/' ? std::string(target.substr(1))
                                                                   : baseDir + std::string(target);
    std::vector<std::string> segments;
    std::size_t start = 0;
    // The last segment ends at size(), which moves start to size() + 1 and ends the loop. A
    // trailing slash gives one more pass with an empty segment, which is dropped below like the
    // one between two slashes.
    while (start <= joined.size()) {
        auto slash = joined.find('/', start);
        if (slash == std::string::npos)
            slash = joined.size();
        const std::string seg = joined.substr(start, slash - start);
        if (seg == "..") {
            // A ".." with nothing left to remove is ignored, so the result cannot climb above the
            // package root.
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

// Relationship types are compared by their last path segment, since the transitional and the
// strict form of the format put different namespace prefixes before it.
bool endsWith(std::string_view s, std::string_view suffix)
{
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// Holds references to the caller's data, reason and byte counter, so it must not outlive them.
// During the parallel step two instances exist: both work on the same SheetData and counter, but
// each has its own Package and its own reason string.
class XlsxReader
{
public:
    XlsxReader(SheetData &data, QString &reason, std::atomic<qint64> &inflatedTotal)
        : m_data(data), m_reason(reason), m_package(inflatedTotal)
    {
    }
    bool read(const QString &path);
    bool openPackage(const QString &path) { return m_package.open(path, m_reason); }
    bool readSharedStrings(const std::string &part);

private:
    // Passes m_reason along, so a handler that returns false can leave its message in the same
    // string the package reports through.
    template<typename Handler>
    bool parsePart(const std::string &name, bool *found, Handler &&handler)
    {
        return m_package.parse(name, found, m_reason, std::forward<Handler>(handler));
    }
    // The steps of read(): the workbook part the package names, the part of
    // its first sheet (rels: the workbook's relationships), and then the
    // sheet and the shared strings side by side.
    bool findWorkbook(std::string &workbookPart);
    bool findFirstSheet(const std::string &workbookPart, std::map<std::string, Relationship> &rels,
                        std::string &sheetPart);
    bool readSheetAndSharedStrings(const QString &path, const std::string &sheetPart, const std::string &sharedPart);

    bool readRelationships(const std::string &part, std::map<std::string, Relationship> &rels);
    bool readWorkbook(const std::string &part, std::string &sheetRelId);
    bool readStyles(const std::string &part);
    bool fail(const QString &reason)
    {
        m_reason = reason;
        return false;
    }

    SheetData &m_data;
    QString &m_reason;
    Package m_package;
    // Filled by readStyles() and then looked up with a cell's s attribute, so the positions must
    // match those of the xf elements exactly.
    std::vector<bool> m_dateStyles;   // per cellXfs index
};

bool XlsxReader::readRelationships(const std::string &part, std::map<std::string, Relationship> &rels)
{
    // The relationships of a part lie in a _rels folder beside it: "xl/workbook.xml" gives
    // "xl/_rels/workbook.xml.rels". The empty name gives "_rels/.rels", the package's own
    // relationships, which is how findWorkbook() asks for them.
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
        // Type may be missing. It then stays empty and matches none of the suffixes the callers
        // look for.
        x.attribute("Type", type);
        Relationship rel;
        rel.type = std::string(type);
        rel.external = x.attribute("TargetMode", mode) && mode == "External";
        rel.target = rel.external ? std::string(target) : resolveTarget(dir, target);
        // emplace() keeps the entry already there, so of two relationships with the same Id the
        // first one counts.
        rels.emplace(std::string(id), std::move(rel));
        return true;
    });
}

// Takes the first sheet in document order, without looking at its other attributes, and hands back
// its relationship id rather than a part name. findFirstSheet() resolves that id.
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
            // Attributes are matched by local name, so this finds the prefixed r:id. The sheetId
            // attribute has a different name and is not mistaken for it.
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

// Collects the custom number formats and the xf entries separately and joins them after the parse,
// so the result does not depend on which of the two sections comes first in the part.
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
            // xf elements also occur in cellStyleXfs. Counting those too would shift the indexes
            // and give cells the style of another entry.
            inCellXfs = true;
        } else if (name == "xf" && inCellXfs) {
            int id = 0;
            // parseInt() can leave a partial number behind: "12x" writes 12 before it fails, hence
            // the reset to 0. The entry is pushed either way, because skipping it would move the
            // ones after it.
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
        // A format code defined in the file takes precedence over the built-in meaning of the same
        // id.
        m_dateStyles.push_back(it != customDate.end() ? it->second : isDateFormatId(id));
    }
    return true;
}

// Adds one table entry per si element, an empty one included, because cells refer to strings by
// position. The t texts of a rich string are joined: runs "ab" and "cd" give "abcd". Texts inside
// rPh are phonetic guides and are left out.
bool XlsxReader::readSharedStrings(const std::string &part)
{
    // The table counts against the sheet's budget like its cells.
    BudgetAccount account(m_data.budget);
    std::string text, decoded;
    bool inSi = false;
    int tDepth = 0, rPhDepth = 0;
    bool found = false;
    const bool ok = parsePart(part, &found, [&](XmlReader &x, Token t) {
        // A text token has no name of its own; x.name() would still be that of the last tag.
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
                const std::string_view s = decodeOoxmlEscapes(text, decoded);
                m_data.shared.add(s);
                if (!account.charge(1, TextTable::cost(s))) {
                    m_reason = account.reason();
                    return false;
                }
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
            // Tested after each piece, as a long text can arrive in several tokens. The string is
            // not in the table yet, so its number in the message is size() + 1: with 4 strings
            // stored, the fifth is named.
            if (text.size() > MaxTextBytes) {
                m_reason = tooLong(QStringLiteral("第%1个共享字符串").arg(m_data.shared.size() + 1));
                return false;
            }
        }
        return true;
    });
    // flush() can still refuse after the last charge has passed, so a parse that went well is not
    // yet a success.
    if (ok && !account.flush()) {
        m_reason = account.reason();
        return false;
    }
    return ok;
}

// The order matters: the styles must be read before the sheet, whose numbers are classed as dates
// through m_dateStyles, and the name of the shared strings part must be settled before the worker
// starts.
bool XlsxReader::read(const QString &path)
{
    std::string workbookPart, sheetPart;
    std::map<std::string, Relationship> rels;   // the workbook's
    if (!openPackage(path) || !findWorkbook(workbookPart) || !findFirstSheet(workbookPart, rels, sheetPart))
        return false;
    // The usual names beside the workbook, such as "xl/styles.xml", stand unless a relationship
    // names another part. If several relationships have the same type, the last one in the order
    // of their Ids wins.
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
    return readSheetAndSharedStrings(path, sheetPart, sharedPart);
}

bool XlsxReader::findWorkbook(std::string &workbookPart)
{
    std::map<std::string, Relationship> rootRels;
    if (!readRelationships(std::string(), rootRels))
        return false;
    // The conventional name serves when the package names no internal workbook part. Otherwise the
    // first match in the order of the Ids is taken.
    workbookPart = "xl/workbook.xml";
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
    return true;
}

// The sheet's id comes from the workbook part and is looked up in the workbook's relationships, so
// both are read here. rels goes back to read(), which finds the styles and shared strings in it
// without parsing the part again.
bool XlsxReader::findFirstSheet(const std::string &workbookPart, std::map<std::string, Relationship> &rels,
                                std::string &sheetPart)
{
    std::string sheetRelId;
    if (!readWorkbook(workbookPart, sheetRelId))
        return false;
    if (!readRelationships(workbookPart, rels))
        return false;
    const auto sheetRel = rels.find(sheetRelId);
    if (sheetRel == rels.end() || sheetRel->second.external)
        return fail(corruptReason(QStringLiteral("找不到第一个工作表的部件")));
    // Tested before the general check so that a chart sheet gets its own, clearer message.
    if (endsWith(sheetRel->second.type, "/chartsheet"))
        return fail(QStringLiteral("第一个工作表是图表，没有可导入的数据"));
    if (!endsWith(sheetRel->second.type, "/worksheet"))
        return fail(QStringLiteral("第一个工作表不是普通工作表，没有可导入的数据"));
    sheetPart = sheetRel->second.target;
    return true;
}

bool XlsxReader::readSheetAndSharedStrings(const QString &path, const std::string &sheetPart,
                                           const std::string &sharedPart)
{
    // The shared strings and the sheet inflate and parse side by side, the
    // strings through a second handle on the file (libzip handles are not
    // shared between threads) into the table of their own.
    QString sharedReason;
    // The worker writes sharedOk and sharedReason, so this thread must not read them before the
    // join. Starting from false makes a worker that stops early count as failed.
    bool sharedOk = false;
    // Both packages add to this one counter, so the inflated bytes of the two parts are counted
    // together.
    std::atomic<qint64> &budget = m_package.inflatedTotal();
    std::thread worker([&] {
        // An exception that leaves a thread's function ends the program through std::terminate, so
        // running out of memory is turned into an ordinary failure here.
        try {
            XlsxReader strings(m_data, sharedReason, budget);
            sharedOk = strings.openPackage(path) && strings.readSharedStrings(sharedPart);
        } catch (const std::bad_alloc &) {
            sharedReason = QStringLiteral("内存不足，文件过大");
        }
    });
    // Joins in its destructor, so the worker is also waited for when readSheetPart() throws.
    // Destroying a std::thread that is still joinable would terminate the program, and the worker
    // uses locals of this function by reference.
    struct Joiner {
        std::thread &t;
        ~Joiner() { t.join(); }
    };
    bool sheetOk;
    {
        // The inner block ends before sharedOk is looked at; its closing brace is the point where
        // the worker has finished.
        Joiner joiner{worker};
        sheetOk = readSheetPart(m_package, sheetPart, m_dateStyles, m_data, m_reason);
    }
    // The sheet's failure is reported ahead of that of the strings, so the message does not depend
    // on which thread stopped first. m_reason already holds it.
    if (!sheetOk)
        return false;
    if (!sharedOk)
        return fail(sharedReason);
    return true;
}

} // namespace

bool readXlsx(const QString &path, SheetData &data, QString &reason)
{
    // Declared before the reader and used by the worker as well. read() joins the worker before it
    // returns, so the counter outlives both uses.
    std::atomic<qint64> inflatedTotal{0};
    XlsxReader reader(data, reason, inflatedTotal);
    return reader.read(path);
}

} // namespace wssgq::workbook
