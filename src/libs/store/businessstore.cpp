#include "businessstore.h"

#include "storecategories.h"
#include "storecontext.h"
#include "storedemo.h"
#include "storeengine.h"
#include "storelog.h"
#include "storemethods.h"
#include "storeschema.h"
#include "storevalues.h"

#include <QAtomicInt>
#include <QFileInfo>
#include <QHash>
#include <QSqlDriver>
#include <QThread>
#include <QUrl>

#include <algorithm>

namespace {
constexpr int kLockTimeoutMs = 10000;
// A connection whose server process ended is opened again, a few times
// with a short pause between.
constexpr int kReconnectTries = 5;
constexpr unsigned long kReconnectPauseMs = 200;
const char kConnectionLost[] = "与数据库的连接已断开，请重试";
} // namespace

struct BusinessStore::Private
{
    QString connectionName;
    QString displayName;
    StoreContext ctx;
    // Method handlers by lower-cased name: finding one walks every category.
    QHash<QString, MethodHandler> handlers;
    int lockTimeoutMs = kLockTimeoutMs;

    // PostgreSQL: the connection no longer answers (its server process
    // ended, the server restarted). Asked only once a call has failed.
    bool connectionLost()
    {
        if (!ctx.postgres)
            return false;
        QSqlQuery q(ctx.db);
        return !q.exec(QStringLiteral("SELECT 1"));
    }

    // The connection opened again as open() made it; what the batch held
    // since its last commit is gone.
    bool reconnect()
    {
        ctx.connectionLost(QString::fromUtf8(kConnectionLost));
        ctx.db.close();
        for (int attempt = 0; attempt < kReconnectTries; ++attempt) {
            if (attempt > 0)
                QThread::msleep(kReconnectPauseMs);
            if (!ctx.db.open())
                continue;
            ctx.db.driver()->setNumericalPrecisionPolicy(QSql::HighPrecision);
            QSqlQuery q(ctx.db);
            if (q.exec(QStringLiteral("SET lock_timeout = %1").arg(qMax(0, lockTimeoutMs))))
                return true;
            ctx.db.close();
        }
        return false;
    }

    ~Private()
    {
        ctx.dropStatements();
        if (ctx.db.isValid())
            ctx.db.close();
        ctx.db = QSqlDatabase();
        if (!connectionName.isEmpty())
            QSqlDatabase::removeDatabase(connectionName);
    }
};

BusinessStore::BusinessStore(std::unique_ptr<Private> p) : d(std::move(p)) {}
BusinessStore::~BusinessStore() = default;

static QString nextConnectionName()
{
    static QAtomicInt counter;
    return QStringLiteral("wssgq_store_%1").arg(counter.fetchAndAddRelaxed(1) + 1);
}

void BusinessStore::setLogFile(const QString &path)
{
    setStoreLogFile(path);
}

bool BusinessStore::isPostgresLocation(const QString &location)
{
    return location.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive)
        || location.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive);
}

// A file that is there and cannot be written, or whose folder cannot take
// the journal beside it.
static bool onReadOnlyMedium(const QString &path)
{
    const QFileInfo file(path);
    return file.exists() && (!file.isWritable() || !QFileInfo(file.absolutePath()).isWritable());
}

// The read-only open of a SQLite file: without a write-ahead log left beside
// it the file is taken as immutable, so no shared-memory file has to be made
// next to it (which a read-only folder refuses).
static QString readOnlyUri(const QString &path)
{
    QUrl uri = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    uri.setQuery(QFileInfo::exists(path + QStringLiteral("-wal")) ? QStringLiteral("mode=ro") : QStringLiteral("immutable=1"));
    return uri.toString(QUrl::FullyEncoded);
}

// The store's journal: the write-ahead log, so readers never wait for a
// writer. Only ever set on a file that holds the store's schema or is to.
static bool useWriteAheadLog(StoreContext &ctx, QString *error)
{
    QSqlQuery q(ctx.db);
    return ctx.exec(q, QStringLiteral("PRAGMA journal_mode=WAL"), {}, error);
}

