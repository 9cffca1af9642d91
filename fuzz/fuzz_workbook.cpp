// libFuzzer entry: the bytes become a workbook file, which is opened and
// read cell by cell. The kind is decided by content, so both targets run
// this code; they differ in their seeds and the file's extension.
#include <workbook/workbook.h>

#include <QFile>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const QString path = QStringLiteral("/tmp/wssgq-fuzz-%1" FUZZ_SUFFIX).arg(::getpid());
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    QString error;
    if (const auto book = Workbook::open(path, &error)) {
        const int first = book->usedRangeFirstRow();
        const int last = first + book->usedRangeRowCount() - 1;
        const int lastColumn = book->usedRangeFirstColumn() + book->usedRangeColumnCount() - 1;
        std::size_t total = 0;
        // Bounded walk: a valid sheet may span a million rows.
        for (int row = first; row <= last && row < first + 2000; ++row) {
            for (int column = 1; column <= lastColumn && column <= 64; ++column)
                total += std::size_t(book->cells(row, column).size());
        }
        (void)total;
    } else if (error.isEmpty()) {
        __builtin_trap();   // a refusal must always say why
    }
    return 0;
}
