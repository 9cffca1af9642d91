/*
 * Tests the host program from outside: each test starts it as a process with its own arguments and
 * environment, then checks exit code, output and, where data changed, the store or the files left
 * behind. Most go through run(), which isolates the user's settings and waits for the end.
 * initTestCase() makes the demo store in m_store that many tests share, so rows imported by one
 * test stay there for the next; tests that damage, kill or lock a store make their own. Data
 * tables pair a command or workbook with the exact messages expected, and SQLite connections
 * opened here prepare or inspect stores directly.
 */
#include <support/sheetwriter.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

// Runs the built wssgq-host as a process on a temporary store, with the
// user's folders moved into the temporary directory.
class TestHostCli : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs the slots in the order declared here and runs no test if this one fails. Order
    // matters, as the tests share m_store and the data folder under m_dir.
    void initTestCase();
    void callsAnswerOnDemoStore_data();
    void callsAnswerOnDemoStore();
    void initIsRepeatable();
    void traceWritesOneLinePerCall();
    void defaultStoreIsMadeOnlyByTheFirstStart();
    void storeThatIsNotThereIsRefused_data();
    void storeThatIsNotThereIsRefused();
    void anotherProgramsDatabaseIsLeftAsItWas_data();
    void anotherProgramsDatabaseIsLeftAsItWas();
    void aReadOnlyStoreIsReadAndRefusesChanges();
    void autoQuotesAddEveryRowOrSayWhyNot_data();
    void autoQuotesAddEveryRowOrSayWhyNot();
    void importExitsZeroOnlyWhenEveryRowWentIn_data();
    void importExitsZeroOnlyWhenEveryRowWentIn();
    void importCountsOnlyRowsWhoseCommitHeld();
    void importKilledLeavesEveryCommittedRowWhole();
    void appStartsShowsModuleWindowAndQuits_data();
    void appStartsShowsModuleWindowAndQuits();
    void launchWithoutUsableDisplaySaysSoAndExits1_data();
    void launchWithoutUsableDisplaySaysSoAndExits1();
    void brokenModuleIsNamed_data();
    void brokenModuleIsNamed();
    void screenshotShowsTheWholeWindow();

private:
    // The outcome of one process. The exit code stays -1 when the process did not start, crashed
    // or ran out of time, so it matches none of the expected codes 0, 1 and 2; err then says why.
    struct Run
    {
        int exitCode = -1;
        QString out;
        QString err;
    };
    // Starts the host with these arguments and waits for it. extraEnv is applied after the
    // defaults, so a test can undo any of them.
    Run run(const QStringList &args, const QStringList &extraEnv = {});

    // Holds the stores, workbooks and user folders of the whole run and is deleted with the test
    // object.
    QTemporaryDir m_dir;
    QString m_store;
};

TestHostCli::Run TestHostCli::run(const QStringList &args, const QStringList &extraEnv)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Without these two no window can open on the desktop of whoever runs the tests.
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // Values left in the caller's shell would load another module or end the program early, so a
    // test has to set them itself.
    env.remove(QStringLiteral("WSSGQ_MODULE"));
    env.remove(QStringLiteral("WSSGQ_QUIT_AFTER_MS"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // The settings and the default store follow these folders, so the user's own files are neither
    // read nor changed.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), m_dir.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.path());
    // "NAME=value" sets a variable, "-NAME" removes it.
    for (const QString &kv : extraEnv) {
        // The split is at the first equals sign only: "A=b=c" sets A to "b=c", so paths and values
        // may contain one.
        if (kv.startsWith(QLatin1Char('-')))
            env.remove(kv.mid(1));
        else
            env.insert(kv.section(QLatin1Char('='), 0, 0), kv.section(QLatin1Char('='), 1));
    }
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(WSSGQ_BINARY_DIR "/bin/wssgq-host"), args);
    Run r;
    // A crash is treated like a timeout: both return early with exit code -1. A process still
    // running after two minutes is killed when p goes out of scope.
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit) {
        r.err = QStringLiteral("did not finish: ") + p.errorString();
        return r;
    }
    r.exitCode = p.exitCode();
    // QProcess collects both channels while it waits, so long output cannot block the child, and
    // the whole text is here once it has ended.
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

void TestHostCli::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_store = m_dir.filePath(QStringLiteral("store.db"));
    const Run r = run({QStringLiteral("--db"), m_store, QStringLiteral("init"), QStringLiteral("--demo")});
    // Compared before the exit code, so that a failing start shows its message and not just a
    // number.
    QCOMPARE(r.err, QString());
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.out.contains(QStringLiteral("演示数据已写入")), qPrintable(r.out));
}

