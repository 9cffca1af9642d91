// 行情走势 of the equity and the debt quote windows against a scripted host:
// the request, the series and axes drawn from the answer, a point's tip,
// the PNG export, the failures and the command's enable rule.
#include <debt/qvZqhqForm.h>
#include <equity/qvGqhqForm.h>
#include <kinds/quotechart.h>

#include <controls/filedialogseam.h>
#include <controls/modalseam.h>
#include <hostintf/msgbox.h>
#include <support/framedriver.h>
#include <support/msgboxrecording.h>
#include <support/scriptedhost.h>
#include <values/datetime.h>

#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QDateTimeAxis>
#include <QImage>
#include <QLabel>
#include <QLineSeries>
#include <QMenu>
#include <QPushButton>
#include <QScatterSeries>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolTip>
#include <QtTest>

#include <functional>

namespace {

// The begin and end here are what the chart request and the date axis are later checked against.
// The quotes in the tests all fall inside this December, so changing the range means changing
// those expectations.
const QString kDoc = QStringLiteral("<param FundID=\"1000\" ztbh=\"1000\" begin=\"20191201\" end=\"20191231\" gqdm=\"\""
                                    " gqmc=\"\" Verify=\"1\" showzddrhq=\"1\" showsghq=\"1\"/>");

// One list row whose vc_zqdm is the given code, the value the chart request must name as zqdm. Its
// own price, 1.5, is in none of the series, so a chart drawn from the list row would not match.
QString listRows(const QString &code)
{
    return ScriptedTransport::recordsetXml(
        {{QStringLiteral("L_ZTBH"), ftInteger},
         {QStringLiteral("vc_zqdm"), ftVarWChar, 20},
         {QStringLiteral("vc_zqjc"), ftVarWChar, 100},
         {QStringLiteral("d_hqrq"), ftDate},
         {QStringLiteral("EN_HQJG"), ftNumeric, 0, 24, 8},
         {QStringLiteral("l_xgbz"), ftInteger},
         {QStringLiteral("l_hqly"), ftInteger},
         {QStringLiteral("vc_kxd"), ftVarWChar, 10}},
        {{1000, code, "甲公司", Variant::fromDate(EncodeDate(2019, 12, 27)), Variant::fromDecimal(QStringLiteral("1.5")),
          0, 0, ""}});
}

// One scripted quote. The price is kept as text so that its digits reach the recordset unrounded,
// and must be plain ASCII because it is read as Latin-1; state and maker are read as UTF-8. A
// source of 1 marks an automatic quote, 0 a hand-entered one.
struct Quote
{
    int day;  // of December 2019
    const char *price;
    const char *state;
    int source;
    const char *maker;
};

// Turns quotes into the answer of Wssgq_QuoteSeries. An empty list still gives all five fields
// with no rows, which the chart must treat as an empty range and not as a malformed answer.
QString seriesRows(const QList<Quote> &quotes)
{
    QVector<QVector<Variant>> rows;
    for (const Quote &q : quotes)
        rows.append({Variant::fromDate(EncodeDate(2019, 12, q.day)), Variant::fromDecimal(QString::fromLatin1(q.price)),
                     QString::fromUtf8(q.state), q.source, QString::fromUtf8(q.maker)});
    return ScriptedTransport::recordsetXml({{QStringLiteral("d_hqrq"), ftDate},
                                            {QStringLiteral("en_hqjg"), ftNumeric, 0, 24, 8},
                                            {QStringLiteral("vc_state"), ftVarWChar, 10},
                                            {QStringLiteral("l_hqly"), ftInteger},
                                            {QStringLiteral("vc_maker"), ftVarWChar, 40}},
                                           rows);
}

// Hand-entered quotes verified and pending (a pending edit beside its
// verified row on the 3rd), and automatic ones of both states.
const QList<Quote> kMixed = {
    {2, "1.10", "已复核", 0, "张三"},       {3, "1.20", "已复核", 0, "张三"},
    {3, "1.25", "待复核", 0, "李四"},       {4, "1.15", "已复核", 1, "系统"},
    {5, "12345678.12345678", "待复核", 0, "李四"}, {6, "1.18", "待复核", 1, "系统"},
};

// The scripted host with a quote list of one row and the series answered.
struct ChartHost : ScriptedHost
{
    // Both list methods get the same row, so one host serves the equity and the debt frame alike.
    // Tests that need another series answer pass it here or replace it before the command runs.
    explicit ChartHost(const QString &series = seriesRows(kMixed), const QString &code = QStringLiteral("GQ0001"))
    {
        for (const char *m : {"Gqhq_list", "Zqhq_list"})
            transport.answer(QString::fromLatin1(m), listRows(code));
        transport.answer(QStringLiteral("Wssgq_QuoteSeries"), series);
    }
};

// 11106 gives the debt frame; any other number gives the equity one. Both come back as their
// common base, which carries acChart.
THqListFrame *makeFrame(QWidget *owner, int ywlb)
{
    if (ywlb == 11106)
        return FrameDriver::Make<TZqhqForm>(qvZqhqForm::Create, owner, ywlb, 1, kDoc);
    return FrameDriver::Make<TgqhqForm>(qvGqhqForm::Create, owner, ywlb, 1, kDoc);
}

// Runs 行情走势 on the frame's current row with look given the window the
// modal seam receives; answers the windows shown.
int runChart(THqListFrame *frame, const std::function<void(TQuoteChartForm *)> &look = {})
{
    // The form belongs to the command and is to be used within look alone. The handler cancels it
    // afterwards, so Execute returns and the count can be read.
    ModalSeam::ScopedHandler seam([&](QDialog *d) {
        auto *form = qobject_cast<TQuoteChartForm *>(d);
        // An unexpected dialog marks the test as failed but is still cancelled; otherwise Execute
        // would have no result to go on with.
        if (!form) {
            QTest::qFail("the window shown is not the chart", __FILE__, __LINE__);
            return int(mrCancel);
        }
        if (look)
            look(form);
        return int(mrCancel);
    });
    frame->acChart->Execute();
    // Zero means the command ended without a window, which is what the failure tests and the
    // disabled command expect.
    return seam.calls();
}

// The chart window over an answer, as 行情走势 shows it, handed to look.
void withChart(const QString &series, const std::function<void(TQuoteChartForm *)> &look)
{
    // The host is declared before the owner and so is destroyed after it: the frame has its
    // transport for as long as it lives.
    ChartHost host(series);
    QWidget owner;
    THqListFrame *frame = makeFrame(&owner, 11106);
    frame->RefreshList();
    // A failing check inside look leaves just that lambda. The window is still cancelled and this
    // count is still compared.
    QCOMPARE(runChart(frame, look), 1);
}

// Gives null when no series bears the name, so callers verify the pointer before using it.
QXYSeries *seriesNamed(TQuoteChartForm *form, const QString &name)
{
    for (QXYSeries *s : form->Series())
        if (s->name() == name)
            return s;
    return nullptr;
}

} // namespace

