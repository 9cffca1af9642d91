#pragma once

#include <QString>

class QTextStream;

// The "sheet FILE" command of the host: prints the used range row count on
// the first line, then each row of the used range (from its first row) as
// the texts of its columns from column 1 separated by tabs, up to its last
// cell that is not empty (an empty row is an empty line), so the work
// follows the cells present; a tab, newline, carriage return or backslash
// inside a cell is written as \t, \n, \r, \\. On failure writes the error to
// err and returns 1, else 0.
int printSheet(const QString &path, QTextStream &out, QTextStream &err);
