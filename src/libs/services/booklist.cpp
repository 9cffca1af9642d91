#include "booklist.h"

#include <hostintf/dllinterface.h>
#include <hostintf/xmloperator.h>

#include <algorithm>

namespace {
// l_kind of the "Get_UserBooks" rows: 0 the public entry, 1 an ordinary
// book, 2 a book group.
constexpr int kOrdinaryBook = 1;
} // namespace

bool BookList::load(const QString &bookType, QString *error)
{
    // Emptied before the call, so each early return leaves no stale books or masks.
    m_entries.clear();
    m_hostGrants.clear();
    if (error)
        error->clear();
    Variant result;
    QString errorText;
    if (BussinessMethod(QStringLiteral("Get_UserBooks"), FormatParam(QStringLiteral("<Param type=\"%s\"/>"), {bookType}),
                        result, errorText) < 0) {
        if (error)
            *error = errorText;
        return false;
    }
    const RecordsetPtr rs = XmlToRecordSet(result.toString());
    if (!rs) {
        if (error)
            *error = QStringLiteral("获取账套信息失败");
        return false;
    }
    const bool kinds = rs->fieldIndex(QStringLiteral("l_kind")) >= 0;
    for (rs->moveFirst(); !rs->eof(); rs->moveNext()) {
        const QString id = rs->value(QStringLiteral("l_id")).toString();
        const int grant = rs->value(QStringLiteral("l_grant")).toInt();
        const Variant kind = kinds ? rs->value(QStringLiteral("l_kind")) : Variant::null();
        if (kind.isEmptyOrNull() || kind.toInt() == kOrdinaryBook)
            m_entries.append(BookEntry{id, rs->value(QStringLiteral("vc_name")).toString(), grant});
        else
            m_hostGrants.insert(id, grant);
    }
    return true;
}

void BookList::insert(int position, const BookEntry &entry)
{
    // With three entries, position 9 becomes 3 (an append) and -2 becomes 0.
    m_entries.insert(std::clamp(position, 0, count()), entry);
}

int BookList::indexOf(const QString &code) const
{
    // Insertion does not reject duplicate codes; the first match wins here.
    for (int i = 0; i < count(); ++i) {
        if (m_entries.at(i).id == code)
            return i;
    }
    return -1;
}

int BookList::grant(const QString &code) const
{
    const int index = indexOf(code);
    // Callers must check the sign before testing bits: -1 has every bit set and would pass for
    // full rights.
    return index < 0 ? -1 : m_entries.at(index).grant;
}
