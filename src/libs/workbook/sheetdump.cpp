#include "sheetdump.h"

#include "workbook.h"

#include <QTextStream>

namespace {

QString escaped(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\t': out += QLatin1String("\\t"); break;
        case '\n': out += QLatin1String("\\n"); break;
        case '\r': out += QLatin1String("\\r"); break;
        case '\\': out += QLatin1String("\\\\"); break;
        default: out += c;
        }
    }
    return out;
}

} // namespace

int printSheet(const QString &path, QTextStream &out, QTextStream &err)
{
    QString error;
    const auto book = Workbook::open(path, &error);
    if (!book) {
        err << error << Qt::endl;
        return 1;
    }
    const int rows = book->usedRangeRowCount();
    // The engine reads columns from 1 whatever column the used range starts at.
    const int columns = book->usedRangeFirstColumn() + book->usedRangeColumnCount() - 1;
    const int first = book->usedRangeFirstRow();
    out << rows << '\n';
    for (int row = first; row < first + rows; ++row) {
        for (int column = 1; column <= columns; ++column) {
            if (column > 1)
                out << '\t';
            out << escaped(book->cells(row, column));
        }
        out << '\n';
    }
    out.flush();
    return 0;
}
