/*
 * Checks the conversion between a Recordset and the rowset XML text, in both directions and down
 * to single characters. Helpers build small documents around one or two columns, and a large one
 * is made by the writer itself. Reading tests compare fields and cells with expected texts, or
 * expect a null result together with a reason. Writing tests compare the text produced, and round
 * trips write, read and write again. The streamed reader is fed the same bytes in pieces and
 * measured against recordsetFromXml, which serves as its reference.
 */
#include <recordset/recordset.h>
#include <values/datetime.h>

#include <QTest>

#include <cstdlib>
#include <cstring>

namespace {

// The opening tag with the four namespace prefixes used by schema and rows. writesTheRowsetFormat
// compares written text with it character by character, so its spacing and quotes matter.
const char *const kHead =
    "<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882' xmlns:dt='uuid:C2F41010-65B3-11d1-A29F-00AA00C14882' "
    "xmlns:rs='urn:schemas-microsoft-com:rowset' xmlns:z='#RowsetSchema'>\n";

// A document of four typed columns and two rows, used for whole and for streamed reading. The
// second row leaves out two attributes, which stand for Null, and writes a quote and a line feed
// as references.
QString quoteDocument()
{
    return QString::fromUtf8(kHead) + QStringLiteral(
        "<s:Schema id='RowsetSchema'>\n"
        " <s:ElementType name='row' content='eltOnly' rs:updatable='true'>\n"
        "  <s:AttributeType name='L_ZTBH' rs:number='1' rs:nullable='true' rs:maybenull='false' rs:writeunknown='true'>\n"
        "   <s:datatype dt:type='int' dt:maxLength='4' rs:precision='10' rs:fixedlength='true'/>\n"
        "  </s:AttributeType>\n"
        "  <s:AttributeType name='EN_HQJG' rs:number='2' rs:nullable='true' rs:writeunknown='true'>\n"
        "   <s:datatype dt:type='number' rs:dbtype='decimal' dt:maxLength='19' rs:scale='8' rs:precision='18' rs:fixedlength='true'/>\n"
        "  </s:AttributeType>\n"
        "  <s:AttributeType name='VC_ZQDM' rs:number='3' rs:nullable='true' rs:writeunknown='true'>\n"
        "   <s:datatype dt:type='string' rs:dbtype='str' dt:maxLength='20'/>\n"
        "  </s:AttributeType>\n"
        "  <s:AttributeType name='D_HQRQ' rs:number='4' rs:nullable='true' rs:writeunknown='true'>\n"
        "   <s:datatype dt:type='dateTime' rs:dbtype='variantdate' dt:maxLength='16' rs:fixedlength='true'/>\n"
        "  </s:AttributeType>\n"
        "  <s:extends type='rs:rowbase'/>\n"
        " </s:ElementType>\n"
        "</s:Schema>\n"
        "<rs:data>\n"
        " <z:row L_ZTBH='1000' EN_HQJG='1.23000000' VC_ZQDM='GQ0001' D_HQRQ='2019-12-27T00:00:00'/>\n"
        " <z:row L_ZTBH='1001' VC_ZQDM='GQ&apos;2&#x0A;'/>\n"
        "</rs:data>\n"
        "</xml>\n");
}

// Puts column definitions and rows into an otherwise complete document. Both go in as they are,
// without escaping or checks, so a test can pass in broken markup on purpose. Despite the name,
// more than one column may be given.
QString oneColumnDocument(const QString &attributeType, const QString &rows)
{
    return QString::fromUtf8(kHead) + QStringLiteral("<s:Schema id='RowsetSchema'>\n <s:ElementType name='row' content='eltOnly'>\n")
        + attributeType + QStringLiteral("\n </s:ElementType>\n</s:Schema>\n<rs:data>\n") + rows + QStringLiteral("\n</rs:data>\n</xml>\n");
}

} // namespace

// Besides the slots, the file keeps its helpers in unnamed namespaces placed just before the tests
// that use them. Each _data slot must carry the name of the test it feeds.
class tst_RecordsetXml : public QObject
{
    Q_OBJECT

private slots:
    void readsQuoteDocument();
    void roundTrip_data();
    void roundTrip();
    void writesTheRowsetFormat();
    void readsMayBeNullWhereverItStands_data();
    void readsMayBeNullWhereverItStands();
    void writesTheViewAndKeepsTheCursor();
    void readsEscapedNamesAndValueSpellings_data();
    void readsEscapedNamesAndValueSpellings();
    void notADocument_data();
    void notADocument();
    void readsRowTextForms_data();
    void readsRowTextForms();
    void refusesBrokenRows_data();
    void refusesBrokenRows();
    void readsValueTexts_data();
    void readsValueTexts();
    void writesDateTexts_data();
    void writesDateTexts();
    void readsTextsThatComeBack();
    void readsAStreamedTextAsTheWholeText_data();
    void readsAStreamedTextAsTheWholeText();
};

namespace {

// A list as the store writes it, of some megabytes: texts shared and not,
// escaped characters, decimals, dates and Null cells.
QByteArray bigList(int rows, int brokenRow = -1)
{
    // Five types in one row: integers that differ in each row, seven codes that keep coming back,
    // names that are Null in every third row and otherwise contain < > & and a quote, dates
    // repeating after 400 days, and decimals.
    auto rs = Recordset::create({{QStringLiteral("l_bh"), ftInteger},
                                 {QStringLiteral("vc_zqdm"), ftVarWChar, 20},
                                 {QStringLiteral("vc_zqjc"), ftVarWChar, 100},
                                 {QStringLiteral("d_rq"), ftDate},
                                 {QStringLiteral("en_je"), ftNumeric, 0, 24, 2}});
    for (int i = 0; i < rows; ++i)
        rs->appendRow({i, QStringLiteral("GQ%1").arg(i % 7), i % 3 ? Variant(QStringLiteral("股权<%1>&'").arg(i)) : Variant::null(),
                       Variant::fromDate(EncodeDate(2019, 1, 1) + i % 400), Variant::fromDecimal(QStringLiteral("%1.25").arg(i))});
    QByteArray xml = recordsetToXmlUtf8(*rs);
    // Swaps one row's number for x, which is not an integer. The closing quote is part of the
    // search, so 59000 cannot match the start of a longer number. With -1 the list stays as
    // written.
    if (brokenRow >= 0)
        xml.replace(QByteArray(" l_bh='") + QByteArray::number(brokenRow) + "'", " l_bh='x'");
    return xml;
}

} // namespace