std::unique_ptr<BusinessStore> BusinessStore::open(const QString &location, QString *error, Access access)
{
    auto p = std::make_unique<Private>();
    p->connectionName = nextConnectionName();
    const bool postgres = isPostgresLocation(location);
    p->ctx.postgres = postgres;

    auto fail = [&](const QString &driverText) {
        if (error)
            *error = QStringLiteral("无法打开数据库“%1”：%2").arg(p->displayName, driverText);
        return nullptr;
    };

    if (postgres) {
        const QUrl url(location, QUrl::StrictMode);
        p->displayName = url.isValid() ? url.toString(QUrl::RemovePassword) : QStringLiteral("postgresql://…");
        const QString dbName = url.path(QUrl::FullyDecoded).mid(1);
        if (!url.isValid() || url.host().isEmpty() || dbName.isEmpty())
            return fail(QStringLiteral("地址应为 postgresql://用户:密码@主机:端口/数据库"));
        p->ctx.db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), p->connectionName);
        p->ctx.db.setHostName(url.host());
        p->ctx.db.setPort(url.port(5432));
        p->ctx.db.setDatabaseName(dbName);
        p->ctx.db.setUserName(url.userName(QUrl::FullyDecoded));
        p->ctx.db.setPassword(url.password(QUrl::FullyDecoded));
        p->ctx.db.setConnectOptions(QStringLiteral("connect_timeout=10"));
    } else {
        p->displayName = location;
        if (location.trimmed().isEmpty())
            return fail(QStringLiteral("没有给出数据库文件"));
        if (QFileInfo(location).isDir())
            return fail(QStringLiteral("这是一个文件夹"));
        p->ctx.readOnly = access == Access::ReadOnly || onReadOnlyMedium(location);
        p->ctx.db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), p->connectionName);
        p->ctx.db.setDatabaseName(p->ctx.readOnly ? readOnlyUri(location) : location);
        p->ctx.db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kLockTimeoutMs)
                                    + (p->ctx.readOnly ? QStringLiteral(";QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI") : QString()));
    }
    if (!p->ctx.db.isValid())
        return fail(QStringLiteral("没有数据库驱动"));
    if (!p->ctx.db.open()) {
        QString text = p->ctx.db.lastError().text().trimmed();
        // The password never reaches a message, whatever the driver echoes.
        const QString password = p->ctx.db.password();
        if (!password.isEmpty())
            text.replace(password, QStringLiteral("***"));
        return fail(text);
    }
    // Decimals come back as their exact text, never through double.
    p->ctx.db.driver()->setNumericalPrecisionPolicy(QSql::HighPrecision);
    for (const CategoryDef &c : storeCategories())
        p->ctx.categories.push_back(&c);
    if (!postgres) {
        QString e;
        QSqlQuery q(p->ctx.db);
        if (!p->ctx.readOnly && currentSchemaVersion(p->ctx, nullptr) > 0 && !useWriteAheadLog(p->ctx, &e))
            return fail(e);
        // synchronous stays FULL: a change the user saw accepted (an add, a
        // verification) must survive a power loss too, even though waiting for
        // the disk on every commit is most of an import's time.
        if (!p->ctx.exec(q, QStringLiteral("PRAGMA foreign_keys=ON"), {}, &e))
            return fail(e);
    }
    std::unique_ptr<BusinessStore> store(new BusinessStore(std::move(p)));
    // A row another connection holds is waited for kLockTimeoutMs, then
    // refused, never waited for without end.
    QString e;
    if (!store->setLockTimeout(kLockTimeoutMs, &e)) {
        if (error)
            *error = QStringLiteral("无法打开数据库“%1”：%2").arg(store->displayName(), e);
        return nullptr;
    }
    return store;
}

bool BusinessStore::setLockTimeout(int milliseconds, QString *error)
{
    d->lockTimeoutMs = milliseconds;
    if (!d->ctx.postgres) {
        if (d->ctx.useBusyWait(milliseconds))
            return true;
        if (error)
            *error = QStringLiteral("无法设置等待时间：没有SQLite连接");
        return false;
    }
    QSqlQuery q(d->ctx.db);
    // The statement takes no bound values; the number is ours.
    return d->ctx.exec(q, QStringLiteral("SET lock_timeout = %1").arg(qMax(0, milliseconds)), {}, error);
}

void BusinessStore::addCategory(const CategoryDef *def)
{
    d->ctx.categories.push_back(def);
    d->handlers.clear();
}

QStringList BusinessStore::declarationProblems() const
{
    QStringList problems;
    for (const CategoryDef *c : d->ctx.categories)
        problems << ::declarationProblems(d->ctx, *c);
    return problems;
}

