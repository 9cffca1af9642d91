#include "../common/storetestenv.h"
#include <recordset/recordset.h>
#include <store/businessstore.h>

#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QThread>
#include <QUrl>

#include <atomic>

// Every data-driven case runs on SQLite and on PostgreSQL (StoreTestEnv).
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
    void sysParamPrefersTheFundsOwnValue_data() { addBackendRows(); }
    void sysParamPrefersTheFundsOwnValue();
    void longValuesAreQuotedByAShortPrefix_data();
    void longValuesAreQuotedByAShortPrefix();
    void lockHeldElsewhereIsRefusedInTheStoresWords_data() { addBackendRows(); }
    void lockHeldElsewhereIsRefusedInTheStoresWords();
    void batchCallsLastOnlyWithTheirCommit_data() { addBackendRows(); }
    void batchCallsLastOnlyWithTheirCommit();
    void aWaitingChangeGetsInBetweenTwoBatches();
    void demoQuotesLieOnTheDayTheStoreIsMade_data() { addBackendRows(); }
    void demoQuotesLieOnTheDayTheStoreIsMade();
    void severalStoresOpenAtOnce();
    void aRecordOutOfSightIsViewedAsAnUnknownNumber_data();
    void aRecordOutOfSightIsViewedAsAnUnknownNumber();
    void aStoreOnReadOnlyMediaIsReadAndRefusesChanges();
    void aLostConnectionComesBack();
    void unopenableStoreIsNamedWithoutPassword_data();
    void unopenableStoreIsNamedWithoutPassword();

private:
    static void addBackendRows() { StoreTestEnv::addBackendRows(); }
    std::unique_ptr<BusinessStore> freshStore(const QString &backend, bool demo, QString *error);

    StoreTestEnv m_env;
};

namespace {
// The demo books' names.
const QString kFund1 = QStringLiteral("远航稳健增长一号私募投资基金");
const QString kFund2 = QStringLiteral("远航价值精选二号私募投资基金");
const QString kFund3 = QStringLiteral("远航产业并购三号私募投资基金");
const QString kGroup = QStringLiteral("远航私募产品组");
} // namespace

void TestBusinessStore::initTestCase()
{
    m_env.start();
}

void TestBusinessStore::cleanupTestCase()
{
    m_env.stop();
}

