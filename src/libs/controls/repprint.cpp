// The print action: the report's columns measured, laid out in bands on the
// page and painted page by page; the preview dialog and the PDF seam.
#include "repprint.h"

#include "repgrid_p.h"

#include <hostintf/msgbox.h>

#include <QAbstractItemView>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QQueue>
#include <algorithm>
#include <cmath>

using ReportGrid::Column;

TRepPrintAction::TRepPrintAction(QObject *parent) : TRepExportAction(parent) {}

namespace {
QQueue<QString> &nextPdfFiles()
{
    static QQueue<QString> queue;
    return queue;
}
} // namespace

QString TRepPrintAction::ReportInfoLine(const QDateTime &printedAt) const
{
    QStringList parts;
    if (!m_books.isEmpty())
        parts << QStringLiteral("账套：") + m_books;
    const QString format = QStringLiteral("yyyy-MM-dd");
    if (m_begin.isValid() && m_end.isValid())
        parts << QStringLiteral("日期：%1 至 %2").arg(m_begin.toString(format), m_end.toString(format));
    else if (m_begin.isValid() || m_end.isValid())
        parts << QStringLiteral("日期：") + (m_begin.isValid() ? m_begin : m_end).toString(format);
    parts << QStringLiteral("打印时间：") + printedAt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    return parts.join(QStringLiteral("    "));
}

namespace {

// The rows a printed column's width is measured on: a long list is laid
// out by its first ones.
constexpr int kMeasuredRows = 1000;

// The text a printed cell shows.
QString printedText(const QModelIndex &index)
{
    QString text = ReportGrid::checkText(index);
    return text.isNull() ? index.data(Qt::DisplayRole).toString() : text;
}

// The printed columns' widths in screen pixels: each as wide as on the
// screen, or as its title and its widest text need at the report's full
// size (a grid shows a long value cut; paper shows it whole), but at most
// four times its width on the screen, so that one long text does not
// starve the other columns.
QList<double> printedWidths(const QAbstractItemView *grid, const QList<Column> &columns, const QList<int> &rows)
{
    QFont body(QStringLiteral("宋体"));
    body.setPointSizeF(9);
    QFont head = body;
    head.setBold(true);
    const QFontMetricsF bodyMetrics(body), headMetrics(head);
    // 3 pixels each side of the text, 1 for the lines.
    constexpr double room = 2 * 3 + 2;
    QList<double> widths;
    for (const Column &column : columns) {
        double width = headMetrics.horizontalAdvance(column.title) + room;
        for (int i = 0; i < rows.size() && i < kMeasuredRows; ++i)
            width = std::max(width, bodyMetrics.horizontalAdvance(printedText(grid->model()->index(rows[i], column.logical)))
                                        + room);
        widths << std::clamp(std::ceil(width), double(column.width), 4.0 * column.width);
    }
    return widths;
}

double totalWidth(const QList<double> &widths)
{
    double total = 0;
    for (double width : widths)
        total += width;
    return total;
}

// What a print shows: the grid's shown columns and rows, and each printed
// column's width in screen pixels.
struct PrintedGrid
{
    const QAbstractItemModel *model;
    QList<Column> columns;
    QList<int> rows;
    QList<double> widths;
};

PrintedGrid measureGrid(const QAbstractItemView *grid)
{
    PrintedGrid printed{grid->model(), ReportGrid::columns(grid), ReportGrid::rows(grid), {}};
    printed.widths = printedWidths(grid, printed.columns, printed.rows);
    return printed;
}

// How the columns go on the paper: the scale from screen pixels to the
// printer's, and the bands of columns (indexes into the printed columns, in
// print order) that each row block is printed in, a page a band.
struct ColumnBands
{
    double scale = 1.0;
    QList<QList<int>> bands;
};

// The row's leading columns that every band after the first starts again
// with, so that its rows can be told apart: the grid's frozen columns, else
// up to four first ones within a third of the page; none when they would
// take more than half of it.
int leadingColumns(const QAbstractItemView *grid, const QList<double> &widths, double scale, double pageWidth)
{
    int lead = qMax(0, grid->property("FrozenCols").toInt());
    if (lead == 0) {
        double used = 0;
        while (lead < 4 && lead < widths.size() && used + widths[lead] * scale <= pageWidth / 3) {
            used += widths[lead] * scale;
            ++lead;
        }
    }
    lead = qMin(lead, int(widths.size()) - 1);
    double leadWidth = 0;
    for (int c = 0; c < lead; ++c)
        leadWidth += widths[c] * scale;
    return leadWidth > pageWidth / 2 ? 0 : lead;
}

// The columns in bands, each as many as a page holds at scale; every band
// after the first begins with the first lead columns.
QList<QList<int>> cutIntoBands(const QList<double> &widths, double scale, double pageWidth, int lead)
{
    double leadWidth = 0;
    for (int c = 0; c < lead; ++c)
        leadWidth += widths[c] * scale;
    QList<QList<int>> bands;
    QList<int> band;
    double used = 0;
    for (int c = 0; c < widths.size(); ++c) {
        const int own = bands.isEmpty() ? int(band.size()) : int(band.size()) - lead;
        if (own > 0 && used + widths[c] * scale > pageWidth) {
            bands.append(band);
            band.clear();
            for (int k = 0; k < lead; ++k)
                band << k;
            used = leadWidth;
        }
        band << c;
        used += widths[c] * scale;
    }
    bands.append(band);
    return bands;
}

// The columns keep their widths in proportion; a report wider than the
// page is shrunk, its text with it, down to 6 points. A report that would
// need smaller text goes on in bands of columns, each as many as a page
// holds, every band of a row block on a page of its own; a text still too
// long for its cell is cut with an ellipsis.
ColumnBands bandColumns(const QAbstractItemView *grid, const QList<double> &widths, double pageWidth, double screenScale)
{
    const double total = totalWidth(widths);
    const double smallest = screenScale * 6.0 / 9.0;
    ColumnBands layout;
    layout.scale = total > 0 ? qMin(pageWidth / total, 1.5 * screenScale) : 1.0;
    if (layout.scale >= smallest || widths.isEmpty()) {
        QList<int> all;
        for (int c = 0; c < widths.size(); ++c)
            all << c;
        layout.bands.append(all);
        return layout;
    }
    layout.scale = smallest;
    layout.bands = cutIntoBands(widths, layout.scale, pageWidth, leadingColumns(grid, widths, layout.scale, pageWidth));
    return layout;
}

// The pages of one print on a painter that is active on the printer: the
// fonts and line heights measured there, the rows each page holds, and the
// parts of a page. The first page holds the title and the report line (the
// other bands of its rows leave their room free); every page the column
// titles and the footer.
class ReportPages
{
public:
    ReportPages(QPainter &painter, const PrintedGrid &grid, const ColumnBands &layout, double width, double height,
                double screenScale, bool titled)
        : m_painter(painter), m_grid(grid), m_layout(layout), m_width(width), m_height(height)
    {
        chooseFonts(screenScale);
        measureLines(titled);
        countRowsPerPage();
    }

