// The export of a grid to an .xlsx workbook (libxlsxwriter): each cell as
// the grid shows it, numbers and dates kept as such.
#include "repexport.h"

#include "gridroles.h"
#include "repgrid_p.h"

#include <hostintf/msgbox.h>
#include <values/datetime.h>
#include <values/format.h>
#include <values/variant.h>

#include <QAbstractItemView>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QStatusBar>
#include <QUrl>
#include <cmath>

#include <xlsxwriter.h>

using ReportGrid::Column;

namespace {

// Writes the shown part of a grid to an .xlsx workbook and runs the dialogs around it. execute()
// asks for a path and calls exportTo(), which takes columns and rows from ReportGrid, builds the
// sheet from the top down and hands the workbook to closeAndReplace(). Each cell passes through
// readCell(), which decides its kind from the raw value and the shown text together; numbers then
// get a format converted from their display mask. The sheet and the formats belong to the
// workbook, so they may be used only until it is closed.
bool looksNumeric(QString text)
{
    text.remove(QLatin1Char(','));
    text = text.trimmed();
    // A number whose mask shows nothing, such as a hidden zero, still counts as numeric and keeps
    // its value in the sheet.
    if (text.isEmpty())
        return true;
    bool ok = false;
    text.toDouble(&ok);
    return ok;
}

// What goes into one sheet cell. number holds the value for Number and the day count for Date,
// with the time as its fraction; text is filled only for Text.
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
    // The check state is looked at first, so a check-box cell becomes text even if it also has a
    // raw value.
    const QString check = ReportGrid::checkText(index);
    if (!check.isNull()) {
        cell.kind = CellValue::Text;
        cell.text = check;
        return cell;
    }
    const QVariant raw = index.data(RawValueRole);
    if (raw.metaType() == QMetaType::fromType<Variant>()) {
        const Variant v = raw.value<Variant>();
        // A Null stays Blank even if the grid shows some text for it.
        if (v.isEmptyOrNull())
            return cell;
        if (v.type() == Variant::Date && !shown.isEmpty()) {
            cell.kind = CellValue::Date;
            cell.number = v.toDate();
            // A day count of 45000.5 is noon and has a time; 45000 is midnight and is written as a
            // date alone.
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
            // A plain QDate is given midnight, so both types go through the same encoding and
            // hasTime comes out false for it.
            const QDateTime dt = type == QMetaType::QDate ? QDateTime(raw.toDate(), QTime(0, 0)) : raw.toDateTime();
            cell.kind = CellValue::Date;
            cell.number = EncodeDateTime(dt.date().year(), dt.date().month(), dt.date().day(), dt.time().hour(),
                                         dt.time().minute(), dt.time().second(), dt.time().msec());
            cell.hasTime = dt.time() != QTime(0, 0);
            return cell;
        }
        // Other types, strings among them, fall through to the shown text, as does a number shown
        // as a caption.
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

// Converts one section of a mask by cutting it into prefix, integer digits, fraction and suffix.
// For "¥,0.00" the comma is noted and removed, leaving prefix "¥", digits "0" and fraction "00";
// the result is "¥" in quotes followed by #,##0.00.
QString convertSection(QString section)
{
    const bool thousands = section.contains(QLatin1Char(','));
    // The comma is only a switch for grouping, wherever it stands in the section, so it must be
    // gone before the digits are read.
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
    // A mask like ".00" becomes "0.00". This comes before the grouping step, so ",.00" finds a 0
    // there and becomes "#,##0.00".
    if (intDigits.isEmpty())
        intDigits = QStringLiteral("0");
    // Only optional digits give "#,###", which shows no integer digit for zero.
    if (thousands)
        intDigits = intDigits.contains(QLatin1Char('0')) ? QStringLiteral("#,##0") : QStringLiteral("#,###");
    // Literals are quoted so that Excel doesn't read them as format codes: a quoted % shows the
    // sign without multiplying the value by 100. Quotes already in the mask are removed first to
    // avoid doubling them; a lone minus needs none.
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
    // A format with several sections is left whole, because cutting at the first point would lose
    // the sections after it.
    if (dot < 0 || excelFormat.contains(QLatin1Char(';')))
        return excelFormat;
    const QString fraction = excelFormat.mid(dot + 1);
    // With "#,##0.##", 5 gets "#,##0" while 5.25 keeps the full format; "0.00" is never shortened,
    // since its zeros must show.
    if (fraction.contains(QLatin1Char('0')) || value != std::trunc(value))
        return excelFormat;
    return excelFormat.left(dot);
}

QString lxwErrorText(lxw_error error)
{
    return QString::fromUtf8(lxw_strerror(error));
}

} // namespace

TRepExportExcel::TRepExportExcel(QObject *parent) : TRepExportAction(parent) {}

// Makes a name that Excel accepts for a sheet: "'销售/明细'" becomes "销售_明细". A name with nothing left
// but blanks becomes "Sheet1".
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

// Converts the positive, negative and zero sections of a mask one by one and joins them again with
// semicolons.
QString TRepExportExcel::excelNumberFormat(const QString &delphiMask)
{
    if (delphiMask.trimmed().isEmpty())
        return QStringLiteral("General");
    QStringList sections = delphiMask.split(QLatin1Char(';'));
    // A fourth section would apply to text in Excel, so those after the third are dropped.
    while (sections.size() > 3)
        sections.removeLast();
    const QString positive = convertSection(sections.at(0));
    QStringList out{positive};
    // An empty section in Excel would hide the number, so it is filled from the positive one:
    // "0.00;;" becomes "0.00;-0.00;0.00".
    if (sections.size() > 1)
        out << (sections.at(1).isEmpty() ? QStringLiteral("-") + positive : convertSection(sections.at(1)));
    if (sections.size() > 2)
        out << (sections.at(2).isEmpty() ? positive : convertSection(sections.at(2)));
    return out.join(QLatin1Char(';'));
}

namespace {

// The formats of one workbook: the column titles', the merged title's, the
// dates', and one a number format, made when first used.
struct SheetFormats
{
    explicit SheetFormats(lxw_workbook *workbook);
    lxw_format *number(const QString &excel);   // null for "General"

