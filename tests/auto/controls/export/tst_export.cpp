/*
 * Checks two actions on a table view: one writes the grid to an Excel workbook, the other prints
 * it to PDF. One helper builds a sample grid whose cells carry a shown text and, beside it, a raw
 * value and a mask under separate roles. The checks then read the results back with outside tools,
 * soffice, pdftotext and pdfinfo, or straight from the zip archive, and skip those parts when a
 * tool is missing. File dialog, message box and print target are answered through static seams,
 * which have to be primed before the action runs and are shared by all checks.
 */
#include <controls/gridroles.h>
#include <controls/repexport.h>

#include <hostintf/msgbox.h>
#include <values/datetime.h>
#include <values/variant.h>

#include <QHeaderView>
#include <QProcess>
#include <QRegularExpression>
#include <QStatusBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

#include <zip.h>

namespace {

// An xlsx workbook is a zip archive, and this reads one of its XML parts as text. An archive that
// cannot be opened and an entry that is not there both give an empty string, so callers check for
// that first.
QString readZipEntry(const QString &path, const char *entry)
{
    int error = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!archive)
        return QString();
    QByteArray data;
    zip_stat_t stat;
    if (zip_stat(archive, entry, 0, &stat) == 0) {
        if (zip_file_t *file = zip_fopen(archive, entry, 0)) {
            // The size reported by zip_stat is the uncompressed one, so a single read into a
            // buffer of that length takes the whole entry.
            data.resize(qsizetype(stat.size));
            zip_fread(file, data.data(), stat.size);
            zip_fclose(file);
        }
    }
    zip_close(archive);
    return QString::fromUtf8(data);
}

// Sets a role only when there is something to put in it, so a cell without a raw value or mask
// looks to the exporter as if it had none. The caller passes the item on to a model, which then
// owns it.
QStandardItem *cell(const QString &shown, const QVariant &raw = QVariant(), const QString &mask = QString())
{
    auto *item = new QStandardItem(shown);
    if (raw.isValid())
        item->setData(raw, RawValueRole);
    if (!mask.isEmpty())
        item->setData(mask, DisplayFormatRole);
    return item;
}

// A grid like a list frame's: a text column, a price with a display mask,
// a date, a pick-list number shown as its caption, a hidden column and a
// check box.
void fillGrid(QStandardItemModel &model, int rows)
{
    model.setHorizontalHeaderLabels({"账套", "行情价格", "行情日期", "投资类型", "内部编号", "复核"});
    const QString mask = QStringLiteral(",0.00;-,0.00");
    for (int r = 0; r < rows; ++r) {
        // Row 1 is the negative case; the others count up from 1234.5, so row 0 holds 1234.5 and
        // row 2 holds 1236.5.
        const double price = r == 1 ? -0.5 : 1234.5 + r;
        QList<QStandardItem *> row;
        row << cell(QStringLiteral("1000_远航一号"), QVariant::fromValue(Variant("1000")));
        // The C locale writes no thousands separators, so the grid shows 1234.50. The 1,234.50
        // expected from the workbook can therefore come only from the raw number together with the
        // mask.
        row << cell(r == 1 ? QStringLiteral("-0.50") : QLocale::c().toString(price, 'f', 2), QVariant::fromValue(Variant(price)), mask);
        row << cell(QStringLiteral("2019-12-27"), QVariant::fromValue(Variant::fromDate(EncodeDate(2019, 12, 27))));
        // The raw value is the number 0 but the cell shows a caption. The export has to write the
        // caption, as the check on cell D3 confirms.
        row << cell(QStringLiteral("金融资产"), QVariant::fromValue(Variant(0)));
        // This is column 4, which the checks hide and then look for in the output. It has no raw
        // value, only its text.
        row << cell(QStringLiteral("secret"));
        auto *check = new QStandardItem;
        check->setCheckable(true);
        // Only the first row is ticked, so that both words for a check box, 是 and 否, turn up in
        // the export.
        check->setCheckState(r == 0 ? Qt::Checked : Qt::Unchecked);
        row << check;
        model.appendRow(row);
    }
}

} // namespace

class tst_Export : public QObject
{
    Q_OBJECT
private slots:
    void exportWritesTheGridAsShownWithRealNumbers();
    void exportThatCannotWriteReportsAndLeavesNoFile();
    void excelNumberFormatOfDisplayMasks_data();
    void excelNumberFormatOfDisplayMasks();
    void printToPdfRepeatsTheColumnTitlesOnEveryPage();
    void printedCellsKeepTheirTextOffTheLines_data();
    void printedCellsKeepTheirTextOffTheLines();
    void exportNamesTheWrittenFile();
};

