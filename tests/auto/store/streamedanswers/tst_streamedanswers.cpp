// A streamed call hands on the very bytes of the whole answer: lists
// written piece by piece, other answers whole, failures with nothing.
#include "../common/storetestenv.h"

#include <store/businessstore.h>

#include <QTest>

namespace {

// Trades of the demo's items in book 1000, enough for several pieces, one
// of them with the characters the writer escapes; on SQLite another with
// bytes that are no UTF-8, as another program may have stored them.
QStringList tradeRows(const QString &backend)
{
    // Numbers run from 100000 to 102999, alternating between the items 8 and 9, with dates spread
    // over the twelve months of 2019. Every fifth row has l_mmfx 0 and the others 1, so 2400 of
    // the 3000 answer to kBuys.
    QStringList values;
    for (int i = 0; i < 3000; ++i)
        values << QStringLiteral("(%1, 0, 1000, %2, 'GQ0001', '%3', '2019-%4-15', '%5.25', '%6', '%7.50', '0.00', 2,"
                                 " 'CNY', %8, 1, 0, '1', '2')")
                      .arg(100000 + i)
                      .arg(8 + i % 2)
                      .arg(i % 2 ? QStringLiteral("HT0002") : QStringLiteral("HT0001"))
                      .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
                      .arg(i % 97)
                      .arg(100 + i)
                      .arg(i * 7)
                      .arg(i % 5 ? 1 : 0);
    // The rows go in as one INSERT. The trade changed afterwards, 101501, must be a buy to show up
    // in the list: 1501 % 5 is 1, so it is. The doubled apostrophe is SQL's way of writing one.
    QStringList sql{QStringLiteral("INSERT INTO t_gqmm (l_bh, l_version, l_ztbh, l_zqnm, vc_zqdm, vc_hydm, d_rq, en_jg, l_sl,"
                                   " en_je, en_fy, l_tzlx, vc_jsbz, l_mmfx, l_clbz, l_xgbz, vc_maker, vc_fhr) VALUES ")
                    + values.join(QStringLiteral(", ")),
                    QStringLiteral("UPDATE t_gqmm SET vc_maker = 'a&b<c>\"d''e\t甲' WHERE l_bh = 101501")};
    // PostgreSQL refuses such bytes in a UTF-8 database, hence the restriction to SQLite. FF can't
    // occur in UTF-8 and C3 lacks the byte that should follow it. 102001 is a buy as well.
    if (backend == QLatin1String("sqlite"))
        sql << QStringLiteral("UPDATE t_gqmm SET vc_fhr = CAST(X'41FF42C3' AS TEXT) WHERE l_bh = 102001");
    return sql;
}

// The period covers the whole of 2019 and so every inserted date; both filter attributes are left
// empty.
const char kBuys[] = "<param FundID=\"1000\" ztbh=\"1000\" begin=\"20190101\" end=\"20191231\" gqdm=\"\" gqmc=\"\""
                     " mmfx=\"1\" Verify=\"1\"/>";

} // namespace

// call() has two forms, one filling a string and one handing bytes to a sink. The first serves as
// the reference for the second, so no answer has to be spelled out here.
class TestStreamedAnswers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_env.start(); }
    void cleanupTestCase() { m_env.stop(); }

    void aStreamedAnswerIsTheWholeAnswersBytes_data();
    void aStreamedAnswerIsTheWholeAnswersBytes();
    void aSinkThatTakesNoMoreIsHandedNoMore();

private:
    StoreTestEnv m_env;
};

