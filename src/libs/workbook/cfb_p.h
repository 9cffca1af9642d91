#pragma once

#include <QByteArray>
#include <QString>

namespace wssgq::workbook {

// Read-only access to the streams of an OLE compound file held in memory.
// Every sector number, chain and size read from the file is checked against
// the file itself; a broken file gives an error, never a read outside it.
class CompoundFile
{
public:
    explicit CompoundFile(const QByteArray &bytes) : m_bytes(bytes) {}
    bool open(QString &reason);
    // True when a stream of that name (case-insensitive) exists.
    bool hasStream(const QString &name) const;
    // The stream's bytes; false with reason when it is missing or broken.
    bool readStream(const QString &name, QByteArray &out, QString &reason) const;

private:
    struct Entry {
        QString name;
        int type = 0;          // 1 storage, 2 stream, 5 root
        quint32 start = 0;
        quint64 size = 0;
    };
    bool chain(quint32 start, const std::vector<quint32> &table, std::vector<quint32> &sectors) const;
    const char *sector(quint32 id) const;
    const Entry *find(const QString &name) const;

    const QByteArray &m_bytes;
    quint32 m_sectorSize = 512;
    quint32 m_miniCutoff = 4096;
    quint32 m_sectorCount = 0;
    std::vector<quint32> m_fat;
    std::vector<quint32> m_miniFat;
    std::vector<Entry> m_entries;
};

} // namespace wssgq::workbook
