#include "repexport.h"

#include "gridroles.h"

#include <hostintf/msgbox.h>
#include <values/datetime.h>
#include <values/format.h>
#include <values/variant.h>

#include <QAbstractItemView>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QHeaderView>
#include <QPainter>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QQueue>
#include <QStatusBar>
#include <QTableView>
#include <QUrl>
#include <algorithm>
#include <cmath>

#include <xlsxwriter.h>

namespace {

struct GridColumn
{
    int logical;
    QString title;
    int width;   // pixels in the view
};

QList<GridColumn> gridColumns(const QAbstractItemView *view)
{
    QList<GridColumn> columns;
    const QAbstractItemModel *model = view->model();
    if (!model)
        return columns;
    const auto *table = qobject_cast<const QTableView *>(view);
    const int count = model->columnCount();
    for (int visual = 0; visual < count; ++visual) {
        int logical = visual;
        int width = 80;
        if (table) {
            logical = table->horizontalHeader()->logicalIndex(visual);
            if (logical < 0 || table->isColumnHidden(logical))
                continue;
            width = table->columnWidth(logical);
            if (width <= 0)
                continue;
        }
        columns.append({logical, model->headerData(logical, Qt::Horizontal, Qt::DisplayRole).toString(), width});
    }
    return columns;
}

QList<int> gridRows(const QAbstractItemView *view)
{
    QList<int> rows;
    const QAbstractItemModel *model = view->model();
    if (!model)
        return rows;
    const auto *table = qobject_cast<const QTableView *>(view);
    for (int row = 0; row < model->rowCount(); ++row) {
        if (table && table->isRowHidden(row))
            continue;
        rows.append(row);
    }
    return rows;
}

// A check-box cell: the text both actions write for it; null when the cell
// is no check box.
QString checkText(const QModelIndex &index)
{
    const QVariant state = index.data(Qt::CheckStateRole);
    if (!state.isValid())
        return QString();
    return state.toInt() == Qt::Checked ? QStringLiteral("是") : QStringLiteral("否");
}

bool looksNumeric(QString text)
{
    text.remove(QLatin1Char(','));
    text = text.trimmed();
    if (text.isEmpty())
        return true;
    bool ok = false;
    text.toDouble(&ok);
    return ok;
}

struct CellValue
{
    enum Kind { Blank, Number, Date, Text } kind = Blank;
    double number = 0;
    bool hasTime = false;
    QString text;
};

CellValue readCell(const QModelIndex &index)
{
    CellValue cell;
    const QString shown = index.data(Qt::DisplayRole).toString();
    const QString check = checkText(index);
    if (!check.isNull()) {
        cell.kind = CellValue::Text;
        cell.text = check;
        return cell;
    }
    const QVariant raw = index.data(RawValueRole);
    if (raw.metaType() == QMetaType::fromType<Variant>()) {
        const Variant v = raw.value<Variant>();
        if (v.isEmptyOrNull())
            return cell;
        if (v.type() == Variant::Date && !shown.isEmpty()) {
            cell.kind = CellValue::Date;
            cell.number = v.toDate();
            cell.hasTime = cell.number != std::trunc(cell.number);
            return cell;
        }
        // A number the grid shows as a caption (a pick list) is written as the caption.
        if (v.isNumeric() && v.type() != Variant::Bool && looksNumeric(shown)) {
            cell.kind = CellValue::Number;
            cell.number = v.toDouble();
            return cell;
        }
    } else if (raw.isValid() && !raw.isNull()) {
        const int type = raw.typeId();
        if ((type == QMetaType::QDate || type == QMetaType::QDateTime) && !shown.isEmpty()) {
            const QDateTime dt = type == QMetaType::QDate ? QDateTime(raw.toDate(), QTime(0, 0)) : raw.toDateTime();
            cell.kind = CellValue::Date;
            cell.number = EncodeDateTime(dt.date().year(), dt.date().month(), dt.date().day(), dt.time().hour(),
                                         dt.time().minute(), dt.time().second(), dt.time().msec());
            cell.hasTime = dt.time() != QTime(0, 0);
            return cell;
        }
        if ((type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::Double
             || type == QMetaType::UInt || type == QMetaType::ULongLong || type == QMetaType::Float)
            && looksNumeric(shown)) {
            cell.kind = CellValue::Number;
            cell.number = raw.toDouble();
            return cell;
        }
    }
    if (!shown.isEmpty()) {
        cell.kind = CellValue::Text;
        cell.text = shown;
    }
    return cell;
}

QString convertSection(QString section)
{
    const bool thousands = section.contains(QLatin1Char(','));
    section.remove(QLatin1Char(','));
    // prefix literals, integer digits, fraction, suffix literals
    int i = 0;
    QString prefix;
    while (i < section.size() && section[i] != QLatin1Char('0') && section[i] != QLatin1Char('#')
           && section[i] != QLatin1Char('.'))
        prefix += section[i++];
    QString intDigits;
    while (i < section.size() && (section[i] == QLatin1Char('0') || section[i] == QLatin1Char('#')))
        intDigits += section[i++];
    QString fraction;
    if (i < section.size() && section[i] == QLatin1Char('.')) {
        ++i;
        while (i < section.size() && (section[i] == QLatin1Char('0') || section[i] == QLatin1Char('#')))
            fraction += section[i++];
    }
    const QString suffix = section.mid(i);
    if (intDigits.isEmpty())
        intDigits = QStringLiteral("0");
    if (thousands)
        intDigits = intDigits.contains(QLatin1Char('0')) ? QStringLiteral("#,##0") : QStringLiteral("#,###");
    auto quoted = [](const QString &s) {
        if (s.isEmpty() || s == QLatin1String("-"))
            return s;
        QString copy = s;
        copy.remove(QLatin1Char('"'));
        return QStringLiteral("\"%1\"").arg(copy);
    };
    QString result = quoted(prefix) + intDigits;
    if (!fraction.isEmpty())
        result += QLatin1Char('.') + fraction;
    return result + quoted(suffix);
}

// A mask whose fraction is all optional digits ("#,##0.####"): Excel would
// show "5." for 5, so integral values get the mask without its fraction.
QString formatForValue(const QString &excelFormat, double value)
{
    const qsizetype dot = excelFormat.indexOf(QLatin1Char('.'));
    if (dot < 0 || excelFormat.contains(QLatin1Char(';')))
        return excelFormat;
    const QString fraction = excelFormat.mid(dot + 1);
    if (fraction.contains(QLatin1Char('0')) || value != std::trunc(value))
        return excelFormat;
    return excelFormat.left(dot);
}

QString lxwErrorText(lxw_error error)
{
    return QString::fromUtf8(lxw_strerror(error));
}

} // namespace