void TestStreamedAnswers::aStreamedAnswerIsTheWholeAnswersBytes_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("params");
    // A lower bound, since the size of a piece is the store's own affair. For the failing cases it
    // is 0, and the test then asks for exactly none.
    QTest::addColumn<int>("pieces"); // at least this many
    QTest::addColumn<bool>("fails");
    struct Case
    {
        const char *name, *method, *params;
        int pieces;
        bool fails;
    };
    // The list without rows still expects one piece: an empty list is a document too, and a caller
    // must be able to tell it from a failure, which hands on nothing.
    const Case cases[] = {
        {"listOfManyRows", "Gqmm_list", kBuys, 3, false},
        {"listOfNoRow", "Gqmm_list",
         "<param ztbh=\"1000\" begin=\"20300101\" end=\"20301231\" gqdm=\"\" gqmc=\"\" mmfx=\"1\" Verify=\"1\"/>", 1, false},
        {"viewAnsweredWhole", "Gqmm_View", "<Param bh=\"101501\" />", 1, false},
        {"valueAnsweredWhole", "Get_SysParam", "<Param FundID=\"1000\" Param=\"JCSZ_WSSGQSFFH\"/>", 1, false},
        {"refusedListHandsNothing", "Gqmm_list", "<param ztbh=\"1000\" begin=\"x\" mmfx=\"1\"/>", 0, true},
        {"unknownMethodHandsNothing", "No_Such_Method", "", 0, true},
    };
    // Six cases on two backends make twelve rows, named like sqlite_listOfNoRow.
    for (const char *backend : {"sqlite", "postgres"})
        for (const Case &c : cases)
            QTest::addRow("%s_%s", backend, c.name) << QString::fromLatin1(backend) << QString::fromLatin1(c.method)
                                                    << QString::fromLatin1(c.params) << c.pieces << c.fails;
}

void TestStreamedAnswers::aStreamedAnswerIsTheWholeAnswersBytes()
{
    QFETCH(QString, backend);
    QFETCH(QString, method);
    QFETCH(QString, params);
    QFETCH(int, pieces);
    QFETCH(bool, fails);
    QString error;
    // The trades inserted next have fixed numbers, so each row starts with a store of its own.
    auto store = m_env.freshStore(backend, true, &error);
    QVERIFY2(store, qPrintable(error));
    QVERIFY2(m_env.execSql(backend, tradeRows(backend), &error), qPrintable(error));

    QString whole, wholeError;
    const int wholeRc = store->call(1, method, params, whole, wholeError);
    QByteArray streamed;
    int handed = 0;
    QString streamedError;
    // The sink gets a pointer and a length and relies on no terminator. Returning true asks for
    // the next piece; the other test returns false.
    const int rc = store->call(1, method, params, [&](const char *utf8, qsizetype n) {
        streamed.append(utf8, n);
        ++handed;
        return true;
    }, streamedError);
    QCOMPARE(rc, wholeRc);
    QCOMPARE(streamedError, wholeError);
    QCOMPARE(rc < 0, fails);
    // At least three calls for the long list show that it was not gathered into one string first.
    QVERIFY2(handed >= pieces, qPrintable(QString::number(handed)));
    if (fails)
        QCOMPARE(handed, 0);
    // The pieces are joined as bytes and compared without decoding, so it does not matter where
    // one ends, even within a character.
    QCOMPARE(streamed, whole.toUtf8());
    // Just the long list expects more than one piece, and only there is trade 101501 sure to
    // appear. The tab must come out as a reference, or a reader of the XML would see a blank.
    if (pieces > 1)
        QVERIFY(whole.contains(QStringLiteral("VC_MAKER='a&amp;b&lt;c&gt;&quot;d&apos;e&#x9;甲'")));
    // Each byte that does not decode becomes one U+FFFD, while the A and B around them stay.
    if (backend == QLatin1String("sqlite") && pieces > 1)
        QVERIFY(whole.contains(QStringLiteral("VC_FHR='A\uFFFDB\uFFFD'")));
}

void TestStreamedAnswers::aSinkThatTakesNoMoreIsHandedNoMore()
{
    QString error;
    auto store = m_env.freshStore(QStringLiteral("sqlite"), true, &error);
    QVERIFY2(store, qPrintable(error));
    QVERIFY2(m_env.execSql(QStringLiteral("sqlite"), tradeRows(QStringLiteral("sqlite")), &error), qPrintable(error));
    int handed = 0;
    // The return code is left unchecked, as the test is about the number of calls to the sink:
    // after the first false there must be no second.
    store->call(1, QStringLiteral("Gqmm_list"), QString::fromLatin1(kBuys), [&](const char *, qsizetype) {
        ++handed;
        return false;
    }, error);
    QCOMPARE(handed, 1);
    // The store answers the next call as ever.
    QString result;
    QVERIFY(store->call(1, QStringLiteral("Gqmm_list"), QString::fromLatin1(kBuys), result, error) >= 0);
    // The full list has 2400 buys, so more than 2000 rows rules out an answer cut short by the
    // call before.
    QVERIFY(result.count(QLatin1String("<z:row")) > 2000);
}

QTEST_GUILESS_MAIN(TestStreamedAnswers)
#include "tst_streamedanswers.moc"
