// libFuzzer entry for the parent's side of the Excel 95 helper: the bytes
// are taken as what the helper wrote and decoded into a sheet, as readXls
// does, then every cell present is read. (The helper itself runs freexl,
// contained in a process of its own, and is not fuzzed here.)
#include <workbook/readers_p.h>

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace wssgq::workbook;
    SheetData sheet;
    QString reason;
    const QByteArray output = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    if (decodeExcel95Output(output, sheet, reason) && sheet.finish(reason)) {
        std::size_t total = 0;
        for (int row = sheet.firstRow; row <= sheet.lastRow && row < sheet.firstRow + 2000; ++row) {
            sheet.forEachCell(row, [&](int column, const CellValue &value) {
                CellValue again;
                if (!sheet.find(row, column, again) || again.kind != value.kind)
                    __builtin_trap();   // the two ways of reading a cell must agree
                total += std::size_t(sheet.cellText(value).size());
            });
        }
        (void)total;
    } else if (reason.isEmpty()) {
        __builtin_trap();   // a refusal must always say why
    }
    return 0;
}