TRepExportAction::TRepExportAction(QObject *parent) : QAction(parent)
{
    connect(this, &QAction::triggered, this, [this] { execute(); });
}

void TRepExportAction::SetTarget(QWidget *target)
{
    if (m_target)
        disconnect(m_target, &QObject::destroyed, this, nullptr);
    m_target = target;
    if (m_target)
        connect(m_target, &QObject::destroyed, this, [this] { m_target = nullptr; });
}

QAbstractItemView *TRepExportAction::view() const
{
    if (!m_target)
        return nullptr;
    if (auto *view = qobject_cast<QAbstractItemView *>(m_target))
        return view;
    return m_target->findChild<QTableView *>();
}

bool TRepExportAction::canExecute() const
{
    const QAbstractItemView *grid = view();
    return grid && grid->model() && grid->model()->rowCount() > 0;
}

TRepExportExcel::TRepExportExcel(QObject *parent) : TRepExportAction(parent) {}

QString TRepExportExcel::validSheetName(const QString &name)
{
    QString result = name;
    for (QChar c : QStringLiteral("[]:*?/\\"))
        result.replace(c, QLatin1Char('_'));
    // Excel refuses a name that starts or ends with an apostrophe.
    while (result.startsWith(QLatin1Char('\'')))
        result.remove(0, 1);
    while (result.endsWith(QLatin1Char('\'')))
        result.chop(1);
    result = result.left(31);
    if (result.trimmed().isEmpty())
        result = QStringLiteral("Sheet1");
    return result;
}

