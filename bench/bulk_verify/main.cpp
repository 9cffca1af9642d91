// bench_bulk_verify [ROWS [RUNS]]
// ROWS pending quotes a maker imported (book 1000, two equities on their own
// run of dates), verified by the checker through the kit's bulk review: each
// record read by the quote dialog in verify mode, the window built with
// every row, 确定, the verifies in one batch, the summary. It runs in a
// process of its own (this program with --verify), RUNS times on a fresh
// SQLite store, against the peer in the same run: "wssgq-host import" of
// ROWS other quotes (a workbook read, a dialog filled and a pending add with
// its audit row a row, in one batch). Prints min/median, our time over the
// peer's, and the phases of our last run.
// Goal: 1,000 rows under a second.
#include "../benchfigures.h"

#include <equity/GqhqSet.h>
#include <kit/bulkreview.h>
#include <kit/bulkreviewform.h>

#include <controls/modalseam.h>
#include <controls/widgetmsgbox.h>
#include <hostintf/msgbox.h>
#include <hostintf/transportscope.h>
#include <store/businessstore.h>
#include <storetransport/storetransport.h>
#include <values/datetime.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <xlsxwriter.h>

#include <cstdio>

namespace {

const char *const kCodes[] = {"GQ0001", "GQ0002"};

TDateTime dayOf(int first, int i)
{
    return EncodeDate(first, 1, 1) + i / 2;
}

bool writeWorkbook(const QString &path, int rows, int firstYear)
{
    lxw_workbook *book = workbook_new(path.toUtf8().constData());
    lxw_worksheet *sheet = workbook_add_worksheet(book, nullptr);
    const char *titles[] = {"账套编号", "股权代码", "行情日期", "行情价格"};
    for (int c = 0; c < 4; ++c)
        worksheet_write_string(sheet, 0, lxw_col_t(c), titles[c], nullptr);
    for (int i = 0; i < rows; ++i) {
        const lxw_row_t r = lxw_row_t(i + 1);
        worksheet_write_number(sheet, r, 0, 1000, nullptr);
        worksheet_write_string(sheet, r, 1, kCodes[i % 2], nullptr);
        worksheet_write_string(sheet, r, 2, qvDateToStr(dayOf(firstYear, i)).toUtf8().constData(), nullptr);
        worksheet_write_number(sheet, r, 3, 1.0 + (i % 1000) / 1000.0, nullptr);
    }
    return workbook_close(book) == LXW_NO_ERROR;
}

double runProcess(const QString &program, const QStringList &args, QByteArray *output = nullptr)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer t;
    t.start();
    p.start(program, args);
    p.waitForFinished(-1);
    const double seconds = t.nsecsElapsed() / 1e9;
    const QByteArray text = p.readAll();
    if (output)
        *output = text;
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::printf("  (%s: exit %d) %s\n", qPrintable(program), p.exitCode(), text.left(400).constData());
        return 1e9;
    }
    return seconds;
}

// The checker's side, in this process: every pending quote verified at once.
int verifyAll(const QString &db, int rows)
{
    QString error;
    const std::unique_ptr<BusinessStore> store = BusinessStore::open(db, &error);
    if (!store) {
        std::printf("%s\n", qPrintable(error));
        return 1;
    }
    StoreTransport transport(store.get());
    TransportScope scope(&transport);
    SetCurrentUserID(2);
    SetCurrentAccountBook(QStringLiteral("1000"));
    MsgBoxSeam::setRecording(true);

    QElapsedTimer clock;
    clock.start();
    const auto unit = ReviewUnitOf<TGqhqSetFrm>();
    QList<TReviewItem> items;
    for (int i = 0; i < rows; ++i) {
        const Variant key(QVector<Variant>{Variant(1000), Variant::fromDate(dayOf(2200, i)), Variant(QString::fromLatin1(kCodes[i % 2]))});
        items << TReviewItem{unit, key, 1, QString(), QString()};
    }
    double shown = 0;
    int windowRows = 0;
    ModalSeam::ScopedHandler seam([&](QDialog *d) {
        auto *window = qobject_cast<TBulkReviewForm *>(d);
        if (!window)
            return int(mrCancel);
        window->show();
        QCoreApplication::processEvents();
        windowRows = window->Rows->topLevelItemCount();
        shown = clock.nsecsElapsed() / 1e6;
        return int(mrOk);
    });
    const bool sent = RunBulkReview(TReviewAction::Verify, items);
    const double total = clock.nsecsElapsed() / 1e6;
    const QString summary = MsgBoxSeam::last().text;
    std::printf("  window of %d rows shown after %.0f ms; verified and summed up after %.0f ms: %s\n", windowRows, shown,
                total, qPrintable(summary.left(40)));
    return sent && summary == QStringLiteral("共%1条，成功%1条").arg(rows) ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 3 && QByteArray(argv[1]) == "--verify") {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication app(argc, argv);
        return verifyAll(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toInt());
    }
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? QByteArray(argv[1]).toInt() : 1000;
    const int runs = argc > 2 ? QByteArray(argv[2]).toInt() : 5;
    QTemporaryDir dir;
    const QString pending = dir.filePath("pending.xlsx"), others = dir.filePath("others.xlsx");
    if (!writeWorkbook(pending, rows, 2200) || !writeWorkbook(others, rows, 2300))
        return 1;
    const QString host = QStringLiteral(WSSGQ_HOST_EXE);
    // A store with the maker's pending quotes, made once, copied for every run.
    const QString templateDb = dir.filePath("template.db");
    if (runProcess(host, {"--db", templateDb, "init", "--demo"}) > 1e8
        || runProcess(host, {"--db", templateDb, "--user", "1", "import", "--category", "1106", pending, "--verify", "1"}) > 1e8)
        return 1;
    Figures ours, peer;
    QByteArray phases;
    for (int r = 0; r < runs; ++r) {
        const QString db = dir.filePath(QStringLiteral("store%1.db").arg(r));
        QFile::copy(templateDb, db);
        ours.add(runProcess(QCoreApplication::applicationFilePath(), {"--verify", db, QString::number(rows)}, &phases));
        peer.add(runProcess(host, {"--db", db, "--user", "1", "import", "--category", "1106", others, "--verify", "1"}));
    }
    std::printf("bulk verify, %d pending quotes, %d runs, SQLite (goal < 1 s)\n", rows, runs);
    std::printf("  %-36s min %7.3f s  median %7.3f s\n", "bulk review (process)", ours.min(), ours.median());
    std::printf("  %-36s min %7.3f s  median %7.3f s   ours/this %5.2f (median %5.2f)\n", "wssgq-host import (same rows)",
                peer.min(), peer.median(), ours.min() / peer.min(), ours.median() / peer.median());
    std::printf("%s", phases.constData());
    return 0;
}