// Exit code 0 is an answer, 1 a call or user that was refused, 2 a command line that could not be
// used. For the last, err holds the usage text or names the option.
void TestHostCli::callsAnswerOnDemoStore_data()
{
    QTest::addColumn<QStringList>("args"); // after --db STORE
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("errContains");

    QTest::newRow("sysParamOfBook") << QStringList{"call", "Get_SysParam", "<Param FundID=\"1000\" Param=\"JYQS_SFHSTZLX\"/>"}
                                    << 0 << "1\n" << "";
    QTest::newRow("userSeesOwnRights") << QStringList{"--user", "2", "call", "Get_SysParam", "<Param FundID=\"2001\" Param=\"JYQS_SFHSTZLX\"/>"}
                                       << 0 << "2\n" << "";
    QTest::newRow("unknownMethod") << QStringList{"call", "Nope"} << 1 << "" << "未知的业务方法：Nope";
    QTest::newRow("nonNumberAttribute") << QStringList{"call", "Get_SysParam", "<Param FundID=\"x\" Param=\"A\"/>"}
                                        << 1 << "" << "参数FundID不是有效的整数：x";
    QTest::newRow("unknownCommand") << QStringList{"frobnicate"} << 2 << "" << "用法：";
    QTest::newRow("badOption") << QStringList{"--bogus", "call", "Get_Ztz"} << 2 << "" << "用法：";
    QTest::newRow("userNotPositive") << QStringList{"--user", "0", "call", "Get_Ztz"} << 2 << "" << "--user";
    QTest::newRow("userNotNumber") << QStringList{"--user", "abc", "call", "Get_Ztz"} << 2 << "" << "--user";
    QTest::newRow("userUnknown") << QStringList{"--user", "99", "call", "Get_Ztz"} << 1 << "" << "用户99不存在";
    // This follows the "--db STORE" that the test puts in front, so an empty name is refused even
    // though a proper one came before it.
    QTest::newRow("emptyStoreName") << QStringList{"--db=", "call", "Get_Ztz"} << 2 << "" << "--db";
    QTest::newRow("callWithoutMethod") << QStringList{"call"} << 2 << "" << "用法：";
    // After "call" come the method and at most one parameter text. An empty text still takes that
    // place, so "extra" is one word too many.
    QTest::newRow("callWithTooManyArgs") << QStringList{"call", "Get_Ztz", "", "extra"} << 2 << "" << "用法：";
}

void TestHostCli::callsAnswerOnDemoStore()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, errContains);
    const Run r = run(QStringList{QStringLiteral("--db"), m_store} + args);
    QCOMPARE(r.exitCode, exitCode);
    QCOMPARE(r.out, out);
    // An empty expectation is not skipped: it demands that nothing at all was written to the error
    // channel.
    if (errContains.isEmpty())
        QCOMPARE(r.err, QString());
    else
        QVERIFY2(r.err.contains(errContains), qPrintable(r.err));
}

// Repeats the command of initTestCase() on the same store. It must report the schema as current
// and must not add the demo book again, so Get_Ztz still returns one row.
void TestHostCli::initIsRepeatable()
{
    const Run r = run({QStringLiteral("--db"), m_store, QStringLiteral("init"), QStringLiteral("--demo")});
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.out.contains(QStringLiteral("架构已是最新版本")), qPrintable(r.out));
    const Run books = run({QStringLiteral("--db"), m_store, QStringLiteral("call"), QStringLiteral("Get_Ztz")});
    QCOMPARE(books.exitCode, 0);
    QCOMPARE(books.out.count(QStringLiteral("<z:row")), 1);
}

void TestHostCli::traceWritesOneLinePerCall()
{
    const QString trace = m_dir.filePath(QStringLiteral("trace.txt"));
    // Holds a real line break and a real tab, the two characters that would break a trace of one
    // line per call with tabs between its fields.
    const QString params = QStringLiteral("<Param FundID=\"1000\"\n\tParam=\"JYQS_SFHSTZLX\"/>");
    Run r = run({QStringLiteral("--db"), m_store, QStringLiteral("--trace"), trace, QStringLiteral("call"),
                 QStringLiteral("Get_SysParam"), params});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, QStringLiteral("1\n"));
    // The second run appends to the trace of the first, and a failed call is traced as well, with
    // -1 in place of 0.
    r = run({QStringLiteral("--db"), m_store, QStringLiteral("--trace"), trace, QStringLiteral("call"), QStringLiteral("Nope"),
             QStringLiteral("<p a=\"C:\\dir\"/>")});
    QCOMPARE(r.exitCode, 1);

    QFile f(trace);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    // Line breaks, tabs and backslashes inside the parameters are escaped: the one backslash in
    // C:\dir becomes two, so an escaped character can be told from a literal one.
    QCOMPARE(text, QStringLiteral("Get_SysParam\t<Param FundID=\"1000\"\\n\\tParam=\"JYQS_SFHSTZLX\"/>\t0\n"
                                  "Nope\t<p a=\"C:\\\\dir\"/>\t-1\n"));
}

void TestHostCli::defaultStoreIsMadeOnlyByTheFirstStart()
{
    // XDG_DATA_HOME as set by run(), then the program's own folders.
    const QString path = m_dir.filePath(QStringLiteral("data/wssgq/wssgq-host/wssgq.db"));
    // Holds only while no earlier test has started the program without --db; one that did would
    // have made this store.
    QVERIFY(!QFile::exists(path));
    const QStringList call{QStringLiteral("call"), QStringLiteral("Get_SysParam"),
                           QStringLiteral("<Param FundID=\"2001\" Param=\"JCSZ_WSSGQSFFH\"/>")};
    Run r = run(call);
    // A call without --db names the missing store and leaves nothing behind. Only starting the
    // application makes the store, after which the same call is answered.
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.err, QStringLiteral("数据库“%1”不存在，请先运行 init\n").arg(path));
    QVERIFY(!QFile::exists(path));
    r = run({QStringLiteral("--quit-after-start")});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QVERIFY(QFile::exists(path));
    r = run(call);
    QCOMPARE(r.err, QString());
    QCOMPARE(r.out, QStringLiteral("1\n"));
}

// A mistyped --db never answers from a new empty store.
void TestHostCli::storeThatIsNotThereIsRefused_data()
{
    QTest::addColumn<QStringList>("command");
    QTest::addColumn<bool>("emptyFile"); // the file is there but holds no store
    const QStringList call{"call", "Get_Ztz"};
    QTest::newRow("call") << call << false;
    QTest::newRow("history") << QStringList{"history"} << false;
    // The workbook does not exist either. The expected message is the one about the store, so the
    // store has to be checked before the file is read.
    QTest::newRow("import") << QStringList{"import", "--category", "1106", "quotes.xlsx"} << false;
    QTest::newRow("autoQuotes") << QStringList{"auto-quotes", "quotes.xlsx"} << false;
    QTest::newRow("app") << QStringList{"--quit-after-start"} << false;
    QTest::newRow("callOnAnEmptyFile") << call << true;
}

