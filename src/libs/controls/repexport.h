#pragma once

#include "filedialogseam.h"

#include <QAction>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

class QAbstractItemView;
class QPrinter;
class QTableView;

// The maker's report actions: a target grid, a report title and on/off
// options. The target is a QAbstractItemView, or any widget that holds one
// (the first QTableView among its descendants, e.g. a list frame). Triggering
// the action calls execute().
//
// Option ShowTitle (both actions): the report title is written as the first
// row of the sheet / printed above the table. Option OpenAfterExport (export
// only): the written file is opened with the desktop's handler afterwards
// (never on the offscreen platform). The lists turn both export options on
// and the print option on.
class TRepExportAction : public QAction
{
    Q_OBJECT
    Q_PROPERTY(QString Title READ Title WRITE SetTitle)
    Q_PROPERTY(bool ShowTitle READ ShowTitle WRITE SetShowTitle)
public:
    explicit TRepExportAction(QObject *parent = nullptr);

    QWidget *Target() const { return m_target; }
    void SetTarget(QWidget *target);     // Not owned; cleared when the target is destroyed.
    QAbstractItemView *view() const;     // the grid reached through the target; null when none
    QString Title() const { return m_title; }
    void SetTitle(const QString &title) { m_title = title; }
    bool ShowTitle() const { return m_showTitle; }
    void SetShowTitle(bool on) { m_showTitle = on; }

    // The update-time check: a target grid with at least one row.
    bool canExecute() const;
    virtual void execute() = 0;

private:
    QWidget *m_target = nullptr;
    QString m_title;
    bool m_showTitle = false;
};

// Export to a real .xlsx workbook (libxlsxwriter).
// Layout: with ShowTitle, row 1 holds the title (bold, merged across the
// columns) and row 2 the column titles; without it the column titles are
// row 1. Then one row a record, in the view's row order, visible columns
// only, in their visual order. Each cell as the grid shows it:
//  - numbers (RawValueRole numeric Variant / number) stay numbers, with an
//    Excel number format equivalent to the column's DisplayFormatRole mask;
//  - dates stay dates (format yyyy-mm-dd, or yyyy-mm-dd hh:mm:ss with a time);
//  - a check-box column (Qt::CheckStateRole) is written as text "是" / "否";
//  - everything else as the grid's display text (Null: an empty cell).
// The sheet is named SheetName (or the title, or "Sheet1"), with the
// characters []:*?/\ replaced by "_" and cut to 31 characters.
// The file is written to a temporary file beside the target and renamed
// over it only when complete: a failed export leaves no file.
class TRepExportExcel : public TRepExportAction
{
    Q_OBJECT
    Q_PROPERTY(QString SheetName READ SheetName WRITE SetSheetName)
    Q_PROPERTY(bool OpenAfterExport READ OpenAfterExport WRITE SetOpenAfterExport)
public:
    explicit TRepExportExcel(QObject *parent = nullptr);

    QString SheetName() const { return m_sheetName; }
    void SetSheetName(const QString &name) { m_sheetName = name; }
    bool OpenAfterExport() const { return m_openAfterExport; }
    void SetOpenAfterExport(bool on) { m_openAfterExport = on; }

    // Asks the path (FileDialogSeam::getSaveFileName: filter
    // "Excel文件|*.xlsx", default suffix .xlsx), exports, and reports a
    // failure with qvMsgBox (flag 16, caption "导出"). Cancel does nothing.
    // After an export the status line of the target's window (its
    // QStatusBar) names the written file, "已导出到文件：PATH"; when the
    // desktop cannot open the file (or the window has no status line) a
    // message says so instead (flag 64, caption "导出").
    void execute() override;
    QString LastFile() const { return m_lastFile; }   // the last file written
    // Writes the workbook; on failure returns false with the reason.
    bool exportTo(const QString &path, QString *error = nullptr) const;
    static QString validSheetName(const QString &name);
    // The Excel number format of a Delphi display mask (",0.00;-,0.00" ->
    // "#,##0.00;-#,##0.00"); "" gives "General".
    static QString excelNumberFormat(const QString &delphiMask);

private:
    QString m_sheetName;
    bool m_openAfterExport = false;
    QString m_lastFile;
};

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
