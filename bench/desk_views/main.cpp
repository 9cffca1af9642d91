// bench_desk_views [ROWS [HISTORY [RUNS]]]
// 待复核 and 修改历史, from the host's answer to the grid drawn:
//  1. ROWS (10,000) pending changes loaded into the 待复核 frame, against
//     the same number of quotes, with the same keys, loaded into the equity
//     quote list frame (the category list every day's work goes through);
//  2. HISTORY (1,000) changes of one record read into the history window and
//     drawn, against the parse of the same answer alone, which any load pays.
// Each answer comes from a transport of its own in this process, so only the
// client's work is timed. Prints min/median of RUNS (5) runs and the ratios.
// Goals: both under one second.
#include "../benchfigures.h"
#include <equity/qvGqhqForm.h>
#include <framework/dbgrid.h>
#include <hostintf/dllinterface.h>
#include <hostintf/msgbox.h>
#include <hostintf/transportscope.h>
#include <kit/categoryframe.h>
#include <kit/historywindow.h>
#include <recordset/recordset.h>
#include <shell/categoryregistry.h>
#include <shell/pendingframe.h>
#include <values/datetime.h>

#include <QApplication>
#include <QHash>

#include <cstdio>

namespace {

// Answers each method with its text; every other call fails as unknown.
class FixedTransport : public IBusinessTransport
{
public:
    // Keyed by method name alone. The request parameters are ignored, so a query's dates and codes
    // never narrow what comes back.
    QHash<QString, QString> answers;
    int call(const QString &method, const QString &, QString &result, QString &error) override
    {
        const auto it = answers.constFind(method);
        // An unknown method fails with -1 and leaves result as the caller passed it; only error is
        // written.
        if (it == answers.constEnd()) {
            error = QStringLiteral("未知的业务方法：") + method;
            return -1;
        }
        result = *it;
        return 0;
    }
};

// Pads to at least six digits, so 42 gives GQ000042. Every i has its own code, which keeps the
// rows' keys distinct even where book and date repeat.
QString code(int i)
{
    return QStringLiteral("GQ%1").arg(i, 6, 10, QLatin1Char('0'));
}

QString pendingXml(int rows)
{
    // Field order matters: appendRow below passes its values by position. The upper-case L_ZTBH
    // and VC_ZQDM at the end repeat the values of l_ztbh and vc_code.
    auto rs = Recordset::create({
        {QStringLiteral("l_ywlb"), ftInteger}, {QStringLiteral("l_ztbh"), ftInteger},
        {QStringLiteral("vc_ztmc"), ftVarWChar, 50}, {QStringLiteral("vc_code"), ftVarWChar, 20},
        {QStringLiteral("vc_name"), ftVarWChar, 100}, {QStringLiteral("vc_kind"), ftVarWChar, 4},
        {QStringLiteral("vc_makers"), ftVarWChar, 100}, {QStringLiteral("vc_maker_ids"), ftVarWChar, 50},
        {QStringLiteral("vc_time"), ftVarWChar, 19}, {QStringLiteral("vc_changes"), ftVarWChar, 400},
        {QStringLiteral("l_kfh"), ftInteger}, {QStringLiteral("vc_xgxh"), ftVarWChar, 40},
        {QStringLiteral("l_xgbz"), ftInteger}, {QStringLiteral("L_ZTBH"), ftInteger},
        {QStringLiteral("D_HQRQ"), ftDate}, {QStringLiteral("VC_ZQDM"), ftVarWChar, 20},
        {QStringLiteral("L_BH"), ftInteger},
    });
    const TDateTime start = EncodeDate(2019, 1, 1);
    for (int i = 0; i < rows; ++i) {
        // Row 1234 falls in book 1034 (1234 % 50 = 34), on day start + 234, with code GQ001234.
        // l_kfh is 0 on every third row and 1 on the others. vc_xgxh is i in hex padded to 40
        // characters, so it fills its column and differs on each row.
        rs->appendRow({1106, 1000 + i % 50, QStringLiteral("账套%1").arg(i % 50), code(i),
                       QStringLiteral("未上市股权%1号").arg(i % 5000), QStringLiteral("修改"), QStringLiteral("制单人"),
                       QStringLiteral("7"), QStringLiteral("2019-12-27 10:%1:00").arg(i % 60, 2, 10, QLatin1Char('0')),
                       QStringLiteral("行情价格 1.25 → 1.%1").arg(i % 100, 2, 10, QLatin1Char('0')), i % 3 ? 1 : 0,
                       QStringLiteral("%1").arg(i, 40, 16, QLatin1Char('0')), 2, 1000 + i % 50,
                       Variant::fromDate(start + i % 1000), code(i), Variant::null()});
    }
    return recordsetToXml(*rs);
}

QString quoteXml(int rows)
{
    auto rs = Recordset::create({
        {QStringLiteral("L_ZTBH"), ftInteger}, {QStringLiteral("VC_ZQDM"), ftVarWChar, 20},
        {QStringLiteral("VC_ZQJC"), ftVarWChar, 100}, {QStringLiteral("D_HQRQ"), ftDate},
        {QStringLiteral("EN_HQJG"), ftNumeric, 0, 24, 8}, {QStringLiteral("L_XGBZ"), ftInteger},
        {QStringLiteral("VC_MAKER"), ftVarWChar, 20}, {QStringLiteral("VC_FHR"), ftVarWChar, 20},
    });
    // The same start day and the same i % 50, i % 1000 and code(i) as in pendingXml, so row i has
    // one book, date and code in both lists. Change them together, or the two loads no longer
    // compare like with like.
    const TDateTime start = EncodeDate(2019, 1, 1);
    for (int i = 0; i < rows; ++i)
        rs->appendRow({1000 + i % 50, code(i), QStringLiteral("未上市股权%1号").arg(i % 5000),
                       Variant::fromDate(start + i % 1000), Variant::fromDecimal(QStringLiteral("1.%1").arg(i % 100)), 2,
                       "7", Variant::null()});
    return recordsetToXml(*rs);
}

QString historyXml(int rows)
{
    auto rs = Recordset::create({
        {QStringLiteral("vc_time"), ftVarWChar, 19}, {QStringLiteral("l_user"), ftInteger},
        {QStringLiteral("vc_user"), ftVarWChar, 20}, {QStringLiteral("vc_action"), ftVarWChar, 4},
        {QStringLiteral("vc_changes"), ftVarWChar, 2000}, {QStringLiteral("vc_verifier"), ftVarWChar, 20},
        {QStringLiteral("vc_verify_time"), ftVarWChar, 19},
    });
    // arg replaces every %1 in the text, so row 7 reads 4.07 on the first line and 3.07 on the
    // second. The line break gives each history row two changed values to draw.
    for (int i = 0; i < rows; ++i)
        rs->appendRow({QStringLiteral("2019-12-27 10:%1:00").arg(i % 60, 2, 10, QLatin1Char('0')), 7,
                       QStringLiteral("制单人"), QStringLiteral("修改"),
                       QStringLiteral("浮息利率 2025-01-05 4.20 → 4.%1\n票面利率 3.10 → 3.%1").arg(i % 100, 2, 10, QLatin1Char('0')),
                       QStringLiteral("复核人"), QStringLiteral("2019-12-27 11:00:00")});
    return recordsetToXml(*rs);
}

// A frame's list loaded and drawn.
double loadMs(TBaseListFrame *frame)
{
    // repaint paints at once, where update would only queue the paint and leave it outside the
    // timing. Qt skips repaint on a hidden widget, so the frame has to be shown before this is
    // called.
    return milliseconds([&] {
        frame->RefreshList();
        frame->DBGridEh1->viewport()->repaint();
    });
}

} // namespace