QString TRepExportExcel::excelNumberFormat(const QString &delphiMask)
{
    if (delphiMask.trimmed().isEmpty())
        return QStringLiteral("General");
    QStringList sections = delphiMask.split(QLatin1Char(';'));
    while (sections.size() > 3)
        sections.removeLast();
    const QString positive = convertSection(sections.at(0));
    QStringList out{positive};
    if (sections.size() > 1)
        out << (sections.at(1).isEmpty() ? QStringLiteral("-") + positive : convertSection(sections.at(1)));
    if (sections.size() > 2)
        out << (sections.at(2).isEmpty() ? positive : convertSection(sections.at(2)));
    return out.join(QLatin1Char(';'));
}

bool TRepExportExcel::exportTo(const QString &path, QString *error) const
{
    auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    const QAbstractItemView *grid = view();
    if (!grid || !grid->model())
        return fail(QStringLiteral("没有可导出的数据"));
    const QAbstractItemModel *model = grid->model();
    const QList<GridColumn> columns = gridColumns(grid);
    const QList<int> rows = gridRows(grid);

    const QFileInfo target(path);
    const QString tempPath = target.absoluteDir().filePath(QStringLiteral(".~%1.tmp").arg(target.fileName()));
    QFile::remove(tempPath);
    const QByteArray tempName = QFile::encodeName(tempPath);

    lxw_workbook_options options{};
    options.constant_memory = LXW_FALSE;
    lxw_workbook *workbook = workbook_new_opt(tempName.constData(), &options);
    if (!workbook)
        return fail(QStringLiteral("无法创建文件『%1』").arg(path));
    QString sheetName = m_sheetName.isEmpty() ? Title() : m_sheetName;
    const QByteArray sheetUtf8 = validSheetName(sheetName).toUtf8();
    lxw_worksheet *sheet = workbook_add_worksheet(workbook, sheetUtf8.constData());
    if (!sheet) {
        workbook_close(workbook);
        QFile::remove(tempPath);
        return fail(QStringLiteral("工作表名称『%1』无效").arg(validSheetName(sheetName)));
    }

    lxw_format *bold = workbook_add_format(workbook);
    format_set_bold(bold);
    lxw_format *titleFormat = workbook_add_format(workbook);
    format_set_bold(titleFormat);
    format_set_align(titleFormat, LXW_ALIGN_CENTER);
    format_set_align(titleFormat, LXW_ALIGN_VERTICAL_CENTER);
    format_set_font_size(titleFormat, 14);
    lxw_format *dateFormat = workbook_add_format(workbook);
    format_set_num_format(dateFormat, "yyyy-mm-dd");
    lxw_format *dateTimeFormat = workbook_add_format(workbook);
    format_set_num_format(dateTimeFormat, "yyyy-mm-dd hh:mm:ss");
    QHash<QString, lxw_format *> numberFormats;
    auto numberFormat = [&](const QString &excel) -> lxw_format * {
        if (excel == QLatin1String("General"))
            return nullptr;
        auto it = numberFormats.find(excel);
        if (it != numberFormats.end())
            return it.value();
        lxw_format *format = workbook_add_format(workbook);
        format_set_num_format(format, excel.toUtf8().constData());
        numberFormats.insert(excel, format);
        return format;
    };

    lxw_row_t row = 0;
    const int lastColumn = int(columns.size()) - 1;
    if (ShowTitle() && lastColumn >= 0) {
        const QByteArray title = Title().toUtf8();
        if (lastColumn > 0)
            worksheet_merge_range(sheet, 0, 0, 0, lxw_col_t(lastColumn), title.constData(), titleFormat);
        else
            worksheet_write_string(sheet, 0, 0, title.constData(), titleFormat);
        worksheet_set_row(sheet, 0, 24, nullptr);
        ++row;
    }
    for (int c = 0; c <= lastColumn; ++c) {
        const GridColumn &column = columns.at(c);
        worksheet_write_string(sheet, row, lxw_col_t(c), column.title.toUtf8().constData(), bold);
        // Width in characters; a CJK character is about two.
        double chars = 0;
        for (QChar ch : column.title)
            chars += ch.unicode() > 0x2E80 ? 2.0 : 1.0;
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), qMax(10.0, qMax(chars + 2, column.width / 7.0)), nullptr);
    }
    ++row;

    for (int sourceRow : rows) {
        for (int c = 0; c <= lastColumn; ++c) {
            const QModelIndex index = model->index(sourceRow, columns.at(c).logical);
            const CellValue cell = readCell(index);
            const lxw_col_t col = lxw_col_t(c);
            switch (cell.kind) {
            case CellValue::Blank:
                break;
            case CellValue::Number: {
                const QString mask = index.data(DisplayFormatRole).toString();
                const QString excel = formatForValue(excelNumberFormat(mask), cell.number);
                worksheet_write_number(sheet, row, col, cell.number, numberFormat(excel));
                break;
            }
            case CellValue::Date:
                worksheet_write_number(sheet, row, col, cell.number, cell.hasTime ? dateTimeFormat : dateFormat);
                break;
            case CellValue::Text:
                worksheet_write_string(sheet, row, col, cell.text.toUtf8().constData(), nullptr);
                break;
            }
        }
        ++row;
    }

    const lxw_error closed = workbook_close(workbook);
    if (closed != LXW_NO_ERROR) {
        QFile::remove(tempPath);
        return fail(QStringLiteral("无法写入文件『%1』：%2").arg(path, lxwErrorText(closed)));
    }
    if (QFile::exists(path) && !QFile::remove(path)) {
        QFile::remove(tempPath);
        return fail(QStringLiteral("无法替换文件『%1』，文件可能正被其他程序打开").arg(path));
    }
    if (!QFile::rename(tempPath, path)) {
        QFile::remove(tempPath);
        return fail(QStringLiteral("无法写入文件『%1』").arg(path));
    }
    return true;
}

