#pragma once

#include "recordset.h"
#include "variant.h"

#include <QByteArray>
#include <QString>

// The road to the host's business methods. The host application installs a
// transport at start-up; tests install a scripted one.
class IBusinessTransport
{
public:
    virtual ~IBusinessTransport() = default;
    // >= 0 success with result (a recordset's XML, a value, or ignored);
    // < 0 failure with error holding the message (may be empty).
    virtual int call(const QString &method, const QString &params, QString &result, QString &error) = 0;
};

void SetBusinessTransport(IBusinessTransport *transport); // not owned; nullptr removes it
IBusinessTransport *BusinessTransport();

// Without a transport every call fails with "没有连接到业务服务".
int BussinessMethod(const QString &methodName, const QString &params, Variant &result, QString &errorText);
// 8-bit overload, UTF-8 text; same meaning.
int BussinessMethod(const QByteArray &methodName, const QByteArray &params, Variant &result, QByteArray &errorText);

// The call as every handler makes it: true when it succeeded (code >= 0).
// Otherwise the host's error text, when not empty, is shown with
// qvMsgBox(error, Caption, Flags) and the answer is false.
bool CallOrReport(const QString &Method, const QString &Params, Variant &Result, const QString &Caption, int Flags);

// rs is set to nullptr when the text is not a recordset document.
void XmlToRecordSet(const QString &xml, RecordsetPtr &rs);
inline RecordsetPtr XmlToRecordSet(const QString &xml) { RecordsetPtr rs; XmlToRecordSet(xml, rs); return rs; }
void RecordSetToXml(const RecordsetPtr &rs, QString &xml);

// The host's session: who is signed in and which account book is chosen.
// CurrentUserID() is 0 (no user) until the host sets the signed-in user.
QString CurrentAccountBook();
int CurrentUserID();
void SetCurrentAccountBook(const QString &bookCode);
void SetCurrentUserID(int userId);

// A function of a host library, found by name; nullptr when the library or
// the function is missing. "qvCommon.dll" names libqvcommon.so in the
// host's library folder (see hostlibrary.cpp).
void *GetLibProcAddress(const QString &libraryName, const QString &procName);

// Identity: the argument as a variant (the open-array argument of the host).
inline Variant GetVarValue(const Variant &arg) { return arg; }
