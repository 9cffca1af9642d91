/*
 * Drives the import engine from workbook to summary, both interactively and as a batch run.
 * writeBook turns a list of markers into a workbook, and the engine creates a TTestImportDlg that
 * acts on each marker and records its calls in the global trace. The interactive tests go through
 * runImport, which scripts the file dialog and returns the recorded message boxes; batch tests
 * call RunBatchImport with a category registry. init must run before each test, because trace, the
 * recorded boxes and the log folders are shared state, and cleanup also checks that no wait window
 * is left behind.
 */
#include <controls/filedialogseam.h>
#include <framework/Base_DlgForm.h>
#include <framework/qvWaitForm.h>
#include <hostintf/msgbox.h>
#include <import/qvDataImportControl.h>
#include <shell/categoryregistry.h>
#include <workbook/workbook.h>

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <xlsxwriter.h>

#include <stdexcept>

namespace {

// What the engine did with the test dialog; the engine creates the dialog
// itself, so it reports here.
struct Trace
{
    int created = 0;
    int destroyed = 0;
    int importModeCalls = 0;
    // Stays at -1 until SetImportMode runs, so a mode of 0 can be told from no call at all.
    int verify = -1;
    // Copied during the run, since the wait window is gone by the time a test can look.
    QStringList waitLinesAtImportMode;
    QList<int> readRows;
    QList<int> importRows;
    QString progressAtRow202;
};
// The tests never hold the dialog, which the engine also destroys, so the record has to live
// outside it.
Trace trace;

} // namespace

// Column 1 drives the row: "READFAIL" fails its checks, "SAVEFAIL" is
// refused by the "host", "LOST" by a host that lost its database
// connection, "THROW" throws out of the handler.
class TTestImportDlg : public TBaseDialogForm, public IImportTarget
{
    Q_OBJECT
    Q_INTERFACES(IImportTarget)
public:
    // Together with the destructor's count this shows whether the engine gave back each dialog it
    // created.
    explicit TTestImportDlg(QWidget *parent = nullptr) : TBaseDialogForm(parent) { ++trace.created; }
    ~TTestImportDlg() override { ++trace.destroyed; }

    // Called once per run, before the first row is read. The wait window is already open in an
    // interactive import, so its opening line can be caught here.
    void SetImportMode(int Verify) override
    {
        ++trace.importModeCalls;
        trace.verify = Verify;
        if (TWaitForm *w = WaitWindow())
            trace.waitLinesAtImportMode = w->Lines();
    }
    // Sheet rows count from 1 and row 1 holds the titles.
    int GetStartRow() override { return 2; }
    QString GetCaption() override { return QStringLiteral("测试信息"); }
    // Returning false, with a line added to Errors, makes the row a failed one, and the engine
    // then skips ImportRow for it.
    bool ReadRow(QStringList &Errors, const Workbook &Sheet, int Row) override
    {
        trace.readRows.append(Row);
        // Rows start at 2, so on entering row 202 exactly 200 rows, 2 to 201, are done and the
        // progress text has just been updated.
        if (Row == 202 && WaitWindow())
            trace.progressAtRow202 = WaitWindow()->ProgressText();
        const QString marker = Sheet.cells(Row, 1);
        // Left uncaught on purpose of the test: the exception has to reach the engine, which ends
        // the run there.
        if (marker == QLatin1String("THROW"))
            throw std::runtime_error("行处理出错");
        if (marker == QLatin1String("READFAIL")) {
            Errors.append(QStringLiteral("读取数据第") + QString::number(Row) + QStringLiteral("行出错：读取失败"));
            return false;
        }
        return true;
    }
    // Reached only for rows that passed ReadRow, so a SAVEFAIL row is in both lists of the trace
    // while a READFAIL row is in readRows alone.
    bool ImportRow(QStringList &Errors, const Workbook &Sheet, int Row) override
    {
        trace.importRows.append(Row);
        if (Sheet.cells(Row, 1) == QLatin1String("SAVEFAIL")) {
            Errors.append(QStringLiteral("导入第") + QString::number(Row) + QStringLiteral("行数据失败：主机拒绝"));
            return false;
        }
        // Returns false just like SAVEFAIL and differs only in its text, yet the engine goes on
        // after SAVEFAIL and stops after this one.
        if (Sheet.cells(Row, 1) == QLatin1String("LOST")) {
            Errors.append(QStringLiteral("导入第") + QString::number(Row) + QStringLiteral("行数据失败：与数据库的连接已断开，请重试"));
            return false;
        }
        return true;
    }
};