void tst_RecordsetXml::readsAStreamedTextAsTheWholeText_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("piece");
    QTest::addColumn<bool>("keptWhole"); // when the streamed reading gives up
    const QByteArray quotes = quoteDocument().toUtf8();
    const QByteArray big = bigList(60000);
    // A piece of one byte cuts every tag, name, value and reference in two, so the reader has to
    // carry its state across each possible break.
    QTest::newRow("quotes, a byte a piece") << quotes << 1 << true;
    QTest::newRow("quotes, whole") << quotes << int(quotes.size()) << true;
    QTest::newRow("big list, 4 KiB pieces") << big << 4096 << true;
    // 1048579 bytes a piece, an odd size, so that the cuts do not fall on round block limits.
    QTest::newRow("big list, odd pieces") << big << (1 << 20) + 3 << true;
    QTest::newRow("no rows") << oneColumnDocument(QStringLiteral("<s:AttributeType name='A'><s:datatype dt:type='int'/></s:AttributeType>"),
                                                  QString()).toUtf8()
                             << 7 << true;
    // Not XML at all. The characters take three bytes each in UTF-8, so pieces of five bytes also
    // cut through characters.
    QTest::newRow("error message") << QStringLiteral("错误：数据库连接失败").toUtf8() << 5 << true;
    // The loop adds nothing here, and finish() has to cope with a reader that was given no data.
    QTest::newRow("empty") << QByteArray() << 1 << true;
    // The second row is bad, but the text is so short that the reader still holds all of it when
    // it gives up.
    QTest::newRow("broken row of a short text")
        << oneColumnDocument(QStringLiteral("<s:AttributeType name='A'><s:datatype dt:type='int'/></s:AttributeType>"),
                             QStringLiteral("<z:row A='1'/><z:row A='abc'/>")).toUtf8()
        << 3 << true;
    // Past the first part: what was read is gone, the text must be asked for again.
    QTest::newRow("broken row far into a long text") << bigList(60000, 59000) << 65536 << false;
    // The closing tags make up the last 18 bytes, so cutting 20 removes them both. This shows at
    // the very end, long after the first rows were taken in.
    QTest::newRow("document cut short") << big.left(big.size() - 20) << 65536 << false;
}

void tst_RecordsetXml::readsAStreamedTextAsTheWholeText()
{
    QFETCH(QByteArray, text);
    QFETCH(int, piece);
    QFETCH(bool, keptWhole);
    RowsetXmlStreamReader reader;
    // The last piece may be shorter than the others, and qMin keeps the read inside the text.
    for (qsizetype at = 0; at < text.size(); at += piece)
        reader.add(text.constData() + at, qMin<qsizetype>(piece, text.size() - at));
    // A null result means that the streamed reading gave up, which does not yet say that the text
    // is bad.
    const RecordsetPtr streamed = reader.finish();
    const RecordsetPtr whole = recordsetFromXml(text);
    // What the stream accepts the whole reading must accept too, with the same rows. Comparing the
    // written XML covers fields, types and cells at once.
    if (streamed) {
        QVERIFY(whole);
        QCOMPARE(streamed->recordCount(), whole->recordCount());
        QCOMPARE(recordsetToXmlUtf8(*streamed), recordsetToXmlUtf8(*whole));
        return;
    }
    // Giving up on a text that the whole reading accepts is wrong here if that text was still to
    // be had.
    QVERIFY2(!whole || !keptWhole, "a text the whole reading reads was given up");
    QByteArray kept;
    // wholeText() tells if all bytes added are still there. If so, they must be the input
    // unchanged, so that a caller can hand them to recordsetFromXml.
    QCOMPARE(reader.wholeText(kept), keptWhole);
    if (keptWhole)
        QCOMPARE(kept, text);
}

void tst_RecordsetXml::readsQuoteDocument()
{
    QString error;
    RecordsetPtr rs = recordsetFromXml(quoteDocument(), &error);
    QVERIFY2(rs, qPrintable(error));
    QCOMPARE(rs->fieldCount(), 4);
    QCOMPARE(rs->fieldDef(0).type, int(ftInteger));
    // Comes from rs:maybenull='false' on the first column. Its rs:nullable='true' must not
    // override it.
    QCOMPARE(rs->fieldDef(0).mayBeNull, false);
    QCOMPARE(rs->fieldDef(1).type, int(ftDecimal));
    QCOMPARE(rs->fieldDef(1).precision, 18);
    QCOMPARE(rs->fieldDef(1).numericScale, 8);
    // rs:dbtype='str' makes this the narrow text type. Without it the same data type is read as
    // ftVarWChar, as a later case shows.
    QCOMPARE(rs->fieldDef(2).type, int(ftVarChar));
    QCOMPARE(rs->fieldDef(2).maxLength, 20);
    QCOMPARE(rs->fieldDef(3).type, int(ftDate));
    QCOMPARE(rs->recordCount(), 2);
    // The reader leaves the cursor on the first row, so callers can read at once.
    QCOMPARE(rs->absolutePosition(), 1);
    QCOMPARE(rs->value(0).toInt(), 1000);
    // The eight decimal places of the column are kept, closing zeros included.
    QCOMPARE(rs->value(1).toString(), QStringLiteral("1.23000000"));
    QCOMPARE(rs->value(2).toString(), QStringLiteral("GQ0001"));
    QCOMPARE(rs->value(3).toDate(), EncodeDate(2019, 12, 27));
    rs->moveNext();
    // The second row has no EN_HQJG and no D_HQRQ. A missing attribute is Null, not zero or empty
    // text.
    QVERIFY(rs->value(1).isNull());
    QVERIFY(rs->value(3).isNull());
    // The line feed was written as a reference. An XML parser would turn a raw one inside an
    // attribute into a space.
    QCOMPARE(rs->value(2).toString(), QStringLiteral("GQ'2\n"));
}

