/*
 * Checks the parameter, dictionary, working-date and book-list helpers against scripted host
 * answers, with no real host behind them. A test first queues an answer or a failure on the shared
 * transport under a request name, then opens a TransportScope so that the helpers' requests reach
 * that transport. It then compares the returned values, the recorded requests and, where it
 * matters, the recorded message boxes. Transport and box records are cleared before every test
 * function and data row, so expectations start from an empty record.
 */
#include <hostintf/msgbox.h>
#include <hostintf/transportscope.h>
#include <services/booklist.h>
#include <services/pubutils.h>
#include <support/scriptedtransport.h>
#include <values/datetime.h>
#include <values/textutil.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Builds the three-column Get_UserBooks answer, which has no l_kind column. Tests that need host
// grants for the public entry and groups build a four-column recordset themselves.
QString booksXml(const QVector<QVector<Variant>> &rows)
{
    return ScriptedTransport::recordsetXml(
        {FieldDef{QStringLiteral("l_id"), ftInteger}, FieldDef{QStringLiteral("vc_name"), ftVarWChar, 100},
         FieldDef{QStringLiteral("l_grant"), ftInteger}},
        rows);
}

// The group recordset carries no grant, so any mask shown on 9001 or 9002 in the expectations
// comes from elsewhere: the loaded book list or the default of 63.
QString groupsXml()
{
    return ScriptedTransport::recordsetXml(
        {FieldDef{QStringLiteral("l_id"), ftInteger}, FieldDef{QStringLiteral("vc_name"), ftVarWChar, 100}},
        {{Variant(9001), Variant(QStringLiteral("组一"))}, {Variant(9002), Variant(QStringLiteral("组二"))}});
}

// Flattens a list to strings such as "2001_测试一/7", so that one comparison covers order, display
// text and grant together.
QStringList describe(const BookList &books)
{
    QStringList out;
    for (const BookEntry &e : books.entries())
        out << e.displayText() + QLatin1Char('/') + QString::number(e.grant);
    return out;
}

} // namespace