// A dialog that does not implement IImportTarget, for the cases where the engine has to refuse the
// class.
class TNoImportDlg : public QDialog
{
    Q_OBJECT
public:
    explicit TNoImportDlg(QWidget *parent = nullptr) : QDialog(parent) {}
};

class tst_ImportEngine : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void summaryCountsAndListsTheFailedRows_data();
    void summaryCountsAndListsTheFailedRows();
    void moreThanTenErrorsGoToTheLogBesideTheProgram();
    void manyFailingRowsAreStreamedToTheLogNotHeld();
    void logFallsBackWhenTheProgramFolderIsNotWritable_data();
    void logFallsBackWhenTheProgramFolderIsNotWritable();
    void askedFileAndWaitWindowNameTheBusiness();
    void unreadableFileStillShowsTheSummaryThenTheError();
    void throwingRowHandlerEndsTheRunWithSummaryThenError();
    void classWithoutTheInterfaceIsRefused();
    void cancelledFileDialogDoesNothing();
    void longImportShowsRowsDoneEvery200Rows();
    void dataBelowEmptyRowsAreImportedToTheLastRow();

    void batchImportGivesTheSummaryAndExitCode_data();
    void batchImportGivesTheSummaryAndExitCode();
    void batchSummaryIsTheMessageBoxText();

private:
    QString writeBook(const QStringList &markers);
    QList<MsgBoxSeam::Shown> runImport(const QString &path, bool *result = nullptr);

    std::unique_ptr<QTemporaryDir> m_dir;
    // Numbers the workbooks, so that a test can write several without one replacing another.
    int m_books = 0;
};

void tst_ImportEngine::init()
{
    // Starts from a fresh record, or counts such as created would add up over the tests.
    trace = Trace();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // Both log folders point into the temporary directory, so logs are kept apart from the real
    // program and user folders. Neither folder exists yet; the engine has to create what it needs.
    ImportLogSeam::setLogFolder(m_dir->filePath(QStringLiteral("program")));
    ImportLogSeam::setFallbackFolder(m_dir->filePath(QStringLiteral("userdata")));
    FileDialogSeam::clear();
    MsgBoxSeam::clearAnswers();
    MsgBoxSeam::clearShown();
    MsgBoxSeam::setRecording(true);
}

void tst_ImportEngine::cleanup()
{
    MsgBoxSeam::setRecording(false);
    FileDialogSeam::clear();
    ImportLogSeam::setLogFolder(QString());
    ImportLogSeam::setFallbackFolder(QString());
    // A wait window left open would leak into the next test, so this is checked after every test,
    // including those where the run ended with an error.
    QVERIFY(!WaitWindow());
    m_dir.reset();
}

