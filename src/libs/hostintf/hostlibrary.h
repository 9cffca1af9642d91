#pragma once

#include <QString>
#include <QStringList>

// The host's function library ("qvCommon.dll", built here as libqvcommon.so)
// and the functions the module looks up in it with GetLibProcAddress.

inline QString HostLibraryName() { return QStringLiteral("qvCommon.dll"); }

extern "C" {
// Clears both lists and fills them in parallel with a host dictionary's codes
// and captions; the count, 0 on failure (the library shows nothing).
using TFillDictionaryToItems = int (*)(const char16_t *dictionaryName, QStringList *codes, QStringList *names);
// The database server's date and time; the local clock when it cannot be had.
using TGetDatabaseDate = double (*)();
}
