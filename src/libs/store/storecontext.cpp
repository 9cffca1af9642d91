// The connection, its cached statements, transactions and batches, and the
// store's error texts for what the database said.

#include "storecontext.h"

#include "sqlrecordset.h"
#include "storelog.h"

#include <QDateTime>
#include <QScopeGuard>
#include <QSqlDriver>
#include <QSqlError>
#include <QThread>

#include <sqlite3.h>

#include <cstdio>

namespace {
// SQLite's own busy wait sleeps longer the longer it has waited, up to
// 100 ms between two tries, while an import gives the write lock back for
// only a moment between two batches: a change waiting there missed nearly
// every gap and was refused after its whole timeout. Ours tries again every
// kBusyRetryMicroseconds, so it is at the lock within that of its release.
constexpr int kBusyRetryMicroseconds = 500;
// How long a batch leaves the write lock free after its commit: a few times
// the busy wait's step, so that a waiting change (woken late on a busy
// machine) still finds it free. Without it a change waiting beside a 50,000
// row import took up to 290 ms, with it under 90 ms (bench_lock_wait); the
// import loses at most this once a batch (BusinessBatch::MillisecondsPerCommit).
constexpr int kBatchYieldMicroseconds = 2000;
} // namespace

bool isLockError(const QSqlError &e)
{
    const QString code = e.nativeErrorCode();
    bool numeric = false;
    const int sqliteCode = code.toInt(&numeric);
    // SQLite's result codes are short numbers, PostgreSQL's SQLSTATE five characters.
    if (numeric && code.size() < 5) // SQLITE_BUSY, SQLITE_LOCKED and their extended codes
        return (sqliteCode & 0xff) == 5 || (sqliteCode & 0xff) == 6;
    return code == QLatin1String("55P03") || code == QLatin1String("40P01") || code == QLatin1String("40001");
}

// SQLITE_READONLY and its extended codes: a write on a store opened read-only.
static bool isReadOnlyError(const QSqlError &e)
{
    const QString code = e.nativeErrorCode();
    bool numeric = false;
    const int sqliteCode = code.toInt(&numeric);
    return numeric && code.size() < 5 && (sqliteCode & 0xff) == 8;
}

// The system's words for what the database said, when it said something
// the user can act on: a full disk, a damaged or foreign file, a failed
// read or write. Empty for anything else.
static QString knownFailure(const QSqlError &e)
{
    const QString code = e.nativeErrorCode();
    bool numeric = false;
    const int sqliteCode = code.toInt(&numeric);
    if (numeric && code.size() < 5) {
        switch (sqliteCode & 0xff) {
        case 13: // SQLITE_FULL
            return QStringLiteral("磁盘空间不足");
        case 11: // SQLITE_CORRUPT
        case 26: // SQLITE_NOTADB
            return QStringLiteral("数据库文件已损坏或不是本系统的数据库");
        case 10: // SQLITE_IOERR
            return QStringLiteral("读写数据库文件出错");
        default:
            return QString();
        }
    }
    if (code == QLatin1String("53100")) // disk_full
        return QStringLiteral("磁盘空间不足");
    if (code == QLatin1String("58030")) // io_error
        return QStringLiteral("读写数据库文件出错");
    if (code == QLatin1String("XX001") || code == QLatin1String("XX002")) // data_corrupted, index_corrupted
        return QStringLiteral("数据库文件已损坏或不是本系统的数据库");
    return QString();
}

QString storeDbError(const QString &what, const QSqlError &e)
{
    if (isLockError(e))
        return QStringLiteral("数据正被其他用户修改，请稍后重试");
    if (isReadOnlyError(e))
        return QStringLiteral("数据库是只读的");
    const QString raw = e.text().trimmed();
    const QString known = knownFailure(e);
    if (!known.isEmpty()) {
        storeLog(what, QStringLiteral("[%1] %2").arg(e.nativeErrorCode(), raw));
        return QStringLiteral("%1失败：%2").arg(what, known);
    }
    QString text = raw;
    if (text.isEmpty())
        text = QStringLiteral("未知错误");
    // The answer is one line: the whole text (a server's DETAIL and HINT) is in the log.
    if (text.contains(QLatin1Char('\n'))) {
        storeLog(what, QStringLiteral("[%1] %2").arg(e.nativeErrorCode(), raw));
        text = text.section(QLatin1Char('\n'), 0, 0).trimmed();
    }
    return QStringLiteral("%1失败：%2").arg(what, text);
}

