#include "businessstore.h"
#include "recordset.h"

#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

// Every data-driven case runs on SQLite (a temp file) and on PostgreSQL
// (WSSGQ_TEST_PG_URL, or a throwaway cluster started here). When the server
// cannot be reached the PostgreSQL rows fail.
class TestBusinessStore : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void migrationsAndDemoDataAreIdempotent_data() { addBackendRows(); }
    void migrationsAndDemoDataAreIdempotent();
    void methodsAnswerDemoData_data();
    void methodsAnswerDemoData();
    void recordsetFieldsHaveDeclaredTypes_data() { addBackendRows(); }
    void recordsetFieldsHaveDeclaredTypes();
    void failuresGiveTheirErrorText_data();
    void failuresGiveTheirErrorText();
    void databaseDateIsServerClock_data() { addBackendRows(); }
    void databaseDateIsServerClock();
    void specialCharactersRoundTrip_data() { addBackendRows(); }
    void specialCharactersRoundTrip();
    void severalStoresOpenAtOnce();
    void unopenableStoreIsNamedWithoutPassword_data();
    void unopenableStoreIsNamedWithoutPassword();

private:
    void addBackendRows();
    std::unique_ptr<BusinessStore> freshStore(const QString &backend, bool demo, QString *error);
    bool resetPostgres(QString *error);

    QTemporaryDir m_dir;
    QTemporaryDir m_clusterDir;
    QString m_pgUrl;
    QString m_pgError;
    bool m_startedCluster = false;
    int m_fileCounter = 0;
};

static QString pgClusterScript()
{
    return QStringLiteral(WSSGQ_SOURCE_DIR "/scripts/pg-cluster.sh");
}

void TestBusinessStore::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_pgUrl = qEnvironmentVariable("WSSGQ_TEST_PG_URL");
    if (!m_pgUrl.isEmpty())
        return;
    QProcess p;
    p.start(QStringLiteral("sh"), {pgClusterScript(), QStringLiteral("start"), m_clusterDir.path()});
    if (!p.waitForFinished(180000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        m_pgError = QStringLiteral("pg-cluster.sh start failed: ") + QString::fromUtf8(p.readAllStandardError());
        return;
    }
    m_startedCluster = true;
    m_pgUrl = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

void TestBusinessStore::cleanupTestCase()
{
    if (!m_startedCluster)
        return;
    QProcess p;
    p.start(QStringLiteral("sh"), {pgClusterScript(), QStringLiteral("stop"), m_clusterDir.path()});
    p.waitForFinished(120000);
}

void TestBusinessStore::addBackendRows()
{
    QTest::addColumn<QString>("backend");
    QTest::newRow("sqlite") << QStringLiteral("sqlite");
    QTest::newRow("postgres") << QStringLiteral("postgres");
}

// Drops the store's tables so a PostgreSQL case starts from an empty database.
bool TestBusinessStore::resetPostgres(QString *error)
{
    const QUrl url(m_pgUrl);
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("reset"));
        db.setHostName(url.host());
        db.setPort(url.port(5432));
        db.setDatabaseName(url.path().mid(1));
        db.setUserName(url.userName());
        db.setPassword(url.password());
        if (db.open()) {
            QSqlQuery q(db);
            ok = q.exec(QStringLiteral("SET client_min_messages TO WARNING"));
            for (const char *t : {"t_gqhq", "user_rights", "book_group_members", "books", "users", "sys_params",
                                  "dictionaries", "currencies", "industries", "pay_frequencies", "schema_version"})
                ok = ok && q.exec(QStringLiteral("DROP TABLE IF EXISTS %1 CASCADE").arg(QLatin1String(t)));
        }
        if (!ok && error)
            *error = QStringLiteral("cannot reset ") + url.toString(QUrl::RemovePassword) + QStringLiteral(": ")
                + db.lastError().text();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("reset"));
    return ok;
}

