/*
 * Requires exactly one argument and lets printSheet write the sheet and its errors as UTF-8; its
 * result is the exit code, 2 being wrong usage.
 */
#include "hostcommands.h"

#include <workbook/sheetdump.h>

#include <QTextStream>

#include <cstdio>

int runSheetCommand(const QStringList &args)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    out.setEncoding(QStringConverter::Utf8);
    err.setEncoding(QStringConverter::Utf8);
    if (args.size() != 1) {
        err << QStringLiteral("用法：wssgq-host sheet FILE\n");
        err.flush();
        return 2;
    }
    const int rc = printSheet(args.at(0), out, err);
    out.flush();
    err.flush();
    return rc;
}
