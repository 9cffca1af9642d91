#include "storecontext.h"

#include <QSqlError>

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

QString storeDbError(const QString &what, const QSqlError &e)
{
    if (isLockError(e))
        return QStringLiteral("数据正被其他用户修改，请稍后重试");
    QString text = e.text().trimmed();
    if (text.isEmpty())
        text = QStringLiteral("未知错误");
    return QStringLiteral("%1失败：%2").arg(what, text);
}

bool StoreContext::exec(QSqlQuery &q, const QString &sql, std::initializer_list<QVariant> values, QString *error) const
{
    return exec(q, sql, QVariantList(values), error);
}

bool StoreContext::exec(QSqlQuery &q, const QString &sql, const QVariantList &values, QString *error) const
{
    const auto fail = [&](const QSqlQuery &failed) {
        if (error)
            *error = storeDbError(QStringLiteral("数据库操作"), failed.lastError());
        return false;
    };
    q.setForwardOnly(true);
    // PostgreSQL cannot prepare DDL; statements without values run directly.
    if (values.isEmpty())
        return q.exec(sql) || fail(q);
    Cached *cached = nullptr;
    if (inCall && !postgres) {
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

StoreTransaction::~StoreTransaction()
{
    if (!m_open)
        return;
    m_ctx.finishStatements();
    if (m_ctx.postgres) {
        m_ctx.db.rollback();
    } else {
        QSqlQuery q(m_ctx.db);
        q.exec(QStringLiteral("ROLLBACK"));
    }
}

bool StoreTransaction::begin(QString *error)
{
    bool ok;
    if (m_ctx.postgres) {
        ok = m_ctx.db.transaction();
        if (!ok && error)
            *error = storeDbError(QStringLiteral("开始事务"), m_ctx.db.lastError());
    } else {
        QSqlQuery q(m_ctx.db);
        ok = q.exec(QStringLiteral("BEGIN IMMEDIATE"));
        if (!ok && error)
            *error = storeDbError(QStringLiteral("开始事务"), q.lastError());
    }
    m_open = ok;
    return ok;
}

bool StoreTransaction::commit(QString *error)
{
    m_ctx.finishStatements();
    bool ok;
    if (m_ctx.postgres) {
        ok = m_ctx.db.commit();
        if (!ok && error)
            *error = storeDbError(QStringLiteral("提交事务"), m_ctx.db.lastError());
    } else {
        QSqlQuery q(m_ctx.db);
        ok = q.exec(QStringLiteral("COMMIT"));
        if (!ok && error)
            *error = storeDbError(QStringLiteral("提交事务"), q.lastError());
    }
    if (ok)
        m_open = false;
    return ok;
}
