/*
 * Reads the first sheet of an .xlsx package into the sheet data. From the package's root
 * relationships it finds the workbook part, from that the first sheet's relationship id, and from
 * the workbook's relationships the sheet, style and shared string parts. Styles are read before
 * the sheet, because number cells look up their date flag there; shared strings and sheet are then
 * parsed on two threads, each with its own package handle. Every part goes through one streaming
 * routine that inflates, counts bytes against a common limit and hands XML tokens to a handler.
 * The first failure stops the work with a reason set, and the caller must then drop the data.
 */
#include "readers_p.h"
#include "xmlreader_p.h"

#include <QDateTime>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstring>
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

// Gives -1 for anything that is not a hexadecimal digit.
inline int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The UTF-16 code unit written as _xHHHH_ at pos.
bool escapeAt(std::string_view s, std::size_t pos, unsigned &unit)
{
    // An escape is exactly seven characters: "_x", four digits, "_". "_x000A_" gives the unit 10.
    // The length test comes first, so any pos up to the end of the text may be asked about.
    if (pos + 7 > s.size() || s[pos] != '_' || s[pos + 1] != 'x' || s[pos + 6] != '_')
        return false;
    unit = 0;
    for (std::size_t k = 2; k < 6; ++k) {
        const int h = hexDigit(s[pos + k]);
        if (h < 0)
            return false;
        unit = unit * 16 + unsigned(h);
    }
    return true;
}

// Text in workbook parts writes characters XML cannot hold as _xHHHH_ (a
// UTF-16 code unit; "_x005F_" is the underscore itself). Returns utf8 itself
// when it holds none, else the decoded text in buf. A surrogate without its
// partner becomes U+FFFD.
std::string_view decodeOoxmlEscapes(std::string_view utf8, std::string &buf)
{
    // Most of the cost is avoided for text without "_x", which is returned without a copy.
    // Otherwise the result points into buf, so it lasts until buf is next changed, and buf must
    // not be the storage behind utf8.
    std::size_t i = utf8.find("_x");
    if (i == std::string_view::npos)
        return utf8;
    buf.assign(utf8.substr(0, i));
    while (i < utf8.size()) {
        unsigned unit = 0;
        if (utf8[i] != '_' || !escapeAt(utf8, i, unit)) {
            buf += utf8[i++];
            continue;
        }
        // Skipping the whole escape keeps its result from being decoded again: "_x005F_x000A_"
        // gives "_" and then the plain characters "x000A_", so the text "_x000A_" comes out.
        i += 7;
        char32_t c = unit;
        if (unit >= 0xD800 && unit < 0xDC00) {
            unsigned low = 0;
            if (escapeAt(utf8, i, low) && low >= 0xDC00 && low < 0xE000) {
                // Joins a surrogate pair: D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200 =
                // 0x1F600.
                c = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                i += 7;
            } else {
                // Position i stays just after the first escape, so whatever follows is decoded on
                // its own.
                c = 0xFFFD;
            }
        } else if (unit >= 0xDC00 && unit < 0xE000) {
            c = 0xFFFD;
        }
        const QByteArray encoded = QString::fromUcs4(&c, 1).toUtf8();
        buf.append(encoded.constData(), std::size_t(encoded.size()));
    }
    return buf;
}

// The two spellings of true in XML Schema; any other text counts as false.
bool isTrue(std::string_view v)
{
    return v == "1" || v == "true";
}

// Accepts a whole number with blanks around it, and nothing else: "12a" fails because not all of
// the text is used. Even then value may already hold 12, so callers that go on after a failure
// must reset it.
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

// from_chars ignores the locale, so the decimal point is "." on every system. It does not take a
// leading plus sign, which is why one is removed first.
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

// OutOfRange is kept apart from Bad so that a well-formed position beyond the sheet gets a message
// naming the limits.
enum class RefResult { Ok, Bad, OutOfRange };

