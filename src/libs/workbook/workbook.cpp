/*
 * Turns a file path into an immutable sheet object. Opening first checks that the path names a
 * regular, readable, non-empty file, then picks a reader from the leading bytes; the reader fills
 * a fresh data object, which must also pass its finishing step before a workbook takes ownership
 * of it. Any failure on the way drops that object and gives one message with the file's name in
 * it. The query methods then answer from the finished data, turning stored values into text on
 * each call.
 */
#include "workbook.h"

#include "readers_p.h"

#include <QFile>
#include <QFileInfo>

#include <new>

using namespace wssgq::workbook;

namespace wssgq::workbook {

QString corruptReason(const QString &detail)
{
    const QString base = QStringLiteral("文件已损坏或不是有效的Excel文件");
    return detail.isEmpty() ? base : base + QStringLiteral("（") + detail + QStringLiteral("）");
}

// Writes a position as the user sees it in Excel. Letters have no zero digit, so one is taken off
// before each division: column 28 gives B (27 % 26 = 1), then 27 / 26 = 1 gives A, hence "AB".
QString cellName(int row, int column)
{
    QString letters;
    for (int c = column; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(char16_t('A' + (c - 1) % 26)));
    return letters + QString::number(row);
}

} // namespace wssgq::workbook

Workbook::Workbook(std::unique_ptr<SheetData> data)
    : d(std::move(data))
{
}

// Defined here because SheetData is an incomplete type in the public header, and unique_ptr needs
// the full type to delete it.
Workbook::~Workbook() = default;

std::unique_ptr<Workbook> Workbook::open(const QString &path, QString *error)
{
    const QFileInfo info(path);
    auto failWith = [&](const QString &reason) {
        if (error)
            *error = QStringLiteral("无法读取文件“%1”：%2").arg(info.fileName(), reason);
        return std::unique_ptr<Workbook>();
    };
    if (!info.exists())
        return failWith(QStringLiteral("文件不存在"));
    if (info.isDir())
        return failWith(QStringLiteral("这是一个文件夹，不是文件"));
    if (!info.isFile())
        return failWith(QStringLiteral("不是普通文件"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return failWith(QStringLiteral("无法打开文件（%1）").arg(file.errorString()));
    // Eight bytes are enough for the longest signature compared below; a shorter file simply
    // matches none.
    const QByteArray head = file.read(8);
    if (head.isEmpty())
        return failWith(QStringLiteral("文件为空"));

    auto data = std::make_unique<SheetData>();
    data->path = path;
    QString reason;
    try {
        bool ok = false;
        if (head.startsWith("PK\x03\x04") || head.startsWith("PK\x05\x06")) {
            file.close();
            ok = readXlsx(path, *data, reason);
        } else if (head == QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)) {
            // Also where an encrypted .xlsx is found: it is a compound file.
            file.close();
            ok = readXls(path, *data, reason);
        } else {
            reason = corruptReason(QString());
        }
        // finish() runs only after a reader has succeeded, and its refusal is reported like a
        // reader's.
        if (!ok || !data->finish(reason))
            return failWith(reason);
    } catch (const std::bad_alloc &) {
        return failWith(QStringLiteral("内存不足，文件过大"));
    }
    // The constructor is private, so make_unique cannot reach it.
    return std::unique_ptr<Workbook>(new Workbook(std::move(data)));
}

int Workbook::usedRangeRowCount() const
{
    // A last row before the first marks an empty sheet; rows 3 to 10 give 10 - 3 + 1 = 8.
    return d->lastRow >= d->firstRow ? d->lastRow - d->firstRow + 1 : 0;
}

int Workbook::usedRangeColumnCount() const
{
    return d->lastColumn >= d->firstColumn ? d->lastColumn - d->firstColumn + 1 : 0;
}

int Workbook::usedRangeFirstRow() const
{
    return d->firstRow;
}

int Workbook::usedRangeFirstColumn() const
{
    return d->firstColumn;
}

QString Workbook::cells(int row, int column) const
{
    if (row < 1 || column < 1 || row > MaxRows || column > MaxColumns)
        return QString();
    CellValue value;
    return d->find(row, column, value) ? d->cellText(value) : QString();
}

void Workbook::forEachCell(int row, const std::function<void(int column, const QString &text)> &visit) const
{
    d->forEachCell(row, [&](int column, const CellValue &value) { visit(column, d->cellText(value)); });
}

QString Workbook::fileName() const
{
    return QFileInfo(d->path).fileName();
}

QString Workbook::filePath() const
{
    return d->path;
}
