#pragma once

#include "sheetdata_p.h"

#include <QString>

namespace wssgq::workbook {

// Each reader fills data or returns false with reason set to the part of the
// message after "无法读取文件“…”：".
bool readXlsx(const QString &path, SheetData &data, QString &reason);
bool readXls(const QString &path, SheetData &data, QString &reason);
// The BIFF8 reader of readXls over the whole file; olderFormat is set when
// the file is an Excel 95 or older workbook, which it does not read.
bool readBiff8(const QByteArray &file, SheetData &data, QString &reason, bool &olderFormat);

// Limits on what an .xlsx may inflate to: all parts together, and the ratio
// a large part may reach over its compressed size.
constexpr qint64 MaxInflatedTotal = 512LL * 1024 * 1024;
constexpr qint64 RatioCheckFrom = 64LL * 1024 * 1024;
constexpr qint64 MaxRatio = 200;

QString corruptReason(const QString &detail);   // "文件已损坏或不是有效的Excel文件（detail）"

} // namespace wssgq::workbook