void TestHostCli::storeThatIsNotThereIsRefused()
{
    QFETCH(QStringList, command);
    QFETCH(bool, emptyFile);
    // Each row has its own file name, and the folder is missing too unless the row makes it, so a
    // store created by mistake would be noticed.
    const QString path = m_dir.filePath(QStringLiteral("typo/%1.db").arg(QTest::currentDataTag()));
    if (emptyFile) {
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile f(path);
        // Opening for writing is enough to create a file of zero bytes; f closes at the end of
        // this block, before the host starts.
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    const Run r = run(QStringList{QStringLiteral("--db"), path} + command);
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.err, QStringLiteral("数据库“%1”不存在，请先运行 init\n").arg(path));
    // The refused run may neither create the file nor, where an empty one was there, write to it.
    QCOMPARE(QFile::exists(path), emptyFile);
    if (emptyFile)
        QCOMPARE(QFileInfo(path).size(), 0);
}

namespace {

// Sheet 1: the titles, then rows of texts; a cell that reads as a number is
// written as one, except in the date column.
bool writeWorkbook(const QString &path, const QStringList &titles, const QList<QStringList> &rows, int dateColumn,
                   QList<int> moreTextColumns = {})
{
    // Columns count from 0. The date column is kept as text so that 20200102 arrives as the digits
    // of a date and not as a number.
    return WriteSheet(path, QList<QStringList>{titles} + rows,
                      {.numbers = true, .textColumns = QList<int>{dateColumn} + moreTextColumns});
}

} // namespace

// Each case uses a day of its own (2, 3, 6 and 7 January), because the cases share a store and the
// check lists the quotes of one day.
void TestHostCli::autoQuotesAddEveryRowOrSayWhyNot_data()
{
    QTest::addColumn<QList<QStringList>>("rows"); // none: the file is not there
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("added"); // Zqhq_list of the day: code/price/source/term/credibility/state
    QTest::addColumn<bool>("typedPrices"); // the price column holds text, not number cells

    // Both ways of writing the date are accepted and mean the same day. Prices come back with
    // eight decimals and terms with four, and an empty term stays empty instead of becoming 0.
    QTest::newRow("everyRowGoesIn") << QList<QStringList>{{"1000", "ZQ0001", "20200102", "100.5", "1.25", "高"},
                                                          {"1000", "ZQ0002", "2020-01-02", "99", "", "中"}}
                                    << 0 << QStringLiteral("文件中共有2条记录，成功导入2条\n")
                                    << QStringLiteral("ZQ0001/100.50000000/1/1.2500/高/1;ZQ0002/99.00000000/1//中/1") << false;
    // Messages give the sheet's row, in which the titles are row 1: ZQ9999 is the second data row
    // and so row 3. Four bad rows do not keep the good one out, but they make the exit code 1.
    QTest::newRow("failedRowsAreListed")
        << QList<QStringList>{{"1000", "ZQ0001", "20200103", "100.5", "1.25", "高"},
                              {"1000", "ZQ9999", "20200103", "1", "1", "高"},
                              {"1000", "ZQ0001", "2020-13-45", "1", "1", "低"},
                              {"", "ZQ0001", "20200103", "1", "1", "中"},
                              {"1000", "ZQ0002", "20200103", "1", "1000", "中"}}
        << 1
        << QStringLiteral("文件中共有5条记录，成功导入1条，导入失败4条，信息如下：\n"
                          "导入第3行数据失败：没有债权代码ZQ9999对应的债权信息\n"
                          "读取数据第4行出错：行情日期2020-13-45不是有效的日期\n"
                          "导入第5行数据失败：账套不能为空\n"
                          "导入第6行数据失败：待偿期不能大于999.9999\n")
        << QStringLiteral("ZQ0001/100.50000000/1/1.2500/高/1") << false;
    // A remaining term computed as days / 365 is kept at the store's four
    // decimals; a figure cell that holds no number is named.
    QTest::newRow("figuresAreRoundedOrNamed")
        << QList<QStringList>{{"1000", "ZQ0001", "20200106", "100.123456785", "1.23456", "高"},
                              {"1000", "ZQ0002", "20200106", "1", "一年", "中"},
                              {"1000", "ZQ0002", "20200106", "约100", "1", "低"}}
        << 1
        << QStringLiteral("文件中共有3条记录，成功导入1条，导入失败2条，信息如下：\n"
                          "读取数据第3行出错：待偿期一年不是有效的数值\n"
                          "读取数据第4行出错：行情价格约100不是有效的数值\n")
        << QStringLiteral("ZQ0001/100.12345679/1/1.2346/高/1") << false;
    // A price of sixteen digits, typed as text (a number cell holds a
    // double, fifteen digits), goes in as written, never through a double.
    QTest::newRow("figuresGoInAsWritten")
        << QList<QStringList>{{"1000", "ZQ0001", "20200107", "12345678.12345678", "2.5", "高"},
                              {"1000", "ZQ0002", "20200107", "99999999.99999999", "", "中"}}
        << 0 << QStringLiteral("文件中共有2条记录，成功导入2条\n")
        << QStringLiteral("ZQ0001/12345678.12345678/1/2.5000/高/1;ZQ0002/99999999.99999999/1//中/1") << true;
    // Here the text is only the beginning of the output; the rest must name the file.
    QTest::newRow("unreadableFile") << QList<QStringList>{} << 1 << QStringLiteral("文件中共有0条记录，成功导入0条\n无法读取文件")
                                    << QString() << false;
}

