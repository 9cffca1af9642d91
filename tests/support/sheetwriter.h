#pragma once

// A workbook of text cells written for a test. Header only: a test that
// includes it links libxlsxwriter (PkgConfig::XLSXWRITER).

#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

#include <xlsxwriter.h>

// Sheet 1 of path: the rows in order (a title row first when the test wants
// one); empty cells stay empty. False when the file could not be written.
inline bool WriteTextSheet(const QString &path, const QList<QStringList> &rows)
{
    lxw_workbook *book = workbook_new(QFile::encodeName(path).constData());
    lxw_worksheet *sheet = workbook_add_worksheet(book, nullptr);
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            if (!rows[r][c].isEmpty())
                worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c), rows[r][c].toUtf8().constData(), nullptr);
    return workbook_close(book) == LXW_NO_ERROR;
}