class tst_QuoteChart : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test and every data row. A handler, a prepared file name or a cancel left
    // by one row would otherwise decide the next one, and the count of file dialogs asked would
    // not start from zero.
    void init()
    {
        ModalSeam::clearHandler();
        FileDialogSeam::clear();
    }

    // QtTest pairs a test with its table by the _data suffix, so renaming one slot means renaming
    // its partner.
    void requestNamesTheRowsInstrumentBookAndTheFiltersRange_data();
    void requestNamesTheRowsInstrumentBookAndTheFiltersRange();
    void seriesFollowEachQuotesStateAndSource_data();
    void seriesFollowEachQuotesStateAndSource();
    void axesReadDatesAndPricesAsTheGridShowsThem_data();
    void axesReadDatesAndPricesAsTheGridShowsThem();
    void hoveringAPointTipsItsDatePriceStateAndMaker_data();
    void hoveringAPointTipsItsDatePriceStateAndMaker();
    void exportWritesThePngTheUserNamed_data();
    void exportWritesThePngTheUserNamed();
    void noQuoteInRangeSaysSoInPlaceOfTheChart();
    void unreadableOrFailedAnswersShowNoWindow_data();
    void unreadableOrFailedAnswersShowNoWindow();
    void chartCommandNeedsACurrentRow_data();
    void chartCommandNeedsACurrentRow();
};