void tst_RecordsetXml::roundTrip_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("precision");
    QTest::addColumn<int>("scale");
    QTest::addColumn<int>("maxLength");
    QTest::addColumn<Variant>("value");

    QTest::newRow("integer") << "L_ZTBH" << int(ftInteger) << 0 << 0 << 0 << Variant(-2147483647);
    QTest::newRow("small integer") << "L_A" << int(ftSmallInt) << 0 << 0 << 0 << Variant(-32768);
    // 2^53 + 1 has no exact double, so the case fails if either direction goes through one.
    QTest::newRow("big integer") << "L_B" << int(ftBigInt) << 0 << 0 << 0 << Variant(qint64(9007199254740993LL));
    QTest::newRow("decimal 18,8") << "EN_HQJG" << int(ftDecimal) << 18 << 8 << 0 << Variant::fromDecimal(QStringLiteral("1234567890.12345678"));
    QTest::newRow("numeric 10,2 negative") << "EN_JE" << int(ftNumeric) << 10 << 2 << 0 << Variant::fromDecimal(QStringLiteral("-0.50"));
    // The sum is 0.30000000000000004 as a double and not 0.3, so it takes 17 digits to bring it
    // back.
    QTest::newRow("double") << "EN_SL" << int(ftDouble) << 0 << 0 << 0 << Variant(0.1 + 0.2);
    // Counted in ten-thousandths: -123456789 is -12345.6789.
    QTest::newRow("currency") << "EN_JE" << int(ftCurrency) << 0 << 0 << 0 << Variant::fromCurrencyScaled(-123456789);
    QTest::newRow("boolean") << "B_SF" << int(ftBoolean) << 0 << 0 << 0 << Variant(true);
    QTest::newRow("date") << "D_RQ" << int(ftDate) << 0 << 0 << 0 << Variant::fromDate(EncodeDate(2021, 6, 30));
    QTest::newRow("date with time") << "D_RQ" << int(ftDate) << 0 << 0 << 0 << Variant::fromDate(EncodeDateTime(2019, 12, 27, 10, 30, 5));
    QTest::newRow("timestamp with milliseconds") << "D_SJ" << int(ftDBTimeStamp) << 0 << 0 << 0
                                                 << Variant::fromDate(EncodeDateTime(2024, 2, 29, 23, 59, 59, 250));
    // Before the zero date the day count is negative, which must hold in both directions.
    QTest::newRow("date before 1899-12-30") << "D_RQ" << int(ftDate) << 0 << 0 << 0 << Variant::fromDate(EncodeDate(1850, 3, 1));
    QTest::newRow("ansi text") << "VC_ZQDM" << int(ftVarChar) << 0 << 0 << 20 << Variant("GQ0001");
    QTest::newRow("Chinese text") << "VC_ZQJC" << int(ftVarWChar) << 0 << 0 << 50 << Variant(QStringLiteral("未上市股权投资"));
    // Holds each character that markup would swallow or change: both quotes, &, <, >, line breaks
    // and a tab. The closing &amp; is literal text and must not be decoded to a bare &.
    QTest::newRow("markup characters and line breaks")
        << "VC_BZ" << int(ftVarWChar) << 0 << 0 << 0 << Variant(QStringLiteral("a'b\"c&d<e>f\ng\r\nh\ti &amp;"));
    QTest::newRow("long text") << "VC_NR" << int(ftLongVarWChar) << 0 << 0 << 0 << Variant(QString(5000, QLatin1Char('x')));
    // The length is given because the zero byte would end the string early. The literal is split
    // because a, b and c would otherwise be read as further digits of \xff.
    QTest::newRow("long binary") << "B_NR" << int(ftLongVarBinary) << 0 << 0 << 0 << Variant::fromBytes(QByteArray("\x00\x01\xff" "abc", 6));
    // A space is not allowed in an XML name, so the column needs a made-up attribute name, with
    // the real one kept beside it. The cases with a digit in front and with a quote are of the
    // same kind.
    QTest::newRow("field name with space") << "Fund Name" << int(ftVarWChar) << 0 << 0 << 0 << Variant("x");
    QTest::newRow("field name starting with digit") << "1st" << int(ftInteger) << 0 << 0 << 0 << Variant(1);
    QTest::newRow("Chinese field name") << "账套" << int(ftInteger) << 0 << 0 << 0 << Variant(7);
    QTest::newRow("field name with quote") << "a'b&c" << int(ftInteger) << 0 << 0 << 0 << Variant(7);
}

void tst_RecordsetXml::roundTrip()
{
    QFETCH(QString, name);
    QFETCH(int, type);
    QFETCH(int, precision);
    QFETCH(int, scale);
    QFETCH(int, maxLength);
    QFETCH(Variant, value);

    // The members are set by position in the order name, type, maximum length, precision, scale,
    // which is not the order of the columns above.
    FieldDef f{name, type, maxLength, precision, scale};
    // A second field named like the generated attribute names must not collide.
    auto rs = Recordset::create({f, {QStringLiteral("c0"), ftInteger}});
    rs->appendRow({value, 1});
    // A row of Nulls, written without attributes, has to come back as a row and not vanish.
    rs->appendRow({Variant::null(), Variant::null()});

    QString error;
    const QString xml = recordsetToXml(*rs);
    RecordsetPtr back = recordsetFromXml(xml, &error);
    QVERIFY2(back, qPrintable(error + QLatin1Char('\n') + xml));
    QCOMPARE(back->fieldCount(), 2);
    const FieldDef &g = back->fieldDef(0);
    QCOMPARE(g.name, name);
    QCOMPARE(g.type, type);
    QCOMPARE(g.precision, precision);
    QCOMPARE(g.numericScale, scale);
    QCOMPARE(g.maxLength, maxLength);
    QCOMPARE(back->fieldDef(1).name, QStringLiteral("c0"));
    QCOMPARE(back->recordCount(), 2);
    // The type is checked before the text, since a decimal read back as plain text would look the
    // same.
    QCOMPARE(int(back->value(0).type()), int(value.type()));
    QCOMPARE(back->value(0).toString(), value.toString());
    QCOMPARE(back->value(0).toBytes(), value.toBytes());
    if (value.type() == Variant::Date || value.type() == Variant::Double)
        QCOMPARE(back->value(0).toDouble(), value.toDouble());
    QCOMPARE(back->value(1).toInt(), 1);
    back->moveNext();
    QVERIFY(back->value(0).isNull());
    QVERIFY(back->value(1).isNull());
    // Writing the copy must give the same text again. This also catches what the checks above do
    // not look at, such as the attribute names chosen.
    QCOMPARE(recordsetToXml(*back), xml);
}