// Row 1 holds titles; each marker is column 1 of the next row ("" = a
// valid row, written as "OK" so that the used range reaches it).
QString tst_ImportEngine::writeBook(const QStringList &markers)
{
    const QString path = m_dir->filePath(QStringLiteral("book%1.xlsx").arg(++m_books));
    lxw_workbook *wb = workbook_new(QFile::encodeName(path).constData());
    lxw_worksheet *ws = workbook_add_worksheet(wb, nullptr);
    worksheet_write_string(ws, 0, 0, "标记", nullptr);
    worksheet_write_string(ws, 0, 1, "名称", nullptr);
    for (int i = 0; i < markers.size(); ++i) {
        const QByteArray m = markers.at(i).isEmpty() ? QByteArray("OK") : markers.at(i).toUtf8();
        // The library counts rows from 0 and the sheet from 1: the marker at index 0 goes to
        // library row 1, which is sheet row 2, the first data row.
        worksheet_write_string(ws, lxw_row_t(i + 1), 0, m.constData(), nullptr);
        worksheet_write_string(ws, lxw_row_t(i + 1), 1, "名称", nullptr);
    }
    // Aborts the whole run, because a missing workbook would otherwise look like a fault of the
    // engine in whichever test asked for it.
    if (workbook_close(wb) != LXW_NO_ERROR)
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// The returned list holds the boxes recorded since init, not just those of this call. A caller
// that runs two imports in one test has to allow for that.
QList<MsgBoxSeam::Shown> tst_ImportEngine::runImport(const QString &path, bool *result)
{
    FileDialogSeam::setNextFileName(path);
    const bool ok = TImportControl::Import(ImportDialogOf<TTestImportDlg>(), 1);
    if (result)
        *result = ok;
    return MsgBoxSeam::shown();
}

// Builds lines for consecutive rows, joined by CRLF with none at the end. With firstRow 2 and
// count 11 the lines are for rows 2 to 12.
static QString repeatLines(const QString &prefix, int firstRow, int count, const QString &suffix)
{
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines.append(prefix + QString::number(firstRow + i) + suffix);
    return lines.join(QStringLiteral("\r\n"));
}

void tst_ImportEngine::summaryCountsAndListsTheFailedRows_data()
{
    QTest::addColumn<QStringList>("markers");
    QTest::addColumn<QString>("message");
    // Rows that reached ImportRow, including those it then refused.
    QTest::addColumn<QList<int>>("importRows");
    QTest::addColumn<bool>("completed");   // the run got through every row

    QTest::newRow("title row only") << QStringList() << QStringLiteral("文件中共有0条记录，成功导入0条") << QList<int>() << true;
    QTest::newRow("all rows imported") << QStringList{QString(), QString()}
                                       << QStringLiteral("文件中共有2条记录，成功导入2条") << QList<int>{2, 3} << true;
    // The markers sit in rows 2 to 6. Rows 3 and 6 fail in ReadRow and never reach ImportRow; row
    // 5 does reach it and is refused there, so the calls are 2, 4 and 5 but only 2 and 4 count as
    // imported.
    QTest::newRow("three of five fail, listed")
        << QStringList{QString(), QStringLiteral("READFAIL"), QString(), QStringLiteral("SAVEFAIL"), QStringLiteral("READFAIL")}
        << QStringLiteral("文件中共有5条记录，成功导入2条，导入失败3条，信息如下：\r\n"
                          "读取数据第3行出错：读取失败\r\n导入第5行数据失败：主机拒绝\r\n读取数据第6行出错：读取失败")
        << QList<int>{2, 4, 5} << true;
    QTest::newRow("first data row is row 2") << QStringList{QStringLiteral("READFAIL")}
                                             << QStringLiteral("文件中共有1条记录，成功导入0条，导入失败1条，信息如下：\r\n"
                                                               "读取数据第2行出错：读取失败")
                                             << QList<int>() << true;
    // No row is tried after the host lost its database.
    QTest::newRow("a lost connection ends the run")
        << QStringList{QString(), QStringLiteral("LOST"), QString(), QStringLiteral("SAVEFAIL")}
        << QStringLiteral("文件中共有2条记录，成功导入1条，导入失败1条，信息如下：\r\n"
                          "导入第3行数据失败：与数据库的连接已断开，请重试")
        << QList<int>{2, 3} << false;
    // Ten is the last count that is still listed in the message; the eleventh error moves the
    // lines to the log.
    QStringList ten(10, QStringLiteral("READFAIL"));
    QTest::newRow("ten failing rows still listed")
        << ten
        << QStringLiteral("文件中共有10条记录，成功导入0条，导入失败10条，信息如下：\r\n")
               + repeatLines(QStringLiteral("读取数据第"), 2, 10, QStringLiteral("行出错：读取失败"))
        << QList<int>() << true;
}

void tst_ImportEngine::summaryCountsAndListsTheFailedRows()
{
    QFETCH(QStringList, markers);
    QFETCH(QString, message);
    QFETCH(QList<int>, importRows);
    QFETCH(bool, completed);

    bool result = false;
    const QList<MsgBoxSeam::Shown> shown = runImport(writeBook(markers), &result);
    // The result tells whether the run got through the file, not whether the rows were accepted:
    // three failures out of five still give true. A lost connection gives false, and its summary
    // counts the 2 rows tried, not the 4 in the file.
    QCOMPARE(result, completed);
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.at(0).text, message);
    QCOMPARE(shown.at(0).caption, QString());
    QCOMPARE(shown.at(0).flags, 64);
    QCOMPARE(trace.importRows, importRows);
    QCOMPARE(trace.created, 1);
    QCOMPARE(trace.destroyed, 1);
    QCOMPARE(trace.importModeCalls, 1);
    QCOMPARE(trace.verify, 1);
    // Up to ten errors fit in the message, so no log may be written.
    QVERIFY(!QFile::exists(m_dir->filePath(QStringLiteral("program/log/impLog.log"))));
}

