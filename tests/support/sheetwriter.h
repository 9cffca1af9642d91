#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// How WriteSheet writes a cell's text.
struct SheetCells
{
    // A text that reads as a number is written as a number ...
    bool numbers = false;
    // ... except in these columns (0-based), so that a date such as
    // 20191227 stays the text a user would type.
    QList<int> textColumns;
};

// Writes sheet 1 of an .xlsx workbook, as a test's own fixture: the rows of
// cell texts from the sheet's first row down. An empty text leaves its cell
// empty. False when the file cannot be written.
bool WriteSheet(const QString &path, const QList<QStringList> &rows, const SheetCells &cells = {});
