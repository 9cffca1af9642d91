/*
 * Builds small xlsx, OLE compound and BIFF test files from byte strings, and can hand xlsx files
 * to soffice for conversion. For xlsx, a Package is turned by xlsxParts into an ordered list of
 * named parts, which writeZipWith adds to a zip; the part data is read only when the zip is
 * closed. A PartSource decides where each part's bytes come from, which lets one sheet be streamed
 * while the others come from memory. The XML helpers paste their arguments in as given, so callers
 * pass text that is already escaped. The writers answer false on failure, while the office
 * conversion answers a message.
 */
#pragma once

// Small workbook files written by the tests themselves.

#include <QByteArray>
#include <QCoreApplication>
#include <QFileInfo>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QVector>

#include <algorithm>
#include <cstring>
#include <functional>
#include <utility>
#include <zip.h>

namespace fixtures {

using Parts = QVector<std::pair<QString, QByteArray>>;

// A part's bytes as a zip source; libzip reads the buffer at zip_close, so
// it gets a copy of its own.
inline zip_source_t *bufferSource(zip_t *zip, const QByteArray &bytes)
{
    // At least one byte is asked for, because malloc(0) may return null for an empty part. It has
    // to be malloc, as the last argument of zip_source_buffer makes libzip release the buffer with
    // free().
    void *copy = malloc(size_t(std::max<qsizetype>(bytes.size(), 1)));
    memcpy(copy, bytes.constData(), size_t(bytes.size()));
    return zip_source_buffer(zip, copy, zip_uint64_t(bytes.size()), 1);
}

// A zip holding the given parts in order, deflated at level, each part's
// data given by source (its bytes by default).
using PartSource = std::function<zip_source_t *(zip_t *, const QByteArray &bytes)>;
inline bool writeZipWith(const QString &path, const Parts &parts, const PartSource &source, int level)
{
    // The old file goes first, so a failed write does not leave it behind to be taken for the new
    // one.
    QFile::remove(path);
    int error = 0;
    zip_t *zip = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!zip)
        return false;
    for (const auto &[name, bytes] : parts) {
        zip_source_t *src = source(zip, bytes);
        // A successful add hands src over to the archive; after a failed one it still belongs to
        // this function and is freed below. With the overwrite flag, a repeated part name replaces
        // the earlier part instead of failing.
        const zip_int64_t index = zip_file_add(zip, name.toUtf8().constData(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(src);
            zip_discard(zip);
            return false;
        }
        zip_set_file_compression(zip, zip_uint64_t(index), ZIP_CM_DEFLATE, zip_uint32_t(level));
    }
    // The sources are read, deflated and written here, so whatever they refer to has to live until
    // this call, and an error while reading a part shows up only in this result.
    return zip_close(zip) == 0;
}

inline bool writeZip(const QString &path, const Parts &parts)
{
    return writeZipWith(path, parts, bufferSource, 9);
}

inline const char *mainNs()
{
    return "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
}

// sheetData holds the row elements alone, as the enclosing element is added here. beforeSheetData
// is for elements that the schema places ahead of the rows, such as column widths.
inline QByteArray sheetXml(const QByteArray &sheetData, const QByteArray &beforeSheetData = QByteArray())
{
    return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<worksheet xmlns=\"")
        + mainNs() + "\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
        + beforeSheetData + "<sheetData>" + sheetData + "</sheetData></worksheet>";
}

// A cell refers to a string by its position in items, counted from 0. Each item is the inner XML
// of an entry, so it brings its own text or rich-text run elements.
inline QByteArray sharedStringsXml(const QByteArrayList &items)
{
    QByteArray xml = QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><sst xmlns=\"") + mainNs() + "\">";
    for (const QByteArray &item : items)
        xml += "<si>" + item + "</si>";
    return xml + "</sst>";
}

// numFmts: pairs of id and format code (XML-escaped); xfs: numFmtId per style.
inline QByteArray stylesXml(const QVector<std::pair<int, QByteArray>> &numFmts, const QVector<int> &xfs)
{
    // A cell's style number is a position in xfs: with xfs {0, 14}, style 1 has number format 14.
    // The single cellStyleXfs entry is a list of its own; a reader that counted it too would give
    // style 0 format 14 and shift the rest by one.
    QByteArray xml = QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><styleSheet xmlns=\"") + mainNs() + "\">";
    if (!numFmts.isEmpty()) {
        xml += "<numFmts count=\"" + QByteArray::number(numFmts.size()) + "\">";
        for (const auto &[id, code] : numFmts)
            xml += "<numFmt numFmtId=\"" + QByteArray::number(id) + "\" formatCode=\"" + code + "\"/>";
        xml += "</numFmts>";
    }
    xml += "<cellStyleXfs count=\"1\"><xf numFmtId=\"14\"/></cellStyleXfs><cellXfs count=\""
        + QByteArray::number(xfs.size()) + "\">";
    for (int id : xfs)
        xml += "<xf numFmtId=\"" + QByteArray::number(id) + "\" fontId=\"0\" applyNumberFormat=\"1\"/>";
    return xml + "</cellXfs></styleSheet>";
}

