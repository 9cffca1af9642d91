#include "storeschema.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSqlError>
#include <QVector>

QString storeDbError(const QString &what, const QSqlError &e)
{
    QString text = e.text().trimmed();
    if (text.isEmpty())
        text = QStringLiteral("未知错误");
    return QStringLiteral("%1失败：%2").arg(what, text);
}

bool StoreContext::exec(QSqlQuery &q, const QString &sql, std::initializer_list<QVariant> values, QString *error) const
{
    // PostgreSQL cannot prepare DDL; statements without values run directly.
    if (values.size() == 0) {
        if (!q.exec(sql)) {
            if (error)
                *error = storeDbError(QStringLiteral("数据库操作"), q.lastError());
            return false;
        }
        return true;
    }
    if (!q.prepare(sql)) {
        if (error)
            *error = storeDbError(QStringLiteral("数据库操作"), q.lastError());
        return false;
    }
    int i = 0;
    for (const QVariant &v : values)
        q.bindValue(i++, v);
    if (!q.exec()) {
        if (error)
            *error = storeDbError(QStringLiteral("数据库操作"), q.lastError());
        return false;
    }
    return true;
}

QString portableSql(const QString &sql, bool postgres)
{
    static const QRegularExpression decimal(QStringLiteral("\\{DECIMAL\\((\\d+),(\\d+)\\)\\}"));
    QString out = sql;
    out.replace(decimal, postgres ? QStringLiteral("NUMERIC(\\1,\\2)") : QStringLiteral("TEXT"));
    return out;
}

namespace {

struct Migration
{
    int version;
    QVector<const char *> statements;
};

// Append only: a migration, once released, never changes.
const QVector<Migration> &migrations()
{
    static const QVector<Migration> list = {
        {1, {
            // Account books, the public entry (kind 0, id 0) and book groups
            // (kind 2) share one table so rights refer to any of them.
            "CREATE TABLE users (l_id INTEGER PRIMARY KEY, vc_name VARCHAR(100) NOT NULL)",
            "CREATE TABLE books (l_id INTEGER PRIMARY KEY, vc_name VARCHAR(200) NOT NULL,"
            " l_kind INTEGER NOT NULL CHECK (l_kind IN (0, 1, 2)))",
            "CREATE TABLE book_group_members (l_group INTEGER NOT NULL REFERENCES books (l_id),"
            " l_book INTEGER NOT NULL REFERENCES books (l_id), PRIMARY KEY (l_group, l_book))",
            // l_grant: 1 add/edit/copy/undo/import, 2 delete, 4 verify.
            "CREATE TABLE user_rights (l_user INTEGER NOT NULL REFERENCES users (l_id),"
            " l_book INTEGER NOT NULL REFERENCES books (l_id), l_grant INTEGER NOT NULL,"
            " PRIMARY KEY (l_user, l_book))",
            // l_fund 0 holds the defaults every book falls back to.
            "CREATE TABLE sys_params (l_fund INTEGER NOT NULL, vc_name VARCHAR(64) NOT NULL,"
            " vc_value TEXT NOT NULL, PRIMARY KEY (l_fund, vc_name))",
            "CREATE TABLE dictionaries (vc_dict VARCHAR(64) NOT NULL, vc_code VARCHAR(64) NOT NULL,"
            " vc_name VARCHAR(200) NOT NULL, PRIMARY KEY (vc_dict, vc_code))",
            "CREATE TABLE currencies (vc_code VARCHAR(10) PRIMARY KEY, vc_name VARCHAR(100) NOT NULL)",
            "CREATE TABLE industries (vc_code VARCHAR(10) PRIMARY KEY, vc_name VARCHAR(100) NOT NULL)",
            "CREATE TABLE pay_frequencies (l_code INTEGER PRIMARY KEY, vc_name VARCHAR(100) NOT NULL)",
        }},
        {2, {
            // Maker/checker category tables follow one shape (see
            // storecategories.h): the key columns, l_version 0 for the
            // verified row and 1 for the pending change, then the values and
            // l_xgbz / vc_maker / vc_fhr.
            "CREATE TABLE t_gqhq (l_ztbh INTEGER NOT NULL REFERENCES books (l_id),"
            " d_hqrq VARCHAR(10) NOT NULL, vc_zqdm VARCHAR(20) NOT NULL,"
            " l_version INTEGER NOT NULL CHECK (l_version IN (0, 1)),"
            " en_hqjg {DECIMAL(24,8)},"
            " l_xgbz INTEGER NOT NULL DEFAULT 0, vc_maker VARCHAR(20), vc_fhr VARCHAR(20),"
            " PRIMARY KEY (l_ztbh, d_hqrq, vc_zqdm, l_version))",
        }},
    };
    return list;
}

} // namespace

int currentSchemaVersion(const StoreContext &ctx, QString *error)
{
    if (!ctx.db.tables().contains(QStringLiteral("schema_version")))
        return 0;
    QSqlQuery q(ctx.db);
    if (!ctx.exec(q, QStringLiteral("SELECT MAX(l_version) FROM schema_version"), {}, error))
        return -1;
    return q.next() ? q.value(0).toInt() : 0;
}

bool migrateSchema(StoreContext &ctx, QString *error)
{
    if (!ctx.db.tables().contains(QStringLiteral("schema_version"))) {
        QSqlQuery q(ctx.db);
        if (!ctx.exec(q, QStringLiteral("CREATE TABLE IF NOT EXISTS schema_version"
                                        " (l_version INTEGER PRIMARY KEY, vc_applied VARCHAR(19) NOT NULL)"),
                      {}, error))
            return false;
    }
    const int current = currentSchemaVersion(ctx, error);
    if (current < 0)
        return false;
    for (const Migration &m : migrations()) {
        if (m.version <= current)
            continue;
        if (!ctx.db.transaction()) {
            if (error)
                *error = storeDbError(QStringLiteral("开始事务"), ctx.db.lastError());
            return false;
        }
        bool ok = true;
        for (const char *stmt : m.statements) {
            QSqlQuery q(ctx.db);
            QString e;
            if (!ctx.exec(q, portableSql(QString::fromUtf8(stmt), ctx.postgres), {}, &e)) {
                if (error)
                    *error = QStringLiteral("数据库升级到版本%1失败：%2").arg(m.version).arg(e);
                ok = false;
                break;
            }
        }
        if (ok) {
            QSqlQuery q(ctx.db);
            ok = ctx.exec(q, QStringLiteral("INSERT INTO schema_version (l_version, vc_applied) VALUES (?, ?)"),
                          {m.version, QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))},
                          error);
        }
        if (!ok) {
            ctx.db.rollback();
            return false;
        }
        if (!ctx.db.commit()) {
            if (error)
                *error = storeDbError(QStringLiteral("提交事务"), ctx.db.lastError());
            ctx.db.rollback();
            return false;
        }
    }
    return true;
}