void tst_RecordsetXml::writesTheRowsetFormat()
{
    // The last value, false, is mayBeNull and shows up as rs:maybenull='false'. The default is not
    // written at all, as the second column shows.
    auto rs = Recordset::create({{QStringLiteral("L_ZTBH"), ftInteger, 0, 0, 0, false},
                                 {QStringLiteral("Fund Name"), ftVarChar, 20}});
    rs->appendRow({1000, "A&B"});
    // Gives just the first cell. The second is Null, and its attribute is left out of the row.
    rs->appendRow({1001});
    // Compared as one text, so indentation, line ends, single quotes and the order of attributes
    // are all part of the check. "Fund Name" becomes c1, from its index counted from 0, while
    // rs:number counts from 1 and gives 2.
    const QString expected = QString::fromUtf8(kHead) + QStringLiteral(
        "<s:Schema id='RowsetSchema'>\n"
        " <s:ElementType name='row' content='eltOnly' rs:updatable='true'>\n"
        "  <s:AttributeType name='L_ZTBH' rs:number='1' rs:nullable='true' rs:maybenull='false' rs:writeunknown='true'>\n"
        "   <s:datatype dt:type='int' dt:maxLength='4' rs:precision='10' rs:fixedlength='true'/>\n"
        "  </s:AttributeType>\n"
        "  <s:AttributeType name='c1' rs:name='Fund Name' rs:number='2' rs:nullable='true' rs:writeunknown='true'>\n"
        "   <s:datatype dt:type='string' rs:dbtype='str' dt:maxLength='20'/>\n"
        "  </s:AttributeType>\n"
        "  <s:extends type='rs:rowbase'/>\n"
        " </s:ElementType>\n"
        "</s:Schema>\n"
        "<rs:data>\n"
        " <z:row L_ZTBH='1000' c1='A&amp;B'/>\n"
        " <z:row L_ZTBH='1001'/>\n"
        "</rs:data>\n"
        "</xml>\n");
    QCOMPARE(recordsetToXml(*rs), expected);
}

// The flag is accepted on either of two elements, and a column that does not mention it may be
// Null.
void tst_RecordsetXml::readsMayBeNullWhereverItStands_data()
{
    QTest::addColumn<QString>("attributeType");
    QTest::addColumn<bool>("mayBeNull");
    QTest::newRow("on the attribute type")
        << "<s:AttributeType name='L_ID' rs:maybenull='false'><s:datatype dt:type='int'/></s:AttributeType>" << false;
    QTest::newRow("on the datatype")
        << "<s:AttributeType name='L_ID'><s:datatype dt:type='int' rs:maybenull='false'/></s:AttributeType>" << false;
    QTest::newRow("nowhere") << "<s:AttributeType name='L_ID'><s:datatype dt:type='int'/></s:AttributeType>" << true;
}

void tst_RecordsetXml::readsMayBeNullWhereverItStands()
{
    QFETCH(QString, attributeType);
    QFETCH(bool, mayBeNull);
    const RecordsetPtr rs = recordsetFromXml(oneColumnDocument(attributeType, QStringLiteral("<z:row L_ID='1'/>")));
    QVERIFY(rs);
    QCOMPARE(rs->fieldDef(0).mayBeNull, mayBeNull);
}

void tst_RecordsetXml::writesTheViewAndKeepsTheCursor()
{
    auto rs = Recordset::create({{QStringLiteral("L_ID"), ftInteger}, {QStringLiteral("L_XGBZ"), ftInteger}});
    // L_XGBZ is 1 for odd numbers, so the filter leaves 1, 3 and 5, and the sort turns them into
    // 5, 3, 1.
    for (int i = 1; i <= 5; ++i)
        rs->appendRow({i, i % 2});
    QVERIFY(rs->setFilter(QStringLiteral("l_xgbz>0")));
    QVERIFY(rs->setSort(QStringLiteral("L_ID DESC")));
    // Moves to the second row of the view, L_ID 3, so that the last check can tell a kept cursor
    // from one reset to the start.
    rs->moveNext();
    // Hidden rows are not written, and the order of the view becomes the stored order of the copy.
    RecordsetPtr back = recordsetFromXml(recordsetToXml(*rs));
    QVERIFY(back);
    QStringList ids;
    for (; !back->eof(); back->moveNext())
        ids << back->value(0).toString();
    QCOMPARE(ids.join(QLatin1Char(',')), QStringLiteral("5,3,1"));
    QCOMPARE(rs->value(0).toInt(), 3);
}

