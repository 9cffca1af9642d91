#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <initializer_list>
#include <unordered_map>
#include <vector>

struct CategoryDef;

// What a business method handler works with: the store's connection, its
// dialect, the categories it serves and the signed-in user.
struct StoreContext
{
    QSqlDatabase db;
    bool postgres = false;
    int userId = 0;
    // The production categories, then any a test declared (not owned).
    std::vector<const CategoryDef *> categories;

    // Prepares sql, binds values positionally and runs it; on failure error
    // gets the database's text. Queries are forward only.
    bool exec(QSqlQuery &q, const QString &sql, std::initializer_list<QVariant> values, QString *error) const;
    bool exec(QSqlQuery &q, const QString &sql, const QVariantList &values, QString *error) const;

    // Between beginCall and endCall a SQLite statement with values is
    // prepared once per connection and reused: parsing was most of a small
    // change's time. A cached statement serves one exec a call (a second exec
    // of the same text in the call takes another), so no caller's result is
    // ever reset under it. A transaction's end and endCall finish the
    // statements the call ran (a result is read before that): a statement
    // left open keeps a read transaction, which refuses the automatic WAL
    // checkpoint at COMMIT (the WAL then grew without end and every read got
    // slower) and would keep a stale snapshot between calls.
    void beginCall() const { inCall = true; }
    void endCall() const;
    void finishStatements() const;
    void dropStatements() const;

private:
    struct Cached
    {
        QSqlQuery query;
        bool taken = false;
    };
    mutable std::unordered_map<QString, std::vector<Cached>> statements;
    mutable bool inCall = false;
};

// "<what>失败：<the database's text>"; a lock another connection holds
// (SQLite busy or locked, a PostgreSQL lock timeout, deadlock or
// serialization failure) is "数据正被其他用户修改，请稍后重试" whatever was tried.
QString storeDbError(const QString &what, const QSqlError &e);
bool isLockError(const QSqlError &e);

// One write transaction; rolled back unless committed. On SQLite it takes
// the write lock at once (BEGIN IMMEDIATE), so a change reads what no other
// connection can alter before it commits.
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
