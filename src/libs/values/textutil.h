#pragma once

#include "variant.h"

#include <QString>
#include <QStringList>
#include <functional>

// Splits at every separator; empty pieces are kept ("a,,b" gives 3 pieces,
// "" gives none).
QStringList StrToArray(const QString &text, const QString &separator);

// An ordered list of variants.
class TVariantList
{
public:
    int Add(const Variant &v);            // index of the new item
    void Delete(int index);
    const Variant &Get(int index) const;
    int IndexOf(const Variant &v) const;  // -1 when absent; VarCompareValue == 0
    int Count() const { return int(m_items.size()); }
    void Clear() { m_items.clear(); }
    QVector<Variant> &items() { return m_items; }
    const QVector<Variant> &items() const { return m_items; }

private:
    QVector<Variant> m_items;
};

// Stable sort of the list by compare (negative, 0, positive).
void doListSort(TVariantList &list, const std::function<int(const Variant &, const Variant &)> &compare);

// Windows-style .ini files (sections, key=value, ';' comments, UTF-8 or
// GBK text). Keys and sections match without regard to case.
bool ReadIniValue(const QString &fileName, const QString &section, const QString &key, QString &value);
bool ReadIniValue(const QString &fileName, const QString &section, const QString &key, int &value);

// The host's local program folder, ending with "/": the folder of the
// running executable unless the host has set another.
QString LocalPath();
void SetLocalPath(const QString &path);
// The host's settings file (section SysInfo, key FundID ...). The host sets
// it at start-up; by default "wssgq-host.ini" in the user's config folder.
QString IniFilename();
void SetIniFilename(const QString &fileName);
// The host executable's own ".ini" (its path with the extension ".ini").
QString HostExeIniFilename();
void SetHostExeIniFilename(const QString &fileName);