// The part path is relative to xl/. It serves as zip entry name, content type override and
// relationship target, so two sheets need different paths.
struct Sheet {
    QString name;
    QByteArray xml;
    QString part;   // e.g. "worksheets/sheet2.xml"
};

struct Package {
    QVector<Sheet> sheets;       // in workbook order
    QByteArray sharedStrings;    // empty: no part
    QByteArray styles;           // empty: no part
    QByteArray workbookPr;       // attributes, e.g. date1904="1"
};

// Sheet parts are appended while the workbook and relationship texts are still growing, so those
// two come last in the zip. A reader has to find parts by name and not by position.
inline Parts xlsxParts(const Package &p)
{
    QByteArray types = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                       "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                       "<Default Extension=\"xml\" ContentType=\"application/xml\"/>";
    const QByteArray ctBase = "application/vnd.openxmlformats-officedocument.spreadsheetml.";
    // Overrides take absolute part names, hence the /xl/ prefix, while the relationship targets
    // further down are relative to the workbook's folder.
    auto override = [&](const QString &part, const char *type) {
        types += "<Override PartName=\"/xl/" + part.toUtf8() + "\" ContentType=\"" + ctBase + type + "\"/>";
    };
    override(QStringLiteral("workbook.xml"), "sheet.main+xml");
    for (const Sheet &sheet : p.sheets)
        override(sheet.part, "worksheet+xml");
    if (!p.sharedStrings.isEmpty())
        override(QStringLiteral("sharedStrings.xml"), "sharedStrings+xml");
    if (!p.styles.isEmpty())
        override(QStringLiteral("styles.xml"), "styles+xml");
    // The text must be complete here, since parts takes its copy of it a few lines below.
    types += "</Types>";
    QByteArray rootRels = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                          "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>";
    QByteArray workbook = QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook xmlns=\"") + mainNs()
        + "\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><workbookPr " + p.workbookPr + "/><sheets>";
    QByteArray rels = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    const QByteArray relBase = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    Parts parts{{"[Content_Types].xml", types}, {"_rels/.rels", rootRels}};
    for (int i = 0; i < p.sheets.size(); ++i) {
        // Relationship ids deliberately do not follow the sheet order.
        const QByteArray id = "rId" + QByteArray::number(10 - i);
        workbook += "<sheet name=\"" + p.sheets[i].name.toUtf8() + "\" sheetId=\"" + QByteArray::number(i + 1)
            + "\" r:id=\"" + id + "\"/>";
        rels += "<Relationship Id=\"" + id + "\" Type=\"" + relBase + "worksheet\" Target=\"" + p.sheets[i].part.toUtf8() + "\"/>";
        parts.append({"xl/" + p.sheets[i].part, p.sheets[i].xml});
    }
    if (!p.sharedStrings.isEmpty()) {
        rels += "<Relationship Id=\"rId20\" Type=\"" + relBase + "sharedStrings\" Target=\"sharedStrings.xml\"/>";
        parts.append({"xl/sharedStrings.xml", p.sharedStrings});
    }
    if (!p.styles.isEmpty()) {
        rels += "<Relationship Id=\"rId21\" Type=\"" + relBase + "styles\" Target=\"styles.xml\"/>";
        parts.append({"xl/styles.xml", p.styles});
    }
    parts.append({"xl/workbook.xml", workbook + "</sheets></workbook>"});
    parts.append({"xl/_rels/workbook.xml.rels", rels + "</Relationships>"});
    return parts;
}

inline bool writeXlsx(const QString &path, const Package &p)
{
    return writeZip(path, xlsxParts(p));
}

// A part made piece by piece while the zip is written, so a part of a
// gigabyte never stands in memory: next() gives the next piece, empty at
// the end.
using PieceSource = std::function<QByteArray()>;

