#include "pubutils.h"

#include <hostintf/dllinterface.h>
#include <hostintf/hostlibrary.h>
#include <hostintf/msgbox.h>
#include <hostintf/xmloperator.h>
#include <values/datetime.h>
#include <values/textutil.h>

#include <algorithm>

#include <optional>

namespace {

const QString kPublicCode = QStringLiteral("0");
const QString kPublicName = QStringLiteral("<公共>");
const int kAllRights = 63;

bool isBookDictionary(const QString &name)
{
    return name == QStringLiteral("用户账套") || name == QStringLiteral("基金账套") || name == QStringLiteral("管理账套");
}

// The rows of "Get_Ztz"; nullptr after the failure has been shown.
RecordsetPtr readBookGroups()
{
    Variant result;
    if (!CallOrReport(QStringLiteral("Get_Ztz"), QString(), result, QStringLiteral("获取账套组信息"), MB_ICONWARNING))
        return nullptr;
    return XmlToRecordSet(result.toString());
}

} // namespace

QString ReadSysParam(int fundId, const QString &name, const QString &defaultValue)
{
    Variant result;
    const QString params = FormatParam(QStringLiteral("<Param FundID=\"%d\" Param=\"%s\"/>"), {fundId, name.toUpper()});
    if (!CallOrReport(QStringLiteral("Get_SysParam"), params, result, QStringLiteral("获取参数"), MB_ICONWARNING))
        return defaultValue;
    return result.toString();
}

int FillDictionary(const QString &dictionaryName, QStringList &codes, QStringList &names)
{
    const auto fill = reinterpret_cast<TFillDictionaryToItems>(
        GetLibProcAddress(HostLibraryName(), QStringLiteral("FillDictionaryToItems")));
    if (!fill)
        return 0;
    const int count = fill(reinterpret_cast<const char16_t *>(dictionaryName.utf16()), &codes, &names);
    if (count > 0 && isBookDictionary(dictionaryName)) {
        const qsizetype n = std::min(codes.size(), names.size());
        for (qsizetype i = 0; i < n; ++i)
            names[i] = codes.at(i) + QLatin1Char('_') + names.at(i);
    }
    return count;
}

TDateTime DatabaseDate()
{
    const auto databaseDate = reinterpret_cast<TGetDatabaseDate>(
        GetLibProcAddress(HostLibraryName(), QStringLiteral("GetDatabaseDate")));
    return databaseDate ? databaseDate() : Now();
}

namespace {

struct WorkingDateCache
{
    int scopes = 0;
    std::optional<TDateTime> day;
};

WorkingDateCache &workingDateCache()
{
    static WorkingDateCache cache;
    return cache;
}

TDateTime readWorkingDate()
{
    int step = 0;
    if (!ReadIniValue(HostExeIniFilename(), QStringLiteral("SysInfo"), QStringLiteral("AccountDateStep"), step))
        step = 0;
    return TDateTime(Trunc(DatabaseDate()) + step);
}

} // namespace

TDateTime GetWorkingDate()
{
    WorkingDateCache &cache = workingDateCache();
    if (cache.scopes == 0)
        return readWorkingDate();
    if (!cache.day)
        cache.day = readWorkingDate();
    return *cache.day;
}

TWorkingDateScope::TWorkingDateScope()
{
    ++workingDateCache().scopes;
}

TWorkingDateScope::~TWorkingDateScope()
{
    WorkingDateCache &cache = workingDateCache();
    if (--cache.scopes == 0)
        cache.day.reset();
}

void AddBookGroups(BookList &books)
{
    // The host's own mask for the public entry and each group where it gave
    // one, so the window offers only what the host will accept.
    const int hostPublic = books.HostGrant(kPublicCode);
    books.insert(0, BookEntry{kPublicCode, kPublicName, hostPublic >= 0 ? hostPublic : kAllRights});
    const RecordsetPtr rs = readBookGroups();
    if (!rs)
        return;
    const int publicGrant = books.grant(kPublicCode);
    int position = 1;
    for (rs->moveFirst(); !rs->eof(); rs->moveNext()) {
        const QString id = rs->value(QStringLiteral("l_id")).toString();
        const int hostGrant = books.HostGrant(id);
        books.insert(position++, BookEntry{id, rs->value(QStringLiteral("vc_name")).toString(),
                                           hostGrant >= 0 ? hostGrant : publicGrant});
    }
}

void FillBookLists(QStringList &codes, QStringList &names)
{
    codes.append(kPublicCode);
    names.append(kPublicCode + QLatin1Char('_') + kPublicName);
    const RecordsetPtr rs = readBookGroups();
    if (!rs)
        return;
    for (rs->moveFirst(); !rs->eof(); rs->moveNext()) {
        const QString id = rs->value(QStringLiteral("l_id")).toString();
        codes.append(id);
        names.append(id + QLatin1Char('_') + rs->value(QStringLiteral("vc_name")).toString());
    }
}
