#pragma once

#include <QString>

#include <memory>

class BusinessStore;

// The host's start-up pieces shared by the commands.
namespace HostSession {

// The SQLite file wssgq.db in the application data folder.
QString defaultStorePath();

// Opens the store at location (the default store when empty) and migrates
// it; a new default store also gets the demo data. *created tells whether
// the default store was new.
std::unique_ptr<BusinessStore> openStore(const QString &location, QString *error, bool *created = nullptr);

// Settings files and the local path: the host's settings file in the user's
// config folder, the executable's ".ini" beside it; the current account
// book from the host's settings (SysInfo/FundID, "1000" when missing).
void setUpSettings();

} // namespace HostSession
