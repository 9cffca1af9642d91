#pragma once

// What a business method works with: the connection, its statements and
// transactions, batches, the audit rows, and the store's error texts.

#include <QElapsedTimer>
#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariant>

#include <functional>
#include <initializer_list>
#include <optional>
#include <unordered_map>
#include <vector>

struct CategoryDef;

// What a business method handler works with: the store's connection, its
// dialect, the categories it serves and the signed-in user.
struct StoreContext
{
    QSqlDatabase db;
    bool postgres = false;
    bool readOnly = false; // a SQLite file opened read-only: every change is refused
    int userId = 0;
    // Set by a streamed call for its duration: where a list writes its
    // answer's UTF-8 bytes as they are written, instead of into the result.
    const std::function<bool(const char *, qsizetype)> *answerSink = nullptr;
    // The production categories, then any a test declared (not owned).
    std::vector<const CategoryDef *> categories;

    // Prepares sql, binds values positionally and runs it; on failure error
    // gets the database's text. Queries are forward only. A statement
    // without values runs unprepared (PostgreSQL prepares no DDL) unless
    // prepareWithoutValues asks for it.
    bool exec(QSqlQuery &q, const QString &sql, std::initializer_list<QVariant> values, QString *error) const;
    bool exec(QSqlQuery &q, const QString &sql, const QVariantList &values, QString *error) const;
    bool exec(QSqlQuery &q, const QString &sql, const QVariantList &values, QString *error,
              bool prepareWithoutValues) const;

    // Between beginCall and endCall a statement with values is prepared once
    // per connection and reused: parsing was most of a small change's time
    // on SQLite, and on PostgreSQL each preparation and its release were two
    // more round trips to the server. A cached statement serves one exec a
    // call (a second exec of the same text in the call takes another), so no
    // caller's result is ever reset under it. A transaction's end and endCall finish the
    // statements the call ran (a result is read before that): a statement
    // left open keeps a read transaction, which refuses the automatic WAL
    // checkpoint at COMMIT (the WAL then grew without end and every read got
    // slower) and would keep a stale snapshot between calls.
    void beginCall() const { inCall = true; }
    void endCall() const;
    void finishStatements() const;
    void dropStatements() const;

    // A batch (an import): the calls between beginBatch and endBatch share
    // one write transaction, begun by the first call and made durable by
    // commitBatch, after which the next call begins the next one. Each call
    // is a savepoint of its own (enterBatchCall, leaveBatchCall), so a
    // refused call leaves nothing behind and the batch goes on. A
    // StoreTransaction inside a batch call is that savepoint.
    //
    // On SQLite a batch's commit gives the write lock back, and the next
    // batch takes it no sooner than 2 ms after it (storecontext.cpp): time
    // enough for a writer waiting in its busy wait (useBusyWait) to get in.
    void beginBatch() { batch = true; }
    bool commitBatch(QString *error);
    void endBatch(); // what was not committed is rolled back
    bool inBatch() const { return batch; }
    bool enterBatchCall(QString *error);
    bool leaveBatchCall(bool succeeded, QString *error);

    // The connection broke (PostgreSQL: its server process ended): the
    // batch's calls since its last commit went with it, and the next commit
    // says so in error. Whether a COMMIT was sent since beginCall and failed,
    // so that what it held may or may not be stored.
    void connectionLost(const QString &error);
    bool commitSent() const { return commitFailed; }
    void clearCommitSent() { commitFailed = false; }

    // SQLite: how long a change waits for the write lock another connection
    // holds before it is refused (storeDbError), trying again every
    // fraction of a millisecond; installed on the open connection.
    bool useBusyWait(int milliseconds);