void TRepExportExcel::execute()
{
    if (!view())
        return;
    QWidget *parent = Target() ? Target()->window() : nullptr;
    QString fileName = Title().isEmpty() ? QStringLiteral("导出") : Title();
    for (QChar c : QStringLiteral("\\/:*?\"<>|"))
        fileName.replace(c, QLatin1Char('_'));
    QString path = FileDialogSeam::getSaveFileName(parent, QStringLiteral("导出到Excel文件"),
                                                   fileName + QStringLiteral(".xlsx"),
                                                   QStringLiteral("Excel文件|*.xlsx"), QStringLiteral("xlsx"));
    if (path.isEmpty())
        return;
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".xlsx");
    QString error;
    if (!exportTo(path, &error)) {
        qvMsgBox(QStringLiteral("导出失败：") + error, QStringLiteral("导出"), MB_ICONSTOP);
        return;
    }
    m_lastFile = QFileInfo(path).absoluteFilePath();
    const QString written = QStringLiteral("已导出到文件：") + QDir::toNativeSeparators(m_lastFile);
    const bool desktop = QGuiApplication::platformName() != QLatin1String("offscreen")
                         && QGuiApplication::platformName() != QLatin1String("minimal");
    bool opened = !m_openAfterExport;
    if (m_openAfterExport && desktop)
        opened = QDesktopServices::openUrl(QUrl::fromLocalFile(m_lastFile));
    QStatusBar *status = parent ? parent->findChild<QStatusBar *>() : nullptr;
    if (status)
        status->showMessage(written);
    if (!opened)
        qvMsgBox(written + QStringLiteral("\n桌面无法打开这个文件，请到该文件夹中打开。"), QStringLiteral("导出"),
                 MB_ICONINFORMATION);
    else if (!status)
        qvMsgBox(written, QStringLiteral("导出"), MB_ICONINFORMATION);
}

