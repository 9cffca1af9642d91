#pragma once

#include <recordset/recordset.h>
#include <values/variant.h>

#include <QByteArray>
#include <QList>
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
    // The same call with the answer handed to sink as UTF-8 bytes, piece by
    // piece where the host writes it so (a list is then never held whole).
    // By default call()'s result in one piece.
    virtual int callStreamed(const QString &method, const QString &params, const Utf8Sink &sink, QString &error)
    {
        QString result;
        const int code = call(method, params, result, error);
        if (code >= 0 && !result.isEmpty()) {
            const QByteArray utf8 = result.toUtf8();
            sink(utf8.constData(), utf8.size());
        }
        return code;
    }

    // A batch of calls (an import): between beginBatch and endBatch the
    // host may keep the calls in one unit of work that commitBatch makes
    // durable; a call refused inside a batch changes nothing and the others
    // stay. endBatch drops what was not committed. A transport without
    // batches answers false and keeps every call on its own.
    virtual bool beginBatch() { return false; }
    virtual bool commitBatch(QString &error)
    {
        error.clear();
        return true;
    }
    virtual void endBatch() {}
};

// The import's batch scope on the installed transport: rows whose calls the
// host accepted are counted when the commit that holds them succeeds, every
// RowsPerCommit rows or MillisecondsPerCommit, so the host's write lock is
// held only for short batches and another user's change waits at most about
// one. Without a transport that has batches a row counts at once, as its
// calls were committed one by one.
class BusinessBatch
{
public:
    BusinessBatch();
    ~BusinessBatch(); // what was not committed is dropped
    BusinessBatch(const BusinessBatch &) = delete;
    BusinessBatch &operator=(const BusinessBatch &) = delete;

    // Another user's single change waits for the batch holding the write
    // lock: 50 ms is far below a wait a user notices, and long enough that a
    // batch's one commit (its wait for the disk) and the pause after it
    // (storecontext.cpp) are a small part of it. The rows bound caps what a
    // crash loses on a fast store; at its usual speed the time bound ends a
    // batch first (with 250 rows a batch, a 50,000-row import ran at 12,300
    // rows/s against 14,800 for its commits and pauses, bench_lock_wait).
    static constexpr int RowsPerCommit = 1000;
    static constexpr int MillisecondsPerCommit = 50;

    // A row whose calls the host accepted.
    void accepted(int row);
    struct Committed
    {
        int rows = 0;          // rows now durable
        QList<int> failedRows; // rows of a commit that failed
        QString error;         // why it failed
    };
    // Commits the accepted rows when RowsPerCommit rows or
    // MillisecondsPerCommit have gone by since the last commit; with force,
    // whatever is pending.
    Committed commit(bool force = false);
    // Whether accepted rows wait for a commit.
    bool pending() const { return !m_pending.isEmpty(); }

private:
    IBusinessTransport *m_transport = nullptr; // Not owned; null without batches.
    QList<int> m_pending;
    qint64 m_since = 0;                        // ms of the monotonic clock at the last commit
};

void SetBusinessTransport(IBusinessTransport *transport); // not owned; nullptr removes it
IBusinessTransport *BusinessTransport();

// Without a transport every call fails with "没有连接到业务服务".
int BussinessMethod(const QString &methodName, const QString &params, Variant &result, QString &errorText);
// The call with its answer handed to sink as UTF-8 while the host writes it
// (IBusinessTransport::callStreamed); the same codes and errors. What went
// to sink before a failure is no answer.
int BussinessMethodStreamed(const QString &methodName, const QString &params, const Utf8Sink &sink, QString &errorText);
// 8-bit overload, UTF-8 text; same meaning.
int BussinessMethod(const QByteArray &methodName, const QByteArray &params, Variant &result, QByteArray &errorText);

// A call whose answer is a recordset (a list): read while the host writes
// it (RowsetXmlStreamReader), so its text is never held whole; an answer
// that cannot be read so is asked for again whole and read by
// XmlToRecordSet. rs is nullptr when the answer is no recordset.
int BussinessMethodRecordset(const QString &methodName, const QString &params, RecordsetPtr &rs, QString &errorText);
// As CallOrReport, for such a call.
bool CallRecordsetOrReport(const QString &Method, const QString &Params, RecordsetPtr &rs, const QString &Caption,
                           int Flags);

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
