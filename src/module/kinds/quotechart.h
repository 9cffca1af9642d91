#pragma once

// 行情走势: the chart window of one instrument's quotes in one book over the
// list's date range, and the command that reads them from the store and
// shows it.

#include "quoteseries.h"

#include <QDialog>
#include <QList>
#include <QPointF>

class QChart;
class QChartView;
class QLabel;
class QPushButton;
class QXYSeries;

// Verified quotes are a line, pending ones hollow points; automatic debt
// quotes the same in a colour of their own. The date axis reads
// yyyy-MM-dd, the price axis is labelled with the grid's mask; a point's tip
// tells its date, exact price, state and maker. Without quotes the window
// says so in place of the chart.
class TQuoteChartForm : public QDialog
{
    Q_OBJECT

public:
    TQuoteChartForm(const TQuoteChartRequest &request, QList<TQuotePoint> points, QWidget *parent = nullptr);
    ~TQuoteChartForm() override;

    // Components; each a child of the window.
    QChartView *ChartView;
    QLabel *lblEmpty;       // "所选区间内没有行情", shown in place of the chart
    QPushButton *btnExport; // 导出图片
    QPushButton *btnClose;

    QChart *Chart() const;
    // The drawn series ("已复核", "待复核", "自动导入行情", "自动导入行情（待复核）"),
    // only those with points, and the quotes each draws, in answer order.
    QList<QXYSeries *> Series() const;
    const QList<TQuotePoint> &PointsOf(const QXYSeries *series) const;

    QString PointTip(const TQuotePoint &point) const;
    // The quote of series nearest to a position on it (as the series'
    // hovered signal gives it); nullptr when the series draws none.
    const TQuotePoint *NearestPoint(const QXYSeries *series, const QPointF &value) const;

    // The chart as the window shows it, written as a PNG file whole or not
    // at all; false with the reason.
    bool ExportPng(const QString &path, QString &error) const;
    // 导出图片: asks where (the file dialog seam), writes, reports.
    void ExportClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // A series and the quotes it draws, with their x values (ms) in order.
    struct Drawn
    {
        QXYSeries *series = nullptr;
        QList<TQuotePoint> points;
        QList<qint64> xs;
    };
    void buildChart();
    void addSeries(const QString &name, bool verified, bool automatic);
    void addAxes();
    void hovered(const QXYSeries *series, const QPointF &value, bool entered);

    TQuoteChartRequest m_request;
    QList<TQuotePoint> m_points;
    QList<Drawn> m_drawn;
    QString m_tip;  // the hovered point's, while one is
};

namespace QuoteChart {
// Reads the quotes ("Wssgq_QuoteSeries") and shows the window through the
// modal seam. A failed call shows the store's words titled "行情走势" and an
// unreadable answer its reason; no window then, and false.
bool Show(const TQuoteChartRequest &request, QWidget *parent);
} // namespace QuoteChart