std::unique_ptr<BusinessStore> TestBusinessStore::freshStore(const QString &backend, bool demo, QString *error)
{
    return m_env.freshStore(backend, demo, error);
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
    QCOMPARE(rowsText(result), "9001|" + kGroup);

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

    // Then the public entry and every group, with the mask the store applies there.
    const QString books1 = "1000|" + kFund1 + "|3|1;2001|" + kFund2 + "|3|1;0|<公共>|3|0;9001|" + kGroup + "|3|2";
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
        {"bookGroups", 1, "Get_Ztz", "", "9001|" + kGroup, true},
        {"userBooksOfMaker", 1, "Get_UserBooks", "<Param type=\"用户账套\"/>", books1, true},
        {"userBooksOfChecker", 2, "Get_UserBooks", "<Param type=\"用户账套\"/>",
         "1000|" + kFund1 + "|7|1;2001|" + kFund2 + "|7|1;0|<公共>|7|0;9001|" + kGroup + "|7|2", true},
        // No rights row on the group: the store refuses every change there, and says so.
        {"viewOnlyUserHasHisBooksWithNoRights", 3, "Get_UserBooks", "<Param type=\"用户账套\"/>",
         "1000|" + kFund1 + "|0|1;0|<公共>|0|0;9001|" + kGroup + "|0|2", true},
        {"userDictionaryOfBooksHasOnlyTheUsersBooks", 3, "Get_Dictionary", "<Param name=\"用户账套\"/>",
         "1000|" + kFund1, true},
        {"fundBooksAsUserBooks", 1, "Get_UserBooks", "<Param type=\"基金账套\"/>", books1, true},
        {"dictionaryOfBooksHasPlainNames", 1, "Get_Dictionary", "<Param name=\"管理账套\"/>",
         "1000|" + kFund1 + ";1002|" + kFund3 + ";2001|" + kFund2, true},
        {"dictionaryOfUsers", 1, "Get_Dictionary", "<Param name=\"用户列表\"/>", "1|制单员;2|复核员;3|查询员", true},
        {"dictionaryOfPaymentFrequencies", 1, "Get_Dictionary", "<Param name=\"债券付息方式\"/>",
         "1|到期付息;2|按年付息;3|半年付息;4|按季付息;5|按月付息", true},
        // Numbers come from one sequence that continues after the demo's own (1 to 5).
        {"newRecordNumber", 1, "Data_Tgqxx_Get_NewID", "", "12", false},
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
    QCOMPARE(rs->fieldCount(), 4);
    QCOMPARE(rs->fieldDef(0).name, QStringLiteral("l_id"));
    QCOMPARE(rs->fieldDef(0).type, int(ftInteger));
    QCOMPARE(rs->fieldDef(1).name, QStringLiteral("vc_name"));
    QCOMPARE(rs->fieldDef(1).type, int(ftVarWChar));
    QCOMPARE(rs->fieldDef(2).type, int(ftInteger));
    QCOMPARE(rs->fieldDef(3).name, QStringLiteral("l_kind"));
    QCOMPARE(rs->fieldDef(3).type, int(ftInteger));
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
        {"paramsBrokenXml", "Get_Dictionary", "<Param name=\"a>", "参数文档格式不正确：第1行第", false},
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

// Fund 0 is the fallback, whatever the order of the fund numbers.
void TestBusinessStore::sysParamPrefersTheFundsOwnValue()
{
    QFETCH(QString, backend);
    QString error;
    auto store = freshStore(backend, true, &error);
    QVERIFY2(store, qPrintable(error));
    QVERIFY2(store->setSysParam(-1, QStringLiteral("JCSZ_WSSGQSFFH"), QStringLiteral("9"), &error), qPrintable(error));
    QString result;
    QCOMPARE(store->call(1, QStringLiteral("Get_SysParam"), QStringLiteral("<Param FundID=\"-1\" Param=\"JCSZ_WSSGQSFFH\"/>"),
                         result, error), 0);
    QCOMPARE(result, QStringLiteral("9"));
    QCOMPARE(store->call(1, QStringLiteral("Get_SysParam"), QStringLiteral("<Param FundID=\"1000\" Param=\"JCSZ_WSSGQSFFH\"/>"),
                         result, error), 0);
    QCOMPARE(result, QStringLiteral("1"));
}

void TestBusinessStore::longValuesAreQuotedByAShortPrefix_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("params");
    QTest::addColumn<QString>("expectedError");

    const QString huge(120 * 1024, QLatin1Char('7'));
    const QString prefix = huge.left(32) + QStringLiteral("…");
    struct Case
    {
        const char *name;
        QString method;
        QString params;
        QString error;
    };
    const Case cases[] = {
        {"integerAttribute", "Get_SysParam", "<Param FundID=\"x" + huge + "\" Param=\"A\"/>",
         "参数FundID不是有效的整数：x" + huge.left(31) + "…"},
        {"textLongerThanItsColumn", "Gqhq_Add",
         "<param  ztbh = \"1000\" zqdm=\"" + huge + "\" hqrq=\"20191231\" hqjg=\"1\" Verify=\"1\"/>",
         "参数zqdm超过20个字符：" + prefix},
        {"decimal", "Gqhq_Add", "<param  ztbh = \"1000\" zqdm=\"GQ0001\" hqrq=\"20191231\" hqjg=\"" + huge + "\" Verify=\"1\"/>",
         "参数hqjg不是有效的数值（最多16位整数、8位小数）：" + prefix},
        {"date", "Gqhq_View", "<Param ztbh=\"1000\" hqrq=\"" + huge + "\" zqdm=\"GQ0001\" Action=\"View\" Verify=\"1\"/>",
         "参数hqrq不是有效的日期：" + prefix},
        // Too long for the database's own pattern matching: refused in the store's words.
        {"listFilter", "Gqhq_list", "<param ztbh=\"1000\" begin=\"\" end=\"\" gqdm=\"\" gqmc=\"" + huge + "\"/>",
         "参数gqmc超过200个字符：" + prefix},
        {"bookCode", "Gqhq_list", "<param ztbh=\"1000,x" + huge + "\"/>", "参数ztbh不是有效的账套代码：x" + huge.left(31) + "…"},
        {"methodName", "Gqhq_" + huge, "", "未知的业务方法：Gqhq_" + huge.left(27) + "…"},
    };
    for (const char *backend : {"sqlite", "postgres"})
        for (const Case &c : cases)
            QTest::addRow("%s_%s", backend, c.name) << QString::fromLatin1(backend) << c.method << c.params << c.error;
}