bool StoreContext::exec(QSqlQuery &q, const QString &sql, std::initializer_list<QVariant> values, QString *error) const
{
    return exec(q, sql, QVariantList(values), error);
}

bool StoreContext::exec(QSqlQuery &q, const QString &sql, const QVariantList &values, QString *error) const
{
    return exec(q, sql, values, error, false);
}

bool StoreContext::exec(QSqlQuery &q, const QString &sql, const QVariantList &values, QString *error,
                        bool prepareWithoutValues) const
{
    const auto fail = [&](const QSqlQuery &failed) {
        if (error)
            *error = storeDbError(QStringLiteral("数据库操作"), failed.lastError());
        return false;
    };
    q.setForwardOnly(true);
    if (batchOpen)
        noteWrite(sql);
    // PostgreSQL cannot prepare DDL; statements without values run directly.
    if (values.isEmpty() && !prepareWithoutValues)
        return q.exec(sql) || fail(q);
    Cached *cached = nullptr;
    if (inCall) {
        // A few per text: a loop or a read before and after a change runs
        // the same text more than once in a call.
        constexpr std::size_t kPerText = 4;
        std::vector<Cached> &pool = statements[sql];
        for (Cached &c : pool)
            if (!c.taken) {
                cached = &c;
                break;
            }
        if (!cached && pool.size() < kPerText) {
            QSqlQuery prepared(db);
            prepared.setForwardOnly(true);
            if (!prepared.prepare(sql))
                return fail(prepared);
            pool.push_back(Cached{std::move(prepared)});
            cached = &pool.back();
        }
    }
    if (cached) {
        cached->taken = true;
        // A shared handle on the cached statement: the caller reads its
        // result, the cache keeps the prepared statement.
        QT_WARNING_PUSH
        QT_WARNING_DISABLE_DEPRECATED
        q = cached->query;
        QT_WARNING_POP
    } else if (!q.prepare(sql)) {
        return fail(q);
    }
    int i = 0;
    for (const QVariant &v : values)
        q.bindValue(i++, v);
    return q.exec() || fail(q);
}

void StoreContext::noteWrite(const QString &sql) const
{
    // The table an INSERT, UPDATE or DELETE names: what the batch kept of it
    // is stale, and it is read afresh until the transaction ends.
    static const QLatin1String heads[] = {QLatin1String("INSERT INTO "), QLatin1String("UPDATE "),
                                          QLatin1String("DELETE FROM ")};
    for (const QLatin1String &head : heads) {
        if (!sql.startsWith(head, Qt::CaseInsensitive))
            continue;
        qsizetype end = head.size();
        while (end < sql.size() && (sql.at(end).isLetterOrNumber() || sql.at(end) == QLatin1Char('_')))
            ++end;
        const QString table = sql.mid(head.size(), end - head.size()).toLower();
        if (!reads.written.contains(table)) {
            reads.written.insert(table);
            reads.memo.clear();
        }
        return;
    }
}

void StoreContext::finishStatements() const
{
    for (auto &[sql, pool] : statements)
        for (Cached &c : pool)
            if (c.taken)
                c.query.finish();
}

void StoreContext::endCall() const
{
    finishStatements();
    inCall = false;
    for (auto &[sql, pool] : statements)
        for (Cached &c : pool)
            c.taken = false;
}

void StoreContext::dropStatements() const
{
    statements.clear();
}

bool StoreContext::execPlain(const QString &sql, const QString &what, QString *error)
{
    // A batch's savepoints run for every call: on SQLite they are prepared
    // once (PostgreSQL prepares no transaction control).
    QSqlQuery q(db);
    bool ok;
    if (!postgres && inCall) {
        ok = exec(q, sql, QVariantList{}, nullptr, true);
    } else {
        ok = q.exec(sql);
    }
    if (ok)
        return true;
    if (error)
        *error = storeDbError(what, q.lastError());
    return false;
}

// A transaction's start or end: SQLite's statement, PostgreSQL through the driver.
bool StoreContext::transactionStep(const QString &sqlite, bool (QSqlDatabase::*postgresStep)(), const QString &what,
                                   QString *error)
{
    if (!postgres)
        return execPlain(sqlite, what, error);
    if ((db.*postgresStep)())
        return true;
    if (error)
        *error = storeDbError(what, db.lastError());
    return false;
}

bool StoreContext::beginWrite(QString *error)
{
    return transactionStep(QStringLiteral("BEGIN IMMEDIATE"), &QSqlDatabase::transaction, QStringLiteral("开始事务"), error);
}

