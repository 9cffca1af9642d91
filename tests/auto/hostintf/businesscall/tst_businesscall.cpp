/*
 * Drives the business call functions against fake transports and checks the code, text and
 * recordset that reach the caller. A test creates a transport, installs it with a TransportScope,
 * then calls BussinessMethod, CallOrReport or BussinessMethodRecordset, which find it through
 * shared state and not through an argument. Message boxes are watched through MsgBoxSeam, which
 * can queue answers and log what would have been shown. Transport, presenter and seam outlive a
 * single test, so init() resets them before the next one; the session values and the blob error
 * handler are put back by the tests that change them.
 */
#include <hostintf/dllinterface.h>
#include <hostintf/errorreport.h>
#include <hostintf/msgbox.h>
#include <hostintf/transportscope.h>
#include <support/scriptedtransport.h>

#include <recordset/psADODB.h>

#include <QTest>

#include <stdexcept>

namespace {

// Fails by throwing instead of returning a code, so the tests can see that the exception stops
// inside BussinessMethod and comes back as -1 with a text.
class ThrowingTransport : public IBusinessTransport
{
public:
    explicit ThrowingTransport(bool standard) : m_standard(standard) {}
    int call(const QString &, const QString &, QString &, QString &) override
    {
        if (m_standard)
            throw std::runtime_error("存储连接已断开");
        // An int does not derive from std::exception, so a handler for that type alone would let
        // it through. There is no what() to read either, which is why the expected text is built
        // from the method name.
        throw 42;
    }

private:
    bool m_standard;
};

// A host that hands its answer on in pieces of 64 KiB, as the store writes
// a list, and counts how it was asked.
class PieceTransport : public IBusinessTransport
{
public:
    PieceTransport(const QByteArray &answer, int code) : m_answer(answer), m_code(code) {}
    // Gives the answer in one piece. The counter tells the test whether the caller came back for
    // the full text after the streamed reading.
    int call(const QString &, const QString &, QString &result, QString &error) override
    {
        ++wholeCalls;
        result = QString::fromUtf8(m_answer);
        if (m_code < 0)
            error = QStringLiteral("查询失败");
        return m_code;
    }
    int callStreamed(const QString &, const QString &, const Utf8Sink &sink, QString &error) override
    {
        // Counted before the failure check, so a failed request also shows up as one streamed
        // call.
        ++streamedCalls;
        // A failure returns before the sink is used: the caller gets the code and the text but not
        // a single byte of content.
        if (m_code < 0) {
            error = QStringLiteral("查询失败");
            return m_code;
        }
        // Cuts by bytes, not characters: 150000 bytes go out as 65536, 65536 and 18928. A Chinese
        // character takes three bytes in UTF-8 and may be split between two pieces, so a receiver
        // cannot decode each piece on its own. An empty answer never calls the sink. The explicit
        // qsizetype is needed because qMin cannot deduce one type from an int and a qsizetype.
        for (qsizetype at = 0; at < m_answer.size(); at += 65536)
            sink(m_answer.constData() + at, qMin<qsizetype>(65536, m_answer.size() - at));
        return m_code;
    }
    int wholeCalls = 0, streamedCalls = 0;

private:
    QByteArray m_answer;
    int m_code;
};

// A list of some megabytes as the store writes it; with a row of another
// form (a closing tag of its own) or a value of no type far into it.
QByteArray longList(const QByteArray &from = QByteArray(), const QByteArray &to = QByteArray())
{
    auto rs = Recordset::create({FieldDef{QStringLiteral("l_bh"), ftInteger}, FieldDef{QStringLiteral("vc_zqjc"), ftVarWChar, 100}});
    // Names repeat every 50 rows. Row 190000 is therefore number 0, which the replacement text in
    // the test data relies on, and the last row, 199999, is number 49, which the test reads back.
    for (int i = 0; i < 200000; ++i)
        rs->appendRow({Variant(i), Variant(QStringLiteral("未上市股权%1号").arg(i % 50))});
    QByteArray xml = recordsetToXmlUtf8(*rs);
    // The replacement works on the written XML, so the pattern must match the writer's output byte
    // for byte, quotes and attribute order included. A pattern that is not found leaves the list
    // unchanged without any sign of it.
    if (!from.isEmpty())
        xml.replace(from, to);
    return xml;
}

} // namespace