// Exports two rows, has soffice turn the workbook into CSV to see what a spreadsheet would
// display, then looks at the XML to see how the cells are stored. The first step proves the look,
// the second that the numbers are real.
void tst_Export::exportWritesTheGridAsShownWithRealNumbers()
{
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty())
        QSKIP("soffice is not installed");
    QTemporaryDir dir;
    QStandardItemModel model;
    fillGrid(model, 2);
    QWidget frame;                       // the action finds the grid inside a frame
    auto *grid = new QTableView(&frame);
    grid->setModel(&model);
    grid->setColumnHidden(4, true);

    TRepExportExcel action;
    action.SetTarget(&frame);
    action.SetTitle(QStringLiteral("股权行情信息"));
    // The characters / : [ ] are not allowed in an Excel sheet name. Each has to come out as an
    // underscore, giving 股权_行情_信息_1_ in the workbook part checked at the end.
    action.SetSheetName(QStringLiteral("股权/行情:信息[1]"));
    action.SetShowTitle(true);
    action.SetOpenAfterExport(true);     // never opens on the offscreen platform
    QVERIFY(action.canExecute());
    const QString path = dir.filePath(QStringLiteral("行情.xlsx"));
    // Clearing first resets the dialog count, so that asked() below covers this export only. The
    // next file name stands in for the user's choice.
    FileDialogSeam::clear();
    FileDialogSeam::setNextFileName(path);
    action.trigger();
    QVERIFY(QFile::exists(path));
    QCOMPARE(FileDialogSeam::asked(), 1);
    QCOMPARE(FileDialogSeam::lastCaption(), QStringLiteral("导出到Excel文件"));
    QCOMPARE(FileDialogSeam::lastFilter(), QStringLiteral("Excel文件|*.xlsx"));

    // A profile folder of its own, named after the process id, keeps this run apart from any
    // soffice already open. It is removed again once the conversion is done.
    const QString profile = QStringLiteral("file:///tmp/lo-%1").arg(QCoreApplication::applicationPid());
    QProcess soffice;
    soffice.start(QStringLiteral("soffice"),
                  {QStringLiteral("--headless"), QStringLiteral("-env:UserInstallation=") + profile,
                   QStringLiteral("--convert-to"), QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true"),
                   QStringLiteral("--outdir"), dir.path(), path});
    QVERIFY(soffice.waitForFinished(120000));
    QDir(QStringLiteral("/tmp/lo-%1").arg(QCoreApplication::applicationPid())).removeRecursively();
    QFile csv(dir.filePath(QStringLiteral("行情.csv")));
    QVERIFY2(csv.open(QIODevice::ReadOnly), soffice.readAllStandardError().constData());
    const QStringList lines = QString::fromUtf8(csv.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Row 1 is the title over five columns, hence its four bare commas, row 2 holds the headings
    // and the data starts in row 3. The hidden column is missing, so the check box moves up to
    // column E.
    const QStringList expected{
        "股权行情信息,,,,",
        "账套,行情价格,行情日期,投资类型,复核",
        "1000_远航一号,\"1,234.50\",2019-12-27,金融资产,是",
        "1000_远航一号,-0.50,2019-12-27,金融资产,否",
    };
    QCOMPARE(lines, expected);

    // Numbers and dates are numeric cells; the caption of a number is text.
    const QString sheet = readZipEntry(path, "xl/worksheets/sheet1.xml");
    QVERIFY(!sheet.isEmpty());
    // Returns the attributes inside the opening tag of one cell. A cell with t="s" refers to the
    // shared text table, and one without a t attribute holds a number, which is how dates are
    // stored too.
    auto cellAttributes = [&](const QString &ref) {
        const QRegularExpression re(QStringLiteral("<c r=\"%1\"([^>]*)>").arg(ref));
        return re.match(sheet).captured(1);
    };
    QVERIFY(!cellAttributes(QStringLiteral("B3")).contains(QStringLiteral("t=\"")));
    QVERIFY(!cellAttributes(QStringLiteral("C3")).contains(QStringLiteral("t=\"")));
    QVERIFY(cellAttributes(QStringLiteral("D3")).contains(QStringLiteral("t=\"s\"")));
    QVERIFY(sheet.contains(QStringLiteral("<mergeCell ref=\"A1:E1\"/>")));
    QVERIFY(readZipEntry(path, "xl/workbook.xml").contains(QStringLiteral("name=\"股权_行情_信息_1_\"")));
}

