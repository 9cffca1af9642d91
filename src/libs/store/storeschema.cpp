#include "storeschema.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSqlError>
#include <QVector>

QString portableSql(const QString &sql, bool postgres)
{
    static const QRegularExpression decimal(QStringLiteral("\\{DECIMAL\\((\\d+),(\\d+)\\)\\}"));
    QString out = sql;
    out.replace(decimal, postgres ? QStringLiteral("NUMERIC(\\1,\\2)") : QStringLiteral("TEXT"));
    out.replace(QLatin1String("{AUTOID}"),
                postgres ? QLatin1String("BIGSERIAL PRIMARY KEY") : QLatin1String("INTEGER PRIMARY KEY AUTOINCREMENT"));
    // A text holding anything beyond printable ASCII.
    static const QRegularExpression wide(QStringLiteral("\\{WIDE\\(([A-Za-z_.]+)\\)\\}"));
    out.replace(wide, postgres ? QStringLiteral("\\1 ~ '[^ -~]'") : QStringLiteral("\\1 GLOB '*[^ -~]*'"));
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
        {3, {
            // Every change of a maker/checker record, written in the
            // change's own transaction; the record before and after as the
            // JSON array of its rows (see storeengine.cpp).
            "CREATE TABLE t_audit (l_id {AUTOID}, vc_time VARCHAR(23) NOT NULL,"
            " l_user INTEGER NOT NULL, vc_method VARCHAR(64) NOT NULL, l_ywlb INTEGER NOT NULL,"
            " vc_category VARCHAR(32) NOT NULL, vc_key TEXT NOT NULL,"
            " vc_before TEXT NOT NULL, vc_after TEXT NOT NULL)",
            "CREATE INDEX i_audit_category ON t_audit (l_ywlb, l_id)",
        }},
        {4, {
            // The equities, in the maker/checker shape keyed by l_bh; the
            // quote code lists read their verified rows (l_version 0).
            "CREATE TABLE t_gqjbxx (l_bh INTEGER NOT NULL,"
            " l_version INTEGER NOT NULL CHECK (l_version IN (0, 1)),"
            " l_ztbh INTEGER NOT NULL REFERENCES books (l_id),"
            " vc_zqdm VARCHAR(20) NOT NULL, vc_zqjc VARCHAR(100) NOT NULL,"
            " vc_jsbz VARCHAR(10), vc_sshy VARCHAR(10), en_mgmz {DECIMAL(24,8)},"
            " vc_fxjg VARCHAR(60), d_fxrq VARCHAR(10), vc_kmxfbm VARCHAR(6),"
            " l_jtbz INTEGER, en_jtbl {DECIMAL(24,8)}, l_clbz INTEGER NOT NULL DEFAULT 1,"
            " l_xgbz INTEGER NOT NULL DEFAULT 0, vc_maker VARCHAR(20), vc_fhr VARCHAR(20),"
            " PRIMARY KEY (l_bh, l_version))",
            "CREATE INDEX i_gqjbxx_book ON t_gqjbxx (l_ztbh, vc_zqdm)",
        }},
        {5, {
            // One sequence of record numbers for every category numbered by
            // the store (equities, debts, their contracts), so that a number
            // names one record whatever its kind. t_record_numbers holds each
            // number issued: to whom, and whether a record took it.
            "CREATE TABLE t_record_sequence (l_id INTEGER PRIMARY KEY CHECK (l_id = 1), l_last INTEGER NOT NULL)",
            "INSERT INTO t_record_sequence (l_id, l_last) SELECT 1, COALESCE(MAX(l_bh), 0) FROM t_gqjbxx",
            "CREATE TABLE t_record_numbers (l_bh INTEGER PRIMARY KEY, l_user INTEGER NOT NULL,"
            " l_used INTEGER NOT NULL DEFAULT 0, vc_time VARCHAR(23) NOT NULL)",
            "INSERT INTO t_record_numbers (l_bh, l_user, l_used, vc_time) SELECT DISTINCT l_bh, 0, 1, '' FROM t_gqjbxx",
            // The debts, in the maker/checker shape keyed by l_bh; the debt
            // quote code lists read their verified rows.
            "CREATE TABLE t_zqjbxx (l_bh INTEGER NOT NULL,"
            " l_version INTEGER NOT NULL CHECK (l_version IN (0, 1)),"
            " l_ztbh INTEGER NOT NULL REFERENCES books (l_id),"
            " vc_zqdm VARCHAR(20) NOT NULL, vc_zqjc VARCHAR(100) NOT NULL, vc_jsbz VARCHAR(10),"
            " l_clbz INTEGER NOT NULL DEFAULT 1,"
            " l_xgbz INTEGER NOT NULL DEFAULT 0, vc_maker VARCHAR(20), vc_fhr VARCHAR(20),"
            " PRIMARY KEY (l_bh, l_version))",
            "CREATE INDEX i_zqjbxx_book ON t_zqjbxx (l_ztbh, vc_zqdm)",
            // Debt quotes: hand-entered (l_hqly 0) and automatic (l_hqly 1,
            // with remaining term and credibility), keyed by all five parts.
            "CREATE TABLE t_zqhq (l_ztbh INTEGER NOT NULL REFERENCES books (l_id),"
            " d_hqrq VARCHAR(10) NOT NULL, vc_zqdm VARCHAR(20) NOT NULL,"
            " l_hqly INTEGER NOT NULL DEFAULT 0 CHECK (l_hqly IN (0, 1)), vc_kxd VARCHAR(100) NOT NULL DEFAULT '',"
            " l_version INTEGER NOT NULL CHECK (l_version IN (0, 1)),"
            " en_hqjg {DECIMAL(24,8)}, en_dcq {DECIMAL(7,4)},"
            " l_xgbz INTEGER NOT NULL DEFAULT 0, vc_maker VARCHAR(20), vc_fhr VARCHAR(20),"
            " PRIMARY KEY (l_ztbh, d_hqrq, vc_zqdm, l_hqly, vc_kxd, l_version))",
            // A record's pending schedule (its rows are l_version 1 of the
            // schedule's table); a row here also stands for an emptied one.
            "CREATE TABLE t_pending_schedules (vc_table VARCHAR(64) NOT NULL, l_parent INTEGER NOT NULL,"
            " PRIMARY KEY (vc_table, l_parent))",
        }},
        {6, {
            // The contracts of equities and of debts, one shape for both
            // kinds: numbered from the shared sequence, l_glbh the number of
            // the instrument they belong to, whose book and currency they
            // take. Contract codes are unique in a book without regard to case.
            "CREATE TABLE t_gqhy (l_bh INTEGER NOT NULL,"
            " l_version INTEGER NOT NULL CHECK (l_version IN (0, 1)),"
            " l_glbh INTEGER NOT NULL, l_ztbh INTEGER NOT NULL REFERENCES books (l_id),"
            " vc_hydm VARCHAR(20) NOT NULL, vc_hymc VARCHAR(100) NOT NULL, vc_kmxfbm VARCHAR(6),"
            " vc_jsbz VARCHAR(10), l_jtbz INTEGER, en_jtbl {DECIMAL(24,8)}, l_clbz INTEGER NOT NULL DEFAULT 1,"
            " l_xgbz INTEGER NOT NULL DEFAULT 0, vc_maker VARCHAR(20), vc_fhr VARCHAR(20),"
            " PRIMARY KEY (l_bh, l_version))",
            "CREATE INDEX i_gqhy_parent ON t_gqhy (l_glbh)",
            "CREATE INDEX i_gqhy_book ON t_gqhy (l_ztbh, vc_hydm)",
            "CREATE TABLE t_zqhy (l_bh INTEGER NOT NULL,"
            " l_version INTEGER NOT NULL CHECK (l_version IN (0, 1)),"
            " l_glbh INTEGER NOT NULL, l_ztbh INTEGER NOT NULL REFERENCES books (l_id),"
            " vc_hydm VARCHAR(20) NOT NULL, vc_hymc VARCHAR(100) NOT NULL, vc_kmxfbm VARCHAR(6),"
            " vc_jsbz VARCHAR(10), l_jtbz INTEGER, en_jtbl {DECIMAL(24,8)}, l_clbz INTEGER NOT NULL DEFAULT 1,"
            " l_xgbz INTEGER NOT NULL DEFAULT 0, vc_maker VARCHAR(20), vc_fhr VARCHAR(20),"
            " PRIMARY KEY (l_bh, l_version))",
            "CREATE INDEX i_zqhy_parent ON t_zqhy (l_glbh)",
            "CREATE INDEX i_zqhy_book ON t_zqhy (l_ztbh, vc_hydm)",
        }},
        {7, {
            // A market code names one equity of a book, a contract code one
            // contract (without regard to case): the store's checks refuse
            // a second one with their own text, these keep two connections
            // adding the same code at once from both succeeding.
            "CREATE UNIQUE INDEX u_gqjbxx_code ON t_gqjbxx (l_ztbh, vc_zqdm, l_version)",
            "CREATE UNIQUE INDEX u_gqhy_code ON t_gqhy (l_ztbh, LOWER(vc_hydm), l_version)",
            "CREATE UNIQUE INDEX u_zqhy_code ON t_zqhy (l_ztbh, LOWER(vc_hydm), l_version)",
        }},
        {8, {
            // Equity and debt trades, one shape (a debt trade adds its
            // interest): numbered from the shared sequence; l_zqnm the item
            // traded (a contract's number, or an instrument's where the
            // instruments are traded themselves); l_mmfx 1 buy, 0 sell.
            "CREATE TABLE t_gqmm (l_bh INTEGER NOT NULL,"
            " l_version INTEGER NOT NULL CHECK (l_version IN (0, 1)),"
            " l_ztbh INTEGER NOT NULL REFERENCES books (l_id), l_zqnm INTEGER NOT NULL,"
            " vc_zqdm VARCHAR(20) NOT NULL, vc_hydm VARCHAR(20) NOT NULL, d_rq VARCHAR(10) NOT NULL,"
            " en_jg {DECIMAL(24,8)} NOT NULL, l_sl {DECIMAL(24,4)} NOT NULL, en_je {DECIMAL(24,2)} NOT NULL,"
            " en_fy {DECIMAL(24,2)} NOT NULL, l_tzlx INTEGER NOT NULL, vc_jsbz VARCHAR(10),"
            " l_mmfx INTEGER NOT NULL CHECK (l_mmfx IN (0, 1)), l_clbz INTEGER NOT NULL DEFAULT 1,"
            " l_xgbz INTEGER NOT NULL DEFAULT 0, vc_maker VARCHAR(20), vc_fhr VARCHAR(20),"
            " PRIMARY KEY (l_bh, l_version))",
            "CREATE INDEX i_gqmm_book ON t_gqmm (l_ztbh, d_rq)",
            "CREATE TABLE t_zqmm (l_bh INTEGER NOT NULL,"
            " l_version INTEGER NOT NULL CHECK (l_version IN (0, 1)),"
            " l_ztbh INTEGER NOT NULL REFERENCES books (l_id), l_zqnm INTEGER NOT NULL,"
            " vc_zqdm VARCHAR(20) NOT NULL, vc_hydm VARCHAR(20) NOT NULL, d_rq VARCHAR(10) NOT NULL,"
            " en_jg {DECIMAL(24,8)} NOT NULL, l_sl {DECIMAL(24,4)} NOT NULL, en_je {DECIMAL(24,2)} NOT NULL,"
            " en_fy {DECIMAL(24,2)} NOT NULL, en_lx {DECIMAL(24,2)} NOT NULL, l_tzlx INTEGER NOT NULL, vc_jsbz VARCHAR(10),"
            " l_mmfx INTEGER NOT NULL CHECK (l_mmfx IN (0, 1)), l_clbz INTEGER NOT NULL DEFAULT 1,"
            " l_xgbz INTEGER NOT NULL DEFAULT 0, vc_maker VARCHAR(20), vc_fhr VARCHAR(20),"
            " PRIMARY KEY (l_bh, l_version))",
            "CREATE INDEX i_zqmm_book ON t_zqmm (l_ztbh, d_rq)",
        }},
        {9, {
            // The dividend, income and maturity flows of every kind in one
            // table, told apart by l_ywlb; l_gqhybh the item the flow names
            // (a contract's number, or an instrument's); en_jg the amount,
            // en_zclx the interest and en_zcbj the principal transferred
            // out, l_ghsl the quantity (bonus shares or transferred out).
            "CREATE TABLE t_flows (l_bh INTEGER NOT NULL,"
            " l_version INTEGER NOT NULL CHECK (l_version IN (0, 1)), l_ywlb INTEGER NOT NULL,"
            " l_ztbh INTEGER NOT NULL REFERENCES books (l_id), l_gqhybh INTEGER NOT NULL,"
            " vc_zqdm VARCHAR(20) NOT NULL, d_rq VARCHAR(10) NOT NULL,"
            " en_jg {DECIMAL(24,2)}, en_zclx {DECIMAL(24,2)}, en_zcbj {DECIMAL(24,2)}, l_ghsl {DECIMAL(24,2)},"
            " vc_jsbz VARCHAR(10), l_tzlx INTEGER NOT NULL, l_clbz INTEGER NOT NULL DEFAULT 1,"
            " l_xgbz INTEGER NOT NULL DEFAULT 0, vc_maker VARCHAR(20), vc_fhr VARCHAR(20),"
            " PRIMARY KEY (l_bh, l_version))",
            "CREATE INDEX i_flows_book ON t_flows (l_ywlb, l_ztbh, d_rq)",
        }},
        {10, {
            // The debt's own columns; rows written before them keep NULL
            // there. c_qjjj 0 clean, 1 dirty price; l_jxfs 0 fixed, 1
            // discount, 2 floating; l_fxpl a pay_frequencies code; l_issppi
            // -1 not tested, 0 failed, 1 passed; en_jtbl the accrual rate as
            // a fraction.
            "ALTER TABLE t_zqjbxx ADD COLUMN en_mgmz {DECIMAL(24,8)}",
            "ALTER TABLE t_zqjbxx ADD COLUMN vc_fxjg VARCHAR(60)",
            "ALTER TABLE t_zqjbxx ADD COLUMN d_fxrq VARCHAR(10)",
            "ALTER TABLE t_zqjbxx ADD COLUMN c_qjjj VARCHAR(1)",
            "ALTER TABLE t_zqjbxx ADD COLUMN l_jxfs INTEGER",
            "ALTER TABLE t_zqjbxx ADD COLUMN en_nll {DECIMAL(24,8)}",
            "ALTER TABLE t_zqjbxx ADD COLUMN d_qxr VARCHAR(10)",
            "ALTER TABLE t_zqjbxx ADD COLUMN d_dqr VARCHAR(10)",
            "ALTER TABLE t_zqjbxx ADD COLUMN d_scfxr VARCHAR(10)",
            "ALTER TABLE t_zqjbxx ADD COLUMN l_fxpl INTEGER",
            "ALTER TABLE t_zqjbxx ADD COLUMN l_lxjsff INTEGER",
            "ALTER TABLE t_zqjbxx ADD COLUMN l_issppi INTEGER",
            "ALTER TABLE t_zqjbxx ADD COLUMN l_sfdk INTEGER",
            "ALTER TABLE t_zqjbxx ADD COLUMN vc_kmxfbm VARCHAR(6)",
            "ALTER TABLE t_zqjbxx ADD COLUMN l_jtbz INTEGER",
            "ALTER TABLE t_zqjbxx ADD COLUMN en_jtbl {DECIMAL(24,8)}",
            // As the equities' (migration 7): one debt a market code in a book.
            "CREATE UNIQUE INDEX u_zqjbxx_code ON t_zqjbxx (l_ztbh, vc_zqdm, l_version)",
            // A floating-rate debt's schedule: from d_txrq on the pre-tax
            // rate per hundred en_jxll; l_version 0 verified, 1 the debt's
            // pending schedule (see t_pending_schedules).
            "CREATE TABLE t_gqll (l_mainbh INTEGER NOT NULL,"
            " l_version INTEGER NOT NULL CHECK (l_version IN (0, 1)),"
            " d_txrq VARCHAR(10) NOT NULL, en_jxll {DECIMAL(24,8)} NOT NULL,"
            " PRIMARY KEY (l_mainbh, d_txrq, l_version))",
        }},
        {11, {
            // Who wrote a record's pending change, each once: its edits'
            // makers and whoever changed its schedule, none of whom may
            // verify it. vc_record names the record by its table's key and
            // fixed columns (see Engine::authorKey); the rows go when the
            // change is verified or undone.
            "CREATE TABLE t_change_authors (vc_table VARCHAR(64) NOT NULL, vc_record TEXT NOT NULL,"
            " l_user INTEGER NOT NULL, PRIMARY KEY (vc_table, vc_record, l_user))",
        }},
        {12, {
            // A book's business codes by value: the next code proposed and
            // a code checked free are index look-ups, whatever the book holds.
            "CREATE INDEX i_gqjbxx_ywdm ON t_gqjbxx (l_ztbh, vc_kmxfbm)",
            "CREATE INDEX i_zqjbxx_ywdm ON t_zqjbxx (l_ztbh, vc_kmxfbm)",
            "CREATE INDEX i_gqhy_ywdm ON t_gqhy (l_ztbh, vc_kmxfbm)",
            "CREATE INDEX i_zqhy_ywdm ON t_zqhy (l_ztbh, vc_kmxfbm)",
            // The candidates of a code's uniqueness (codes are compared
            // folded): a plain code by its lower case, the few others apart.
            "CREATE INDEX i_gqjbxx_code_lower ON t_gqjbxx (l_ztbh, LOWER(vc_zqdm))",
            "CREATE INDEX i_zqjbxx_code_lower ON t_zqjbxx (l_ztbh, LOWER(vc_zqdm))",
            "CREATE INDEX i_gqhy_code_lower ON t_gqhy (l_ztbh, LOWER(vc_hydm))",
            "CREATE INDEX i_zqhy_code_lower ON t_zqhy (l_ztbh, LOWER(vc_hydm))",
            "CREATE INDEX i_gqjbxx_ywdm_lower ON t_gqjbxx (l_ztbh, LOWER(vc_kmxfbm))",
            "CREATE INDEX i_zqjbxx_ywdm_lower ON t_zqjbxx (l_ztbh, LOWER(vc_kmxfbm))",
            "CREATE INDEX i_gqhy_ywdm_lower ON t_gqhy (l_ztbh, LOWER(vc_kmxfbm))",
            "CREATE INDEX i_zqhy_ywdm_lower ON t_zqhy (l_ztbh, LOWER(vc_kmxfbm))",
            "CREATE INDEX i_gqjbxx_code_wide ON t_gqjbxx (l_ztbh) WHERE {WIDE(vc_zqdm)}",
            "CREATE INDEX i_zqjbxx_code_wide ON t_zqjbxx (l_ztbh) WHERE {WIDE(vc_zqdm)}",
            "CREATE INDEX i_gqhy_code_wide ON t_gqhy (l_ztbh) WHERE {WIDE(vc_hydm)}",
            "CREATE INDEX i_zqhy_code_wide ON t_zqhy (l_ztbh) WHERE {WIDE(vc_hydm)}",
            "CREATE INDEX i_gqjbxx_ywdm_wide ON t_gqjbxx (l_ztbh) WHERE {WIDE(vc_kmxfbm)}",
            "CREATE INDEX i_zqjbxx_ywdm_wide ON t_zqjbxx (l_ztbh) WHERE {WIDE(vc_kmxfbm)}",
            "CREATE INDEX i_gqhy_ywdm_wide ON t_gqhy (l_ztbh) WHERE {WIDE(vc_kmxfbm)}",
            "CREATE INDEX i_zqhy_ywdm_wide ON t_zqhy (l_ztbh) WHERE {WIDE(vc_kmxfbm)}",
        }},
        {13, {
            // A record's audit rows by the key its category writes: its
            // history, and when its pending change was last written, are
            // index look-ups however long the trail grows.
            "CREATE INDEX i_audit_record ON t_audit (vc_category, vc_key, l_id)",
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
