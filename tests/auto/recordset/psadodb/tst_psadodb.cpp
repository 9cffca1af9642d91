/*
 * Exercises key lookup, value comparison, field reading and writing, and blob streaming of psADODB
 * against in-memory recordsets. The lookup tests hand a recordset and a list of key fields to a
 * TpsADOData, which sorts the recordset by those fields; FindKey then moves that same recordset's
 * cursor, so the tests read the result back from the recordset itself. Positions in the expected
 * results therefore count rows in sorted order, not in the order they were appended. The field and
 * stream tests need no TpsADOData instance and work directly on a recordset field.
 */
#include <recordset/psADODB.h>
#include <values/datetime.h>

#include <QRegularExpression>
#include <QTest>

namespace {

// Stored rows and search keys both build their dates here, so a match never depends on two ways of
// making a date.
Variant day(int y, int m, int d) { return Variant::fromDate(EncodeDate(y, m, d)); }

// Floating-rate rows, stored out of key order; one has a Null debt number.
RecordsetPtr makeRates()
{
    auto rs = Recordset::create({{QStringLiteral("L_MAINBH"), ftInteger},
                                 {QStringLiteral("D_TXRQ"), ftDate},
                                 {QStringLiteral("EN_LL"), ftDecimal, 0, 18, 6}});
    // Number 5 occurs in three rows, so the first key alone cannot pick a row and the date has to
    // decide.
    rs->appendRow({5, day(2021, 12, 31), "3.1"});
    rs->appendRow({1, day(2021, 1, 1), "1"});
    // The highest number carries the earliest date: this row is last when sorted by number and
    // date, but first when sorted by date alone.
    rs->appendRow({7, day(2020, 1, 1), "7"});
    rs->appendRow({5, day(2021, 6, 30), "2.5"});
    rs->appendRow({Variant::null(), day(2020, 5, 5), "0"});
    rs->appendRow({5, day(2021, 1, 1), "2"});
    return rs;
}

} // namespace

// Qt Test runs the private slots in declaration order and feeds a slot from the one with the same
// name plus _data. Because Q_OBJECT stands in a .cpp file, the generated .moc has to be included
// after this class.
class tst_psADODB : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the first test. The default locale is process-wide, so the tests below all
    // run under it.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China)); }
    void keyFieldsSortTheRecordsetAndSetOptimize();
    void findKey_data();
    void findKey();
    void findKeyOnEmptyRecordsetDoesNotMove();
    void findKeyWithOneKeyUsesFind_data();
    void findKeyWithOneKeyUsesFind();
    void textKeysAreCaseSensitiveAndDecimalsEqualIntegers();
    void compareValues_data();
    void compareValues();
    void getFieldValue_data();
    void getFieldValue();
    void setFieldValueWritesLongBinaryThroughStream();
    void blobStreamStoresOnDestruction();
    void blobStreamStoreFailureIsLoggedNotThrown();
};

void tst_psADODB::keyFieldsSortTheRecordsetAndSetOptimize()
{
    auto rs = makeRates();
    TpsADOData data;
    // The stray spaces and the lower-case name are deliberate: names are trimmed, keep the case
    // they were given in, and still find field L_MAINBH.
    data.SetKeyFields(QStringLiteral(" l_mainbh , D_TXRQ"));
    QVERIFY(rs->sort().isEmpty()); // no recordset held yet
    data.SetRecordset(rs);
    QCOMPARE(data.KeyFields(), QStringList({QStringLiteral("l_mainbh"), QStringLiteral("D_TXRQ")}));
    // The sort is applied when the recordset arrives, from key fields set earlier. The findKey
    // test uses the opposite order, so both orders of the two calls must work.
    QCOMPARE(rs->sort(), QStringLiteral("l_mainbh,D_TXRQ"));
    QCOMPARE(rs->field(0)->property(QStringLiteral("Optimize")).toBool(), true);
    QCOMPARE(rs->field(1)->property(QStringLiteral("Optimize")).toBool(), true);
    // EN_LL is not a key field, so its Optimize property must stay off.
    QCOMPARE(rs->field(2)->property(QStringLiteral("Optimize")).toBool(), false);

    // Setting the held recordset again does not re-apply the sort.
    rs->setSort(QString());
    data.SetRecordset(rs);
    QVERIFY(rs->sort().isEmpty());
}