void tst_ImportEngine::moreThanTenErrorsGoToTheLogBesideTheProgram()
{
    const QString logPath = m_dir->filePath(QStringLiteral("program/log/impLog.log"));
    QDir().mkpath(QFileInfo(logPath).path());
    {
        // The inner block closes the file before the import writes to the same path.
        QFile old(logPath);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("an older log, longer than the new one will be ............................................"
                  "...................................................................................."
                  "....................................................................................");
    }
    QStringList markers(11, QStringLiteral("READFAIL"));
    // Puts one valid row among the eleven failing ones. Index 5 is sheet row 7, which is why the
    // expected log below leaves out row 7.
    markers.insert(5, QString());

    bool result = false;
    const QList<MsgBoxSeam::Shown> shown = runImport(writeBook(markers), &result);
    QCOMPARE(result, true);
    QCOMPARE(shown.size(), 1);
    // The log beside the program is named by its short relative path; the fallback log in a later
    // test is given with its full path.
    QCOMPARE(shown.at(0).text, QStringLiteral("文件中共有12条记录，成功导入1条，导入失败11条 \r\n   错误信息保存至log\\impLog.log"));
    QCOMPARE(shown.at(0).flags, 64);

    QFile log(logPath);
    QVERIFY(log.open(QIODevice::ReadOnly));
    QStringList expected;
    // Twelve markers starting at row 2 end at row 13.
    for (int row = 2; row <= 13; ++row) {
        if (row != 7)
            expected.append(QStringLiteral("读取数据第%1行出错：读取失败").arg(row));
    }
    // The log is compared as a whole, so nothing of the older text may remain. Here the last line
    // ends in CRLF too, unlike the list in a message.
    QCOMPARE(QString::fromUtf8(log.readAll()), expected.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

// Every line of a run whose rows all fail is in the log, in row order, while
// the outcome keeps only the first ten: memory does not grow with the rows.
void tst_ImportEngine::manyFailingRowsAreStreamedToTheLogNotHeld()
{
    constexpr int Rows = 3000;
    // ImportFile takes the path directly and returns an outcome, so there is no file dialog to
    // script here.
    const ImportOutcome outcome = TImportControl::ImportFile(ImportDialogOf<TTestImportDlg>(), 1,
                                                             writeBook(QStringList(Rows, QStringLiteral("READFAIL"))));
    QCOMPARE(outcome.total, Rows);
    QCOMPARE(outcome.errorCount, Rows);
    // errorCount counts every failure while errors stops at ten, so code that needs the number of
    // failures must not use the size of the list.
    QCOMPARE(outcome.errors.size(), 10);
    QCOMPARE(outcome.errors.first(), QStringLiteral("读取数据第2行出错：读取失败"));
    QCOMPARE(outcome.message, QStringLiteral("文件中共有3000条记录，成功导入0条，导入失败3000条 \r\n   错误信息保存至log\\impLog.log"));
    QFile log(m_dir->filePath(QStringLiteral("program/log/impLog.log")));
    QVERIFY(log.open(QIODevice::ReadOnly));
    // The CRLF after the last line would otherwise add an empty entry and make 3001.
    const QStringList lines = QString::fromUtf8(log.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), Rows);
    QCOMPARE(lines.first(), QStringLiteral("读取数据第2行出错：读取失败"));
    // Data starts at row 2, so the last of 3000 rows is row 3001.
    QCOMPARE(lines.last(), QStringLiteral("读取数据第%1行出错：读取失败").arg(Rows + 1));
}

void tst_ImportEngine::logFallsBackWhenTheProgramFolderIsNotWritable_data()
{
    QTest::addColumn<bool>("fallbackWritable");
    QTest::newRow("log goes to the user's data folder") << true;
    QTest::newRow("no folder writable: lines in the message") << false;
}

void tst_ImportEngine::logFallsBackWhenTheProgramFolderIsNotWritable()
{
    QFETCH(bool, fallbackWritable);
    // A file named "log" where the folder should be: no permission trick,
    // so it also holds when the tests run as root.
    const auto blockFolder = [this](const QString &name) {
        QDir().mkpath(m_dir->filePath(name));
        // With a plain file holding the name, the folder log can't be created there, and the
        // engine has to look elsewhere.
        QFile f(m_dir->filePath(name + QStringLiteral("/log")));
        QVERIFY(f.open(QIODevice::WriteOnly));
    };
    blockFolder(QStringLiteral("program"));
    if (!fallbackWritable)
        blockFolder(QStringLiteral("userdata"));

    // Eleven errors, one more than a message lists, so that the engine needs a log at all.
    const QStringList markers(11, QStringLiteral("SAVEFAIL"));
    const QString lines = repeatLines(QStringLiteral("导入第"), 2, 11, QStringLiteral("行数据失败：主机拒绝"));
    const QList<MsgBoxSeam::Shown> shown = runImport(writeBook(markers));
    QCOMPARE(shown.size(), 1);
    const QString fallbackLog = m_dir->filePath(QStringLiteral("userdata/log/impLog.log"));
    if (fallbackWritable) {
        QCOMPARE(shown.at(0).text, QStringLiteral("文件中共有11条记录，成功导入0条，导入失败11条 \r\n   错误信息保存至")
                                       + QDir::toNativeSeparators(fallbackLog));
        QFile log(fallbackLog);
        QVERIFY(log.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(log.readAll()), lines + QStringLiteral("\r\n"));
    } else {
        // With no place for a log the limit of ten gives way: all eleven lines go into the
        // message, so no error is lost.
        QCOMPARE(shown.at(0).text, QStringLiteral("文件中共有11条记录，成功导入0条，导入失败11条，信息如下：\r\n") + lines);
    }
}

void tst_ImportEngine::askedFileAndWaitWindowNameTheBusiness()
{
    runImport(writeBook({QString()}));
    QCOMPARE(FileDialogSeam::asked(), 1);
    QCOMPARE(FileDialogSeam::lastCaption(), QStringLiteral("选择导入的测试信息的数据文件"));
    // The engine passes the filter in the form with a bar between label and patterns, parted by
    // semicolons. qtFilter turns it into the form Qt expects, with the patterns in brackets and
    // parted by blanks.
    QCOMPARE(FileDialogSeam::lastFilter(), QStringLiteral("Excel文件|*.xls;*.xlsx"));
    QCOMPARE(FileDialogSeam::qtFilter(FileDialogSeam::lastFilter()), QStringLiteral("Excel文件 (*.xls *.xlsx)"));
    // The line contains the caption of the dialog and is already there when SetImportMode runs,
    // ahead of any row.
    QCOMPARE(trace.waitLinesAtImportMode, QStringList{QStringLiteral("开始导入测试信息，请稍候……")});
}

void tst_ImportEngine::unreadableFileStillShowsTheSummaryThenTheError()
{
    const QString path = m_dir->filePath(QStringLiteral("不是工作簿.xlsx"));
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("this is not a workbook");
    }
    // Starts as true, so that the false checked below must come from the run.
    bool result = true;
    const QList<MsgBoxSeam::Shown> shown = runImport(path, &result);
    QCOMPARE(result, false);
    QCOMPARE(shown.size(), 2);
    // The summary comes first even though nothing was read, and the reason follows in a second box
    // with other flags. Code that expects a single box after an import would miss the error.
    QCOMPARE(shown.at(0).text, QStringLiteral("文件中共有0条记录，成功导入0条"));
    QCOMPARE(shown.at(0).flags, 64);
    QVERIFY2(shown.at(1).text.contains(QStringLiteral("不是工作簿.xlsx")), qPrintable(shown.at(1).text));
    QCOMPARE(shown.at(1).flags, 16);
    QCOMPARE(trace.readRows, QList<int>());
    QCOMPARE(trace.destroyed, 1);
}