void TestBusinessStore::longValuesAreQuotedByAShortPrefix()
{
    QFETCH(QString, backend);
    QFETCH(QString, method);
    QFETCH(QString, params);
    QFETCH(QString, expectedError);
    QString error;
    auto store = freshStore(backend, true, &error);
    QVERIFY2(store, qPrintable(error));
    QString result;
    QCOMPARE(store->call(1, method, params, result, error), -1);
    QCOMPARE(error, expectedError);
}

// Another connection holds the record (SQLite: the write lock; PostgreSQL:
// the row): the change waits the store's lock timeout, then is refused in
// the store's words and changes nothing.
void TestBusinessStore::lockHeldElsewhereIsRefusedInTheStoresWords()
{
    QFETCH(QString, backend);
    QString error;
    auto store = freshStore(backend, true, &error);
    QVERIFY2(store, qPrintable(error));
    QVERIFY2(store->setLockTimeout(200, &error), qPrintable(error));
    const QString edit = QStringLiteral("<param  ztbh = \"1000\" zqdm=\"GQ0001\" hqrq=\"20191227\" hqjg=\"9\" Verify=\"1\"/>");
    const QString list = QStringLiteral("<param ztbh=\"1000\" begin=\"20191227\" end=\"20191227\" gqdm=\"GQ0001\" gqmc=\"\"/>");
    QString before, result;
    QCOMPARE(store->call(1, QStringLiteral("Gqhq_list"), list, before, error), 0);
    {
        QSqlDatabase other = m_env.connect(backend, QStringLiteral("holder"), &error);
        QVERIFY2(other.isOpen(), qPrintable(error));
        QSqlQuery q(other);
        if (backend == QLatin1String("postgres")) {
            QVERIFY(other.transaction());
            QVERIFY2(q.exec(QStringLiteral("SELECT * FROM t_gqhq WHERE l_ztbh = 1000 AND vc_zqdm = 'GQ0001' FOR UPDATE")),
                     qPrintable(q.lastError().text()));
        } else {
            QVERIFY2(q.exec(QStringLiteral("BEGIN IMMEDIATE")), qPrintable(q.lastError().text()));
        }
        QCOMPARE(store->call(1, QStringLiteral("Gqhq_Edit"), edit, result, error), -1);
        QCOMPARE(error, QStringLiteral("数据正被其他用户修改，请稍后重试"));
        if (backend == QLatin1String("postgres"))
            other.rollback();
        else
            q.exec(QStringLiteral("ROLLBACK"));
        other.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("holder"));
    QString after;
    QCOMPARE(store->call(1, QStringLiteral("Gqhq_list"), list, after, error), 0);
    QCOMPARE(rowsText(after), rowsText(before));
    // Free again, the same change goes through.
    QCOMPARE(store->call(1, QStringLiteral("Gqhq_Edit"), edit, result, error), 0);
}