void tst_RecordsetXml::readsEscapedNamesAndValueSpellings_data()
{
    QTest::addColumn<QString>("attributeType");
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("values"); // texts of the rows' values, "Null" for Null

    // The rows use the attribute c0, but the field must be called by its rs:name.
    QTest::newRow("escaped name") << "<s:AttributeType name='c0' rs:name='Fund Name' rs:number='1'><s:datatype dt:type='int'/></s:AttributeType>"
                                  << "<z:row c0='5'/>" << "Fund Name" << int(ftInteger) << "5";
    // True and true, 1 and 0 are all read, and the last row, without the attribute, gives Null and
    // not False.
    QTest::newRow("booleans in every spelling") << "<s:AttributeType name='B'><s:datatype dt:type='boolean'/></s:AttributeType>"
                                                << "<z:row B='True'/><z:row B='0'/><z:row B='true'/><z:row B='1'/><z:row/>"
                                                << "B" << int(ftBoolean) << "True,False,True,True,Null";
    QTest::newRow("currency dbtype") << "<s:AttributeType name='J'><s:datatype dt:type='number' rs:dbtype='currency'/></s:AttributeType>"
                                     << "<z:row J='12.5'/><z:row J='-3'/>" << "J" << int(ftCurrency) << "12.5,-3";
    QTest::newRow("timestamp") << "<s:AttributeType name='T'><s:datatype dt:type='dateTime' rs:dbtype='timestamp'/></s:AttributeType>"
                               << "<z:row T='2021-06-30T10:30:00'/>" << "T" << int(ftDBTimeStamp) << "2021-06-30 10:30:00";
    // Without rs:dbtype the text is wide. The column and its attribute also have a name outside
    // ASCII.
    QTest::newRow("wide text without dbtype") << "<s:AttributeType name='名称'><s:datatype dt:type='string' dt:maxLength='8'/></s:AttributeType>"
                                              << "<z:row 名称='股权'/>" << "名称" << int(ftVarWChar) << "股权";
    // Single precision has no field type of its own here and is read as a double. The exponent
    // form 1.5E-2 comes out as 0.015.
    QTest::newRow("single float") << "<s:AttributeType name='R'><s:datatype dt:type='r4'/></s:AttributeType>"
                                  << "<z:row R='1.5E-2'/>" << "R" << int(ftDouble) << "0.015";
    // Two hex digits make one byte: 61, 62 and 63 are a, b and c.
    QTest::newRow("hex binary") << "<s:AttributeType name='H'><s:datatype dt:type='bin.hex' rs:long='true'/></s:AttributeType>"
                                << "<z:row H='616263'/>" << "H" << int(ftLongVarBinary) << "abc";
    // A schema alone is a valid document. It gives a recordset with its field and no rows, not a
    // null pointer.
    QTest::newRow("schema without rows") << "<s:AttributeType name='A'><s:datatype dt:type='int'/></s:AttributeType>"
                                         << "" << "A" << int(ftInteger) << "";
}

void tst_RecordsetXml::readsEscapedNamesAndValueSpellings()
{
    QFETCH(QString, attributeType);
    QFETCH(QString, rows);
    QFETCH(QString, name);
    QFETCH(int, type);
    QFETCH(QString, values);

    QString error;
    RecordsetPtr rs = recordsetFromXml(oneColumnDocument(attributeType, rows), &error);
    QVERIFY2(rs, qPrintable(error));
    QCOMPARE(rs->fieldDef(0).name, name);
    QCOMPARE(rs->fieldDef(0).type, type);
    QStringList got;
    for (; !rs->eof(); rs->moveNext())
        got << (rs->value(0).isNull() ? QStringLiteral("Null") : rs->value(0).toString());
    QCOMPARE(got.join(QLatin1Char(',')), values);
}

// Texts of three kinds: no XML, XML without a usable schema, and documents whose rows or columns
// contradict the schema. All must give a null pointer and a reason, not a recordset with gaps.
void tst_RecordsetXml::notADocument_data()
{
    QTest::addColumn<QByteArray>("text");
    const QByteArray intColumn = "<s:AttributeType name='A'><s:datatype dt:type='int'/></s:AttributeType>";
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("blank") << QByteArray(" \n ");
    QTest::newRow("plain text") << QByteArray("1");
    QTest::newRow("error message") << QStringLiteral("错误：数据库连接失败").toUtf8();
    QTest::newRow("broken XML") << QByteArray("<xml><s:Schema id='RowsetSchema'><s:ElementType");
    // The row looks fine, but without a schema there is no telling the type of A.
    QTest::newRow("XML without schema") << QByteArray("<xml><rs:data><z:row A='1'/></rs:data></xml>");
    QTest::newRow("schema without columns") << QByteArray("<xml><s:Schema><s:ElementType name='row'/></s:Schema></xml>");
    // The surplus attribute refuses the document. Skipping it would lose a value without notice.
    QTest::newRow("row attribute not in schema") << oneColumnDocument(QString::fromUtf8(intColumn), QStringLiteral("<z:row A='1' B='2'/>")).toUtf8();
    QTest::newRow("value not of the column's type") << oneColumnDocument(QString::fromUtf8(intColumn), QStringLiteral("<z:row A='abc'/>")).toUtf8();
    // Refused although the document has no rows, so the type is checked while the schema is read.
    QTest::newRow("unknown data type")
        << oneColumnDocument(QStringLiteral("<s:AttributeType name='A'><s:datatype dt:type='uuid'/></s:AttributeType>"), QString()).toUtf8();
    // Which of the two columns would a cell A go to?
    QTest::newRow("schema column given twice")
        << oneColumnDocument(QStringLiteral("<s:AttributeType name='A' rs:number='1'><s:datatype dt:type='string'/></s:AttributeType>"
                                            "<s:AttributeType name='B' rs:number='2'><s:datatype dt:type='string'/></s:AttributeType>"
                                            "<s:AttributeType name='A' rs:number='3'><s:datatype dt:type='string'/></s:AttributeType>"),
                             QStringLiteral("<z:row B='b' A='a'/>"))
               .toUtf8();
}

void tst_RecordsetXml::notADocument()
{
    QFETCH(QByteArray, text);
    QString error;
    QCOMPARE(recordsetFromXml(text, &error), RecordsetPtr());
    QVERIFY(!error.isEmpty());
    // The overload for QString has to refuse the same texts. It is called without an error pointer
    // here, which must be allowed.
    QCOMPARE(recordsetFromXml(QString::fromUtf8(text)), RecordsetPtr());
}

