// bench_quote_import [ROWS [RUNS]]
// A ROWS-row quote workbook imported through the command line
// ("wssgq-host --db STORE import --category 1106 FILE", workflow on: every
// row a pending add with its audit row), RUNS times on a fresh SQLite store
// and a fresh PostgreSQL database, against the same rows written by the
// databases' own clients in the same run:
//   SQLite:      sqlite3, one autocommitted INSERT a row (WAL, synchronous
//                FULL like the store), and .import of the rows as CSV;
//   PostgreSQL:  psql, one autocommitted INSERT a row, and \copy of the CSV
//                (a throwaway cluster from scripts/pg-cluster.sh, which runs
//                with fsync off: the peers gain from it more than we do).
// Prints min/median of the runs, rows/s and our time over the peer's.
// Goals: >= 5,000 rows/s on SQLite, >= 2,000 rows/s on PostgreSQL.
#include "../benchfigures.h"
#include <values/datetime.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <xlsxwriter.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const char *const kCodes[][2] = {{"1000", "GQ0001"}, {"1000", "GQ0002"}, {"2001", "GQ0003"}};

// Row i: one of the demo equities, each on its own run of dates far from
// the demo quotes.
void quoteRow(int i, QString &book, QString &code, QString &date, QString &price)
{
    book = QString::fromLatin1(kCodes[i % 3][0]);
    code = QString::fromLatin1(kCodes[i % 3][1]);
    date = qvDateToStr(EncodeDate(2200, 1, 1) + i / 3);
    price = QString::number(1.0 + (i % 1000) / 1000.0, 'f', 3);
}

// The workbook, the same rows as CSV (book, date, code, price: the table's
// column order) and as one INSERT a row.
bool writeInputs(const QString &xlsx, const QString &csv, const QString &inserts, int rows)
{
    lxw_workbook *book = workbook_new(xlsx.toUtf8().constData());
    lxw_worksheet *sheet = workbook_add_worksheet(book, nullptr);
    QFile csvFile(csv), sqlFile(inserts);
    if (!csvFile.open(QIODevice::WriteOnly) || !sqlFile.open(QIODevice::WriteOnly))
        return false;
    QTextStream text(&csvFile), sql(&sqlFile);
    const char *titles[] = {"账套编号", "股权代码", "行情日期", "行情价格"};
    for (int c = 0; c < 4; ++c)
        worksheet_write_string(sheet, 0, lxw_col_t(c), titles[c], nullptr);
    for (int i = 0; i < rows; ++i) {
        QString b, c, d, p;
        quoteRow(i, b, c, d, p);
        const lxw_row_t r = lxw_row_t(i + 1);
        worksheet_write_number(sheet, r, 0, b.toDouble(), nullptr);
        worksheet_write_string(sheet, r, 1, c.toUtf8().constData(), nullptr);
        worksheet_write_string(sheet, r, 2, d.toUtf8().constData(), nullptr);
        worksheet_write_number(sheet, r, 3, p.toDouble(), nullptr);
        const QString iso = d.left(4) + QLatin1Char('-') + d.mid(4, 2) + QLatin1Char('-') + d.mid(6, 2);
        text << b << ',' << iso << ',' << c << ",1," << p << ",1,1,\n";
        sql << "INSERT INTO t_gqhq VALUES (" << b << ",'" << iso << "','" << c << "',1,'" << p << "',1,'1',NULL);\n";
    }
    return workbook_close(book) == LXW_NO_ERROR;
}

struct Outcome
{
    double seconds = 0;
    bool ok = false;
};

// A run's time for the figures; a failed run counts as endless.
double taken(const Outcome &o)
{
    return o.ok ? o.seconds : 1e9;
}

// Runs a program to its end; ok when it exits 0 (a failure prints its output).
Outcome runProcess(const QString &program, const QStringList &args, const QByteArray &input = {})
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer t;
    t.start();
    p.start(program, args);
    if (!input.isEmpty())
        p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(-1);
    Outcome o{t.nsecsElapsed() / 1e9, p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0};
    const QByteArray output = p.readAll();
    if (!o.ok)
        std::printf("  (%s: exit %d) %s\n", qPrintable(QFileInfo(program).fileName()), p.exitCode(),
                    output.left(400).constData());
    return o;
}

void print(const char *what, const Figures &f, int rows, const Figures *ours = nullptr)
{
    std::printf("  %-34s min %7.3f s  median %7.3f s  %9.0f rows/s", what, f.min(), f.median(), rows / f.median());
    if (ours)
        std::printf("   ours/this %6.2f (median %6.2f)", ours->min() / f.min(), ours->median() / f.median());
    std::printf("\n");
}

