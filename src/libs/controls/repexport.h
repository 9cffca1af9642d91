#pragma once

#include "filedialogseam.h"

#include <QAction>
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
    void execute() override;
    // Writes the workbook; on failure returns false with the reason.
    bool exportTo(const QString &path, QString *error = nullptr) const;
    static QString validSheetName(const QString &name);
    // The Excel number format of a Delphi display mask (",0.00;-,0.00" ->
    // "#,##0.00;-#,##0.00"); "" gives "General".
    static QString excelNumberFormat(const QString &delphiMask);

private:
    QString m_sheetName;
    bool m_openAfterExport = false;
};

// Print with preview (QPrintPreviewDialog), or, through PrintSeam, straight
// to a PDF file. A paged table: the title on the first page (ShowTitle),
// the column titles repeated on every page, page numbers in the footer.
// Works without any printer installed.
class TRepPrintAction : public TRepExportAction
{
    Q_OBJECT
public:
    explicit TRepPrintAction(QObject *parent = nullptr);
    void execute() override;
    // Paints the report on a printer already set up; false when there is no grid.
    bool printTo(QPrinter *printer) const;
    bool printToPdf(const QString &path) const;
};

namespace PrintSeam {
// The next print goes to this PDF file instead of the preview dialog.
void setNextPdfFile(const QString &path);
void clear();
} // namespace PrintSeam