// The filter writes its dates as 20191201, while the request is expected to send 2019-12-01, so
// the range has to be reformatted and not copied through.
void tst_QuoteChart::requestNamesTheRowsInstrumentBookAndTheFiltersRange_data()
{
    QTest::addColumn<int>("ywlb");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("expected");

    QTest::newRow("equity quotes")
        << 1106 << "GQ0001"
        << "<param ywlb=\"1106\" ztbh=\"1000\" zqdm=\"GQ0001\" begin=\"2019-12-01\" end=\"2019-12-31\"/>";
    QTest::newRow("debt quotes")
        << 11106 << "ZQ0001"
        << "<param ywlb=\"11106\" ztbh=\"1000\" zqdm=\"ZQ0001\" begin=\"2019-12-01\" end=\"2019-12-31\"/>";
    // Covers all four characters at once: A"<B>& becomes A&quot;&lt;B&gt;&amp;. An ampersand
    // escaped after the others would spoil their entities, giving &amp;quot; and the like.
    QTest::newRow("a code with a quote and angles is escaped")
        << 1106 << "A\"<B>&"
        << "<param ywlb=\"1106\" ztbh=\"1000\" zqdm=\"A&quot;&lt;B&gt;&amp;\" begin=\"2019-12-01\" end=\"2019-12-31\"/>";
}

void tst_QuoteChart::requestNamesTheRowsInstrumentBookAndTheFiltersRange()
{
    QFETCH(int, ywlb);
    QFETCH(QString, code);
    QFETCH(QString, expected);
    ChartHost host(seriesRows(kMixed), code);
    QWidget owner;
    THqListFrame *frame = makeFrame(&owner, ywlb);
    frame->RefreshList();
    QCOMPARE(runChart(frame), 1);
    QCOMPARE(host.transport.lastParams(QStringLiteral("Wssgq_QuoteSeries")), expected);
}

// The six quotes of kMixed split by state and source into 2 + 2 + 1 + 1 points, and each row here
// claims one of the four groups.
void tst_QuoteChart::seriesFollowEachQuotesStateAndSource_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("line");
    QTest::addColumn<QList<int>>("days");
    QTest::addColumn<QStringList>("prices");

    QTest::newRow("verified hand-entered quotes are a line") << "已复核" << true << QList<int>{2, 3}
                                                            << QStringList{"1.10", "1.20"};
    // The 3rd has two quotes: 1.20 belongs to the verified line and 1.25 to this series, so
    // neither replaces the other.
    QTest::newRow("pending ones are hollow points, the edit beside its verified row")
        << "待复核" << false << QList<int>{3, 5} << QStringList{"1.25", "12345678.12345678"};
    QTest::newRow("automatic quotes a line of their own") << "自动导入行情" << true << QList<int>{4}
                                                          << QStringList{"1.15"};
    QTest::newRow("pending automatic ones hollow points of their own")
        << "自动导入行情（待复核）" << false << QList<int>{6} << QStringList{"1.18"};
}