const QByteArray kTable =
    "CREATE TABLE t_gqhq (l_ztbh INTEGER NOT NULL, d_hqrq VARCHAR(10) NOT NULL, vc_zqdm VARCHAR(20) NOT NULL,"
    " l_version INTEGER NOT NULL, en_hqjg %1, l_xgbz INTEGER NOT NULL DEFAULT 0, vc_maker VARCHAR(20),"
    " vc_fhr VARCHAR(20), PRIMARY KEY (l_ztbh, d_hqrq, vc_zqdm, l_version));\n";

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? QByteArray(argv[1]).toInt() : 10000;
    const int runs = argc > 2 ? QByteArray(argv[2]).toInt() : 5;
    QTemporaryDir dir;
    const QString xlsx = dir.filePath("quotes.xlsx"), csv = dir.filePath("quotes.csv"), inserts = dir.filePath("quotes.sql");
    if (!writeInputs(xlsx, csv, inserts, rows))
        return 1;
    // WSSGQ_HOST: another build's host, to measure it the same way.
    const QString host = qEnvironmentVariableIsEmpty("WSSGQ_HOST") ? QStringLiteral(WSSGQ_HOST_EXE)
                                                                   : qEnvironmentVariable("WSSGQ_HOST");
    QFile sqlFile(inserts);
    sqlFile.open(QIODevice::ReadOnly);
    const QByteArray insertScript = sqlFile.readAll();

    // SQLite: a demo store made once and copied for every run.
    const QString templateDb = dir.filePath("template.db");
    if (!runProcess(host, {"--db", templateDb, "init", "--demo"}).ok)
        return 1;
    Figures ours, inserted, imported;
    for (int r = 0; r < runs; ++r) {
        const QString db = dir.filePath(QStringLiteral("store%1.db").arg(r));
        QFile::copy(templateDb, db);
        ours.add(taken(runProcess(host, {"--db", db, "import", "--category", "1106", xlsx})));
        const QString peer = dir.filePath(QStringLiteral("peer%1.db").arg(r));
        runProcess("sqlite3", {peer}, "PRAGMA journal_mode=WAL;\n" + QByteArray(kTable).replace("%1", "TEXT"));
        inserted.add(taken(runProcess("sqlite3", {peer}, "PRAGMA synchronous=FULL;\n" + insertScript)));
        const QString peer2 = dir.filePath(QStringLiteral("peerimport%1.db").arg(r));
        runProcess("sqlite3", {peer2}, "PRAGMA journal_mode=WAL;\n" + QByteArray(kTable).replace("%1", "TEXT"));
        imported.add(taken(runProcess("sqlite3", {peer2}, ".mode csv\n.import '" + csv.toUtf8() + "' t_gqhq\n")));
    }
    std::printf("quote import, %d rows, %d runs, SQLite (goal >= 5000 rows/s)\n", rows, runs);
    print("wssgq-host import", ours, rows);
    print("sqlite3, one INSERT a row", inserted, rows, &ours);
    print("sqlite3 .import (csv)", imported, rows, &ours);

    // PostgreSQL: a throwaway cluster, a fresh database for every run.
    QProcess cluster;
    const QString clusterDir = QDir::tempPath() + QStringLiteral("/wssgq-bench-pg-%1").arg(QCoreApplication::applicationPid());
    cluster.start("sh", {QStringLiteral(WSSGQ_SOURCE_DIR "/scripts/pg-cluster.sh"), "start", clusterDir});
    cluster.waitForFinished(180000);
    const QString url = QString::fromUtf8(cluster.readAllStandardOutput()).trimmed();
    if (cluster.exitCode() != 0 || url.isEmpty()) {
        std::printf("PostgreSQL: no cluster: %s\n", cluster.readAllStandardError().constData());
        return 1;
    }
    const QString server = url.section(QLatin1Char('/'), 0, -2);
    Figures pgOurs, pgInserted, pgCopied;
    for (int r = 0; r < runs; ++r) {
        const QString name = QStringLiteral("bench_%1").arg(r);
        for (const char *db : {"store", "peer", "copy"})
            runProcess("psql", {"-q", "-v", "ON_ERROR_STOP=1", server + "/postgres", "-c",
                                QStringLiteral("DROP DATABASE IF EXISTS %1_%2").arg(name, db) + ";",
                                "-c", QStringLiteral("CREATE DATABASE %1_%2").arg(name, db)});
        const QString store = server + QLatin1Char('/') + name + QStringLiteral("_store");
        runProcess(host, {"--db", store, "init", "--demo"});
        pgOurs.add(taken(runProcess(host, {"--db", store, "import", "--category", "1106", xlsx})));
        const QString peer = server + QLatin1Char('/') + name + QStringLiteral("_peer");
        runProcess("psql", {"-q", peer}, QByteArray(kTable).replace("%1", "NUMERIC(24,8)"));
        pgInserted.add(taken(runProcess("psql", {"-q", "-v", "ON_ERROR_STOP=1", peer}, insertScript)));
        const QString copy = server + QLatin1Char('/') + name + QStringLiteral("_copy");
        runProcess("psql", {"-q", copy}, QByteArray(kTable).replace("%1", "NUMERIC(24,8)"));
        pgCopied.add(taken(runProcess("psql", {"-q", "-v", "ON_ERROR_STOP=1", copy, "-c",
                                         QStringLiteral("\\copy t_gqhq FROM '%1' WITH (FORMAT csv)").arg(csv)})));
    }
    QProcess stop;
    stop.start("sh", {QStringLiteral(WSSGQ_SOURCE_DIR "/scripts/pg-cluster.sh"), "stop", clusterDir});
    stop.waitForFinished(120000);
    QDir(clusterDir).removeRecursively();
    std::printf("quote import, %d rows, %d runs, PostgreSQL (goal >= 2000 rows/s)\n", rows, runs);
    print("wssgq-host import", pgOurs, rows);
    print("psql, one INSERT a row", pgInserted, rows, &pgOurs);
    print("psql \\copy (csv)", pgCopied, rows, &pgOurs);
    return 0;
}
