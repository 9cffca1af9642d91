#pragma once

#include "sheetdata_p.h"

#include <QString>

namespace wssgq::workbook {

// Each reader fills data or returns false with reason set to the part of the
// message after "无法读取文件“…”：".
bool readXlsx(const QString &path, SheetData &data, QString &reason);
bool readXls(const QString &path, SheetData &data, QString &reason);
// The record reader of readXls over the whole file (a compound file). An
// Excel 97 and later workbook is read whole; of an Excel 5 or 95 workbook
// everything but the texts of its cells, which are in the workbook's code
// page: then textsMissing is set.
bool readBiff(const QByteArray &file, SheetData &data, QString &reason, bool &textsMissing);

// Adds the texts the Excel 95 helper wrote (excel95protocol_p.h) to data;
// false with reason set when the output is a failure or malformed.
bool decodeExcel95Output(const QByteArray &output, SheetData &data, QString &reason);

// Limits on what an .xlsx may inflate to, checked on every read while it
// inflates: all parts together, and the ratio of a part's inflated bytes to
// the compressed bytes read for it so far, once it is past a few blocks.
// The total follows what a sheet holds: every one of its 1,048,576 rows at
// 2 KiB of office-written XML (a dozen or more columns with their row and
// cell attributes in full), so an honest full-height sheet always opens; a
// bomb meets the ratio first, and the cells it would hold meet the budget
// of cells and strings.
constexpr qint64 MaxInflatedTotal = 1048576LL * 2 * 1024;
constexpr qint64 RatioCheckFrom = 1LL * 1024 * 1024;
constexpr qint64 MaxRatio = 200;

QString corruptReason(const QString &detail);   // "文件已损坏或不是有效的Excel文件（detail）"
QString cellName(int row, int column);          // "A1"

} // namespace wssgq::workbook