class TestPubUtils : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once, ahead of all the tests. With recording on, boxes can be counted and
    // read back through MsgBoxSeam.
    void initTestCase()
    {
        qputenv("WSSGQ_HOST_LIB_DIR", QByteArray(WSSGQ_TEST_HOST_LIB_DIR));
        MsgBoxSeam::setRecording(true);
    }

    // Qt Test calls this before every test function and again before every data row. Without it,
    // answers and calls from one row would leak into the next, and comparisons of the whole
    // calls() list would fail.
    void init()
    {
        m_transport.reset();
        MsgBoxSeam::clearShown();
        MsgBoxSeam::clearAnswers();
    }

    void readSysParam_data()
    {
        QTest::addColumn<int>("fundId");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("defaultValue");
        QTest::addColumn<bool>("succeeds");
        QTest::addColumn<QString>("answer"); // the value, or the error text
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("request");
        // Null and empty differ here: readSysParam() tests isNull(), so a row expecting no box
        // must pass QString() and not "".
        QTest::addColumn<QString>("shown"); // the box's text; null when none

        const QString verify = QStringLiteral("<Param FundID=\"0\" Param=\"JCSZ_WSSGQSFFH\"/>");
        // The name goes in as lower case and is expected in upper case in the request.
        QTest::newRow("value is returned") << 0 << "jcsz_wssgqsffh" << "0" << true << "1" << "1" << verify << QString();
        QTest::newRow("empty value gives empty text, not the default")
            << 0 << "FBZQGQDMQFHY" << "x" << true << "" << "" << "<Param FundID=\"0\" Param=\"FBZQGQDMQFHY\"/>" << QString();
        QTest::newRow("failure keeps the default and shows the text")
            << 0 << "JCSZ_WSSGQSFFH" << "0" << false << "参数表不可用" << "0" << verify << "参数表不可用";
        // A failure with empty error text still yields the default, "2" here, but opens no box.
        QTest::newRow("missing parameter shows nothing")
            << 2001 << "Jyqs_Sfhstzlx" << "2" << false << "" << "2" << "<Param FundID=\"2001\" Param=\"JYQS_SFHSTZLX\"/>" << QString();
        // Unescaped, the quote in the name would end the Param attribute and start a second one.
        // The expected text has VERIFY in upper case but &quot; in lower case, so upper-casing
        // must not touch the entities.
        QTest::newRow("name is escaped")
            << 0 << "a\" Verify=\"0" << "" << false << "" << "" << "<Param FundID=\"0\" Param=\"A&quot; VERIFY=&quot;0\"/>" << QString();
    }
    void readSysParam()
    {
        QFETCH(int, fundId);
        QFETCH(QString, name);
        QFETCH(QString, defaultValue);
        QFETCH(bool, succeeds);
        QFETCH(QString, answer);
        QFETCH(QString, expected);
        QFETCH(QString, request);
        QFETCH(QString, shown);
        if (succeeds)
            m_transport.answer(QStringLiteral("Get_SysParam"), answer);
        else
            m_transport.fail(QStringLiteral("Get_SysParam"), -1, answer);
        TransportScope scope(&m_transport);

        QCOMPARE(ReadSysParam(fundId, name, defaultValue), expected);
        // Comparing the whole list also proves that exactly one request was sent, not merely that
        // the right one was among them.
        QCOMPARE(m_transport.calls(), (QList<ScriptedTransport::Call>{{QStringLiteral("Get_SysParam"), request}}));
        if (shown.isNull()) {
            QCOMPARE(MsgBoxSeam::shown().size(), 0);
        } else {
            QCOMPARE(MsgBoxSeam::shown().size(), 1);
            QCOMPARE(MsgBoxSeam::last().text, shown);
            QCOMPARE(MsgBoxSeam::last().caption, QStringLiteral("获取参数"));
            QCOMPARE(MsgBoxSeam::last().flags, 48);
        }
    }

    void fillDictionaryCaptions_data()
    {
        QTest::addColumn<QString>("dictionary");
        QTest::addColumn<QStringList>("names");
        // The host answer is the same for all rows, so the code prefix is added on this side and
        // depends on the dictionary name: three names give "2001_测试", the other two plain "测试".
        // The ampersand in R&D checks that XML escaping survives the round trip.
        const QStringList prefixed{"2001_测试", "2002_R&D"};
        const QStringList plain{"测试", "R&D"};
        QTest::newRow("用户账套") << "用户账套" << prefixed;
        QTest::newRow("基金账套") << "基金账套" << prefixed;
        QTest::newRow("管理账套") << "管理账套" << prefixed;
        QTest::newRow("用户列表") << "用户列表" << plain;
        QTest::newRow("债券付息方式") << "债券付息方式" << plain;
    }
    void fillDictionaryCaptions()
    {
        QFETCH(QString, dictionary);
        QFETCH(QStringList, names);
        m_transport.answer(QStringLiteral("Get_Dictionary"),
                           ScriptedTransport::recordsetXml(
                               {FieldDef{QStringLiteral("vc_code"), ftVarWChar, 20}, FieldDef{QStringLiteral("vc_name"), ftVarWChar, 50}},
                               {{QStringLiteral("2001"), QStringLiteral("测试")}, {QStringLiteral("2002"), QStringLiteral("R&D")}}));
        TransportScope scope(&m_transport);
        QStringList gotCodes;
        QStringList gotNames;
        QCOMPARE(FillDictionary(dictionary, gotCodes, gotNames), 2);
        QCOMPARE(gotCodes, (QStringList{"2001", "2002"}));
        QCOMPARE(gotNames, names);
        QCOMPARE(m_transport.lastParams(QStringLiteral("Get_Dictionary")), QStringLiteral("<Param name=\"%1\"/>").arg(dictionary));
    }

    // Unlike ReadSysParam, a failed FillDictionary stays silent even when the host supplies an
    // error text; the caller sees just a count of 0 and empty lists.
    void fillDictionaryFailureShowsNothing()
    {
        m_transport.fail(QStringLiteral("Get_Dictionary"), -1, QStringLiteral("字典不存在"));
        TransportScope scope(&m_transport);
        QStringList codes;
        QStringList names;
        QCOMPARE(FillDictionary(QStringLiteral("用户账套"), codes, names), 0);
        QVERIFY(codes.isEmpty());
        QVERIFY(names.isEmpty());
        QCOMPARE(MsgBoxSeam::shown().size(), 0);
    }

    void workingDateMovesByAccountDateStep_data()
    {
        QTest::addColumn<QString>("ini");
        QTest::addColumn<TDateTime>("expected");
        // The scripted database date is 2021-03-01, so a step of -1 also crosses a month end, to
        // 28 February.
        QTest::newRow("step -1 is the day before") << "[SysInfo]\nAccountDateStep=-1\n" << EncodeDate(2021, 2, 28);
        // Section and key are written in lower case here to check that both are matched regardless
        // of case.
        QTest::newRow("step 2") << "[sysinfo]\naccountdatestep=2\n" << EncodeDate(2021, 3, 3);
        QTest::newRow("key missing is 0") << "[SysInfo]\nFundID=2001\n" << EncodeDate(2021, 3, 1);
        QTest::newRow("other section only") << "[Other]\nAccountDateStep=-1\n" << EncodeDate(2021, 3, 1);
    }
    void workingDateMovesByAccountDateStep()
    {
        QFETCH(QString, ini);
        QFETCH(TDateTime, expected);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString iniFile = dir.filePath(QStringLiteral("wssgq-host.ini"));
        QFile file(iniFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(ini.toUtf8());
        // QFile buffers writes, so the file has to be closed before GetWorkingDate() reads the
        // step from it.
        file.close();
        // The ini name is kept outside this object and outlives the function, so the previous one
        // is restored at the end. The next test sets no ini and expects a step of 0.
        const QString previous = HostExeIniFilename();
        SetHostExeIniFilename(iniFile);

        // One minute before midnight shows the difference between the two calls: DatabaseDate()
        // keeps 23:59, while GetWorkingDate() drops the time before applying the step, so step 2
        // gives 3 March at midnight.
        m_transport.answer(QStringLiteral("Get_DatabaseDate"), QStringLiteral("2021-03-01T23:59:00"));
        TransportScope scope(&m_transport);
        QCOMPARE(DatabaseDate(), EncodeDateTime(2021, 3, 1, 23, 59, 0));
        QCOMPARE(GetWorkingDate(), expected);
        SetHostExeIniFilename(previous);
    }

    // An import run reads the working date once, not once a row.
    void aWorkingDateScopeReadsTheDateOnce()
    {
        m_transport.answer(QStringLiteral("Get_DatabaseDate"), QStringLiteral("2021-03-01T10:00:00"));
        TransportScope scope(&m_transport);
        // Counts are checked relative to this baseline: one request inside the scope, and a second
        // after it ends.
        const int before = m_transport.callCount(QStringLiteral("Get_DatabaseDate"));
        {
            TWorkingDateScope run;
            QCOMPARE(GetWorkingDate(), EncodeDate(2021, 3, 1));
            // The host's date moves on to 2 March while the scope is alive. The next read must
            // still give 1 March with no further request.
            m_transport.answer(QStringLiteral("Get_DatabaseDate"), QStringLiteral("2021-03-02T00:01:00"));
            QCOMPARE(GetWorkingDate(), EncodeDate(2021, 3, 1));
            QCOMPARE(m_transport.callCount(QStringLiteral("Get_DatabaseDate")), before + 1);
        }
        // With the scope gone the date is requested again, and the new day appears.
        QCOMPARE(GetWorkingDate(), EncodeDate(2021, 3, 2));
        QCOMPARE(m_transport.callCount(QStringLiteral("Get_DatabaseDate")), before + 2);
    }

    // The new entries go in front of the existing books: public first, then groups in host order.
    // This list was not loaded from the host, so no masks are known and the added entries get 63.
    void addBookGroupsPutsPublicAndGroupsFirst()
    {
        m_transport.answer(QStringLiteral("Get_Ztz"), groupsXml());
        TransportScope scope(&m_transport);
        BookList books;
        books.append({QStringLiteral("2001"), QStringLiteral("测试一"), 7});
        books.append({QStringLiteral("2002"), QStringLiteral("测试二"), 1});
        AddBookGroups(books);
        QCOMPARE(describe(books), (QStringList{"0_<公共>/63", "9001_组一/63", "9002_组二/63", "2001_测试一/7", "2002_测试二/1"}));
        QCOMPARE(m_transport.calls(), (QList<ScriptedTransport::Call>{{QStringLiteral("Get_Ztz"), QString()}}));
        QCOMPARE(MsgBoxSeam::shown().size(), 0);
    }

    void bookGroupFailures_data()
    {
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("boxes");
        QTest::newRow("with text") << "无账套组" << 1;
        QTest::newRow("empty text") << "" << 0;
    }
    // A failed group request must still leave the public entry in place, in front for
    // AddBookGroups and at the end for FillBookLists.
    void bookGroupFailures()
    {
        QFETCH(QString, error);
        QFETCH(int, boxes);
        m_transport.fail(QStringLiteral("Get_Ztz"), -1, error);
        TransportScope scope(&m_transport);

        BookList books;
        books.append({QStringLiteral("2001"), QStringLiteral("测试一"), 7});
        AddBookGroups(books);
        QCOMPARE(describe(books), (QStringList{"0_<公共>/63", "2001_测试一/7"}));

        QStringList codes{"2001"};
        QStringList names{"2001_测试一"};
        FillBookLists(codes, names);
        QCOMPARE(codes, (QStringList{"2001", "0"}));
        QCOMPARE(names, (QStringList{"2001_测试一", "0_<公共>"}));

        // Both helpers request the groups and report the failure separately, so a row with text
        // gives two boxes and a row without gives none.
        QCOMPARE(MsgBoxSeam::shown().size(), boxes * 2);
        if (boxes) {
            QCOMPARE(MsgBoxSeam::last().text, error);
            QCOMPARE(MsgBoxSeam::last().caption, QStringLiteral("获取账套组信息"));
            QCOMPARE(MsgBoxSeam::last().flags, 48);
        }
    }

    // Here the additions follow the existing items, the reverse of AddBookGroups. Codes and names
    // must stay parallel, as an index into one is used for the other.
    void fillBookListsAppendsPublicAndGroups()
    {
        m_transport.answer(QStringLiteral("Get_Ztz"), groupsXml());
        TransportScope scope(&m_transport);
        QStringList codes{"2001"};
        QStringList names{"2001_测试一"};
        FillBookLists(codes, names);
        QCOMPARE(codes, (QStringList{"2001", "0", "9001", "9002"}));
        QCOMPARE(names, (QStringList{"2001_测试一", "0_<公共>", "9001_组一", "9002_组二"}));
    }

    void bookListLoadsTheUsersBooks()
    {
        m_transport.answer(QStringLiteral("Get_UserBooks"),
                           booksXml({{Variant(2001), Variant(QStringLiteral("测试一")), Variant(7)},
                                     {Variant(2002), Variant(QStringLiteral("测试二")), Variant(0)}}));
        TransportScope scope(&m_transport);
        BookList books;
        // A leftover entry and a leftover error text are planted so that the checks below prove a
        // successful load() replaces the former and clears the latter.
        books.append({QStringLiteral("stale"), QString(), 1});
        QString error(QStringLiteral("stale"));
        QVERIFY(books.load(QStringLiteral("用户账套"), &error));
        QCOMPARE(error, QString());
        QCOMPARE(m_transport.lastParams(QStringLiteral("Get_UserBooks")), QStringLiteral("<Param type=\"用户账套\"/>"));
        QCOMPARE(describe(books), (QStringList{"2001_测试一/7", "2002_测试二/0"}));
        QCOMPARE(books.grant(QStringLiteral("2001")), 7);
        QCOMPARE(books.grant(QStringLiteral("2002")), 0);
        // An unknown id gives -1, which keeps it distinct from book 2002, known but with grant 0.
        QCOMPARE(books.grant(QStringLiteral("9999")), -1);
        // "200" is the start of both loaded ids, so this fails if the lookup ever matches by
        // prefix.
        QCOMPARE(books.grant(QStringLiteral("200")), -1);
        QCOMPARE(books.indexOf(QStringLiteral("2002")), 1);

        // Out-of-range positions are clamped: with two books loaded, 99 lands at the end and -5 at
        // the front.
        books.insert(99, {QStringLiteral("last"), QString(), 0});
        books.insert(-5, {QStringLiteral("first"), QString(), 0});
        QCOMPARE(books.at(0).id, QStringLiteral("first"));
        QCOMPARE(books.at(books.count() - 1).id, QStringLiteral("last"));
    }

    // The host tells the mask it applies for the public entry and each group
    // after the ordinary books; only those books are entries.
    void bookListTakesTheHostsGrantsForPublicAndGroups_data()
    {
        QTest::addColumn<QVector<int>>("hostRows");  // kind, id, grant triples after the books
        QTest::addColumn<QStringList>("expected");

        // An empty vector selects the three-column answer, in which case public and groups fall
        // back to 63.
        QTest::newRow("older host: no kinds, every right on public and groups")
            << QVector<int>() << QStringList{"0_<公共>/63", "9001_组一/63", "9002_组二/63", "2001_测试一/7"};
        QTest::newRow("view-only on public and one group")
            << QVector<int>{0, 0, 0, 2, 9001, 0, 2, 9002, 5}
            << QStringList{"0_<公共>/0", "9001_组一/0", "9002_组二/5", "2001_测试一/7"};
        // Group 9002 has no row of its own, so it gets the public mask, 1, and not 63. Falling
        // back to 63 would grant more than the host stated.
        QTest::newRow("a group the host left out takes the public entry's")
            << QVector<int>{0, 0, 1, 2, 9001, 3} << QStringList{"0_<公共>/1", "9001_组一/3", "9002_组二/1", "2001_测试一/7"};
    }

    void bookListTakesTheHostsGrantsForPublicAndGroups()
    {
        QFETCH(QVector<int>, hostRows);
        QFETCH(QStringList, expected);

        QVector<QVector<Variant>> rows{{Variant(2001), Variant(QStringLiteral("测试一")), Variant(7), Variant(1)}};
        // Reorders each triple into column order. For {0, 0, 1, 2, 9001, 3} the rows become id 0,
        // grant 1, kind 0 and id 9001, grant 3, kind 2. The filler name 其他 must not show up in the
        // result, since group names come from Get_Ztz.
        for (qsizetype i = 0; i + 2 < hostRows.size(); i += 3)
            rows.append({Variant(hostRows[i + 1]), Variant(QStringLiteral("其他")), Variant(hostRows[i + 2]), Variant(hostRows[i])});
        if (hostRows.isEmpty()) {
            m_transport.answer(QStringLiteral("Get_UserBooks"), booksXml({{Variant(2001), Variant(QStringLiteral("测试一")), Variant(7)}}));
        } else {
            m_transport.answer(QStringLiteral("Get_UserBooks"),
                               ScriptedTransport::recordsetXml(
                                   {FieldDef{QStringLiteral("l_id"), ftInteger}, FieldDef{QStringLiteral("vc_name"), ftVarWChar, 100},
                                    FieldDef{QStringLiteral("l_grant"), ftInteger}, FieldDef{QStringLiteral("l_kind"), ftInteger}},
                                   rows));
        }
        m_transport.answer(QStringLiteral("Get_Ztz"), groupsXml());
        TransportScope scope(&m_transport);
        BookList books;
        QVERIFY(books.load(QStringLiteral("用户账套")));
        // Rows of kind 0 and 2 must not become entries on load; their masks surface once
        // AddBookGroups() runs.
        QCOMPARE(describe(books), QStringList{"2001_测试一/7"});
        AddBookGroups(books);
        QCOMPARE(describe(books), expected);
    }

    // A failed load also drops what the list held before, so grants from an earlier load cannot
    // linger: book 2001 goes from 7 to -1.
    void bookListLoadFailureLeavesItEmpty()
    {
        m_transport.fail(QStringLiteral("Get_UserBooks"), -1, QStringLiteral("用户未登录"));
        TransportScope scope(&m_transport);
        BookList books;
        books.append({QStringLiteral("2001"), QString(), 7});
        QString error;
        QVERIFY(!books.load(QStringLiteral("用户账套"), &error));
        QCOMPARE(error, QStringLiteral("用户未登录"));
        QCOMPARE(books.count(), 0);
        QCOMPARE(books.grant(QStringLiteral("2001")), -1);
    }

private:
    // Shared by all tests and handed to TransportScope by address. As a member it outlives those
    // scopes, which are locals of the test functions.
    ScriptedTransport m_transport;
};

// Runs without a GUI application object, which suffices because boxes are recorded. The moc
// include below is needed since the Q_OBJECT class is defined in this .cpp and not in a header.
QTEST_GUILESS_MAIN(TestPubUtils)
#include "tst_pubutils.moc"
