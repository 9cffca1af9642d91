// bench_quote_import [ROWS [LIST_ROWS]]
//  1. a ROWS-row quote workbook imported into a fresh SQLite store through
//     "wssgq-host --db STORE import --category 1106 FILE", against sqlite3's
//     ".import" of the same rows as CSV into a table of the same shape;
//  2. a list load of LIST_ROWS stored quotes, from the store query to the
//     grid ready (the frame's RefreshList).
// Prints its figures; goals: >= 5,000 rows/s, list load < 1 s.
#include "businessstore.h"
#include "datetime.h"
#include "dllinterface.h"
#include "msgbox.h"
#include "qvGqhqForm.h"
#include "storetransport.h"
#include "transportscope.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <xlsxwriter.h>

#include <cstdio>

namespace {

const char *const kCodes[][2] = {{"1000", "GQ0001"}, {"1000", "GQ0002"}, {"2001", "GQ0003"}};

// Row i: one of the demo equities, each on its own run of dates.
void quoteRow(int i, QString &book, QString &code, QString &date, double &price)
{
    book = QString::fromLatin1(kCodes[i % 3][0]);
    code = QString::fromLatin1(kCodes[i % 3][1]);
    date = qvDateToStr(EncodeDate(2000, 1, 1) + i / 3);
    price = 1.0 + (i % 1000) / 1000.0;
}

bool writeInputs(const QString &xlsx, const QString &csv, int rows)
{
    lxw_workbook *book = workbook_new(xlsx.toUtf8().constData());
    lxw_worksheet *sheet = workbook_add_worksheet(book, nullptr);
    QFile out(csv);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    QTextStream text(&out);
    worksheet_write_string(sheet, 0, 0, "账套编号", nullptr);
    worksheet_write_string(sheet, 0, 1, "股权代码", nullptr);
    worksheet_write_string(sheet, 0, 2, "行情日期", nullptr);
    worksheet_write_string(sheet, 0, 3, "行情价格", nullptr);
    for (int i = 0; i < rows; ++i) {
        QString b, c, d;
        double p;
        quoteRow(i, b, c, d, p);
        const lxw_row_t r = lxw_row_t(i + 1);
        worksheet_write_number(sheet, r, 0, b.toDouble(), nullptr);
        worksheet_write_string(sheet, r, 1, c.toUtf8().constData(), nullptr);
        worksheet_write_string(sheet, r, 2, d.toUtf8().constData(), nullptr);
        worksheet_write_number(sheet, r, 3, p, nullptr);
        text << b << ',' << c << ',' << d << ',' << QString::number(p, 'g', 15) << '\n';
    }
    return workbook_close(book) == LXW_NO_ERROR;
}

double runProcess(const QString &program, const QStringList &args, const QByteArray &input = {})
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer t;
    t.start();
    p.start(program, args);
    if (!input.isEmpty()) {
        p.write(input);
        p.closeWriteChannel();
    }
    p.waitForFinished(-1);
    const double s = t.nsecsElapsed() / 1e9;
    const QByteArray output = p.readAllStandardOutput().trimmed();
    if (p.exitCode() != 0 || !output.isEmpty())
        std::printf("  (%s: exit %d) %s\n", qPrintable(QFileInfo(program).fileName()), p.exitCode(), output.left(300).constData());
    return s;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const int rows = argc > 1 ? QByteArray(argv[1]).toInt() : 10000;
    const int listRows = argc > 2 ? QByteArray(argv[2]).toInt() : 100000;
    QTemporaryDir dir;
    const QString xlsx = dir.filePath("quotes.xlsx"), csv = dir.filePath("quotes.csv");
    const QString db = dir.filePath("store.db"), peerDb = dir.filePath("peer.db");
    if (!writeInputs(xlsx, csv, rows))
        return 1;

    const QString host = QStringLiteral(WSSGQ_HOST_EXE);
    runProcess(host, {"--db", db, "init", "--demo"});
    const double importSeconds = runProcess(host, {"--db", db, "import", "--category", "1106", xlsx});
    const double startSeconds = runProcess(host, {"--db", dir.filePath("empty.db"), "init"});

    const QByteArray peerScript =
        "CREATE TABLE t_gqhq (l_ztbh INTEGER, d_hqrq TEXT, vc_zqdm TEXT, en_hqjg NUMERIC, PRIMARY KEY (l_ztbh, d_hqrq, vc_zqdm));\n"
        ".mode csv\n.import '" + csv.toUtf8() + "' t_gqhq\n";
    const double peerSeconds = runProcess("sqlite3", {peerDb}, peerScript);

    std::printf("quote import, %d rows (xlsx, %s)\n", rows, qPrintable(db));
    std::printf("  wssgq-host import      %8.3f s  %9.0f rows/s  (goal >= 5000; process start and init %.3f s included)\n",
                importSeconds, rows / importSeconds, startSeconds);
    std::printf("  sqlite3 .import (csv)  %8.3f s  %9.0f rows/s\n", peerSeconds, rows / peerSeconds);

    // The list: LIST_ROWS verified quotes in one book, loaded as the frame loads them.
    QString error;
    auto store = BusinessStore::open(dir.filePath("list.db"), &error);
    if (!store || !store->migrate(&error) || !store->writeDemoData(&error)) {
        std::printf("store: %s\n", qPrintable(error));
        return 1;
    }
    // Filled in one statement (the add method would take minutes for this
    // many rows); the rows are what the store itself writes for a verified quote.
    const QByteArray fillScript =
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < " + QByteArray::number(listRows) + ")\n"
        "INSERT INTO t_gqhq (l_ztbh, d_hqrq, vc_zqdm, l_version, en_hqjg, l_xgbz, vc_maker, vc_fhr)\n"
        " SELECT CASE i % 3 WHEN 2 THEN 2001 ELSE 1000 END, date('1700-01-01', '+' || (i / 3) || ' days'),\n"
        "        CASE i % 3 WHEN 0 THEN 'GQ0001' WHEN 1 THEN 'GQ0002' ELSE 'GQ0003' END, 0,\n"
        "        printf('%.3f', 1 + (i % 1000) / 1000.0), 0, '1', '2' FROM n;\n";
    store.reset();
    QElapsedTimer fill;
    fill.start();
    runProcess("sqlite3", {dir.filePath("list.db")}, fillScript);
    store = BusinessStore::open(dir.filePath("list.db"), &error);
    StoreTransport backend(store.get());
    TransportScope scope(&backend);
    SetCurrentUserID(1);
    MsgBoxSeam::setRecording(true);
    const double fillSeconds = fill.nsecsElapsed() / 1e9;

    QWidget owner;
    owner.resize(1000, 600);
    TBaseListFrame *frame = qvGqhqForm::Create(&owner, 1106, 1, [](QString &xml) {
        xml = "<param FundID=\"1000,2001\" ztbh=\"1000,2001\" begin=\"16000101\" end=\"21001231\" gqdm=\"\" gqmc=\"\""
              " Verify=\"1\" showzddrhq=\"0\" showsghq=\"0\"/>";
        return true;
    });
    owner.show();
    QElapsedTimer load;
    load.start();
    frame->RefreshList();
    const int shown = frame->DBGridEh1->dataModel()->rowCount();
    QApplication::processEvents();
    const double loadSeconds = load.nsecsElapsed() / 1e9;
    std::printf("list load, %d stored quotes (filled with %d rows in %.1f s)\n", shown, listRows, fillSeconds);
    std::printf("  Gqhq_list to grid ready %7.3f s  (goal < 1 s)\n", loadSeconds);
    return 0;
}