// Splits a reference such as "AB12": A gives 1, B gives 1 * 26 + 2 = 28, then the digits give row
// 12. Lower-case letters count as capitals. Row and column are written only when the result is Ok.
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
        // Checked after each letter, so a long run of letters stops here before col can overflow.
        if (col > MaxColumns)
            return RefResult::OutOfRange;
        ++i;
    }
    // Letters alone or digits alone do not make a position.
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
    // Rows start at 1, so "A0" is refused.
    if (r == 0)
        return RefResult::Bad;
    row = int(r);
    column = int(col);
    return RefResult::Ok;
}

QString tooLong(const QString &what)
{
    return QStringLiteral("%1的文字过长（超过%2MB），可能是恶意构造的文件").arg(what).arg(MaxTextBytes >> 20);
}

QString outOfRange(std::string_view what)
{
    return QStringLiteral("单元格位置超出Excel工作表的范围（%1，最多%2行、%3列）")
        .arg(fromUtf8(what)).arg(MaxRows).arg(MaxColumns);
}

// The file under a package handle, read through a source of our own that
// counts the compressed bytes each part costs, so the ratio of a part can be
// checked while it inflates.
struct CountingFile {
    int fd = -1;
    zip_uint64_t size = 0;
    zip_uint64_t offset = 0;
    // Grows over the life of the handle and is not reset on open; a part's cost is the difference
    // between two readings.
    std::uint64_t bytesRead = 0;
    zip_error_t error;
};