void TestHostCli::autoQuotesAddEveryRowOrSayWhyNot()
{
    QFETCH(QList<QStringList>, rows);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, added);
    QFETCH(bool, typedPrices);
    const QString file = m_dir.filePath(QStringLiteral("auto_%1.xlsx").arg(QTest::currentDataTag()));
    if (!rows.isEmpty())
        QVERIFY(writeWorkbook(file, {"账套编号", "债权代码", "行情日期", "行情价格", "待偿期", "可信度"}, rows, 2,
                              typedPrices ? QList<int>{3} : QList<int>{}));
    const Run r = run({QStringLiteral("--db"), m_store, QStringLiteral("auto-quotes"), file});
    QCOMPARE(r.exitCode, exitCode);
    if (rows.isEmpty()) {
        QVERIFY2(r.out.startsWith(out) && r.out.contains(QFileInfo(file).fileName()), qPrintable(r.out));
        return;
    }
    QCOMPARE(r.out, out);
    // The day comes from the first row, so each case needs a first row with the day under which
    // its good rows are stored.
    const QString day = rows.first().at(2);
    const Run list = run({QStringLiteral("--db"), m_store, QStringLiteral("--user"), QStringLiteral("2"), QStringLiteral("call"),
                          QStringLiteral("Zqhq_list"),
                          QStringLiteral("<param ztbh=\"1000\" begin=\"%1\" end=\"%1\" showzddrhq=\"1\" showsghq=\"1\"/>").arg(day)});
    QCOMPARE(list.exitCode, 0);
    QStringList found;
    // What stands before the first row element is the head of the recordset, and mid(1) drops it.
    for (const QString &row : list.out.split(QStringLiteral("<z:row"), Qt::SkipEmptyParts).mid(1)) {
        auto field = [&](const char *name) {
            // The word boundary keeps a name from matching the tail of a longer attribute. An
            // attribute that is absent gives an empty text, which is how the empty term shows in
            // the expected list.
            const QRegularExpression re(QStringLiteral("\\b%1='([^']*)'").arg(QLatin1String(name)));
            return re.match(row).captured(1);
        };
        found << QStringList{field("vc_zqdm"), field("EN_HQJG"), field("l_hqly"), field("en_dcq"), field("vc_kxd"),
                             field("l_xgbz")}
                     .join(QLatin1Char('/'));
    }
    QCOMPARE(found.join(QLatin1Char(';')), added);
}

void TestHostCli::importExitsZeroOnlyWhenEveryRowWentIn_data()
{
    QTest::addColumn<QString>("category");
    QTest::addColumn<QList<QStringList>>("rows"); // none: the file is not there
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    // The summary ends in a carriage return and line feed here, unlike the bare line feed of
    // auto-quotes, while each row's message ends in a line feed alone. The comparison is exact, so
    // the difference counts.
    QTest::newRow("equities") << "1101"
                              << QList<QStringList>{{"1000", "GQ0030", "命令行股权", "CNY_人民币", "A04_渔业", "1", "丙公司", "20200101"},
                                                    {"1000", "GQ0031", "坏币种", "XXX", "", "1", "", ""}}
                              << 1
                              << QStringLiteral("文件中共有2条记录，成功导入1条，导入失败1条，信息如下：\r\n"
                                                "读取数据第3行出错：没有币种XXX对应的币种信息\n");
    QTest::newRow("everyRow") << "1106" << QList<QStringList>{{"1000", "GQ0001", "20200105", "1.5"}} << 0
                              << QStringLiteral("文件中共有1条记录，成功导入1条\n");
    // The good row stays in although the one after it fails for its price of 0, and a single
    // failure is enough for exit code 1.
    QTest::newRow("aRowFailed") << "1106"
                                << QList<QStringList>{{"1000", "GQ0001", "20200106", "1.5"}, {"1000", "GQ0001", "20200106", "0"}}
                                << 1
                                << QStringLiteral("文件中共有2条记录，成功导入1条，导入失败1条，信息如下：\r\n"
                                                  "读取数据第3行出错：行情价格不能为0\n");
    // The summary, then the reason the file could not be read.
    QTest::newRow("unreadableFile") << "1106" << QList<QStringList>{} << 1
                                    << QStringLiteral("文件中共有0条记录，成功导入0条\n无法读取文件");
    // Trades import in the direction of their category.
    QTest::newRow("equityBuys") << "1102" << QList<QStringList>{{"1000", "HT0002", "20200105", "2.5", "100", "0", "交易性金融资产"}}
                                << 0 << QStringLiteral("文件中共有1条记录，成功导入1条\n");
    // The same cells as a purchase, but without an investment type, which a sale must have. The
    // message speaks of the sale, which shows that the category set the direction.
    QTest::newRow("equitySells") << "1103" << QList<QStringList>{{"1000", "HT0001", "20200105", "2.5", "100", "0", ""}} << 1
                                 << QStringLiteral("文件中共有1条记录，成功导入0条，导入失败1条，信息如下：\r\n"
                                                   "读取数据第2行出错：卖出投资类型不能为空\n");
    QTest::newRow("debtBuys") << "11102"
                              << QList<QStringList>{{"1000", "ZHY0001", "20200105", "100", "10", "0", "3.5", "持有金融资产"}}
                              << 0 << QStringLiteral("文件中共有1条记录，成功导入1条\n");
    QTest::newRow("debtSells") << "11103"
                               << QList<QStringList>{{"1000", "ZHY0002", "20200105", "100", "10", "0", "", "持有金融资产"}}
                               << 0 << QStringLiteral("文件中共有1条记录，成功导入1条\n");
    // Flows: each member with its columns.
    const QString one = QStringLiteral("文件中共有1条记录，成功导入1条\n");
    const QString equityType = QStringLiteral("交易性金融资产"), debtType = QStringLiteral("贷款和应收款项");
    QTest::newRow("dividendExRights") << "2312" << QList<QStringList>{{"1000", "HT0002", "20200105", "100", equityType}} << 0 << one;
    QTest::newRow("dividendReceived") << "2313" << QList<QStringList>{{"1000", "HT0001", "20200105", "100", equityType}} << 0 << one;
    // A bonus of 0 shares is refused with a message worded differently from the other row errors;
    // the row number still counts the titles.
    QTest::newRow("bonusShares") << "2314" << QList<QStringList>{{"1000", "HT0001", "20200105", "0", equityType}} << 1
                                 << QStringLiteral("文件中共有1条记录，成功导入0条，导入失败1条，信息如下：\r\n"
                                                   "读取失败：导入数据中第2行的送股数量格式不正确\n");
    QTest::newRow("incomeOut") << "2322" << QList<QStringList>{{"1000", "ZHY0001", "20200105", "100", "", debtType}} << 0 << one;
    QTest::newRow("incomeReceived") << "2323" << QList<QStringList>{{"1000", "ZHY0001", "20200105", "100", debtType}} << 0 << one;
    QTest::newRow("maturityOut") << "2324"
                                 << QList<QStringList>{{"1000", "ZHY0002", "20200105", "", "90", "10", "100", debtType}} << 0 << one;
    QTest::newRow("maturity") << "2325" << QList<QStringList>{{"1000", "ZHY0002", "20200105", "100", debtType}} << 0 << one;
}

