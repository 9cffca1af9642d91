/*
 * Connects the application to the host: business calls through an installed transport, the
 * session's user and account book, and functions looked up in host libraries. Calls go through
 * BussinessMethod or its streamed form, which turn a missing transport or an exception into a
 * negative code with a text; the recordset and reporting helpers build on these two. BusinessBatch
 * groups accepted rows into commits on the same transport. The session and the library cache are
 * process-wide, each behind its own mutex.
 */
#include "dllinterface.h"

#include "msgbox.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>

#include <atomic>
#include <exception>
#include <map>

#include <dlfcn.h>

namespace {

// Atomic, so the pointer can be replaced while other threads read it. It does not keep the
// transport alive: the installer must not destroy it while a call or a batch still uses it.
std::atomic<IBusinessTransport *> g_transport{nullptr};

struct Session
{
    QMutex mutex;
    QString accountBook;
    int userId = 0;   // no one until the host signs a user in: fails closed
};

Session &session()
{
    static Session s;
    return s;
}

QString notConnectedText() { return QStringLiteral("没有连接到业务服务"); }

// Libraries stay loaded for the life of the process: the addresses handed
// out must stay valid.
struct LibraryCache
{
    QMutex mutex;
    std::map<QString, void *> handles; // file name -> dlopen handle
};

LibraryCache &libraryCache()
{
    static LibraryCache c;
    return c;
}

// "qvCommon.dll" -> "libqvcommon.so"; empty when the name may not be used.
QString hostLibraryFileName(const QString &libraryName)
{
    // Separators and ".." are refused so that the name stays inside the folders searched. The rest
    // is lowered because file names are case-sensitive: " QvCommon.DLL " becomes "libqvcommon.so".
    QString name = libraryName.trimmed();
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))
        || name.contains(QLatin1String("..")) || name.contains(QChar(0)))
        return QString();
    if (name.endsWith(QLatin1String(".dll"), Qt::CaseInsensitive))
        name.chop(4);
    // The name was just ".dll".
    if (name.isEmpty())
        return QString();
    return QLatin1String("lib") + name.toLower() + QLatin1String(".so");
}

QString folderOfThisLibrary()
{
    // Asks the loader which file contains a function of this module, which gives the folder
    // wherever it was installed.
    Dl_info info{};
    if (dladdr(reinterpret_cast<void *>(&hostLibraryFileName), &info) == 0 || !info.dli_fname)
        return QString();
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
}

// The order is the priority: the environment variable, then this library's folder, then lib beside
// the program's folder. The first file that loads wins.
QStringList hostLibraryFolders()
{
    QStringList folders;
    const QByteArray env = qgetenv("WSSGQ_HOST_LIB_DIR");
    if (!env.isEmpty())
        folders << QDir(QString::fromLocal8Bit(env)).absolutePath();
    const QString own = folderOfThisLibrary();
    if (!own.isEmpty())
        folders << own;
    if (QCoreApplication::instance())
        folders << QDir(QCoreApplication::applicationDirPath() + QLatin1String("/../lib")).absolutePath();
    return folders;
}

void *loadHostLibrary(const QString &fileName)
{
    LibraryCache &cache = libraryCache();
    // Held during the search and the load, so two threads asking for the same library share one
    // handle.
    QMutexLocker lock(&cache.mutex);
    const auto it = cache.handles.find(fileName);
    if (it != cache.handles.end())
        return it->second;
    for (const QString &folder : hostLibraryFolders()) {
        const QString path = folder + QLatin1Char('/') + fileName;
        if (!QFileInfo(path).isFile())
            continue;
        // RTLD_NOW makes a library with unresolved symbols fail here, not at a later call, and the
        // search goes on to the next folder. RTLD_LOCAL keeps its symbols from being used to
        // resolve those of other libraries.
        if (void *handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL)) {
            cache.handles.emplace(fileName, handle);
            return handle;
        }
    }
    return nullptr; // not cached: a library installed later is still found
}

} // namespace

void SetBusinessTransport(IBusinessTransport *transport)
{
    g_transport.store(transport);
}

IBusinessTransport *BusinessTransport()
{
    return g_transport.load();
}

// result and errorText are cleared first, so nothing from an earlier call survives. A negative
// code from the transport is passed on unchanged; an exception becomes -1. On success result holds
// the answer as a string and any error text of the transport is dropped.
int BussinessMethod(const QString &methodName, const QString &params, Variant &result, QString &errorText)
{
    result = Variant();
    errorText.clear();
    IBusinessTransport *transport = BusinessTransport();
    if (!transport) {
        errorText = notConnectedText();
        return -1;
    }
    QString resultText;
    QString error;
    int code = -1;
    try {
        code = transport->call(methodName, params, resultText, error);
    } catch (const std::exception &e) {
        errorText = QString::fromUtf8(e.what());
        return -1;
    } catch (...) {
        errorText = QStringLiteral("业务服务调用异常：") + methodName;
        return -1;
    }
    if (code < 0) {
        errorText = error;
        return code;
    }
    result = Variant(resultText);
    return code;
}

int BussinessMethodStreamed(const QString &methodName, const QString &params, const Utf8Sink &sink, QString &errorText)
{
    errorText.clear();
    IBusinessTransport *transport = BusinessTransport();
    if (!transport) {
        errorText = notConnectedText();
        return -1;
    }
    try {
        // The transport writes straight into errorText; pieces may already have reached the sink
        // when it fails or throws.
        return transport->callStreamed(methodName, params, sink, errorText);
    } catch (const std::exception &e) {
        errorText = QString::fromUtf8(e.what());
    } catch (...) {
        errorText = QStringLiteral("业务服务调用异常：") + methodName;
    }
    return -1;
}