void tst_psADODB::findKey_data()
{
    QTest::addColumn<Variant>("bh");
    QTest::addColumn<Variant>("date");
    QTest::addColumn<bool>("binary");
    QTest::addColumn<int>("startPosition"); // 0: eof
    QTest::addColumn<bool>("found");
    QTest::addColumn<int>("foundPosition");

    // Sorted: (Null,2020-05-05) (1,2021-01-01) (5,2021-01-01) (5,2021-06-30) (5,2021-12-31) (7,2020-01-01)
    for (const bool binary : {true, false}) {
        const char *mode = binary ? "binary" : "stepping";
        // The mode prefix keeps row names distinct, since the loop adds the same cases twice. The
        // text from qPrintable lives only until the end of the full expression, so newRow has to
        // be called within it.
        const auto row = [mode](const char *name) -> QTestData & { return QTest::newRow(qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(mode), QLatin1String(name)))); };
        row("middle key from first row") << Variant(5) << day(2021, 6, 30) << binary << 1 << true << 4;
        // Starting at 6, behind the target at 4, shows that the search is not limited to rows
        // after the cursor.
        row("middle key from last row") << Variant(5) << day(2021, 6, 30) << binary << 6 << true << 4;
        row("middle key from eof") << Variant(5) << day(2021, 6, 30) << binary << 0 << true << 4;
        row("key is the current row") << Variant(5) << day(2021, 12, 31) << binary << 5 << true << 5;
        row("last key") << Variant(7) << day(2020, 1, 1) << binary << 2 << true << 6;
        row("Null key sorts first") << Variant::null() << day(2020, 5, 5) << binary << 6 << true << 1;
        // The key falls between position 3 (5,2021-01-01) and position 4 (5,2021-06-30). A nearest
        // row does not count as a match.
        row("date between two stored dates") << Variant(5) << day(2021, 3, 15) << binary << 1 << false << 0;
        row("date between, searching back") << Variant(5) << day(2021, 3, 15) << binary << 6 << false << 0;
        // With Null sorting first, this key falls between the Null row at 1 and (1,2021-01-01) at
        // 2.
        row("key before every row") << Variant(1) << day(2000, 1, 1) << binary << 3 << false << 0;
        row("key after every row") << Variant(9) << day(2000, 1, 1) << binary << 3 << false << 0;
    }
}

void tst_psADODB::findKey()
{
    QFETCH(Variant, bh);
    QFETCH(Variant, date);
    QFETCH(bool, binary);
    QFETCH(int, startPosition);
    QFETCH(bool, found);
    QFETCH(int, foundPosition);

    auto rs = makeRates();
    TpsADOData data;
    data.SetRecordset(rs);
    data.SetKeyFields(QStringLiteral("L_MAINBH,D_TXRQ"));
    if (startPosition > 0) {
        rs->setAbsolutePosition(startPosition);
    } else {
        // Stepping past the last row gives the eof start that position 0 stands for.
        rs->moveLast();
        rs->moveNext();
    }

    QCOMPARE(data.FindKey({bh, date}, binary), found);
    // After a miss the cursor position is not checked, so the 0 in those rows is only a filler.
    if (found) {
        QCOMPARE(rs->absolutePosition(), foundPosition);
        QCOMPARE(rs->value(1).toDate(), date.toDate());
        // Nullness is compared separately from the number, so a Null key cannot pass by matching a
        // row that merely converts to the same integer.
        QCOMPARE(rs->value(0).isNull(), bh.isNull());
        QCOMPARE(rs->value(0).toInt(), bh.toInt());
    }
}

