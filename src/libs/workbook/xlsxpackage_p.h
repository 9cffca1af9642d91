// The zip package of an .xlsx opened on its file, and one of its parts
// streamed through the XML reader within the inflate limits of readers_p.h.
#pragma once

#include "readers_p.h"
#include "xlsxtext_p.h"
#include "xmlreader_p.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <string>

#include <zip.h>

namespace wssgq::workbook::xlsx {

// The file under a package handle, read through a source of our own that
// counts the compressed bytes each part costs, so the ratio of a part can be
// checked while it inflates.
struct CountingFile {
    int fd = -1;
    zip_uint64_t size = 0;
    zip_uint64_t offset = 0;
    std::uint64_t bytesRead = 0;
    zip_error_t error;
};

// One handle on the package (libzip handles are not shared between
// threads); the handles on one file share its inflated total.
class Package
{
public:
    explicit Package(std::atomic<qint64> &inflatedTotal);
    ~Package();
    Package(const Package &) = delete;
    Package &operator=(const Package &) = delete;

    // False with reason set when the file cannot be opened or is no zip.
    bool open(const QString &path, QString &reason);
    zip_int64_t locate(const std::string &name) const
    {
        return zip_name_locate(m_zip, name.c_str(), ZIP_FL_NOCASE);
    }
    std::atomic<qint64> &inflatedTotal() const { return *m_inflatedTotal; }

    // Streams one part through the XML reader; handler(reader, token) returns
    // false to stop with reason set (else the reader's error is given). A
    // missing part sets *found to false when found is given, else is an
    // error.
    template<typename Handler>
    bool parse(const std::string &name, bool *found, QString &reason, Handler &&handler);

private:
    friend class PartSource;
    // The part opened for inflating, with the compressed bytes read before
    // it in readBefore; null with reason set on failure, or with *found
    // false when the part is missing and found is given.
    zip_file_t *openPart(const std::string &name, const QString &partName, bool *found, QString &reason,
                         std::uint64_t &readBefore);

    zip_t *m_zip = nullptr;
    CountingFile m_file;
    std::atomic<qint64> *m_inflatedTotal;   // Not owned; shared by all handles on one file.
};

// The bytes of an open part for the XML reader, refused once the part or the
// file inflates past its limits.
class PartSource
{
public:
    PartSource(Package &package, zip_file_t *file, const QString &partName, std::uint64_t readBefore)
        : m_package(package), m_file(file), m_partName(partName), m_readBefore(readBefore)
    {
    }
    std::ptrdiff_t read(char *buf, std::size_t size);
    // Why read() refused, once it did.
    const QString &failure() const { return m_failure; }

private:
    Package &m_package;
    zip_file_t *m_file;   // Not owned.
    const QString &m_partName;
    const std::uint64_t m_readBefore;
    qint64 m_inflated = 0;
    QString m_failure;
};

template<typename Handler>
bool Package::parse(const std::string &name, bool *found, QString &reason, Handler &&handler)
{
    using Token = XmlReader::Token;
    const QString partName = fromUtf8(name);
    std::uint64_t readBefore = 0;
    zip_file_t *file = openPart(name, partName, found, reason, readBefore);
    if (!file)
        return found && !*found;   // a part that may be missing is no error
    PartSource source(*this, file, partName, readBefore);
    XmlReader xml([&source](char *buf, std::size_t size) { return source.read(buf, size); });
    bool ok = true;
    for (;;) {
        const Token t = xml.next();
        if (t == Token::EndDocument)
            break;
        if (t == Token::Error) {
            reason = xml.sourceFailed() ? source.failure()
                                        : corruptReason(QStringLiteral("部件%1：%2").arg(partName, fromUtf8(xml.errorString())));
            ok = false;
            break;
        }
        if (!handler(xml, t)) {
            if (reason.isEmpty())
                reason = corruptReason(QStringLiteral("部件%1：%2").arg(partName, fromUtf8(xml.errorString())));
            ok = false;
            break;
        }
    }
    zip_fclose(file);
    return ok;
}

} // namespace wssgq::workbook::xlsx
