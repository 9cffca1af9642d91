/*
 * Writes rows of text into a one-sheet workbook through libxlsxwriter, choosing number or string
 * for each cell.
 */
#include "sheetwriter.h"

#include <QFile>

#include <xlsxwriter.h>

bool WriteSheet(const QString &path, const QList<QStringList> &rows, const SheetCells &cells)
{
    lxw_workbook *book = workbook_new(QFile::encodeName(path).constData());
    if (!book)
        return false;
    lxw_worksheet *sheet = workbook_add_worksheet(book, nullptr);
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows[r].size(); ++c) {
            const QString &text = rows[r][c];
            if (text.isEmpty())
                continue;
            bool number = false;
            const double value = cells.numbers && !cells.textColumns.contains(c) ? text.toDouble(&number) : 0.0;
            if (number)
                worksheet_write_number(sheet, lxw_row_t(r), lxw_col_t(c), value, nullptr);
            else
                worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c), text.toUtf8().constData(), nullptr);
        }
    }
    // The library creates the file only on closing, so a bad path shows up here.
    return workbook_close(book) == LXW_NO_ERROR;
}