void TestHostCli::importExitsZeroOnlyWhenEveryRowWentIn()
{
    QFETCH(QString, category);
    QFETCH(QList<QStringList>, rows);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    const QString file = m_dir.filePath(QStringLiteral("import_%1.xlsx").arg(QTest::currentDataTag()));
    // Only 1101 has its own titles. The other categories share four titles, though many of their
    // rows have more cells, so their cells are found by position and not by title.
    const QStringList header = category == QLatin1String("1101")
        ? QStringList{"账套编号", "股权市场代码", "股权市场名称", "币种", "发行方行业", "每份面值", "发行方", "发行日期"}
        : QStringList{"账套编号", "股权代码", "行情日期", "行情价格"};
    // Column 7 is the issue date of an equity, column 2 the date in the other categories; without
    // rows no file is written.
    if (!rows.isEmpty())
        QVERIFY(writeWorkbook(file, header, rows, category == QLatin1String("1101") ? 7 : 2));
    const Run r = run({QStringLiteral("--db"), m_store, QStringLiteral("import"), QStringLiteral("--category"), category, file});
    QCOMPARE(r.exitCode, exitCode);
    if (rows.isEmpty())
        QVERIFY2(r.out.startsWith(out) && r.out.contains(QFileInfo(file).fileName()), qPrintable(r.out));
    else
        QCOMPARE(r.out, out);
}