namespace {

// An integer N and a text V, shared by the tests on row syntax. Messages and expected values below
// refer to these two names and to their order.
const char *const kTwoColumns = "<s:AttributeType name='N' rs:number='1'><s:datatype dt:type='int'/></s:AttributeType>"
                                "<s:AttributeType name='V' rs:number='2'><s:datatype dt:type='string'/></s:AttributeType>";

} // namespace

void tst_RecordsetXml::readsRowTextForms_data()
{
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QString>("values"); // rows joined by '|', fields by '/'

    QTest::newRow("predefined entities") << "<z:row N='1' V='&amp;&lt;&gt;&quot;&apos;'/>" << "1/&<>\"'";
    // Decimal and hexadecimal references side by side. 128512 is U+1F600, which takes two UTF-16
    // units in the result.
    QTest::newRow("numeric references") << "<z:row N='2' V='&#65;&#x42;&#x4E2D;&#128512;'/>"
                                        << QStringLiteral("2/AB中") + QString::fromUcs4(U"\U0001F600", 1);
    // A name that XML does not define is left in the value as it was written, and the row is still
    // read. A reference with a capital X, in the next case, is treated alike.
    QTest::newRow("unknown entity kept") << "<z:row V='a&foo;b'/>" << "Null/a&foo;b";
    QTest::newRow("upper-case hex kept") << "<z:row V='&#X41;'/>" << "Null/&#X41;";
    QTest::newRow("double quotes") << "<z:row N=\"3\" V=\"it's\"/>" << "3/it's";
    QTest::newRow("double quotes inside single") << "<z:row V='say \"hi\"'/>" << "Null/say \"hi\"";
    // Tabs, spaces and line breaks may stand between attributes and on both sides of the equals
    // sign.
    QTest::newRow("whitespace around = and attributes") << "<z:row\tN = '4'\r\n V\n=\n'x' />" << "4/x";
    // Stricter XML forbids a raw < in an attribute. It is accepted here and must not be taken for
    // the start of a tag.
    QTest::newRow("raw < and > in a value") << "<z:row V='a<b>c'/>" << "Null/a<b>c";
    // Cells go to their column by name and not by place, and a row without attributes still counts
    // as a row.
    QTest::newRow("out of order and empty rows") << "<z:row V='x' N='5'/><z:row/>" << "5/x|Null/Null";
    QTest::newRow("text and comment between rows") << "<z:row N='1'/>text<!-- c --><z:row N='2'/>" << "1/Null|2/Null";
    // Rows inside rs:insert are read as ordinary rows, after those that stand before it.
    QTest::newRow("insert element") << "<z:row N='6'/><rs:insert><z:row N='7'/></rs:insert>" << "6/Null|7/Null";
    QTest::newRow("row with a closing tag") << "<z:row N='8'></z:row>" << "8/Null";
    // The first two spellings are equal and the third differs, though all mean a&b. The reader
    // must compare or keep what a text means and not mix up how it was written.
    QTest::newRow("repeated text in other spellings") << "<z:row V='a&amp;b'/><z:row V='a&amp;b'/><z:row V='a&#38;b'/>"
                                                      << "Null/a&b|Null/a&b|Null/a&b";
}

void tst_RecordsetXml::readsRowTextForms()
{
    QFETCH(QString, rows);
    QFETCH(QString, values);
    QString error;
    RecordsetPtr rs = recordsetFromXml(oneColumnDocument(QString::fromUtf8(kTwoColumns), rows), &error);
    QVERIFY2(rs, qPrintable(error));
    QStringList got;
    for (; !rs->eof(); rs->moveNext()) {
        QStringList cells;
        // Two is the number of columns in kTwoColumns and must change along with it.
        for (int i = 0; i < 2; ++i)
            cells << (rs->value(i).isNull() ? QStringLiteral("Null") : rs->value(i).toString());
        got << cells.join(QLatin1Char('/'));
    }
    QCOMPARE(got.join(QLatin1Char('|')), values);
}

void tst_RecordsetXml::refusesBrokenRows_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("error"); // how the message starts

    const QString cols = QString::fromUtf8(kTwoColumns);
    const QByteArray whole = oneColumnDocument(cols, QStringLiteral("<z:row N='1' V='ab'/>")).toUtf8();
    // The cut falls after ab and before the closing quote, in the middle of a value. The shortened
    // value must not be accepted.
    QTest::newRow("truncated in a row") << whole.left(whole.indexOf("ab'") + 2) << "not XML";
    // Every row is complete here and just the final tag is missing, yet the whole document is
    // refused.
    QTest::newRow("truncated after the rows") << whole.left(whole.indexOf("</xml>")) << "not XML";
    QTest::newRow("attributes without whitespace")
        << oneColumnDocument(cols, QStringLiteral("<z:row N='1'V='x'/>")).toUtf8() << "not XML";
    QTest::newRow("name starting with a digit") << oneColumnDocument(cols, QStringLiteral("<z:row 1N='1'/>")).toUtf8() << "not XML";
    // Rows are counted from 1 in messages, and the good first row is not returned in part.
    QTest::newRow("bad value in the second row") << oneColumnDocument(cols, QStringLiteral("<z:row N='1'/>\n<z:row N='x'/>")).toUtf8()
                                                 << "row 2: x is not a value of field N";
    // The empty row in between counts, so the message says row 3.
    QTest::newRow("unknown attribute in the third row")
        << oneColumnDocument(cols, QStringLiteral("<z:row N='1'/><z:row/><z:row W='2'/>")).toUtf8() << "row 3: attribute W is not in the schema";
    QTest::newRow("attribute given twice") << oneColumnDocument(cols, QStringLiteral("<z:row N='1' N='2'/>")).toUtf8()
                                           << "row 1: attribute N given twice";
    // Not read as the shorter value "a".
    QTest::newRow("reference to U+0000") << oneColumnDocument(cols, QStringLiteral("<z:row V='a&#0;b'/>")).toUtf8()
                                         << "not XML: U+0000";
    QTest::newRow("hex reference to U+0000") << oneColumnDocument(cols, QStringLiteral("<z:row V='a&#x00;b'/>")).toUtf8()
                                             << "not XML: U+0000";
    // The zero byte is added as a character, since inside a C string it would end the text.
    QTest::newRow("raw U+0000") << oneColumnDocument(cols, QStringLiteral("<z:row V='a")).toUtf8() + '\0' + "b'/></rs:data></xml>"
                                << "not XML: U+0000";
    // The references are decoded before the value is tested: &#49; is 1 and &amp; is &. The
    // message shows the decoded text.
    QTest::newRow("escaped bad value") << oneColumnDocument(cols, QStringLiteral("<z:row N='&#49;&amp;'/>")).toUtf8()
                                       << "row 1: 1& is not a value of field N";
}

