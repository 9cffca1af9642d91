/*
 * Gives store tests an SQLite or PostgreSQL backend and replays scripted calls against it,
 * comparing each outcome as text. start() must run first, since it settles which PostgreSQL URL is
 * used, and stop() undoes only what start() recorded as created. freshStore() then yields a
 * migrated store on a new SQLite file or an emptied PostgreSQL database, and connect(), execSql()
 * and reopen() reach that same data through the remembered URL or last file path. addStepRows()
 * fills the data table that runStepRow() fetches, which builds a store, applies setup SQL and
 * hands the steps to runSteps().
 */
#include "storetestenv.h"

#include <recordset/recordset.h>
#include <store/storeschema.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QTest>
#include <QUrl>

static QString pgClusterScript()
{
    return QStringLiteral(WSSGQ_SOURCE_DIR "/scripts/pg-cluster.sh");
}

// A connection (not opened) to the database url names.
static QSqlDatabase addPostgres(const QUrl &url, const QString &name)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    db.setHostName(url.host());
    // 5432 applies only when the URL carries no port.
    db.setPort(url.port(5432));
    // The URL path starts with a slash, so "/demo" becomes the database name "demo".
    db.setDatabaseName(url.path().mid(1));
    db.setUserName(url.userName());
    db.setPassword(url.password());
    return db;
}