    // Every row block in every band, a page each; the heading (an empty
    // title is left out) on the first.
    void paintAll(QPrinter *printer, const QString &title, const QString &info);

private:
    void chooseFonts(double screenScale);
    void measureLines(bool titled);
    void countRowsPerPage();
    int pageCount() const { return m_blocks * int(m_layout.bands.size()); }

    void paintPage(int pageNumber, int block, const QList<int> &band, const QString &title, const QString &info);
    void paintHeading(const QString &title, const QString &info);
    void paintColumnTitles(const QList<int> &band, const QList<double> &xs, double y);
    void paintRows(const QList<int> &band, const QList<double> &xs, int block, double y);
    void paintFooter(int pageNumber);

    // The band's cell edges from the page's left edge.
    QList<double> bandEdges(const QList<int> &band) const;
    QRectF cellAt(const QList<double> &xs, int i, double top) const
    {
        return QRectF(xs[i], top, xs[i + 1] - xs[i], m_lineHeight);
    }
    void cellText(const QRectF &cell, int flags, const QString &text);

    QPainter &m_painter;
    const PrintedGrid &m_grid;
    const ColumnBands &m_layout;
    const double m_width;
    const double m_height;
    double m_pad = 0;
    QFont m_bodyFont, m_headFont, m_titleFont;
    double m_lineHeight = 0, m_titleHeight = 0, m_infoHeight = 0;
    int m_firstPageRows = 1, m_otherPageRows = 1;
    int m_blocks = 1;   // row blocks, each printed once in every band
};

void ReportPages::chooseFonts(double screenScale)
{
    const double shrink = qMin(1.0, m_layout.scale / screenScale);
    // Text keeps 3 screen pixels (0.8 mm) from the cell lines: the grid's
    // narrowest title ("状态" in 30 pixels) still fits.
    m_pad = 3 * m_layout.scale;
    m_bodyFont = QFont(QStringLiteral("宋体"));
    m_bodyFont.setPointSizeF(qMax(6.0, 9 * shrink));
    m_headFont = m_bodyFont;
    m_headFont.setBold(true);
    m_titleFont = m_bodyFont;
    m_titleFont.setPointSizeF(14);
    m_titleFont.setBold(true);
}

void ReportPages::measureLines(bool titled)
{
    m_painter.setFont(m_bodyFont);
    m_lineHeight = m_painter.fontMetrics().height() + 2 * m_pad;
    m_painter.setFont(m_titleFont);
    m_titleHeight = titled ? m_painter.fontMetrics().height() * 2.0 : 0;
    m_painter.setFont(m_bodyFont);
    m_infoHeight = m_lineHeight;
}

void ReportPages::countRowsPerPage()
{
    const double bottom = m_height - m_lineHeight * 1.5;
    m_firstPageRows = std::max(1, int((bottom - m_titleHeight - m_infoHeight - m_lineHeight) / m_lineHeight));
    m_otherPageRows = std::max(1, int((bottom - m_lineHeight) / m_lineHeight));
    const int remaining = std::max(0, int(m_grid.rows.size()) - m_firstPageRows);
    m_blocks = 1 + (remaining + m_otherPageRows - 1) / m_otherPageRows;
}

void ReportPages::paintAll(QPrinter *printer, const QString &title, const QString &info)
{
    int pageNumber = 0;
    for (int block = 0; block < m_blocks; ++block) {
        for (const QList<int> &band : m_layout.bands) {
            if (pageNumber > 0)
                printer->newPage();
            ++pageNumber;
            paintPage(pageNumber, block, band, title, info);
        }
    }
}

void ReportPages::paintPage(int pageNumber, int block, const QList<int> &band, const QString &title,
                            const QString &info)
{
    double y = 0;
    if (block == 0) {
        if (pageNumber == 1)
            paintHeading(title, info);
        y = m_titleHeight + m_infoHeight;
    }
    const QList<double> xs = bandEdges(band);
    paintColumnTitles(band, xs, y);
    paintRows(band, xs, block, y + m_lineHeight);
    paintFooter(pageNumber);
}

void ReportPages::paintHeading(const QString &title, const QString &info)
{
    if (!title.isEmpty()) {
        m_painter.setFont(m_titleFont);
        m_painter.drawText(QRectF(0, 0, m_width, m_titleHeight), Qt::AlignCenter, title);
        m_painter.setFont(m_bodyFont);
    }
    m_painter.drawText(QRectF(0, m_titleHeight, m_width, m_infoHeight), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                       m_painter.fontMetrics().elidedText(info, Qt::ElideRight, int(m_width)));
}

void ReportPages::paintColumnTitles(const QList<int> &band, const QList<double> &xs, double y)
{
    m_painter.setFont(m_headFont);
    for (int i = 0; i < band.size(); ++i) {
        const QRectF cellRect = cellAt(xs, i, y);
        m_painter.fillRect(cellRect, QColor(0xE8, 0xE8, 0xE8));
        m_painter.drawRect(cellRect);
        cellText(cellRect, Qt::AlignCenter, m_grid.columns[band[i]].title);
    }
}

void ReportPages::paintRows(const QList<int> &band, const QList<double> &xs, int block, double y)
{
    const int firstRow = block == 0 ? 0 : m_firstPageRows + (block - 1) * m_otherPageRows;
    const int rowCount = block == 0 ? m_firstPageRows : m_otherPageRows;
    m_painter.setFont(m_bodyFont);
    for (int r = firstRow; r < firstRow + rowCount && r < m_grid.rows.size(); ++r) {
        for (int i = 0; i < band.size(); ++i) {
            const QModelIndex index = m_grid.model->index(m_grid.rows[r], m_grid.columns[band[i]].logical);
            const QRectF cellRect = cellAt(xs, i, y);
            m_painter.drawRect(cellRect);
            const QVariant align = index.data(Qt::TextAlignmentRole);
            cellText(cellRect, align.isValid() ? align.toInt() : int(Qt::AlignLeft | Qt::AlignVCenter),
                     printedText(index));
        }
        y += m_lineHeight;
    }
}

void ReportPages::paintFooter(int pageNumber)
{
    m_painter.setFont(m_bodyFont);
    m_painter.drawText(QRectF(0, m_height - m_lineHeight, m_width, m_lineHeight), Qt::AlignCenter,
                       QStringLiteral("第 %1 页 / 共 %2 页").arg(pageNumber).arg(pageCount()));
}

QList<double> ReportPages::bandEdges(const QList<int> &band) const
{
    QList<double> xs{0.0};
    for (int c : band)
        xs << xs.last() + m_grid.widths[c] * m_layout.scale;
    return xs;
}

void ReportPages::cellText(const QRectF &cell, int flags, const QString &text)
{
    const QRectF room = cell.adjusted(m_pad, 0, -m_pad, 0);
    m_painter.drawText(room, flags | Qt::TextSingleLine,
                       m_painter.fontMetrics().elidedText(text, Qt::ElideRight, int(room.width())));
}

} // namespace

