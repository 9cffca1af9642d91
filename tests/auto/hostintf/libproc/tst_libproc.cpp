/*
 * Looks up functions of the host library by library name and function name, then calls two of them
 * through typed pointers. The folder to load from is put into the environment before the first
 * lookup. In the call tests a ScriptedTransport, installed by a TransportScope, stands in for the
 * host, so the looked-up functions receive scripted replies and their parameters can be read back.
 * Both call tests run a good reply first and then a failed one through the same pointer, which
 * also shows what becomes of earlier results.
 */
#include <hostintf/dllinterface.h>
#include <hostintf/hostlibrary.h>
#include <hostintf/transportscope.h>
#include <support/scriptedtransport.h>
#include <values/datetime.h>

#include <QTest>

class TestLibProc : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // QTest runs initTestCase before the other test functions, so the folder is known by the
        // time the first library is looked up.
        qputenv("WSSGQ_HOST_LIB_DIR", QByteArray(WSSGQ_TEST_HOST_LIB_DIR));
    }

    void findsTheHostLibraryFunctions_data()
    {
        QTest::addColumn<QString>("library");
        QTest::addColumn<QString>("proc");
        QTest::newRow("FillDictionaryToItems") << QStringLiteral("qvCommon.dll") << QStringLiteral("FillDictionaryToItems");
        QTest::newRow("GetDatabaseDate") << QStringLiteral("qvCommon.dll") << QStringLiteral("GetDatabaseDate");
        // Case and suffix of the library name must not matter: QVCOMMON.DLL and plain qvcommon
        // lead to the same function as qvCommon.dll.
        QTest::newRow("suffix in capitals") << QStringLiteral("QVCOMMON.DLL") << QStringLiteral("GetDatabaseDate");
        QTest::newRow("without suffix") << QStringLiteral("qvcommon") << QStringLiteral("GetDatabaseDate");
    }
    void findsTheHostLibraryFunctions()
    {
        QFETCH(QString, library);
        QFETCH(QString, proc);
        QVERIFY(GetLibProcAddress(library, proc) != nullptr);
    }

    void refusesWhatItCannotOrMayNotLoad_data()
    {
        QTest::addColumn<QString>("library");
        QTest::addColumn<QString>("proc");
        QTest::newRow("missing function") << QStringLiteral("qvCommon.dll") << QStringLiteral("NoSuchFunction");
        QTest::newRow("internal symbol is not exported") << QStringLiteral("qvCommon.dll") << QStringLiteral("BussinessMethod");
        QTest::newRow("missing library") << QStringLiteral("qvNothing.dll") << QStringLiteral("GetDatabaseDate");
        // This row and the next three add path parts to a name that loads on its own. They must
        // give null, so a caller can name a library but not choose its folder.
        QTest::newRow("slash") << QStringLiteral("/tmp/qvCommon.dll") << QStringLiteral("GetDatabaseDate");
        QTest::newRow("relative path") << QStringLiteral("lib/qvCommon.dll") << QStringLiteral("GetDatabaseDate");
        QTest::newRow("backslash") << QStringLiteral("..\\qvCommon.dll") << QStringLiteral("GetDatabaseDate");
        QTest::newRow("dot dot") << QStringLiteral("..qvCommon.dll") << QStringLiteral("GetDatabaseDate");
        QTest::newRow("empty library") << QString() << QStringLiteral("GetDatabaseDate");
        // With the suffix taken off nothing is left of the name, so it must be refused like the
        // empty one.
        QTest::newRow("only the suffix") << QStringLiteral(".dll") << QStringLiteral("GetDatabaseDate");
        QTest::newRow("empty function") << QStringLiteral("qvCommon.dll") << QString();
    }
    void refusesWhatItCannotOrMayNotLoad()
    {
        QFETCH(QString, library);
        QFETCH(QString, proc);
        QCOMPARE(GetLibProcAddress(library, proc), nullptr);
    }

    void fillDictionaryToItemsReadsTheDictionary()
    {
        const auto fill = reinterpret_cast<TFillDictionaryToItems>(
            GetLibProcAddress(HostLibraryName(), QStringLiteral("FillDictionaryToItems")));
        QVERIFY(fill);
        ScriptedTransport transport;
        transport.answer(QStringLiteral("Get_Dictionary"),
                         ScriptedTransport::recordsetXml(
                             {FieldDef{QStringLiteral("vc_code"), ftVarWChar, 20}, FieldDef{QStringLiteral("vc_name"), ftVarWChar, 50}},
                             {{QStringLiteral("2001"), QStringLiteral("测试")}, {QStringLiteral("2002"), QStringLiteral("R&D")}}));
        TransportScope scope(&transport);
        // Both lists start with an entry that must vanish: the call replaces their contents and
        // does not append.
        QStringList codes{"stale"};
        QStringList names{"stale"};
        // The quote has to arrive as &quot; in the parameters, or it would end the name attribute
        // early. The string is kept in a variable because utf16() points into its buffer.
        const QString dictionary = QStringLiteral("用户\"账套");
        QCOMPARE(fill(reinterpret_cast<const char16_t *>(dictionary.utf16()), &codes, &names), 2);
        QCOMPARE(codes, (QStringList{"2001", "2002"}));
        QCOMPARE(names, (QStringList{"测试", "R&D"}));
        QCOMPARE(transport.lastParams(QStringLiteral("Get_Dictionary")), QStringLiteral("<Param name=\"用户&quot;账套\"/>"));

        // The lists still hold 2001 and 2002 from the first call; a failed one must return 0 and
        // empty them.
        transport.fail(QStringLiteral("Get_Dictionary"), -1, QStringLiteral("字典不存在"));
        QCOMPARE(fill(u"用户列表", &codes, &names), 0);
        QVERIFY(codes.isEmpty());
        QVERIFY(names.isEmpty());
    }

    void getDatabaseDateReadsTheServerClock()
    {
        const auto databaseDate = reinterpret_cast<TGetDatabaseDate>(
            GetLibProcAddress(HostLibraryName(), QStringLiteral("GetDatabaseDate")));
        QVERIFY(databaseDate);
        ScriptedTransport transport;
        transport.answer(QStringLiteral("Get_DatabaseDate"), QStringLiteral("2021-06-30T14:30:00"));
        TransportScope scope(&transport);
        QCOMPARE(databaseDate(), EncodeDateTime(2021, 6, 30, 14, 30, 0));
        QCOMPARE(transport.calls(), (QList<ScriptedTransport::Call>{{"Get_DatabaseDate", ""}}));

        transport.fail(QStringLiteral("Get_DatabaseDate"), -1, QStringLiteral("连接中断"));
        // When the server gives no date the function falls back to the local clock. That value
        // can't be known beforehand, so it is held between two readings of Now().
        const TDateTime before = Now();
        const TDateTime got = databaseDate();
        QVERIFY(got >= before && got <= Now());
    }
};

QTEST_GUILESS_MAIN(TestLibProc)
#include "tst_libproc.moc"
