/*
 * Drives Recordset through its public calls and checks cursor movement, bookmarks, conversion to
 * field types, clones, filters, sorts and searches. Each test builds its own recordset, many of
 * them from one fixture of five rows, so apart from the default locale set at the start they share
 * no state and do not depend on their order. A typical test changes the view or a cell, then reads
 * the view back, often as a list of L_ID values. Table-driven tests come in pairs: the slot ending
 * in _data lists inputs and expected results, and its partner runs once per listed case. Where a
 * call is to log a warning, the expected message is registered before that call.
 */
#include <recordset/recordset.h>
#include <values/datetime.h>

#include <QRegularExpression>
#include <QTest>

#include <cmath>


namespace {

// Five rows: L_ID, VC_NAME, EN_JG decimal(18,4), D_RQ, L_XGBZ.
RecordsetPtr makeFixture()
{
    // The order of the fields fixes the indexes the tests use: 0 is L_ID, 1 VC_NAME, 2 EN_JG, 3
    // D_RQ and 4 L_XGBZ. Moving a field here breaks each test that reads by number.
    auto rs = Recordset::create({
        {QStringLiteral("L_ID"), ftInteger},
        {QStringLiteral("VC_NAME"), ftVarWChar, 20},
        {QStringLiteral("EN_JG"), ftDecimal, 0, 18, 4},
        {QStringLiteral("D_RQ"), ftDate},
        {QStringLiteral("L_XGBZ"), ftInteger},
    });
    // Name, price and date each get one Null, in rows 5, 2 and 3, so that sorts and filters on
    // these fields meet a Null. The expected lists in the data tables depend on where these stand.
    const Variant null = Variant::null();
    rs->appendRow({1, "b", 1.5, Variant::fromDate(EncodeDate(2021, 6, 30)), 0});
    rs->appendRow({2, "a", null, Variant::fromDate(EncodeDate(2021, 1, 1)), 1});
    rs->appendRow({3, "B", 10, null, 0});
    // Price and date are given as text here, so the fixture also relies on the conversion to field
    // type. Row 5 spells its date as eight digits and must equal row 1's, which gives ties in both
    // date and price.
    rs->appendRow({4, "a", "2.25", "2020-12-31", 3});
    rs->appendRow({5, null, 1.5, "20210630", 0});
    // appendRow leaves the cursor on the row it added, so without this the tests would start on
    // row 5 instead of row 1.
    rs->moveFirst();
    return rs;
}

// The L_ID of every row of the view, in view order; the cursor is restored.
QString ids(Recordset &rs)
{
    // An empty recordset gives -1, which names no row to go back to. The cursor then stays where
    // the loop ended.
    const Bookmark keep = rs.bookmark();
    QStringList out;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        out << rs.value(QStringLiteral("L_ID")).toString();
    if (keep >= 0)
        rs.setBookmark(keep);
    // An empty view gives an empty string, which is how the filter table writes "no row matches".
    return out.join(QLatin1Char(','));
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and a slot ending in _data before
// the slot it feeds. A new test must be listed here to be run, and its _data partner must carry
// exactly the same name.
class tst_Recordset : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the tests. Fixing the default locale keeps conversions that consult it from
    // depending on the machine's settings.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China)); }
    void emptyRecordsetIsBothBofAndEof();
    void cursorMovesStopAtTheEnds();
    void moveFromBookmarkCountsInViewOrder();
    void bookmarkFollowsRowThroughSortAndFilter();
    void deleteCurrentMovesToNextRowAndDropsBookmark();
    void fieldNamesMatchWithoutCase();
    void valuesConvertToFieldType_data();
    void valuesConvertToFieldType();
    void unconvertibleValueIsNotLost();
    void readOnlyCloneSharesRowsButRefusesWrites();
    void writableCloneSeesRowsAddedAndDeleted();
    void filter_data();
    void filter();
    void unreadableFilterIsRefusedAndKept_data();
    void unreadableFilterIsRefusedAndKept();
    void sort_data();
    void sort();
    void sortIsStableAndUnknownFieldRefused();
    void sortAgainFollowsValuesSetAndRowsAdded();
    void find_data();
    void find();
    void optimizePropertyDefaultsToFalse();
    void aChangedCellLeavesTheRowsThatSharedItsValue();
};

void tst_Recordset::emptyRecordsetIsBothBofAndEof()
{
    auto rs = Recordset::create({{QStringLiteral("A"), ftInteger}});
    QVERIFY(rs->bof());
    QVERIFY(rs->eof());
    QCOMPARE(rs->recordCount(), 0);
    // With no rows the position is the code for unknown, not the one for bof or eof, although both
    // of these hold.
    QCOMPARE(rs->absolutePosition(), int(adPosUnknown));
    QCOMPARE(rs->bookmark(), Bookmark(-1));
    // Reading without a current row gives Null and does not fail.
    QVERIFY(rs->value(0).isNull());
    // Moves by one or by several must leave an empty recordset where it is, with both flags still
    // set.
    rs->moveNext();
    rs->move(3);
    QVERIFY(rs->bof() && rs->eof());
}

void tst_Recordset::cursorMovesStopAtTheEnds()
{
    auto rs = makeFixture();
    QCOMPARE(rs->recordCount(), 5);
    QCOMPARE(rs->absolutePosition(), 1);
    // From row 1 this reaches the place before the first row, which has a position code of its
    // own.
    rs->movePrevious();
    QVERIFY(rs->bof());
    QVERIFY(!rs->eof());
    QCOMPARE(rs->absolutePosition(), int(adPosBOF));
    // A second move back must not go further out. If it were counted, the single moveNext below
    // would still stand before row 1 and read Null.
    rs->movePrevious();
    QVERIFY(rs->bof());
    rs->moveNext();
    QCOMPARE(rs->value(0).toInt(), 1);
    rs->moveLast();
    QCOMPARE(rs->value(0).toInt(), 5);
    rs->moveNext();
    QVERIFY(rs->eof());
    QCOMPARE(rs->absolutePosition(), int(adPosEOF));
    QVERIFY(rs->value(0).isNull());
    // The same at the other end: two moves past row 5 count as one, so one movePrevious is back on
    // row 5.
    rs->moveNext();
    rs->movePrevious();
    QCOMPARE(rs->value(0).toInt(), 5);
    rs->setAbsolutePosition(3);
    QCOMPARE(rs->value(0).toInt(), 3);
    // A position beyond the row count is not an error. With five rows, 99 ends at eof.
    rs->setAbsolutePosition(99);
    QVERIFY(rs->eof());
}

void tst_Recordset::moveFromBookmarkCountsInViewOrder()
{
    auto rs = makeFixture();
    // The view is now 5,4,3,2,1, so that view order and stored order give different answers in
    // every move below.
    QVERIFY(rs->setSort(QStringLiteral("L_ID DESC")));
    rs->setAbsolutePosition(2); // L_ID 4
    const Bookmark b = rs->bookmark();
    // Takes the cursor off the bookmarked row. The moves that pass b must count from the bookmark,
    // not from here.
    rs->moveFirst();
    // The bookmark stands at position 2, and two further on is position 4, which holds L_ID 2. In
    // stored order it would run past the end.
    rs->move(2, b);
    QCOMPARE(rs->value(0).toInt(), 2);
    rs->move(-1, b);
    QCOMPARE(rs->value(0).toInt(), 5);
    // Position 2 minus 5 lies before the first row and stops at bof. In the same way, plus 10
    // stops at eof.
    rs->move(-5, b);
    QVERIFY(rs->bof());
    rs->move(10, b);
    QVERIFY(rs->eof());
    rs->moveFirst();
    // Without a bookmark the count starts at the current row: position 1 plus 1 is L_ID 4.
    rs->move(1);
    QCOMPARE(rs->value(0).toInt(), 4);
}

void tst_Recordset::bookmarkFollowsRowThroughSortAndFilter()
{
    auto rs = makeFixture();
    rs->setAbsolutePosition(4);
    // A bookmark names a row and not a place in the view. The row stands at position 4 now and at
    // position 2 once the order is reversed.
    const Bookmark four = rs->bookmark();
    QVERIFY(rs->setSort(QStringLiteral("L_ID DESC")));
    QVERIFY(rs->setBookmark(four));
    QCOMPARE(rs->value(0).toInt(), 4);
    QCOMPARE(rs->absolutePosition(), 2);
    // Row 4 has L_XGBZ 3, so the filter hides it, and a bookmark to a hidden row is refused just
    // like 1000, which names no row.
    QVERIFY(rs->setFilter(QStringLiteral("L_XGBZ=0")));
    QVERIFY(!rs->setBookmark(four));
    QVERIFY(!rs->setBookmark(1000));
    // Being hidden does not spoil a bookmark. Once the filter is cleared, the same value finds its
    // row again.
    QVERIFY(rs->setFilter(QString()));
    QVERIFY(rs->setBookmark(four));
}

void tst_Recordset::deleteCurrentMovesToNextRowAndDropsBookmark()
{
    auto rs = makeFixture();
    // Made before the deletion, to show that a recordset on the same rows follows it without being
    // told.
    auto other = rs->clone();
    rs->setAbsolutePosition(2);
    const Bookmark two = rs->bookmark();
    // The row after the deleted one becomes current, here L_ID 3, so a loop that deletes must not
    // also call moveNext or it skips a row.
    rs->deleteCurrent();
    QCOMPARE(rs->value(0).toInt(), 3);
    QCOMPARE(ids(*rs), QStringLiteral("1,3,4,5"));
    QCOMPARE(ids(*other), QStringLiteral("1,3,4,5"));
    // The bookmark was taken through rs, yet the clone refuses it too. A deleted row's bookmark
    // must not lead to the row that took its place.
    QVERIFY(!other->setBookmark(two));
    rs->moveLast();
    // There is no next row after the last one, so the cursor goes to eof and not back to L_ID 4.
    rs->deleteCurrent();
    QVERIFY(rs->eof());
    QCOMPARE(rs->recordCount(), 3);
}

void tst_Recordset::fieldNamesMatchWithoutCase()
{
    auto rs = makeFixture();
    QCOMPARE(rs->fieldIndex(QStringLiteral("vc_name")), 1);
    QVERIFY(rs->field(QStringLiteral("En_Jg")));
    // The lookup ignores case, but name() gives the spelling the field was created with.
    QCOMPARE(rs->field(QStringLiteral("En_Jg"))->name(), QStringLiteral("EN_JG"));
    QCOMPARE(rs->field(QStringLiteral("En_Jg"))->numericScale(), 4);
    QCOMPARE(rs->fieldIndex(QStringLiteral("missing")), -1);
    QVERIFY(!rs->field(QStringLiteral("missing")));
    // The indexes run from 0 to 4, so 5 is the first one out of range. Both lookups then give a
    // null pointer, which callers have to check.
    QVERIFY(!rs->field(5));
    QCOMPARE(rs->value(QStringLiteral("l_id")).toInt(), 1);
}

// Where stored is false, storedType and storedText are fillers: the test returns before it looks
// at them. A scale of 0 means that the field is created without precision and scale.
void tst_Recordset::valuesConvertToFieldType_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("scale");
    QTest::addColumn<Variant>("input");
    QTest::addColumn<bool>("stored");
    QTest::addColumn<int>("storedType");
    QTest::addColumn<QString>("storedText");