int main(int argc, char **argv)
{
    // Has to happen before QApplication is constructed, which is when Qt picks its platform. A
    // value already set in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    MsgBoxSeam::setRecording(true);
    // Text that is not a number turns into 0 here, not into the default.
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10000;
    const int history = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 1000;
    const int runs = argc > 3 ? QString::fromLocal8Bit(argv[3]).toInt() : 5;

    // Declared before the scope that takes its address, so it is destroyed after it. The answers
    // can still be filled in below, since no call is made until the frames load.
    FixedTransport transport;
    TransportScope scope(&transport);
    transport.answers.insert(QStringLiteral("Wssgq_PendingList"), pendingXml(rows));
    transport.answers.insert(QStringLiteral("Gqhq_list"), quoteXml(rows));
    // Kept in a variable because the parse timed alone must read the very text the history window
    // is answered with.
    const QString historyText = historyXml(history);
    transport.answers.insert(QStringLiteral("Wssgq_History"), historyText);

    QWidget owner;
    owner.resize(1000, 600);
    TCategoryRegistry registry;
    // 1106 is also the l_ywlb of every row pendingXml makes.
    registry.Add({.Ywlb = 1106, .Caption = QStringLiteral("股权行情"), .Frame = qvGqhqForm::Create});
    auto *desk = new TPendingFrame(&owner, registry, [](int) { return nullptr; }, [](QString &xml) {
        xml = QStringLiteral("<param FundID=\"\" ywlb=\"\" maker=\"\" begin=\"\" end=\"\"/>");
        return true;
    });
    desk->setGeometry(owner.rect());
    // The request names book 1000 and the year 2019, yet all the rows come back, from 50 books and
    // up to 1000 days, because the transport does not read it.
    TBaseListFrame *quotes = qvGqhqForm::Create(&owner, 1106, 1, [](QString &xml) {
        xml = QStringLiteral("<param FundID=\"1000\" ztbh=\"1000\" begin=\"20190101\" end=\"20191231\" gqdm=\"\" gqmc=\"\" Verify=\"1\"/>");
        return true;
    });
    quotes->setGeometry(owner.rect());
    owner.show();
    // Handles the events of the first show now, so the first timed run does not pay for them.
    QCoreApplication::processEvents();

    Figures deskLoad, quoteLoad, historyLoad, historyParse;
    int deskRows = 0, quoteRows = 0, historyRows = 0;
    for (int r = 0; r < runs; ++r) {
        // Both frames fill the same rectangle of owner, so one is hidden while the other is timed.
        // Showing and hiding stay outside the timing.
        desk->show();
        quotes->hide();
        deskLoad.add(loadMs(desk));
        deskRows = desk->DataSet()->RecordCount();
        desk->hide();
        quotes->show();
        quoteLoad.add(loadMs(quotes));
        quoteRows = quotes->DataSet()->RecordCount();

        // A new window each run, so no run finds rows left by the one before. Its construction is
        // not timed, but its first show is.
        THistoryWindow window;
        historyLoad.add(milliseconds([&] {
            window.LoadHistory(1106, QStringLiteral("<Param ztbh=\"1000\" hqrq=\"20191227\" zqdm=\"GQ000001\"/>"),
                               QStringLiteral("股权行情"));
            window.show();
            window.DBGridEh1->viewport()->repaint();
        }));
        historyRows = window.ADODataSet1->RecordCount();
        window.hide();
        // The parsed recordset is dropped inside the lambda, so freeing it counts in the peer's
        // time as well.
        historyParse.add(milliseconds([&] { recordsetFromXml(historyText); }));
    }

    std::printf("待复核 load of %d pending rows (answered %d): min %.1f ms, median %.1f ms\n", rows, deskRows,
                deskLoad.min(), deskLoad.median());
    std::printf("peer: quote list frame load of %d quotes (answered %d): min %.1f ms, median %.1f ms\n", rows,
                quoteRows, quoteLoad.min(), quoteLoad.median());
    // Medians, so one slow run hardly moves the ratio: 60 ms against 40 ms prints 1.50.
    std::printf("ratio 待复核 / quote list (median): %.2f\n", deskLoad.median() / quoteLoad.median());
    std::printf("修改历史 of %d changes (answered %d), read and drawn: min %.1f ms, median %.1f ms\n", history,
                historyRows, historyLoad.min(), historyLoad.median());
    std::printf("peer: parse of the same answer alone: min %.1f ms, median %.1f ms; ratio (median) %.2f\n",
                historyParse.min(), historyParse.median(), historyLoad.median() / historyParse.median());
    // The row counts guard against a fast but empty load: 0 rows drawn in 2 ms is NOT met. They
    // come from the last run. The quote list is only a peer, so neither its time nor its count
    // decides the exit code.
    const bool met = deskLoad.median() < 1000 && historyLoad.median() < 1000 && deskRows == rows && historyRows == history;
    std::printf("goals (each under 1 s, every row answered): %s\n", met ? "met" : "NOT met");
    return met ? 0 : 1;
}