TRepPrintAction::TRepPrintAction(QObject *parent) : TRepExportAction(parent) {}

namespace {
QQueue<QString> &nextPdfFiles()
{
    static QQueue<QString> queue;
    return queue;
}
} // namespace

QString TRepPrintAction::ReportInfoLine(const QDateTime &printedAt) const
{
    QStringList parts;
    if (!m_books.isEmpty())
        parts << QStringLiteral("账套：") + m_books;
    const QString format = QStringLiteral("yyyy-MM-dd");
    if (m_begin.isValid() && m_end.isValid())
        parts << QStringLiteral("日期：%1 至 %2").arg(m_begin.toString(format), m_end.toString(format));
    else if (m_begin.isValid() || m_end.isValid())
        parts << QStringLiteral("日期：") + (m_begin.isValid() ? m_begin : m_end).toString(format);
    parts << QStringLiteral("打印时间：") + printedAt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    return parts.join(QStringLiteral("    "));
}

namespace {

// The rows a printed column's width is measured on: a long list is laid
// out by its first ones.
constexpr int kMeasuredRows = 1000;

// The text a printed cell shows.
QString printedText(const QModelIndex &index)
{
    QString text = checkText(index);
    return text.isNull() ? index.data(Qt::DisplayRole).toString() : text;
}

// The printed columns' widths in screen pixels: each as wide as on the
// screen, or as its title and its widest text need at the report's full
// size (a grid shows a long value cut; paper shows it whole), but at most
// four times its width on the screen, so that one long text does not
// starve the other columns.
QList<double> printedWidths(const QAbstractItemView *grid, const QList<GridColumn> &columns, const QList<int> &rows)
{
    QFont body(QStringLiteral("宋体"));
    body.setPointSizeF(9);
    QFont head = body;
    head.setBold(true);
    const QFontMetricsF bodyMetrics(body), headMetrics(head);
    // 3 pixels each side of the text, 1 for the lines.
    constexpr double room = 2 * 3 + 2;
    QList<double> widths;
    for (const GridColumn &column : columns) {
        double width = headMetrics.horizontalAdvance(column.title) + room;
        for (int i = 0; i < rows.size() && i < kMeasuredRows; ++i)
            width = std::max(width, bodyMetrics.horizontalAdvance(printedText(grid->model()->index(rows[i], column.logical)))
                                        + room);
        widths << std::clamp(std::ceil(width), double(column.width), 4.0 * column.width);
    }
    return widths;
}

} // namespace

bool TRepPrintAction::prefersLandscape(const QPrinter &printer) const
{
    const QAbstractItemView *grid = view();
    if (!grid || !grid->model())
        return false;
    const QList<GridColumn> columns = gridColumns(grid);
    double total = 0;
    for (double width : printedWidths(grid, columns, gridRows(grid)))
        total += width;
    QPageLayout portrait = printer.pageLayout();
    portrait.setOrientation(QPageLayout::Portrait);
    // The page's printable width in screen pixels (96 to the inch).
    return total > portrait.paintRect(QPageLayout::Inch).width() * 96.0;
}

