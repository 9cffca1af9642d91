#pragma once

#include "storehost.h"
#include <hostintf/transportscope.h>

#include <QHash>
#include <QList>
#include <QRegularExpression>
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
    // As last, with the record stamp an edit or a verify carries
    // (xgxh="<40 hex digits>") written xgxh="#", so that a test compares
    // the template and sees that the stamp went with it.
    QString lastStamped(const QString &method) const
    {
        return last(method).replace(QRegularExpression(QStringLiteral(" xgxh=\"[0-9a-f]{40}\"")), QStringLiteral(" xgxh=\"#\""));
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
