#include "hostsession.h"

#include "businessstore.h"
#include "dllinterface.h"
#include "textutil.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace HostSession {

QString defaultStorePath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(QStringLiteral("wssgq.db"));
}

std::unique_ptr<BusinessStore> openStore(const QString &location, QString *error, bool *created)
{
    QString path = location;
    bool isNew = false;
    if (path.isEmpty()) {
        path = defaultStorePath();
        isNew = !QFileInfo::exists(path);
        if (isNew && !QDir().mkpath(QFileInfo(path).absolutePath())) {
            if (error)
                *error = QStringLiteral("无法创建文件夹“%1”").arg(QFileInfo(path).absolutePath());
            return nullptr;
        }
    }
    auto store = BusinessStore::open(path, error);
    if (!store || !store->migrate(error) || (isNew && !store->writeDemoData(error)))
        return nullptr;
    if (created)
        *created = isNew;
    return store;
}

void setUpSettings()
{
    const QString exeDir = QCoreApplication::applicationDirPath();
    SetLocalPath(exeDir + QLatin1Char('/'));
    SetHostExeIniFilename(QCoreApplication::applicationFilePath() + QStringLiteral(".ini"));
    SetIniFilename(QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation))
                       .filePath(QStringLiteral("wssgq-host.ini")));
    QString book;
    if (!ReadIniValue(IniFilename(), QStringLiteral("SysInfo"), QStringLiteral("FundID"), book) || book.trimmed().isEmpty())
        book = QStringLiteral("1000");
    SetCurrentAccountBook(book.trimmed());
}

} // namespace HostSession