// An import's batch: a refused call leaves the others; a commit that fails
// (here a deferred constraint a trigger breaks for price 7) keeps none of
// its calls, audit rows included; the batch goes on after it; what was not
// committed is gone when the batch ends.
void TestBusinessStore::batchCallsLastOnlyWithTheirCommit()
{
    QFETCH(QString, backend);
    QString error;
    auto store = freshStore(backend, true, &error);
    QVERIFY2(store, qPrintable(error));
    const bool pg = backend == QLatin1String("postgres");
    QStringList probe{QStringLiteral("CREATE TABLE t_probe (l_book INTEGER REFERENCES books (l_id) DEFERRABLE INITIALLY DEFERRED)")};
    if (pg)
        probe << QStringLiteral("CREATE FUNCTION probe_price() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN"
                                " IF NEW.en_hqjg = 7 THEN INSERT INTO t_probe VALUES (999999); END IF; RETURN NEW; END $$")
              << QStringLiteral("CREATE TRIGGER t_probe_price AFTER INSERT ON t_gqhq FOR EACH ROW EXECUTE FUNCTION probe_price()");
    else
        probe << QStringLiteral("CREATE TRIGGER t_probe_price AFTER INSERT ON t_gqhq WHEN NEW.en_hqjg = '7.00000000'"
                                " BEGIN INSERT INTO t_probe VALUES (999999); END");
    QVERIFY2(m_env.execSql(backend, probe, &error), qPrintable(error));

    const auto add = [&](const char *day, const char *price) {
        QString result, why;
        return store->call(1, QStringLiteral("Gqhq_Add"),
                           QStringLiteral("<param  ztbh = \"1000\" zqdm=\"GQ0001\" hqrq=\"%1\" hqjg=\"%2\" Verify=\"1\"/>")
                               .arg(QLatin1String(day), QLatin1String(price)),
                           result, why);
    };
    const auto stored = [&] {
        QString result, why;
        store->call(1, QStringLiteral("Gqhq_list"),
                    QStringLiteral("<param ztbh=\"1000\" begin=\"20200301\" end=\"20200331\" gqdm=\"\" gqmc=\"\"/>"), result,
                    why);
        return fieldsText(result, {QStringLiteral("d_hqrq")});
    };
    const auto audited = [&] {
        QList<BusinessStore::AuditEntry> entries;
        store->auditTrail(QStringLiteral("Gqhq"), entries, nullptr);
        QStringList keys;
        for (const BusinessStore::AuditEntry &e : entries)
            if (e.key.contains(QLatin1String("hqrq=2020-03")))
                keys << e.key.section(QStringLiteral("hqrq="), 1).left(10);
        return keys.join(QLatin1Char(';'));
    };

    store->beginBatch();
    QCOMPARE(add("20200302", "1.5"), 0);
    QCOMPARE(add("20200303", "0"), -1); // refused: the others stay
    QCOMPARE(add("20200304", "2.5"), 0);
    QVERIFY2(store->commitBatch(&error), qPrintable(error));
    QCOMPARE(stored(), QStringLiteral("2020-03-02;2020-03-04"));

    QCOMPARE(add("20200305", "3"), 0);
    QCOMPARE(add("20200306", "7"), 0); // accepted, but its commit will fail
    {
        // Not visible to another connection before the commit.
        auto other = m_env.reopen(backend, &error);
        QVERIFY2(other, qPrintable(error));
        QString result, why;
        QCOMPARE(other->call(1, QStringLiteral("Gqhq_list"),
                             QStringLiteral("<param ztbh=\"1000\" begin=\"20200305\" end=\"20200306\" gqdm=\"\" gqmc=\"\"/>"),
                             result, why),
                 0);
        QCOMPARE(fieldsText(result, {QStringLiteral("d_hqrq")}), QString());
    }
    error.clear();
    QVERIFY(!store->commitBatch(&error));
    QVERIFY2(error.startsWith(QStringLiteral("提交事务失败：")), qPrintable(error));
    QCOMPARE(stored(), QStringLiteral("2020-03-02;2020-03-04"));

    QCOMPARE(add("20200307", "4"), 0); // the batch goes on
    QVERIFY2(store->commitBatch(&error), qPrintable(error));
    QCOMPARE(add("20200308", "5"), 0);
    store->endBatch(); // not committed: gone
    QCOMPARE(stored(), QStringLiteral("2020-03-02;2020-03-04;2020-03-07"));
    QCOMPARE(audited(), QStringLiteral("2020-03-02;2020-03-04;2020-03-07"));

    QCOMPARE(add("20200309", "6"), 0); // each call on its own again
    QCOMPARE(stored(), QStringLiteral("2020-03-02;2020-03-04;2020-03-07;2020-03-09"));
}