bool TRepPrintAction::prefersLandscape(const QPrinter &printer) const
{
    const QAbstractItemView *grid = view();
    if (!grid || !grid->model())
        return false;
    const double total = totalWidth(printedWidths(grid, ReportGrid::columns(grid), ReportGrid::rows(grid)));
    QPageLayout portrait = printer.pageLayout();
    portrait.setOrientation(QPageLayout::Portrait);
    // The page's printable width in screen pixels (96 to the inch).
    return total > portrait.paintRect(QPageLayout::Inch).width() * 96.0;
}

bool TRepPrintAction::printTo(QPrinter *printer) const
{
    const QAbstractItemView *grid = view();
    if (!grid || !grid->model() || !printer)
        return false;
    const PrintedGrid printed = measureGrid(grid);
    const QDateTime printedAt = QDateTime::currentDateTime();

    QPainter painter;
    if (!painter.begin(printer))
        return false;
    const QRectF page = printer->pageLayout().paintRectPixels(printer->resolution());
    // A band as wide as the page keeps its right-hand cell line on it.
    const double width = page.width() - 1;
    const double screenScale = printer->resolution() / 96.0;
    const ColumnBands layout = bandColumns(grid, printed.widths, width, screenScale);
    const bool titled = ShowTitle() && !Title().isEmpty();
    ReportPages pages(painter, printed, layout, width, page.height(), screenScale, titled);
    pages.paintAll(printer, titled ? Title() : QString(), ReportInfoLine(printedAt));
    painter.end();
    return true;
}

