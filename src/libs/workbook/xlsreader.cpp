#include "readers_p.h"

#include <QFile>

#include <freexl.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <unordered_map>

namespace wssgq::workbook {

namespace {

struct FreeXlHandle {
    const void *handle = nullptr;
    ~FreeXlHandle()
    {
        // freexl wants a close also after a failed open.
        if (handle)
            freexl_close(handle);
    }
};

QString openFailure(int rc)
{
    switch (rc) {
    case FREEXL_INSUFFICIENT_MEMORY:
        return QStringLiteral("内存不足");
    case FREEXL_BIFF_WORKBOOK_NOT_FOUND:
        return QStringLiteral("文件已损坏或不是有效的Excel文件（文件中没有工作簿）");
    case FREEXL_UNSUPPORTED_CHARSET:
    case FREEXL_INVALID_CHARACTER:
        return QStringLiteral("文件已损坏或不是有效的Excel文件（文字编码无法识别）");
    case FREEXL_CRAFTED_FILE:
        return QStringLiteral("文件已损坏或不是有效的Excel文件（文件结构异常，可能是恶意构造的文件）");
    default:
        return QStringLiteral("文件已损坏或不是有效的Excel文件");
    }
}

bool readWithFreeXl(const QString &path, SheetData &data, QString &reason)
{
    FreeXlHandle xl;
    const int rc = freexl_open(QFile::encodeName(path).constData(), &xl.handle);
    if (rc != FREEXL_OK) {
        reason = openFailure(rc);
        return false;
    }
    unsigned int info = 0;
    if (freexl_get_info(xl.handle, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED) {
        reason = QStringLiteral("文件受密码保护，请先在Excel中取消密码后再导入");
        return false;
    }
    if (freexl_get_info(xl.handle, FREEXL_BIFF_DATEMODE, &info) == FREEXL_OK)
        data.date1904 = info == FREEXL_BIFF_DATEMODE_1904;
    if (freexl_get_info(xl.handle, FREEXL_BIFF_SHEET_COUNT, &info) != FREEXL_OK || info == 0) {
        reason = QStringLiteral("文件已损坏或不是有效的Excel文件（工作簿中没有工作表）");
        return false;
    }
    if (freexl_select_active_worksheet(xl.handle, 0) != FREEXL_OK) {
        reason = QStringLiteral("文件已损坏或不是有效的Excel文件（无法读取第一个工作表）");
        return false;
    }
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_worksheet_dimensions(xl.handle, &rows, &columns) != FREEXL_OK) {
        reason = QStringLiteral("文件已损坏或不是有效的Excel文件（无法读取第一个工作表）");
        return false;
    }
    if (rows > unsigned(MaxRows) || columns > MaxColumns) {
        reason = QStringLiteral("单元格位置超出Excel工作表的范围（%1行、%2列）").arg(rows).arg(columns);
        return false;
    }
    std::unordered_map<std::string, std::uint32_t> textIndex;
    for (unsigned int r = 0; r < rows; ++r) {
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue value;
            if (freexl_get_cell_value(xl.handle, r, c, &value) != FREEXL_OK) {
                reason = QStringLiteral("文件已损坏或不是有效的Excel文件（第%1行第%2列无法读取）").arg(r + 1).arg(c + 1);
                return false;
            }
            Cell cell;
            cell.row = int(r + 1);
            cell.column = std::uint16_t(c + 1);
            switch (value.type) {
            case FREEXL_CELL_NULL:
                continue;
            case FREEXL_CELL_INT:
                cell.kind = CellKind::Number;
                cell.number = value.value.int_value;
                break;
            case FREEXL_CELL_DOUBLE:
                cell.kind = CellKind::Number;
                cell.number = value.value.double_value;
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
            case FREEXL_CELL_TIME: {
                cell.kind = CellKind::Text;
                const std::string text = value.value.text_value ? value.value.text_value : "";
                if (text.empty()) {
                    cell.text = 0;
                    break;
                }
                const auto [it, added] = textIndex.try_emplace(text, std::uint32_t(data.strings.size()));
                if (added)
                    data.strings.push_back(QString::fromUtf8(text.data(), qsizetype(text.size())));
                cell.text = it->second;
                break;
            }
            default:
                continue;
            }
            data.cells.push_back(cell);
        }
    }
    return true;
}


// The result of a child process, in one buffer: status, then either the
// reason or date system, strings and cells.
void appendBytes(QByteArray &out, const void *p, qsizetype n)
{
    out.append(static_cast<const char *>(p), n);
}

QByteArray serialize(bool ok, const SheetData &data, const QString &reason)
{
    QByteArray out;
    const char status = ok ? 1 : 0;
    appendBytes(out, &status, 1);
    auto text = [&](const QString &s) {
        const QByteArray utf8 = s.toUtf8();
        const quint32 n = quint32(utf8.size());
        appendBytes(out, &n, 4);
        out += utf8;
    };
    if (!ok) {
        text(reason);
        return out;
    }
    const char date1904 = data.date1904 ? 1 : 0;
    appendBytes(out, &date1904, 1);
    const quint32 strings = quint32(data.strings.size());
    appendBytes(out, &strings, 4);
    for (const QString &s : data.strings)
        text(s);
    const quint32 cells = quint32(data.cells.size());
    appendBytes(out, &cells, 4);
    appendBytes(out, data.cells.data(), qsizetype(data.cells.size() * sizeof(Cell)));
    return out;
}

bool deserialize(const QByteArray &in, SheetData &data, QString &reason)
{
    qsizetype pos = 0;
    auto take = [&](void *p, qsizetype n) {
        if (pos + n > in.size())
            return false;
        std::memcpy(p, in.constData() + pos, size_t(n));
        pos += n;
        return true;
    };
    auto text = [&](QString &s) {
        quint32 n = 0;
        if (!take(&n, 4) || pos + qsizetype(n) > in.size())
            return false;
        s = QString::fromUtf8(in.constData() + pos, qsizetype(n));
        pos += n;
        return true;
    };
    char status = 0;
    if (!take(&status, 1))
        return false;
    if (!status) {
        text(reason);   // the child's reason; the caller has a fallback
        return false;
    }
    char date1904 = 0;
    quint32 strings = 0, cells = 0;
    if (!take(&date1904, 1) || !take(&strings, 4))
        return false;
    data.date1904 = date1904;
    data.strings.clear();
    for (quint32 i = 0; i < strings; ++i) {
        QString s;
        if (!text(s))
            return false;
        data.strings.push_back(std::move(s));
    }
    if (data.strings.empty() || !take(&cells, 4) || pos + qsizetype(cells) * qsizetype(sizeof(Cell)) != in.size())
        return false;
    data.cells.resize(cells);
    std::memcpy(data.cells.data(), in.constData() + pos, cells * sizeof(Cell));
    for (const Cell &c : data.cells) {
        if (c.kind > CellKind::Boolean || (c.kind == CellKind::Text && c.text >= data.strings.size()))
            return false;
    }
    return true;
}

// Excel 95 and older files go to freexl, which is not safe against crafted
// files (it overruns a stack buffer on some); it runs in a child process so
// that whatever it does to its memory ends with the child.
bool readOlderXls(const QString &path, SheetData &data, QString &reason)
{
    const QString failed = corruptReason(QStringLiteral("无法解析Excel 95或更早版本的文件"));
    int fds[2];
    if (::pipe(fds) != 0) {
        reason = failed;
        return false;
    }
    const QByteArray nativePath = QFile::encodeName(path);
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        reason = failed;
        return false;
    }
    if (pid == 0) {
        ::close(fds[0]);
        SheetData child;
        QString why;
        const bool ok = readWithFreeXl(QFile::decodeName(nativePath), child, why);
        const QByteArray bytes = serialize(ok, child, why);
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(fds[1], bytes.constData() + done, size_t(bytes.size() - done));
            if (n <= 0)
                break;
            done += n;
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    QByteArray result;
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fds[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        result.append(buf, n);
    }
    ::close(fds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        reason = failed;
        return false;
    }
    QString childReason;
    if (!deserialize(result, data, childReason)) {
        reason = childReason.isEmpty() ? failed : childReason;
        return false;
    }
    return true;
}

} // namespace

bool readXls(const QString &path, SheetData &data, QString &reason)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        reason = QStringLiteral("无法打开文件（%1）").arg(file.errorString());
        return false;
    }
    if (file.size() > MaxInflatedTotal) {
        reason = QStringLiteral("文件过大（超过%1MB）").arg(MaxInflatedTotal / (1024 * 1024));
        return false;
    }
    const QByteArray bytes = file.readAll();
    bool olderFormat = false;
    if (readBiff8(bytes, data, reason, olderFormat))
        return true;
    if (!olderFormat)
        return false;
    data.cells.clear();
    data.strings.assign(1, QString());
    return readOlderXls(path, data, reason);
}

} // namespace wssgq::workbook