// SQLite: another user's change, waiting for the write lock a batch holds,
// gets it between that batch and the next: its busy wait tries often
// enough, and the batch leaves the lock free for a moment after its commit
// instead of taking it again at once (SQLite's own wait, sleeping longer and
// longer, missed every gap and waited out its timeout).
void TestBusinessStore::aWaitingChangeGetsInBetweenTwoBatches()
{
    const QString backend = QStringLiteral("sqlite");
    QString error;
    auto store = freshStore(backend, true, &error);
    QVERIFY2(store, qPrintable(error));

    std::atomic<int> commits{0};
    int seenAtStart = -1, seenAtEnd = -1, otherRc = 1;
    QString otherError;
    QSemaphore ready, go;
    std::unique_ptr<QThread> other(QThread::create([&] {
        auto mine = m_env.reopen(backend, &otherError);
        ready.release();
        go.acquire();
        if (!mine)
            return;
        QString result;
        seenAtStart = commits.load();
        otherRc = mine->call(1, QStringLiteral("Gqhq_Edit"),
                             QStringLiteral("<param  ztbh = \"1000\" zqdm=\"GQ0001\" hqrq=\"20191227\" hqjg=\"9\" Verify=\"1\"/>"),
                             result, otherError);
        seenAtEnd = commits.load();
    }));
    other->start();
    const auto joined = qScopeGuard([&] {
        go.release();
        other->wait();
    });
    ready.acquire();

    // Batches of twenty adds, one after the other, until the change is in.
    store->beginBatch();
    int day = 0;
    for (int batch = 0; batch < 300 && !other->isFinished(); ++batch) {
        for (int i = 0; i < 20; ++i, ++day) {
            QString result, why;
            const QString date = QDate(2030, 1, 1).addDays(day).toString(QStringLiteral("yyyyMMdd"));
            QCOMPARE(store->call(1, QStringLiteral("Gqhq_Add"),
                                 QStringLiteral("<param ztbh=\"1000\" zqdm=\"GQ0002\" hqrq=\"%1\" hqjg=\"1\" Verify=\"1\"/>").arg(date),
                                 result, why),
                     0);
        }
        if (batch == 0)
            go.release(); // the lock is held: the change has to wait
        QVERIFY2(store->commitBatch(&error), qPrintable(error));
        ++commits;
    }
    store->endBatch();
    other->wait();
    QCOMPARE(otherRc, 0);
    QCOMPARE(otherError, QString());
    // In after the batch it found holding the lock, or (woken late) the next.
    QVERIFY2(seenAtEnd - seenAtStart <= 2, qPrintable(QStringLiteral("%1 batches went by").arg(seenAtEnd - seenAtStart)));
}

// The first screen lists the working date: the demo store has quotes there.
void TestBusinessStore::demoQuotesLieOnTheDayTheStoreIsMade()
{
    QFETCH(QString, backend);
    QString error;
    auto store = freshStore(backend, false, &error);
    QVERIFY2(store, qPrintable(error));
    QVERIFY2(store->writeDemoData(&error), qPrintable(error));
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    const QString list = QStringLiteral("<param FundID=\"1000\" ztbh=\"1000\" begin=\"%1\" end=\"%1\" gqdm=\"\" gqmc=\"\""
                                        " Verify=\"1\" showzddrhq=\"1\" showsghq=\"1\"/>").arg(today);
    QString result;
    QCOMPARE(store->call(1, QStringLiteral("Gqhq_list"), list, result, error), 0);
    QCOMPARE(fieldsText(result, {QStringLiteral("vc_zqdm"), QStringLiteral("vc_zqjc")}),
             QStringLiteral("GQ0001/星河医疗科技股权;GQ0002/恒远新能源材料股权"));
    QCOMPARE(store->call(1, QStringLiteral("Zqhq_list"), list, result, error), 0);
    QCOMPARE(fieldsText(result, {QStringLiteral("vc_zqdm"), QStringLiteral("l_hqly"), QStringLiteral("l_xgbz")}),
             QStringLiteral("ZQ0001/0/0;ZQ0001/1/1;ZQ0002/1/0"));
}