bool BusinessStore::migrate(QString *error)
{
    if (!d->ctx.postgres && !d->ctx.readOnly && !useWriteAheadLog(d->ctx, error))
        return false;
    return migrateSchema(d->ctx, error);
}

bool BusinessStore::writeDemoData(QString *error, const QDate &anchor)
{
    if (!d->ctx.db.transaction()) {
        if (error)
            *error = storeDbError(QStringLiteral("开始事务"), d->ctx.db.lastError());
        return false;
    }
    if (!writeDemoRows(d->ctx, anchor.isValid() ? anchor : QDate::currentDate(), error)) {
        d->ctx.db.rollback();
        return false;
    }
    if (!d->ctx.db.commit()) {
        if (error)
            *error = storeDbError(QStringLiteral("提交事务"), d->ctx.db.lastError());
        d->ctx.db.rollback();
        return false;
    }
    return true;
}

int BusinessStore::schemaVersion() const
{
    return currentSchemaVersion(d->ctx, nullptr);
}

bool BusinessStore::isPostgres() const
{
    return d->ctx.postgres;
}

QString BusinessStore::displayName() const
{
    return d->displayName;
}

// Replace = delete then insert, inside one transaction: portable upsert.
static bool replaceRow(StoreContext &ctx, const QString &del, std::initializer_list<QVariant> keys,
                       const QString &ins, std::initializer_list<QVariant> values, QString *error)
{
    if (!ctx.db.transaction()) {
        if (error)
            *error = storeDbError(QStringLiteral("开始事务"), ctx.db.lastError());
        return false;
    }
    QSqlQuery q(ctx.db);
    if (!ctx.exec(q, del, keys, error) || !ctx.exec(q, ins, values, error) || !ctx.db.commit()) {
        if (error && error->isEmpty())
            *error = storeDbError(QStringLiteral("提交事务"), ctx.db.lastError());
        ctx.db.rollback();
        return false;
    }
    return true;
}

bool BusinessStore::setSysParam(int fundId, const QString &name, const QString &value, QString *error)
{
    return replaceRow(d->ctx, QStringLiteral("DELETE FROM sys_params WHERE l_fund = ? AND vc_name = ?"), {fundId, name},
                      QStringLiteral("INSERT INTO sys_params (l_fund, vc_name, vc_value) VALUES (?, ?, ?)"),
                      {fundId, name, value}, error);
}

bool BusinessStore::setDictionaryItem(const QString &dictionary, const QString &code, const QString &name, QString *error)
{
    return replaceRow(d->ctx, QStringLiteral("DELETE FROM dictionaries WHERE vc_dict = ? AND vc_code = ?"),
                      {dictionary, code},
                      QStringLiteral("INSERT INTO dictionaries (vc_dict, vc_code, vc_name) VALUES (?, ?, ?)"),
                      {dictionary, code, name}, error);
}

bool BusinessStore::auditTrail(const QString &category, QList<AuditEntry> &entries, QString *error) const
{
    entries.clear();
    return auditTrail(category, [&entries](const AuditEntry &e) {
        entries.append(e);
        return true;
    }, error);
}

bool BusinessStore::auditTrail(const QString &category, const std::function<bool(const AuditEntry &)> &each,
                               QString *error) const
{
    QString sql = QStringLiteral("SELECT vc_time, l_user, vc_method, l_ywlb, vc_key, vc_before, vc_after FROM t_audit");
    QSqlQuery q(d->ctx.db);
    bool ok;
    const QString c = category.trimmed();
    if (c.isEmpty()) {
        ok = d->ctx.exec(q, sql + QStringLiteral(" ORDER BY l_id"), {}, error);
    } else {
        bool isCode = false;
        const int code = c.toInt(&isCode);
        // A category that is not one of the store's would list nothing,
        // which reads as "never changed".
        const bool known = std::any_of(d->ctx.categories.cbegin(), d->ctx.categories.cend(), [&](const CategoryDef *def) {
            return isCode ? def->ywlb == code
                          : def->methodPrefix && c.compare(QLatin1String(def->methodPrefix), Qt::CaseInsensitive) == 0;
        });
        if (!known) {
            if (error)
                *error = QStringLiteral("业务类别%1不存在").arg(c.left(32));
            return false;
        }
        ok = isCode ? d->ctx.exec(q, sql + QStringLiteral(" WHERE l_ywlb = ? ORDER BY l_id"), {code}, error)
                    : d->ctx.exec(q, sql + QStringLiteral(" WHERE UPPER(vc_category) = UPPER(?) ORDER BY l_id"), {c}, error);
    }
    if (!ok)
        return false;
    while (q.next())
        if (!each({q.value(0).toString(), q.value(1).toInt(), q.value(2).toString(), q.value(3).toInt(),
                   q.value(4).toString(), q.value(5).toString(), q.value(6).toString()}))
            break;
    return true;
}