    QTest::newRow("integer from text") << int(ftInteger) << 0 << Variant("12") << true << int(Variant::Int) << "12";
    QTest::newRow("integer from padded text") << int(ftInteger) << 0 << Variant(" 12 ") << true << int(Variant::Int) << "12";
    // Rounded to the nearest integer. Cutting off the fraction would give 12.
    QTest::newRow("integer from double rounds") << int(ftInteger) << 0 << Variant(12.6) << true << int(Variant::Int) << "13";
    // Blank text counts as no value for a number field and is stored as Null. A text field keeps
    // it as empty text, as the last case shows.
    QTest::newRow("integer from blank text is Null") << int(ftInteger) << 0 << Variant("") << true << int(Variant::Null) << "";
    QTest::newRow("integer refuses words") << int(ftInteger) << 0 << Variant("abc") << false << 0 << "";
    // 40000 is above 32767, the largest 16-bit integer, and must be refused, not wrapped to a
    // negative number.
    QTest::newRow("small integer refuses overflow") << int(ftSmallInt) << 0 << Variant(40000) << false << 0 << "";
    QTest::newRow("decimal pads to field scale") << int(ftDecimal) << 8 << Variant("1.23") << true << int(Variant::Decimal) << "1.23000000";
    // The input is text, so the tie is exact and goes up to 1.01. By way of a double it would be
    // slightly less than 1.005 and give 1.00.
    QTest::newRow("decimal rounds half away") << int(ftDecimal) << 2 << Variant("1.005") << true << int(Variant::Decimal) << "1.01";
    QTest::newRow("decimal from integer") << int(ftDecimal) << 4 << Variant(5) << true << int(Variant::Decimal) << "5.0000";
    QTest::newRow("decimal from double") << int(ftDecimal) << 2 << Variant(2.5) << true << int(Variant::Decimal) << "2.50";
    QTest::newRow("decimal refuses words") << int(ftDecimal) << 2 << Variant("x1") << false << 0 << "";
    QTest::newRow("double from text") << int(ftDouble) << 0 << Variant("1.5") << true << int(Variant::Double) << "1.5";
    QTest::newRow("currency rounds to four places") << int(ftCurrency) << 0 << Variant("12.34567") << true << int(Variant::Currency) << "12.3457";
    QTest::newRow("date from dashed text") << int(ftDate) << 0 << Variant("2021-06-30") << true << int(Variant::Date) << "2021-06-30";
    QTest::newRow("date from eight digits") << int(ftDate) << 0 << Variant("20210630") << true << int(Variant::Date) << "2021-06-30";
    // Days are counted from 1899-12-30, so 44377 is 2021-06-30.
    QTest::newRow("date from day count") << int(ftDate) << 0 << Variant(44377) << true << int(Variant::Date) << "2021-06-30";
    QTest::newRow("date refuses words") << int(ftDate) << 0 << Variant("soon") << false << 0 << "";
    // The last day accepted is 2958465, which is 9999-12-31. The case after this one, 3e6, is past
    // it as well, although it arrives as a date value.
    QTest::newRow("date refuses a day count beyond 9999") << int(ftDate) << 0 << Variant(2020123112) << false << 0 << "";
    QTest::newRow("date refuses a date value beyond 9999") << int(ftDate) << 0 << Variant::fromDate(3e6) << false << 0 << "";
    // 0001-01-01 is day -693593, so -700000 lies before it. A number given as text is held to the
    // same range.
    QTest::newRow("date refuses a day count text before year 1") << int(ftDate) << 0 << Variant("-700000") << false << 0 << "";
    QTest::newRow("date refuses infinity") << int(ftDate) << 0 << Variant(HUGE_VAL) << false << 0 << "";
    // Currency is a 64-bit count of ten-thousandths. This amount would need about 9.99e18 of them,
    // and the largest count is about 9.22e18.
    QTest::newRow("currency refuses a text beyond 64 bits") << int(ftCurrency) << 0 << Variant("999999999999999") << false << 0 << "";
    QTest::newRow("boolean from text") << int(ftBoolean) << 0 << Variant("True") << true << int(Variant::Bool) << "True";
    QTest::newRow("boolean from zero") << int(ftBoolean) << 0 << Variant(0) << true << int(Variant::Bool) << "False";
    QTest::newRow("boolean refuses words") << int(ftBoolean) << 0 << Variant("maybe") << false << 0 << "";
    QTest::newRow("text from number") << int(ftVarWChar) << 0 << Variant(12) << true << int(Variant::String) << "12";
    // Texts the XML form cannot carry.
    QTest::newRow("text refuses U+0000") << int(ftVarWChar) << 0 << Variant(QStringLiteral("GQ0001") + QChar(0) + QStringLiteral("x"))
                                         << false << 0 << "";
    // Half of a UTF-16 pair is no character by itself. The next case gives both halves of U+1F600
    // and is kept.
    QTest::newRow("text refuses a lone surrogate") << int(ftVarChar) << 0 << Variant(QString(QChar(0xD800))) << false << 0 << "";
    QTest::newRow("text keeps a surrogate pair") << int(ftVarWChar) << 0 << Variant(QString::fromUcs4(U"\U0001F600", 1)) << true
                                                 << int(Variant::String) << QString::fromUcs4(U"\U0001F600", 1);
    QTest::newRow("long binary from text") << int(ftLongVarBinary) << 0 << Variant("abc") << true << int(Variant::Bytes) << "abc";
    // Beyond the width a column keeps in place.
    QTest::newRow("big integer keeps 64 bits") << int(ftBigInt) << 0 << Variant("9007199254740993") << true << int(Variant::Int)
                                               << "9007199254740993";
    // The test gives the field a precision of 18, yet all 22 digits must come back. The precision
    // does not limit what is stored.
    QTest::newRow("decimal of more than 18 digits") << int(ftDecimal) << 2 << Variant("12345678901234567890.12") << true
                                                    << int(Variant::Decimal) << "12345678901234567890.12";
    // With no scale set the value keeps its own, closing zeros included, so 1.2300 does not become
    // 1.23.
    QTest::newRow("decimal keeps the scale it is written in") << int(ftDecimal) << 0 << Variant("1.2300") << true
                                                              << int(Variant::Decimal) << "1.2300";
    // The whole part is 0 and cannot carry the sign, which must survive all the same.
    QTest::newRow("negative decimal below one") << int(ftDecimal) << 2 << Variant("-0.05") << true << int(Variant::Decimal) << "-0.05";
    QTest::newRow("negative currency") << int(ftCurrency) << 0 << Variant("-12.5") << true << int(Variant::Currency) << "-12.5";
    // A date field keeps a time of day. The text shows the time here, while the plain dates above
    // come back without one.
    QTest::newRow("date with its time") << int(ftDate) << 0 << Variant("2021-06-30 10:30:00") << true << int(Variant::Date)
                                        << "2021-06-30 10:30:00";
    QTest::newRow("empty text is no Null") << int(ftVarWChar) << 0 << Variant("") << true << int(Variant::String) << "";
}