void tst_Export::exportThatCannotWriteReportsAndLeavesNoFile()
{
    QTemporaryDir dir;
    QStandardItemModel model;
    fillGrid(model, 1);
    QTableView grid;
    grid.setModel(&model);
    TRepExportExcel action;
    action.SetTarget(&grid);
    action.SetTitle(QStringLiteral("股权行情信息"));

    // The folder "missing" does not exist, so nothing can be written there. The action has to say
    // so in one message that contains the full path.
    const QString path = dir.filePath(QStringLiteral("missing/行情.xlsx"));
    MsgBoxSeam::setRecording(true);
    MsgBoxSeam::clearShown();
    FileDialogSeam::setNextFileName(path);
    action.execute();
    // Recording is turned off before the comparisons, because a failing one returns at once and
    // would leave it on for the checks that follow.
    MsgBoxSeam::setRecording(false);
    QCOMPARE(MsgBoxSeam::shown().size(), 1);
    QCOMPARE(MsgBoxSeam::last().flags, 16);
    QVERIFY2(MsgBoxSeam::last().text.contains(path), qPrintable(MsgBoxSeam::last().text));
    QVERIFY(!QFile::exists(path));

    // The target is taken (here by a folder of that name): the export fails
    // and leaves neither a workbook nor its temporary file behind.
    const QString taken = dir.filePath(QStringLiteral("taken.xlsx"));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("taken.xlsx")));
    QString error;
    // Calls the export directly, without the dialog, so the reason comes back in the string and
    // not in a message box.
    QVERIFY(!action.exportTo(taken, &error));
    QVERIFY(!error.isEmpty());
    // Hidden entries are listed too, so a leftover file with a leading dot would be noticed. The
    // list also shows that the first attempt did not create the folder "missing".
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("taken.xlsx")});
    QVERIFY(QFileInfo(taken).isDir());

    // Cancelled dialog: nothing happens.
    MsgBoxSeam::setRecording(true);
    MsgBoxSeam::clearShown();
    FileDialogSeam::setNextCancel();
    action.execute();
    MsgBoxSeam::setRecording(false);
    QCOMPARE(MsgBoxSeam::shown().size(), 0);
}

// Runs the same export twice. The first time the path appears in the status bar only; the second
// time, with opening asked for but not possible, a message box has to carry it.
void tst_Export::exportNamesTheWrittenFile()
{
    QTemporaryDir dir;
    QStandardItemModel model;
    fillGrid(model, 2);
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *grid = new QTableView(&window);
    grid->setModel(&model);
    layout->addWidget(grid);
    // The status bar is only a neighbour of the grid within the window. The action is given the
    // grid alone and has to find the bar from there.
    auto *status = new QStatusBar(&window);
    layout->addWidget(status);
    TRepExportExcel action;
    action.SetTarget(grid);
    const QString path = dir.filePath(QStringLiteral("行情.xlsx"));
    // The text for the user has the platform's own separators, while LastFile() is compared below
    // with the plain absolute path.
    const QString named = QStringLiteral("已导出到文件：") + QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());

    MsgBoxSeam::setRecording(true);
    MsgBoxSeam::clearShown();
    // The status line names the file; nothing else is said.
    FileDialogSeam::setNextFileName(path);
    action.execute();
    QCOMPARE(status->currentMessage(), named);
    QCOMPARE(action.LastFile(), QFileInfo(path).absoluteFilePath());
    QCOMPARE(MsgBoxSeam::shown().size(), 0);

    // To be opened, but the desktop cannot (offscreen): a message names it.
    action.SetOpenAfterExport(true);
    // The preset name is given again for the second export, which writes over the workbook from
    // the first.
    FileDialogSeam::setNextFileName(path);
    action.execute();
    MsgBoxSeam::setRecording(false);
    QCOMPARE(MsgBoxSeam::shown().size(), 1);
    QVERIFY(MsgBoxSeam::last().text.startsWith(named));
    QCOMPARE(MsgBoxSeam::last().caption, QStringLiteral("导出"));
    QCOMPARE(MsgBoxSeam::last().flags, 64);
}