bool BusinessStore::hasUser(int userId, QString *error) const
{
    QSqlQuery q(d->ctx.db);
    if (!d->ctx.exec(q, QStringLiteral("SELECT 1 FROM users WHERE l_id = ?"), {userId}, error))
        return false;
    if (q.next())
        return true;
    if (error)
        *error = QStringLiteral("用户%1不存在").arg(userId);
    return false;
}

int BusinessStore::call(int userId, const QString &method, const QString &params, QString &result, QString &error)
{
    return callWith(userId, method, params, result, error, nullptr);
}

int BusinessStore::call(int userId, const QString &method, const QString &params, const AnswerSink &sink, QString &error)
{
    // A streamed answer leaves result empty.
    QString result;
    const int rc = callWith(userId, method, params, result, error, &sink);
    if (rc >= 0 && !result.isEmpty()) {
        const QByteArray whole = result.toUtf8();
        sink(whole.constData(), whole.size());
    }
    return rc;
}

int BusinessStore::callWith(int userId, const QString &method, const QString &params, QString &result, QString &error,
                            const AnswerSink *sink)
{
    result.clear();
    error.clear();
    const QString name = method.toLower();
    auto known = d->handlers.constFind(name);
    if (known == d->handlers.constEnd())
        if (MethodHandler found = findMethod(d->ctx, method))
            known = d->handlers.insert(name, found);
    const MethodHandler handler = known != d->handlers.constEnd() ? *known : MethodHandler();
    if (!handler) {
        error = QStringLiteral("未知的业务方法：%1").arg(shortValue(method));
        return -1;
    }
    ParamDoc doc;
    if (!doc.parse(params, &error))
        return -1;
    d->ctx.userId = userId;
    bool streamed = false;
    const AnswerSink watched = [&](const char *utf8, qsizetype n) {
        streamed = true;
        return (*sink)(utf8, n);
    };
    const auto run = [&] {
        struct CallScope
        {
            StoreContext &ctx;
            ~CallScope()
            {
                ctx.answerSink = nullptr;
                ctx.endCall();
            }
        } scope{d->ctx};
        d->ctx.answerSink = sink ? &watched : nullptr;
        d->ctx.clearCommitSent();
        d->ctx.beginCall();
        if (!d->ctx.inBatch())
            return handler(d->ctx, doc, result, error);
        int rc = d->ctx.enterBatchCall(&error) ? handler(d->ctx, doc, result, error) : -1;
        if (!d->ctx.leaveBatchCall(rc >= 0, &error))
            rc = qMin(rc, -1);
        return rc;
    };
    int rc = run();
    // A lost connection is opened again and the call repeated when none of
    // it can have been stored: not a batch's (its calls since the last
    // commit went with the connection), not one whose COMMIT went unanswered.
    if (rc < 0 && d->connectionLost()) {
        const bool repeatable = !d->ctx.inBatch() && !d->ctx.commitSent() && !streamed;
        storeLog(QStringLiteral("连接中断"), error);
        result.clear();
        error.clear();
        if (d->reconnect() && repeatable) {
            rc = run();
        } else {
            error = QString::fromUtf8(kConnectionLost);
            rc = -1;
        }
    }
    if (rc < 0)
        result.clear();
    return rc;
}

void BusinessStore::beginBatch()
{
    d->ctx.beginBatch();
}

bool BusinessStore::commitBatch(QString *error)
{
    if (d->ctx.commitBatch(error))
        return true;
    // Whether the commit held is not known: the import counts none of its rows.
    if (d->connectionLost()) {
        d->reconnect();
        d->ctx.connectionLost(QString());
        if (error)
            *error = QString::fromUtf8(kConnectionLost);
    }
    return false;
}

void BusinessStore::endBatch()
{
    d->ctx.endBatch();
}
