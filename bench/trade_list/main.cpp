// bench_trade_list [ROWS [RUNS]]
// ROWS verified equity buys (three items in two books, thirty a day from
// 1800 on) in a SQLite store, then, RUNS times each, every one a process of
// its own whose peak resident memory /usr/bin/time reports:
//  1. the host's "call Gqmm_list", its answer written to a file, against
//     sqlite3 running the statements the call ran (caught with SQLite's
//     trace, bound values written in), its rows written to a file;
//  2. the app's load of the list: the trade list frame's refresh through the
//     store transport into the recordset and the grid's model, painted.
// Each checks the rows it answered or shows. Goal: the load under 600 MiB.
#include "../benchfigures.h"
#include "../benchstore.h"
#include <equity/qvGqmmForm.h>
#include <framework/dbgrid.h>
#include <hostintf/dllinterface.h>
#include <hostintf/msgbox.h>
#include <hostintf/transportscope.h>
#include <store/businessstore.h>
#include <storetransport/storetransport.h>

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>


#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

extern char **environ;

namespace {

const char kList[] = "<param FundID=\"1000,2001\" ztbh=\"1000,2001\" begin=\"16000101\" end=\"21001231\" gqdm=\"\""
                     " gqmc=\"\" Verify=\"1\"/>";
const char kBuys[] = "<param FundID=\"1000,2001\" ztbh=\"1000,2001\" begin=\"16000101\" end=\"21001231\" gqdm=\"\""
                     " gqmc=\"\" mmfx=\"1\" Verify=\"1\"/>";

struct Run
{
    double ms = 0;
    long peakKb = 0;
    int exitCode = -1;
};

// program with args, standard input from in (or /dev/null), standard output
// to out: its time and the peak of its resident memory. The peak is the one
// /usr/bin/time reads for its child: a program spawned by this process
// itself would start from this process's peak (Linux keeps it across exec).
Run spawn(const QStringList &command, const QString &in, const QString &out, const QString &peakFile)
{
    std::vector<QByteArray> args{"/usr/bin/time", "-f", "%M", "-o", peakFile.toLocal8Bit()};
    for (const QString &a : command)
        args.push_back(a.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, in.isEmpty() ? "/dev/null" : in.toLocal8Bit().constData(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, 1, out.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    Run r;
    QElapsedTimer t;
    t.start();
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], &files, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    r.ms = double(t.nsecsElapsed()) / 1e6;
    QFile peak(peakFile);
    if (peak.open(QIODevice::ReadOnly))
        r.peakKb = peak.readAll().trimmed().split('\n').last().toLong();
    posix_spawn_file_actions_destroy(&files);
    return r;
}

int countRows(const QString &file, const QByteArray &mark)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    int n = 0;
    QByteArray tail;
    while (!f.atEnd()) {
        const QByteArray chunk = tail + f.read(1 << 20);
        n += int(chunk.count(mark));
        tail = chunk.right(mark.size() - 1);
    }
    return n;
}

struct Figured
{
    Figures ms, mib;
    void add(const Run &r)
    {
        ms.add(r.ms);
        mib.add(double(r.peakKb) / 1024.0);
    }
};

// The child of part 2: the list frame's load, then the rows it shows on
// standard output.
int loadList(const QString &db)
{
    QString error;
    auto store = BusinessStore::open(db, &error);
    if (!store) {
        std::printf("store: %s\n", qPrintable(error));
        return 1;
    }
    StoreTransport backend(store.get());
    TransportScope scope(&backend);
    SetCurrentUserID(1);
    MsgBoxSeam::setRecording(true);
    QWidget owner;
    owner.resize(1000, 600);
    TBaseListFrame *frame = qvGqmmForm::Create(&owner, 1102, 1, [](QString &xml) {
        xml = QString::fromLatin1(kList);
        return true;
    });
    owner.show();
    QApplication::processEvents();
    frame->RefreshList();
    frame->DBGridEh1->viewport()->repaint();
    std::printf("%d\n", frame->DBGridEh1->dataModel()->rowCount());
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 3 && QByteArray(argv[1]) == "--load")
        return loadList(QString::fromLocal8Bit(argv[2]));
    const int rows = argc > 1 ? QByteArray(argv[1]).toInt() : 1000000;
    const int runs = argc > 2 ? QByteArray(argv[2]).toInt() : 3;
    QTemporaryDir dir;
    const QString db = dir.filePath("list.db");
    QString error;
    if (!makeDemoStore(db))
        return 1;
    // The rows the store writes for a verified buy of the demo's items.
    QByteArray filled;
    if (!fillWithSqlite(db, "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < " + QByteArray::number(rows)
               + ")\nINSERT INTO t_gqmm (l_bh, l_version, l_ztbh, l_zqnm, vc_zqdm, vc_hydm, d_rq, en_jg, l_sl, en_je,"
                 " en_fy, l_tzlx, vc_jsbz, l_mmfx, l_clbz, l_xgbz, vc_maker, vc_fhr)\n"
                 " SELECT 2000000 + i, 0, CASE i % 3 WHEN 2 THEN 2001 ELSE 1000 END,\n"
                 "  CASE i % 3 WHEN 2 THEN 10 ELSE 8 + i % 2 END, CASE i % 3 WHEN 2 THEN 'GQ0003' ELSE 'GQ0001' END,\n"
                 "  CASE i % 3 WHEN 2 THEN 'HT0001' ELSE printf('HT000%d', 1 + i % 2) END,\n"
                 "  date('1800-01-01', '+' || (i / 30) || ' days'), printf('%.2f', 1 + (i % 1000) / 100.0),\n"
                 "  printf('%d', 100 + i % 5000), printf('%.2f', (100 + i % 5000) * (1 + (i % 1000) / 100.0)),\n"
                 "  printf('%.2f', (i % 700) / 10.0), 2, 'CNY', 1, 1, 0, '1', '2' FROM n;\n"
                 "SELECT count(*) FROM t_gqmm WHERE d_rq < '1900-01-01';\n", &filled))
        return 1;
    if (filled.toInt() != rows) {
        std::printf("fill: %d rows asked, %s stored\n", rows, filled.constData());
        return 1;
    }

