/*
 * Runs ParamDoc over parameter documents that it must accept and documents that it must refuse.
 * parse() takes the text, after which text() and has() answer for the attributes by name; a
 * refusal comes back as false, with its message in the error string. Accepted rows state the value
 * read, refused rows the whole message, so a change of wording fails here too. Each test function
 * makes its own ParamDoc, so no row sees what another has parsed.
 */
#include <store/storeparams.h>

#include <QTest>

// QTest runs each slot once for every row that the slot of the same name with _data has filled in.
class tst_StoreParams : public QObject
{
    Q_OBJECT

private slots:
    void readsValues_data();
    void readsValues();
    void refusesDocuments_data();
    void refusesDocuments();
    void keepsTheRawText();
    void capsTheDocumentsSize_data();
    void capsTheDocumentsSize();
};

void tst_StoreParams::readsValues_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");

    QTest::newRow("plain value") << "<Param zqdm=\"GQ0001\" />" << "zqdm" << "GQ0001";
    QTest::newRow("name without regard to case") << "<param ZTBH='1000'/>" << "ztbh" << "1000";
    QTest::newRow("predefined entities") << "<param gqmc='A&amp;B&lt;&gt;&quot;&apos;'/>" << "gqmc" << "A&B<>\"'";
    // An XML parser turns a raw tab or line break in an attribute value into a blank. Written as
    // references they survive, so a value holding them has to be sent this way.
    QTest::newRow("tab, CR and LF as references") << "<param bz='a&#9;b&#13;&#10;c'/>" << "bz" << "a\tb\r\nc";
    // One reference is hexadecimal and one decimal: 22269 is U+56FD, the second character
    // expected.
    QTest::newRow("character references") << "<param gqmc='&#x4E2D;&#22269;'/>" << "gqmc" << "中国";
    QTest::newRow("declaration and comments around the element")
        << "<?xml version='1.0'?>\n<!-- q --><param gqdm='GQ0002'/>\n<!-- end -->\n" << "gqdm" << "GQ0002";
    // An absent attribute reads as an empty string and is no error. Nor is a document of blanks,
    // whereas one holding just a comment is refused as having no element.
    QTest::newRow("absent attribute") << "<param a='1'/>" << "b" << "";
    QTest::newRow("empty document") << "  " << "a" << "";
}

void tst_StoreParams::readsValues()
{
    QFETCH(QString, text);
    QFETCH(QString, name);
    QFETCH(QString, value);
    ParamDoc p;
    QString error;
    QVERIFY2(p.parse(text, &error), qPrintable(error));
    QCOMPARE(p.text(name), value);
}

void tst_StoreParams::refusesDocuments_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");

    const QString notXml = QStringLiteral("参数文档不是有效的XML：");
    // Code taking the value as a C string would stop at the NUL and see a plain GQ0001, so the
    // whole document is refused instead.
    QTest::newRow("reference to U+0000") << "<param zqdm=\"GQ0001&#0;junk\"/>" << notXml + "参数zqdm的值含有不允许的字符";
    QTest::newRow("hex reference to U+0001") << "<param zqdm='GQ&#x1;'/>" << notXml + "参数zqdm的值含有不允许的字符";
    // The escape ends at the bracket, which is no hex digit, so the value holds U+001B itself and
    // not a reference to it.
    QTest::newRow("raw control character") << QStringLiteral("<param zqdm='GQ\x1b[0m'/>") << notXml + "参数zqdm的值含有不允许的字符";
    // XML 1.0 permits U+007F, as it does U+0085, U+FDD0 and U+10FFFE below. These rows therefore
    // hold ParamDoc to a narrower set of characters than the standard's, though the message is the
    // same.
    QTest::newRow("DEL") << "<param zqdm='GQ&#127;'/>" << notXml + "参数zqdm的值含有不允许的字符";
    QTest::newRow("C1 control") << "<param gqmc='a&#x85;b'/>" << notXml + "参数gqmc的值含有不允许的字符";
    QTest::newRow("noncharacter reference") << "<param gqmc='A&#xFFFF;'/>" << notXml + "参数gqmc的值含有不允许的字符";
    QTest::newRow("noncharacter of the Arabic block") << "<param gqmc='&#xFDD0;A'/>" << notXml + "参数gqmc的值含有不允许的字符";
    QTest::newRow("noncharacter beyond the first plane") << "<param gqmc='A&#x10FFFE;'/>"
                                                         << notXml + "参数gqmc的值含有不允许的字符";
    QTest::newRow("leading byte order mark as a reference") << "<param zqdm='&#xFEFF;GQ0001'/>"
                                                            << notXml + "参数zqdm的值含有不允许的字符";
    QTest::newRow("leading byte order mark") << QStringLiteral("<param zqdm='\uFEFFGQ0001'/>")
                                             << notXml + "参数zqdm的值含有不允许的字符";
    QTest::newRow("two root elements") << "<param zqdm='GQ0001'/><param zqdm='GQ0002'/>" << notXml + "有多个根元素";
    QTest::newRow("text after the element") << "<param zqdm='GQ0001'/>junk" << notXml + "根元素之外有文本";
    // To XML these are two different attributes. As names are looked up without regard to case,
    // they would compete for one value; the message gives the second as it was written.
    QTest::newRow("attribute twice, other case") << "<param zqdm='GQ0001' ZQDM='GQ0002'/>" << notXml + "参数ZQDM重复";
    QTest::newRow("bare ampersand") << "<param gqmc='A&B'/>" << notXml + "参数gqmc的值含有不允许的字符";
    QTest::newRow("unknown entity") << "<param gqmc='A&nbsp;'/>" << notXml + "参数gqmc的值含有不允许的字符";
    QTest::newRow("no element") << "<!-- nothing -->" << notXml + "没有元素";
    // Where the parser stopped and why, in the system's words (the parser's own in the log).
    const QString malformed = QStringLiteral("参数文档格式不正确：");
    // The text is 12 characters long, and the column reported is that of its last one.
    QTest::newRow("broken") << "<param a='1'" << malformed + "第1行第12列元素的开始标记不完整";
    // Columns start again at 1 on each line: two blanks, ztbh and the equals sign take 1 to 7, so
    // the unquoted value begins at 8.
    QTest::newRow("unquoted value on the second line") << "<param zqdm='GQ0001'\n  ztbh=1000/>"
                                                       << malformed + "第2行第8列属性不完整（属性值须用引号括起）";
    // The value 1 is the 20th character; counted in UTF-8 bytes it would be the 24th, as each of
    // the two Chinese characters takes three.
    QTest::newRow("columns counted in characters") << "<param gqmc='中文' x=1/>"
                                                   << malformed + "第1行第20列属性不完整（属性值须用引号括起）";
    // Element names, unlike attribute names, are matched with regard to case. Column 3 is where
    // the name begins, after the bracket and the slash.
    QTest::newRow("end tag of another element") << "<param>\n</Param>" << malformed + "第2行第3列结束标记与开始标记不一致";
}

