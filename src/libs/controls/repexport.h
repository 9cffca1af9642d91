// The export of a grid to an .xlsx workbook. The print action comes with
// this header too: whoever reports on a grid includes this one.
#pragma once

#include "filedialogseam.h"
#include "repaction.h"
#include "repprint.h"

#include <QString>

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