void tst_RecordsetXml::refusesBrokenRows()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, error);
    QString why;
    QCOMPARE(recordsetFromXml(text, &why), RecordsetPtr());
    // Compares just the beginning, so that a message may go on with details such as a place in the
    // text.
    QVERIFY2(why.startsWith(error), qPrintable(why));
}

void tst_RecordsetXml::writesDateTexts_data()
{
    QTest::addColumn<double>("date");
    QTest::addColumn<QString>("text");
    QTest::newRow("with milliseconds") << EncodeDateTime(2021, 6, 30, 10, 30, 5, 250) << "2021-06-30T10:30:05.250";
    // The whole part gives the day and the fraction counts forward from its midnight, also below
    // zero: -1 is 1899-12-29 and .25 is six in the morning.
    QTest::newRow("time before the zero date") << -1.25 << "1899-12-29T06:00:00";
    // The time is about nine millionths of a second short of midnight. Rounding must carry into
    // the day, giving 1900-01-01 and not an hour of 24.
    QTest::newRow("rounded up to midnight") << 1.9999999999 << "1900-01-01T00:00:00";
    // The time of 1899-12-29 rounded up is 1899-12-30, not 1899-12-28.
    QTest::newRow("rounded up to midnight before the zero date") << -1.9999999999 << "1899-12-30T00:00:00";
}

void tst_RecordsetXml::writesDateTexts()
{
    QFETCH(double, date);
    QFETCH(QString, text);
    auto rs = Recordset::create({{QStringLiteral("D"), ftDate}});
    rs->appendRow({Variant::fromDate(date)});
    const QString xml = recordsetToXml(*rs);
    // Looks for the complete row with its closing quote, so extra digits after the seconds would
    // not pass.
    QVERIFY2(xml.contains(QStringLiteral("<z:row D='%1'/>").arg(text)), qPrintable(xml));
}

namespace {

// Both constants stand in the column of expected texts and are compared there as plain strings, so
// no real expected value may be spelled like them.
const char *const kRefused = "refused";
const char *const kAsStrtod = "as strtod"; // the same double as std::strtod gives

} // namespace

// One cell of one column: read as the expected text, or refused as not a
// value of the field.
void tst_RecordsetXml::readsValueTexts_data()
{
    QTest::addColumn<QString>("datatype");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("read");

    const QString currency = QStringLiteral("dt:type='number' rs:dbtype='currency'");
    QTest::newRow("currency of 15 nines") << currency << "999999999999999" << kRefused;
    // The largest count of ten-thousandths in 64 bits is 9223372036854775807, which is
    // 922337203685477.5807. This value is one step above it.
    QTest::newRow("currency one above the largest") << currency << "922337203685477.5808" << kRefused;
    QTest::newRow("currency largest") << currency << "922337203685477.5807" << "922337203685477.5807";
    // The negative side reaches one step further than the positive one, so negating a positive
    // reading would overflow here.
    QTest::newRow("currency smallest") << currency << "-922337203685477.5808" << "-922337203685477.5808";
    QTest::newRow("currency one below the smallest") << currency << "-922337203685477.5809" << kRefused;
    // The leading zeros make the text longer than the largest amount, so its length alone must not
    // decide.
    QTest::newRow("currency with leading zeros") << currency << "0000000000000000012.5" << "12.5";
    const QString date = QStringLiteral("dt:type='dateTime'");
    // 2958465 is the last day accepted, as the next case shows. A larger number is refused and not
    // cut to fit.
    QTest::newRow("day count beyond 9999-12-31") << date << "2020123112" << kRefused;
    QTest::newRow("day count 9999-12-31") << date << "2958465" << "9999-12-31";
    // One day before the first one accepted, -693593, which is 0001-01-01.
    QTest::newRow("day count before 0001-01-01") << date << "-693594" << kRefused;
    QTest::newRow("day count 0001-01-01") << date << "-693593" << "0001-01-01";
    // The day itself is in range, but the time rounds up to midnight, which is the first day of
    // year 10000. The range has to be checked after rounding.
    QTest::newRow("time rounding into the year 10000") << date << "9999-12-31T23:59:59.9999" << kRefused;
    const QString dbl = QStringLiteral("dt:type='float'");
    // Picked where a short cut in reading could go wrong: the sign of zero, 15 and 16 digits, a
    // missing digit on either side of the point, the smallest and largest doubles, and 2^53 + 1,
    // which lies halfway between two doubles.
    for (const char *text : {"0.1", "-0", "123456789012345", "1234567890123456", "0.000000000000000000001", "1.", ".5", "-12.5e3",
                             "5e-324", "0.30000000000000004", "1.7976931348623157e308", "9007199254740993"})
        QTest::newRow(qPrintable(QStringLiteral("double %1").arg(QLatin1String(text)))) << dbl << text << kAsStrtod;
    const QString dec = QStringLiteral("dt:type='number' rs:dbtype='decimal' rs:precision='18' rs:scale='8'");
    QTest::newRow("decimal padded to the scale") << dec << "5.25" << "5.25000000";
    QTest::newRow("decimal of 18 digits") << dec << "1234567890.12345678" << "1234567890.12345678";
    // Eleven digits and eight make 19, one more than the column's precision of 18. The value is
    // still read in full.
    QTest::newRow("decimal of 19 digits") << dec << "12345678901.12345678" << "12345678901.12345678";
    // The ninth decimal is a 5 and rounds away from zero, so ...785 becomes ...79.
    QTest::newRow("decimal rounded to the scale") << dec << "0.123456785" << "0.12345679";
    QTest::newRow("decimal with leading zeros and sign") << dec << "-007.5" << "-7.50000000";
    // A plus sign and a missing whole part are accepted, and the result is written out as
    // 0.50000000.
    QTest::newRow("decimal without whole digits") << dec << "+.5" << "0.50000000";
    const QString wide = QStringLiteral("dt:type='i8'");
    QTest::newRow("largest big integer") << wide << "9223372036854775807" << "9223372036854775807";
    // The smallest 64-bit integer has no positive counterpart, so reading the digits first and
    // then changing the sign needs care.
    QTest::newRow("smallest big integer") << wide << "-9223372036854775808" << "-9223372036854775808";
    QTest::newRow("integer of 18 digits") << wide << "-999999999999999999" << "-999999999999999999";
    // One above the largest 64-bit integer. It must be refused and not wrap around to a negative
    // number.
    QTest::newRow("big integer beyond 64 bits") << wide << "9223372036854775808" << kRefused;
    const QString hex = QStringLiteral("dt:type='bin.hex'");
    QTest::newRow("hex bytes") << hex << "616263" << "abc";
    // Blanks between bytes are skipped and capitals count like small letters: 6A is j.
    QTest::newRow("hex bytes in upper case with blanks") << hex << "61 62 6A" << "abj";
    // Five digits leave half a byte over. The value is refused and not padded or shortened.
    QTest::newRow("hex of odd length") << hex << "61626" << kRefused;
    QTest::newRow("hex with a letter beyond f") << hex << "61g263" << kRefused;
    const QString base64 = QStringLiteral("dt:type='bin.base64'");
    QTest::newRow("base64 bytes") << base64 << "YWJj" << "abc";
    QTest::newRow("base64 padded") << base64 << "YWI=" << "ab";
    // The decoded bytes are themselves the text 616263. They must stay so and not be decoded a
    // second time as hex.
    QTest::newRow("base64 of hex digits") << base64 << "NjE2MjYz" << "616263";
    // Padding may stand just at the end, so an = followed by another character makes the value
    // invalid.
    QTest::newRow("base64 broken") << base64 << "YW=j" << kRefused;
}