namespace detail {
// State of one streamed part, owned by its zip source and deleted on ZIP_SOURCE_FREE. offset
// counts the bytes of piece already handed out and never passes its size; the initial empty piece
// with offset 0 counts as used up, so the first read fetches from next.
struct Streamed
{
    PieceSource next;
    QByteArray piece;
    qsizetype offset = 0;
    zip_error_t error{};
};

// The callback libzip drives through the life of a source. Opening does not rewind and seeking is
// not among the supported commands, so the data can be read once, front to back.
inline zip_int64_t streamedPart(void *state, void *data, zip_uint64_t length, zip_source_cmd_t cmd)
{
    auto *s = static_cast<Streamed *>(state);
    switch (cmd) {
    case ZIP_SOURCE_OPEN:
        return 0;
    case ZIP_SOURCE_READ: {
        zip_uint64_t given = 0;
        // Fills the buffer across piece borders. With pieces of 5 and 3 bytes and a length of 6,
        // the first read gives 5 + 1 bytes, the second the remaining 2, and a further one 0, which
        // means the end. next() may therefore be called again after its first empty answer and has
        // to stay empty.
        while (given < length) {
            if (s->offset == s->piece.size()) {
                s->piece = s->next();
                s->offset = 0;
                // The break leaves the while loop and not the switch, so bytes copied before the
                // end are still returned.
                if (s->piece.isEmpty())
                    break;
            }
            const zip_uint64_t n = std::min<zip_uint64_t>(length - given, zip_uint64_t(s->piece.size() - s->offset));
            memcpy(static_cast<char *>(data) + given, s->piece.constData() + s->offset, n);
            s->offset += qsizetype(n);
            given += n;
        }
        return zip_int64_t(given);
    }
    case ZIP_SOURCE_CLOSE:
        return 0;
    case ZIP_SOURCE_STAT: {
        auto *st = static_cast<zip_stat_t *>(data);
        // The freshly initialised stat marks no field as valid, so no size is promised before the
        // data has been read.
        zip_stat_init(st);
        return sizeof(*st);
    }
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&s->error, data, length);
    case ZIP_SOURCE_FREE:
        delete s;
        return 0;
    case ZIP_SOURCE_SUPPORTS:
        // The list of commands is variadic and ends at -1.
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default:
        zip_error_set(&s->error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}
} // namespace detail

// A workbook of one sheet whose XML comes from next(), deflated at the
// fastest level; the other parts as writeSingleSheet makes them.
inline bool writeStreamedSheet(const QString &path, PieceSource next)
{
    Package p;
    // The sheet's bytes are only a marker, which the source function below swaps for the streaming
    // source.
    p.sheets = {{QStringLiteral("Sheet1"), QByteArray("@streamed"), QStringLiteral("worksheets/sheet1.xml")}};
    return writeZipWith(path, xlsxParts(p), [&next](zip_t *zip, const QByteArray &bytes) {
        // Streamed keeps its own copy of next, so the reference captured here is needed only while
        // the parts are being added.
        return bytes == "@streamed" ? zip_source_function(zip, detail::streamedPart, new detail::Streamed{next, {}, 0, {}})
                                    : bufferSource(zip, bytes);
    }, 1);
}

// Without sharedStrings the package has no such part, so the cells must then hold their values
// themselves.
inline bool writeSingleSheet(const QString &path, const QByteArray &sheetData, const QByteArray &sharedStrings = QByteArray())
{
    Package p;
    p.sheets = {{QStringLiteral("Sheet1"), sheetXml(sheetData), QStringLiteral("worksheets/sheet1.xml")}};
    p.sharedStrings = sharedStrings;
    return writeXlsx(path, p);
}

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// An OLE compound file (512-byte sectors) holding the given streams, each of
// at least 4096 bytes so that all live in ordinary sectors.
inline QByteArray compoundFile(const QVector<std::pair<QString, QByteArray>> &streams)
{
    auto put16 = [](QByteArray &b, int pos, quint16 v) {
        b[pos] = char(v & 0xFF);
        b[pos + 1] = char(v >> 8);
    };
    auto put32 = [](QByteArray &b, int pos, quint32 v) {
        for (int i = 0; i < 4; ++i)
            b[pos + i] = char((v >> (8 * i)) & 0xFF);
    };
    const quint32 endOfChain = 0xFFFFFFFE, free = 0xFFFFFFFF;
    QByteArray header(512, '\0');
    header.replace(0, 8, QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
    put16(header, 0x18, 0x3E);
    put16(header, 0x1A, 3);
    put16(header, 0x1C, 0xFFFE);
    put16(header, 0x1E, 9);
    put16(header, 0x20, 6);
    put32(header, 0x2C, 1);           // one FAT sector: sector 0
    put32(header, 0x30, 1);           // directory: sector 1
    put32(header, 0x38, 4096);
    put32(header, 0x3C, endOfChain);
    put32(header, 0x44, endOfChain);
    put32(header, 0x4C, 0);
    // Unused slots must be marked free, as a zero would name sector 0 as a further FAT sector.
    for (int i = 1; i < 109; ++i)
        put32(header, 0x4C + 4 * i, free);

    // Filling with FF bytes makes every entry read as free until a chain claims it.
    QByteArray fat(512, '\xFF');
    put32(fat, 0, 0xFFFFFFFD);
    put32(fat, 4, endOfChain);
    QByteArray directory(512, '\0');
    // Writes one 128-byte directory entry. The stored name length is in bytes and includes the
    // terminating zero, so a name of 8 characters gives 18; the name field has room for 31
    // characters.
    auto entry = [&](int index, const QString &name, int type, quint32 start, quint32 size, quint32 right, quint32 child) {
        const int base = index * 128;
        for (int i = 0; i < name.size(); ++i)
            put16(directory, base + 2 * i, name[i].unicode());
        put16(directory, base + 0x40, quint16((name.size() + 1) * 2));
        directory[base + 0x42] = char(type);
        directory[base + 0x43] = 1;
        put32(directory, base + 0x44, free);
        put32(directory, base + 0x48, right);
        put32(directory, base + 0x4C, child);
        put32(directory, base + 0x74, start);
        put32(directory, base + 0x78, size);
    };
    entry(0, QStringLiteral("Root Entry"), 5, endOfChain, 0, free, streams.isEmpty() ? free : 1);
    QByteArray data;
    quint32 next = 2;
    // The directory sector holds 512 / 128 = 4 entries, the root and three streams. The root's
    // child is entry 1, and each stream links to the following one as its right sibling.
    for (int i = 0; i < streams.size() && i < 3; ++i) {
        QByteArray bytes = streams[i].second;
        const quint32 size = quint32(bytes.size());
        const quint32 sectors = (size + 511) / 512;
        entry(i + 1, streams[i].first, 2, next, size, i + 1 < streams.size() ? quint32(i + 2) : free, free);
        // A first stream of 4097 bytes takes 9 sectors, 2 to 10: entries 2 to 9 each name the next
        // sector and entry 10 ends the chain. 511 zero bytes fill the last sector, and the
        // following stream starts at 11.
        for (quint32 k = 0; k < sectors; ++k)
            put32(fat, int(4 * (next + k)), k + 1 < sectors ? next + k + 1 : endOfChain);
        next += sectors;
        bytes.append(QByteArray(int(sectors * 512 - size), '\0'));
        data += bytes;
    }
    return header + fat + directory + data;
}

// BIFF records: type, length, data.
inline QByteArray biffRecord(quint16 type, const QByteArray &data)
{
    QByteArray r;
    r += char(type & 0xFF);
    r += char(type >> 8);
    r += char(data.size() & 0xFF);
    r += char(data.size() >> 8);
    return r + data;
}

inline QByteArray le16(quint16 v)
{
    QByteArray b;
    b += char(v & 0xFF);
    b += char(v >> 8);
    return b;
}

// Low half first: 0x12345678 becomes the bytes 78 56 34 12.
inline QByteArray le32(quint32 v)
{
    return le16(quint16(v & 0xFFFF)) + le16(quint16(v >> 16));
}

// Converts files to format ("xls", "xlsx") in outDir with the office suite,
// in one run; its own profile folder keeps parallel runs apart. Empty on
// success, else why.
inline QString convertWithOffice(const QStringList &xlsxFiles, const QString &outDir, const QString &format)
{
    const QString profile = QDir::temp().filePath(QStringLiteral("lo-profile-%1").arg(QCoreApplication::applicationPid()));
    QProcess soffice;
    QStringList args{QStringLiteral("-env:UserInstallation=file://") + profile, QStringLiteral("--headless"),
                     QStringLiteral("--convert-to"), format, QStringLiteral("--outdir"), outDir};
    args += xlsxFiles;
    soffice.start(QStringLiteral("soffice"), args);
    if (!soffice.waitForStarted())
        return QStringLiteral("soffice cannot be started");
    // The limit of three minutes covers all files together. The outcome is judged below by the
    // files present in outDir and not by the exit code, so outDir should not hold results of an
    // earlier run.
    soffice.waitForFinished(180000);
    QDir(profile).removeRecursively();
    for (const QString &f : xlsxFiles) {
        // Only the last suffix is replaced: a.b.xlsx is expected as a.b.xls.
        const QString xls = QDir(outDir).filePath(QFileInfo(f).completeBaseName() + QLatin1Char('.') + format);
        if (!QFile::exists(xls))
            return QStringLiteral("soffice did not write %1: %2").arg(xls, QString::fromLocal8Bit(soffice.readAllStandardError()));
    }
    return QString();
}

inline QString convertToXls(const QStringList &xlsxFiles, const QString &outDir)
{
    return convertWithOffice(xlsxFiles, outDir, QStringLiteral("xls"));
}

} // namespace fixtures
