// bench_quote_list [ROWS [RUNS [list]]]
// ROWS verified quotes (three equities in two books, one a day each) in a
// SQLite store, listed RUNS times:
//  1. the store's "Gqhq_list" alone, against the sqlite3 command line
//     running the very statements the call ran (caught with SQLite's trace,
//     bound values written in) with -json, its output read whole;
//  2. the list frame's load, from the request to the grid ready.
// "list" measures the first alone. Prints min/median and the ratios. Goals: the load <= 1 s, Gqhq_list <=
// 1.2 x sqlite3 -json. With BENCH_KEEP set the store is kept, and its path
// and the statements go to standard error.
#include "../benchfigures.h"
#include "../benchstore.h"
#include <equity/qvGqhqForm.h>
#include <hostintf/dllinterface.h>
#include <hostintf/msgbox.h>
#include <hostintf/transportscope.h>
#include <store/businessstore.h>
#include <storetransport/storetransport.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>


#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

const char kList[] = "<param FundID=\"1000,2001\" ztbh=\"1000,2001\" begin=\"16000101\" end=\"21001231\" gqdm=\"\" gqmc=\"\""
                     " Verify=\"1\" showzddrhq=\"0\" showsghq=\"0\"/>";

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rows = argc > 1 ? QByteArray(argv[1]).toInt() : 100000;
    const int runs = argc > 2 ? QByteArray(argv[2]).toInt() : 5;
    QTemporaryDir dir;
    const QString db = dir.filePath("list.db");
    QString error;
    if (!makeDemoStore(db))
        return 1;
    // Filled in one statement: the rows the store itself writes for a
    // verified quote, thirty codes a day from 1800 on, so a million rows end
    // in 1891, far from the demo's quotes and within the list's dates.
    QByteArray filled;
    if (!fillWithSqlite(db,
                        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < "
                            + QByteArray::number(rows)
                            + ")\nINSERT INTO t_gqhq (l_ztbh, d_hqrq, vc_zqdm, l_version, en_hqjg, l_xgbz, vc_maker, vc_fhr)\n"
                              " SELECT CASE i % 3 WHEN 2 THEN 2001 ELSE 1000 END, date('1800-01-01', '+' || (i / 30) || ' days'),\n"
                              "        printf('GQ%04d', 1 + i % 30), 0,\n"
                              "        printf('%.8f', 1 + (i % 1000) / 1000.0), 0, '1', '2' FROM n;\n"
                              "SELECT count(*) FROM t_gqhq WHERE d_hqrq < '1900-01-01';\n",
                        &filled))
        return 1;
    if (filled.toInt() != rows) {
        std::printf("fill: %d rows asked, %s stored\n", rows, filled.constData());
        return 1;
    }

    auto store = BusinessStore::open(db, &error);
    if (!store) {
        std::printf("store: %s\n", qPrintable(error));
        return 1;
    }
    StatementTrace::attach();

    // 1. Gqhq_list against sqlite3 -json of its statements.
    Figures list, peer;
    int answered = 0;
    for (int r = 0; r < runs; ++r) {
        QString result;
        StatementTrace::start();
        list.add(milliseconds([&] { store->call(1, QStringLiteral("Gqhq_list"), QString::fromLatin1(kList), result, error); }));
        StatementTrace::stop();
        answered = int(result.count(QLatin1String("<z:row")));
    }
    const QByteArray script = StatementTrace::script();
    if (qEnvironmentVariableIsSet("BENCH_KEEP")) {
        dir.setAutoRemove(false);
        std::fprintf(stderr, "%s\n%s", qPrintable(db), script.constData());
    }
    // Process against process: the host answering the call on its command
    // line, against sqlite3 running the statements the call ran.
    Figures host;
    qint64 hostBytes = 0;
    int hostAnswered = 0;
    const QString hostProgram = QCoreApplication::applicationDirPath() + QStringLiteral("/wssgq-host");
    for (int r = 0; r < runs; ++r) {
        host.add(milliseconds([&] {
            QProcess p;
            p.start(hostProgram, {"--db", db, "--user", "1", "call", "Gqhq_list", QString::fromLatin1(kList)});
            p.waitForFinished(-1);
            const QByteArray out = p.readAllStandardOutput();
            hostBytes = out.size();
            hostAnswered = int(out.count("<z:row"));
        }));
    }
    if (hostAnswered < rows) {
        std::printf("%s answered %d rows of the %d stored: nothing measured\n", qPrintable(hostProgram), hostAnswered,
                    rows);
        return 1;
    }
    qint64 peerBytes = 0;
    for (int r = 0; r < runs; ++r) {
        peer.add(milliseconds([&] {
            QProcess p;
            p.start("sqlite3", {"-json", db});
            p.write(script);
            p.closeWriteChannel();
            p.waitForFinished(-1);
            peerBytes = p.readAllStandardOutput().size();
        }));
    }
    // The list answers every filled row and the demo's quotes besides.
    if (answered < rows) {
        std::printf("Gqhq_list answered %d rows of the %d stored: nothing measured (%s)\n", answered, rows,
                    qPrintable(error));
        return 1;
    }
    std::printf("Gqhq_list of %d stored quotes (%d rows answered), %d runs\n", rows, answered, runs);
    std::printf("  Gqhq_list (in the store)     min %8.1f ms  median %8.1f ms\n", list.min(), list.median());
    std::printf("  wssgq-host call Gqhq_list    min %8.1f ms  median %8.1f ms  (%.1f MB)\n", host.min(), host.median(),
                hostBytes / 1e6);
    std::printf("  sqlite3 -json, %d statements  min %8.1f ms  median %8.1f ms  (%.1f MB)   host/this %.2f (median %.2f), goal <= 1.2\n",
                int(StatementTrace::captured().size()), peer.min(), peer.median(), peerBytes / 1e6, host.min() / peer.min(),
                host.median() / peer.median());

    if (argc > 3 && QByteArray(argv[3]) == "list")
        return 0;

    // 2. The frame's load, from the request to the grid ready.
    StoreTransport backend(store.get());
    TransportScope scope(&backend);
    SetCurrentUserID(1);
    MsgBoxSeam::setRecording(true);
    QWidget owner;
    owner.resize(1000, 600);
    TBaseListFrame *frame = qvGqhqForm::Create(&owner, 1106, 1, [](QString &xml) {
        xml = QString::fromLatin1(kList);
        return true;
    });
    owner.show();
    QApplication::processEvents();
    Figures load;
    int shown = 0;
    for (int r = 0; r < runs; ++r) {
        load.add(milliseconds([&] {
            frame->RefreshList();
            frame->DBGridEh1->viewport()->repaint();
        }));
        shown = frame->DBGridEh1->dataModel()->rowCount();
    }
    if (shown < rows) {
        std::printf("the grid shows %d rows of the %d stored: nothing measured\n", shown, rows);
        return 1;
    }
    std::printf("list load to the grid ready, %d rows shown\n", shown);
    std::printf("  RefreshList and paint        min %8.1f ms  median %8.1f ms  (goal <= 1000 ms)\n", load.min(), load.median());
    return 0;
}
