/*
 * Builds a chain in which the transport borrows the store and the scope borrows the transport. The
 * members' declaration order matters: destruction runs backwards, so the scope goes first and the
 * directory last.
 */
#include "storehost.h"

bool StoreHost::open()
{
    store = BusinessStore::open(dir.filePath(QStringLiteral("store.db")), &error);
    if (!store || !store->migrate(&error) || !store->writeDemoData(&error, QDate(2019, 12, 27)))
        return false;
    transport = std::make_unique<StoreTransport>(store.get());
    scope = std::make_unique<TransportScope>(transport.get());
    return true;
}

int StoreHost::call(int user, const QString &method, const QString &params, QString *errorText, QString *result)
{
    QString text, err;
    const int rc = store->call(user, method, params, text, err);
    if (errorText)
        *errorText = err;
    if (result)
        *result = text;
    return rc;
}