// Runs one statement on the server of url, in the database named by url.
static bool execOnServer(const QUrl &url, const QString &sql, QString *error)
{
    bool ok = false;
    {
        // The inner block ends the lifetime of the connection handle and its query before
        // removeDatabase() runs. Qt requires this, as removing a connection still in use warns and
        // leaves its queries invalid.
        QSqlDatabase db = addPostgres(url, QStringLiteral("admin"));
        if (db.open()) {
            QSqlQuery q(db);
            ok = q.exec(sql);
            if (!ok && error)
                *error = q.lastError().text();
        } else if (error) {
            *error = db.lastError().text();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("admin"));
    return ok;
}

void StoreTestEnv::start()
{
    QVERIFY(m_dir.isValid());
    // The sources are tried in order: a URL from the environment, then a URL read from the file
    // the environment names, then a cluster started here.
    m_pgUrl = qEnvironmentVariable("WSSGQ_TEST_PG_URL");
    // The server a ctest run started for all store tests (scripts/pg-fixture.sh).
    QFile shared(qEnvironmentVariable("WSSGQ_TEST_PG_URL_FILE"));
    if (m_pgUrl.isEmpty() && !shared.fileName().isEmpty() && shared.open(QIODevice::ReadOnly))
        m_pgUrl = QString::fromUtf8(shared.readAll()).trimmed();
    if (!m_pgUrl.isEmpty()) {
        // Test executables run in parallel against one server: each gets a
        // database of its own, so resetting one never touches another's.
        QUrl url(m_pgUrl);
        // The name goes into SQL unquoted, so it is lowercased first and then stripped to letters,
        // digits and underscores. Process 4242 running "tst_Store-A" gets
        // "wssgq_t4242_tst_storea".
        const QString name = QStringLiteral("wssgq_t%1_%2")
                                 .arg(QCoreApplication::applicationPid())
                                 .arg(QCoreApplication::applicationName().toLower().remove(QRegularExpression(QStringLiteral("[^a-z0-9_]"))));
        QString error;
        // Clears a leftover from an earlier process that had the same id and name. The result is
        // ignored because the CREATE that follows reports what matters.
        execOnServer(url, QStringLiteral("DROP DATABASE IF EXISTS ") + name, &error);
        if (!execOnServer(url, QStringLiteral("CREATE DATABASE ") + name, &error)) {
            m_pgError = QStringLiteral("cannot create database ") + name + QStringLiteral(": ") + error;
            // With the URL empty, freshStore() refuses the postgres backend and reports m_pgError,
            // while SQLite rows can still run. m_ownDatabase is also still unset, so stop() drops
            // nothing.
            m_pgUrl.clear();
            return;
        }
        // The original URL is kept because PostgreSQL cannot drop the database a session is
        // connected to; stop() connects through this one instead.
        m_adminUrl = m_pgUrl;
        m_ownDatabase = name;
        url.setPath(QLatin1Char('/') + name);
        m_pgUrl = url.toString();
        return;
    }
    QProcess p;
    p.start(QStringLiteral("sh"), {pgClusterScript(), QStringLiteral("start"), m_clusterDir.path()});
    // Waits up to three minutes. A timeout, a crash or a nonzero exit code all count as failure,
    // with the script's stderr kept as the reason.
    if (!p.waitForFinished(180000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        m_pgError = QStringLiteral("pg-cluster.sh start failed: ") + QString::fromUtf8(p.readAllStandardError());
        return;
    }
    m_startedCluster = true;
    // The script's standard output is taken as the URL, without surrounding whitespace.
    m_pgUrl = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

void StoreTestEnv::stop()
{
    if (!m_ownDatabase.isEmpty()) {
        QString error;
        // FORCE ends sessions still connected to the database, which would otherwise make the drop
        // fail.
        execOnServer(QUrl(m_adminUrl), QStringLiteral("DROP DATABASE IF EXISTS ") + m_ownDatabase + QStringLiteral(" WITH (FORCE)"), &error);
    }
    // A server supplied through the environment is left running; only a cluster started by start()
    // is stopped.
    if (!m_startedCluster)
        return;
    QProcess p;
    p.start(QStringLiteral("sh"), {pgClusterScript(), QStringLiteral("stop"), m_clusterDir.path()});
    p.waitForFinished(120000);
}

void StoreTestEnv::addBackendColumn()
{
    QTest::addColumn<QString>("backend");
}

void StoreTestEnv::addBackendRows()
{
    addBackendColumn();
    QTest::newRow("sqlite") << QStringLiteral("sqlite");
    QTest::newRow("postgres") << QStringLiteral("postgres");
}

// Drops every table of the current schema, whatever the migrations made.
bool StoreTestEnv::resetPostgres(QString *error)
{
    const QUrl url(m_pgUrl);
    bool ok = false;
    {
        QSqlDatabase db = addPostgres(url, QStringLiteral("reset"));
        if (db.open()) {
            QSqlQuery q(db);
            // Raising the message level silences the notices that cascading drops produce.
            ok = q.exec(QStringLiteral("SET client_min_messages TO WARNING"))
                && q.exec(QStringLiteral("SELECT tablename FROM pg_tables WHERE schemaname = current_schema()"));
            QStringList tables;
            // The names are all read before any drop, because the same query object is reused and
            // exec() discards its current result.
            while (ok && q.next())
                tables << q.value(0).toString();
            // CASCADE removes dependent foreign keys and views, so the tables can go in any order.
            // The first failure stops further drops.
            for (const QString &t : tables)
                ok = ok && q.exec(QStringLiteral("DROP TABLE IF EXISTS \"%1\" CASCADE").arg(t));
        }
        if (!ok && error)
            *error = QStringLiteral("cannot reset ") + url.toString(QUrl::RemovePassword) + QStringLiteral(": ")
                + db.lastError().text();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("reset"));
    return ok;
}

std::unique_ptr<BusinessStore> StoreTestEnv::freshStore(const QString &backend, bool demo, QString *error)
{
    QString location;
    if (backend == QLatin1String("postgres")) {
        if (m_pgUrl.isEmpty()) {
            *error = QStringLiteral("PostgreSQL not reachable: ") + m_pgError;
            return nullptr;
        }
        if (!resetPostgres(error))
            return nullptr;
        location = m_pgUrl;
    } else {
        // Each call takes a new file number, so an SQLite store starts empty without deleting
        // anything. The path is remembered for connect() and reopen(), which therefore see only
        // the latest SQLite store.
        location = m_dir.filePath(QStringLiteral("store%1.db").arg(++m_fileCounter));
        m_lastSqlite = location;
    }
    auto store = BusinessStore::open(location, error);
    // Demo data needs the migrated schema, hence the order. Its date is fixed, so expected texts
    // do not depend on the day the tests run.
    if (!store || !store->migrate(error)
        || (demo && !store->writeDemoData(error, QDate(kDemoYear, kDemoMonth, kDemoDayOfMonth))))
        return nullptr;
    return store;
}

// Any backend other than "postgres" means SQLite. The caller owns the connection name and must let
// its handles go before calling removeDatabase(), as execSql() does.
QSqlDatabase StoreTestEnv::connect(const QString &backend, const QString &name, QString *error)
{
    QSqlDatabase db;
    if (backend == QLatin1String("postgres")) {
        db = addPostgres(QUrl(m_pgUrl), name);
    } else {
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(m_lastSqlite);
    }
    if (!db.open() && error)
        *error = db.lastError().text();
    return db;
}

// Runs the statements in order on a connection separate from the store's and stops at the first
// failure, without rolling back earlier ones. An empty list succeeds if the connection opens.
bool StoreTestEnv::execSql(const QString &backend, const QStringList &statements, QString *error)
{
    const QString name = QStringLiteral("execSql");
    bool ok = true;
    {
        QSqlDatabase db = connect(backend, name, error);
        ok = db.isOpen();
        for (const QString &sql : statements) {
            if (!ok)
                break;
            QSqlQuery q(db);
            ok = q.exec(portableSql(sql, backend == QLatin1String("postgres")));
            if (!ok && error)
                *error = sql + QStringLiteral(": ") + q.lastError().text();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

// Neither resets nor migrates, so data written through an earlier store is still there.
std::unique_ptr<BusinessStore> StoreTestEnv::reopen(const QString &backend, QString *error)
{
    return BusinessStore::open(backend == QLatin1String("postgres") ? m_pgUrl : m_lastSqlite, error);
}

// The rows' cells joined by separator, rows by ';'; every field when fields is empty.
static QString cellsText(const QString &xml, const QStringList &fields, QChar separator)
{
    const RecordsetPtr rs = recordsetFromXml(xml);
    if (!rs)
        return QStringLiteral("<not a recordset>");
    QStringList rows;
    for (rs->moveFirst(); !rs->eof(); rs->moveNext()) {
        QStringList cells;
        // The condition on fields lets only one of the two loops add cells. Rows (1, a) and (2, b)
        // with separator '|' give "1|a;2|b".
        for (int i = 0; fields.isEmpty() && i < rs->fieldCount(); ++i)
            cells << rs->value(i).toString();
        // A field missing from the recordset shows as "?", which keeps the cell positions aligned
        // with the requested names.
        for (const QString &f : fields)
            cells << (rs->fieldIndex(f) < 0 ? QStringLiteral("?") : rs->value(f).toString());
        rows << cells.join(separator);
    }
    return rows.join(QLatin1Char(';'));
}

QString rowsText(const QString &xml)
{
    return cellsText(xml, {}, QLatin1Char('|'));
}

QString fieldsText(const QString &xml, const QStringList &fields)
{
    return cellsText(xml, fields, QLatin1Char('/'));
}

// Builds a recordset from text such as "2024-01-01=2.5,2024-01-02=3", one row per comma-separated
// part. Empty text gives a recordset without rows.
QString scheduleDocument(int mainbh, const QString &rows)
{
    const RecordsetPtr rs = Recordset::create({FieldDef{.name = "l_mainbh", .type = ftInteger},
                                               FieldDef{.name = "d_txrq", .type = ftDate},
                                               FieldDef{.name = "en_jxll", .type = ftDouble}});
    for (const QString &r : rows.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QDate d = QDate::fromString(r.section(QLatin1Char('='), 0, 0), QStringLiteral("yyyy-MM-dd"));
        // Dates are stored as days since 1899-12-30, so 2024-01-01 becomes 45292.
        rs->appendRow({Variant(qint64(mainbh)), Variant::fromDate(d.toJulianDay() - QDate(1899, 12, 30).toJulianDay()),
                       Variant(r.section(QLatin1Char('='), 1).toDouble())});
    }
    QString xml = recordsetToXml(*rs);
    xml.replace(QStringLiteral("<xml "), QStringLiteral("<xml mainbh=\"%1\" verify=\"1\" ").arg(mainbh));
    return xml;
}

void runSteps(BusinessStore &store, const QStringList &steps, const QStringList &expected)
{
    QCOMPARE(steps.size(), expected.size());
    QStringList returned;
    QStringList stamps;
    for (int i = 0; i < steps.size(); ++i) {
        QString step = steps[i];
        for (int n = 0; n < returned.size(); ++n)
            step.replace(QStringLiteral("$%1").arg(n), returned[n]);
        // Counting down keeps "@1" from consuming the start of "@12".
        for (int n = int(stamps.size()) - 1; n >= 0; --n)
            step.replace(QStringLiteral("@%1").arg(n), stamps[n]);
        // A step reads "user method params | fields". "1 Get 5 x | a,b" gives user 1, method
        // "Get", params "5 x" and fields "a,b"; the fields must be taken before the step is cut.
        const QString fields = step.section(QStringLiteral(" | "), 1);
        step = step.section(QStringLiteral(" | "), 0, 0);
        const int user = step.section(QLatin1Char(' '), 0, 0).toInt();
        const QString method = step.section(QLatin1Char(' '), 1, 1);
        const QString params = step.section(QLatin1Char(' '), 2);
        QString result, error;
        int rc = 0;
        // These four names go to the store's own methods rather than through call(), and a false
        // result is mapped to -1. The step's user number is not used for them.
        if (method == QLatin1String("SetSysParam"))
            rc = store.setSysParam(0, params.section(QLatin1Char(' '), 0, 0), params.section(QLatin1Char(' '), 1), &error) ? 0 : -1;
        else if (method == QLatin1String("BeginBatch"))
            store.beginBatch();
        else if (method == QLatin1String("CommitBatch"))
            rc = store.commitBatch(&error) ? 0 : -1;
        else if (method == QLatin1String("EndBatch"))
            store.endBatch();
        else
            rc = store.call(user, method, params, result, error);
        returned << QString::number(rc);
        const RecordsetPtr answer = rc >= 0 ? recordsetFromXml(result) : RecordsetPtr();
        const int stampField = answer ? answer->fieldIndex(QStringLiteral("vc_xgxh")) : -1;
        if (stampField >= 0 && answer->recordCount() > 0) {
            answer->moveFirst();
            stamps << answer->value(stampField).toString();
        } else {
            // An empty entry keeps the list in line with the steps, so "@n" means the first row's
            // vc_xgxh from step n.
            stamps << QString();
        }
        // The text is the return code, a space, then the error, the chosen fields or the raw
        // result. A step succeeding with 0 and no result is therefore "0 " with the trailing
        // space.
        QString actual = QString::number(rc) + QLatin1Char(' ');
        if (rc < 0)
            actual += error;
        else if (!fields.isEmpty())
            actual += QStringLiteral("fields: ") + fieldsText(result, fields.split(QLatin1Char(',')));
        else
            actual += result;
        // Index and method stand on both sides so that a mismatch names its step. The two-argument
        // arg() substitutes in one pass, leaving any "%1" inside the result untouched.
        QCOMPARE(QStringLiteral("%1 %2 => %3").arg(i).arg(method, actual),
                 QStringLiteral("%1 %2 => %3").arg(i).arg(method, expected[i]));
    }
}

void addStepRows(const QVector<StepCase> &cases)
{
    // Column names and types must match what runStepRow() fetches. Each case yields one row per
    // backend, tagged like "sqlite_name".
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QStringList>("setup");
    for (const char *backend : {"sqlite", "postgres"})
        for (const StepCase &c : cases)
            QTest::addRow("%s_%s", backend, c.name) << QString::fromLatin1(backend) << c.steps << c.expected << c.setup;
}

void runStepRow(StoreTestEnv &env)
{
    QFETCH(QString, backend);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, setup);
    QString error;
    auto store = env.freshStore(backend, true, &error);
    QVERIFY2(store, qPrintable(error));
    // Setup runs after migration and demo data, so it can alter those rows before the first step.
    QVERIFY2(setup.isEmpty() || env.execSql(backend, setup, &error), qPrintable(error));
    runSteps(*store, steps, expected);
}