bool TRepPrintAction::printToPdf(const QString &path) const
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setDocName(Title());
    if (prefersLandscape(printer))
        printer.setPageOrientation(QPageLayout::Landscape);
    return printTo(&printer);
}

void TRepPrintAction::execute()
{
    if (!view())
        return;
    emit aboutToPrint();
    if (!nextPdfFiles().isEmpty()) {
        const QString path = nextPdfFiles().dequeue();
        if (!printToPdf(path))
            qvMsgBox(QStringLiteral("无法打印到文件『%1』").arg(path), QStringLiteral("打印"), MB_ICONSTOP);
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(Title());
    // Without any printer installed the preview still renders (to PDF layout).
    if (printer.printerName().isEmpty())
        printer.setOutputFormat(QPrinter::PdfFormat);
    // A list wider than the page starts in landscape; the preview can turn it.
    if (prefersLandscape(printer))
        printer.setPageOrientation(QPageLayout::Landscape);
    QPrintPreviewDialog preview(&printer, Target() ? Target()->window() : nullptr);
    preview.setWindowTitle(Title().isEmpty() ? QStringLiteral("打印预览") : Title());
    connect(&preview, &QPrintPreviewDialog::paintRequested, &preview, [this](QPrinter *p) { printTo(p); });
    preview.exec();
}

namespace PrintSeam {
void setNextPdfFile(const QString &path)
{
    nextPdfFiles().enqueue(path);
}

void clear()
{
    nextPdfFiles().clear();
}
} // namespace PrintSeam
