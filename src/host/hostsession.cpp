/*
 * Opens the business store for the host and sets up its settings paths and current book. openStore
 * decides first whether the store is there, then opens, checks and migrates it, and hands it to
 * the caller only when every step succeeded. Both parts take their folders from the running
 * application, so it must exist first.
 */
#include "hostsession.h"

#include <hostintf/dllinterface.h>
#include <store/businessstore.h>
#include <values/textutil.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace HostSession {

QString defaultStorePath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(QStringLiteral("wssgq.db"));
}

std::unique_ptr<BusinessStore> openStore(const QString &location, QString *error, Creation creation, bool *created)
{
    // The database's own words behind a refusal are kept beside the default store.
    const QString logFolder = QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(QStringLiteral("log"));
    // Set before the store is opened; a folder that cannot be made only leaves the log file unset.
    if (QDir().mkpath(logFolder))
        BusinessStore::setLogFile(QDir(logFolder).filePath(QStringLiteral("store.log")));
    const bool isDefault = location.isEmpty();
    const QString path = isDefault ? defaultStorePath() : location;
    // The default path passed explicitly counts as a chosen location, so it is not created either.
    const bool mayCreate = isDefault && creation == Creation::DefaultStore;
    auto missing = [&] {
        if (error)
            *error = QStringLiteral("数据库“%1”不存在，请先运行 init").arg(path);
        return nullptr;
    };
    // An empty file is no store either; it is left as it is unless the
    // default store is made in it.
    const bool isNew = !BusinessStore::isPostgresLocation(path) && (!QFileInfo::exists(path) || QFileInfo(path).size() == 0);
    // A PostgreSQL location is never new here; whether it holds a store is settled by the schema
    // version after opening.
    if (isNew && !mayCreate)
        return missing();
    if (isNew && !QDir().mkpath(QFileInfo(path).absolutePath())) {
        if (error)
            *error = QStringLiteral("无法创建文件夹“%1”").arg(QFileInfo(path).absolutePath());
        return nullptr;
    }
    auto store = BusinessStore::open(path, error);
    if (!store)
        return nullptr;
    // Nor is a database without the schema.
    if (!isNew && store->schemaVersion() == 0) {
        if (error)
            *error = QStringLiteral("数据库“%1”不存在，请先运行 init").arg(store->displayName());
        return nullptr;
    }
    // Comes after the schema check, so an existing database without the schema is refused before
    // migration. Demo data needs the migrated tables and goes only into a new store.
    if (!store->migrate(error) || (isNew && !store->writeDemoData(error)))
        return nullptr;
    // Written on success only; after a failure the caller's value is unchanged.
    if (created)
        *created = isNew;
    return store;
}

void setUpSettings()
{
    const QString exeDir = QCoreApplication::applicationDirPath();
    SetLocalPath(exeDir + QLatin1Char('/'));
    SetHostExeIniFilename(QCoreApplication::applicationFilePath() + QStringLiteral(".ini"));
    // Must precede the read below, which takes its file name from IniFilename().
    SetIniFilename(QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation))
                       .filePath(QStringLiteral("wssgq-host.ini")));
    QString book;
    if (!ReadIniValue(IniFilename(), QStringLiteral("SysInfo"), QStringLiteral("FundID"), book) || book.trimmed().isEmpty())
        book = QStringLiteral("1000");
    SetCurrentAccountBook(book.trimmed());
}

} // namespace HostSession
