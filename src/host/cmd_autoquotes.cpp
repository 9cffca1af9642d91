#include "hostcommands.h"

#include <hostintf/dllinterface.h>
#include <hostintf/xmloperator.h>
#include <values/decimalmath.h>
#include <values/format.h>
#include <workbook/workbook.h>

#include <QDateTime>
#include <QStringList>

namespace {

// A date cell as the workbook gives it ("2019-12-27", with a time of day, or
// typed text such as "20191227" or "2019/12/27") as eight digits; empty when
// it is none of them.
QString quoteDate(const QString &cell)
{
    const QString t = cell.trimmed();
    for (const char *format : {"yyyyMMdd", "yyyy-MM-dd", "yyyy-MM-dd hh:mm:ss", "yyyy/M/d", "yyyy-M-d", "yyyy.M.d"}) {
        const QDate d = QDateTime::fromString(t, QString::fromLatin1(format)).date();
        if (d.isValid())
            return d.toString(QStringLiteral("yyyyMMdd"));
    }
    return QString();
}

// A figure cell as the store takes it: its value rounded (halves away from
// zero) to the decimals the store keeps, as a remaining term computed as
// days / 365 has more; empty stays empty. False when the cell holds no number.
bool quoteFigure(const QString &cell, int decimals, QString &figure)
{
    const QString t = cell.trimmed();
    figure.clear();
    if (t.isEmpty())
        return true;
    // Read and rounded exactly: through a double a price of sixteen digits
    // would be sent as another number.
    Variant value;
    if (!TryStrToDecimal(t, value))
        return false;
    const Variant one(qint64(1));
    const Variant rounded = DecimalProduct(value, one, decimals);
    if (rounded.isNull())
        return false;
    figure = DecimalProduct(rounded, one, DecimalsNeeded(rounded)).toString();
    return true;
}

} // namespace

int runAutoQuotesCommand(const QString &file)
{
    QString error;
    const std::unique_ptr<Workbook> book = Workbook::open(file, &error);
    int total = 0;
    int imported = 0;
    QStringList errors;
    // As the import: rows count when the store's commit holding them does.
    BusinessBatch batch;
    const auto counted = [&](bool force) {
        const BusinessBatch::Committed c = batch.commit(force);
        imported += c.rows;
        for (const int failed : c.failedRows)
            errors << QStringLiteral("导入第%1行数据失败：%2").arg(failed).arg(c.error);
    };
    if (book) {
        // The first row holds the column titles, as in every import.
        for (int row = 2; row <= book->usedRangeRowCount(); ++row) {
            ++total;
            const QString date = quoteDate(book->cells(row, 3));
            if (date.isEmpty()) {
                errors << QStringLiteral("读取数据第%1行出错：行情日期%2不是有效的日期").arg(row).arg(book->cells(row, 3));
                continue;
            }
            QString price, term;
            if (!quoteFigure(book->cells(row, 4), 8, price)) {
                errors << QStringLiteral("读取数据第%1行出错：行情价格%2不是有效的数值").arg(row).arg(book->cells(row, 4));
                continue;
            }
            if (!quoteFigure(book->cells(row, 5), 4, term)) {
                errors << QStringLiteral("读取数据第%1行出错：待偿期%2不是有效的数值").arg(row).arg(book->cells(row, 5));
                continue;
            }
            const QString params = FormatParam(
                QStringLiteral("<Param ztbh=\"%s\" zqdm=\"%s\" hqrq=\"%s\" hqjg=\"%s\" dcq=\"%s\" kxd=\"%s\"/>"),
                {book->cells(row, 1).trimmed(), book->cells(row, 2).trimmed(), date, price, term,
                 book->cells(row, 6).trimmed()});
            Variant result;
            QString callError;
            if (BussinessMethod(QStringLiteral("Zdgqhq_Add"), params, result, callError) < 0)
                errors << QStringLiteral("导入第%1行数据失败：%2").arg(row).arg(callError);
            else
                batch.accepted(row);
            counted(false);
        }
    }
    counted(true);
    // The import's summary, its failed rows one a line, then why the file
    // could not be read.
    QString summary = QStringLiteral("文件中共有%1条记录，成功导入%2条").arg(total).arg(imported);
    if (!errors.isEmpty())
        summary += QStringLiteral("，导入失败%1条，信息如下：\n").arg(errors.size()) + errors.join(QLatin1Char('\n'));
    if (!book)
        summary += QLatin1Char('\n') + error;
    writeText(stdout, summary + QLatin1Char('\n'));
    return book && imported == total ? 0 : 1;
}