std::unique_ptr<BusinessStore> TestBusinessStore::freshStore(const QString &backend, bool demo, QString *error)
{
    QString location;
    if (backend == QLatin1String("postgres")) {
        if (m_pgUrl.isEmpty()) {
            *error = QStringLiteral("PostgreSQL not reachable: ") + m_pgError;
            return nullptr;
        }
        if (!resetPostgres(error))
            return nullptr;
        location = m_pgUrl;
    } else {
        location = m_dir.filePath(QStringLiteral("store%1.db").arg(++m_fileCounter));
    }
    auto store = BusinessStore::open(location, error);
    if (!store || !store->migrate(error) || (demo && !store->writeDemoData(error)))
        return nullptr;
    return store;
}

// Rows as "a|b;c|d" for compact comparison.
static QString rowsText(const QString &xml)
{
    const RecordsetPtr rs = recordsetFromXml(xml);
    if (!rs)
        return QStringLiteral("<not a recordset>");
    QStringList rows;
    for (rs->moveFirst(); !rs->eof(); rs->moveNext()) {
        QStringList cells;
        for (int i = 0; i < rs->fieldCount(); ++i)
            cells << rs->value(i).toString();
        rows << cells.join(QLatin1Char('|'));
    }
    return rows.join(QLatin1Char(';'));
}

void TestBusinessStore::migrationsAndDemoDataAreIdempotent()
{
    QFETCH(QString, backend);
    QString error;
    auto store = freshStore(backend, true, &error);
    QVERIFY2(store, qPrintable(error));
    const int version = store->schemaVersion();
    QVERIFY(version >= 2);
    QVERIFY2(store->migrate(&error), qPrintable(error));
    QVERIFY2(store->writeDemoData(&error), qPrintable(error));
    QCOMPARE(store->schemaVersion(), version);

    QString result;
    QCOMPARE(store->call(1, QStringLiteral("Get_Dictionary"), QStringLiteral("<Param name=\"用户列表\"/>"), result, error), 0);
    QCOMPARE(rowsText(result), QStringLiteral("1|制单员;2|复核员;3|查询员"));
    QCOMPARE(store->call(1, QStringLiteral("Get_Ztz"), QString(), result, error), 0);
    QCOMPARE(rowsText(result), QStringLiteral("9001|测试账套组"));

    // Demo data never overwrites what the store holds.
    QVERIFY2(store->setSysParam(0, QStringLiteral("JCSZ_WSSGQSFFH"), QStringLiteral("0"), &error), qPrintable(error));
    QVERIFY2(store->writeDemoData(&error), qPrintable(error));
    QCOMPARE(store->call(1, QStringLiteral("Get_SysParam"),
                         QStringLiteral("<Param FundID=\"0\" Param=\"JCSZ_WSSGQSFFH\"/>"), result, error), 0);
    QCOMPARE(result, QStringLiteral("0"));
}