bool TRepPrintAction::printTo(QPrinter *printer) const
{
    const QAbstractItemView *grid = view();
    if (!grid || !grid->model() || !printer)
        return false;
    const QAbstractItemModel *model = grid->model();
    const QList<GridColumn> columns = gridColumns(grid);
    const QList<int> rows = gridRows(grid);
    const QList<double> widths = printedWidths(grid, columns, rows);
    const QDateTime printedAt = QDateTime::currentDateTime();

    QPainter painter;
    if (!painter.begin(printer))
        return false;
    const QRectF page = printer->pageLayout().paintRectPixels(printer->resolution());
    // A band as wide as the page keeps its right-hand cell line on it.
    const double width = page.width() - 1;
    const double height = page.height();

    // The columns keep their widths in proportion; a report wider than the
    // page is shrunk, its text with it, down to 6 points. A report that
    // would need smaller text goes on in bands of columns, each as many as
    // a page holds, every band of a row block on a page of its own; a text
    // still too long for its cell is cut with an ellipsis.
    double total = 0;
    for (double columnWidth : widths)
        total += columnWidth;
    const double screenScale = printer->resolution() / 96.0;
    const double smallest = screenScale * 6.0 / 9.0;
    double scale = total > 0 ? qMin(width / total, 1.5 * screenScale) : 1.0;
    QList<QList<int>> bands; // the columns of each band, in print order
    if (scale >= smallest || columns.isEmpty()) {
        QList<int> all;
        for (int c = 0; c < columns.size(); ++c)
            all << c;
        bands.append(all);
    } else {
        scale = smallest;
        // Every band after the first starts again with the row's leading
        // columns, so that its rows can be told apart: the grid's frozen
        // columns, else up to four first ones within a third of the page.
        int lead = qMax(0, grid->property("FrozenCols").toInt());
        if (lead == 0) {
            double used = 0;
            while (lead < 4 && lead < columns.size() && used + widths[lead] * scale <= width / 3) {
                used += widths[lead] * scale;
                ++lead;
            }
        }
        lead = qMin(lead, int(columns.size()) - 1);
        double leadWidth = 0;
        for (int c = 0; c < lead; ++c)
            leadWidth += widths[c] * scale;
        if (leadWidth > width / 2) {
            lead = 0;
            leadWidth = 0;
        }
        QList<int> band;
        double used = 0;
        for (int c = 0; c < columns.size(); ++c) {
            const int own = bands.isEmpty() ? int(band.size()) : int(band.size()) - lead;
            if (own > 0 && used + widths[c] * scale > width) {
                bands.append(band);
                band.clear();
                for (int k = 0; k < lead; ++k)
                    band << k;
                used = leadWidth;
            }
            band << c;
            used += widths[c] * scale;
        }
        bands.append(band);
    }
    const double shrink = qMin(1.0, scale / screenScale);
    // Text keeps 3 screen pixels (0.8 mm) from the cell lines: the grid's
    // narrowest title ("状态" in 30 pixels) still fits.
    const double pad = 3 * scale;

    QFont bodyFont(QStringLiteral("宋体"));
    bodyFont.setPointSizeF(qMax(6.0, 9 * shrink));
    QFont headFont = bodyFont;
    headFont.setBold(true);
    QFont titleFont = bodyFont;
    titleFont.setPointSizeF(14);
    titleFont.setBold(true);

    painter.setFont(bodyFont);
    const double lineHeight = painter.fontMetrics().height() + 2 * pad;

    // The first page holds the title and the report line (the other bands
    // of its rows leave their room free); every page the column titles and
    // the footer.
    painter.setFont(titleFont);
    const bool titled = ShowTitle() && !Title().isEmpty();
    const double titleHeight = titled ? painter.fontMetrics().height() * 2.0 : 0;
    painter.setFont(bodyFont);
    const double infoHeight = lineHeight;
    const double bottom = height - lineHeight * 1.5;
    const int firstPageRows = std::max(1, int((bottom - titleHeight - infoHeight - lineHeight) / lineHeight));
    const int otherPageRows = std::max(1, int((bottom - lineHeight) / lineHeight));
    const int remaining = std::max(0, int(rows.size()) - firstPageRows);
    const int blocks = 1 + (remaining + otherPageRows - 1) / otherPageRows;
    const int pageCount = blocks * int(bands.size());

    auto footer = [&](int pageNumber) {
        painter.setFont(bodyFont);
        painter.drawText(QRectF(0, height - lineHeight, width, lineHeight), Qt::AlignCenter,
                         QStringLiteral("第 %1 页 / 共 %2 页").arg(pageNumber).arg(pageCount));
    };
    auto cellText = [&](const QRectF &cell, int flags, const QString &text) {
        const QRectF room = cell.adjusted(pad, 0, -pad, 0);
        painter.drawText(room, flags | Qt::TextSingleLine,
                         painter.fontMetrics().elidedText(text, Qt::ElideRight, int(room.width())));
    };

    int pageNumber = 0;
    for (int block = 0; block < blocks; ++block) {
        const int firstRow = block == 0 ? 0 : firstPageRows + (block - 1) * otherPageRows;
        const int rowCount = block == 0 ? firstPageRows : otherPageRows;
        for (const QList<int> &band : std::as_const(bands)) {
            if (pageNumber > 0)
                printer->newPage();
            ++pageNumber;
            double y = 0;
            if (block == 0) {
                if (pageNumber == 1) {
                    if (titled) {
                        painter.setFont(titleFont);
                        painter.drawText(QRectF(0, 0, width, titleHeight), Qt::AlignCenter, Title());
                        painter.setFont(bodyFont);
                    }
                    painter.drawText(QRectF(0, titleHeight, width, infoHeight),
                                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                                     painter.fontMetrics().elidedText(ReportInfoLine(printedAt), Qt::ElideRight, int(width)));
                }
                y = titleHeight + infoHeight;
            }
            // The band's cells from the page's left edge.
            QList<double> xs{0.0};
            for (int c : band)
                xs << xs.last() + widths[c] * scale;
            const auto cellAt = [&](int i, double top) { return QRectF(xs[i], top, xs[i + 1] - xs[i], lineHeight); };
            painter.setFont(headFont);
            for (int i = 0; i < band.size(); ++i) {
                const QRectF cellRect = cellAt(i, y);
                painter.fillRect(cellRect, QColor(0xE8, 0xE8, 0xE8));
                painter.drawRect(cellRect);
                cellText(cellRect, Qt::AlignCenter, columns[band[i]].title);
            }
            y += lineHeight;
            painter.setFont(bodyFont);
            for (int r = firstRow; r < firstRow + rowCount && r < rows.size(); ++r) {
                for (int i = 0; i < band.size(); ++i) {
                    const QModelIndex index = model->index(rows[r], columns[band[i]].logical);
                    const QRectF cellRect = cellAt(i, y);
                    painter.drawRect(cellRect);
                    const QVariant align = index.data(Qt::TextAlignmentRole);
                    cellText(cellRect, align.isValid() ? align.toInt() : int(Qt::AlignLeft | Qt::AlignVCenter),
                             printedText(index));
                }
                y += lineHeight;
            }
            footer(pageNumber);
        }
    }
    painter.end();
    return true;
}

