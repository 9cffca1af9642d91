// bench_lock_wait [ROWS [EDITS [RUNS]]]
// Another user's single change while an import holds the store: a quote
// edit ("wssgq-host --user 1 call Gqhq_Edit …", a process of its own, one
// after the other, price 8 and 9 in turn) during a ROWS-row quote import
// ("wssgq-host import --category 1106 FILE", another process) on one
// SQLite store, against EDITS of the same edit on the idle store. Prints
// each side's median, 95th percentile and maximum time of an edit (the
// process's whole life: start, open, the change, exit), the edits refused,
// and the import's rows/s alone and beside the edits (the median of RUNS
// runs each, on copies of one demo store; the edits of every run together).
#include "../benchfigures.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <cstdio>
#include <vector>

namespace {

// Row i: one of the demo equities, each on its own run of dates far from
// the demo quotes the edit changes.
bool writeWorkbook(const QString &xlsx, int rows)
{
    const char *const codes[][2] = {{"1000", "GQ0001"}, {"1000", "GQ0002"}, {"2001", "GQ0003"}};
    lxw_workbook *book = workbook_new(xlsx.toUtf8().constData());
    lxw_worksheet *sheet = workbook_add_worksheet(book, nullptr);
    const char *titles[] = {"账套编号", "股权代码", "行情日期", "行情价格"};
    for (int c = 0; c < 4; ++c)
        worksheet_write_string(sheet, 0, lxw_col_t(c), titles[c], nullptr);
    const QDate first(2200, 1, 1);
    for (int i = 0; i < rows; ++i) {
        const lxw_row_t r = lxw_row_t(i + 1);
        worksheet_write_number(sheet, r, 0, QByteArray(codes[i % 3][0]).toDouble(), nullptr);
        worksheet_write_string(sheet, r, 1, codes[i % 3][1], nullptr);
        worksheet_write_string(sheet, r, 2, first.addDays(i / 3).toString(QStringLiteral("yyyyMMdd")).toUtf8().constData(),
                               nullptr);
        worksheet_write_number(sheet, r, 3, 1.0 + (i % 1000) / 1000.0, nullptr);
    }
    return workbook_close(book) == LXW_NO_ERROR;
}

struct Edit
{
    double ms = 0;
    bool ok = false;
    QByteArray error;
};

Edit edit(const QString &host, const QString &db, const QString &day, int n)
{
    const QString params = QStringLiteral("<param ztbh=\"1000\" zqdm=\"GQ0001\" hqrq=\"%1\" hqjg=\"%2\" Verify=\"1\"/>")
                               .arg(day, n % 2 ? QStringLiteral("8") : QStringLiteral("9"));
    QProcess p;
    QElapsedTimer t;
    t.start();
    p.start(host, {"--db", db, "--user", "1", "call", "Gqhq_Edit", params});
    p.waitForFinished(-1);
    Edit e{t.nsecsElapsed() / 1e6, p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0, {}};
    if (!e.ok)
        e.error = p.readAllStandardError().trimmed();
    return e;
}

double percentile(std::vector<double> v, double q)
{
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(q * double(v.size() - 1) + 0.5))];
}

void print(const char *what, const std::vector<Edit> &edits)
{
    std::vector<double> ms;
    int refused = 0;
    for (const Edit &e : edits) {
        ms.push_back(e.ms);
        refused += e.ok ? 0 : 1;
    }
    std::printf("  %-30s %4zu edits  median %7.1f ms  p95 %7.1f ms  max %7.1f ms  refused %d\n", what, edits.size(),
                percentile(ms, 0.5), percentile(ms, 0.95), percentile(ms, 1.0), refused);
}

// The import as a process of its own; true when it exited 0.
bool startImport(QProcess &p, const QString &host, const QString &db, const QString &xlsx)
{
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(host, {"--db", db, "import", "--category", "1106", xlsx});
    return p.waitForStarted();
}

bool finished(QProcess &p)
{
    if (p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
        return true;
    std::printf("  (import: exit %d) %s\n", p.exitCode(), p.readAll().left(400).constData());
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? QByteArray(argv[1]).toInt() : 50000;
    const int idleEdits = argc > 2 ? QByteArray(argv[2]).toInt() : 100;
    const int runs = argc > 3 ? QByteArray(argv[3]).toInt() : 3;
    QTemporaryDir dir;
    const QString xlsx = dir.filePath("quotes.xlsx");
    if (!writeWorkbook(xlsx, rows))
        return 1;
    const QString host = qEnvironmentVariableIsEmpty("WSSGQ_HOST") ? QStringLiteral(WSSGQ_HOST_EXE)
                                                                   : qEnvironmentVariable("WSSGQ_HOST");
    const QString templateDb = dir.filePath("template.db");
    QProcess init;
    init.start(host, {"--db", templateDb, "init", "--demo"});
    if (!init.waitForFinished(-1) || init.exitCode() != 0)
        return 1;
    // The demo quotes lie on the day the store was made.
    const QString day = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));

    // The edit on the idle store.
    const QString idleDb = dir.filePath("idle.db");
    QFile::copy(templateDb, idleDb);
    std::vector<Edit> idle;
    for (int i = 0; i < idleEdits; ++i)
        idle.push_back(edit(host, idleDb, day, i));

    // The import alone, then with the other user editing one edit after
    // the other until it ends, RUNS times.
    Figures alone, beside;
    bool ok = true;
    std::vector<Edit> during;
    for (int r = 0; r < runs; ++r) {
        const QString aloneDb = dir.filePath(QStringLiteral("alone%1.db").arg(r));
        QFile::copy(templateDb, aloneDb);
        QElapsedTimer t;
        QProcess lone;
        t.start();
        startImport(lone, host, aloneDb, xlsx);
        lone.waitForFinished(-1);
        alone.add(t.nsecsElapsed() / 1e9);
        ok = finished(lone) && ok;

        const QString busyDb = dir.filePath(QStringLiteral("busy%1.db").arg(r));
        QFile::copy(templateDb, busyDb);
        QProcess import;
        t.restart();
        startImport(import, host, busyDb, xlsx);
        while (import.state() != QProcess::NotRunning) {
            during.push_back(edit(host, busyDb, day, int(during.size())));
            import.waitForFinished(0);
        }
        import.waitForFinished(-1);
        beside.add(t.nsecsElapsed() / 1e9);
        ok = finished(import) && ok;
    }

    std::printf("another user's quote edit during a %d-row quote import, SQLite, %d runs\n", rows, runs);
    print("idle store", idle);
    print("during the import", during);
    for (const Edit &e : during)
        if (!e.ok) {
            std::printf("  first refusal: %s\n", e.error.constData());
            break;
        }
    std::vector<double> idleMs, duringMs;
    for (const Edit &e : idle)
        idleMs.push_back(e.ms);
    for (const Edit &e : during)
        duringMs.push_back(e.ms);
    std::printf("  during/idle: p95 %.2f  max %.2f\n", percentile(duringMs, 0.95) / percentile(idleMs, 0.95),
                percentile(duringMs, 1.0) / percentile(idleMs, 1.0));
    std::printf("  import alone        median %6.2f s  %8.0f rows/s\n", alone.median(), rows / alone.median());
    std::printf("  import beside edits median %6.2f s  %8.0f rows/s  (beside/alone %.2f)\n", beside.median(),
                rows / beside.median(), alone.median() / beside.median());
    return ok ? 0 : 1;
}