void tst_QuoteChart::seriesFollowEachQuotesStateAndSource()
{
    QFETCH(QString, name);
    QFETCH(bool, line);
    QFETCH(QList<int>, days);
    QFETCH(QStringList, prices);
    withChart(seriesRows(kMixed), [&](TQuoteChartForm *form) {
        // The number is checked as well as the names, so an additional series would be noticed
        // even though each row looks at one.
        QCOMPARE(form->Series().size(), 4);
        QXYSeries *series = seriesNamed(form, name);
        QVERIFY2(series, qPrintable(name));
        // The comparison works both ways: a line must be a QLineSeries and pending points must not
        // be one. No brush is what makes the points hollow.
        QCOMPARE(qobject_cast<QLineSeries *>(series) != nullptr, line);
        if (!line) {
            QVERIFY(qobject_cast<QScatterSeries *>(series));
            QCOMPARE(series->brush().style(), Qt::NoBrush);
        }
        // A mismatch returns here, which keeps the at(i) calls below within the series.
        QCOMPARE(series->count(), days.size());
        for (int i = 0; i < days.size(); ++i) {
            const QDate date(2019, 12, days[i]);
            // Each x is local midnight in milliseconds since the epoch. The value is about 1.6e12,
            // far below 2^53, so the double holds it exactly and the cast back loses nothing.
            QCOMPARE(qint64(series->at(i).x()), date.startOfDay().toMSecsSinceEpoch());
            QCOMPARE(series->at(i).y(), prices[i].toDouble());
            // The point keeps the exact price the store answered.
            QCOMPARE(form->PointsOf(series).at(i).Price, Variant::fromDecimal(prices[i]));
        }
    });
}

void tst_QuoteChart::axesReadDatesAndPricesAsTheGridShowsThem_data()
{
    QTest::addColumn<QString>("series");
    QTest::addColumn<QStringList>("labels");

    // The labels step by 50. The top price, 1250, lies on a step, so the axis goes on to 1,300;
    // below 1000.5 it passes 1,000 and starts at 950. No price then sits on the frame of the
    // chart.
    QTest::newRow("thousands separated as the grid, a step beyond prices on the edge")
        << seriesRows({{2, "1000.5", "已复核", 0, "张三"}, {9, "1250", "已复核", 0, "张三"}})
        << QStringList{"950", "1,000", "1,050", "1,100", "1,150", "1,200", "1,250", "1,300"};
    // The prices are 0.0000001 apart and the labels step by 0.00000002. Trailing zeros are
    // dropped, hence 0.0001235 between two eight-decimal labels, and any rounding noise from
    // adding steps in binary would show here. The two prices are of different states, so the axis
    // must span both series.
    QTest::newRow("eight decimals, exact")
        << seriesRows({{2, "0.00012345", "已复核", 0, "张三"}, {9, "0.00012355", "待复核", 0, "张三"}})
        << QStringList{"0.00012344", "0.00012346", "0.00012348", "0.0001235", "0.00012352", "0.00012354",
                       "0.00012356"};
    // With a single price the span is zero and gives no step to divide by. The expected band runs
    // three steps of 0.05 to either side of 2, from 1.85 to 2.15.
    QTest::newRow("one price gets a band around it")
        << seriesRows({{2, "2", "已复核", 0, "张三"}})
        << QStringList{"1.85", "1.9", "1.95", "2", "2.05", "2.1", "2.15"};
}

void tst_QuoteChart::axesReadDatesAndPricesAsTheGridShowsThem()
{
    QFETCH(QString, series);
    QFETCH(QStringList, labels);
    withChart(series, [&](TQuoteChartForm *form) {
        const auto dates = form->Chart()->axes(Qt::Horizontal);
        QCOMPARE(dates.size(), 1);
        auto *dateAxis = qobject_cast<QDateTimeAxis *>(dates.first());
        QVERIFY(dateAxis);
        QCOMPARE(dateAxis->format(), QStringLiteral("yyyy-MM-dd"));
        // The filter's range, its 30 days in six ticks of five.
        QCOMPARE(dateAxis->min(), QDate(2019, 12, 1).startOfDay());
        QCOMPARE(dateAxis->max(), QDate(2019, 12, 31).startOfDay());
        // Both ends carry a tick, so six steps need seven: 1, 6, 11, 16, 21, 26 and 31 December.
        QCOMPARE(dateAxis->tickCount(), 7);
        const auto prices = form->Chart()->axes(Qt::Vertical);
        QCOMPARE(prices.size(), 1);
        // A category axis takes its labels as text, which is what lets them read as the grid's
        // prices do. The list is compared in order, from the lowest label up.
        auto *priceAxis = qobject_cast<QCategoryAxis *>(prices.first());
        QVERIFY(priceAxis);
        QCOMPARE(priceAxis->categoriesLabels(), labels);
        for (QXYSeries *s : form->Series())
            QCOMPARE(s->attachedAxes().size(), 2);
    });
}