void TestBusinessStore::methodsAnswerDemoData_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<int>("user");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("params");
    QTest::addColumn<QString>("expected"); // value text, or rows as "a|b;c|d" for recordsets
    QTest::addColumn<bool>("isRecordset");

    const QString books1 = QStringLiteral("1000|测试账套一|3;1002|无权限账套|0;2001|测试|3");
    struct Case
    {
        const char *name;
        int user;
        const char *method;
        const char *params;
        QString expected;
        bool recordset;
    };
    const Case cases[] = {
        {"sysParamOfTheBook", 1, "Get_SysParam", "<Param FundID=\"2001\" Param=\"JYQS_SFHSTZLX\"/>", "2", false},
        {"sysParamFallsBackToFund0", 1, "Get_SysParam", "<Param FundID=\"1000\" Param=\"JCSZ_WSSGQSFFH\"/>", "1", false},
        {"sysParamNamesAndAttributesIgnoreCase", 1, "get_sysparam", "<param fundid=\" 1000 \" PARAM=\"jyqs_sfhstzlx\"/>", "1", false},
        {"bookGroups", 1, "Get_Ztz", "", "9001|测试账套组", true},
        {"userBooksOfMaker", 1, "Get_UserBooks", "<Param type=\"用户账套\"/>", books1, true},
        {"userBooksOfChecker", 2, "Get_UserBooks", "<Param type=\"用户账套\"/>",
         "1000|测试账套一|7;1002|无权限账套|0;2001|测试|7", true},
        {"userBooksOfViewerHaveNoRights", 3, "Get_UserBooks", "<Param type=\"用户账套\"/>",
         "1000|测试账套一|0;1002|无权限账套|0;2001|测试|0", true},
        {"fundBooksAsUserBooks", 1, "Get_UserBooks", "<Param type=\"基金账套\"/>", books1, true},
        {"dictionaryOfBooksHasPlainNames", 1, "Get_Dictionary", "<Param name=\"管理账套\"/>",
         "1000|测试账套一;1002|无权限账套;2001|测试", true},
        {"dictionaryOfUsers", 1, "Get_Dictionary", "<Param name=\"用户列表\"/>", "1|制单员;2|复核员;3|查询员", true},
        {"dictionaryOfPaymentFrequencies", 1, "Get_Dictionary", "<Param name=\"债券付息方式\"/>",
         "0|到期付息;1|按年付息;2|半年付息;3|按季付息;4|按月付息", true},
        {"unknownDictionaryIsEmpty", 1, "Get_Dictionary", "<Param name=\"没有这个字典\"/>", "", true},
        {"currencies", 1, "Get_Hqbzxx", "", "CNY|CNY_人民币;HKD|HKD_港币;USD|USD_美元", true},
        {"industries", 1, "Get_Hqfxfhyxx", "",
         "A01|A01_农业;A04|A04_渔业;C13|C13_农副食品加工业;J66|J66_货币金融服务;K70|K70_房地产业", true},
    };
    for (const char *backend : {"sqlite", "postgres"})
        for (const Case &c : cases)
            QTest::addRow("%s_%s", backend, c.name)
                << QString::fromLatin1(backend) << c.user << QString::fromUtf8(c.method) << QString::fromUtf8(c.params)
                << c.expected << c.recordset;
}

void TestBusinessStore::methodsAnswerDemoData()
{
    QFETCH(QString, backend);
    QFETCH(int, user);
    QFETCH(QString, method);
    QFETCH(QString, params);
    QFETCH(QString, expected);
    QFETCH(bool, isRecordset);
    QString error;
    auto store = freshStore(backend, true, &error);
    QVERIFY2(store, qPrintable(error));
    QString result;
    const int rc = store->call(user, method, params, result, error);
    QCOMPARE(error, QString());
    QVERIFY(rc >= 0);
    QCOMPARE(isRecordset ? rowsText(result) : result, expected);
}

void TestBusinessStore::recordsetFieldsHaveDeclaredTypes()
{
    QFETCH(QString, backend);
    QString error;
    auto store = freshStore(backend, true, &error);
    QVERIFY2(store, qPrintable(error));
    QString result;
    QCOMPARE(store->call(1, QStringLiteral("Get_UserBooks"), QStringLiteral("<Param type=\"用户账套\"/>"), result, error), 0);
    const RecordsetPtr rs = recordsetFromXml(result);
    QVERIFY(rs);
    QCOMPARE(rs->fieldCount(), 3);
    QCOMPARE(rs->fieldDef(0).name, QStringLiteral("l_id"));
    QCOMPARE(rs->fieldDef(0).type, int(ftInteger));
    QCOMPARE(rs->fieldDef(1).name, QStringLiteral("vc_name"));
    QCOMPARE(rs->fieldDef(1).type, int(ftVarWChar));
    QCOMPARE(rs->fieldDef(2).type, int(ftInteger));
    rs->moveFirst();
    QCOMPARE(rs->value(0).type(), Variant::Int);

    QCOMPARE(store->call(1, QStringLiteral("Get_Dictionary"), QStringLiteral("<Param name=\"用户账套\"/>"), result, error), 0);
    const RecordsetPtr dict = recordsetFromXml(result);
    QVERIFY(dict);
    QCOMPARE(dict->fieldDef(0).name, QStringLiteral("vc_code"));
    QCOMPARE(dict->fieldDef(0).type, int(ftVarWChar));
    dict->moveFirst();
    QCOMPARE(dict->value(0).type(), Variant::String);
}

