#pragma once

#include <hostintf/dllinterface.h>

#include <QFile>

class BusinessStore;

// The host's business transport: every call goes to the store as the
// signed-in user (CurrentUserID). With a trace file, each call is appended as
// one line: method, tab, parameter text, tab, result code; backslash,
// newline, carriage return and tab inside the texts are written as \\, \n,
// \r and \t.
class StoreTransport : public IBusinessTransport
{
public:
    explicit StoreTransport(BusinessStore *store); // not owned
    bool setTraceFile(const QString &fileName, QString *error);

    int call(const QString &method, const QString &params, QString &result, QString &error) override;
    int callStreamed(const QString &method, const QString &params, const Utf8Sink &sink, QString &error) override;
    bool beginBatch() override;
    bool commitBatch(QString &error) override;
    void endBatch() override;

    static QString escapeTraceText(const QString &text);

private:
    void trace(const QString &method, const QString &params, int rc);
    BusinessStore *m_store; // Not owned.
    QFile m_trace;
};