void tst_StoreParams::refusesDocuments()
{
    QFETCH(QString, text);
    QFETCH(QString, error);
    ParamDoc p;
    QString why;
    QVERIFY(!p.parse(text, &why));
    QCOMPARE(why, error);
    // Several rows hold a complete zqdm before the fault, such as the one with two roots. Nothing
    // read up to there may remain once parse() has refused.
    QVERIFY(!p.has(QStringLiteral("zqdm")));
}

void tst_StoreParams::keepsTheRawText()
{
    ParamDoc p;
    const QString text = QStringLiteral("<param ztbh=\"1000\" gqdm=\"GQ0001\" />");
    // The error pointer may be null for a caller that does not want the message.
    QVERIFY(p.parse(text, nullptr));
    QCOMPARE(p.rawText(), text);
    // A second parse on the same object replaces the text of the first, even when the new document
    // is empty.
    QVERIFY(p.parse(QString(), nullptr));
    QCOMPARE(p.rawText(), QString());
}

// A document padded with a value of fill to exactly bytes bytes of UTF-8.
static QString documentOfBytes(qsizetype bytes, const QString &fill)
{
    const QString head = QStringLiteral("<param zqdm='GQ0001' gqmc='");
    const QString tail = QStringLiteral("'/>");
    // The length of fill is measured in UTF-8, while head and tail are pure ASCII, where size()
    // equals the bytes. fill must not be empty, and bytes must cover at least the 30 of head and
    // tail.
    const qsizetype fillBytes = fill.toUtf8().size();
    const qsizetype rest = bytes - head.size() - tail.size();
    // What a whole fill no longer fits into is made up with x. For 40 bytes and a fill of 3, head
    // (27) and tail (3) leave 10: three fills give 9 and one x the tenth.
    return head + fill.repeated(rest / fillBytes) + QString(rest % fillBytes, QLatin1Char('x')) + tail;
}

void tst_StoreParams::capsTheDocumentsSize_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");

    // Has to agree with the limit that parse() applies, 16777216 bytes, as the first two rows sit
    // exactly on it and one above.
    constexpr qsizetype cap = 16 * 1024 * 1024;
    QTest::newRow("16 MB exactly") << documentOfBytes(cap, QStringLiteral("x")) << true;
    QTest::newRow("one byte beyond") << documentOfBytes(cap + 1, QStringLiteral("x")) << false;
    // Counted in bytes as sent, not in characters: 3 bytes a character here.
    QTest::newRow("beyond in bytes, within in characters") << documentOfBytes(cap + 2, QStringLiteral("中")) << false;
    QTest::newRow("64 MB") << documentOfBytes(4 * cap, QStringLiteral("x")) << false;
}

void tst_StoreParams::capsTheDocumentsSize()
{
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    ParamDoc p;
    QString why;
    QCOMPARE(p.parse(text, &why), accepted);
    QCOMPARE(why, accepted ? QString() : QStringLiteral("参数文档过大（超过16MB）"));
    // zqdm stands ahead of the padding, so reading just the beginning of an oversized document
    // would find it. A refused one must give nothing.
    QCOMPARE(p.text(QStringLiteral("zqdm")), accepted ? QStringLiteral("GQ0001") : QString());
}

QTEST_GUILESS_MAIN(tst_StoreParams)
#include "tst_storeparams.moc"
