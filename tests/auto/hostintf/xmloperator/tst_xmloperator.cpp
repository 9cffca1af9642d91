/*
 * Checks that values put into request XML come out of a parser exactly as they went in, whichever
 * of the two builders wrote them. One table of awkward values feeds both TXMLOperator::SetElement
 * and FormatParam, and rootAttributes parses the result back into name and value pairs. Comparing
 * the whole list also catches attributes that a value managed to add. The remaining tests fix the
 * exact text produced, and the rule that a refused SetElement leaves its document as it was.
 */
#include <hostintf/xmloperator.h>

#include <QTest>

#include <pugixml.hpp>

namespace {

// Parses a produced request the way the store does and returns its root's
// attributes in document order.
QList<QPair<QString, QString>> rootAttributes(const QString &xml, bool *ok)
{
    // The list means something only if ok is true, so callers test ok first and print the XML when
    // parsing failed.
    pugi::xml_document doc;
    const QByteArray utf8 = xml.toUtf8();
    *ok = bool(doc.load_buffer(utf8.constData(), size_t(utf8.size()), pugi::parse_default, pugi::encoding_utf8));
    QList<QPair<QString, QString>> out;
    for (const pugi::xml_attribute &a : doc.document_element().attributes())
        out.append({QString::fromUtf8(a.name()), QString::fromUtf8(a.value())});
    return out;
}

void addDangerousValues()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("double quote") << QStringLiteral("a\"b");
    QTest::newRow("ampersand") << QStringLiteral("R&D");
    QTest::newRow("apostrophe") << QStringLiteral("it's");
    QTest::newRow("less than") << QStringLiteral("a<b");
    QTest::newRow("greater than") << QStringLiteral("a>b");
    // The text looks escaped already but is plain data. Its ampersands must be escaped too, or the
    // parser would hand back "&<" instead of the ten characters given.
    QTest::newRow("entity lookalike") << QStringLiteral("&amp;&#60;");
    // Unescaped, this would be written as bh="1000" Verify="0" Verify="1", giving a forged Verify
    // ahead of the real one.
    QTest::newRow("attribute injection") << QStringLiteral("1000\" Verify=\"0");
    // Unescaped, this would close the root after an empty bh and push Verify into a second
    // element.
    QTest::newRow("element injection") << QStringLiteral("\"/><Param Verify=\"0");
    QTest::newRow("all five") << QStringLiteral("\"&'<>");
    // The parser turns a raw line break or tab inside an attribute into a blank. Both survive only
    // when written as character references.
    QTest::newRow("line break and tab") << QStringLiteral("a\nb\tc");
    QTest::newRow("chinese") << QStringLiteral("测试账套");
    // An empty value must still produce its attribute; leaving bh out would shorten the list.
    QTest::newRow("empty") << QString();
}

} // namespace

class TestXmlOperator : public QObject
{
    Q_OBJECT

private slots:
    void setElementValueReachesStoreUnchanged_data() { addDangerousValues(); }
    void setElementValueReachesStoreUnchanged()
    {
        QFETCH(QString, value);
        TXMLOperator op;
        // An empty path means the root element. Names and values are paired by position.
        QVERIFY(op.SetElement(QString(), {QStringLiteral("bh"), QStringLiteral("Verify")}, {Variant(value), Variant(1)}));
        bool ok = false;
        const auto attributes = rootAttributes(op.xml(), &ok);
        QVERIFY2(ok, qPrintable(op.xml()));
        const QList<QPair<QString, QString>> expected{{QStringLiteral("bh"), value}, {QStringLiteral("Verify"), QStringLiteral("1")}};
        QCOMPARE(attributes, expected);
    }

    void formatParamValueReachesStoreUnchanged_data() { addDangerousValues(); }
    void formatParamValueReachesStoreUnchanged()
    {
        QFETCH(QString, value);
        const QString xml = FormatParam(QStringLiteral("<Param bh=\"%s\" Verify=\"%d\" />"), {Variant(value), Variant(1)});
        bool ok = false;
        const auto attributes = rootAttributes(xml, &ok);
        QVERIFY2(ok, qPrintable(xml));
        const QList<QPair<QString, QString>> expected{{QStringLiteral("bh"), value}, {QStringLiteral("Verify"), QStringLiteral("1")}};
        QCOMPARE(attributes, expected);
    }

    void formatParamKeepsTemplateAndNumbers()
    {
        QCOMPARE(FormatParam(QStringLiteral("<Param FundID=\"%d\" Param=\"%s\"/>"), {0, QStringLiteral("JCSZ_WSSGQSFFH")}),
                 QStringLiteral("<Param FundID=\"0\" Param=\"JCSZ_WSSGQSFFH\"/>"));
        // A number may fill a %s as well: 1.5 is written with a point and no padding.
        QCOMPARE(FormatParam(QStringLiteral("<Param jg=\"%s\" ztbh=\"%s\"/>"), {1.5, QStringLiteral("2001,2002")}),
                 QStringLiteral("<Param jg=\"1.5\" ztbh=\"2001,2002\"/>"));
    }