namespace {

// The quote rows of an import: GQ0001 in book 1000 on consecutive days from
// kFirstDay (far from the demo quotes), the price following the row, 7 for
// the row of sevenAt.
const QDate kFirstDay(2200, 1, 1);

QList<QStringList> quoteRows(int count, int sevenAt = -1)
{
    QList<QStringList> rows;
    for (int i = 0; i < count; ++i) {
        const QString day = kFirstDay.addDays(i).toString(QStringLiteral("yyyyMMdd"));
        rows << QStringList{QStringLiteral("1000"), QStringLiteral("GQ0001"), day,
                            i + 2 == sevenAt ? QStringLiteral("7") : QString::number(1 + i % 1000 / 1000.0, 'f', 3)};
    }
    return rows;
}

// The quotes of the import's days in the store: sheet row -> price, with
// the count of their audit rows.
struct StoredQuotes
{
    // Keyed by sheet row, so it can be compared directly with the rows written and with the row
    // numbers in messages. A quote that is not whole has "(part)" after its price and so equals no
    // expected price.
    QMap<int, QString> prices;
    // Must equal the number of prices when each quote was committed together with its audit row.
    int audited = 0;
    // SQLite's own verdict on the file, "ok" when it is sound.
    QString integrity;
    // Empty when the store could be read; otherwise the other fields say nothing.
    QString error;
};

// Reads the store over a connection of its own, so it sees only what has been committed, even
// while an import is running.
StoredQuotes storedQuotes(const QString &path)
{
    StoredQuotes out;
    {
        // The inner block ends the lives of db and q before removeDatabase() below, which needs
        // the connection to be out of use. The name can then be used again by the next call.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("inspect"));
        db.setDatabaseName(path);
        // Read-only, so that looking cannot change the store. The timeout of five seconds waits
        // out a lock held by a running import.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=5000"));
        QSqlQuery q(db);
        if (!db.open() || !q.exec(QStringLiteral("PRAGMA integrity_check")) || !q.next()) {
            out.error = db.lastError().text() + q.lastError().text();
        } else {
            out.integrity = q.value(0).toString();
            // Dates are stored as ISO text, whose alphabetical order is the order of time, so
            // comparing text is enough to leave out the earlier demo quotes.
            const QString first = kFirstDay.toString(Qt::ISODate);
            q.prepare(QStringLiteral("SELECT d_hqrq, en_hqjg, l_version, l_xgbz, vc_maker FROM t_gqhq"
                                     " WHERE l_ztbh = 1000 AND vc_zqdm = 'GQ0001' AND d_hqrq >= ?"));
            q.addBindValue(first);
            q.exec();
            while (q.next()) {
                // The inverse of quoteRows(): 2200-01-01 is 0 days on and gives row 2, 2200-01-02
                // gives row 3.
                const int row = int(kFirstDay.daysTo(QDate::fromString(q.value(0).toString(), Qt::ISODate))) + 2;
                // Whole: a pending add by user 1 with its price.
                out.prices.insert(row, q.value(1).toString() + (q.value(2).toInt() == 1 && q.value(3).toInt() == 1
                                                                    && q.value(4).toString() == QLatin1String("1")
                                                                ? QString() : QStringLiteral("(part)")));
            }
            // The day is cut out of the audit key: the ten characters after "hqrq=". A key without
            // that mark gives an empty text, which sorts before the first day and is not counted.
            q.exec(QStringLiteral("SELECT vc_key FROM t_audit WHERE vc_method = 'Gqhq_Add'"));
            while (q.next())
                if (q.value(0).toString().section(QStringLiteral("hqrq="), 1).left(10) >= first)
                    ++out.audited;
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("inspect"));
    return out;
}

} // namespace

// A commit that fails (a deferred constraint a trigger breaks for the
// price 7) is a failure of every row it held: the summary counts only the
// rows whose commit held, each failed row has its line, and exactly those
// rows are missing from the store.
void TestHostCli::importCountsOnlyRowsWhoseCommitHeld()
{
    // A store of its own, since the trigger added below would go on failing commits in the shared
    // one.
    const QString store = m_dir.filePath(QStringLiteral("commitfails.db"));
    QCOMPARE(run({QStringLiteral("--db"), store, QStringLiteral("init"), QStringLiteral("--demo")}).exitCode, 0);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("probe"));
        db.setDatabaseName(store);
        QVERIFY(db.open());
        QSqlQuery q(db);
        // A deferred reference is checked at commit and not at insert. The row with price 7
        // therefore goes in without an error, and the failure comes only when its whole batch is
        // committed.
        QVERIFY2(q.exec(QStringLiteral("CREATE TABLE t_probe (l_book INTEGER REFERENCES books (l_id) DEFERRABLE INITIALLY DEFERRED)")),
                 qPrintable(q.lastError().text()));
        // The price is compared as text in the form the store keeps, with eight decimals. No book
        // has the number 999999, so the inserted row breaks the reference.
        QVERIFY2(q.exec(QStringLiteral("CREATE TRIGGER t_probe_price AFTER INSERT ON t_gqhq WHEN NEW.en_hqjg = '7.00000000'"
                                       " BEGIN INSERT INTO t_probe VALUES (999999); END")),
                 qPrintable(q.lastError().text()));
        // The connection is closed and removed before the import starts, so it holds no lock on
        // the store.
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("probe"));

    constexpr int kRows = 2500; // more than two batches of BusinessBatch::RowsPerCommit
    constexpr int kSevenRow = 400;
    const QList<QStringList> rows = quoteRows(kRows, kSevenRow);
    const QString file = m_dir.filePath(QStringLiteral("commitfails.xlsx"));
    QVERIFY(writeWorkbook(file, {"账套编号", "股权代码", "行情日期", "行情价格"}, rows, 2));
    const Run r = run({QStringLiteral("--db"), store, QStringLiteral("import"), QStringLiteral("--category"),
                       QStringLiteral("1106"), file});
    QCOMPARE(r.exitCode, 1);

    const StoredQuotes stored = storedQuotes(store);
    QVERIFY2(stored.error.isEmpty(), qPrintable(stored.error));
    // Some batches must hold and some must fail; with none or all of the rows stored, the counts
    // below would prove little.
    QVERIFY(!stored.prices.isEmpty());
    QVERIFY(stored.prices.size() < kRows);
    // A batch that is rolled back has to take its audit rows with it.
    QCOMPARE(stored.audited, int(stored.prices.size()));
    const QRegularExpression summary(QStringLiteral("^文件中共有(\\d+)条记录，成功导入(\\d+)条，导入失败(\\d+)条"));
    const QRegularExpressionMatch m = summary.match(r.out);
    QVERIFY2(m.hasMatch(), qPrintable(r.out));
    QCOMPARE(m.captured(1).toInt(), kRows);
    // The program's counts are checked against the store itself, so a row counted as imported
    // before its commit failed would show here.
    QCOMPARE(m.captured(2).toInt(), int(stored.prices.size()));
    QCOMPARE(m.captured(3).toInt(), kRows - int(stored.prices.size()));

    // More than ten lines: they are in the log beside the program.
    QFile log(QStringLiteral(WSSGQ_BINARY_DIR "/bin/log/impLog.log"));
    QVERIFY(log.open(QIODevice::ReadOnly));
    QSet<int> failed;
    // Every line must give the failed commit as its reason, also for rows that had nothing wrong
    // and merely shared the batch with row 400.
    for (const QString &line : QString::fromUtf8(log.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch f =
            QRegularExpression(QStringLiteral("^导入第(\\d+)行数据失败：提交事务失败：")).match(line);
        QVERIFY2(f.hasMatch(), qPrintable(line));
        failed.insert(f.captured(1).toInt());
    }
    QVERIFY(failed.contains(kSevenRow));
    // Comparing two truth values for difference means exactly one holds: each sheet row from 2 to
    // 2501 is either reported as failed or stored, never both and never neither.
    for (int row = 2; row < kRows + 2; ++row)
        QVERIFY2(failed.contains(row) != stored.prices.contains(row), qPrintable(QString::number(row)));
}