void TestBusinessStore::failuresGiveTheirErrorText_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("params");
    QTest::addColumn<QString>("expectedError");
    QTest::addColumn<bool>("exact"); // else a prefix

    struct Case
    {
        const char *name;
        const char *method;
        const char *params;
        const char *error;
        bool exact;
    };
    const Case cases[] = {
        {"missingParameterHasEmptyError", "Get_SysParam", "<Param FundID=\"1000\" Param=\"NO_SUCH_PARAM\"/>", "", true},
        {"nonNumberAttributeIsNamed", "Get_SysParam", "<Param FundID=\"abc\" Param=\"JCSZ_WSSGQSFFH\"/>",
         "参数FundID不是有效的整数：abc", true},
        {"numberWithInjectionIsRejected", "Get_SysParam", "<Param FundID=\"0 OR 1=1\" Param=\"X\"/>",
         "参数FundID不是有效的整数：0 OR 1=1", true},
        {"numberOutOfRange", "Get_SysParam", "<Param FundID=\"99999999999\" Param=\"X\"/>",
         "参数FundID不是有效的整数：99999999999", true},
        {"missingAttributeIsNamed", "Get_SysParam", "<Param FundID=\"0\"/>", "缺少参数Param", true},
        {"unknownMethod", "Nope", "", "未知的业务方法：Nope", true},
        {"paramsNotXml", "Get_SysParam", "FundID=0", "参数文档不是有效的XML：", false},
        {"paramsBrokenXml", "Get_Dictionary", "<Param name=\"a>", "参数文档不是有效的XML：", false},
    };
    for (const char *backend : {"sqlite", "postgres"})
        for (const Case &c : cases)
            QTest::addRow("%s_%s", backend, c.name) << QString::fromLatin1(backend) << QString::fromUtf8(c.method)
                                                    << QString::fromUtf8(c.params) << QString::fromUtf8(c.error) << c.exact;
}

void TestBusinessStore::failuresGiveTheirErrorText()
{
    QFETCH(QString, backend);
    QFETCH(QString, method);
    QFETCH(QString, params);
    QFETCH(QString, expectedError);
    QFETCH(bool, exact);
    QString error;
    auto store = freshStore(backend, true, &error);
    QVERIFY2(store, qPrintable(error));
    QString result = QStringLiteral("stale");
    QCOMPARE(store->call(1, method, params, result, error), -1);
    QCOMPARE(result, QString());
    if (exact)
        QCOMPARE(error, expectedError);
    else
        QVERIFY2(error.startsWith(expectedError) && error.size() > expectedError.size(), qPrintable(error));
}

void TestBusinessStore::databaseDateIsServerClock()
{
    QFETCH(QString, backend);
    QString error;
    auto store = freshStore(backend, false, &error);
    QVERIFY2(store, qPrintable(error));
    QString result;
    QCOMPARE(store->call(1, QStringLiteral("Get_DatabaseDate"), QString(), result, error), 0);
    QVERIFY2(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d$")).match(result).hasMatch(),
             qPrintable(result));
    const QDateTime server = QDateTime::fromString(result, Qt::ISODate);
    QVERIFY(qAbs(server.secsTo(QDateTime::currentDateTime())) < 24 * 3600);
}

