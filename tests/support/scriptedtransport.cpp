/*
 * Keeps a log of calls and two scripts, one keyed by method and parameters, the other a queue per
 * method. A single mutex guards all three, and the accessors return copies, so a test can read the
 * log while another thread calls. The mutex is not recursive: a method that holds it must not call
 * another that locks.
 */
#include "scriptedtransport.h"

#include <QMutexLocker>

void ScriptedTransport::answer(const QString &method, const QString &result)
{
    QMutexLocker lock(&m_mutex);
    m_queues[method] = {Response{0, result, QString()}};
}

void ScriptedTransport::fail(const QString &method, int code, const QString &error)
{
    QMutexLocker lock(&m_mutex);
    m_queues[method] = {Response{code, QString(), error}};
}

void ScriptedTransport::queueAnswer(const QString &method, const QString &result)
{
    QMutexLocker lock(&m_mutex);
    // Appends behind whatever answer() left: answer A, then queueAnswer B, gives A, B, B.
    m_queues[method].append(Response{0, result, QString()});
}

void ScriptedTransport::queueFailure(const QString &method, int code, const QString &error)
{
    QMutexLocker lock(&m_mutex);
    m_queues[method].append(Response{code, QString(), error});
}

void ScriptedTransport::answerFor(const QString &method, const QString &params, const QString &result)
{
    QMutexLocker lock(&m_mutex);
    // A second answer for the same parameters overwrites the first; there is no queue here.
    m_exact[method][params] = Response{0, result, QString()};
}

void ScriptedTransport::failFor(const QString &method, const QString &params, int code, const QString &error)
{
    QMutexLocker lock(&m_mutex);
    m_exact[method][params] = Response{code, QString(), error};
}

QList<ScriptedTransport::Call> ScriptedTransport::calls() const
{
    QMutexLocker lock(&m_mutex);
    return m_calls;
}

QStringList ScriptedTransport::methods() const
{
    QMutexLocker lock(&m_mutex);
    QStringList out;
    for (const Call &c : m_calls)
        out << c.method;
    return out;
}

int ScriptedTransport::callCount(const QString &method) const
{
    QMutexLocker lock(&m_mutex);
    int n = 0;
    for (const Call &c : m_calls)
        n += c.method == method ? 1 : 0;
    return n;
}

QString ScriptedTransport::lastParams(const QString &method) const
{
    QMutexLocker lock(&m_mutex);
    for (auto it = m_calls.crbegin(); it != m_calls.crend(); ++it) {
        if (it->method == method)
            return it->params;
    }
    return QString();
}

void ScriptedTransport::clear()
{
    QMutexLocker lock(&m_mutex);
    m_calls.clear();
}

void ScriptedTransport::reset()
{
    QMutexLocker lock(&m_mutex);
    m_calls.clear();
    m_queues.clear();
    m_exact.clear();
}

int ScriptedTransport::call(const QString &method, const QString &params, QString &result, QString &error)
{
    QMutexLocker lock(&m_mutex);
    // Logged before the lookup, so calls that fail are counted too.
    m_calls.append(Call{method, params});
    Response response{-1, QString(), QStringLiteral("未知的业务方法：") + method};
    const auto exact = m_exact.constFind(method);
    // A mutable iterator, because taking an answer shortens the queue. An exact match leaves the
    // queue untouched.
    const auto queue = m_queues.find(method);
    if (exact != m_exact.constEnd() && exact->contains(params)) {
        response = exact->value(params);
    } else if (queue != m_queues.end() && !queue->isEmpty()) {
        // The last answer is read but not removed: a queue of A, B answers A, B, B and so on.
        response = queue->size() > 1 ? queue->takeFirst() : queue->first();
    }
    // Both outputs are overwritten on every call, so no text from an earlier call survives in the
    // caller's variables.
    result = response.result;
    error = response.error;
    return response.code;
}

QString ScriptedTransport::recordsetXml(const QVector<FieldDef> &fields, const QVector<QVector<Variant>> &rows)
{
    const RecordsetPtr rs = Recordset::create(fields);
    for (const QVector<Variant> &row : rows)
        rs->appendRow(row);
    return recordsetToXml(*rs);
}
