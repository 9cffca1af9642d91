#include "booklist.h"

#include "dllinterface.h"
#include "xmloperator.h"

#include <algorithm>

bool BookList::load(const QString &bookType, QString *error)
{
    m_entries.clear();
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
    for (rs->moveFirst(); !rs->eof(); rs->moveNext()) {
        m_entries.append(BookEntry{rs->value(QStringLiteral("l_id")).toString(),
                                   rs->value(QStringLiteral("vc_name")).toString(),
                                   rs->value(QStringLiteral("l_grant")).toInt()});
    }
    return true;
}

void BookList::insert(int position, const BookEntry &entry)
{
    m_entries.insert(std::clamp(position, 0, count()), entry);
}

int BookList::indexOf(const QString &code) const
{
    for (int i = 0; i < count(); ++i) {
        if (m_entries.at(i).id == code)
            return i;
    }
    return -1;
}

int BookList::grant(const QString &code) const
{
    const int index = indexOf(code);
    return index < 0 ? -1 : m_entries.at(index).grant;
}