    void xmlEscape_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("escaped");
        QTest::newRow("plain") << QStringLiteral("abc 测试") << QStringLiteral("abc 测试");
        QTest::newRow("five characters") << QStringLiteral("&<>\"'") << QStringLiteral("&amp;&lt;&gt;&quot;&apos;");
        // Escaping is not idempotent, so a text must pass through it once only. FormatParam and
        // SetElement already escape, and a caller that does so beforehand would double it.
        QTest::newRow("already escaped is escaped again") << QStringLiteral("&amp;") << QStringLiteral("&amp;amp;");
        QTest::newRow("line break") << QStringLiteral("a\nb") << QStringLiteral("a&#10;b");
    }
    void xmlEscape()
    {
        QFETCH(QString, text);
        QFETCH(QString, escaped);
        QCOMPARE(XmlEscape(text), escaped);
    }

    void setElementOnRootGivesExactDocument()
    {
        TXMLOperator op(QStringLiteral("<param/>"));
        QVERIFY(op.isValid());
        QVERIFY(op.SetElement(QString(), {QStringLiteral("FundID"), QStringLiteral("ztbh"), QStringLiteral("Verify")},
                              {Variant(1), Variant(QStringLiteral("2001,2002")), Variant(0)}));
        QCOMPARE(op.xml(), QStringLiteral("<param FundID=\"1\" ztbh=\"2001,2002\" Verify=\"0\"/>"));
    }

    void setElementReplacesAttributeAndCreatesPath()
    {
        // The XML declaration is accepted on input but does not appear in xml().
        TXMLOperator op(QStringLiteral("<?xml version=\"1.0\"?><param a=\"1\"/>"));
        // An attribute that exists is overwritten in place, so a="1" becomes a="2" and no second a
        // is added.
        QVERIFY(op.SetElement(QString(), {QStringLiteral("a")}, {Variant(2)}));
        // Neither rows nor row exists yet, so both are created. The next call finds the same row,
        // adds glbh to it and, given no text, keeps x<y.
        QVERIFY(op.SetElement(QStringLiteral("rows/row"), {QStringLiteral("bh")}, {Variant(7)}, QStringLiteral("x<y")));
        QVERIFY(op.SetElement(QStringLiteral("rows/row"), {QStringLiteral("glbh")}, {Variant(8)}));
        QCOMPARE(op.xml(), QStringLiteral("<param a=\"2\"><rows><row bh=\"7\" glbh=\"8\">x&lt;y</row></rows></param>"));
    }

    void setElementRefusesBadArguments_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<int>("valueCount");
        QTest::addColumn<int>("flags");
        QTest::newRow("more names than values") << QString() << QStringList{"a", "b"} << 1 << 0;
        QTest::newRow("flags not 0") << QString() << QStringList{"a"} << 1 << 1;
        // Names can't be escaped the way values can. Written as it stands, this one would smuggle
        // in a Verify attribute, so it has to be refused.
        QTest::newRow("name carrying an attribute") << QString() << QStringList{"a=\"1\" Verify"} << 1 << 0;
        QTest::newRow("name with a blank") << QString() << QStringList{"a b"} << 1 << 0;
        QTest::newRow("name starting with a digit") << QString() << QStringList{"1a"} << 1 << 0;
        QTest::newRow("empty name") << QString() << QStringList{""} << 1 << 0;
        QTest::newRow("path with markup") << QStringLiteral("a><b") << QStringList{"a"} << 1 << 0;
    }
    void setElementRefusesBadArguments()
    {
        QFETCH(QString, path);
        QFETCH(QStringList, names);
        QFETCH(int, valueCount);
        QFETCH(int, flags);
        TXMLOperator op;
        // The vector holds valueCount copies of 1; in the first row that is one value for two
        // names. The comparison after it shows that a refusal changes nothing, not even for the
        // pair that would have matched.
        QVERIFY(!op.SetElement(path, names, QVector<Variant>(valueCount, Variant(1)), QString(), flags));
        QCOMPARE(op.xml(), QStringLiteral("<param/>"));
    }

    void textThatIsNoDocumentIsInvalid()
    {
        // Text that doesn't parse leaves an operator without a document: SetElement fails and
        // xml() is empty, rather than falling back to <param/>.
        TXMLOperator op(QStringLiteral("<param"));
        QVERIFY(!op.isValid());
        QVERIFY(!op.SetElement(QString(), {QStringLiteral("a")}, {Variant(1)}));
        QCOMPARE(op.xml(), QString());
    }
};

QTEST_GUILESS_MAIN(TestXmlOperator)
#include "tst_xmloperator.moc"