bool StoreContext::commitWrite(QString *error)
{
    finishStatements();
    if (transactionStep(QStringLiteral("COMMIT"), &QSqlDatabase::commit, QStringLiteral("提交事务"), error))
        return true;
    commitFailed = true;
    return false;
}

void StoreContext::connectionLost(const QString &error)
{
    statements.clear();
    if (batchOpen || !lostError.isEmpty())
        lostError = error;
    batchOpen = false;
    callOpen = false;
    releasePending = false;
    pendingAudit.clear();
    reads = BatchReads();
    batchUtcOffsetMs.reset();
}

void StoreContext::rollbackWrite()
{
    finishStatements();
    if (postgres)
        db.rollback();
    else
        execPlain(QStringLiteral("ROLLBACK"), QString(), nullptr);
}

namespace {
const char kAuditInsert[] = "INSERT INTO t_audit (vc_time, l_user, vc_method, l_ywlb, vc_category, vc_key,"
                            " vc_before, vc_after) VALUES ";
constexpr int kAuditColumns = 8;
} // namespace

bool StoreContext::writeAudit(const QVariantList &row, QString *error)
{
    if (batchOpen) {
        pendingAudit << row;
        return true;
    }
    QSqlQuery q(db);
    return exec(q, QLatin1String(kAuditInsert) + QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?)"), row, error);
}

bool StoreContext::insertRows(const char *head, int columns, const QList<QVariantList> &rows, QString *error,
                              const char *tail)
{
    // PostgreSQL: many rows a statement, for the round trips (the bound
    // values stay far below its limit). SQLite costs no round trip, and
    // binding many values there grows with their square: one row a
    // statement, prepared once.
    const qsizetype rowsPerInsert = postgres ? 50 : 1;
    QStringList marks(columns, QStringLiteral("?"));
    const QString one = QLatin1Char('(') + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
    beginCall();
    const auto done = qScopeGuard([this] { endCall(); });
    for (qsizetype first = 0; first < rows.size(); first += rowsPerInsert) {
        const qsizetype n = qMin<qsizetype>(rowsPerInsert, rows.size() - first);
        QVariantList values;
        values.reserve(n * columns);
        for (qsizetype i = 0; i < n; ++i)
            values << rows.at(first + i);
        QSqlQuery q(db);
        if (!exec(q, QLatin1String(head) + QStringList(n, one).join(QStringLiteral(", ")) + QLatin1String(tail), values,
                  error))
            return false;
        // Its cached statement serves the next rows.
        endCall();
        beginCall();
    }
    return true;
}

bool StoreContext::flushNumbers(QString *error)
{
    // The sequence follows every number issued, a reserved one's too.
    if (reads.lastNumber == 0)
        return true;
    QSqlQuery q(db);
    if (!insertRows("INSERT INTO t_record_numbers (l_bh, l_user, l_used, vc_time) VALUES ", 4, reads.numbers, error)
        || !exec(q, QStringLiteral("UPDATE t_record_sequence SET l_last = ? WHERE l_id = ? AND l_last < ?"),
                 {reads.lastNumber, 1, reads.lastNumber}, error))
        return false;
    reads.numbers.clear();
    return true;
}

bool StoreContext::flushAudit(QString *error)
{
    // The record numbers the batch's adds took and the authors its changes
    // noted go with their audit rows; an author noted before is kept once.
    if (!flushNumbers(error)
        || !insertRows("INSERT INTO t_change_authors (vc_table, vc_record, l_user) VALUES ", 3, reads.authors, error,
                       " ON CONFLICT DO NOTHING")
        || !insertRows(kAuditInsert, kAuditColumns, pendingAudit, error))
        return false;
    reads.authors.clear();
    reads.authorKeys.clear();
    pendingAudit.clear();
    auditMark = 0;
    return true;
}

bool StoreContext::useBusyWait(int milliseconds)
{
    busyWait.timeoutMs = qMax(0, milliseconds);
    sqlite3 *handle = postgres ? nullptr : sqliteHandle(db);
    return handle && sqlite3_busy_handler(handle, &StoreContext::waitForLock, &busyWait) == SQLITE_OK;
}

int StoreContext::waitForLock(void *wait, int refusals)
{
    BusyWait &w = *static_cast<BusyWait *>(wait);
    if (refusals == 0)
        w.waiting.start();
    const qint64 left = qint64(w.timeoutMs) * 1000 - w.waiting.nsecsElapsed() / 1000;
    if (left <= 0)
        return 0; // refused: SQLITE_BUSY
    QThread::usleep(static_cast<unsigned long>(qMin<qint64>(left, kBusyRetryMicroseconds)));
    return 1;
}

