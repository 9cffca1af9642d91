#pragma once

// The real store behind BussinessMethod for the equity tests: a fresh SQLite
// file with the schema and the demo data (its quotes on a day of their own,
// so a test's quotes of today meet none), answered as the signed-in user.
#include "businessstore.h"
#include "dllinterface.h"
#include "transportscope.h"

#include <QTemporaryDir>

#include <memory>

class StoreBackend : public IBusinessTransport
{
public:
    explicit StoreBackend(BusinessStore *store) : m_store(store) {}
    int call(const QString &method, const QString &params, QString &result, QString &error) override
    {
        return m_store->call(CurrentUserID(), method, params, result, error);
    }

private:
    BusinessStore *m_store; // Not owned.
};

struct StoreHost
{
    QTemporaryDir dir;
    std::unique_ptr<BusinessStore> store;
    std::unique_ptr<StoreBackend> backend;
    std::unique_ptr<TransportScope> scope;
    QString error;

    bool open()
    {
        store = BusinessStore::open(dir.filePath(QStringLiteral("store.db")), &error);
        if (!store || !store->migrate(&error) || !store->writeDemoData(&error, QDate(2019, 12, 27)))
            return false;
        backend = std::make_unique<StoreBackend>(store.get());
        scope = std::make_unique<TransportScope>(backend.get());
        return true;
    }

    // One call as a given user, outside the dialogs.
    int call(int user, const QString &method, const QString &params, QString *errorText = nullptr)
    {
        QString result, err;
        const int rc = store->call(user, method, params, result, err);
        if (errorText)
            *errorText = err;
        return rc;
    }
};