void tst_Recordset::valuesConvertToFieldType()
{
    QFETCH(int, type);
    QFETCH(int, scale);
    QFETCH(Variant, input);
    QFETCH(bool, stored);
    QFETCH(int, storedType);
    QFETCH(QString, storedText);

    FieldDef f{QStringLiteral("F"), type};
    // The precision is set just to go with the scale. Cases with scale 0 leave both at their
    // defaults.
    if (scale > 0) {
        f.precision = 18;
        f.numericScale = scale;
    }
    auto rs = Recordset::create({f});
    // addNew makes a row to write to and its cell starts as Null, so a refused value must leave
    // Null behind.
    rs->addNew();
    QCOMPARE(rs->field(0)->trySetValue(input), stored);
    const Variant v = rs->value(0);
    if (!stored) {
        QVERIFY(v.isNull());
        return;
    }
    // The type is compared as well, since the integer 12 and the text "12" read the same.
    QCOMPARE(int(v.type()), storedType);
    QCOMPARE(v.toString(), storedText);
}

void tst_Recordset::unconvertibleValueIsNotLost()
{
    auto rs = Recordset::create({{QStringLiteral("L_A"), ftInteger}, {QStringLiteral("VC_B"), ftVarWChar}});
    // One value that does not fit refuses the whole row. No half-filled row may remain, although
    // "x" would fit.
    QVERIFY(!rs->tryAppendRow({"abc", "x"}));
    QCOMPARE(rs->recordCount(), 0);

    rs->appendRow({7, "x"});
    // Must stand before the call that logs. The test also fails if the warning does not come, so a
    // value cannot be dropped silently.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("not stored in field L_A")));
    rs->setValue(0, "abc");
    QCOMPARE(rs->value(0).toInt(), 7);

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("does not fit field L_A")));
    // Unlike tryAppendRow, appendRow adds the row in any case: the bad cell becomes Null and "y"
    // is kept. The cursor is then on the new row, so the reads below need no move.
    rs->appendRow({"abc", "y"});
    QCOMPARE(rs->recordCount(), 2);
    QVERIFY(rs->value(0).isNull());
    QCOMPARE(rs->value(1).toString(), QStringLiteral("y"));
}