void TestBusinessStore::severalStoresOpenAtOnce()
{
    QString error;
    const QString path = m_env.tempPath(QStringLiteral("shared.db"));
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

// A view by number names no book: a record the user may not see answers as
// a number no record has, so numbers tried one after the other tell nothing
// of the records of other books.
void TestBusinessStore::aRecordOutOfSightIsViewedAsAnUnknownNumber_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("request"); // %1: the number
    QTest::addColumn<int>("bh");
    QTest::addColumn<QString>("recordName");
    struct Case
    {
        const char *name;
        const char *table;
        const char *request;
        int bh;
        const char *recordName;
    };
    const Case cases[] = {
        {"equity", "t_gqjbxx", "Gqjbxx_View <Param bh=\"%1\" FBZQGQDMQFHY=\"1\"/>", 1, "股权信息"},
        {"equityContract", "t_gqhy", "Gqhy_View <Param bh=\"%1\" />", 8, "合约"},
        {"debt", "t_zqjbxx", "Zqjbxx_View <Param bh=\"%1\" FBZQZQDMQFHY=\"1\"/>", 4, "债权信息"},
        {"debtContract", "t_zqhy", "Zqhy_View <Param bh=\"%1\" />", 905, "合约"},
        {"equityTrade", "t_gqmm", "Gqmm_View <Param bh=\"%1\" />", 911, "买卖记录"},
        {"flow", "t_flows", "Gqhlcq_View <Params l_bh=\"%1\" Verify=\"1\" Action=\"View\"/>", 931, "流水"},
    };
    for (const char *backend : {"sqlite", "postgres"})
        for (const Case &c : cases)
            QTest::addRow("%s_%s", backend, c.name) << QString::fromLatin1(backend) << QString::fromLatin1(c.table)
                                                    << QString::fromUtf8(c.request) << c.bh << QString::fromUtf8(c.recordName);
}

void TestBusinessStore::aRecordOutOfSightIsViewedAsAnUnknownNumber()
{
    QFETCH(QString, backend);
    QFETCH(QString, table);
    QFETCH(QString, request);
    QFETCH(int, bh);
    QFETCH(QString, recordName);
    QString error;
    auto store = freshStore(backend, true, &error);
    QVERIFY2(store, qPrintable(error));
    // Book 1002 is one user 1 holds no rights row on.
    QVERIFY2(m_env.execSql(backend, {QStringLiteral("UPDATE %1 SET l_ztbh = 1002 WHERE l_bh = %2").arg(table).arg(bh)}, &error),
             qPrintable(error));
    const auto viewed = [&](int number) {
        QString result, why;
        const int rc = store->call(1, request.section(QLatin1Char(' '), 0, 0), request.section(QLatin1Char(' '), 1).arg(number),
                                   result, why);
        return QStringLiteral("%1 %2").arg(rc).arg(why);
    };
    const auto unknown = [&](int number) { return QStringLiteral("-1 编号%1的%2不存在").arg(number).arg(recordName); };
    QCOMPARE(viewed(99999), unknown(99999));
    QCOMPARE(viewed(bh), unknown(bh));
}

static QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Opened read-only as on a medium nobody may write (BusinessStore::Access::
// ReadOnly, what open does when the file or its folder cannot be written;
// the tests may run as root, whom no file mode stops): its lists and views
// answer, every change is refused in the store's words, the file stays
// byte for byte as it was and nothing is made beside it.
void TestBusinessStore::aStoreOnReadOnlyMediaIsReadAndRefusesChanges()
{
    const QString path = m_env.tempPath(QStringLiteral("readonly.db"));
    QString error;
    {
        auto made = BusinessStore::open(path, &error);
        QVERIFY2(made && made->migrate(&error) && made->writeDemoData(&error, QDate(2019, 12, 27)), qPrintable(error));
    }
    const QByteArray before = fileBytes(path);
    QVERIFY(!before.isEmpty());
    {
        auto store = BusinessStore::open(path, &error, BusinessStore::Access::ReadOnly);
        QVERIFY2(store, qPrintable(error));
        QVERIFY2(store->migrate(&error), qPrintable(error));
        QCOMPARE(store->schemaVersion() > 0, true);
        QString result;
        QCOMPARE(store->call(3, QStringLiteral("Get_Ztz"), QString(), result, error), 0);
        QCOMPARE(rowsText(result), QStringLiteral("9001|") + kGroup);
        QCOMPARE(store->call(1, QStringLiteral("Gqjbxx_View"), QStringLiteral("<Param bh=\"1\" FBZQGQDMQFHY=\"1\"/>"),
                             result, error), 0);
        QCOMPARE(store->call(1, QStringLiteral("Data_Tgqxx_Get_NewID"), QString(), result, error), -1);
        QCOMPARE(error, QStringLiteral("数据库是只读的"));
        QCOMPARE(store->setSysParam(0, QStringLiteral("JCSZ_WSSGQSFFH"), QStringLiteral("0"), &error), false);
        QCOMPARE(error, QStringLiteral("数据库是只读的"));
    }
    QCOMPARE(fileBytes(path), before);
    QCOMPARE(QDir(m_env.tempPath(QString())).entryList({QStringLiteral("readonly.db*")}, QDir::Files),
             QStringList{QStringLiteral("readonly.db")});
}

// PostgreSQL: the store's server process ended from another connection
// (pg_terminate_backend). A call is repeated on a new connection when none
// of it was stored; a batch's call is refused, and so is its commit, for
// the calls since the last commit went with the connection.
void TestBusinessStore::aLostConnectionComesBack()
{
    const QString backend = QStringLiteral("postgres");
    QString error;
    auto store = freshStore(backend, true, &error);
    QVERIFY2(store, qPrintable(error));
    const QString killer = QStringLiteral("killer");
    const auto terminate = [&] {
        QSqlDatabase db = QSqlDatabase::database(killer);
        QSqlQuery q(db);
        QVERIFY2(q.exec(QStringLiteral("SELECT COUNT(pg_terminate_backend(pid)) FROM pg_stat_activity"
                                       " WHERE datname = current_database() AND pid <> pg_backend_pid()"))
                     && q.next() && q.value(0).toInt() >= 1,
                 qPrintable(q.lastError().text()));
    };
    const auto call = [&](const QString &method, const QString &params, QString *answer = nullptr) {
        QString result, why;
        const int rc = store->call(1, method, params, result, why);
        if (answer)
            *answer = result;
        return QStringLiteral("%1 %2").arg(rc).arg(why);
    };
    const auto add = [&](const char *day) {
        return call(QStringLiteral("Gqhq_Add"),
                    QStringLiteral("<param  ztbh = \"1000\" zqdm=\"GQ0001\" hqrq=\"%1\" hqjg=\"1.5\" Verify=\"1\"/>")
                        .arg(QLatin1String(day)));
    };
    const auto stored = [&] {
        QString rows;
        call(QStringLiteral("Gqhq_list"), QStringLiteral("<param ztbh=\"1000\" begin=\"20200301\" end=\"20200331\" gqdm=\"\" gqmc=\"\"/>"),
             &rows);
        return fieldsText(rows, {QStringLiteral("d_hqrq")});
    };
    {
        QSqlDatabase db = m_env.connect(backend, killer, &error);
        QVERIFY2(db.isOpen(), qPrintable(error));

        terminate();
        QString books;
        QCOMPARE(call(QStringLiteral("Get_Ztz"), QString(), &books), QStringLiteral("0 "));
        QCOMPARE(rowsText(books), QStringLiteral("9001|") + kGroup);
        terminate();
        QCOMPARE(add("20200302"), QStringLiteral("0 "));
        QCOMPARE(stored(), QStringLiteral("2020-03-02"));

        store->beginBatch();
        QCOMPARE(add("20200303"), QStringLiteral("0 "));
        terminate();
        QCOMPARE(add("20200304"), QStringLiteral("-1 与数据库的连接已断开，请重试"));
        QCOMPARE(store->commitBatch(&error), false);
        QCOMPARE(error, QStringLiteral("与数据库的连接已断开，请重试"));
        QCOMPARE(add("20200305"), QStringLiteral("0 "));
        terminate();
        QCOMPARE(store->commitBatch(&error), false);
        QCOMPARE(error, QStringLiteral("与数据库的连接已断开，请重试"));
        store->endBatch();
        QCOMPARE(stored(), QStringLiteral("2020-03-02"));
        QCOMPARE(add("20200306"), QStringLiteral("0 "));
        QCOMPARE(stored(), QStringLiteral("2020-03-02;2020-03-06"));
    }
    QSqlDatabase::removeDatabase(killer);
}

QTEST_GUILESS_MAIN(TestBusinessStore)
#include "tst_businessstore.moc"