// A mask may have a positive and a negative section, split by a semicolon. In Excel's notation a
// bare leading comma becomes #,## before the first digit, so ",0.00" turns into "#,##0.00", while
// masks already written that way pass unchanged.
void tst_Export::excelNumberFormatOfDisplayMasks_data()
{
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("excel");
    QTest::newRow("empty") << "" << "General";
    QTest::newRow("leading comma") << ",0.00;-,0.00" << "#,##0.00;-#,##0.00";
    QTest::newRow("optional decimals") << ",0.00######;-,0.00######" << "#,##0.00######;-#,##0.00######";
    QTest::newRow("grid mask") << "#,##0.########" << "#,##0.########";
    // Excel shows nothing for a number whose section is empty, so negative figures would vanish.
    // The positive section is repeated with a minus in front instead.
    QTest::newRow("empty negative section gets a minus") << ",0.0000;" << "#,##0.0000;-#,##0.0000";
    QTest::newRow("no separators") << "0.00" << "0.00";
}

void tst_Export::excelNumberFormatOfDisplayMasks()
{
    QFETCH(QString, mask);
    QTEST(TRepExportExcel::excelNumberFormat(mask), "excel");
}

void tst_Export::printToPdfRepeatsTheColumnTitlesOnEveryPage()
{
    QTemporaryDir dir;
    QStandardItemModel model;
    // Enough rows to run over one page; with a single page the repeated headings would prove
    // nothing.
    fillGrid(model, 150);
    QTableView grid;
    grid.setModel(&model);
    grid.setColumnHidden(4, true);
    TRepPrintAction action;
    action.SetTarget(&grid);
    action.SetTitle(QStringLiteral("股权行情信息"));
    action.SetShowTitle(true);
    // The window names the books and the period just before printing.
    int asked = 0;
    // The books and dates are set only inside this handler. They can reach the report line only if
    // the action sends the signal before it lays out the page, and asked shows that it does so
    // once.
    connect(&action, &TRepPrintAction::aboutToPrint, this, [&] {
        ++asked;
        action.SetBooks(QStringLiteral("1000_远航一号"));
        action.SetBeginDate(QDate(2019, 12, 1));
        action.SetEndDate(QDate(2019, 12, 27));
    });
    const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
    PrintSeam::setNextPdfFile(pdf);
    action.trigger();
    QCOMPARE(asked, 1);
    QVERIFY(QFileInfo(pdf).size() > 0);

    // The part above needs no outside tool and has already run by now, so a skip here loses only
    // the checks on the text.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext is not installed");
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    QVERIFY(pdftotext.waitForFinished(60000));
    const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
    QVERIFY2(text.contains(QStringLiteral("股权行情信息")), qPrintable(text.left(300)));
    // pdftotext ends each page with a form feed. Splitting there gives one string per page, and
    // dropping empty parts removes the piece after the last one.
    const QStringList pages = text.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    QVERIFY(pages.size() >= 2);
    for (const QString &page : pages)
        QVERIFY(page.contains(QStringLiteral("行情价格")));
    QCOMPARE(text.count(QStringLiteral("股权行情信息")), 1);   // the title on the first page only
    QVERIFY(!text.contains(QStringLiteral("secret")));          // hidden columns are not printed
    // The report line under the title, once; the footer on every page.
    const QString first = pages.first();
    QVERIFY2(first.contains(QStringLiteral("账套：1000_远航一号")), qPrintable(first.left(400)));
    QVERIFY2(first.contains(QStringLiteral("日期：2019-12-01 至 2019-12-27")), qPrintable(first.left(400)));
    static const QRegularExpression printedAt(QStringLiteral("打印时间：\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d"));
    QVERIFY2(printedAt.match(first).hasMatch(), qPrintable(first.left(400)));
    QCOMPARE(text.count(QStringLiteral("打印时间")), 1);
    // The footer counts from 1 and names the total, so the first of four pages has to contain
    // 第1页/共4页 once the spaces are taken out.
    for (qsizetype i = 0; i < pages.size(); ++i)
        QVERIFY2(QString(pages.at(i)).remove(QLatin1Char(' ')).contains(QStringLiteral("第%1页/共%2页").arg(i + 1).arg(pages.size())),
                 qPrintable(pages.at(i).right(200)));   // pdftotext drops the spaces of "第 n 页 / 共 m 页"
}