void tst_psADODB::findKeyOnEmptyRecordsetDoesNotMove()
{
    auto rs = Recordset::create({{QStringLiteral("L_MAINBH"), ftInteger}, {QStringLiteral("D_TXRQ"), ftDate}});
    TpsADOData data;
    data.SetKeyFields(QStringLiteral("L_MAINBH,D_TXRQ"));
    data.SetRecordset(rs);
    QCOMPARE(data.FindKey({5, day(2021, 6, 30)}, true), false);
    // One key is passed for two key fields here; on an empty recordset this too is simply not
    // found.
    QCOMPARE(data.FindKey({5}, false), false);
    QCOMPARE(rs->absolutePosition(), int(adPosUnknown));

    // No keys, or no key fields: false without moving.
    auto rates = makeRates();
    // The key fields set earlier stay in force when another recordset is put in.
    data.SetRecordset(rates);
    rates->setAbsolutePosition(3);
    QCOMPARE(data.FindKey({}, true), false);
    QCOMPARE(rates->absolutePosition(), 3);
}

void tst_psADODB::findKeyWithOneKeyUsesFind_data()
{
    QTest::addColumn<QString>("keyField");
    QTest::addColumn<Variant>("key");
    QTest::addColumn<int>("startPosition");
    QTest::addColumn<bool>("found");
    QTest::addColumn<int>("foundPosition");

    // Sorted by date: 2020-01-01, 2020-05-05, 2021-01-01 (1), 2021-01-01 (5), 2021-06-30, 2021-12-31
    QTest::newRow("date ahead, searching forward") << "D_TXRQ" << day(2021, 6, 30) << 1 << true << 5;
    // The current row at 6 holds 2021-12-31, later than the key, so the search runs back to 2.
    QTest::newRow("date behind, searching backward") << "D_TXRQ" << day(2020, 5, 5) << 6 << true << 2;
    QTest::newRow("date is current") << "D_TXRQ" << day(2021, 12, 31) << 6 << true << 6;
    // The search runs over 2021-12-31, the first later date, and ends at eof instead of stopping
    // there.
    QTest::newRow("date not stored, forward to eof") << "D_TXRQ" << day(2021, 7, 1) << 1 << false << int(adPosEOF);
    QTest::newRow("date not stored, backward to bof") << "D_TXRQ" << day(2020, 3, 1) << 6 << false << int(adPosBOF);
    QTest::newRow("date key as eight-digit text") << "D_TXRQ" << Variant("20210630") << 1 << true << 5;
    // Sorted by number the rows are Null, 1, 5, 5, 5, 7, which puts 7 at position 6.
    QTest::newRow("integer key") << "L_MAINBH" << Variant(7) << 1 << true << 6;
}

void tst_psADODB::findKeyWithOneKeyUsesFind()
{
    QFETCH(QString, keyField);
    QFETCH(Variant, key);
    QFETCH(int, startPosition);
    QFETCH(bool, found);
    QFETCH(int, foundPosition);

    auto rs = makeRates();
    TpsADOData data;
    data.SetRecordset(rs);
    data.SetKeyFields(keyField);
    rs->setAbsolutePosition(startPosition);
    QCOMPARE(data.FindKey({key}, true), found);
    // Unlike in findKey, the position is compared after a miss too: it ends at eof or bof
    // depending on the search direction.
    QCOMPARE(rs->absolutePosition(), foundPosition);
}

void tst_psADODB::textKeysAreCaseSensitiveAndDecimalsEqualIntegers()
{
    auto rs = Recordset::create({{QStringLiteral("EN_JG"), ftDecimal, 0, 18, 4}, {QStringLiteral("VC_DM"), ftVarWChar}});
    // This row shares its text with a later one but has another decimal, so a lookup by text alone
    // would be caught.
    rs->appendRow({"2.5", "abc"});
    rs->appendRow({5, "ABC"});
    rs->appendRow({5, "abc"});
    rs->appendRow({5, "abd"});
    TpsADOData data;
    data.SetRecordset(rs);
    data.SetKeyFields(QStringLiteral("EN_JG,VC_DM"));
    for (const bool binary : {true, false}) {
        rs->moveFirst();
        QVERIFY(data.FindKey({5, "ABC"}, binary));
        QCOMPARE(rs->value(1).toString(), QStringLiteral("ABC"));
        rs->moveFirst();
        QVERIFY(data.FindKey({5, "abc"}, binary));
        QCOMPARE(rs->value(1).toString(), QStringLiteral("abc"));
        // The integer key 5 matched a decimal that reads back as 5.0000, with the four decimals of
        // the field.
        QCOMPARE(rs->value(0).toString(), QStringLiteral("5.0000"));
        // "Abc" differs from both stored spellings only in case, so finding either would be wrong.
        QVERIFY(!data.FindKey({5, "Abc"}, binary));
    }
}

