// The store's log file: the libraries' texts behind the store's refusals.

#include "storelog.h"

#include <QDateTime>
#include <QFile>
#include <QMutex>

namespace {

QMutex &logMutex()
{
    static QMutex m;
    return m;
}

QString &logPath()
{
    static QString path;
    return path;
}

} // namespace

void setStoreLogFile(const QString &path)
{
    const QMutexLocker lock(&logMutex());
    logPath() = path;
}

QString storeLogFile()
{
    const QMutexLocker lock(&logMutex());
    return logPath();
}

void storeLog(const QString &what, const QString &libraryText)
{
    const QMutexLocker lock(&logMutex());
    if (logPath().isEmpty())
        return;
    QFile f(logPath());
    // A log that cannot be written loses the entry, never the answer.
    if (!f.open(QIODevice::Append | QIODevice::Text))
        return;
    QString text = libraryText.trimmed();
    text.replace(QLatin1String("\r\n"), QLatin1String("\\n")).replace(QLatin1Char('\n'), QLatin1String("\\n"));
    f.write((QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")) + QLatin1Char('\t') + what
             + QLatin1Char('\t') + text + QLatin1Char('\n'))
                .toUtf8());
}