    // The statements of the call, for sqlite3 to run.
    int answered = 0;
    {
        auto store = BusinessStore::open(db, &error);
        if (!store) {
            std::printf("store: %s\n", qPrintable(error));
            return 1;
        }
        StatementTrace::attach();
        StatementTrace::start();
        store->call(1, QStringLiteral("Gqmm_list"), QString::fromLatin1(kBuys), [&](const char *utf8, qsizetype n) {
            answered += int(QByteArray::fromRawData(utf8, n).count("<z:row"));
            return true;
        }, error);
        StatementTrace::stop();
    }
    if (answered < rows) {
        std::printf("Gqmm_list answered %d rows of the %d stored: nothing measured (%s)\n", answered, rows,
                    qPrintable(error));
        return 1;
    }
    const QString script = dir.filePath("list.sql");
    {
        QFile f(script);
        if (!f.open(QIODevice::WriteOnly))
            return 1;
        f.write(StatementTrace::script());
    }

    const QString bin = QCoreApplication::applicationDirPath();
    const QString answer = dir.filePath("answer.out");
    const QString peakFile = dir.filePath("peak.txt");
    Figured host, peer, load;
    for (int r = 0; r < runs; ++r) {
        const Run h = spawn({bin + "/wssgq-host", "--db", db, "--user", "1", "call", "Gqmm_list", QString::fromLatin1(kBuys)},
                            QString(), answer, peakFile);
        const int hostRows = countRows(answer, "<z:row");
        if (h.exitCode != 0 || hostRows != answered) {
            std::printf("wssgq-host answered %d rows of %d (exit %d): nothing measured\n", hostRows, answered, h.exitCode);
            return 1;
        }
        host.add(h);
        const Run p = spawn({"sqlite3", "-bail", "-list", db}, script, answer, peakFile);
        const int peerRows = countRows(answer, "\n");
        if (p.exitCode != 0 || peerRows < answered) {
            std::printf("sqlite3 gave %d lines for %d rows (exit %d): nothing measured\n", peerRows, answered, p.exitCode);
            return 1;
        }
        peer.add(p);
        const Run l = spawn({bin + "/bench_trade_list", "--load", db}, QString(), answer, peakFile);
        QFile shown(answer);
        const int shownRows = shown.open(QIODevice::ReadOnly) ? shown.readAll().trimmed().toInt() : -1;
        if (l.exitCode != 0 || shownRows < answered) {
            std::printf("the grid shows %d rows of %d (exit %d): nothing measured\n", shownRows, answered, l.exitCode);
            return 1;
        }
        load.add(l);
    }
    std::printf("Gqmm_list of %d stored buys (%d rows answered), %d runs, each a process (min / median)\n", rows,
                answered, runs);
    std::printf("  wssgq-host call Gqmm_list    %8.0f / %8.0f ms   peak %7.1f / %7.1f MiB\n", host.ms.min(),
                host.ms.median(), host.mib.min(), host.mib.median());
    std::printf("  sqlite3, %d statements        %8.0f / %8.0f ms   peak %7.1f / %7.1f MiB\n", int(StatementTrace::captured().size()),
                peer.ms.min(), peer.ms.median(), peer.mib.min(), peer.mib.median());
    std::printf("    host / sqlite3: time %.2f, peak %.2f (medians)\n", host.ms.median() / peer.ms.median(),
                host.mib.median() / peer.mib.median());
    std::printf("  app's load to the grid       %8.0f / %8.0f ms   peak %7.1f / %7.1f MiB  (goal < 600 MiB)\n",
                load.ms.min(), load.ms.median(), load.mib.min(), load.mib.median());
    std::printf("    load / sqlite3: time %.2f, peak %.2f (medians)\n", load.ms.median() / peer.ms.median(),
                load.mib.median() / peer.mib.median());
    return 0;
}