// Keeps the transport only when it began a batch, so m_transport also tells whether there is one
// to commit and end. Later commits go to this transport even if another is installed meanwhile.
BusinessBatch::BusinessBatch() : m_since(QDeadlineTimer::current().deadline())
{
    IBusinessTransport *transport = BusinessTransport();
    if (transport && transport->beginBatch())
        m_transport = transport;
}

// Does not commit: call commit(true) first, or the rows still pending are dropped.
BusinessBatch::~BusinessBatch()
{
    try {
        if (m_transport)
            m_transport->endBatch();
    } catch (...) {
        // Nothing escapes a destructor; what was not committed is not counted anyway.
    }
}

void BusinessBatch::accepted(int row)
{
    m_pending << row;
}

// Call it after each accepted row; it mostly returns an empty result. With 200 rows pending it
// waits at 20 ms and commits at 60 ms; 1000 rows commit at once. Without a batch, the pending rows
// count immediately.
BusinessBatch::Committed BusinessBatch::commit(bool force)
{
    Committed c;
    const qint64 now = QDeadlineTimer::current().deadline();
    if (m_pending.isEmpty()
        || (!force && m_transport && m_pending.size() < RowsPerCommit && now - m_since < MillisecondsPerCommit))
        return c;
    m_since = now;
    // Without a batch the calls were already kept one by one, so there is nothing that could fail.
    bool committed = !m_transport;
    if (m_transport) {
        // A transport that throws fails the commit, as BussinessMethod fails the call.
        try {
            committed = m_transport->commitBatch(c.error);
        } catch (const std::exception &e) {
            c.error = QString::fromUtf8(e.what());
        } catch (...) {
            c.error = QStringLiteral("业务服务调用异常：commitBatch");
        }
    }
    if (committed)
        c.rows = int(m_pending.size());
    else
        c.failedRows = m_pending;
    // Cleared after a failure too: those rows are reported once in failedRows and not tried again.
    m_pending.clear();
    return c;
}

int BussinessMethod(const QByteArray &methodName, const QByteArray &params, Variant &result, QByteArray &errorText)
{
    QString error;
    const int code = BussinessMethod(QString::fromUtf8(methodName), QString::fromUtf8(params), result, error);
    errorText = error.toUtf8();
    return code;
}

bool CallOrReport(const QString &Method, const QString &Params, Variant &Result, const QString &Caption, int Flags)
{
    QString error;
    if (BussinessMethod(Method, Params, Result, error) >= 0)
        return true;
    if (!error.isEmpty())
        qvMsgBox(error, Caption, Flags);
    return false;
}

// Tries three ways in turn: parsing the stream, parsing the text the reader kept, and calling
// again for the whole text. The last runs the method a second time, so use this only for methods
// that may be repeated. A code >= 0 can still leave rs null, so test both.
int BussinessMethodRecordset(const QString &methodName, const QString &params, RecordsetPtr &rs, QString &errorText)
{
    rs.reset();
    RowsetXmlStreamReader reader;
    const int code = BussinessMethodStreamed(methodName, params, [&reader](const char *utf8, qsizetype n) {
        return reader.add(utf8, n);
    }, errorText);
    if (code < 0)
        return code;
    rs = reader.finish();
    if (rs)
        return code;
    // A text of a few megabytes is still there; a longer one is asked for again.
    QByteArray text;
    if (reader.wholeText(text)) {
        rs = recordsetFromXml(text);
        return code;
    }
    Variant whole;
    // The second call's code and error replace those of the first.
    const int again = BussinessMethod(methodName, params, whole, errorText);
    if (again >= 0)
        XmlToRecordSet(whole.toString(), rs);
    return again;
}

bool CallRecordsetOrReport(const QString &Method, const QString &Params, RecordsetPtr &rs, const QString &Caption,
                           int Flags)
{
    QString error;
    if (BussinessMethodRecordset(Method, Params, rs, error) >= 0)
        return true;
    if (!error.isEmpty())
        qvMsgBox(error, Caption, Flags);
    return false;
}

void XmlToRecordSet(const QString &xml, RecordsetPtr &rs)
{
    rs = recordsetFromXml(xml);
}

void RecordSetToXml(const RecordsetPtr &rs, QString &xml)
{
    // A null recordset gives an empty string.
    xml = rs ? recordsetToXml(*rs) : QString();
}

QString CurrentAccountBook()
{
    Session &s = session();
    // The copy is made under the lock, so a concurrent SetCurrentAccountBook cannot disturb it.
    QMutexLocker lock(&s.mutex);
    return s.accountBook;
}

int CurrentUserID()
{
    Session &s = session();
    QMutexLocker lock(&s.mutex);
    return s.userId;
}

void SetCurrentAccountBook(const QString &bookCode)
{
    Session &s = session();
    QMutexLocker lock(&s.mutex);
    s.accountBook = bookCode;
}

void SetCurrentUserID(int userId)
{
    Session &s = session();
    QMutexLocker lock(&s.mutex);
    s.userId = userId;
}

void *GetLibProcAddress(const QString &libraryName, const QString &procName)
{
    const QString fileName = hostLibraryFileName(libraryName);
    if (fileName.isEmpty() || procName.isEmpty())
        return nullptr;
    void *handle = loadHostLibrary(fileName);
    if (!handle)
        return nullptr;
    // Unlike the library name, the function name is matched exactly, including case. The caller
    // must cast the address to the function's true type, as nothing checks it.
    return dlsym(handle, procName.toUtf8().constData());
}
