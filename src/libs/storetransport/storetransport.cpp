/*
 * Passes the host's calls on to the store under the current user and hands back the store's result
 * code unchanged. Plain and streamed calls differ only in where the result goes; both are written
 * to the optional trace once the store has answered. Batch calls go straight through and leave no
 * trace line.
 */
#include "storetransport.h"

#include <store/businessstore.h>

StoreTransport::StoreTransport(BusinessStore *store) : m_store(store) {}

bool StoreTransport::setTraceFile(const QString &fileName, QString *error)
{
    // QFile must be closed before it takes another name. If the new file cannot be opened, tracing
    // stays off, since the old one is already closed.
    m_trace.close();
    m_trace.setFileName(fileName);
    if (!m_trace.open(QIODevice::WriteOnly | QIODevice::Append)) {
        if (error)
            *error = QStringLiteral("无法打开跟踪文件“%1”：%2").arg(fileName, m_trace.errorString());
        return false;
    }
    return true;
}

// Keeps a call on one line with its tabs as separators. The backslash is doubled too, so a real
// newline (\n) and a typed backslash followed by n (\\n) stay distinct.
QString StoreTransport::escapeTraceText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\\': out += QLatin1String("\\\\"); break;
        case '\n': out += QLatin1String("\\n"); break;
        case '\r': out += QLatin1String("\\r"); break;
        case '\t': out += QLatin1String("\\t"); break;
        default: out += c;
        }
    }
    return out;
}

int StoreTransport::call(const QString &method, const QString &params, QString &result, QString &error)
{
    const int rc = m_store->call(CurrentUserID(), method, params, result, error);
    trace(method, params, rc);
    return rc;
}

int StoreTransport::callStreamed(const QString &method, const QString &params, const Utf8Sink &sink, QString &error)
{
    const int rc = m_store->call(CurrentUserID(), method, params, sink, error);
    trace(method, params, rc);
    return rc;
}

void StoreTransport::trace(const QString &method, const QString &params, int rc)
{
    if (!m_trace.isOpen())
        return;
    const QString line = escapeTraceText(method) + QLatin1Char('\t') + escapeTraceText(params) + QLatin1Char('\t')
        + QString::number(rc) + QLatin1Char('\n');
    m_trace.write(line.toUtf8());
    // Flushed after each call, so finished lines do not wait in QFile's buffer if the program ends
    // abruptly.
    m_trace.flush();
}

bool StoreTransport::beginBatch()
{
    m_store->beginBatch();
    return true;
}

bool StoreTransport::commitBatch(QString &error)
{
    // Cleared first, so no text from an earlier call is left in error.
    error.clear();
    return m_store->commitBatch(&error);
}

void StoreTransport::endBatch()
{
    m_store->endBatch();
}