    lxw_workbook *workbook;   // Not owned; owns the formats.
    lxw_format *bold;
    lxw_format *title;
    lxw_format *date;
    lxw_format *dateTime;
    // Keyed by the Excel format text, so columns with the same mask share one format.
    QHash<QString, lxw_format *> numbers;
};

SheetFormats::SheetFormats(lxw_workbook *workbook) : workbook(workbook)
{
    bold = workbook_add_format(workbook);
    format_set_bold(bold);
    title = workbook_add_format(workbook);
    format_set_bold(title);
    format_set_align(title, LXW_ALIGN_CENTER);
    format_set_align(title, LXW_ALIGN_VERTICAL_CENTER);
    format_set_font_size(title, 14);
    date = workbook_add_format(workbook);
    format_set_num_format(date, "yyyy-mm-dd");
    dateTime = workbook_add_format(workbook);
    format_set_num_format(dateTime, "yyyy-mm-dd hh:mm:ss");
}

lxw_format *SheetFormats::number(const QString &excel)
{
    // A null format leaves the cell with the workbook's default.
    if (excel == QLatin1String("General"))
        return nullptr;
    auto it = numbers.find(excel);
    if (it != numbers.end())
        return it.value();
    lxw_format *format = workbook_add_format(workbook);
    format_set_num_format(format, excel.toUtf8().constData());
    numbers.insert(excel, format);
    return format;
}

// The title across the columns' width, in a row of its own.
void writeTitle(lxw_worksheet *sheet, const QString &title, int lastColumn, lxw_format *format)
{
    const QByteArray utf8 = title.toUtf8();
    // libxlsxwriter refuses to merge a single cell, so a one-column report gets a plain string
    // instead.
    if (lastColumn > 0)
        worksheet_merge_range(sheet, 0, 0, 0, lxw_col_t(lastColumn), utf8.constData(), format);
    else
        worksheet_write_string(sheet, 0, 0, utf8.constData(), format);
    worksheet_set_row(sheet, 0, 24, nullptr);
}

// The column titles in bold, each column as wide as its title or its width
// on the screen needs.
void writeColumnTitles(lxw_worksheet *sheet, lxw_row_t row, const QList<Column> &columns, lxw_format *bold)
{
    for (int c = 0; c < columns.size(); ++c) {
        const Column &column = columns.at(c);
        worksheet_write_string(sheet, row, lxw_col_t(c), column.title.toUtf8().constData(), bold);
        // Width in characters; a CJK character is about two.
        double chars = 0;
        for (QChar ch : column.title)
            chars += ch.unicode() > 0x2E80 ? 2.0 : 1.0;
        // The view's pixels are taken as about seven to a character, with 10 as the least width.
        // The title "数量" needs 4 + 2 = 6, and a column 140 pixels wide gives 20, so 20 is used.
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), qMax(10.0, qMax(chars + 2, column.width / 7.0)), nullptr);
    }
}