void tst_QuoteChart::hoveringAPointTipsItsDatePriceStateAndMaker_data()
{
    QTest::addColumn<QString>("series");
    QTest::addColumn<int>("day");
    QTest::addColumn<double>("y");
    QTest::addColumn<QString>("tip");

    QTest::newRow("a verified quote") << "已复核" << 2 << 1.1
                                      << "行情日期：2019-12-02\n行情价格：1.1\n状态：已复核\n制单人：张三";
    // The position is one hour before the 3rd, so 23 hours after the quote of the 2nd. The tip
    // must choose the nearer quote and give its own price, 1.2, not the 1.19 under the mouse.
    QTest::newRow("on the line nearer the second quote")
        << "已复核" << 3 << 1.19 << "行情日期：2019-12-03\n行情价格：1.2\n状态：已复核\n制单人：张三";
    // The tip must come from the stored decimal with thousands separated. Formatting the plotted y
    // instead would depend on how a double rounds at sixteen digits.
    QTest::newRow("a pending price as written, not as its double")
        << "待复核" << 5 << 12345678.12345678
        << "行情日期：2019-12-05\n行情价格：12,345,678.12345678\n状态：待复核\n制单人：李四";
    // The state line says just 待复核; the automatic origin gets a last line of its own, which the
    // hand-entered quotes do not have.
    QTest::newRow("an automatic quote says so")
        << "自动导入行情（待复核）" << 6 << 1.18
        << "行情日期：2019-12-06\n行情价格：1.18\n状态：待复核\n制单人：系统\n自动导入行情";
}

void tst_QuoteChart::hoveringAPointTipsItsDatePriceStateAndMaker()
{
    QFETCH(QString, series);
    QFETCH(int, day);
    QFETCH(double, y);
    QFETCH(QString, tip);
    withChart(seriesRows(kMixed), [&](TQuoteChartForm *form) {
        QXYSeries *s = seriesNamed(form, series);
        QVERIFY(s);
        // A position just before the day's quote, as the mouse gives it.
        const QPointF at(double(QDate(2019, 12, day).startOfDay().toMSecsSinceEpoch()) - 3.6e6, y);
        // The signal is emitted directly, with true for entering the series, so the test needs no
        // real mouse movement.
        emit s->hovered(at, true);
        QCOMPARE(QToolTip::text(), tip);
    });
}

void tst_QuoteChart::exportWritesThePngTheUserNamed_data()
{
    // The answer doubles as the switch between cancelling and naming a file. An empty written
    // expects an untouched folder, and an empty message expects no message box.
    QTest::addColumn<QString>("answer");  // relative to a fresh folder; empty: cancelled
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("message");

    QTest::newRow("a name without suffix gets .png") << "走势" << "走势.png" << "已导出到文件：%1";
    QTest::newRow("a name with suffix") << "chart.png" << "chart.png" << "已导出到文件：%1";
    // The failure message names the path the user gave, and the missing folder must not be created
    // on the way.
    QTest::newRow("a folder that does not exist") << "missing/chart.png" << "" << "导出失败：无法写入文件『%1』";
    QTest::newRow("cancelled") << "" << "" << "";
}

