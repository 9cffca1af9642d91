// bench_desk [PENDING [CHANGES [RUNS]]]
// A SQLite store with the demo data and PENDING pending edits of equity
// quotes (made by user 1 through Gqhq_Edit, each with its audit row and
// author), and one quote changed CHANGES times (edits by user 1 and
// verifies by user 2 in turn), measured RUNS times as user 2:
//  1. "Wssgq_PendingList" of every pending change;
//  2. "Wssgq_History" of the much-changed quote;
// each as the host's `call` on its command line, against the sqlite3
// command line running the very statements the call ran (caught with
// SQLite's trace, bound values written in) with -json, its output read
// whole. Prints min/median and the ratios. Goal: each call under 1 s.
#include "../benchfigures.h"
#include "../benchstore.h"
#include <store/businessstore.h>

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>


#include <cstdio>

namespace {

// Calls in batches of 250, as an import commits them.
bool callBatched(BusinessStore &store, int n, const std::function<bool(int i, QString &error)> &call)
{
    QString error;
    store.beginBatch();
    for (int i = 0; i < n; ++i) {
        if (!call(i, error) || ((i + 1) % 250 == 0 && !store.commitBatch(&error))) {
            std::printf("call %d: %s\n", i, qPrintable(error));
            store.endBatch();
            return false;
        }
    }
    const bool ok = store.commitBatch(&error);
    store.endBatch();
    if (!ok)
        std::printf("commit: %s\n", qPrintable(error));
    return ok;
}

// The call in the store, then as the host's command against sqlite3 -json
// of the statements it ran. false when the host answers fewer rows than expected.
bool measure(BusinessStore &store, const QString &db, const char *method, const QString &params, int expectedRows,
             int runs)
{
    Figures inStore, host, peer;
    int answered = 0;
    QString error;
    for (int r = 0; r < runs; ++r) {
        QString result;
        StatementTrace::start();
        inStore.add(milliseconds([&] { store.call(2, QString::fromLatin1(method), params, result, error); }));
        StatementTrace::stop();
        answered = int(result.count(QLatin1String("<z:row")));
    }
    const QByteArray script = StatementTrace::script();
    const QString hostProgram = QCoreApplication::applicationDirPath() + QStringLiteral("/wssgq-host");
    int hostAnswered = 0;
    for (int r = 0; r < runs; ++r)
        host.add(milliseconds([&] {
            QProcess p;
            p.start(hostProgram, {"--db", db, "--user", "2", "call", QString::fromLatin1(method), params});
            p.waitForFinished(-1);
            hostAnswered = int(p.readAllStandardOutput().count("<z:row"));
        }));
    qint64 peerBytes = 0;
    for (int r = 0; r < runs; ++r)
        peer.add(milliseconds([&] {
            QProcess p;
            p.start("sqlite3", {"-json", db});
            p.write(script);
            p.closeWriteChannel();
            p.waitForFinished(-1);
            peerBytes = p.readAllStandardOutput().size();
        }));
    if (answered < expectedRows || hostAnswered < expectedRows) {
        std::printf("%s answered %d rows (the host %d) of the %d expected: nothing measured (%s)\n", method, answered,
                    hostAnswered, expectedRows, qPrintable(error));
        return false;
    }
    std::printf("%s, %d rows answered, %d runs\n", method, answered, runs);
    std::printf("  in the store                   min %8.1f ms  median %8.1f ms\n", inStore.min(), inStore.median());
    std::printf("  wssgq-host call                min %8.1f ms  median %8.1f ms  (goal < 1000 ms)\n", host.min(),
                host.median());
    std::printf("  sqlite3 -json, %3d statements  min %8.1f ms  median %8.1f ms  (%.1f MB)   host/this %.2f (median %.2f)\n",
                int(StatementTrace::captured().size()), peer.min(), peer.median(), peerBytes / 1e6, host.min() / peer.min(),
                host.median() / peer.median());
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int pending = argc > 1 ? QByteArray(argv[1]).toInt() : 10000;
    const int changes = argc > 2 ? QByteArray(argv[2]).toInt() : 1000;
    const int runs = argc > 3 ? QByteArray(argv[3]).toInt() : 5;
    QTemporaryDir dir;
    const QString db = dir.filePath("desk.db");
    QString error;
    if (!makeDemoStore(db))
        return 1;
    // The verified quotes the edits change, two instruments a day from 1800
    // on, and the much-changed one on 1799-12-31.
    if (!fillWithSqlite(db, "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < " + QByteArray::number(pending)
               + ")\nINSERT INTO t_gqhq (l_ztbh, d_hqrq, vc_zqdm, l_version, en_hqjg, l_xgbz, vc_maker, vc_fhr)\n"
                 " SELECT 1000, date('1800-01-01', '+' || (i / 2) || ' days'), printf('GQ%04d', 1 + i % 2), 0,\n"
                 "        printf('%.8f', 1 + (i % 1000) / 1000.0), 0, '1', '2' FROM n;\n"
                 "INSERT INTO t_gqhq (l_ztbh, d_hqrq, vc_zqdm, l_version, en_hqjg, l_xgbz, vc_maker, vc_fhr)"
                 " VALUES (1000, '1799-12-31', 'GQ0001', 0, '1.00000000', 0, '1', '2');\n"))
        return 1;
    auto store = BusinessStore::open(db, &error);
    if (!store) {
        std::printf("store: %s\n", qPrintable(error));
        return 1;
    }
    const auto quote = [](int i) {
        return QStringLiteral("ztbh=\"1000\" zqdm=\"GQ%1\" hqrq=\"%2\"")
            .arg(1 + i % 2, 4, 10, QLatin1Char('0'))
            .arg(QDate(1800, 1, 1).addDays(i / 2).toString(QStringLiteral("yyyyMMdd")));
    };
    QString result;
    const bool filled =
        callBatched(*store, pending,
                    [&](int i, QString &e) {
                        return store->call(1, QStringLiteral("Gqhq_Edit"),
                                           QStringLiteral("<param %1 hqjg=\"%2\"/>").arg(quote(i)).arg(5 + i % 7), result, e)
                            >= 0;
                    })
        && callBatched(*store, changes, [&](int i, QString &e) {
               const QString key = QStringLiteral("ztbh=\"1000\" zqdm=\"GQ0001\" hqrq=\"17991231\"");
               return i % 2 == 0 ? store->call(1, QStringLiteral("Gqhq_Edit"),
                                               QStringLiteral("<param %1 hqjg=\"%2\"/>").arg(key).arg(2 + i % 10), result, e)
                                       >= 0
                                 : store->call(2, QStringLiteral("Gqhq_Verify"), QStringLiteral("<param %1/>").arg(key),
                                               result, e)
                                       >= 0;
           });
    if (!filled)
        return 1;
    StatementTrace::attach();
    // The demo's own two pending changes are listed besides.
    const bool measured =
        measure(*store, db, "Wssgq_PendingList", QStringLiteral("<param/>"), pending, runs)
        && measure(*store, db, "Wssgq_History",
                   QStringLiteral("<param ywlb=\"1106\" ztbh=\"1000\" zqdm=\"GQ0001\" hqrq=\"17991231\"/>"), changes, runs);
    if (qEnvironmentVariableIsSet("BENCH_KEEP")) {
        dir.setAutoRemove(false);
        std::fprintf(stderr, "%s\n", qPrintable(db));
    }
    return measured ? 0 : 1;
}
