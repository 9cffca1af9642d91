// The print action of a grid (a paged report, with preview) and the seam
// that sends its next print to a PDF file.
#pragma once

#include "repaction.h"

#include <QDate>
#include <QDateTime>
#include <QString>

class QPrinter;

// Print with preview (QPrintPreviewDialog), or, through PrintSeam, straight
// to a PDF file. A paged report: the title on the first page (ShowTitle),
// under it a line naming the books and the date range printed and the time
// of printing; the column titles repeated on every page; cells padded so
// that no text touches the lines (a text too long for its cell is cut with
// an ellipsis); the footer "第 n 页 / 共 m 页". Works without any printer
// installed.
//
// The window sets Books ("1000_远航一号,2001_成长二号") and the period
// (BeginDate, EndDate) when aboutToPrint() is emitted, just before the
// report is laid out; empty parts are left out of the line.
class TRepPrintAction : public TRepExportAction
{
    Q_OBJECT
    Q_PROPERTY(QString Books READ Books WRITE SetBooks)
    Q_PROPERTY(QDate BeginDate READ BeginDate WRITE SetBeginDate)
    Q_PROPERTY(QDate EndDate READ EndDate WRITE SetEndDate)
public:
    explicit TRepPrintAction(QObject *parent = nullptr);
    QString Books() const { return m_books; }
    void SetBooks(const QString &books) { m_books = books; }
    QDate BeginDate() const { return m_begin; }
    void SetBeginDate(const QDate &date) { m_begin = date; }
    QDate EndDate() const { return m_end; }
    void SetEndDate(const QDate &date) { m_end = date; }
    // "账套：… 日期：2019-12-27 至 2019-12-31 打印时间：2019-12-31 10:30:00"
    QString ReportInfoLine(const QDateTime &printedAt) const;

    void execute() override;
    // Paints the report on a printer already set up; false when there is no grid.
    bool printTo(QPrinter *printer) const;
    // A4, in landscape when the list is wider than the portrait page.
    bool printToPdf(const QString &path) const;
    // Whether the list, each column as wide as its texts need, is wider
    // than the printer's page in portrait.
    bool prefersLandscape(const QPrinter &printer) const;

signals:
    void aboutToPrint();

private:
    QString m_books;
    QDate m_begin;
    QDate m_end;
};

namespace PrintSeam {
// The next print goes to this PDF file instead of the preview dialog.
void setNextPdfFile(const QString &path);
void clear();
} // namespace PrintSeam