void tst_QuoteChart::exportWritesThePngTheUserNamed()
{
    QFETCH(QString, answer);
    QFETCH(QString, written);
    QFETCH(QString, message);
    // A fresh folder for each row, removed at the end of the test, so the listing below shows what
    // this export alone did.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    MsgBoxSeam::ScopedRecording boxes;
    // The dialog's answer has to be in place before the window opens, since the click happens
    // inside the modal handler.
    if (answer.isEmpty())
        FileDialogSeam::setNextCancel();
    else
        FileDialogSeam::setNextFileName(dir.filePath(answer));
    withChart(seriesRows(kMixed), [&](TQuoteChartForm *form) {
        form->btnExport->click();
        // Exactly one file dialog, also when it is cancelled or the write fails: the user is not
        // asked again.
        QCOMPARE(FileDialogSeam::asked(), 1);
        QCOMPARE(FileDialogSeam::lastFilter(), QStringLiteral("PNG图片|*.png"));
        if (written.isEmpty()) {
            QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
        } else {
            QImage image;
            // The format is named, so the file's content must be PNG whatever its name suggests.
            QVERIFY(image.load(dir.filePath(written), "PNG"));
            QCOMPARE(image.size(), form->ChartView->size());
            // The verified line is drawn in it, not a blank page.
            bool drawn = false;
            // Stops at the first pixel of exactly this colour. Blended edge pixels do not count,
            // so a change of the line's colour in the chart has to be repeated here.
            for (int y = 0; y < image.height() && !drawn; ++y)
                for (int x = 0; x < image.width() && !drawn; ++x)
                    drawn = image.pixelColor(x, y) == QColor(0x1f, 0x5f, 0xbf);
            QVERIFY(drawn);
        }
        if (message.isEmpty()) {
            QVERIFY(MsgBoxSeam::shown().isEmpty());
        } else {
            QCOMPARE(MsgBoxSeam::shown().size(), 1);
            // On success the message names the file as written, with any .png that was added: 走势
            // is reported as 走势.png. On failure nothing was written, so the name as answered is
            // used.
            const QString path = dir.filePath(written.isEmpty() ? answer : written);
            QCOMPARE(MsgBoxSeam::last().text, message.arg(QDir::toNativeSeparators(path)));
            QCOMPARE(MsgBoxSeam::last().caption, QStringLiteral("导出"));
        }
    });
}

void tst_QuoteChart::noQuoteInRangeSaysSoInPlaceOfTheChart()
{
    withChart(seriesRows({}), [](TQuoteChartForm *form) {
        // isVisible is true just while the window itself is up, so these checks have to run inside
        // the handler and not after the command returns.
        QVERIFY(form->lblEmpty->isVisible());
        QCOMPARE(form->lblEmpty->text(), QStringLiteral("所选区间内没有行情"));
        QVERIFY(!form->ChartView->isVisible());
        QVERIFY(!form->btnExport->isEnabled());
        QVERIFY(form->Series().isEmpty());
    });
}

// When fails is true, answer holds the host's error text; otherwise it is the reply itself. In
// either case one message and no window is expected.
void tst_QuoteChart::unreadableOrFailedAnswersShowNoWindow_data()
{
    QTest::addColumn<bool>("fails");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("message");

    QTest::newRow("the store refuses") << true << "没有查看该账套的权限" << "没有查看该账套的权限";
    QTest::newRow("no recordset") << false << "<nonsense/>" << "行情走势数据格式不正确";
    // There are no rows here, yet the missing vc_state must be reported: the fields are checked
    // before an empty answer may count as a range without quotes.
    QTest::newRow("no state field")
        << false
        << ScriptedTransport::recordsetXml({{QStringLiteral("d_hqrq"), ftDate}, {QStringLiteral("en_hqjg"), ftNumeric, 0, 24, 8}},
                                           {})
        << "行情走势数据格式不正确";
    // Rows are counted from 1, so the bad state is in 第2行. The good first row does not save the
    // answer; a partial chart is not shown.
    QTest::newRow("a state the chart does not know")
        << false << seriesRows({{2, "1.1", "已复核", 0, "张三"}, {3, "1.2", "已删除", 0, "张三"}})
        << "行情走势数据第2行的复核状态不正确";
    // l_hqly and vc_maker are left out as well, and the message is still about the null price, so
    // their absence is not what gets reported.
    QTest::newRow("a row without a price")
        << false
        << ScriptedTransport::recordsetXml({{QStringLiteral("d_hqrq"), ftDate},
                                            {QStringLiteral("en_hqjg"), ftNumeric, 0, 24, 8},
                                            {QStringLiteral("vc_state"), ftVarWChar, 10}},
                                           {{Variant::fromDate(EncodeDate(2019, 12, 2)), Variant::null(), "已复核"}})
        << "行情走势数据第1行的行情价格不是数字";
}