void tst_psADODB::compareValues_data()
{
    QTest::addColumn<Variant>("a");
    QTest::addColumn<Variant>("b");
    QTest::addColumn<int>("sign");
    QTest::newRow("Null equals Null") << Variant::null() << Variant::null() << 0;
    QTest::newRow("Empty equals Empty") << Variant() << Variant() << 0;
    QTest::newRow("Null before a number") << Variant::null() << Variant(-5) << -1;
    // Together with the row above, this fixes the order as Empty, then Null, then numbers,
    // negative ones included.
    QTest::newRow("Empty before Null") << Variant() << Variant::null() << -1;
    QTest::newRow("number after Null") << Variant(-5) << Variant::null() << 1;
    QTest::newRow("decimal equals integer") << Variant::fromDecimal(QStringLiteral("5.0000")) << Variant(5) << 0;
    QTest::newRow("currency below double") << Variant::fromCurrency(1.25) << Variant(1.5) << -1;
    // Days count from 1899-12-30, which makes 2021-06-30 day 44377.
    QTest::newRow("date equals its day count") << day(2021, 6, 30) << Variant(44377.0) << 0;
    // Sign 2 means any nonzero result: the two must differ, but which comes first is left open.
    QTest::newRow("text case differs") << Variant("abc") << Variant("ABC") << 2;
    QTest::newRow("text equal") << Variant("股权") << Variant("股权") << 0;
    // As numbers 10 would be larger, but as text "10" sorts before "9" because '1' is below '9'.
    QTest::newRow("number against text by text") << Variant(10) << Variant("9") << -1;
}

void tst_psADODB::compareValues()
{
    QFETCH(Variant, a);
    QFETCH(Variant, b);
    QFETCH(int, sign);
    const int r = psCompareValues(a, b);
    if (sign == 2)
        QVERIFY(r != 0);
    else
        QCOMPARE(r < 0 ? -1 : (r > 0 ? 1 : 0), sign);
}

void tst_psADODB::getFieldValue_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<Variant>("stored");
    QTest::addColumn<int>("resultType");
    QTest::addColumn<QString>("resultText");
    QTest::newRow("long binary bytes as text") << int(ftLongVarBinary) << Variant::fromBytes("\x61\x62\x63") << int(Variant::String) << "abc";
    QTest::newRow("long binary UTF-8 text") << int(ftLongVarBinary) << Variant::fromBytes(QStringLiteral("备注").toUtf8())
                                            << int(Variant::String) << "备注";
    // Byte 0xFF cannot occur in UTF-8, so the bytes are not decoded as such; each becomes the
    // character with the same code, U+00FF and then A.
    QTest::newRow("long binary other bytes one char each") << int(ftLongVarBinary) << Variant::fromBytes("\xff\x41")
                                                           << int(Variant::String) << QStringLiteral("\u00ffA");
    QTest::newRow("decimal as double") << int(ftDecimal) << Variant::fromDecimal(QStringLiteral("1.25")) << int(Variant::Double) << "1.25";
    QTest::newRow("integer unchanged") << int(ftInteger) << Variant(3) << int(Variant::Int) << "3";
    QTest::newRow("Null stays Null") << int(ftInteger) << Variant::null() << int(Variant::Null) << "";
    QTest::newRow("long binary Null") << int(ftLongVarBinary) << Variant::null() << int(Variant::Null) << "";
}