void tst_Recordset::readOnlyCloneSharesRowsButRefusesWrites()
{
    auto rs = makeFixture();
    // Leaves 2 and 4 in the view of rs, with the cursor on 4, so that a clone copying view or
    // cursor would show up below.
    rs->setFilter(QStringLiteral("L_XGBZ>0"));
    rs->moveLast();
    // A clone is read-only unless told otherwise. It starts on its first row without a filter and
    // sees all five rows.
    auto ro = rs->clone();
    QVERIFY(ro->isReadOnly());
    QCOMPARE(ro->recordCount(), 5);
    QCOMPARE(ro->absolutePosition(), 1);
    QCOMPARE(ro->filter(), QString());
    // Each way to write is refused without a change: the try calls return false, and deleteCurrent
    // leaves the row count at 5.
    QVERIFY(!ro->trySetValue(0, 99));
    QVERIFY(!ro->tryAppendRow({6}));
    ro->deleteCurrent();
    QCOMPARE(ro->recordCount(), 5);
    QCOMPARE(rs->value(0).toInt(), 4); // the original's cursor did not move

    // Changes field 4 of L_ID 4 from 3 to 2. The read-only clone has to show the new value, since
    // cells are shared and not copied.
    rs->setValue(4, 2);
    ro->setAbsolutePosition(4);
    QCOMPARE(ro->value(4).toInt(), 2);
}