// Killed in the middle of an import, the store is sound, and every row a
// commit made durable is there whole with its audit row: a prefix of the
// file, at least as long as any seen before the kill.
void TestHostCli::importKilledLeavesEveryCommittedRowWhole()
{
    const QString store = m_dir.filePath(QStringLiteral("killed.db"));
    QCOMPARE(run({QStringLiteral("--db"), store, QStringLiteral("init"), QStringLiteral("--demo")}).exitCode, 0);
    // Enough rows that the import is still busy when the loop below has seen its first thousand.
    constexpr int kRows = 40000;
    const QList<QStringList> rows = quoteRows(kRows);
    const QString file = m_dir.filePath(QStringLiteral("killed.xlsx"));
    QVERIFY(writeWorkbook(file, {"账套编号", "股权代码", "行情日期", "行情价格"}, rows, 2));

    // Started directly because run() returns only after the process has ended, and this one has to
    // be killed on the way.
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), m_dir.filePath(QStringLiteral("data")));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(WSSGQ_BINARY_DIR "/bin/wssgq-host"),
            {QStringLiteral("--db"), store, QStringLiteral("import"), QStringLiteral("--category"), QStringLiteral("1106"), file});
    QVERIFY(p.waitForStarted());
    // Until a few commits have been made.
    int seen = 0;
    // Ends at a thousand committed rows or when the import is over, whichever comes first; the
    // check after it tells the two apart.
    while (p.state() == QProcess::Running && seen < 1000) {
        // A pause of 20 ms that also lets QProcess notice the end of the process, without which
        // state() would not change.
        p.waitForFinished(20);
        seen = int(storedQuotes(store).prices.size());
    }
    QVERIFY2(p.state() == QProcess::Running, "the import ended before it could be killed");
    // On Unix this is SIGKILL, which a process cannot catch, so the host gets no chance to finish
    // or roll back its open batch.
    p.kill();
    QVERIFY(p.waitForFinished());

    const StoredQuotes stored = storedQuotes(store);
    QVERIFY2(stored.error.isEmpty(), qPrintable(stored.error));
    QCOMPARE(stored.integrity, QStringLiteral("ok"));
    // More rows than seen are possible, because commits may have been made between the last look
    // and the kill. Fewer would mean a committed row was lost.
    QVERIFY(stored.prices.size() >= seen);
    QVERIFY(stored.prices.size() < kRows);
    QCOMPARE(stored.audited, int(stored.prices.size()));
    // With n rows stored, rows 2 to n + 1 must all be there, which leaves no room for a gap or a
    // later row. A missing row reads as an empty text and fails the comparison; a price written as
    // 1.000 is expected as 1.00000000.
    for (int row = 2; row < int(stored.prices.size()) + 2; ++row) {
        const double price = rows.at(row - 2).at(3).toDouble();
        QCOMPARE(stored.prices.value(row), QString::number(price, 'f', 8));
    }
}

void TestHostCli::appStartsShowsModuleWindowAndQuits_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("env");
    QTest::newRow("quitAfterStartOption") << QStringList{"--quit-after-start"} << QStringList{};
    QTest::newRow("quitAfterMsVariable") << QStringList{} << QStringList{"WSSGQ_QUIT_AFTER_MS=0"};
}

// A program that failed to quit would run into the time limit of run() and come back with -1.
void TestHostCli::appStartsShowsModuleWindowAndQuits()
{
    QFETCH(QStringList, args);
    QFETCH(QStringList, env);
    const Run r = run(QStringList{QStringLiteral("--db"), m_store} + args, env);
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
}

void TestHostCli::launchWithoutUsableDisplaySaysSoAndExits1_data()
{
    QTest::addColumn<QStringList>("env");
    // The minus removes the offscreen platform that run() sets, so Qt has to choose one itself and
    // finds neither display variable.
    QTest::newRow("no display, no platform asked") << QStringList{"-QT_QPA_PLATFORM"};
    QTest::newRow("a display nobody serves") << QStringList{"-QT_QPA_PLATFORM", "DISPLAY=:987"};
    // DISPLAY is already removed by run(), so the platform asked for has nothing to connect to.
    QTest::newRow("X11 asked without a display") << QStringList{"QT_QPA_PLATFORM=xcb"};
}

void TestHostCli::launchWithoutUsableDisplaySaysSoAndExits1()
{
    QFETCH(QStringList, env);
    const Run r = run({QStringLiteral("--db"), m_store, QStringLiteral("--quit-after-start")}, env);
    QCOMPARE(r.exitCode, 1);
    const QStringList lines = r.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Exactly one line: messages that Qt prints itself when a platform fails to load would add
    // more and must not reach the user.
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().startsWith(QStringLiteral("未找到可用的显示器")), qPrintable(r.err));
    QVERIFY2(lines.first().contains(QStringLiteral("xvfb-run")), qPrintable(r.err));
    QVERIFY2(lines.first().contains(QStringLiteral("No display found")), qPrintable(r.err));
}

void TestHostCli::brokenModuleIsNamed_data()
{
    QTest::addColumn<QString>("module");
    QTest::addColumn<QString>("errContains");
    const QString notALibrary = m_dir.filePath(QStringLiteral("garbage.so"));
    // The file is written while the rows are being built and closed before any of them runs, so
    // the host finds its full content.
    QFile f(notALibrary);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("this is not a shared library");
    f.close();
    const QString missing = m_dir.filePath(QStringLiteral("missing/libwssgq.so"));
    // A real library that loads without trouble but has no entry function, which tests the step
    // after loading.
    const QString withoutEntry = QStringLiteral(WSSGQ_BINARY_DIR "/lib/libwssgq_values.so");

    QTest::newRow("missingFile") << missing << QStringLiteral("无法加载模块库“%1”").arg(missing);
    QTest::newRow("notALibrary") << notALibrary << QStringLiteral("无法加载模块库“%1”").arg(notALibrary);
    QTest::newRow("noWssgqFunction") << withoutEntry << QStringLiteral("模块库“%1”中没有函数 Wssgq").arg(withoutEntry);
}

