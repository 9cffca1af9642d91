#pragma once

// The store's log: a library's own text behind a refusal (the database's,
// the parsers'), one line an entry, while the answer says it in the
// system's words.

#include <QString>

// Where the entries go (appended); empty: nowhere. For the whole process.
void setStoreLogFile(const QString &path);
QString storeLogFile();
// One entry: the time, a tab, what the store was doing, a tab, the library's
// text with its line breaks written as "\n".
void storeLog(const QString &what, const QString &libraryText);