void tst_Recordset::writableCloneSeesRowsAddedAndDeleted()
{
    auto rs = makeFixture();
    auto rw = rs->clone(false);
    QVERIFY(!rw->isReadOnly());
    // A row may give fewer values than there are fields. Here just the first two of five are
    // given.
    rw->appendRow({6, "z"});
    QCOMPARE(rs->recordCount(), 6);
    rs->moveLast();
    QCOMPARE(rs->value(1).toString(), QStringLiteral("z"));
    rw->moveFirst();
    rw->deleteCurrent();
    QCOMPARE(ids(*rs), QStringLiteral("2,3,4,5,6"));
}

void tst_Recordset::filter_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("expected");

    QTest::newRow("pending rows") << "l_xgbz>0" << "2,4";
    QTest::newRow("verified rows") << "l_xgbz=0" << "1,3,5";
    QTest::newRow("AND") << "VC_NAME='a' AND L_XGBZ=3" << "4";
    // The name picks 2 and 4, the price adds 3. Row 2 has a Null price, which must not stop the
    // other side of OR from matching.
    QTest::newRow("OR across types") << "VC_NAME='a' OR EN_JG>=10" << "2,3,4";
    // The parentheses pick 1, 2 and 5, and then 5 drops out because its name is Null.
    QTest::newRow("parentheses") << "(L_ID<3 OR L_ID>4) AND VC_NAME<>Null" << "1,2";
    QTest::newRow("AND binds tighter than OR") << "L_ID=1 OR L_ID=2 AND L_XGBZ=0" << "1";
    // Unlike in SQL, a comparison with Null by = is true for Null cells, and <> above is true for
    // the rest.
    QTest::newRow("equals Null") << "VC_NAME = Null" << "5";
    QTest::newRow("text is case-sensitive") << "VC_NAME='b'" << "1";
    QTest::newRow("date literal") << "D_RQ=#2021-06-30#" << "1,5";
    QTest::newRow("eight-digit date literal") << "D_RQ>=#20210101#" << "1,2,5";
    QTest::newRow("decimal against number") << "EN_JG=1.5" << "1,5";
    // Row 2 has no price and must stay out. Were Null ordered below numbers here, as it is in
    // sorting, the row would match.
    QTest::newRow("Null never less than") << "EN_JG<2" << "1,5";
    QTest::newRow("LIKE with wildcard") << "vc_name LIKE 'a*'" << "2,4";
    // The quoted value is converted to the field's type, so the comparison is one of numbers and
    // not of texts.
    QTest::newRow("quoted number for integer") << "L_ID<='2'" << "1,2";
    QTest::newRow("bracketed name") << "[L_ID]<>1" << "2,3,4,5";
    QTest::newRow("no row matches") << "L_ID>100" << "";
}

