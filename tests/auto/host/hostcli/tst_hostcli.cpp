#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// Runs the built wssgq-host as a process on a temporary store, with the
// user's folders moved into the temporary directory.
class TestHostCli : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void callsAnswerOnDemoStore_data();
    void callsAnswerOnDemoStore();
    void initIsRepeatable();
    void traceWritesOneLinePerCall();
    void defaultStoreIsCreatedWithDemoData();
    void appStartsShowsModuleWindowAndQuits_data();
    void appStartsShowsModuleWindowAndQuits();
    void launchWithoutUsableDisplaySaysSoAndExits1_data();
    void launchWithoutUsableDisplaySaysSoAndExits1();
    void brokenModuleIsNamed_data();
    void brokenModuleIsNamed();
    void screenshotShowsTheWholeWindow();

private:
    struct Run
    {
        int exitCode = -1;
        QString out;
        QString err;
    };
    Run run(const QStringList &args, const QStringList &extraEnv = {});

    QTemporaryDir m_dir;
    QString m_store;
};

TestHostCli::Run TestHostCli::run(const QStringList &args, const QStringList &extraEnv)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("WSSGQ_MODULE"));
    env.remove(QStringLiteral("WSSGQ_QUIT_AFTER_MS"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), m_dir.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.path());
    // "NAME=value" sets a variable, "-NAME" removes it.
    for (const QString &kv : extraEnv) {
        if (kv.startsWith(QLatin1Char('-')))
            env.remove(kv.mid(1));
        else
            env.insert(kv.section(QLatin1Char('='), 0, 0), kv.section(QLatin1Char('='), 1));
    }
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(WSSGQ_BINARY_DIR "/bin/wssgq-host"), args);
    Run r;
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit) {
        r.err = QStringLiteral("did not finish: ") + p.errorString();
        return r;
    }
    r.exitCode = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

void TestHostCli::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_store = m_dir.filePath(QStringLiteral("store.db"));
    const Run r = run({QStringLiteral("--db"), m_store, QStringLiteral("init"), QStringLiteral("--demo")});
    QCOMPARE(r.err, QString());
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.out.contains(QStringLiteral("演示数据已写入")), qPrintable(r.out));
}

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
    QTest::newRow("emptyStoreName") << QStringList{"--db=", "call", "Get_Ztz"} << 2 << "" << "--db";
    QTest::newRow("callWithoutMethod") << QStringList{"call"} << 2 << "" << "用法：";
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
    if (errContains.isEmpty())
        QCOMPARE(r.err, QString());
    else
        QVERIFY2(r.err.contains(errContains), qPrintable(r.err));
}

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
    const QString params = QStringLiteral("<Param FundID=\"1000\"\n\tParam=\"JYQS_SFHSTZLX\"/>");
    Run r = run({QStringLiteral("--db"), m_store, QStringLiteral("--trace"), trace, QStringLiteral("call"),
                 QStringLiteral("Get_SysParam"), params});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, QStringLiteral("1\n"));
    r = run({QStringLiteral("--db"), m_store, QStringLiteral("--trace"), trace, QStringLiteral("call"), QStringLiteral("Nope"),
             QStringLiteral("<p a=\"C:\\dir\"/>")});
    QCOMPARE(r.exitCode, 1);

    QFile f(trace);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    QCOMPARE(text, QStringLiteral("Get_SysParam\t<Param FundID=\"1000\"\\n\\tParam=\"JYQS_SFHSTZLX\"/>\t0\n"
                                  "Nope\t<p a=\"C:\\\\dir\"/>\t-1\n"));
}

void TestHostCli::defaultStoreIsCreatedWithDemoData()
{
    const QString path = m_dir.filePath(QStringLiteral("data/wssgq/wssgq-host/wssgq.db"));
    QVERIFY(!QFile::exists(path));
    const Run r = run({QStringLiteral("call"), QStringLiteral("Get_SysParam"),
                       QStringLiteral("<Param FundID=\"2001\" Param=\"JCSZ_WSSGQSFFH\"/>")});
    QCOMPARE(r.err, QString());
    QCOMPARE(r.out, QStringLiteral("1\n"));
    QVERIFY(QFile::exists(path));
}

void TestHostCli::appStartsShowsModuleWindowAndQuits_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("env");
    QTest::newRow("quitAfterStartOption") << QStringList{"--quit-after-start"} << QStringList{};
    QTest::newRow("quitAfterMsVariable") << QStringList{} << QStringList{"WSSGQ_QUIT_AFTER_MS=0"};
}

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
    QTest::newRow("no display, no platform asked") << QStringList{"-QT_QPA_PLATFORM"};
    QTest::newRow("a display nobody serves") << QStringList{"-QT_QPA_PLATFORM", "DISPLAY=:987"};
    QTest::newRow("X11 asked without a display") << QStringList{"QT_QPA_PLATFORM=xcb"};
}

void TestHostCli::launchWithoutUsableDisplaySaysSoAndExits1()
{
    QFETCH(QStringList, env);
    const Run r = run({QStringLiteral("--db"), m_store, QStringLiteral("--quit-after-start")}, env);
    QCOMPARE(r.exitCode, 1);
    const QStringList lines = r.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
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
    QFile f(notALibrary);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("this is not a shared library");
    f.close();
    const QString missing = m_dir.filePath(QStringLiteral("missing/libwssgq.so"));
    const QString withoutEntry = QStringLiteral(WSSGQ_BINARY_DIR "/lib/libwssgq_values.so");

    QTest::newRow("missingFile") << missing << QStringLiteral("无法加载模块库“%1”").arg(missing);
    QTest::newRow("notALibrary") << notALibrary << QStringLiteral("无法加载模块库“%1”").arg(notALibrary);
    QTest::newRow("noWssgqFunction") << withoutEntry << QStringLiteral("模块库“%1”中没有函数 Wssgq").arg(withoutEntry);
}

void TestHostCli::brokenModuleIsNamed()
{
    QFETCH(QString, module);
    QFETCH(QString, errContains);
    const Run r = run({QStringLiteral("--db"), m_store, QStringLiteral("--quit-after-start")},
                      {QStringLiteral("WSSGQ_MODULE=") + module});
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains(errContains), qPrintable(r.err));
}

void TestHostCli::screenshotShowsTheWholeWindow()
{
    const QString png = m_dir.filePath(QStringLiteral("window.png"));
    const Run r = run({QStringLiteral("--db"), m_store}, {QStringLiteral("WSSGQ_SCREENSHOT=") + png});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    const QImage image(png);
    QCOMPARE(image.size(), QSize(1069, 535));
}

QTEST_GUILESS_MAIN(TestHostCli)
#include "tst_hostcli.moc"