// Answers libzip's source commands from the descriptor in CountingFile. Failures are stored in its
// error member, from which libzip fetches them with ZIP_SOURCE_ERROR.
zip_int64_t countingSource(void *userdata, void *data, zip_uint64_t length, zip_source_cmd_t command)
{
    auto *f = static_cast<CountingFile *>(userdata);
    switch (command) {
    case ZIP_SOURCE_OPEN:
        f->offset = 0;
        return 0;
    case ZIP_SOURCE_READ: {
        ssize_t n;
        do {
            // pread takes the position from our own offset and leaves the descriptor's position
            // alone. An interrupted call is repeated; a short count is passed on as it is, and 0
            // means the end of the file.
            n = ::pread(f->fd, data, std::size_t(length), off_t(f->offset));
        } while (n < 0 && errno == EINTR);
        if (n < 0) {
            zip_error_set(&f->error, ZIP_ER_READ, errno);
            return -1;
        }
        f->offset += zip_uint64_t(n);
        f->bytesRead += std::uint64_t(n);
        return n;
    }
    case ZIP_SOURCE_CLOSE:
    case ZIP_SOURCE_FREE:   // the Package owns the file
        return 0;
    case ZIP_SOURCE_STAT: {
        if (length < sizeof(zip_stat_t)) {
            zip_error_set(&f->error, ZIP_ER_INVAL, 0);
            return -1;
        }
        auto *st = static_cast<zip_stat_t *>(data);
        zip_stat_init(st);
        // Only the size is known here, so only its bit is set as valid.
        st->size = f->size;
        st->valid |= ZIP_STAT_SIZE;
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&f->error, data, length);
    case ZIP_SOURCE_SEEK: {
        // Turns libzip's offset and origin into an absolute position and refuses one outside the
        // file, setting the error itself.
        const zip_int64_t at = zip_source_seek_compute_offset(f->offset, f->size, data, length, &f->error);
        if (at < 0)
            return -1;
        f->offset = zip_uint64_t(at);
        return 0;
    }
    case ZIP_SOURCE_TELL:
        return zip_int64_t(f->offset);
    case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL,
                                              ZIP_SOURCE_SUPPORTS, -1);
    default:
        zip_error_set(&f->error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}

// Owns one open archive together with the file under it. It cannot be copied, since libzip keeps a
// pointer to the file member and the destructor closes both.
struct Package {
    zip_t *zip = nullptr;
    CountingFile file;
    std::atomic<qint64> *inflatedTotal = nullptr;   // shared by all handles on one file
    Package() { zip_error_init(&file.error); }
    ~Package()
    {
        // The archive goes first, because discarding it may still call the source, which uses the
        // descriptor and the error below. Discarding writes nothing back.
        if (zip)
            zip_discard(zip);
        if (file.fd >= 0)
            ::close(file.fd);
        zip_error_fini(&file.error);
    }
    Package(const Package &) = delete;
    Package &operator=(const Package &) = delete;
    zip_int64_t locate(const std::string &name) const
    {
        // Part names are matched without regard to case; a negative result means there is no such
        // part.
        return zip_name_locate(zip, name.c_str(), ZIP_FL_NOCASE);
    }
};

struct Relationship {
    std::string type;
    std::string target;   // resolved part name
    bool external = false;
};

// Keeps the trailing slash so a name can be appended directly: "xl/workbook.xml" gives "xl/", and
// a name without a folder gives "".
std::string directoryOf(const std::string &part)
{
    const auto slash = part.rfind('/');
    return slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
}

// Makes a part name from a relationship target. With the base "xl/", "worksheets/sheet1.xml"
// becomes "xl/worksheets/sheet1.xml" and "../a.xml" becomes "a.xml"; a leading slash means the
// package root, so the base is left out. A ".." at the root has nothing to remove and is dropped.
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

// Relationship types are compared by their ending, because the transitional and strict forms of
// the format use different URI prefixes before the same last word.
bool endsWith(std::string_view s, std::string_view suffix)
{
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// One reader works on one package handle and belongs to one thread. It keeps references to the
// data, the reason and the byte counter, so all three must outlive it.
class XlsxReader
{
public:
    XlsxReader(SheetData &data, QString &reason, std::atomic<qint64> &inflatedTotal)
        : m_data(data), m_reason(reason)
    {
        m_package.inflatedTotal = &inflatedTotal;
    }
    // Does the whole job. The two methods below are also public because the worker thread in
    // read() uses them on a second reader.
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
    bool fail(const QString &reason)
    {
        m_reason = reason;
        return false;
    }

    SheetData &m_data;
    QString &m_reason;
    Package m_package;
    // Filled by readStyles() and looked up by readSheet(), so that order must hold.
    std::vector<bool> m_dateStyles;   // per cellXfs index
};

// Keeps the archive side (lookup, encryption, limits) in one place for all part readers. The
// reason must be empty on entry, since an empty one after a refusal is taken to mean that the XML
// reader has the explanation.
template<typename Handler>
bool XlsxReader::parsePart(const std::string &name, bool *found, Handler &&handler)
{
    const QString partName = fromUtf8(name);
    const zip_int64_t index = m_package.locate(name);
    if (found)
        *found = index >= 0;
    // An optional part that is absent counts as success without a single call of the handler, so
    // the caller's results keep their initial state.
    if (index < 0)
        return found ? true : fail(corruptReason(QStringLiteral("缺少部件%1").arg(partName)));
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(m_package.zip, zip_uint64_t(index), 0, &st) != 0)
        return fail(corruptReason(QStringLiteral("无法读取部件%1").arg(partName)));
    if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
        return fail(QStringLiteral("文件受密码保护，请先在Excel中取消密码后再导入"));
    // Taken before the part is opened, so every byte read for it is counted.
    const std::uint64_t readBefore = m_package.file.bytesRead;
    zip_file_t *file = zip_fopen_index(m_package.zip, zip_uint64_t(index), 0);
    if (!file) {
        const int code = zip_error_code_zip(zip_get_error(m_package.zip));
        if (code == ZIP_ER_COMPNOTSUPP)
            return fail(corruptReason(QStringLiteral("部件%1的压缩方式不受支持").arg(partName)));
        return fail(corruptReason(QStringLiteral("无法读取部件%1").arg(partName)));
    }
    qint64 inflated = 0;
    QString streamFailure;
    // Feeds the XML reader with inflated bytes. It can only signal failure by -1, so the message
    // is left in streamFailure for the loop below.
    auto source = [&](char *buf, std::size_t size) -> std::ptrdiff_t {
        const zip_int64_t n = zip_fread(file, buf, size);
        if (n < 0) {
            streamFailure = corruptReason(QStringLiteral("部件%1解压失败").arg(partName));
            return -1;
        }
        inflated += n;
        // fetch_add returns the value before the addition, hence the extra n. Both threads add to
        // this counter, so the limit covers the parts together.
        const qint64 total = m_package.inflatedTotal->fetch_add(n) + n;
        // The ratio is the part's inflated bytes over the compressed bytes
        // read for it so far, not over the size the directory claims.
        const auto compressed = qint64(m_package.file.bytesRead - readBefore);
        // Small parts may compress very well, so the ratio counts only once more than
        // RatioCheckFrom bytes have come out. The lower bound of 1 stands in while no compressed
        // byte has been counted for the part.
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
            // A source failure has its own message; otherwise the XML itself is at fault and the
            // parser's text is shown with the part name.
            ok = fail(xml.sourceFailed() ? streamFailure
                                         : corruptReason(QStringLiteral("部件%1：%2").arg(partName, fromUtf8(xml.errorString()))));
            break;
        }
        if (!handler(xml, t)) {
            // A handler that stops because xml.text() failed sets no reason, so the parser's error
            // is used here.
            if (m_reason.isEmpty())
                m_reason = corruptReason(QStringLiteral("部件%1：%2").arg(partName, fromUtf8(xml.errorString())));
            ok = false;
            break;
        }
    }
    // The loop is left by break, not by return, so the part is closed after success and failure
    // alike.
    zip_fclose(file);
    return ok;
}