class TestBusinessCall : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before each test function and again before each data row, so a row cannot
    // inherit a transport, a presenter or a logged box from the row before.
    void init()
    {
        SetBusinessTransport(nullptr);
        SetMsgBoxPresenter(nullptr);
        // An answer left in the queue would be taken by the first box of a later test.
        MsgBoxSeam::clearAnswers();
        MsgBoxSeam::clearShown();
        MsgBoxSeam::setRecording(false);
    }

    void withoutTransportEveryCallFails()
    {
        // Filled beforehand so that the check below proves the failed call empties the result,
        // rather than finding it empty from the start.
        Variant result(QStringLiteral("stale"));
        QString error;
        QCOMPARE(BussinessMethod(QStringLiteral("Gqhq_list"), QStringLiteral("<param/>"), result, error), -1);
        QCOMPARE(error, QStringLiteral("没有连接到业务服务"));
        QVERIFY(result.isEmpty());

        // The QByteArray overload must report the same failure, with its text encoded as UTF-8.
        QByteArray error8;
        QCOMPARE(BussinessMethod(QByteArray("Gqhq_list"), QByteArray(), result, error8), -1);
        QCOMPARE(QString::fromUtf8(error8), QStringLiteral("没有连接到业务服务"));
    }

    void successCarriesResultTextAndExactParams()
    {
        ScriptedTransport transport;
        transport.answer(QStringLiteral("Get_SysParam"), QStringLiteral("1"));
        // Declared after the transport and so destroyed before it: the installed pointer is
        // withdrawn while the object still exists. Keep this order in new tests.
        TransportScope scope(&transport);
        Variant result;
        QString error;
        const QString params = QStringLiteral("<Param FundID=\"0\" Param=\"JCSZ_WSSGQSFFH\"/>");
        QCOMPARE(BussinessMethod(QStringLiteral("Get_SysParam"), params, result, error), 0);
        QCOMPARE(result.type(), Variant::String);
        QCOMPARE(result.toString(), QStringLiteral("1"));
        QCOMPARE(error, QString());
        // The parameters must arrive unchanged, character for character; the call neither
        // reformats nor re-escapes the XML.
        QCOMPARE(transport.lastParams(QStringLiteral("Get_SysParam")), params);
    }

    void eightBitOverloadIsUtf8()
    {
        ScriptedTransport transport;
        transport.answer(QStringLiteral("Get_Dictionary"), QStringLiteral("结果"));
        transport.fail(QStringLiteral("Gqhq_Del"), -2, QStringLiteral("删除失败：记录已复核"));
        TransportScope scope(&transport);
        Variant result;
        QByteArray error;
        QCOMPARE(BussinessMethod(QByteArray("Get_Dictionary"), QStringLiteral("<Param name=\"用户账套\"/>").toUtf8(), result, error), 0);
        QCOMPARE(result.toString(), QStringLiteral("结果"));
        // The transport takes QString, so the bytes were decoded on the way in. Chinese text in
        // the parameters shows that this was done as UTF-8; a Latin-1 reading would give other
        // characters.
        QCOMPARE(transport.lastParams(QStringLiteral("Get_Dictionary")), QStringLiteral("<Param name=\"用户账套\"/>"));
        QCOMPARE(BussinessMethod(QByteArray("Gqhq_Del"), QByteArray(), result, error), -2);
        QCOMPARE(QString::fromUtf8(error), QStringLiteral("删除失败：记录已复核"));
    }

    void failureKeepsCodeAndText_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("error");
        QTest::newRow("with text") << -1 << QStringLiteral("账套不存在");
        // A failure may come without a text. The code must still reach the caller, and no
        // substitute text may be made up.
        QTest::newRow("empty text") << -1 << QString();
        QTest::newRow("other negative code") << -5 << QStringLiteral("无权限");
    }
    void failureKeepsCodeAndText()
    {
        QFETCH(int, code);
        QFETCH(QString, error);
        ScriptedTransport transport;
        transport.fail(QStringLiteral("Gqhq_Edit"), code, error);
        TransportScope scope(&transport);
        Variant result;
        // The old text must be replaced even when the transport's own is empty; otherwise the
        // caller would show the message of an earlier call.
        QString errorText(QStringLiteral("stale"));
        QCOMPARE(BussinessMethod(QStringLiteral("Gqhq_Edit"), QStringLiteral("<param/>"), result, errorText), code);
        QCOMPARE(errorText, error);
    }

    void throwingTransportGivesFailure_data()
    {
        QTest::addColumn<bool>("standard");
        QTest::addColumn<QString>("error");
        QTest::newRow("std::exception") << true << QStringLiteral("存储连接已断开");
        QTest::newRow("anything else") << false << QStringLiteral("业务服务调用异常：Gqhq_list");
    }
    void throwingTransportGivesFailure()
    {
        QFETCH(bool, standard);
        QFETCH(QString, error);
        ThrowingTransport transport(standard);
        TransportScope scope(&transport);
        Variant result;
        QString errorText;
        QCOMPARE(BussinessMethod(QStringLiteral("Gqhq_list"), QString(), result, errorText), -1);
        QCOMPARE(errorText, error);
    }

    // The columns hold what the transport does (code, error) and what is expected of CallOrReport:
    // its answer and the number of boxes.
    void callOrReportShowsTheHostTextUnderTheCaller_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<int>("boxes");

        QTest::newRow("success shows nothing") << 0 << QString() << true << 0;
        QTest::newRow("a positive code is a success") << 3 << QString() << true << 0;
        QTest::newRow("failure shows the host's text") << -1 << QStringLiteral("主机拒绝") << false << 1;
        // The answer is still false here, so callers must go by the return value and not by
        // whether a box appeared.
        QTest::newRow("failure without text shows nothing") << -2 << QString() << false << 0;
    }

    void callOrReportShowsTheHostTextUnderTheCaller()
    {
        QFETCH(int, code);
        QFETCH(QString, error);
        QFETCH(bool, answer);
        QFETCH(int, boxes);

        ScriptedTransport transport;
        TransportScope scope(&transport);
        if (code < 0)
            transport.fail(QStringLiteral("Gqhq_Del"), code, error);
        else
            transport.answer(QStringLiteral("Gqhq_Del"), QStringLiteral("done"));
        // With recording on, a box is logged and answered by the seam, so the test can count boxes
        // without a presenter.
        MsgBoxSeam::setRecording(true);
        Variant result;
        QCOMPARE(CallOrReport(QStringLiteral("Gqhq_Del"), QStringLiteral("<Param/>"), result, QStringLiteral("删除失败"), 48),
                 answer);
        // Switched off before the remaining checks, because a failed QCOMPARE returns from the
        // function at once and skips what follows.
        MsgBoxSeam::setRecording(false);
        QCOMPARE(transport.lastParams(QStringLiteral("Gqhq_Del")), QStringLiteral("<Param/>"));
        QCOMPARE(result.toString(), answer ? QStringLiteral("done") : QString());
        QCOMPARE(int(MsgBoxSeam::shown().size()), boxes);
        // The last box is looked at only when one is expected. It must carry the transport's text,
        // with the caller's caption and flags passed through unchanged.
        if (boxes) {
            QCOMPARE(MsgBoxSeam::last().text, error);
            QCOMPARE(MsgBoxSeam::last().caption, QStringLiteral("删除失败"));
            QCOMPARE(MsgBoxSeam::last().flags, 48);
        }
    }

    // Scopes nest like a stack: ending the inner one brings back the outer transport, not null,
    // and ending the outer one brings back the null that init() had set.
    void transportScopeRestoresThePreviousTransport()
    {
        ScriptedTransport outer;
        ScriptedTransport inner;
        {
            TransportScope a(&outer);
            {
                TransportScope b(&inner);
                QCOMPARE(BusinessTransport(), &inner);
            }
            QCOMPARE(BusinessTransport(), &outer);
        }
        QCOMPARE(BusinessTransport(), nullptr);
    }

    // Fixes the rules of the scripted transport that other tests lean on: queued replies come in
    // order, an answer for exact parameters wins over the general one, and an unknown method
    // fails.
    void scriptedTransportAnswersInScriptOrder()
    {
        ScriptedTransport transport;
        transport.queueAnswer(QStringLiteral("Data_Tgqxx_Get_NewID"), QStringLiteral("101"));
        transport.queueFailure(QStringLiteral("Data_Tgqxx_Get_NewID"), -1, QStringLiteral("编号已用完"));
        transport.queueAnswer(QStringLiteral("Data_Tgqxx_Get_NewID"), QStringLiteral("103"));
        transport.answer(QStringLiteral("Gqhq_View"), QStringLiteral("any"));
        transport.answerFor(QStringLiteral("Gqhq_View"), QStringLiteral("<Param bh=\"7\" />"), QStringLiteral("seven"));
        TransportScope scope(&transport);

        QStringList got;
        // Four calls meet three queued replies. The queue yields 101, the failure text and 103,
        // and then the last reply repeats, so the fourth call gets 103 again.
        for (int i = 0; i < 4; ++i) {
            Variant result;
            QString error;
            const int code = BussinessMethod(QStringLiteral("Data_Tgqxx_Get_NewID"), QString(), result, error);
            got << (code < 0 ? error : result.toString());
        }
        QCOMPARE(got, (QStringList{"101", "编号已用完", "103", "103"}));

        Variant result;
        QString error;
        QCOMPARE(BussinessMethod(QStringLiteral("Gqhq_View"), QStringLiteral("<Param bh=\"7\" />"), result, error), 0);
        QCOMPARE(result.toString(), QStringLiteral("seven"));
        QCOMPARE(BussinessMethod(QStringLiteral("Gqhq_View"), QStringLiteral("<Param bh=\"8\" />"), result, error), 0);
        QCOMPARE(result.toString(), QStringLiteral("any"));
        QCOMPARE(BussinessMethod(QStringLiteral("Gqhq_Nothing"), QString(), result, error), -1);
        QCOMPARE(error, QStringLiteral("未知的业务方法：Gqhq_Nothing"));

        // Four calls for a new number, two views and the unknown method make seven, so calls that
        // fail are logged too. Index 4 is the first view, after the four numbers at 0 to 3.
        QCOMPARE(transport.calls().size(), 7);
        QCOMPARE(transport.calls().at(4), (ScriptedTransport::Call{"Gqhq_View", "<Param bh=\"7\" />"}));
        QCOMPARE(transport.lastParams(QStringLiteral("Gqhq_View")), QStringLiteral("<Param bh=\"8\" />"));
        QCOMPARE(transport.callCount(QStringLiteral("Data_Tgqxx_Get_NewID")), 4);
        // A null string marks a method that was not called at all.
        QVERIFY(transport.lastParams(QStringLiteral("Gqhq_Del")).isNull());

        // Clears the log of calls but keeps the script: the general answer for Gqhq_View still
        // works afterwards.
        transport.clear();
        QVERIFY(transport.calls().isEmpty());
        QCOMPARE(BussinessMethod(QStringLiteral("Gqhq_View"), QString(), result, error), 0);
        QCOMPARE(result.toString(), QStringLiteral("any"));
    }

    void aListIsReadAsItComesAndAskedForAgainOnlyWhenLong_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("rows"); // -1: no recordset
        QTest::addColumn<int>("wholeCalls");
        const QByteArray list = longList();
        QTest::newRow("long list") << list << 0 << 200000 << 0;
        // The call itself succeeds with code 0 although no recordset results, and a short text is
        // not requested a second time.
        QTest::newRow("short answer that is no recordset") << QStringLiteral("不是记录集").toUtf8() << 0 << -1 << 0;
        QTest::newRow("empty answer") << QByteArray() << 0 << -1 << 0;
        QTest::newRow("failure") << QByteArray() << -1 << -1 << 0;
        // What the rows' scanner leaves to the whole reading, far into a long text.
        QTest::newRow("long list with a row of another form")
            << longList("<z:row l_bh='190000' vc_zqjc='未上市股权0号'/>", "<z:row l_bh='190000' vc_zqjc='未上市股权0号'></z:row>")
            << 0 << 200000 << 1;
        // The replacement puts a letter into an integer field. The streamed reading gives up, the
        // whole text is requested once, and that reading fails as well, so the code is 0 with no
        // recordset.
        QTest::newRow("long list with a value of no type") << longList(" l_bh='190000'", " l_bh='x'") << 0 << -1 << 1;
    }

    void aListIsReadAsItComesAndAskedForAgainOnlyWhenLong()
    {
        QFETCH(QByteArray, answer);
        QFETCH(int, code);
        QFETCH(int, rows);
        QFETCH(int, wholeCalls);
        PieceTransport transport(answer, code);
        TransportScope scope(&transport);
        RecordsetPtr rs;
        QString error;
        // Returns the transport's code whether or not the text could be read as a recordset, so a
        // caller has to check the pointer as well as the code.
        QCOMPARE(BussinessMethodRecordset(QStringLiteral("Gqmm_list"), QString(), rs, error), code);
        QCOMPARE(error, code < 0 ? QStringLiteral("查询失败") : QString());
        QCOMPARE(rs ? rs->recordCount() : -1, rows);
        // Streaming is tried first and exactly once in each row; the whole text may only follow as
        // a second request.
        QCOMPARE(transport.streamedCalls, 1);
        QCOMPARE(transport.wholeCalls, wholeCalls);
        if (rs) {
            // The last row is checked because it proves the list was read to its end: 199999 % 50
            // is 49. The rows after the altered one at 190000 must be there too.
            rs->moveLast();
            QCOMPARE(rs->value(QStringLiteral("vc_zqjc")).toString(), QStringLiteral("未上市股权49号"));
        }
    }

    void recordsetTextRoundTrip()
    {
        RecordsetPtr bad;
        // Text that is no recordset leaves the pointer null instead of giving an empty recordset,
        // so callers can tell the two apart.
        XmlToRecordSet(QStringLiteral("不是记录集"), bad);
        QVERIFY(!bad);

        RecordsetPtr rs = Recordset::create({FieldDef{QStringLiteral("l_id"), ftInteger}, FieldDef{QStringLiteral("vc_name"), ftVarWChar, 50}});
        // The ampersand and the quotes have a meaning in XML. They come back intact only if
        // writing escapes them and reading undoes it.
        rs->appendRow({Variant(2001), Variant(QStringLiteral("测试 & \"账套\""))});
        QString xml;
        RecordSetToXml(rs, xml);
        const RecordsetPtr back = XmlToRecordSet(xml);
        QVERIFY(back);
        QCOMPARE(back->recordCount(), 1);
        back->moveFirst();
        QCOMPARE(back->value(QStringLiteral("l_id")).toInt(), 2001);
        QCOMPARE(back->value(QStringLiteral("vc_name")).toString(), QStringLiteral("测试 & \"账套\""));
    }

    void longBinaryStoreFailureReachesTheErrorReporter()
    {
        // Connects failed blob stores to the message box, the path this test follows from the
        // stream to the logged box.
        InstallApplicationErrorReporter();
        MsgBoxSeam::setRecording(true);
        MsgBoxSeam::clearShown();
        auto rs = Recordset::create({{QStringLiteral("B_NR"), ftLongVarBinary}});
        rs->appendRow({Variant::fromBytes("keep")});
        auto readOnly = rs->clone(true);
        // Must be set before the warning is issued. Qt Test also fails the test if the announced
        // message does not come, so this line checks the log output as well. The 3 bytes are the
        // length of the text written below.
        QTest::ignoreMessage(QtWarningMsg, "无法把 3 字节的内容保存到字段“B_NR”：记录集是只读的");
        {
            // The inner block destroys the stream before the checks, so the store attempt is over
            // whether it is made by the write or by the destructor.
            TpsADOBlobStream stream(readOnly->field(0), true);
            stream.write("new");
        }
        MsgBoxSeam::setRecording(false);
        // init() does not reset this handler, so it is removed here, ahead of the checks that
        // could end the function early.
        SetBlobStoreErrorHandler(nullptr);
        // The refused write must leave the original content in the recordset the clone was made
        // from.
        QCOMPARE(rs->value(0).toBytes(), QByteArray("keep"));
        QCOMPARE(MsgBoxSeam::shown().size(), 1);
        QCOMPARE(MsgBoxSeam::last().text, QStringLiteral("无法把 3 字节的内容保存到字段“B_NR”：记录集是只读的"));
        QCOMPARE(MsgBoxSeam::last().caption, QStringLiteral("错误"));
        QCOMPARE(MsgBoxSeam::last().flags, int(MB_ICONSTOP));
    }

    void sessionStartsWithNoUserAndTakesTheSignedInOne()
    {
        QCOMPARE(CurrentUserID(), 0);
        QCOMPARE(CurrentAccountBook(), QString());
        SetCurrentUserID(7);
        SetCurrentAccountBook(QStringLiteral("2001"));
        QCOMPARE(CurrentUserID(), 7);
        QCOMPARE(CurrentAccountBook(), QStringLiteral("2001"));
        // init() does not touch the session, so the starting values are restored for whatever runs
        // later in the same process.
        SetCurrentUserID(0);
        SetCurrentAccountBook(QString());
    }

    // With nobody to ask, a plain notice counts as read, but a question is answered with cancel,
    // so a run without a user interface does not confirm a deletion. Recording is off, so nothing
    // is logged either.
    void msgBoxWithoutPresenterAnswersOkButRefusesQuestions()
    {
        QCOMPARE(qvMsgBox(QStringLiteral("命令行运行"), QStringLiteral("提示"), MB_ICONWARNING), int(IDOK));
        QCOMPARE(qvMsgBox(QStringLiteral("请确认是否删除所选的数据"), QStringLiteral("确认删除"), 289), int(IDCANCEL));
        QVERIFY(MsgBoxSeam::shown().isEmpty());
    }

    void msgBoxSeamAnswersBeforeThePresenter()
    {
        int drawn = 0;
        // The lambda holds a reference to a local variable, so it must not stay installed after
        // this test. init() removes it as well should a failed check return early.
        SetMsgBoxPresenter([&drawn](const QString &, const QString &, int) { ++drawn; return int(IDCANCEL); });

        // Recording is still off here. A queued answer alone is enough to keep the box from the
        // presenter, and the box is logged all the same.
        MsgBoxSeam::setNextAnswer(IDCANCEL);
        QCOMPARE(qvMsgBox(nullptr, QStringLiteral("请确认是否删除所选的数据"), QStringLiteral("确认删除"), 289), int(IDCANCEL));
        QCOMPARE(drawn, 0);
        QCOMPARE(MsgBoxSeam::last().caption, QStringLiteral("确认删除"));
        QCOMPARE(MsgBoxSeam::last().flags, 289);

        MsgBoxSeam::setRecording(true);
        // One answer for two boxes: the first takes IDCANCEL, the second finds the queue empty and
        // gets IDOK because recording is on. Neither reaches the presenter.
        MsgBoxSeam::setNextAnswer(IDCANCEL);
        QCOMPARE(qvMsgBox(QStringLiteral("一"), QStringLiteral("甲"), 16), int(IDCANCEL));
        QCOMPARE(qvMsgBox(QStringLiteral("二"), QStringLiteral("乙"), 48), int(IDOK));
        QCOMPARE(drawn, 0);
        // The earlier box with the queued answer plus the two recorded ones.
        QCOMPARE(MsgBoxSeam::shown().size(), 3);
        QCOMPARE(MsgBoxSeam::last().text, QStringLiteral("二"));

        MsgBoxSeam::setRecording(false);
        MsgBoxSeam::clearShown();
        // With recording off and no answer queued, the box goes to the presenter, whose IDCANCEL
        // comes back unchanged, and it is not logged.
        QCOMPARE(qvMsgBox(QStringLiteral("三"), QStringLiteral("丙"), 64), int(IDCANCEL));
        QCOMPARE(drawn, 1);
        QVERIFY(MsgBoxSeam::shown().isEmpty());
        SetMsgBoxPresenter(nullptr);
    }
};

// Creates a QCoreApplication without any GUI, so no test here may open a real window; boxes have
// to go through the seam or a presenter function.
QTEST_GUILESS_MAIN(TestBusinessCall)
#include "tst_businesscall.moc"
