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
    const int first = book->usedRangeFirstRow();
    out << rows << '\n';
    // Columns count from 1 whatever column the used range starts at, as the
    // engine reads them; a row ends at its last cell that is not empty.
    QString line;
    for (int row = first; row < first + rows; ++row) {
        line.clear();
        int column = 1;
        book->forEachCell(row, [&](int at, const QString &text) {
            if (text.isEmpty())
                return;
            line += QString(at - column, QLatin1Char('\t'));
            line += escaped(text);
            column = at;
        });
        out << line << '\n';
    }
    out.flush();
    return 0;
}
