#pragma once

#include <hostintf/dllinterface.h>

#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>

// A business transport for tests: keeps every call in order and answers
// from a script, so no store is needed.
//
// For each call the script is consulted in this order:
//  1. an answer for the method with exactly these parameters (answerFor,
//     failFor), which repeats;
//  2. the method's queue of answers, consumed in order, the last one
//     repeating (answer and fail replace the queue with one answer;
//     queueAnswer and queueFailure append to it);
//  3. otherwise the call fails with -1 and "未知的业务方法：" + method.
class ScriptedTransport : public IBusinessTransport
{
public:
    struct Response
    {
        int code = 0;      // >= 0 success
        QString result;
        QString error;
    };
    struct Call
    {
        QString method;
        QString params;
        bool operator==(const Call &other) const { return method == other.method && params == other.params; }
    };

    void answer(const QString &method, const QString &result);
    void fail(const QString &method, int code, const QString &error);
    void queueAnswer(const QString &method, const QString &result);
    void queueFailure(const QString &method, int code, const QString &error);
    void answerFor(const QString &method, const QString &params, const QString &result);
    void failFor(const QString &method, const QString &params, int code, const QString &error);

    QList<Call> calls() const;
    QStringList methods() const;                   // the methods called, in order
    int callCount(const QString &method) const;
    QString lastParams(const QString &method) const; // null when the method was not called
    void clear();   // forgets the calls; the script stays
    void reset();   // forgets the calls and the script

    int call(const QString &method, const QString &params, QString &result, QString &error) override;

    // The XML text of a recordset with these fields and rows, for answers.
    static QString recordsetXml(const QVector<FieldDef> &fields, const QVector<QVector<Variant>> &rows);

private:
    mutable QMutex m_mutex;
    QList<Call> m_calls;
    QHash<QString, QList<Response>> m_queues;
    QHash<QString, QHash<QString, Response>> m_exact;
};
