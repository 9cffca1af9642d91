/*
 * Splits text, keeps an ordered list of variants, reads values from .ini files and tells where the
 * host's folder and settings files are. An .ini lookup reads and decodes the whole file anew, then
 * scans it line by line; the int lookup goes through the text one and adds a range check. The path
 * functions share one set of overrides behind a mutex: a setter stores a path, and its getter
 * returns it or, while it is empty, works out the default at the time of the call.
 */
#include "textutil.h"

#include "numbertext.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QStandardPaths>
#include <QStringDecoder>

#include <algorithm>

QStringList StrToArray(const QString &text, const QString &separator)
{
    if (text.isEmpty())
        return {};
    if (separator.isEmpty())
        return {text};
    return text.split(separator, Qt::KeepEmptyParts);
}

int TVariantList::Add(const Variant &v)
{
    m_items.append(v);
    return int(m_items.size()) - 1;
}

void TVariantList::Delete(int index)
{
    if (index >= 0 && index < m_items.size())
        m_items.removeAt(index);
}

// An index out of range gives a shared empty variant instead of failing. Otherwise the reference
// points into the list, so do not hold it across a change to the list.
const Variant &TVariantList::Get(int index) const
{
    static const Variant empty;
    if (index < 0 || index >= m_items.size())
        return empty;
    return m_items[index];
}

int TVariantList::IndexOf(const Variant &v) const
{
    for (qsizetype k = 0; k < m_items.size(); ++k)
        if (VarCompareValue(m_items[k], v) == 0)
            return int(k);
    return -1;
}

void doListSort(TVariantList &list, const std::function<int(const Variant &, const Variant &)> &compare)
{
    auto &items = list.items();
    // Only a negative result counts as less, so compare must order consistently, as
    // std::stable_sort requires.
    std::stable_sort(items.begin(), items.end(),
                     [&](const Variant &a, const Variant &b) { return compare(a, b) < 0; });
}

// ---- .ini files -------------------------------------------------------------

static bool readIniText(const QString &fileName, QString &text)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    QByteArray data = f.readAll();
    if (data.startsWith("\xEF\xBB\xBF"))
        data.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8);
    text = utf8.decode(data);
    if (utf8.hasError()) {
        // Bytes that are not valid UTF-8 are decoded again as GB18030, which contains GBK. Without
        // that codec the UTF-8 attempt stays, replacement characters included.
        QStringDecoder gbk("GB18030");
        if (gbk.isValid())
            text = gbk.decode(data);
    }
    return true;
}

// Takes off one pair of matching quotes; the size test keeps a lone quote whole. ReadIniValue
// trims before calling, so blanks inside the quotes survive.
static QString unquoted(const QString &value)
{
    if (value.size() >= 2) {
        const QChar first = value.front();
        if ((first == u'"' || first == u'\'') && value.back() == first)
            return value.mid(1, value.size() - 2);
    }
    return value;
}

bool ReadIniValue(const QString &fileName, const QString &section, const QString &key, QString &value)
{
    QString text;
    if (!readIniText(fileName, text))
        return false;
    const QString wantedSection = section.trimmed();
    const QString wantedKey = key.trimmed();
    bool inSection = false;
    const QStringList lines = text.split(u'\n');
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            const qsizetype close = line.indexOf(u']');
            const QString name = line.mid(1, (close < 0 ? line.size() : close) - 1).trimmed();
            // Set afresh at each header, so a section that appears twice is searched in both
            // places; the first matching key wins.
            inSection = name.compare(wantedSection, Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!inSection)
            continue;
        // The first "=" splits the line, so "a=b=c" gives key "a" and value "b=c".
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            continue;
        if (line.left(eq).trimmed().compare(wantedKey, Qt::CaseInsensitive) == 0) {
            value = unquoted(line.mid(eq + 1).trimmed());
            return true;
        }
    }
    return false;
}

bool ReadIniValue(const QString &fileName, const QString &section, const QString &key, int &value)
{
    QString text;
    if (!ReadIniValue(fileName, section, key, text))
        return false;
    // Parsed as 64 bits first, so that 3000000000 is refused rather than cut to fit an int.
    qint64 n;
    if (!TryStrToInt(text, n) || n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
        return false;
    value = int(n);
    return true;
}

// ---- host paths -------------------------------------------------------------

namespace {

// An empty string means not set. QMutex is not recursive, so code holding this lock must not call
// the public getters or setters.
struct HostPaths {
    QMutex mutex;
    QString localPath;
    QString iniFilename;
    QString hostExeIni;
};

HostPaths &hostPaths()
{
    static HostPaths p;
    return p;
}

QString executablePath()
{
    // applicationFilePath needs the application object; before that exists, the Linux link to the
    // running program serves. An empty result means the path could not be resolved.
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

QString withSlash(QString path)
{
    path = QDir::fromNativeSeparators(path);
    if (!path.endsWith(u'/'))
        path += u'/';
    return path;
}

} // namespace

QString LocalPath()
{
    HostPaths &p = hostPaths();
    QMutexLocker lock(&p.mutex);
    if (!p.localPath.isEmpty())
        return p.localPath;
    const QString exe = executablePath();
    return withSlash(exe.isEmpty() ? QDir::currentPath() : QFileInfo(exe).absolutePath());
}

void SetLocalPath(const QString &path)
{
    HostPaths &p = hostPaths();
    QMutexLocker lock(&p.mutex);
    // An empty path stays empty to bring the default back; withSlash would turn it into "/".
    p.localPath = path.isEmpty() ? QString() : withSlash(path);
}

QString IniFilename()
{
    HostPaths &p = hostPaths();
    QMutexLocker lock(&p.mutex);
    if (!p.iniFilename.isEmpty())
        return p.iniFilename;
    // Without an application name AppConfigLocation is the bare config root,
    // shared with every other program: use our own folder then.
    if (QCoreApplication::instance() && !QCoreApplication::applicationName().isEmpty()) {
        const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
        if (!dir.isEmpty())
            return dir + QStringLiteral("/wssgq-host.ini");
    }
    return QDir::homePath() + QStringLiteral("/.config/wssgq/wssgq-host.ini");
}

void SetIniFilename(const QString &fileName)
{
    HostPaths &p = hostPaths();
    QMutexLocker lock(&p.mutex);
    p.iniFilename = fileName;
}

QString HostExeIniFilename()
{
    HostPaths &p = hostPaths();
    QMutexLocker lock(&p.mutex);
    if (!p.hostExeIni.isEmpty())
        return p.hostExeIni;
    const QString exe = executablePath();
    if (exe.isEmpty())
        return QString();
    const QFileInfo fi(exe);
    if (fi.suffix().isEmpty())
        return fi.absoluteFilePath() + QStringLiteral(".ini");
    // Only the last extension is replaced: "host.v2.exe" gives "host.v2.ini".
    return fi.absolutePath() + u'/' + fi.completeBaseName() + QStringLiteral(".ini");
}

void SetHostExeIniFilename(const QString &fileName)
{
    HostPaths &p = hostPaths();
    QMutexLocker lock(&p.mutex);
    p.hostExeIni = fileName;
}