void tst_ImportEngine::throwingRowHandlerEndsTheRunWithSummaryThenError()
{
    bool result = true;
    const QList<MsgBoxSeam::Shown> shown =
        runImport(writeBook({QString(), QStringLiteral("THROW"), QString()}), &result);
    QCOMPARE(result, false);
    QCOMPARE(shown.size(), 2);
    // Row 2 goes in, row 3 throws and row 4 is never read. The row that threw is counted among the
    // 2 records but appears neither as imported nor as failed, so the numbers don't add up to the
    // total here.
    QCOMPARE(shown.at(0).text, QStringLiteral("文件中共有2条记录，成功导入1条"));
    QCOMPARE(shown.at(1).text, QStringLiteral("行处理出错"));
    QCOMPARE(shown.at(1).flags, 16);
    QCOMPARE(trace.readRows, (QList<int>{2, 3}));
    QCOMPARE(trace.destroyed, 1);
}

void tst_ImportEngine::classWithoutTheInterfaceIsRefused()
{
    // A usable file is ready, so the refusal can only come from the class. The dialog count of 0
    // below shows that the class is checked before the user is asked for a file.
    FileDialogSeam::setNextFileName(writeBook({QString()}));
    QCOMPARE(TImportControl::Import(ImportDialogOf<TNoImportDlg>(), 0), false);
    const QList<MsgBoxSeam::Shown> shown = MsgBoxSeam::shown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.at(0).text, QStringLiteral("TNoImportDlg不是有效的导出接口"));
    QCOMPARE(shown.at(0).caption, QString());
    QCOMPARE(shown.at(0).flags, 48);
    QCOMPARE(FileDialogSeam::asked(), 0);
}

