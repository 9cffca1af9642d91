#pragma once

#include <store/businessstore.h>

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVector>

#include <memory>

// The two backends the store tests run on: SQLite (temp files) and
// PostgreSQL (WSSGQ_TEST_PG_URL, the server a ctest run shares, or a throwaway cluster started here). When
// the server cannot be reached the PostgreSQL cases fail, never skip.
class StoreTestEnv
{
public:
    void start();   // from initTestCase
    void stop();    // from cleanupTestCase

    // A migrated store (with the demo data when demo, its quotes on
    // kDemoDay); PostgreSQL starts from an emptied database.
    std::unique_ptr<BusinessStore> freshStore(const QString &backend, bool demo, QString *error);
    static constexpr int kDemoYear = 2019, kDemoMonth = 12, kDemoDayOfMonth = 27;
    // A connection of its own (named name) to the store freshStore last
    // made for backend, beside the store's: for a test's own tables and
    // locks. Remove it with QSqlDatabase::removeDatabase(name).
    QSqlDatabase connect(const QString &backend, const QString &name, QString *error);
    // Runs statements (portable schema text) on that store, each on its own.
    bool execSql(const QString &backend, const QStringList &statements, QString *error);
    // Another connection to the store freshStore last made for backend.
    std::unique_ptr<BusinessStore> reopen(const QString &backend, QString *error);
    QString tempPath(const QString &name) const { return m_dir.filePath(name); }

    static void addBackendColumn(); // column "backend"
    static void addBackendRows();   // the column and one row per backend

private:
    bool resetPostgres(QString *error);

    QTemporaryDir m_dir;
    QTemporaryDir m_clusterDir;
    QString m_pgUrl;
    QString m_adminUrl;     // the server's URL as given; m_pgUrl names our own database on it
    QString m_ownDatabase;
    QString m_pgError;
    QString m_lastSqlite;
    bool m_startedCluster = false;
    int m_fileCounter = 0;
};

// Rows of an XML recordset as "a|b;c|d" for compact comparison.
QString rowsText(const QString &xml);
// Selected fields of every row, "a/b;c/d"; "?" for a field the answer lacks.
QString fieldsText(const QString &xml, const QStringList &fields);

// A rate schedule document as the debt dialog sends it: an XML recordset
// (l_mainbh, d_txrq, en_jxll) with mainbh and verify on its root.
// rows: "yyyy-MM-dd=rate,…".
QString scheduleDocument(int mainbh, const QString &rows);

// The step language of the store tests, run on the store one step after
// the other:
//
//   step    "user method params", optionally followed by " | field,field,…":
//           the business method called as that user with the rest of the
//           line as its parameter document ("1 Gqhq_View <Param …/>").
//           "0 SetSysParam NAME VALUE" sets the store's own parameter NAME
//           of fund 0 instead (answer "0 " or "-1 <why>"); "0 BeginBatch",
//           "0 CommitBatch" and "0 EndBatch" open, commit and end the
//           store's batch (an import's), the calls between in it.
//   answer  what expected holds for the step: "rc result" when the call
//           succeeds ("12 12": an add's record number as return code and
//           result, "0 0"), "rc error" when it fails ("-1 记录没有修改"),
//           and with fields "rc fields: a/b;c/d": those fields of each row
//           of the answer, "/" between fields, ";" between rows, "?" for a
//           field the answer does not have.
//   $n, @n  in a step, before it runs: the return code of step n (counted
//           from 0: bh="$0" names the record the first step added), and
//           the record stamp (vc_xgxh of the first row) step n's answer
//           held, empty when it held none (the xgxh a dialog sends back).
//
// Fails the test at the first step whose answer differs, naming the step
// by number and method.
void runSteps(BusinessStore &store, const QStringList &steps, const QStringList &expected);

// One case of a step table: its name and its steps with their answers as
// runSteps reads them; setup, statements (portable schema text) run on the
// fresh store before the steps (another user, a book's rights, a row the
// methods cannot make).
struct StepCase
{
    const char *name;
    QStringList steps;
    QStringList expected;
    QStringList setup{};
};

// The columns backend, steps, expected and setup, and one row
// "backend_name" for each case on each backend (SQLite first).
void addStepRows(const QVector<StepCase> &cases);
// The current row of addStepRows run on a fresh store of env with the demo data.
void runStepRow(StoreTestEnv &env);