void TestHostCli::brokenModuleIsNamed()
{
    QFETCH(QString, module);
    QFETCH(QString, errContains);
    // run() removes WSSGQ_MODULE first and then applies this value, so the broken path reaches the
    // host.
    const Run r = run({QStringLiteral("--db"), m_store, QStringLiteral("--quit-after-start")},
                      {QStringLiteral("WSSGQ_MODULE=") + module});
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains(errContains), qPrintable(r.err));
}

void TestHostCli::screenshotShowsTheWholeWindow()
{
    const QString png = m_dir.filePath(QStringLiteral("window.png"));
    // No option to quit is given: the program has to end by itself once the picture is taken.
    const Run r = run({QStringLiteral("--db"), m_store}, {QStringLiteral("WSSGQ_SCREENSHOT=") + png});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    // A picture that is missing or unreadable loads as a null image of height 0 and fails the
    // first check.
    const QImage image(png);
    // The offscreen screen is 800 × 600: the window of 1069 × 535 keeps its
    // height and narrows towards the screen's width as far as its layout
    // lets it.
    QCOMPARE(image.height(), 535);
    QVERIFY2(image.width() >= 800 && image.width() < 1069, qPrintable(QString::number(image.width())));
}

// A file that cannot be read gives an empty array.
static QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// An SQLite file of another program (its own table, its rollback journal)
// is refused as no store before anything is written to it: not its journal
// mode, not a table.
void TestHostCli::anotherProgramsDatabaseIsLeftAsItWas_data()
{
    QTest::addColumn<QStringList>("command");
    QTest::newRow("call") << QStringList{"call", "Get_Ztz"};
    QTest::newRow("history") << QStringList{"history"};
    QTest::newRow("app") << QStringList{"--quit-after-start"};
}

// The message is the same as for a missing file, so someone who names the wrong database is told
// that there is no store there.
void TestHostCli::anotherProgramsDatabaseIsLeftAsItWas()
{
    QFETCH(QStringList, command);
    const QString path = m_dir.filePath(QStringLiteral("foreign/%1.sqlite").arg(QTest::currentDataTag()));
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    {
        // The block and removeDatabase() end this connection before the bytes are read, so the
        // file is complete and nobody else has it open when the host starts.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("foreign"));
        db.setDatabaseName(path);
        QVERIFY2(db.open(), qPrintable(db.lastError().text()));
        QSqlQuery q(db);
        QVERIFY2(q.exec(QStringLiteral("CREATE TABLE notes (id INTEGER PRIMARY KEY, text TEXT)"))
                     && q.exec(QStringLiteral("INSERT INTO notes (text) VALUES ('keep me')")),
                 qPrintable(q.lastError().text()));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("foreign"));
    const QByteArray before = fileBytes(path);
    const Run r = run(QStringList{QStringLiteral("--db"), path} + command);
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.err, QStringLiteral("数据库“%1”不存在，请先运行 init\n").arg(path));
    QCOMPARE(fileBytes(path), before);
    // The pattern also matches names that begin with the file's own, such as the -journal, -wal
    // and -shm files SQLite puts beside a database; none may be left.
    QCOMPARE(QDir(QFileInfo(path).absolutePath()).entryList({QFileInfo(path).fileName() + QLatin1Char('*')}, QDir::Files),
             QStringList{QFileInfo(path).fileName()});
}

// A store on a medium it cannot be written to (the file and its folder
// read-only) is read and listed; a change is refused in the store's words
// (as root, whom no file mode stops, the change is not tried: the store's
// own test opens a store read-only for that).
void TestHostCli::aReadOnlyStoreIsReadAndRefusesChanges()
{
    const QString folder = m_dir.filePath(QStringLiteral("readonly"));
    const QString path = folder + QStringLiteral("/store.db");
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(QFile::copy(m_store, path));
    const QByteArray before = fileBytes(path);
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    // The folder keeps its execute right, without which the file could not be reached, but loses
    // the write right, so SQLite can create no files beside the store.
    QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup));
    // Runs however the test ends, also when a failed check returns early. Without the folder's
    // write right the temporary directory could not be removed at the end.
    const auto restore = qScopeGuard([&] {
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    });
    Run r = run({QStringLiteral("--db"), path, QStringLiteral("call"), QStringLiteral("Get_Ztz")});
    QCOMPARE(r.err, QString());
    QCOMPARE(r.exitCode, 0);
    QVERIFY(r.out.contains(QStringLiteral("9001")));
    r = run({QStringLiteral("--db"), path, QStringLiteral("history")});
    QCOMPARE(r.err, QString());
    QCOMPARE(r.exitCode, 0);
    if (::geteuid() != 0) {
        // Fetching a new number changes the store, although the method's name sounds like a query,
        // so it serves as the refused change.
        r = run({QStringLiteral("--db"), path, QStringLiteral("call"), QStringLiteral("Data_Tgqxx_Get_NewID")});
        QCOMPARE(r.err, QStringLiteral("数据库是只读的\n"));
        QCOMPARE(r.exitCode, 1);
    }
    // Neither the reads nor the refused change may alter a byte or leave a second file in the
    // folder.
    QCOMPARE(fileBytes(path), before);
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("store.db")});
}

// The test itself shows nothing and needs no display; only the host it starts is a GUI program.
QTEST_GUILESS_MAIN(TestHostCli)
#include "tst_hostcli.moc"