// Loads the relationships of a part from their fixed place next to it: "xl/workbook.xml" has them
// in "xl/_rels/workbook.xml.rels", and the empty name, meaning the package itself, in
// "_rels/.rels". If that part is absent, rels stays empty and the result is still true.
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
        // An external target is not a part of the package, so it is kept as written and not
        // resolved.
        rel.target = rel.external ? std::string(target) : resolveTarget(dir, target);
        // emplace keeps the first entry when an Id occurs twice.
        rels.emplace(std::string(id), std::move(rel));
        return true;
    });
}

// Finds the relationship id of the first sheet in workbook order and notes the date system on the
// way. The handler cannot stop early with success, so the rest of the part is still parsed and
// later sheets are passed over.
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
            // Without the attribute the data keeps its initial date system.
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

// Works out for each cell format whether it shows a date. Custom formats are judged by their code,
// the others by their number. A missing style part leaves the table empty, and numbers are then
// stored without the date flag.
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
            // Other lists in the part hold xf elements too, such as cellStyleXfs, but a cell's
            // style number counts within cellXfs alone.
            inCellXfs = true;
        } else if (name == "xf" && inCellXfs) {
            int id = 0;
            // A failed parse may have left leading digits in id, so it is set back to 0, the
            // general format.
            if (x.attribute("numFmtId", v) && !parseInt(v, id))
                id = 0;
            // One entry for each xf, even without a usable format number, because the position in
            // this list is the style number.
            xfFormats.push_back(id);
        }
        return true;
    });
    if (!ok)
        return false;
    m_dateStyles.reserve(xfFormats.size());
    // Resolved after the whole part has been read, so formats and their uses may come in either
    // order. A format defined in the file takes precedence over the built-in meaning of its
    // number.
    for (int id : xfFormats) {
        const auto it = customDate.find(id);
        m_dateStyles.push_back(it != customDate.end() ? it->second : isDateFormatId(id));
    }
    return true;
}

// Fills the shared string table in file order. Cells refer to strings by position, so an empty
// item is added as well; skipping one would shift all later indexes. Runs on the worker thread and
// touches the shared table and the budget, not the cells.
bool XlsxReader::readSharedStrings(const std::string &part)
{
    // The table counts against the sheet's budget like its cells.
    BudgetAccount account(m_data.budget);
    std::string text, decoded;
    bool inSi = false;
    int tDepth = 0, rPhDepth = 0;
    bool found = false;
    const bool ok = parsePart(part, &found, [&](XmlReader &x, Token t) {
        // Text tokens have no element name to compare.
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
                // Escapes are decoded once the item is complete, since one may be split over two
                // pieces of text.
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
            // Checked after each piece, so an overlong string stops while it grows and not at its
            // end.
            if (text.size() > MaxTextBytes) {
                // The current string is not in the table yet, so its number is the size plus one:
                // after four strings this is the fifth.
                m_reason = tooLong(QStringLiteral("第%1个共享字符串").arg(m_data.shared.size() + 1));
                return false;
            }
        }
        return true;
    });
    // Settles what the account still holds; this last step can also go over the budget.
    if (ok && !account.flush()) {
        m_reason = account.reason();
        return false;
    }
    return ok;
}

