// The package of an .xlsx on its file: a zip source of our own that counts
// the compressed bytes read, the handle opened on it, and a part opened and
// inflated within the limits.
#include "xlsxpackage_p.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace wssgq::workbook::xlsx {

namespace {

// libzip calls this for each operation on the file, with the Package's CountingFile as userdata. A
// failing command leaves its cause in f->error and returns -1; libzip then fetches the cause
// through ZIP_SOURCE_ERROR.
zip_int64_t countingSource(void *userdata, void *data, zip_uint64_t length, zip_source_cmd_t command)
{
    auto *f = static_cast<CountingFile *>(userdata);
    switch (command) {
    case ZIP_SOURCE_OPEN:
        // Only the position is reset; bytesRead keeps growing, since a part's cost is the
        // difference between two readings of it.
        f->offset = 0;
        return 0;
    case ZIP_SOURCE_READ: {
        ssize_t n;
        do {
            // Reads at our own offset, so the descriptor's file position plays no part. A read
            // interrupted by a signal is repeated, and 0 at the end of the file is passed on as
            // the end.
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
        st->size = f->size;
        // libzip uses only the fields flagged as valid, so the size must be flagged along with
        // being set.
        st->valid |= ZIP_STAT_SIZE;
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&f->error, data, length);
    case ZIP_SOURCE_SEEK: {
        // Resolves a seek from the start, the position or the end, and refuses a result outside
        // the file: in 1000 bytes, -22 from the end gives 978.
        const zip_int64_t at = zip_source_seek_compute_offset(f->offset, f->size, data, length, &f->error);
        if (at < 0)
            return -1;
        f->offset = zip_uint64_t(at);
        return 0;
    }
    case ZIP_SOURCE_TELL:
        return zip_int64_t(f->offset);
    case ZIP_SOURCE_SUPPORTS:
        // The list ends at -1. Without any write command in it, libzip treats the source as
        // read-only.
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL,
                                              ZIP_SOURCE_SUPPORTS, -1);
    default:
        zip_error_set(&f->error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}

} // namespace

Package::Package(std::atomic<qint64> &inflatedTotal) : m_inflatedTotal(&inflatedTotal)
{
    // Done here rather than in open(), because the destructor finishes the error even when open()
    // was never called.
    zip_error_init(&m_file.error);
}

Package::~Package()
{
    // Goes first: discarding the archive releases its source, which still calls countingSource()
    // on m_file. The descriptor and the error must outlive that.
    if (m_zip)
        zip_discard(m_zip);
    if (m_file.fd >= 0)
        ::close(m_file.fd);
    zip_error_fini(&m_file.error);
}

bool Package::open(const QString &path, QString &reason)
{
    CountingFile &f = m_file;
    f.fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    struct stat st;
    // A failure here leaves m_zip null, and a descriptor already opened is closed by the
    // destructor.
    if (f.fd < 0 || ::fstat(f.fd, &st) != 0) {
        reason = QStringLiteral("无法打开文件（%1）").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    f.size = zip_uint64_t(st.st_size);
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *source = zip_source_function_create(countingSource, &f, &error);
    if (source) {
        m_zip = zip_open_from_source(source, ZIP_RDONLY, &error);
        // The archive owns the source only once it has opened; after a failure the source is still
        // ours to free.
        if (!m_zip)
            zip_source_free(source);
    }
    zip_error_fini(&error);
    if (!m_zip) {
        reason = corruptReason(QStringLiteral("压缩包已损坏"));
        return false;
    }
    return true;
}

zip_file_t *Package::openPart(const std::string &name, const QString &partName, bool *found, QString &reason,
                              std::uint64_t &readBefore)
{
    const zip_int64_t index = locate(name);
    if (found)
        *found = index >= 0;
    if (index < 0) {
        if (!found)
            reason = corruptReason(QStringLiteral("缺少部件%1").arg(partName));
        return nullptr;
    }
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(m_zip, zip_uint64_t(index), 0, &st) != 0) {
        reason = corruptReason(QStringLiteral("无法读取部件%1").arg(partName));
        return nullptr;
    }
    // Tested before opening, since an encrypted part opened without a password would fail with
    // only the general message.
    if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE) {
        reason = QStringLiteral("文件受密码保护，请先在Excel中取消密码后再导入");
        return nullptr;
    }
    // Taken before zip_fopen_index(), so whatever opening the part reads from the file is counted
    // as its cost.
    readBefore = m_file.bytesRead;
    zip_file_t *file = zip_fopen_index(m_zip, zip_uint64_t(index), 0);
    if (!file) {
        // There is no file handle to ask, so the cause comes from the archive.
        const int code = zip_error_code_zip(zip_get_error(m_zip));
        if (code == ZIP_ER_COMPNOTSUPP)
            reason = corruptReason(QStringLiteral("部件%1的压缩方式不受支持").arg(partName));
        else
            reason = corruptReason(QStringLiteral("无法读取部件%1").arg(partName));
    }
    return file;
}

// The XML reader pulls the part through here; 0 means its end, and -1 makes the reader report a
// failed source, whose text parse() takes from failure().
std::ptrdiff_t PartSource::read(char *buf, std::size_t size)
{
    const zip_int64_t n = zip_fread(m_file, buf, size);
    if (n < 0) {
        m_failure = corruptReason(QStringLiteral("部件%1解压失败").arg(m_partName));
        return -1;
    }
    m_inflated += n;
    // fetch_add() gives the total before the addition, so n is added again: 100 held and 30 new
    // gives 130. Handles inflating on other threads add to the same total.
    const qint64 total = m_package.m_inflatedTotal->fetch_add(n) + n;
    // The ratio is the part's inflated bytes over the compressed bytes
    // read for it so far, not over the size the directory claims.
    const auto compressed = qint64(m_package.m_file.bytesRead - m_readBefore);
    // The ratio applies only past RatioCheckFrom, so a small part that compresses very well is
    // accepted. The compressed count is taken as at least 1, or a part that has cost no read yet
    // would be allowed nothing.
    if (total > MaxInflatedTotal
        || (m_inflated > RatioCheckFrom && m_inflated > MaxRatio * std::max<qint64>(compressed, 1))) {
        m_failure = QStringLiteral("文件解压后过大（超过%1MB或压缩比超过%2:1），可能是恶意构造的压缩文件")
                        .arg(MaxInflatedTotal / (1024 * 1024)).arg(MaxRatio);
        return -1;
    }
    return std::ptrdiff_t(n);
}

} // namespace wssgq::workbook::xlsx
