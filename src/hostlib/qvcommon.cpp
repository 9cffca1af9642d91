/*
 * Offers C callers a dictionary lookup and the database's clock, both fetched through
 * BussinessMethod, so a business transport has to be installed for real answers. Neither function
 * reports an error: the lookup gives 0 and empty lists, the clock falls back to local time.
 */
#include <hostintf/dllinterface.h>
#include <hostintf/hostlibrary.h>
#include <hostintf/xmloperator.h>
#include <values/datetime.h>

#include <QDateTime>

#define QVCOMMON_EXPORT __attribute__((visibility("default")))

// Nothing may be thrown across these C functions: the caller is foreign code.

extern "C" QVCOMMON_EXPORT int FillDictionaryToItems(const char16_t *dictionaryName, QStringList *codes,
                                                     QStringList *names)
{
    if (!codes || !names)
        return 0;
    try {
        codes->clear();
        names->clear();
        const QString name = dictionaryName ? QString::fromUtf16(dictionaryName) : QString();
        Variant result;
        QString error;
        if (BussinessMethod(QStringLiteral("Get_Dictionary"), FormatParam(QStringLiteral("<Param name=\"%s\"/>"), {name}),
                            result, error) < 0)
            return 0;
        const RecordsetPtr rs = XmlToRecordSet(result.toString());
        if (!rs)
            return 0;
        const int codeField = rs->fieldIndex(QStringLiteral("vc_code"));
        const int nameField = rs->fieldIndex(QStringLiteral("vc_name"));
        if (codeField < 0 || nameField < 0)
            return 0;
        // Both lists grow together, so the code and name of an entry share one index.
        for (rs->moveFirst(); !rs->eof(); rs->moveNext()) {
            codes->append(rs->value(codeField).toString());
            names->append(rs->value(nameField).toString());
        }
        return int(codes->size());
    } catch (...) {
        // An exception may strike halfway through the loop; clearing leaves no lists of unequal
        // length behind. A result of 0 can mean failure or an empty dictionary.
        codes->clear();
        names->clear();
        return 0;
    }
}

extern "C" QVCOMMON_EXPORT double GetDatabaseDate()
{
    try {
        Variant result;
        QString error;
        if (BussinessMethod(QStringLiteral("Get_DatabaseDate"), QString(), result, error) >= 0) {
            const QDateTime stamp = QDateTime::fromString(result.toString().trimmed(), Qt::ISODate);
            if (stamp.isValid())
                return QDateTimeToDateTime(stamp);
        }
    } catch (...) {
    }
    // Reached when the call fails, throws, or returns text that is not an ISO date.
    return Now();
}
