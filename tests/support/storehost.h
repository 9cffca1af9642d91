#pragma once

#include <hostintf/transportscope.h>
#include <store/businessstore.h>
#include <storetransport/storetransport.h>

#include <QString>
#include <QTemporaryDir>

#include <memory>

// The real store behind BussinessMethod: a fresh SQLite file with the schema
// and the demo data (its quotes on a day of their own, 2019-12-27, so a
// test's quotes of today meet none), answered through the host's own StoreTransport as the
// signed-in user.
struct StoreHost
{
    QTemporaryDir dir;
    std::unique_ptr<BusinessStore> store;
    std::unique_ptr<StoreTransport> transport;
    std::unique_ptr<TransportScope> scope;
    QString error;

    bool open();

    // One call as a given user, outside the dialogs; the result's text in
    // *result when given.
    int call(int user, const QString &method, const QString &params, QString *errorText = nullptr,
             QString *result = nullptr);
};
