#pragma once

#include <QString>

#include <memory>

class BusinessStore;

// The host's start-up pieces shared by the commands.
namespace HostSession {

// The SQLite file wssgq.db in the application data folder.
QString defaultStorePath();

// Whether opening a store that is not there makes it.
enum class Creation {
    Refuse,       // "数据库…不存在，请先运行 init"
    DefaultStore, // the app's first start: the default store is made with the demo data
};

// Opens the store at location (the default store when empty) and migrates
// it. A store that is not there (no file, or an empty database) is refused,
// so a mistyped --db never answers from a new empty store; only the default
// store is made, when creation allows it, with the demo data. *created
// tells whether it was.
std::unique_ptr<BusinessStore> openStore(const QString &location, QString *error, Creation creation = Creation::Refuse,
                                         bool *created = nullptr);

// Settings files and the local path: the host's settings file in the user's
// config folder, the executable's ".ini" beside it; the current account
// book from the host's settings (SysInfo/FundID, "1000" when missing).
void setUpSettings();

} // namespace HostSession