// One record of the grid, its cells as the grid shows them (see the header).
void writeRecord(lxw_worksheet *sheet, lxw_row_t row, const QAbstractItemModel *model, int sourceRow,
                 const QList<Column> &columns, SheetFormats &formats)
{
    for (int c = 0; c < columns.size(); ++c) {
        // c is the column in the sheet and logical the one in the model, so hidden or moved
        // columns leave no gaps.
        const QModelIndex index = model->index(sourceRow, columns.at(c).logical);
        const CellValue cell = readCell(index);
        const lxw_col_t col = lxw_col_t(c);
        switch (cell.kind) {
        case CellValue::Blank:
            break;
        case CellValue::Number: {
            const QString mask = index.data(DisplayFormatRole).toString();
            // The format depends on the value as well as the mask, so one column may use two
            // formats.
            const QString excel = formatForValue(TRepExportExcel::excelNumberFormat(mask), cell.number);
            worksheet_write_number(sheet, row, col, cell.number, formats.number(excel));
            break;
        }
        case CellValue::Date:
            worksheet_write_number(sheet, row, col, cell.number, cell.hasTime ? formats.dateTime : formats.date);
            break;
        case CellValue::Text:
            // Written as a string, so text such as "00123" keeps its leading zeros.
            worksheet_write_string(sheet, row, col, cell.text.toUtf8().constData(), nullptr);
            break;
        }
    }
}

// Closes the workbook written to tempPath and puts it in the place of path;
// on failure no file is left at tempPath and reason says why.
bool closeAndReplace(lxw_workbook *workbook, const QString &tempPath, const QString &path, QString &reason)
{
    // workbook_close() writes the file and frees the workbook even when it fails; after this line
    // neither the workbook nor its sheet or formats may be touched.
    const lxw_error closed = workbook_close(workbook);
    if (closed != LXW_NO_ERROR) {
        QFile::remove(tempPath);
        reason = QStringLiteral("无法写入文件『%1』：%2").arg(path, lxwErrorText(closed));
        return false;
    }
    // QFile::rename() does not overwrite, so an existing target has to be removed first. If that
    // is refused, the existing file stays and the new one is discarded.
    if (QFile::exists(path) && !QFile::remove(path)) {
        QFile::remove(tempPath);
        reason = QStringLiteral("无法替换文件『%1』，文件可能正被其他程序打开").arg(path);
        return false;
    }
    if (!QFile::rename(tempPath, path)) {
        QFile::remove(tempPath);
        reason = QStringLiteral("无法写入文件『%1』").arg(path);
        return false;
    }
    return true;
}

} // namespace