void tst_Recordset::filter()
{
    QFETCH(QString, filter);
    QFETCH(QString, expected);
    auto rs = makeFixture();
    QVERIFY(rs->setFilter(filter));
    QCOMPARE(ids(*rs), expected);
    // A list of n ids holds n - 1 commas: "2,3,4" has two, hence three rows.
    QCOMPARE(rs->recordCount(), expected.isEmpty() ? 0 : int(expected.count(QLatin1Char(',')) + 1));
    // Setting a filter leaves the cursor on a row of the new view, so bof() holds just where the
    // view is empty.
    QCOMPARE(rs->bof(), expected.isEmpty());
}

// Each text fails for a reason of its own: a name, a value, the structure, an operator, a quote or
// a date. Month 13 and day 40 show that a date literal is checked and not merely split up.
void tst_Recordset::unreadableFilterIsRefusedAndKept_data()
{
    QTest::addColumn<QString>("filter");
    QTest::newRow("unknown field") << "NOPE=1";
    QTest::newRow("missing value") << "L_ID=";
    QTest::newRow("text for integer") << "L_ID='abc'";
    QTest::newRow("dangling AND") << "L_ID=1 AND";
    QTest::newRow("open parenthesis") << "(L_ID=1";
    QTest::newRow("unknown operator") << "L_ID ~ 1";
    QTest::newRow("unclosed quote") << "VC_NAME='a";
    QTest::newRow("bad date") << "D_RQ=#2021-13-40#";
}

void tst_Recordset::unreadableFilterIsRefusedAndKept()
{
    QFETCH(QString, filter);
    auto rs = makeFixture();
    // A filter already in force is what a refused one has to leave alone, both its text and its
    // rows 2 and 4.
    QVERIFY(rs->setFilter(QStringLiteral("l_xgbz>0")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("setFilter")));
    QVERIFY(!rs->setFilter(filter));
    QCOMPARE(rs->filter(), QStringLiteral("l_xgbz>0"));
    QCOMPARE(ids(*rs), QStringLiteral("2,4"));
}

void tst_Recordset::sort_data()
{
    QTest::addColumn<QString>("sort");
    QTest::addColumn<QString>("expected");
    // Null comes first, then the two "a" in stored order, then "b" before "B". An order by
    // character code would put "B" first.
    QTest::newRow("text, Null first, case ordered") << "VC_NAME" << "5,2,4,1,3";
    // 10, 2.25, 1.5, 1.5, Null: descending order puts Null last, and L_ID settles the tie between
    // 1 and 5.
    QTest::newRow("decimal descending, Null last") << "EN_JG DESC, L_ID" << "3,4,1,5,2";
    QTest::newRow("date then integer descending") << "D_RQ ASC,L_ID DESC" << "3,4,2,5,1";
    QTest::newRow("stable on ties") << "l_xgbz" << "1,3,5,2,4";
    QTest::newRow("empty restores stored order") << "" << "1,2,3,4,5";
}

void tst_Recordset::sort()
{
    QFETCH(QString, sort);
    QFETCH(QString, expected);
    auto rs = makeFixture();
    // Reverses the view first. Ties must follow the stored order and not the view before,
    // otherwise "stable on ties" would give 5,3,1 for its first three.
    QVERIFY(rs->setSort(QStringLiteral("L_ID DESC")));
    QVERIFY(rs->setSort(sort));
    QCOMPARE(ids(*rs), expected);
    // A new sort puts the cursor on the first row of the new order, and ids() has put it back
    // there.
    QCOMPARE(rs->absolutePosition(), 1);
}