void tst_psADODB::getFieldValue()
{
    QFETCH(int, type);
    QFETCH(Variant, stored);
    QFETCH(int, resultType);
    QFETCH(QString, resultText);
    FieldDef f{QStringLiteral("F"), type};
    if (type == ftDecimal) {
        f.precision = 18;
        // Two decimals are enough to hold the stored 1.25 without rounding.
        f.numericScale = 2;
    }
    auto rs = Recordset::create({f});
    rs->appendRow({stored});
    // Starts with a non-Null value, so the Null cases show that the call really overwrites its
    // output argument.
    Variant v = Variant(1);
    TpsADOData::GetFieldValue(rs->field(0), v);
    QCOMPARE(int(v.type()), resultType);
    QCOMPARE(v.toString(), resultText);

    rs->moveNext(); // no current row
    QVERIFY(TpsADOData::GetFieldValue(rs->field(0)).isNull());
    QVERIFY(TpsADOData::GetFieldValue(nullptr).isNull());
}

void tst_psADODB::setFieldValueWritesLongBinaryThroughStream()
{
    auto rs = Recordset::create({{QStringLiteral("B_NR"), ftLongVarBinary}, {QStringLiteral("L_A"), ftInteger}});
    rs->addNew();
    TpsADOData::SetFieldValue(rs->field(0), QStringLiteral("说明 abc"));
    QCOMPARE(int(rs->value(0).type()), int(Variant::Bytes));
    // The text is stored as UTF-8: two Chinese characters of three bytes each plus four ASCII
    // characters make 10 bytes.
    QCOMPARE(rs->value(0).toBytes(), QStringLiteral("说明 abc").toUtf8());
    QCOMPARE(TpsADOData::GetFieldValue(rs->field(0)).toString(), QStringLiteral("说明 abc"));
    TpsADOData::SetFieldValue(rs->field(1), "12");
    QCOMPARE(rs->value(1).toInt(), 12);
}

void tst_psADODB::blobStreamStoresOnDestruction()
{
    auto rs = Recordset::create({{QStringLiteral("B_NR"), ftLongVarBinary}});
    rs->appendRow({Variant::fromBytes("old content")});
    {
        TpsADOBlobStream stream(rs->field(0), true);
        // Opening for writing starts with empty content and already counts as modified, before
        // anything is written.
        QVERIFY(stream.Modified());
        QCOMPARE(stream.Content(), QByteArray());
        stream.write("hello world");
        stream.seek(0);
        stream.write("J");
        // Writing J over the first byte gives "Jello world", and cutting to 5 bytes leaves
        // "Jello".
        stream.SetSize(5);
        QCOMPARE(rs->value(0).toBytes(), QByteArray("old content")); // not yet stored
    }
    QCOMPARE(rs->value(0).toBytes(), QByteArray("Jello"));
    {
        TpsADOBlobStream stream(rs->field(0), true);
        stream.write("x");
        // Cutting to zero stores an empty byte value rather than Null; the type check at the end
        // of the test confirms this.
        stream.SetSize(0);
    }
    QCOMPARE(rs->value(0).toBytes(), QByteArray());
    {
        // A stream opened for reading is not modified, and its destruction leaves the field as it
        // was.
        TpsADOBlobStream reader(rs->field(0), false);
        QVERIFY(!reader.Modified());
    }
    QCOMPARE(int(rs->value(0).type()), int(Variant::Bytes));
}

void tst_psADODB::blobStreamStoreFailureIsLoggedNotThrown()
{
    auto rs = Recordset::create({{QStringLiteral("B_NR"), ftLongVarBinary}});
    rs->appendRow({Variant::fromBytes("keep")});
    auto ro = rs->clone(true);
    // The expected warning has to be registered before the stream is destroyed. The test also
    // fails if the warning never comes, so the 3 bytes of "new" and the field name must appear in
    // it.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("TpsADOBlobStream: could not store 3 bytes in field B_NR")));
    {
        // The store happens when this block ends. An exception leaving a destructor would normally
        // terminate the program, so the failure can only be logged.
        TpsADOBlobStream stream(ro->field(0), true);
        stream.write("new");
    }
    QCOMPARE(rs->value(0).toBytes(), QByteArray("keep"));
}

// Runs the tests with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(tst_psADODB)
#include "tst_psadodb.moc"