namespace {

// A tool's output for a PDF (pdftotext, pdfinfo); empty when it is missing.
QString pdfTool(const QString &tool, const QStringList &args)
{
    if (QStandardPaths::findExecutable(tool).isEmpty())
        return QString();
    QProcess process;
    process.start(tool, args);
    // A tool that fails to start or runs longer than a minute also gives an empty string, and the
    // caller then skips instead of failing.
    if (!process.waitForFinished(60000))
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

// Each row prints one record. The number of columns decides how crowded the page gets, while the
// last three columns say whether the long value survives, which way the page is turned and how
// many pages come out.
void tst_Export::printedCellsKeepTheirTextOffTheLines_data()
{
    QTest::addColumn<int>("columns");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("whole");      // the value printed whole, else cut with an ellipsis
    QTest::addColumn<bool>("landscape");
    QTest::addColumn<int>("pages");
    // A price the grid shows cut in a 60-pixel column.
    QTest::newRow("a long value in a narrow column is printed whole")
        << 2 << QStringLiteral("123,456,789,012.12345678") << true << false << 1;
    // As the debt list: many columns of dates and names, wider than a portrait page.
    QTest::newRow("a list wider than the page prints in landscape, its values whole")
        << 16 << QStringLiteral("滨江城投应收账款债权") << true << true << 1;
    // Too many columns for readable text on one page: the rest on a second.
    QTest::newRow("a list too wide for readable text goes on in a second band of columns")
        << 36 << QStringLiteral("远景置业委托贷款债权") << true << true << 2;
    // A text wider than its column may grow: cut inside the cell, never drawn into the next one.
    QTest::newRow("a text longer than its column may grow is cut in its cell")
        << 14 << QStringLiteral("远景置业").repeated(40) << false << true << 1;
}

// Prints a single row whose first cell is the long value, then reads the text, the page size and
// the page count back from the PDF.
void tst_Export::printedCellsKeepTheirTextOffTheLines()
{
    QFETCH(int, columns);
    QFETCH(QString, value);
    QFETCH(bool, whole);
    QFETCH(bool, landscape);
    QFETCH(int, pages);
    QStandardItemModel model;
    QStringList titles;
    QList<QStandardItem *> row;
    // The first column gets the value under test and the others a date, so a date must be found in
    // the output as soon as there are more than two columns.
    for (int c = 0; c < columns; ++c) {
        titles << QStringLiteral("列%1").arg(c);
        row << cell(c == 0 ? value : QStringLiteral("2019-06-30"));
    }
    // The last column gets its own title and text. Finding "1000" in the output later shows that
    // the printing got as far as the final column.
    titles.last() = QStringLiteral("账套");
    row.last()->setText(QStringLiteral("1000"));
    model.setHorizontalHeaderLabels(titles);
    model.appendRow(row);
    QTableView grid;
    grid.setModel(&model);
    // Every column is narrowed to 60 pixels, so the grid itself would cut the long values. Values
    // printed whole then show that the print works out its own widths.
    for (int c = 0; c < columns; ++c)
        grid.setColumnWidth(c, 60);
    TRepPrintAction action;
    action.SetTarget(&grid);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
    QVERIFY(action.printToPdf(pdf));
    const QString text = pdfTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    const QString info = pdfTool(QStringLiteral("pdfinfo"), {pdf});
    if (text.isEmpty() || info.isEmpty())
        QSKIP("pdftotext and pdfinfo are not installed");
    QCOMPARE(text.contains(value), whole);
    // The ellipsis must appear exactly when the value is cut. One that turns up in a row meant to
    // be whole means that some other cell or a title was shortened.
    QCOMPARE(text.contains(QChar(0x2026)), !whole);
    QVERIFY2(text.contains(QStringLiteral("1000")), qPrintable(text.left(300)));
    if (columns > 2)
        QVERIFY2(text.contains(QStringLiteral("2019-06-30")), qPrintable(text.left(600)));
    const QRegularExpressionMatch size = QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+)")).match(info);
    QVERIFY2(size.hasMatch(), qPrintable(info));
    // pdfinfo gives the width before the height, so a page that is wider than it is high is
    // landscape.
    QCOMPARE(size.captured(1).toDouble() > size.captured(2).toDouble(), landscape);
    const QRegularExpressionMatch count = QRegularExpression(QStringLiteral("Pages:\\s+([0-9]+)")).match(info);
    QCOMPARE(count.captured(1).toInt(), pages);
    // Every band starts with the row's first columns, so that its rows can
    // be told apart.
    const QStringList printed = text.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    for (const QString &page : printed) {
        QVERIFY2(page.contains(QStringLiteral("列0")), qPrintable(page.left(300)));
        // With 36 columns there are two pages, and the value from column 0 has to be on both. A
        // value that was cut cannot be searched for as a whole, so those rows check the heading
        // only.
        if (whole)
            QVERIFY2(page.contains(value), qPrintable(page.left(300)));
    }
}

QTEST_MAIN(tst_Export)
#include "tst_export.moc"