void tst_Recordset::sortIsStableAndUnknownFieldRefused()
{
    auto rs = Recordset::create({{QStringLiteral("K"), ftInteger}, {QStringLiteral("L_ID"), ftInteger}});
    // K repeats 0,1,2 and L_ID rises with the row, so within one K the ids must still rise after
    // the sort. A thousand rows make a sort that is not stable likely to be caught.
    for (int i = 0; i < 1000; ++i)
        rs->appendRow({(i * 7) % 3, i});
    QVERIFY(rs->setSort(QStringLiteral("K")));
    int lastK = -1, lastId = -1;
    for (rs->moveFirst(); !rs->eof(); rs->moveNext()) {
        const int k = rs->value(0).toInt(), id = rs->value(1).toInt();
        QVERIFY2(k > lastK || (k == lastK && id > lastId), qPrintable(QStringLiteral("row %1").arg(id)));
        lastK = k;
        lastId = id;
    }
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("unknown field")));
    // K alone would be fine, but one unknown name refuses the whole list and the sort in force
    // stays.
    QVERIFY(!rs->setSort(QStringLiteral("K, NOPE DESC")));
    QCOMPARE(rs->sort(), QStringLiteral("K"));
}

// A field's sort keys are kept from one sort to the next: they must follow
// a value set (through this recordset or a clone), a row added and a row
// deleted.
void tst_Recordset::sortAgainFollowsValuesSetAndRowsAdded()
{
    auto rs = makeFixture();
    QVERIFY(rs->setSort(QStringLiteral("EN_JG DESC, L_ID")));
    QCOMPARE(ids(*rs), QStringLiteral("3,4,1,5,2"));
    auto writer = rs->clone(false);
    // Moves the writer's cursor to row 2, whose price is Null. The cursor of rs is not touched.
    writer->find(QStringLiteral("L_ID = 2"));
    writer->setValue(2, Variant::fromDecimal(QStringLiteral("99.5")));
    // The text is the same as before, yet the sort has to be worked out again: 99.5 takes row 2
    // from the last place to the first.
    QVERIFY(rs->setSort(QStringLiteral("EN_JG DESC, L_ID")));
    QCOMPARE(ids(*rs), QStringLiteral("2,3,4,1,5"));
    // A price of 5 belongs between 10 and 2.25, so 6 must come after 3 and before 4.
    rs->appendRow({6, "c", 5, Variant::null(), 0});
    QVERIFY(rs->setSort(QStringLiteral("EN_JG DESC, L_ID")));
    QCOMPARE(ids(*rs), QStringLiteral("2,3,6,4,1,5"));
    rs->find(QStringLiteral("L_ID = 3"));
    rs->deleteCurrent();
    // A sort by another field comes between, so that the price order is taken up again after both
    // a deletion and a change of field.
    QVERIFY(rs->setSort(QStringLiteral("VC_NAME DESC, L_ID")));
    QVERIFY(rs->setSort(QStringLiteral("EN_JG DESC, L_ID")));
    QCOMPARE(ids(*rs), QStringLiteral("2,6,4,1,5"));
}

void tst_Recordset::find_data()
{
    QTest::addColumn<QString>("criterion");
    QTest::addColumn<int>("skip");
    QTest::addColumn<int>("direction");
    QTest::addColumn<int>("fromId");   // 0: the current row (the first)
    QTest::addColumn<bool>("found");
    QTest::addColumn<int>("expected"); // L_ID, or -1 bof / -2 eof

    const int fwd = adSearchForward, bwd = adSearchBackward;
    // With skip 0 the search tests the start row itself. A loop over the matches therefore passes
    // skip 1 after the first one, as the next case does.
    QTest::newRow("forward includes the start row") << "L_XGBZ=0" << 0 << fwd << 0 << true << 1;
    QTest::newRow("skip one row") << "L_XGBZ=0" << 1 << fwd << 0 << true << 3;
    // Row 4 has L_XGBZ 3 and does not match, so the search steps back to row 3.
    QTest::newRow("backward from a bookmark") << "L_XGBZ=0" << 0 << bwd << 4 << true << 3;
    QTest::newRow("forward from a bookmark") << "VC_NAME='a'" << 0 << fwd << 3 << true << 4;
    QTest::newRow("no match forward ends at eof") << "L_ID=99" << 0 << fwd << 0 << false << -2;
    QTest::newRow("no match backward ends at bof") << "L_ID=99" << 0 << bwd << 5 << false << -1;
    // Row 1 has this date too and is skipped, which leaves row 5.
    QTest::newRow("date with dashes") << "D_RQ=#2021-06-30#" << 1 << fwd << 0 << true << 5;
    QTest::newRow("date as eight digits") << "D_RQ=#20210101#" << 0 << fwd << 0 << true << 2;
    QTest::newRow("date as day count") << "D_RQ=#44377#" << 0 << bwd << 5 << true << 5;
    // Row 3 has a Null date and does not match. Row 4, on 2020-12-31, is before the given moment.
    QTest::newRow("date with time") << "D_RQ<#2021-01-01 10:30:00#" << 0 << fwd << 3 << true << 4;
}