void tst_RecordsetXml::readsValueTexts()
{
    QFETCH(QString, datatype);
    QFETCH(QString, value);
    QFETCH(QString, read);
    QString error;
    const QString column = QStringLiteral("<s:AttributeType name='X'><s:datatype %1/></s:AttributeType>").arg(datatype);
    const RecordsetPtr rs = recordsetFromXml(oneColumnDocument(column, QStringLiteral("<z:row X='%1'/>").arg(value)), &error);
    if (read == QLatin1String(kRefused)) {
        QCOMPARE(rs, RecordsetPtr());
        // The message has to quote the value as it stood in the row, and since there is one row,
        // the number is 1.
        QCOMPARE(error, QStringLiteral("row 1: %1 is not a value of field X").arg(value));
        return;
    }
    QVERIFY2(rs, qPrintable(error));
    if (read != QLatin1String(kAsStrtod)) {
        QCOMPARE(rs->value(0).toString(), read);
        return;
    }
    const double expected = std::strtod(value.toLatin1().constData(), nullptr);
    const double got = rs->value(0).toDouble();
    // Compares the bytes because QCOMPARE on doubles allows a small difference and takes -0 for
    // equal to 0. The reading must match strtod in the last bit.
    QCOMPARE(std::memcmp(&got, &expected, sizeof got), 0);
}

// Texts met again are shared by the reader: whether they come back row
// after row, with others between, or hardly ever, each cell reads as written.
void tst_RecordsetXml::readsTextsThatComeBack()
{
    auto rs = Recordset::create({{QStringLiteral("VC_ZQDM"), ftVarChar}, {QStringLiteral("VC_ZQJC"), ftVarWChar},
                                 {QStringLiteral("VC_BZ"), ftVarWChar}});
    const QString longName = QStringLiteral("未上市股权投资有限合伙企业第%1号");
    // The three columns repeat differently. Codes come back after 5000 rows and names after 7. The
    // remarks are all different for 20000 rows and then just three in turn, so the reader meets
    // both extremes in one column.
    for (int i = 0; i < 40000; ++i)
        rs->appendRow({QStringLiteral("GQ%1").arg(i % 5000), longName.arg(i % 7),
                       i < 20000 ? QStringLiteral("only once %1").arg(i) : QStringLiteral("again %1").arg(i % 3)});
    QString error;
    // Writer and reader are both in play, so rs serves as the reference for what each cell must
    // hold.
    const RecordsetPtr back = recordsetFromXml(recordsetToXmlUtf8(*rs), &error);
    QVERIFY2(back, qPrintable(error));
    QCOMPARE(back->recordCount(), 40000);
    // appendRow left the cursor on the last row. Both recordsets must start at their first row,
    // since the loop moves them in step.
    rs->moveFirst();
    for (int row = 0; !back->eof(); back->moveNext(), rs->moveNext(), ++row)
        for (int f = 0; f < 3; ++f)
            QVERIFY2(back->value(f) == rs->value(f), qPrintable(QStringLiteral("row %1 field %2: %3").arg(row).arg(f).arg(back->value(f).toString())));
}

// Runs without a graphical session. The include below brings in the moc output for the class
// defined in this source file.
QTEST_GUILESS_MAIN(tst_RecordsetXml)
#include "tst_recordsetxml.moc"
