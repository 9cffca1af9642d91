// The quote chart window (Qt Charts) and the command that shows it.
#include "quotechart.h"

#include <controls/filedialogseam.h>
#include <controls/modalseam.h>
#include <hostintf/dllinterface.h>
#include <hostintf/msgbox.h>
#include <values/format.h>

#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QCursor>
#include <QDateTimeAxis>
#include <QDir>
#include <QFileInfo>
#include <QHelpEvent>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLegend>
#include <QLineSeries>
#include <QPainter>
#include <QPushButton>
#include <QSaveFile>
#include <QScatterSeries>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

const QString kCaption = QStringLiteral("行情走势");
// Markers on a verified line only while they can be told apart.
constexpr int kMarkedLineLimit = 400;

const QColor kHandColour(0x1f, 0x5f, 0xbf);
const QColor kAutomaticColour(0xd9, 0x6c, 0x1e);

qint64 msecsOf(const QDate &date)
{
    return date.startOfDay().toMSecsSinceEpoch();
}

QString isoDate(const QDate &date)
{
    return date.toString(u"yyyy-MM-dd");
}

} // namespace

TQuoteChartForm::TQuoteChartForm(const TQuoteChartRequest &request, QList<TQuotePoint> points, QWidget *parent)
    : QDialog(parent)
    , m_request(request)
    , m_points(std::move(points))
{
    setObjectName(QStringLiteral("TQuoteChartForm"));
    setWindowTitle(kCaption);
    resize(900, 560);
    auto *column = new QVBoxLayout(this);

    ChartView = new QChartView(new QChart, this);
    ChartView->setObjectName(QStringLiteral("ChartView"));
    ChartView->setRenderHint(QPainter::Antialiasing);
    ChartView->viewport()->installEventFilter(this);
    column->addWidget(ChartView, 1);
    lblEmpty = new QLabel(QStringLiteral("所选区间内没有行情"), this);
    lblEmpty->setObjectName(QStringLiteral("lblEmpty"));
    lblEmpty->setAlignment(Qt::AlignCenter);
    column->addWidget(lblEmpty, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnExport = new QPushButton(QStringLiteral("导出图片"), this);
    btnExport->setObjectName(QStringLiteral("btnExport"));
    btnClose = new QPushButton(QStringLiteral("关闭"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    buttons->addWidget(btnExport);
    buttons->addWidget(btnClose);
    column->addLayout(buttons);
    connect(btnExport, &QPushButton::clicked, this, [this] { ExportClick(); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);

    const bool empty = m_points.isEmpty();
    ChartView->setVisible(!empty);
    lblEmpty->setVisible(empty);
    btnExport->setEnabled(!empty);
    if (!empty)
        buildChart();
}

TQuoteChartForm::~TQuoteChartForm() = default;

QChart *TQuoteChartForm::Chart() const
{
    return ChartView->chart();
}

QList<QXYSeries *> TQuoteChartForm::Series() const
{
    QList<QXYSeries *> all;
    for (const Drawn &d : m_drawn)
        all.append(d.series);
    return all;
}

const QList<TQuotePoint> &TQuoteChartForm::PointsOf(const QXYSeries *series) const
{
    static const QList<TQuotePoint> none;
    for (const Drawn &d : m_drawn)
        if (d.series == series)
            return d.points;
    return none;
}

void TQuoteChartForm::buildChart()
{
    QChart *chart = Chart();
    QString title = m_request.Code + QLatin1Char(' ') + m_request.Name;
    if (!m_request.BookName.isEmpty())
        title += QStringLiteral("  ") + m_request.BookName;
    if (m_request.Begin.isValid() && m_request.End.isValid())
        title += QStringLiteral("  %1 至 %2").arg(isoDate(m_request.Begin), isoDate(m_request.End));
    chart->setTitle(title);
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->legend()->setMarkerShape(QLegend::MarkerShapeFromSeries);
    addSeries(QStringLiteral("已复核"), true, false);
    addSeries(QStringLiteral("待复核"), false, false);
    addSeries(QStringLiteral("自动导入行情"), true, true);
    addSeries(QStringLiteral("自动导入行情（待复核）"), false, true);
    addAxes();
}

void TQuoteChartForm::addSeries(const QString &name, bool verified, bool automatic)
{
    Drawn d;
    for (const TQuotePoint &p : std::as_const(m_points))
        if (p.Verified == verified && p.Automatic == automatic)
            d.points.append(p);
    if (d.points.isEmpty())
        return;
    const QColor colour = automatic ? kAutomaticColour : kHandColour;
    QList<QPointF> xy;
    xy.reserve(d.points.size());
    d.xs.reserve(d.points.size());
    for (const TQuotePoint &p : std::as_const(d.points)) {
        d.xs.append(msecsOf(p.Date));
        xy.append(QPointF(double(d.xs.last()), p.Y));
    }
    if (verified) {
        auto *line = new QLineSeries(this);
        line->setPen(QPen(colour, 2));
        line->setPointsVisible(d.points.size() <= kMarkedLineLimit);
        d.series = line;
    } else {
        auto *hollow = new QScatterSeries(this);
        hollow->setMarkerShape(QScatterSeries::MarkerShapeCircle);
        hollow->setMarkerSize(9);
        hollow->setPen(QPen(colour, 2));
        hollow->setBrush(Qt::NoBrush);
        d.series = hollow;
    }
    d.series->setName(name);
    d.series->replace(xy);
    QXYSeries *series = d.series;
    connect(series, &QXYSeries::hovered, this,
            [this, series](const QPointF &value, bool entered) { hovered(series, value, entered); });
    Chart()->addSeries(series);
    m_drawn.append(std::move(d));
}

void TQuoteChartForm::addAxes()
{
    QDate first = m_request.Begin, last = m_request.End;
    for (const TQuotePoint &p : std::as_const(m_points)) {
        if (!m_request.Begin.isValid() && (!first.isValid() || p.Date < first))
            first = p.Date;
        if (!m_request.End.isValid() && (!last.isValid() || p.Date > last))
            last = p.Date;
    }
    // Ticks on whole days: the range is stretched to a multiple of the step.
    const qint64 days = std::max<qint64>(1, first.daysTo(last));
    const qint64 intervals = std::min<qint64>(6, days);
    const qint64 step = (days + intervals - 1) / intervals;
    auto *dates = new QDateTimeAxis(this);
    dates->setObjectName(QStringLiteral("axisDate"));
    dates->setFormat(QStringLiteral("yyyy-MM-dd"));
    dates->setTickCount(int(intervals) + 1);
    dates->setRange(first.startOfDay(), first.addDays(step * intervals).startOfDay());
    Chart()->addAxis(dates, Qt::AlignBottom);

    double low = std::numeric_limits<double>::infinity(), high = -low;
    for (const TQuotePoint &p : std::as_const(m_points)) {
        low = std::min(low, p.Y);
        high = std::max(high, p.Y);
    }
    auto *prices = new QCategoryAxis(this);
    prices->setObjectName(QStringLiteral("axisPrice"));
    prices->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    const QList<Variant> ticks = PriceTicks(low, high);
    for (const Variant &tick : ticks)
        prices->append(FormatFloat(m_request.PriceFormat, tick), tick.toString().toDouble());
    if (!ticks.isEmpty()) {
        prices->setStartValue(ticks.first().toString().toDouble());
        prices->setRange(ticks.first().toString().toDouble(), ticks.last().toString().toDouble());
    }
    Chart()->addAxis(prices, Qt::AlignLeft);
    for (const Drawn &d : std::as_const(m_drawn)) {
        d.series->attachAxis(dates);
        d.series->attachAxis(prices);
    }
}

QString TQuoteChartForm::PointTip(const TQuotePoint &point) const
{
    QStringList lines{
        QStringLiteral("行情日期：") + isoDate(point.Date),
        QStringLiteral("行情价格：") + FormatFloat(m_request.PriceFormat, point.Price),
        QStringLiteral("状态：") + (point.Verified ? QStringLiteral("已复核") : QStringLiteral("待复核")),
        QStringLiteral("制单人：") + point.Maker,
    };
    if (point.Automatic)
        lines << QStringLiteral("自动导入行情");
    return lines.join(QLatin1Char('\n'));
}

const TQuotePoint *TQuoteChartForm::NearestPoint(const QXYSeries *series, const QPointF &value) const
{
    for (const Drawn &d : m_drawn) {
        if (d.series != series || d.points.isEmpty())
            continue;
        // The hovered position lies between two quotes of the line (or on
        // one marker); quotes of one day share an x, so each neighbour's
        // day is searched whole and the one nearest on screen wins.
        const auto at = std::lower_bound(d.xs.cbegin(), d.xs.cend(), qint64(std::llround(value.x())));
        qsizetype from = std::max<qsizetype>(0, (at - d.xs.cbegin()) - 1);
        qsizetype to = std::min<qsizetype>(d.xs.size() - 1, at - d.xs.cbegin());
        while (from > 0 && d.xs[from - 1] == d.xs[from])
            --from;
        while (to + 1 < d.xs.size() && d.xs[to + 1] == d.xs[to])
            ++to;
        const QPointF here = Chart()->mapToPosition(value, d.series);
        qsizetype best = from;
        double bestDistance = std::numeric_limits<double>::infinity();
        for (qsizetype i = from; i <= to; ++i) {
            const QPointF there = Chart()->mapToPosition(QPointF(double(d.xs[i]), d.points[i].Y), d.series);
            const double distance = std::hypot(there.x() - here.x(), there.y() - here.y());
            if (distance < bestDistance) {
                bestDistance = distance;
                best = i;
            }
        }
        return &d.points[best];
    }
    return nullptr;
}

void TQuoteChartForm::hovered(const QXYSeries *series, const QPointF &value, bool entered)
{
    const TQuotePoint *point = entered ? NearestPoint(series, value) : nullptr;
    m_tip = point ? PointTip(*point) : QString();
    if (m_tip.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(QCursor::pos(), m_tip, ChartView->viewport());
}

bool TQuoteChartForm::eventFilter(QObject *watched, QEvent *event)
{
    // The scene answers the view's own tip request with the tips of its
    // items, which have none, and so would hide the point's tip.
    if (watched == ChartView->viewport() && event->type() == QEvent::ToolTip && !m_tip.isEmpty()) {
        QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), m_tip, ChartView->viewport());
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

bool TQuoteChartForm::ExportPng(const QString &path, QString &error) const
{
    QImage image(ChartView->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        ChartView->render(&painter);
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG") || !file.commit()) {
        error = QStringLiteral("无法写入文件『%1』").arg(QDir::toNativeSeparators(path));
        return false;
    }
    return true;
}

void TQuoteChartForm::ExportClick()
{
    QString name = kCaption + QLatin1Char('_') + m_request.Code;
    for (QChar c : QStringLiteral("\\/:*?\"<>|"))
        name.replace(c, QLatin1Char('_'));
    QString path = FileDialogSeam::getSaveFileName(this, QStringLiteral("导出图片"), name + QStringLiteral(".png"),
                                                   QStringLiteral("PNG图片|*.png"), QStringLiteral("png"));
    if (path.isEmpty())
        return;
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".png");
    QString error;
    if (!ExportPng(path, error)) {
        qvMsgBox(QStringLiteral("导出失败：") + error, QStringLiteral("导出"), MB_ICONSTOP);
        return;
    }
    qvMsgBox(QStringLiteral("已导出到文件：") + QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()),
             QStringLiteral("导出"), MB_ICONINFORMATION);
}

namespace QuoteChart {

bool Show(const TQuoteChartRequest &request, QWidget *parent)
{
    Variant result;
    if (!CallOrReport(QStringLiteral("Wssgq_QuoteSeries"), QuoteSeriesParams(request), result, kCaption, MB_ICONSTOP))
        return false;
    QList<TQuotePoint> points;
    QString error;
    if (!ReadQuoteSeries(result.toString(), points, error)) {
        qvMsgBox(error, kCaption, MB_ICONSTOP);
        return false;
    }
    TQuoteChartForm form(request, std::move(points), parent);
    CentreOnMainForm(&form);
    ShowModalDialog(&form);
    return true;
}

} // namespace QuoteChart
