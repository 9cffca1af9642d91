#pragma once

#include "storehost.h"
#include "transportscope.h"

#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <utility>

// A transport that records every call on its way to another one; methods in
// forced are answered with that number instead.
struct RecordingTransport : IBusinessTransport
{
    IBusinessTransport *inner = nullptr; // Not owned.
    QList<std::pair<QString, QString>> calls;
    QHash<QString, int> forced;
    int call(const QString &method, const QString &params, QString &result, QString &error) override
    {
        calls.append({method, params});
        if (forced.contains(method)) {
            result = QString::number(forced.value(method));
            return forced.value(method);
        }
        return inner->call(method, params, result, error);
    }
    // The parameters of the last call of method.
    QString last(const QString &method) const
    {
        for (auto it = calls.crbegin(); it != calls.crend(); ++it)
            if (it->first == method)
                return it->second;
        return QStringLiteral("(not sent)");
    }
};

// The real store behind a recording transport, installed while it lives.
struct RecordingStoreHost
{
    StoreHost store;
    RecordingTransport recorder;
    std::unique_ptr<TransportScope> scope;
    bool open()
    {
        if (!store.open())
            return false;
        recorder.inner = store.transport.get();
        scope = std::make_unique<TransportScope>(&recorder);
        return true;
    }
};