bool TRepPrintAction::printToPdf(const QString &path) const
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setDocName(Title());
    if (prefersLandscape(printer))
        printer.setPageOrientation(QPageLayout::Landscape);
    return printTo(&printer);
}

void TRepPrintAction::execute()
{
    if (!view())
        return;
    emit aboutToPrint();
    if (!nextPdfFiles().isEmpty()) {
        const QString path = nextPdfFiles().dequeue();
        if (!printToPdf(path))
            qvMsgBox(QStringLiteral("无法打印到文件『%1』").arg(path), QStringLiteral("打印"), MB_ICONSTOP);
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(Title());
    // Without any printer installed the preview still renders (to PDF layout).
    if (printer.printerName().isEmpty())
        printer.setOutputFormat(QPrinter::PdfFormat);
    // A list wider than the page starts in landscape; the preview can turn it.
    if (prefersLandscape(printer))
        printer.setPageOrientation(QPageLayout::Landscape);
    QPrintPreviewDialog preview(&printer, Target() ? Target()->window() : nullptr);
    preview.setWindowTitle(Title().isEmpty() ? QStringLiteral("打印预览") : Title());
    connect(&preview, &QPrintPreviewDialog::paintRequested, &preview, [this](QPrinter *p) { printTo(p); });
    preview.exec();
}

namespace PrintSeam {
void setNextPdfFile(const QString &path)
{
    nextPdfFiles().enqueue(path);
}

void clear()
{
    nextPdfFiles().clear();
}
} // namespace PrintSeam
