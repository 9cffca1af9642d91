// bench_category_import [--category C,C…] [--rows N,N…] [--runs R] [--grown N] [--pg]
// A workbook of N rows of each category (the bench writes it) imported
// through the command line ("wssgq-host --db STORE import --category C FILE",
// workflow on: every row checked, a pending add with its audit row) into a
// copy of the demo store, against sqlite3 running the very rows that import
// stored (its new rows of every table, the audit's included, as INSERTs) in
// one transaction on another copy of the same store: process against process.
// --grown N also imports N rows into a store already holding N rows of the
// category. --pg does the same on a throw-away PostgreSQL cluster
// (scripts/pg-cluster.sh), the peer being psql with the same INSERTs.
// Every run checks that the import took every row; prints min/median,
// rows/s and the import's time over the peer's.
// Goals: >= 20,000 rows/s on SQLite, >= 5,000 on PostgreSQL at 10,000 rows;
// within 5x of the peer (quotes 2.5x); flat as the book grows.
#include "../benchfigures.h"
#include <values/datetime.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <cstdio>
#include <functional>

namespace {

// Row i of a category: its cells, every key its own for every i.
using RowMaker = std::function<QStringList(int i)>;

// A quote's date: far from the demo's quotes, which lie on the day the store is made.
QString day(int i)
{
    return qvDateToStr(EncodeDate(2200, 1, 1) + i);
}

// A trade's or a flow's date: within the items' lives, many a day.
QString itemDay(int i)
{
    return qvDateToStr(EncodeDate(2020, 1, 5) + i % 300);
}

QString amount(int i)
{
    return QString::number(100 + i % 900);
}

struct Category
{
    const char *code;
    const char *name;
    QStringList titles;
    QList<int> textColumns; // written as text (dates), the rest as numbers where they are
    RowMaker row;
    double goalRatio = 5;
};

const QString kEquityType = QStringLiteral("交易性金融资产"), kDebtType = QStringLiteral("贷款和应收款项");
const char *const kQuoted[][2] = {{"1000", "GQ0001"}, {"1000", "GQ0002"}, {"2001", "GQ0003"}};

QList<Category> categories()
{
    const QStringList flow{"账套编号", "合约代码", "日期", "金额", "投资类型"};
    return {
        {"1101", "equity basic information",
         {"账套编号", "股权市场代码", "股权市场名称", "币种", "发行方行业", "每份面值", "发行方", "发行日期"}, {7},
         [](int i) {
             return QStringList{"1000", QStringLiteral("GB%1").arg(i, 7, 10, QLatin1Char('0')), QStringLiteral("股权%1").arg(i),
                                "CNY_人民币", "A04_渔业", "1", "丙公司", "20200101"};
         }},
        {"1106", "equity quotes", {"账套编号", "股权代码", "行情日期", "行情价格"}, {2},
         [](int i) {
             return QStringList{kQuoted[i % 3][0], kQuoted[i % 3][1], day(i / 3), QString::number(1.0 + (i % 1000) / 1000.0, 'f', 3)};
         },
         2.5},
        {"1102", "equity buys", {"账套编号", "合约代码", "日期", "价格", "数量", "费用", "投资类型"}, {2},
         [](int i) { return QStringList{"1000", "HT0002", itemDay(i), "2.5", amount(i), "0", kEquityType}; }},
        {"1103", "equity sells", {"账套编号", "合约代码", "日期", "价格", "数量", "费用", "投资类型"}, {2},
         [](int i) { return QStringList{"1000", "HT0001", itemDay(i), "2.5", amount(i), "0", kEquityType}; }},
        {"2312", "dividend ex-rights", flow, {2}, [](int i) { return QStringList{"1000", "HT0002", itemDay(i), amount(i), kEquityType}; }},
        {"2313", "dividend receipts", flow, {2}, [](int i) { return QStringList{"1000", "HT0001", itemDay(i), amount(i), kEquityType}; }},
        {"2314", "bonus shares", flow, {2}, [](int i) { return QStringList{"1000", "HT0001", itemDay(i), amount(i), kEquityType}; }},
        {"11101", "debt basic information",
         {"账套", "代码", "名称", "币种", "面值", "发行方", "发行日期", "全价净价", "利率", "起息日期", "到期日期", "首次付息日期",
          "付息频率", "利息计算方法", "SPPI测试", "是否贷款"},
         {6, 9, 10, 11},
         [](int i) {
             return QStringList{"1000", QStringLiteral("ZB%1").arg(i, 7, 10, QLatin1Char('0')), QStringLiteral("债权%1").arg(i),
                                "CNY_人民币", "100", "丙公司", "20200101", "净价", "3.655", "20200101", "20230101", "20210101",
                                "按季付息", "按付息频率计息（2.29计息）", "通过", "是"};
         }},
        {"11106", "debt quotes", {"账套编号", "债权代码", "行情日期", "行情价格"}, {2},
         [](int i) { return QStringList{"1000", i % 2 ? "ZQ0002" : "ZQ0001", day(i / 2), "100.5"}; },
         2.5},
        {"11102", "debt buys", {"账套编号", "合约代码", "日期", "价格", "数量", "费用", "利率", "投资类型"}, {2},
         [](int i) { return QStringList{"1000", "ZHY0001", itemDay(i), "100", amount(i), "0", "3.5", "持有金融资产"}; }},
        {"11103", "debt sells", {"账套编号", "合约代码", "日期", "价格", "数量", "费用", "利率", "投资类型"}, {2},
         [](int i) { return QStringList{"1000", "ZHY0002", itemDay(i), "100", "10", "0", "", "持有金融资产"}; }},
        {"2322", "income out", {"账套编号", "合约代码", "日期", "金额", "", "投资类型"}, {2},
         [](int i) { return QStringList{"1000", "ZHY0001", itemDay(i), amount(i), "", kDebtType}; }},
        {"2323", "income received", flow, {2}, [](int i) { return QStringList{"1000", "ZHY0001", itemDay(i), amount(i), kDebtType}; }},
        {"2324", "maturity out", {"账套编号", "合约代码", "日期", "", "", "", "", "投资类型"}, {2},
         [](int i) { return QStringList{"1000", "ZHY0002", itemDay(i), "", "90", "10", "100", kDebtType}; }},
        {"2325", "maturity", flow, {2}, [](int i) { return QStringList{"1000", "ZHY0002", itemDay(i), amount(i), kDebtType}; }},
    };
}

bool writeWorkbook(const QString &path, const Category &c, int from, int rows)
{
    lxw_workbook *book = workbook_new(path.toUtf8().constData());
    lxw_worksheet *sheet = workbook_add_worksheet(book, nullptr);
    for (int k = 0; k < c.titles.size(); ++k)
        worksheet_write_string(sheet, 0, lxw_col_t(k), c.titles.at(k).toUtf8().constData(), nullptr);
    for (int i = 0; i < rows; ++i) {
        const QStringList cells = c.row(from + i);
        for (int k = 0; k < cells.size(); ++k) {
            bool number = false;
            const double value = cells.at(k).toDouble(&number);
            if (cells.at(k).isEmpty())
                continue;
            if (number && !c.textColumns.contains(k))
                worksheet_write_number(sheet, lxw_row_t(i + 1), lxw_col_t(k), value, nullptr);
            else
                worksheet_write_string(sheet, lxw_row_t(i + 1), lxw_col_t(k), cells.at(k).toUtf8().constData(), nullptr);
        }
    }
    return workbook_close(book) == LXW_NO_ERROR;
}

struct Outcome
{
    double seconds = 0;
    bool ok = false;
    QByteArray output;
};

Outcome runProcess(const QString &program, const QStringList &args, const QByteArray &input = {})
{
    QProcess p;
    QElapsedTimer t;
    t.start();
    p.start(program, args);
    if (!input.isEmpty())
        p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(-1);
    Outcome o{t.nsecsElapsed() / 1e9, p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0, p.readAllStandardOutput()};
    if (!o.ok)
        std::printf("  (%s %s: exit %d) %s %s\n", qPrintable(QFileInfo(program).fileName()), qPrintable(args.value(0)),
                    p.exitCode(), o.output.left(600).constData(), p.readAllStandardError().left(600).constData());
    return o;
}

QString g_host;

// An import of rows rows; fails unless every row went in.
Outcome import(const QString &store, const Category &c, const QString &file, int rows)
{
    Outcome o = runProcess(g_host, {"--db", store, "import", "--category", QString::fromLatin1(c.code), file});
    const QString expected = QStringLiteral("文件中共有%1条记录，成功导入%1条").arg(rows);
    if (o.ok && !QString::fromUtf8(o.output).startsWith(expected)) {
        std::printf("  import answered: %s\n", o.output.left(600).constData());
        o.ok = false;
    }
    return o;
}

double taken(const Outcome &o)
{
    return o.ok ? o.seconds : 1e9;
}

// The rows the store holds beyond the template's, as INSERTs of every table
// that grew (the category's, the audit's, the authors'), in one transaction.
QByteArray insertsBeyond(const QString &store, const QString &templateDb, int *count)
{
    const Outcome tables =
        runProcess("sqlite3", {store, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%';"});
    QByteArray script = "ATTACH '" + templateDb.toUtf8() + "' AS tpl;\n";
    for (const QByteArray &t : tables.output.split('\n')) {
        if (t.isEmpty())
            continue;
        script += ".mode insert " + t + "\nSELECT * FROM main." + t + " EXCEPT SELECT * FROM tpl." + t + ";\n";
    }
    const Outcome rows = runProcess("sqlite3", {store}, script);
    QByteArray inserts;
    *count = 0;
    for (const QByteArray &line : rows.output.split('\n'))
        if (line.startsWith("INSERT INTO") && !line.contains("t_record_sequence") && !line.contains("schema_version")) {
            inserts += line + '\n';
            ++*count;
        }
    return "BEGIN;\n" + inserts + "COMMIT;\n";
}

void print(const char *what, const Figures &f, int rows, const Figures *ours = nullptr)
{
    std::printf("    %-36s min %8.3f s  median %8.3f s  %8.0f rows/s", what, f.min(), f.median(), rows / f.median());
    if (ours)
        std::printf("   import/this %5.2f (median %5.2f)", ours->min() / f.min(), ours->median() / f.median());
    std::printf("\n");
    std::fflush(stdout);
}

struct Options
{
    QStringList categories;
    QList<int> sizes{1000, 10000};
    int runs = 3;
    int grown = 0;
    bool pg = false;
};

Options parse(const QStringList &args)
{
    Options o;
    for (int k = 1; k + 1 < args.size() || (k < args.size() && args.at(k) == QLatin1String("--pg")); ++k) {
        const QString a = args.at(k);
        if (a == QLatin1String("--pg")) {
            o.pg = true;
            continue;
        }
        const QString v = args.at(++k);
        if (a == QLatin1String("--category"))
            o.categories = v.split(QLatin1Char(','));
        else if (a == QLatin1String("--rows")) {
            o.sizes.clear();
            for (const QString &n : v.split(QLatin1Char(',')))
                o.sizes << n.toInt();
        } else if (a == QLatin1String("--runs"))
            o.runs = v.toInt();
        else if (a == QLatin1String("--grown"))
            o.grown = v.toInt();
    }
    return o;
}

// The SQLite figures of one category: every size, then the grown store.
void benchSqlite(const Category &c, const Options &o, QTemporaryDir &dir, const QString &templateDb)
{
    std::printf("%s %s, SQLite (goal >= 20000 rows/s at 10000, import/peer <= %.1f)\n", c.code, c.name, c.goalRatio);
    for (const int rows : o.sizes) {
        const QString file = dir.filePath(QStringLiteral("%1_%2.xlsx").arg(QLatin1String(c.code)).arg(rows));
        if (!writeWorkbook(file, c, 0, rows))
            return;
        Figures ours, peer;
        QByteArray inserts;
        int written = 0;
        for (int r = 0; r < o.runs; ++r) {
            const QString db = dir.filePath(QStringLiteral("s_%1_%2_%3.db").arg(QLatin1String(c.code)).arg(rows).arg(r));
            QFile::copy(templateDb, db);
            ours.add(taken(import(db, c, file, rows)));
            if (inserts.isEmpty())
                inserts = insertsBeyond(db, templateDb, &written);
            const QString peerDb = db + QStringLiteral(".peer");
            QFile::copy(templateDb, peerDb);
            peer.add(taken(runProcess("sqlite3", {peerDb}, "PRAGMA synchronous=FULL;\n" + inserts)));
            if (dir.autoRemove()) {
                QFile::remove(db);
                QFile::remove(peerDb);
            }
        }
        std::printf("  %d rows (%d rows stored by each)\n", rows, written);
        print("wssgq-host import", ours, rows);
        print("sqlite3, the same INSERTs, one transaction", peer, rows, &ours);
    }
    if (o.grown > 0) {
        const QString grownDb = dir.filePath(QStringLiteral("g_%1.db").arg(QLatin1String(c.code)));
        const QString first = dir.filePath(QStringLiteral("g_%1_first.xlsx").arg(QLatin1String(c.code)));
        const QString second = dir.filePath(QStringLiteral("g_%1_second.xlsx").arg(QLatin1String(c.code)));
        QFile::copy(templateDb, grownDb);
        if (!writeWorkbook(first, c, 0, o.grown) || !writeWorkbook(second, c, o.grown, o.grown) || !import(grownDb, c, first, o.grown).ok)
            return;
        Figures ours;
        for (int r = 0; r < o.runs; ++r) {
            const QString db = grownDb + QString::number(r);
            QFile::copy(grownDb, db);
            ours.add(taken(import(db, c, second, o.grown)));
            QFile::remove(db);
        }
        std::printf("  %d rows into a store holding %d of them\n", o.grown, o.grown);
        print("wssgq-host import", ours, o.grown);
    }
}

// The PostgreSQL figures: a fresh database made from the demo for every run;
// the peer runs the SQLite run's INSERTs in one transaction.
void benchPostgres(const Category &c, const Options &o, QTemporaryDir &dir, const QString &server, const QString &templateDb)
{
    std::printf("%s %s, PostgreSQL (goal >= 5000 rows/s at 10000)\n", c.code, c.name);
    const auto fresh = [&](const QString &name) {
        runProcess("psql", {"-q", server + "/postgres", "-c", QStringLiteral("DROP DATABASE IF EXISTS %1;").arg(name), "-c",
                            QStringLiteral("CREATE DATABASE %1 TEMPLATE bench_demo;").arg(name)});
        return server + QLatin1Char('/') + name;
    };
    for (const int rows : o.sizes) {
        const QString file = dir.filePath(QStringLiteral("%1_%2.xlsx").arg(QLatin1String(c.code)).arg(rows));
        if (!writeWorkbook(file, c, 0, rows))
            return;
        // The rows an import stores, taken from a SQLite import of the same file.
        const QString db = dir.filePath(QStringLiteral("p_%1_%2.db").arg(QLatin1String(c.code)).arg(rows));
        QFile::copy(templateDb, db);
        int written = 0;
        if (!import(db, c, file, rows).ok)
            return;
        const QByteArray inserts = insertsBeyond(db, templateDb, &written);
        Figures ours, peer;
        for (int r = 0; r < o.runs; ++r) {
            ours.add(taken(import(fresh(QStringLiteral("bench_store")), c, file, rows)));
            peer.add(taken(runProcess("psql", {"-q", "-v", "ON_ERROR_STOP=1", fresh(QStringLiteral("bench_peer"))}, inserts)));
        }
        std::printf("  %d rows (%d rows stored by each)\n", rows, written);
        print("wssgq-host import", ours, rows);
        print("psql, the same INSERTs, one transaction", peer, rows, &ours);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const Options o = parse(app.arguments());
    g_host = qEnvironmentVariableIsEmpty("WSSGQ_HOST") ? QStringLiteral(WSSGQ_HOST_EXE) : qEnvironmentVariable("WSSGQ_HOST");
    QTemporaryDir dir;
    // BENCH_KEEP: the workbooks and stores stay, their folder on standard error.
    if (!qEnvironmentVariableIsEmpty("BENCH_KEEP")) {
        dir.setAutoRemove(false);
        std::fprintf(stderr, "%s\n", qPrintable(dir.path()));
    }
    const QString templateDb = dir.filePath("template.db");
    if (!runProcess(g_host, {"--db", templateDb, "init", "--demo"}).ok)
        return 1;
    QList<Category> chosen;
    for (const Category &c : categories())
        if (o.categories.isEmpty() || o.categories.contains(QLatin1String(c.code)))
            chosen << c;
    for (const Category &c : chosen)
        benchSqlite(c, o, dir, templateDb);
    if (!o.pg)
        return 0;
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
    runProcess("psql", {"-q", server + "/postgres", "-c", "CREATE DATABASE bench_demo;"});
    if (runProcess(g_host, {"--db", server + "/bench_demo", "init", "--demo"}).ok)
        for (const Category &c : chosen)
            benchPostgres(c, o, dir, server, templateDb);
    QProcess stop;
    stop.start("sh", {QStringLiteral(WSSGQ_SOURCE_DIR "/scripts/pg-cluster.sh"), "stop", clusterDir});
    stop.waitForFinished(120000);
    QDir(clusterDir).removeRecursively();
    return 0;
}