void TestBusinessStore::specialCharactersRoundTrip()
{
    QFETCH(QString, backend);
    QString error;
    auto store = freshStore(backend, false, &error);
    QVERIFY2(store, qPrintable(error));
    const QString name = QStringLiteral("参数'\"&<>");
    const QString value = QStringLiteral("值 ' \" & < > 人民币'); DROP TABLE users; --");
    QVERIFY2(store->setSysParam(7, name, value, &error), qPrintable(error));
    QString result;
    QCOMPARE(store->call(1, QStringLiteral("Get_SysParam"),
                         QStringLiteral("<Param FundID=\"7\" Param=\"参数&apos;&quot;&amp;&lt;&gt;\"/>"), result, error),
             0);
    QCOMPARE(result, value);

    QVERIFY2(store->setDictionaryItem(QStringLiteral("测试'字典"), QStringLiteral("a&'\"<"), value, &error),
             qPrintable(error));
    QCOMPARE(store->call(1, QStringLiteral("Get_Dictionary"), QStringLiteral("<Param name=\"测试&apos;字典\"/>"), result, error), 0);
    const RecordsetPtr rs = recordsetFromXml(result);
    QVERIFY(rs);
    QCOMPARE(rs->recordCount(), 1);
    rs->moveFirst();
    QCOMPARE(rs->value(QStringLiteral("vc_code")).toString(), QStringLiteral("a&'\"<"));
    QCOMPARE(rs->value(QStringLiteral("vc_name")).toString(), value);
    // The users table is still there.
    QCOMPARE(store->call(1, QStringLiteral("Get_Dictionary"), QStringLiteral("<Param name=\"用户列表\"/>"), result, error), 0);
}

void TestBusinessStore::severalStoresOpenAtOnce()
{
    QString error;
    const QString path = m_dir.filePath(QStringLiteral("shared.db"));
    auto a = BusinessStore::open(path, &error);
    QVERIFY2(a, qPrintable(error));
    QVERIFY2(a->migrate(&error) && a->writeDemoData(&error), qPrintable(error));
    auto b = BusinessStore::open(path, &error);
    QVERIFY2(b, qPrintable(error));
    QVERIFY2(b->setSysParam(1000, QStringLiteral("JCSZ_WSSGQJSMS"), QStringLiteral("2"), &error), qPrintable(error));
    QString result;
    QCOMPARE(a->call(1, QStringLiteral("Get_SysParam"), QStringLiteral("<Param FundID=\"1000\" Param=\"JCSZ_WSSGQJSMS\"/>"),
                     result, error), 0);
    QCOMPARE(result, QStringLiteral("2"));
    b.reset();
    QCOMPARE(a->call(1, QStringLiteral("Get_Ztz"), QString(), result, error), 0);
}

void TestBusinessStore::unopenableStoreIsNamedWithoutPassword_data()
{
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("named");
    QTest::newRow("sqliteInMissingFolder") << QStringLiteral("/nonexistent-wssgq-folder/sub/store.db")
                                           << QStringLiteral("/nonexistent-wssgq-folder/sub/store.db");
    QTest::newRow("sqliteFolder") << QStringLiteral("/tmp") << QStringLiteral("/tmp");
    QTest::newRow("postgresUnreachable") << QStringLiteral("postgresql://someone:s3cr3tPw@127.0.0.1:1/nodb")
                                         << QStringLiteral("postgresql://someone@127.0.0.1:1/nodb");
    QTest::newRow("postgresWithoutDatabase") << QStringLiteral("postgresql://someone:s3cr3tPw@127.0.0.1:1")
                                             << QStringLiteral("postgresql://someone@127.0.0.1:1");
}

void TestBusinessStore::unopenableStoreIsNamedWithoutPassword()
{
    QFETCH(QString, location);
    QFETCH(QString, named);
    QString error;
    auto store = BusinessStore::open(location, &error);
    QVERIFY(!store);
    QVERIFY2(error.startsWith(QStringLiteral("无法打开数据库“%1”：").arg(named)), qPrintable(error));
    QVERIFY2(!error.contains(QStringLiteral("s3cr3tPw")), qPrintable(error));
}

QTEST_GUILESS_MAIN(TestBusinessStore)
#include "tst_businessstore.moc"