// Streams the sheet's cells in one pass. The start of a cell resets the state and fixes its
// position, style and type; its child elements collect the value; its end calls finishCell, which
// stores the result. Waiting for the end lets value, formula and inline text come in any order.
bool XlsxReader::readSheet(const std::string &part)
{
    enum class Type { Number, Shared, InlineString, FormulaString, Boolean, Error, IsoDate };
    int currentRow = 0, previousColumn = 0;
    bool inSheetData = false;
    bool inCell = false;
    // A style of -1 means the cell names no usable style.
    int cellRow = 0, cellColumn = 0, style = -1;
    Type type = Type::Number;
    bool inV = false, hasV = false, hasF = false, inIs = false, hasIs = false;
    int tDepth = 0, rPhDepth = 0;
    std::string value, inlineText;
    auto refText = [&] { return cellName(cellRow, cellColumn); };

    std::string decoded;
    // Stores the collected cell by its type. A cell with neither value nor formula is left out and
    // still counts as success, so formatting alone does not widen the used range.
    auto finishCell = [&]() -> bool {
        bool ok = true;
        switch (type) {
        case Type::Shared: {
            if (!hasV)
                return true;
            std::uint32_t index = 0;
            // Checks only that the index is a number in range, because the string table may still
            // be loading on the other thread. The type is unsigned, so "-1" fails to parse.
            if (!parseInt(value, index) || index >= 0x7FFFFFFFu) {
                m_reason = corruptReason(QStringLiteral("单元格%1引用了不存在的共享字符串").arg(refText()));
                return false;
            }
            ok = m_data.addShared(cellRow, cellColumn, index);
            break;
        }
        case Type::InlineString:
            // Inline text comes first, then a plain value; a formula without either is still
            // recorded as a cell.
            if (hasIs)
                ok = m_data.addText(cellRow, cellColumn, decodeOoxmlEscapes(inlineText, decoded));
            else if (hasV)
                ok = m_data.addText(cellRow, cellColumn, decodeOoxmlEscapes(value, decoded));
            else if (hasF)
                ok = m_data.addTextIndex(cellRow, cellColumn, 0);
            else
                return true;
            break;
        case Type::FormulaString:
            // With a formula but no cached value, value is empty here and the cell is stored as
            // "".
            if (!hasV && !hasF)
                return true;
            ok = m_data.addText(cellRow, cellColumn, decodeOoxmlEscapes(value, decoded));
            break;
        case Type::Error:
            if (!hasV && !hasF)
                return true;
            ok = m_data.addText(cellRow, cellColumn, value);
            break;
        case Type::Boolean:
            if (!hasV) {
                if (!hasF)
                    return true;
                // A formula without a cached result is still a cell that is present, so it gets an
                // entry and its row and column stay in the used range. The date and number cases
                // below do the same.
                ok = m_data.addTextIndex(cellRow, cellColumn, 0);
                break;
            }
            ok = m_data.addBoolean(cellRow, cellColumn, isTrue(value));
            break;
        case Type::IsoDate: {
            if (!hasV) {
                if (!hasF)
                    return true;
                ok = m_data.addTextIndex(cellRow, cellColumn, 0);
                break;
            }
            const QString iso = fromUtf8(value).trimmed();
            QString shown;
            // Tries date with time, then date, then time, and otherwise keeps the text as written.
            // "2024-05-01T13:30:00" is shown as "2024-05-01 13:30:00", while midnight leaves the
            // date alone, as for numbers under a date format.
            if (const QDateTime dt = QDateTime::fromString(iso, Qt::ISODateWithMs); dt.isValid())
                shown = dt.time() == QTime(0, 0) ? dt.date().toString(QStringLiteral("yyyy-MM-dd"))
                                                 : dt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
            else if (const QDate d = QDate::fromString(iso, Qt::ISODate); d.isValid())
                shown = d.toString(QStringLiteral("yyyy-MM-dd"));
            else if (const QTime tm = QTime::fromString(iso, Qt::ISODateWithMs); tm.isValid())
                shown = tm.toString(QStringLiteral("hh:mm:ss"));
            else
                shown = iso;
            // Named so that the bytes live until addText has used the view.
            const QByteArray utf8 = shown.toUtf8();
            ok = m_data.addText(cellRow, cellColumn, std::string_view(utf8.constData(), std::size_t(utf8.size())));
            break;
        }
        case Type::Number: {
            // An empty value element is treated like a missing one, not as a bad number.
            if (!hasV || value.empty()) {
                if (!hasF)
                    return true;   // formatting only
                ok = m_data.addTextIndex(cellRow, cellColumn, 0);
                break;
            }
            double number = 0;
            if (!parseDouble(value, number)) {
                m_reason = corruptReason(QStringLiteral("单元格%1的数值无效").arg(refText()));
                return false;
            }
            // A style number beyond the table reads as no date format.
            const bool date = style >= 0 && std::size_t(style) < m_dateStyles.size() && m_dateStyles[std::size_t(style)];
            ok = m_data.addNumber(cellRow, cellColumn, number, date);
            break;
        }
        }
        // Bad input has returned earlier with its own reason, so a false here comes from an add
        // call of the data, which reports through the budget.
        if (!ok)
            m_reason = m_data.budgetReason();
        return ok;
    };

    return parsePart(part, nullptr, [&](XmlReader &x, Token t) {
        if (t == Token::Text) {
            // Keeps value text and inline text outside phonetic guides. Formula text and the white
            // space between elements fall through.
            if (inV || (inIs && tDepth > 0 && rPhDepth == 0)) {
                std::string_view s;
                if (!x.text(s))
                    return false;
                std::string &into = inV ? value : inlineText;
                into += s;
                // Limits what one cell can collect, before it is decoded or stored.
                if (into.size() > MaxTextBytes) {
                    m_reason = tooLong(QStringLiteral("单元格%1").arg(refText()));
                    return false;
                }
            }
            return true;
        }
        const std::string_view name = x.name();
        if (t == Token::EndElement) {
            // Outside a cell, the end of the cell area is the only end tag that changes state.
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
        // Until the cell ends, every start tag is taken as its content, so a nested row or c
        // element cannot begin a new one.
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
                // Parsed as long long, so a number too large for int still reaches the range check
                // and gets that message.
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
                // A row without a number follows the previous one: after row 5 comes row 6. The
                // limit is tested before the increment.
                if (currentRow >= MaxRows) {
                    m_reason = outOfRange(QStringLiteral("第%1行").arg(currentRow + 1).toStdString());
                    return false;
                }
                ++currentRow;
            }
            // Cells without a reference count from column 1 again in each row.
            previousColumn = 0;
        } else if (name == "c" && inSheetData) {
            // All state of the previous cell must be cleared here, or a cell without a value would
            // take over the old one.
            inCell = true;
            inV = hasV = hasF = inIs = hasIs = false;
            tDepth = rPhDepth = 0;
            value.clear();
            inlineText.clear();
            if (x.attribute("r", v)) {
                // A written reference decides both row and column; the enclosing row's number is
                // not compared with it.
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
                // Reached when a cell stands in the cell area before any row has been opened.
                if (currentRow == 0) {
                    m_reason = corruptReason(QStringLiteral("单元格不在任何行中"));
                    return false;
                }
                cellRow = currentRow;
                // A cell without a reference goes to the right of the one before it: after C5 in
                // row 5 it becomes D5.
                cellColumn = previousColumn + 1;
                if (cellColumn > MaxColumns) {
                    m_reason = outOfRange(QStringLiteral("第%1行第%2列").arg(cellRow).arg(cellColumn).toStdString());
                    return false;
                }
            }
            previousColumn = cellColumn;
            style = -1;
            // "3x" would fail yet leave 3 behind, so the style is set back explicitly.
            if (x.attribute("s", v) && !parseInt(v, style))
                style = -1;
            // A cell without a type attribute is a number.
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

// Opens the file and hands it to libzip through countingSource. The archive keeps a pointer to
// m_package.file, so the reader must stay alive and in place while the archive is open. On failure
// the Package destructor closes what was opened.
bool XlsxReader::openPackage(const QString &path)
{
    CountingFile &f = m_package.file;
    // O_CLOEXEC keeps the descriptor out of programs the host starts meanwhile.
    f.fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    struct stat st;
    if (f.fd < 0 || ::fstat(f.fd, &st) != 0)
        return fail(QStringLiteral("无法打开文件（%1）").arg(QString::fromLocal8Bit(std::strerror(errno))));
    f.size = zip_uint64_t(st.st_size);
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *source = zip_source_function_create(countingSource, &f, &error);
    if (source) {
        m_package.zip = zip_open_from_source(source, ZIP_RDONLY, &error);
        // libzip takes over the source only when opening succeeds; after a failure it is still
        // ours to free.
        if (!m_package.zip)
            zip_source_free(source);
    }
    zip_error_fini(&error);
    if (!m_package.zip)
        return fail(corruptReason(QStringLiteral("压缩包已损坏")));
    return true;
}

bool XlsxReader::read(const QString &path)
{
    if (!openPackage(path))
        return false;

    std::map<std::string, Relationship> rootRels;
    if (!readRelationships(std::string(), rootRels))
        return false;
    // The usual place, kept when the root relationships name no workbook part.
    std::string workbookPart = "xl/workbook.xml";
    for (const auto &[id, rel] : rootRels) {
        if (endsWith(rel.type, "/officeDocument") && !rel.external) {
            workbookPart = rel.target;
            break;
        }
    }
    if (m_package.locate(workbookPart) < 0) {
        // The binary workbook format uses the same kind of package, so it gets its own advice
        // instead of being called corrupt.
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
    // An external target lies outside the package and cannot be read as a part.
    if (sheetRel == rels.end() || sheetRel->second.external)
        return fail(corruptReason(QStringLiteral("找不到第一个工作表的部件")));
    if (endsWith(sheetRel->second.type, "/chartsheet"))
        return fail(QStringLiteral("第一个工作表是图表，没有可导入的数据"));
    if (!endsWith(sheetRel->second.type, "/worksheet"))
        return fail(QStringLiteral("第一个工作表不是普通工作表，没有可导入的数据"));

    // Usual names beside the workbook, replaced below when a relationship gives another. Neither
    // part has to exist.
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
    // shared between threads) into the table of their own.
    QString sharedReason;
    // Written by the worker and read after the join, which orders the two accesses, so neither
    // this nor sharedReason needs a lock.
    bool sharedOk = false;
    // The second reader gets the same counter, so opening the file twice does not double the limit
    // on inflated bytes.
    std::atomic<qint64> &budget = *m_package.inflatedTotal;
    std::thread worker([&] {
        // An exception that left the thread function would end the whole program, so running out
        // of memory becomes a reason here.
        try {
            XlsxReader strings(m_data, sharedReason, budget);
            sharedOk = strings.openPackage(path) && strings.readSharedStrings(sharedPart);
        } catch (const std::bad_alloc &) {
            sharedReason = QStringLiteral("内存不足，文件过大");
        }
    });
    // Joins on every way out of the block, also when readSheet throws: destroying a std::thread
    // that is still joinable ends the program, and the worker uses locals of this function.
    struct Joiner {
        std::thread &t;
        ~Joiner() { t.join(); }
    };
    bool sheetOk;
    {
        Joiner joiner{worker};
        sheetOk = readSheet(sheetRel->second.target);
    }
    // When both sides fail, the sheet's reason is the one reported, as it is already in place.
    if (!sheetOk)
        return false;
    if (!sharedOk)
        return fail(sharedReason);
    return true;
}

} // namespace

bool readXlsx(const QString &path, SheetData &data, QString &reason)
{
    // Declared before the reader, which keeps a pointer to it, and fresh for each file.
    std::atomic<qint64> inflatedTotal{0};
    XlsxReader reader(data, reason, inflatedTotal);
    return reader.read(path);
}

} // namespace wssgq::workbook