void tst_QuoteChart::unreadableOrFailedAnswersShowNoWindow()
{
    QFETCH(bool, fails);
    QFETCH(QString, answer);
    QFETCH(QString, message);
    ChartHost host;
    // Replaces the good series the host was built with. This has to come before the command runs,
    // as that is when the series is read.
    if (fails)
        host.transport.fail(QStringLiteral("Wssgq_QuoteSeries"), -1, answer);
    else
        host.transport.answer(QStringLiteral("Wssgq_QuoteSeries"), answer);
    MsgBoxSeam::ScopedRecording boxes;
    QWidget owner;
    THqListFrame *frame = makeFrame(&owner, 1106);
    frame->RefreshList();
    QCOMPARE(runChart(frame), 0);
    // Exactly one box: a failure must not be reported once by the read and again by the command.
    QCOMPARE(MsgBoxSeam::shown().size(), 1);
    QCOMPARE(MsgBoxSeam::last().text, message);
    QCOMPARE(MsgBoxSeam::last().caption, QStringLiteral("行情走势"));
    QCOMPARE(MsgBoxSeam::last().flags, int(MB_ICONSTOP));
}

void tst_QuoteChart::chartCommandNeedsACurrentRow_data()
{
    QTest::addColumn<int>("ywlb");
    QTest::addColumn<QString>("list");  // empty: never loaded
    QTest::addColumn<bool>("enabled");

    // A list that has been loaded with its fields but no rows, as distinct from the empty string,
    // for which the test never refreshes the frame.
    const QString none = ScriptedTransport::recordsetXml({{QStringLiteral("L_ZTBH"), ftInteger},
                                                          {QStringLiteral("vc_zqdm"), ftVarWChar, 20}},
                                                         {});
    QTest::newRow("equity: nothing loaded") << 1106 << QString() << false;
    QTest::newRow("equity: an empty list") << 1106 << none << false;
    QTest::newRow("equity: a row") << 1106 << listRows(QStringLiteral("GQ0001")) << true;
    QTest::newRow("debt: an empty list") << 11106 << none << false;
    QTest::newRow("debt: a row") << 11106 << listRows(QStringLiteral("ZQ0001")) << true;
}

void tst_QuoteChart::chartCommandNeedsACurrentRow()
{
    QFETCH(int, ywlb);
    QFETCH(QString, list);
    QFETCH(bool, enabled);
    ChartHost host;
    // Both list methods are replaced, so the row applies to whichever frame ywlb selects. For the
    // never-loaded case the blank answer goes unused.
    for (const char *m : {"Gqhq_list", "Zqhq_list"})
        host.transport.answer(QString::fromLatin1(m), list);
    QWidget owner;
    THqListFrame *frame = makeFrame(&owner, ywlb);
    if (!list.isEmpty())
        frame->RefreshList();
    // Runs the enable rule now, so the state read next belongs to the list as it stands.
    frame->acChart->Update();
    QCOMPARE(frame->acChart->isEnabled(), enabled);
    // On the frame's toolbar and in its context menu, both the one command.
    QVERIFY(frame->ToolBar1->actions().contains(frame->acChart));
    QVERIFY(frame->PopupMenu1->actions().contains(frame->acChart));
    // The command is executed even when disabled: it must then do nothing.
    QCOMPARE(runChart(frame), enabled ? 1 : 0);
    // Counting requests as well as windows catches a disabled command that asks the host and
    // merely shows nothing.
    QCOMPARE(host.transport.callCount(QStringLiteral("Wssgq_QuoteSeries")), enabled ? 1 : 0);
}

QTEST_MAIN(tst_QuoteChart)
#include "tst_quotechart.moc"
