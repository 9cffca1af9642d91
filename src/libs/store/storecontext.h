#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <initializer_list>

// What a business method handler works with: the store's connection, its
// dialect and the signed-in user. Lives for one call.
struct StoreContext
{
    QSqlDatabase db;
    bool postgres = false;
    int userId = 0;

    // Prepares sql, binds values positionally and runs it; on failure error
    // gets the database's text.
    bool exec(QSqlQuery &q, const QString &sql, std::initializer_list<QVariant> values, QString *error) const;
    bool exec(QSqlQuery &q, const QString &sql, const QVariantList &values, QString *error) const;
};

QString storeDbError(const QString &what, const QSqlError &e);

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
