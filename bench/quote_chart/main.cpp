// bench_quote_chart [QUOTES [RUNS]]
// QUOTES quotes of one instrument in one book, one a day, every tenth with
// a pending price beside it, answered by a scripted transport:
//  1. 行情走势 on the equity quote window's row: "Wssgq_QuoteSeries" read,
//     the chart window made and shown, the chart rendered to an image;
//  2. the peer: the same quotes loaded into that window's grid ("Gqhq_list"
//     read, the grid loaded and painted).
// Prints min/median of RUNS runs and the ratio. Goal: the chart <= 500 ms.
#include "../benchfigures.h"
#include <controls/modalseam.h>
#include <equity/qvGqhqForm.h>
#include <framework/dbgrid.h>
#include <hostintf/dllinterface.h>
#include <hostintf/transportscope.h>
#include <kinds/quotechart.h>
#include <recordset/recordset.h>
#include <values/datetime.h>

#include <QApplication>
#include <QChartView>
#include <QImage>
#include <QXYSeries>
#include <QPainter>

#include <cstdio>

namespace {

// Answers the list and the series from their texts; every other call (the
// dictionaries the frame reads once) with nothing.
class Answers : public IBusinessTransport
{
public:
    QString list, series;
    int call(const QString &method, const QString &, QString &result, QString &) override
    {
        result = method == QLatin1String("Gqhq_list") ? list
                 : method == QLatin1String("Wssgq_QuoteSeries") ? series : QString();
        return 0;
    }
};

QString price(int i)
{
    return QStringLiteral("%1.%2").arg(100 + i % 97).arg(i * 7919 % 100000000, 8, 10, QLatin1Char('0'));
}

void makeAnswers(int quotes, Answers &answers)
{
    auto list = Recordset::create({{QStringLiteral("L_ZTBH"), ftInteger},
                                   {QStringLiteral("vc_zqdm"), ftVarWChar, 20},
                                   {QStringLiteral("vc_zqjc"), ftVarWChar, 100},
                                   {QStringLiteral("d_hqrq"), ftDate},
                                   {QStringLiteral("EN_HQJG"), ftNumeric, 0, 24, 8},
                                   {QStringLiteral("l_xgbz"), ftInteger},
                                   {QStringLiteral("VC_MAKER"), ftVarWChar, 20},
                                   {QStringLiteral("VC_FHR"), ftVarWChar, 20}});
    auto series = Recordset::create({{QStringLiteral("d_hqrq"), ftDate},
                                     {QStringLiteral("en_hqjg"), ftNumeric, 0, 24, 8},
                                     {QStringLiteral("vc_state"), ftVarWChar, 10},
                                     {QStringLiteral("l_hqly"), ftInteger},
                                     {QStringLiteral("vc_maker"), ftVarWChar, 40}});
    const TDateTime start = EncodeDate(1995, 1, 1);
    for (int i = 0; i < quotes; ++i) {
        const bool pending = i % 10 == 9;
        const Variant date = Variant::fromDate(start + i);
        const Variant p = Variant::fromDecimal(price(i));
        list->appendRow({1000, "GQ0001", "甲公司", date, p, pending ? 2 : 0, "1", pending ? Variant::null() : Variant("2")});
        // A pending edit is its verified row and its pending price.
        series->appendRow({date, p, pending ? QStringLiteral("待复核") : QStringLiteral("已复核"), 0, "张三"});
    }
    answers.list = recordsetToXml(*list);
    answers.series = recordsetToXml(*series);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_LOGGING_RULES"))
        qputenv("QT_LOGGING_RULES", "qt.qpa.*=false");
    QApplication app(argc, argv);
    const int quotes = argc > 1 ? QByteArray(argv[1]).toInt() : 10000;
    const int runs = argc > 2 ? QByteArray(argv[2]).toInt() : 5;

    Answers answers;
    makeAnswers(quotes, answers);
    TransportScope scope(&answers);
    QWidget owner;
    owner.resize(1000, 640);
    const QString doc = QStringLiteral("<param FundID=\"1000\" ztbh=\"1000\" begin=\"19950101\" end=\"21001231\"/>");
    TBaseListFrame *made = qvGqhqForm::Create(&owner, 1106, 1, [doc](QString &xml) {
        xml = doc;
        return true;
    });
    auto *frame = qobject_cast<TgqhqForm *>(made);
    owner.show();
    QCoreApplication::processEvents();

    Figures grid, chart;
    int drawn = 0, rows = 0;
    ModalSeam::setHandler([&](QDialog *d) {
        auto *form = qobject_cast<TQuoteChartForm *>(d);
        QImage image(form->ChartView->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        form->ChartView->render(&painter);
        drawn = 0;
        for (const QXYSeries *s : form->Series())
            drawn += s->count();
        return int(mrCancel);
    });
    for (int r = 0; r < runs; ++r) {
        grid.add(milliseconds([&] {
            frame->RefreshList();
            frame->DBGridEh1->viewport()->repaint();
        }));
        rows = frame->DataSet()->RecordCount();
        chart.add(milliseconds([&] { frame->acChart->Execute(); }));
    }
    ModalSeam::clearHandler();

    std::printf("quotes                                %d (grid rows %d, chart points %d)\n", quotes, rows, drawn);
    std::printf("grid load, answer to painted (peer)   min %8.1f ms  median %8.1f ms\n", grid.min(), grid.median());
    std::printf("chart, answer to rendered image       min %8.1f ms  median %8.1f ms   goal <= 500 ms\n", chart.min(),
                chart.median());
    std::printf("chart / grid load                     %8.2f\n", chart.median() / grid.median());
    return drawn == quotes && rows == quotes ? 0 : 1;
}