void tst_ImportEngine::cancelledFileDialogDoesNothing()
{
    FileDialogSeam::setNextCancel();
    QCOMPARE(TImportControl::Import(ImportDialogOf<TTestImportDlg>(), 0), false);
    QCOMPARE(FileDialogSeam::asked(), 1);
    QCOMPARE(MsgBoxSeam::shown().size(), 0);
    // The dialog object is created before the file is asked for, because its caption is part of
    // the question. After a cancel it is destroyed without SetImportMode having been called.
    QCOMPARE(trace.importModeCalls, 0);
    QCOMPARE(trace.created, 1);
    QCOMPARE(trace.destroyed, 1);
}

void tst_ImportEngine::longImportShowsRowsDoneEvery200Rows()
{
    // The empty markers are written as valid rows, which fill sheet rows 2 to 451.
    const QList<MsgBoxSeam::Shown> shown = runImport(writeBook(QStringList(450, QString())));
    QCOMPARE(shown.at(0).text, QStringLiteral("文件中共有450条记录，成功导入450条"));
    QCOMPARE(trace.progressAtRow202, QStringLiteral("已处理 200 / 450 行"));
}

// Rows 1 and 2 empty, data in rows 3 to 7: the used range counts 5 rows
// but ends at row 7, and rows 6 and 7 are not lost.
void tst_ImportEngine::dataBelowEmptyRowsAreImportedToTheLastRow()
{
    const QString path = m_dir->filePath(QStringLiteral("low.xlsx"));
    lxw_workbook *wb = workbook_new(QFile::encodeName(path).constData());
    lxw_worksheet *ws = workbook_add_worksheet(wb, nullptr);
    // Library rows 2 to 6 are sheet rows 3 to 7. The failing marker is in the last one, so its
    // error proves that the run got that far.
    for (lxw_row_t row = 2; row <= 6; ++row)
        worksheet_write_string(ws, row, 0, row == 6 ? "SAVEFAIL" : "OK", nullptr);
    QCOMPARE(workbook_close(wb), LXW_NO_ERROR);

    const QList<MsgBoxSeam::Shown> shown = runImport(path);
    // Reading begins at the start row 2, although it is empty, and goes on to row 7. That makes 6
    // records, and the empty row counts as imported because this dialog finds no marker in it.
    QCOMPARE(trace.readRows, (QList<int>{2, 3, 4, 5, 6, 7}));
    QCOMPARE(shown.at(0).text, QStringLiteral("文件中共有6条记录，成功导入5条，导入失败1条，信息如下：\r\n导入第7行数据失败：主机拒绝"));
}

