#pragma once

#include <QStringList>

#include <cstdio>

class QWidget;

// The text as UTF-8 on the stream, flushed.
void writeText(FILE *stream, const QString &text);

// The module library: WSSGQ_MODULE when set, else libwssgq.so where an
// installed host has it (<prefix>/lib/wssgq beside <prefix>/bin) or where
// the build puts it (build/lib beside build/bin).
QString moduleLibraryPath();

// The host's commands beside main.cpp; each returns the process exit code.

// sheet FILE: the used range of the workbook's first sheet, as the import reads it.
int runSheetCommand(const QStringList &args);

// import --category YWLB FILE [--verify N]: one batch import through the
// module library, with the business transport already installed. Needs a
// QApplication (offscreen).
int runImportCommand(const QStringList &args);

// auto-quotes FILE: the workbook's rows (from the second: book, debt code,
// date, price, remaining term, credibility) as automatic debt quotes, with
// the business transport installed. Prints the import summary and the
// failed rows; 0 when every row went in.
int runAutoQuotesCommand(const QString &file);

// The host's "账套" menu in the module window's navigation panel: choosing a
// book writes SysInfo/FundID to the host's settings file, makes it the
// current account book and posts message 1594 (9999) to the window.
void installBookMenu(QWidget *moduleWindow);