void StoreContext::yieldAfterCommit()
{
    if (postgres || !sinceBatchCommit.isValid())
        return;
    const qint64 left = kBatchYieldMicroseconds - sinceBatchCommit.nsecsElapsed() / 1000;
    if (left > 0)
        QThread::usleep(static_cast<unsigned long>(left));
}

bool StoreContext::enterBatchCall(QString *error)
{
    if (!batchOpen) {
        // PostgreSQL queues a lock's waiters and grants it in turn; SQLite
        // gives it to whoever asks first once it is free.
        yieldAfterCommit();
        if (!beginWrite(error))
            return false;
        batchOpen = true;
    }
    // On PostgreSQL the savepoint of the call before is released with this
    // one's start, in one round trip.
    auditMark = pendingAudit.size();
    const bool releasing = releasePending;
    releasePending = false;
    callOpen = execPlain(releasing ? QStringLiteral("RELEASE SAVEPOINT wssgq_call; SAVEPOINT wssgq_call")
                                   : QStringLiteral("SAVEPOINT wssgq_call"),
                         QStringLiteral("开始事务"), error);
    return callOpen;
}

bool StoreContext::leaveBatchCall(bool succeeded, QString *error)
{
    finishStatements();
    if (!callOpen)
        return false;
    callOpen = false;
    if (succeeded && postgres) {
        releasePending = true; // with the next call, or by the commit
        return true;
    }
    if (succeeded && execPlain(QStringLiteral("RELEASE SAVEPOINT wssgq_call"), QStringLiteral("提交事务"), error))
        return true;
    // A refused call leaves the batch as it was before it.
    pendingAudit.resize(auditMark);
    QString why;
    if (execPlain(QStringLiteral("ROLLBACK TO SAVEPOINT wssgq_call"), QStringLiteral("提交事务"), &why)
        && execPlain(QStringLiteral("RELEASE SAVEPOINT wssgq_call"), QStringLiteral("提交事务"), &why))
        return false;
    // The savepoint went with the whole transaction (SQLite rolls back on a
    // full disk or an I/O error): the calls since the last commit are lost,
    // and the next commit must say so.
    rollbackWrite();
    batchOpen = false;
    releasePending = false;
    pendingAudit.clear();
    reads = BatchReads();
    batchUtcOffsetMs.reset();
    lostError = why;
    return false;
}

bool StoreContext::commitBatch(QString *error)
{
    if (!lostError.isEmpty()) {
        if (error)
            *error = lostError;
        lostError.clear();
        return false;
    }
    if (!batchOpen)
        return true;
    const bool written = flushAudit(error);
    batchOpen = false;
    releasePending = false; // the commit releases every savepoint
    pendingAudit.clear();
    reads = BatchReads();
    batchUtcOffsetMs.reset();
    if (written && commitWrite(error)) {
        sinceBatchCommit.start();
        return true;
    }
    // SQLite keeps the transaction open after a failed COMMIT (a deferred
    // constraint); PostgreSQL has ended it already.
    rollbackWrite();
    return false;
}

void StoreContext::endBatch()
{
    if (batchOpen)
        rollbackWrite();
    batchOpen = false;
    releasePending = false;
    pendingAudit.clear();
    batch = false;
    reads = BatchReads();
    batchUtcOffsetMs.reset();
    lostError.clear();
}

QString StoreContext::timestamp()
{
    // Asking for the local time reads the time zone each time (a stat of
    // /etc/localtime): a batch asks once.
    if (!batchOpen)
        return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
    const QDateTime now = QDateTime::currentDateTimeUtc();
    if (!batchUtcOffsetMs)
        batchUtcOffsetMs = qint64(now.toLocalTime().offsetFromUtc()) * 1000;
    const QDateTime local = now.addMSecs(*batchUtcOffsetMs);
    const QDate d = local.date();
    const QTime t = local.time();
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", d.year() % 10000, d.month(), d.day(),
                  t.hour(), t.minute(), t.second(), t.msec());
    return QString::fromLatin1(text);
}

StoreTransaction::~StoreTransaction()
{
    if (m_open)
        m_ctx.rollbackWrite();
}

bool StoreTransaction::begin(QString *error)
{
    if (m_ctx.inBatch())
        return true;
    m_open = m_ctx.beginWrite(error);
    return m_open;
}

bool StoreTransaction::commit(QString *error)
{
    if (!m_open)
        return true;
    if (!m_ctx.commitWrite(error))
        return false;
    m_open = false;
    return true;
}
