#pragma once

#include <QString>

// Excel 5 and 95 workbooks keep their texts in the workbook's code page;
// the reader has them converted by its helper program wssgq-xls95, run as a
// process of its own with no descriptor of ours, at most 1 GiB of address
// space and 20 s of processor time, and stopped after 30 s. Tests put a
// stand-in and a shorter wait here.
class Excel95HelperSeam
{
public:
    static void setProgram(const QString &path);   // empty: the installed helper
    static void setTimeout(int milliseconds);      // 0: the default 30 s
};