void tst_Recordset::find()
{
    QFETCH(QString, criterion);
    QFETCH(int, skip);
    QFETCH(int, direction);
    QFETCH(int, fromId);
    QFETCH(bool, found);
    QFETCH(int, expected);

    auto rs = makeFixture();
    // -1 stands for no bookmark, and the search then starts at the current row.
    Bookmark start = -1;
    if (fromId > 0) {
        QVERIFY(rs->find(QStringLiteral("L_ID=%1").arg(fromId)));
        start = rs->bookmark();
        // Takes the cursor away from the start row, so that the result can come just from the
        // bookmark passed to find().
        rs->moveFirst();
    }
    QCOMPARE(rs->find(criterion, skip, direction, start), found);
    // A failed search leaves the cursor past the end it ran towards, with that one flag set and
    // not both as on an empty recordset.
    if (expected == -1)
        QVERIFY(rs->bof() && !rs->eof());
    else if (expected == -2)
        QVERIFY(rs->eof() && !rs->bof());
    else
        QCOMPARE(rs->value(0).toInt(), expected);
}

void tst_Recordset::optimizePropertyDefaultsToFalse()
{
    auto rs = makeFixture();
    Recordset::Field *f = rs->field(0);
    // A property that was not set reads as false and not as an error. Set in lower case, it is
    // then read back in upper case.
    QCOMPARE(f->property(QStringLiteral("Optimize")).toBool(), false);
    f->setProperty(QStringLiteral("optimize"), true);
    QCOMPARE(f->property(QStringLiteral("OPTIMIZE")).toBool(), true);
}

void tst_Recordset::aChangedCellLeavesTheRowsThatSharedItsValue()
{
    auto rs = Recordset::create({{QStringLiteral("C"), ftVarWChar, 20}, {QStringLiteral("D"), ftDecimal, 0, 38, 2}});
    // All three rows hold the same code. The middle decimal has 22 digits and the outer two are
    // short, so both sizes stand in one column.
    for (int i = 0; i < 3; ++i)
        rs->appendRow({Variant("GQ0001"), Variant(i == 1 ? "12345678901234567890.12" : "1.50")});
    // Walks the whole view and leaves the cursor at eof, so each write below has to place the
    // cursor again first.
    const auto column = [&rs](int field) {
        QStringList values;
        for (rs->moveFirst(); !rs->eof(); rs->moveNext())
            values << (rs->value(field).isNull() ? QStringLiteral("Null") : rs->value(field).toString());
        return values.join(QLatin1Char('|'));
    };
    rs->moveFirst();
    rs->moveNext();
    // Rows 1 and 3 hold the same text as this one. A write that changed the shared value in place
    // would change them too.
    rs->setValue(0, Variant("GQ0002"));
    rs->setValue(1, Variant("2.25")); // was kept aside
    QCOMPARE(column(0), QStringLiteral("GQ0001|GQ0002|GQ0001"));
    QCOMPARE(column(1), QStringLiteral("1.50|2.25|1.50"));
    rs->moveFirst();
    rs->setValue(0, Variant::null());
    // The reverse of the step above: a short decimal gives way to one of 22 digits, and rows 2 and
    // 3 must not notice.
    rs->setValue(1, Variant("98765432109876543210.99"));
    QCOMPARE(column(0), QStringLiteral("Null|GQ0002|GQ0001"));
    QCOMPARE(column(1), QStringLiteral("98765432109876543210.99|2.25|1.50"));
    // A clone reads the same cells; a row deleted leaves the others whole.
    const RecordsetPtr clone = rs->clone();
    rs->moveFirst();
    rs->deleteCurrent();
    QCOMPARE(column(0), QStringLiteral("GQ0002|GQ0001"));
    // The clone was made before the deletion. Its last row must still be the third one, with 1.50.
    clone->moveLast();
    QCOMPARE(clone->value(1).toString(), QStringLiteral("1.50"));
}

// Needs no graphical session to run. The moc file is included below because a class with Q_OBJECT
// is defined in this source file.
QTEST_GUILESS_MAIN(tst_Recordset)
#include "tst_recordset.moc"