void tst_ImportEngine::batchImportGivesTheSummaryAndExitCode_data()
{
    QTest::addColumn<int>("ywlb");
    QTest::addColumn<QStringList>("markers");
    QTest::addColumn<bool>("unreadable");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("endedEarly"); // errorText says why, after the summary

    // Exit 0 only when every row went in.
    QTest::newRow("failed rows make it fail")
        << 9001 << QStringList{QString(), QStringLiteral("SAVEFAIL")} << false
        << QStringLiteral("文件中共有2条记录，成功导入1条，导入失败1条，信息如下：\r\n导入第3行数据失败：主机拒绝") << 1 << false;
    QTest::newRow("every row imported") << 9001 << QStringList{QString(), QString()} << false
                                        << QStringLiteral("文件中共有2条记录，成功导入2条") << 0 << false;
    QTest::newRow("unreadable file") << 9001 << QStringList() << true << QStringLiteral("文件中共有0条记录，成功导入0条") << 1
                                     << true;
    QTest::newRow("a row handler throws") << 9001 << QStringList{QStringLiteral("THROW")} << false
                                          << QStringLiteral("文件中共有1条记录，成功导入0条") << 1 << true;
    QTest::newRow("category without import") << 4242 << QStringList() << false
                                             << QStringLiteral("业务类别4242没有导入功能") << 1 << false;
    QTest::newRow("category with a frame and no import") << 9003 << QStringList() << false
                                                         << QStringLiteral("业务类别9003没有导入功能") << 1 << false;
    QTest::newRow("registered dialog without the interface") << 9002 << QStringList() << false
                                                            << QStringLiteral("TNoImportDlg不是有效的导出接口") << 1 << false;
}

void tst_ImportEngine::batchImportGivesTheSummaryAndExitCode()
{
    QFETCH(int, ywlb);
    QFETCH(QStringList, markers);
    QFETCH(bool, unreadable);
    QFETCH(QString, message);
    QFETCH(int, exitCode);
    QFETCH(bool, endedEarly);

    // The categories as the module registers them; 9003 has a frame only.
    TCategoryRegistry registry;
    registry.Add({.Ywlb = 9001, .ImportDialog = ImportDialogOf<TTestImportDlg>()});
    registry.Add({.Ywlb = 9002, .ImportDialog = ImportDialogOf<TNoImportDlg>()});
    registry.Add({.Ywlb = 9003, .Frame = [](QWidget *, int, int, GetParamsCallback) { return nullptr; }});
    QVERIFY(bool(registry.Find(9001)->ImportDialog));
    // A category that isn't registered must be told apart from one that is registered without an
    // import; 4242 is the first kind and 9003 the second.
    QVERIFY(!registry.Find(4242));

    // An empty marker list still gives a workbook with a title row. The unreadable case names a
    // file that is never written.
    const QString path = unreadable ? m_dir->filePath(QStringLiteral("missing.xlsx")) : writeBook(markers);
    const BatchImportResult r = RunBatchImport(registry, ywlb, path, 0);
    // A run that broke off has the summary, a line feed and the reason in one message. In the
    // other cases the message stands alone, even where errorText is set.
    QCOMPARE(r.message, endedEarly ? message + QLatin1Char('\n') + r.errorText : message);
    QCOMPARE(r.exitCode, exitCode);
    // errorText is for runs that could not be carried out or broke off. Rows that merely failed,
    // here the SAVEFAIL case, give exit code 1 with an empty errorText, so the exit code is what
    // tells success.
    QCOMPARE(r.errorText.isEmpty(), exitCode == 0 || markers.contains(QStringLiteral("SAVEFAIL")));
    if (unreadable)
        QVERIFY2(r.errorText.contains(QStringLiteral("missing.xlsx")), qPrintable(r.errorText));
    // A batch run has nobody to answer, so it may neither show a box nor ask for a file.
    QCOMPARE(MsgBoxSeam::shown().size(), 0);
    QCOMPARE(FileDialogSeam::asked(), 0);
    // Compared with each other rather than with 1, since categories without an import create no
    // dialog.
    QCOMPARE(trace.created, trace.destroyed);
}

void tst_ImportEngine::batchSummaryIsTheMessageBoxText()
{
    TCategoryRegistry registry;
    registry.Add({.Ywlb = 9001, .ImportDialog = ImportDialogOf<TTestImportDlg>()});
    // Thirteen rows, of which twelve fail, so both runs take the path with the log. The valid row
    // keeps the imported count from being 0.
    const QString path = writeBook(QStringList(11, QStringLiteral("READFAIL")) << QString() << QStringLiteral("SAVEFAIL"));
    const BatchImportResult r = RunBatchImport(registry, 9001, path, 1);
    const QList<MsgBoxSeam::Shown> shown = runImport(path);
    // The batch run before it recorded no box, so the single one here belongs to the interactive
    // import of the same file.
    QCOMPARE(shown.size(), 1);
    QCOMPARE(r.message, shown.at(0).text);
    QCOMPARE(r.exitCode, 1); // rows failed
}

QTEST_MAIN(tst_ImportEngine)
#include "tst_engine.moc"
