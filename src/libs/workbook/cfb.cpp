/*
 * Finds named streams in a compound file and copies their bytes out. open() has to succeed before
 * any lookup: it reads the header, collects the sector ids of the FAT, loads the FAT, and with it
 * follows the chains of the directory and the mini FAT. readStream() then looks up a directory
 * entry and walks its chain through one of the two tables, chosen by the stream's size. The object
 * keeps a reference to the caller's bytes, so these must outlive it.
 */
#include "cfb_p.h"

#include "readers_p.h"

#include <cstring>

namespace wssgq::workbook {

namespace {

constexpr quint32 EndOfChain = 0xFFFFFFFE;
constexpr quint32 FreeSector = 0xFFFFFFFF;

// The casts to quint8 keep bytes from 0x80 up from being sign-extended into the higher bits.
inline quint16 u16(const char *p)
{
    return quint16(quint8(p[0]) | quint8(p[1]) << 8);
}

inline quint32 u32(const char *p)
{
    return quint32(quint8(p[0])) | quint32(quint8(p[1])) << 8 | quint32(quint8(p[2])) << 16
        | quint32(quint8(p[3])) << 24;
}

} // namespace

// The header takes up the first sector's worth of bytes, so sector 0 starts one sector in: at 512
// with 512-byte sectors. Null for an id past the last whole sector; callers must test for it,
// since ids come straight from the file.
const char *CompoundFile::sector(quint32 id) const
{
    if (id >= m_sectorCount)
        return nullptr;
    return m_bytes.constData() + (qint64(id) + 1) * m_sectorSize;
}

// Lists the sectors from start in stream order; table is the FAT or the mini FAT, where each entry
// names the next sector. A start of EndOfChain gives an empty list and true. An id is checked
// against the table, not against the file's length, so sector() can still return null for it.
bool CompoundFile::chain(quint32 start, const std::vector<quint32> &table, std::vector<quint32> &sectors) const
{
    sectors.clear();
    quint32 id = start;
    while (id != EndOfChain) {
        // A chain can hold each sector once; longer means a loop.
        if (id >= table.size() || sectors.size() >= table.size())
            return false;
        sectors.push_back(id);
        id = table[id];
    }
    return true;
}

bool CompoundFile::open(QString &reason)
{
    const QString broken = corruptReason(QStringLiteral("复合文档结构损坏"));
    if (m_bytes.size() < 512) {
        reason = broken;
        return false;
    }
    const char *h = m_bytes.constData();
    const quint16 shift = u16(h + 0x1E);
    if (shift != 9 && shift != 12) {
        reason = broken;
        return false;
    }
    m_sectorSize = 1u << shift;
    // The mini sector size is stored as a shift; 6 means the 64 bytes that readStream() counts on.
    if (u16(h + 0x20) != 6) {
        reason = broken;
        return false;
    }
    // A file shorter than one 4096-byte sector would give a negative count, hence the clamp to 0.
    m_sectorCount = quint32(std::max<qint64>(0, (m_bytes.size() - m_sectorSize) / m_sectorSize));
    m_miniCutoff = u32(h + 0x38);
    const quint32 fatSectors = u32(h + 0x2C);
    // This bound also keeps the reserve for m_fat below within the size of the file.
    if (fatSectors > m_sectorCount) {
        reason = broken;
        return false;
    }

    // FAT sector ids: 109 in the header, the rest in the DIFAT chain.
    std::vector<quint32> fatIds;
    for (int i = 0; i < 109 && fatIds.size() < fatSectors; ++i)
        fatIds.push_back(u32(h + 0x4C + 4 * i));
    quint32 difat = u32(h + 0x44);
    // The last u32 of a DIFAT sector links to the next one, which leaves 127 ids in a sector of
    // 512 bytes.
    const quint32 perDifat = m_sectorSize / 4 - 1;
    std::size_t guard = 0;
    while (fatIds.size() < fatSectors && difat != EndOfChain && difat != FreeSector) {
        const char *s = sector(difat);
        if (!s || ++guard > m_sectorCount) {
            reason = broken;
            return false;
        }
        for (quint32 i = 0; i < perDifat && fatIds.size() < fatSectors; ++i)
            fatIds.push_back(u32(s + 4 * i));
        difat = u32(s + 4 * perDifat);
    }
    if (fatIds.size() < fatSectors) {
        reason = broken;
        return false;
    }
    m_fat.reserve(std::size_t(fatSectors) * (m_sectorSize / 4));
    // The FAT sectors are joined in the order of their ids, so that m_fat[n] is the successor of
    // sector n.
    for (quint32 id : fatIds) {
        const char *s = sector(id);
        if (!s) {
            reason = broken;
            return false;
        }
        for (quint32 i = 0; i < m_sectorSize / 4; ++i)
            m_fat.push_back(u32(s + 4 * i));
    }

    std::vector<quint32> sectors;
    if (!chain(u32(h + 0x30), m_fat, sectors)) {
        reason = broken;
        return false;
    }
    for (quint32 id : sectors) {
        const char *s = sector(id);
        if (!s) {
            reason = broken;
            return false;
        }
        // Directory entries are 128 bytes each, four to a 512-byte sector.
        for (quint32 off = 0; off + 128 <= m_sectorSize; off += 128) {
            const char *e = s + off;
            Entry entry;
            entry.type = quint8(e[0x42]);
            // The length counts bytes with the terminating null: 18 bytes give 9 units, so 8
            // characters. The cap at 64 keeps the loop inside the name field.
            const quint16 nameBytes = std::min<quint16>(u16(e + 0x40), 64);
            const int chars = nameBytes >= 2 ? nameBytes / 2 - 1 : 0;
            for (int i = 0; i < chars; ++i)
                entry.name += QChar(char16_t(u16(e + 2 * i)));
            entry.start = u32(e + 0x74);
            // With 512-byte sectors the upper half of the size is ignored.
            entry.size = m_sectorSize == 512 ? u32(e + 0x78) : (quint64(u32(e + 0x7C)) << 32 | u32(e + 0x78));
            m_entries.push_back(entry);
        }
    }
    // readStream() takes the first entry as the root, whose stream holds the mini sectors.
    if (m_entries.empty() || m_entries.front().type != 5) {
        reason = broken;
        return false;
    }

    if (u32(h + 0x3C) != EndOfChain && u32(h + 0x40) > 0) {
        if (!chain(u32(h + 0x3C), m_fat, sectors)) {
            reason = broken;
            return false;
        }
        for (quint32 id : sectors) {
            const char *s = sector(id);
            if (!s) {
                reason = broken;
                return false;
            }
            for (quint32 i = 0; i < m_sectorSize / 4; ++i)
                m_miniFat.push_back(u32(s + 4 * i));
        }
    }
    return true;
}

// Looks at all entries in directory order, whatever storage they belong to; the first match wins.
const CompoundFile::Entry *CompoundFile::find(const QString &name) const
{
    for (const Entry &e : m_entries) {
        if (e.type == 2 && e.name.compare(name, Qt::CaseInsensitive) == 0)
            return &e;
    }
    return nullptr;
}

bool CompoundFile::hasStream(const QString &name) const
{
    return find(name) != nullptr;
}

bool CompoundFile::readStream(const QString &name, QByteArray &out, QString &reason) const
{
    const QString broken = corruptReason(QStringLiteral("复合文档中的%1流损坏").arg(name));
    const Entry *e = find(name);
    if (!e) {
        reason = corruptReason(QStringLiteral("文件中没有%1流").arg(name));
        return false;
    }
    // Checked before the reserve, so a made-up size can't ask for more memory than the file itself
    // takes.
    if (e->size > quint64(m_bytes.size())) {
        reason = broken;
        return false;
    }
    out.clear();
    out.reserve(qsizetype(e->size));
    std::vector<quint32> sectors;
    if (e->size < m_miniCutoff) {
        // Small streams live in 64-byte sectors inside the root's stream.
        const Entry &root = m_entries.front();
        std::vector<quint32> rootSectors;
        if (!chain(root.start, m_fat, rootSectors) || !chain(e->start, m_miniFat, sectors)) {
            reason = broken;
            return false;
        }
        // With 512-byte sectors 8 mini sectors fit in one: mini sector 19 lies in the root's
        // sector 2 (19 / 8), at byte 192 (3 * 64).
        const quint32 perSector = m_sectorSize / 64;
        for (quint32 mini : sectors) {
            const quint32 big = mini / perSector;
            if (big >= rootSectors.size()) {
                reason = broken;
                return false;
            }
            const char *s = sector(rootSectors[big]);
            if (!s) {
                reason = broken;
                return false;
            }
            out.append(s + (mini % perSector) * 64, 64);
            if (quint64(out.size()) >= e->size)
                break;
        }
    } else {
        if (!chain(e->start, m_fat, sectors)) {
            reason = broken;
            return false;
        }
        for (quint32 id : sectors) {
            const char *s = sector(id);
            if (!s) {
                reason = broken;
                return false;
            }
            out.append(s, m_sectorSize);
            if (quint64(out.size()) >= e->size)
                break;
        }
    }
    if (quint64(out.size()) < e->size) {
        reason = broken;
        return false;
    }
    // Whole sectors were appended: a stream of 100 bytes arrives as two mini sectors, 128 bytes,
    // and is cut back here.
    out.truncate(qsizetype(e->size));
    return true;
}

} // namespace wssgq::workbook