bool TRepExportExcel::exportTo(const QString &path, QString *error) const
{
    // Returns false so that each failing path can set the reason and leave in one statement; error
    // may be null.
    auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    const QAbstractItemView *grid = view();
    if (!grid || !grid->model())
        return fail(QStringLiteral("没有可导出的数据"));
    const QAbstractItemModel *model = grid->model();
    const QList<Column> columns = ReportGrid::columns(grid);
    const QList<int> rows = ReportGrid::rows(grid);

    const QFileInfo target(path);
    // For "报表.xlsx" this is ".~报表.xlsx.tmp" in the same folder, so the final rename stays within
    // one folder. A leftover of that name is deleted before writing.
    const QString tempPath = target.absoluteDir().filePath(QStringLiteral(".~%1.tmp").arg(target.fileName()));
    QFile::remove(tempPath);
    const QByteArray tempName = QFile::encodeName(tempPath);

    lxw_workbook_options options{};
    options.constant_memory = LXW_FALSE;
    lxw_workbook *workbook = workbook_new_opt(tempName.constData(), &options);
    if (!workbook)
        return fail(QStringLiteral("无法创建文件『%1』").arg(path));
    // Only the sheet's name falls back to the title; m_sheetName itself is unchanged.
    QString sheetName = m_sheetName.isEmpty() ? Title() : m_sheetName;
    const QByteArray sheetUtf8 = validSheetName(sheetName).toUtf8();
    lxw_worksheet *sheet = workbook_add_worksheet(workbook, sheetUtf8.constData());
    if (!sheet) {
        // Closing frees the workbook but may also write a file, so the temporary file is removed
        // afterwards.
        workbook_close(workbook);
        QFile::remove(tempPath);
        return fail(QStringLiteral("工作表名称『%1』无效").arg(validSheetName(sheetName)));
    }

    SheetFormats formats(workbook);
    lxw_row_t row = 0;
    // Without columns the last column would be -1, so the title is skipped. When it is written,
    // the column titles and records move down one row.
    if (ShowTitle() && !columns.isEmpty()) {
        writeTitle(sheet, Title(), int(columns.size()) - 1, formats.title);
        ++row;
    }
    writeColumnTitles(sheet, row++, columns, formats.bold);
    // The sheet row counts on its own while sourceRow names the model row, so hidden rows leave no
    // empty lines.
    for (int sourceRow : rows)
        writeRecord(sheet, row++, model, sourceRow, columns, formats);

    QString reason;
    if (!closeAndReplace(workbook, tempPath, path, reason))
        return fail(reason);
    return true;
}

// Runs one export from the save dialog to the closing message. Everything after exportTo() happens
// only when it succeeded.
void TRepExportExcel::execute()
{
    if (!view())
        return;
    QWidget *parent = Target() ? Target()->window() : nullptr;
    QString fileName = Title().isEmpty() ? QStringLiteral("导出") : Title();
    // The title becomes the suggested file name, so characters that can't stand in one are
    // replaced: "收/发" gives "收_发.xlsx".
    for (QChar c : QStringLiteral("\\/:*?\"<>|"))
        fileName.replace(c, QLatin1Char('_'));
    QString path = FileDialogSeam::getSaveFileName(parent, QStringLiteral("导出到Excel文件"),
                                                   fileName + QStringLiteral(".xlsx"),
                                                   QStringLiteral("Excel文件|*.xlsx"), QStringLiteral("xlsx"));
    if (path.isEmpty())
        return;
    // Only a path without any suffix is completed: "report" becomes "report.xlsx", while
    // "report.v2" stays as typed.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".xlsx");
    QString error;
    if (!exportTo(path, &error)) {
        qvMsgBox(QStringLiteral("导出失败：") + error, QStringLiteral("导出"), MB_ICONSTOP);
        return;
    }
    // Set only here, so after a failed export LastFile() still names the previous success.
    m_lastFile = QFileInfo(path).absoluteFilePath();
    const QString written = QStringLiteral("已导出到文件：") + QDir::toNativeSeparators(m_lastFile);
    const bool desktop = QGuiApplication::platformName() != QLatin1String("offscreen")
                         && QGuiApplication::platformName() != QLatin1String("minimal");
    // Starts true when no opening was asked for, so the message about the desktop is not shown
    // then. With the option on but no desktop platform it stays false, and the message appears.
    bool opened = !m_openAfterExport;
    if (m_openAfterExport && desktop)
        opened = QDesktopServices::openUrl(QUrl::fromLocalFile(m_lastFile));
    QStatusBar *status = parent ? parent->findChild<QStatusBar *>() : nullptr;
    if (status)
        status->showMessage(written);
    // A failed opening is reported in a box even if the status line already names the file;
    // otherwise a box is needed only when the window has no status line.
    if (!opened)
        qvMsgBox(written + QStringLiteral("\n桌面无法打开这个文件，请到该文件夹中打开。"), QStringLiteral("导出"),
                 MB_ICONINFORMATION);
    else if (!status)
        qvMsgBox(written, QStringLiteral("导出"), MB_ICONINFORMATION);
}