    // What a change reads once per batch transaction rather than once per
    // call: under BEGIN IMMEDIATE no other connection can change it on
    // SQLite, and a batch is committed within a fraction of a second.
    // Empty outside a batch; cleared when its transaction ends.
    struct BatchReads
    {
        std::optional<bool> workflow;
        QHash<QPair<int, int>, int> grants;              // (user, book) -> mask; -1: no such book
        QHash<QPair<QString, int>, QSet<QString>> codes; // (instrument table, book) -> its verified codes
        struct Kept
        {
            bool found = false;
            QSqlRecord row;
            QVariant value; // keptValue's
        };
        QHash<QString, Kept> memo; // readOnce, keptValue (storebatchreads.h): what was read -> its answer
        QSet<QString> written;     // the tables the batch's transaction wrote (in lower case)
        // Record numbers (storerecords.cpp): [next, end) are free, none issued
        // yet; numbers holds what adds took of them, written with the commit.
        int blockStart = 0;
        int nextNumber = 0;
        int endNumber = 0;       // 0: no block
        int lastNumber = 0;      // the last number this transaction issued
        int lastBeforeBlock = 0; // lastNumber when the block began
        QList<QVariantList> numbers;
        // The authors the batch's changes noted (table, record, user), written
        // with the commit; authorKeys holds each once.
        QList<QVariantList> authors;
        QSet<QString> authorKeys;
    };
    BatchReads *batchReads() { return batchOpen ? &reads : nullptr; }

    // One row of t_audit (time, user, method, category code and prefix,
    // key, before, after), in the change's own transaction. Within a batch
    // the rows are written together just before the commit, so a call costs
    // no statement for its audit; a call that fails takes its row back.
    bool writeAudit(const QVariantList &row, QString *error);

    // "yyyy-MM-dd hh:mm:ss.zzz", local time, for the record of who did what
    // when. Within a batch the distance from UTC is read once.
    QString timestamp();

private:
    struct Cached
    {
        QSqlQuery query;
        bool taken = false;
    };
    mutable std::unordered_map<QString, std::vector<Cached>> statements;
    mutable bool inCall = false;
    friend class StoreTransaction;
    bool batch = false;
    mutable bool commitFailed = false; // a COMMIT of this call failed
    bool batchOpen = false; // the batch's transaction has begun
    bool callOpen = false;  // a batch call's savepoint is open
    bool releasePending = false; // PostgreSQL: the last call's savepoint is released with the next one's start
    QString lostError;      // why the calls since the last commit were lost
    QList<QVariantList> pendingAudit; // the batch's audit rows not written yet
    qsizetype auditMark = 0;          // pendingAudit's size when the open call began
    bool flushAudit(QString *error);
    mutable BatchReads reads; // exec notes the tables a batch writes
    void noteWrite(const QString &sql) const;
    bool flushNumbers(QString *error);
    bool insertRows(const char *head, int columns, const QList<QVariantList> &rows, QString *error,
                    const char *tail = "");
    std::optional<qint64> batchUtcOffsetMs; // with reads: cleared when the batch's transaction ends
    struct BusyWait
    {
        int timeoutMs = 0;
        QElapsedTimer waiting; // since the first refusal of the lock now waited for
    } busyWait;
    static int waitForLock(void *wait, int refusals);
    QElapsedTimer sinceBatchCommit; // SQLite: the last batch commit; invalid before the first
    void yieldAfterCommit();
    bool execPlain(const QString &sql, const QString &what, QString *error);
    bool transactionStep(const QString &sqlite, bool (QSqlDatabase::*postgresStep)(), const QString &what,
                         QString *error);
    bool beginWrite(QString *error);
    bool commitWrite(QString *error);
    void rollbackWrite();
};

// "<what>失败：<the database's text>"; a lock another connection holds
// (SQLite busy or locked, a PostgreSQL lock timeout, deadlock or
// serialization failure) is "数据正被其他用户修改，请稍后重试" whatever was tried.
QString storeDbError(const QString &what, const QSqlError &e);
bool isLockError(const QSqlError &e);

// One write transaction; rolled back unless committed. On SQLite it takes
// the write lock at once (BEGIN IMMEDIATE), so a change reads what no other
// connection can alter before it commits. Inside a batch call it is the
// call's savepoint (StoreContext::enterBatchCall): begin and commit do
// nothing, and a failed call is rolled back to that savepoint.
class StoreTransaction
{
public:
    explicit StoreTransaction(StoreContext &ctx) : m_ctx(ctx) {}
    ~StoreTransaction();
    StoreTransaction(const StoreTransaction &) = delete;
    StoreTransaction &operator=(const StoreTransaction &) = delete;

    bool begin(QString *error);
    bool commit(QString *error);

private:
    StoreContext &m_ctx;
    bool m_open = false;
};
