/*
 * Checks separator splitting, the variant list and its sort, INI reading and the host path
 * settings. initTestCase writes one INI file into a temporary directory, and the text and integer
 * reading tests share it through m_ini. The path settings outlive a single test, so the order of
 * the slots matters: defaults are checked first, then setters are tried and cleared again.
 */
#include <values/textutil.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

class TestTextUtil : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void strToArraySplitsAtEverySeparator_data();
    void strToArraySplitsAtEverySeparator();
    void variantListFindsByValue();
    void listSortIsStable();
    void readIniValueReadsText_data();
    void readIniValueReadsText();
    void readIniValueReadsGbkFiles();
    void readIniValueReadsIntegers_data();
    void readIniValueReadsIntegers();
    void readIniValueFailsForAMissingFile();
    void hostPathsHaveSaneDefaults();
    void hostPathsCanBeSet();

private:
    // Returns the full path of the written file, ready to pass to ReadIniValue.
    QString writeFile(const QString &name, const QByteArray &data);

    // The directory and the files in it are deleted with the test object, so they last for the
    // whole run.
    QTemporaryDir m_dir;
    // Empty until initTestCase has run; later tests only read the file it names.
    QString m_ini;
};

QString TestTextUtil::writeFile(const QString &name, const QByteArray &data)
{
    const QString path = m_dir.filePath(name);
    QFile f(path);
    // QVERIFY would expand to a return without a value, which does not compile in a function
    // returning QString, so a failure ends the run through qFatal.
    if (!f.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    f.write(data);
    // The QFile closes as it goes out of scope, which flushes the data before the caller opens the
    // path.
    return path;
}

void TestTextUtil::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The content is irregular on purpose of the rows below: a byte order mark, mixed line ends,
    // both comment signs, blanks around names and values, quotes and a padded section name. The
    // commented FundID=9 must not replace 1001, and Other repeats the key with 2002 to show that
    // sections are kept apart.
    m_ini = writeFile(QStringLiteral("host.ini"),
                      "\xEF\xBB\xBF"
                      "; host settings\n"
                      "[SysInfo]\r\n"
                      "FundID = 1001\r\n"
                      "UserName=  张会计  \r\n"
                      "# FundID=9\n"
                      "Ratio=1.5\n"
                      "Quoted=\"a b\"\n"
                      "Blank=\n"
                      "Url=http://x/?a=b\n"
                      "[ Other ]\n"
                      "FundID=2002\n");
}

void TestTextUtil::strToArraySplitsAtEverySeparator_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("codes") << "001,002,003" << "," << QStringList{"001", "002", "003"};
    QTest::newRow("empty pieces kept") << "a,,b" << "," << QStringList{"a", "", "b"};
    QTest::newRow("trailing separator") << "a," << "," << QStringList{"a", ""};
    // Empty text gives an empty list, not a list with one empty piece, although "a," above does
    // yield an empty last piece.
    QTest::newRow("empty text") << "" << "," << QStringList{};
    QTest::newRow("longer separator") << "a||b" << "||" << QStringList{"a", "b"};
    QTest::newRow("no separator found") << "abc" << ";" << QStringList{"abc"};
}

void TestTextUtil::strToArraySplitsAtEverySeparator()
{
    QFETCH(QString, text);
    QFETCH(QString, separator);
    QFETCH(QStringList, expected);
    QCOMPARE(StrToArray(text, separator), expected);
}

void TestTextUtil::variantListFindsByValue()
{
    TVariantList list;
    // Add returns the index of the new item, so the four calls count from 0 to 3.
    QCOMPARE(list.Add(Variant(1)), 0);
    QCOMPARE(list.Add(Variant::null()), 1);
    QCOMPARE(list.Add(Variant{qint64(7), "B01"}), 2);
    QCOMPARE(list.Add(Variant::fromDecimal("2.50")), 3);
    QCOMPARE(list.Count(), 4);

    // The search goes by value and not by kind: the double 1.0 finds the integer 1, although == on
    // Variants tells them apart.
    QCOMPARE(list.IndexOf(Variant(1.0)), 0);
    QCOMPARE(list.IndexOf(Variant::null()), 1);
    // Empty does not match the Null stored at index 1.
    QCOMPARE(list.IndexOf(Variant()), -1);
    // Arrays are compared field by field, with the int 7 equal to the stored qint64 7 and text
    // case-sensitive, as the next line shows.
    QCOMPARE(list.IndexOf(Variant{7, "B01"}), 2);
    QCOMPARE(list.IndexOf(Variant{7, "b01"}), -1);
    QCOMPARE(list.IndexOf(Variant(2.5)), 3);

    list.Delete(1);
    QCOMPARE(list.Count(), 3);
    QCOMPARE(list.IndexOf(Variant::null()), -1);
    // After the deletion the two-field array has moved from index 2 to 1.
    QCOMPARE(list.Get(1).count(), 2);
    // An index past the end is ignored by Delete, and Get answers it with an Empty value.
    list.Delete(99);
    QCOMPARE(list.Count(), 3);
    QVERIFY(list.Get(99).isEmpty());
    list.Clear();
    QCOMPARE(list.Count(), 0);
}

void TestTextUtil::listSortIsStable()
{
    TVariantList list;
    for (const char *item : {"b1", "a1", "b2", "a2", "c1", "a3"})
        list.Add(Variant(item));
    // The comparison looks at the first letter alone and returns a negative, zero or positive
    // number. The digits record the order of insertion, so a1, a2, a3 in the result prove that
    // equal items kept their order.
    doListSort(list, [](const Variant &x, const Variant &y) {
        return x.toString().left(1).compare(y.toString().left(1));
    });
    QStringList order;
    for (const Variant &v : list.items())
        order << v.toString();
    QCOMPARE(order, (QStringList{"a1", "a2", "a3", "b1", "b2", "c1"}));
}

void TestTextUtil::readIniValueReadsText_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("expected");
    QTest::newRow("blanks around =") << "SysInfo" << "FundID" << true << "1001";
    QTest::newRow("case-insensitive") << "sysinfo" << "fundid" << true << "1001";
    QTest::newRow("utf-8 chinese value trimmed") << "SysInfo" << "UserName" << true << "张会计";
    QTest::newRow("quotes removed") << "SysInfo" << "Quoted" << true << "a b";
    QTest::newRow("empty value found") << "SysInfo" << "Blank" << true << "";
    QTest::newRow("= inside the value") << "SysInfo" << "Url" << true << "http://x/?a=b";
    QTest::newRow("second section") << "Other" << "FundID" << true << "2002";
    QTest::newRow("missing key") << "SysInfo" << "Nope" << false << "";
    QTest::newRow("missing section") << "Nope" << "FundID" << false << "";
}

void TestTextUtil::readIniValueReadsText()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(bool, found);
    QFETCH(QString, expected);
    // The marker shows that a failed read leaves the caller's value alone. The empty value of
    // Blank is a successful read and does replace it.
    QString value = QStringLiteral("untouched");
    QCOMPARE(ReadIniValue(m_ini, section, key, value), found);
    QCOMPARE(value, found ? expected : QStringLiteral("untouched"));
}

void TestTextUtil::readIniValueReadsGbkFiles()
{
    QStringEncoder gbk("GB18030");
    // An encoder asked for by name may not be available in a given Qt build, so this is checked
    // before its output is used.
    QVERIFY(gbk.isValid());
    const QByteArray data = gbk.encode(QStringLiteral("[系统]\n基金名称=成长一号基金\n"));
    QStringDecoder utf8(QStringDecoder::Utf8);
    // decode() works lazily: the conversion to QString does the decoding, so it has to come before
    // hasError().
    const QString asUtf8 = utf8.decode(data);
    // Proves that the bytes are not valid UTF-8; otherwise the read below could succeed without
    // using the other encoding.
    QVERIFY(utf8.hasError());
    const QString path = writeFile(QStringLiteral("gbk.ini"), data);
    QString value;
    QVERIFY(ReadIniValue(path, QStringLiteral("系统"), QStringLiteral("基金名称"), value));
    QCOMPARE(value, QStringLiteral("成长一号基金"));
}

void TestTextUtil::readIniValueReadsIntegers_data()
{
    // For a false row the expected -1 is the value the test starts with, so it also checks that a
    // failed read writes nothing.
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("found");
    QTest::addColumn<int>("expected");
    QTest::newRow("integer") << "FundID" << true << 1001;
    QTest::newRow("fraction is not an integer") << "Ratio" << false << -1;
    QTest::newRow("text is not an integer") << "UserName" << false << -1;
    QTest::newRow("empty is not an integer") << "Blank" << false << -1;
    QTest::newRow("missing") << "Nope" << false << -1;
}

void TestTextUtil::readIniValueReadsIntegers()
{
    QFETCH(QString, key);
    QFETCH(bool, found);
    QFETCH(int, expected);
    int value = -1;
    QCOMPARE(ReadIniValue(m_ini, QStringLiteral("SysInfo"), key, value), found);
    QCOMPARE(value, expected);
}

void TestTextUtil::readIniValueFailsForAMissingFile()
{
    QString text;
    int number = 0;
    QVERIFY(!ReadIniValue(m_dir.filePath(QStringLiteral("absent.ini")), QStringLiteral("SysInfo"), QStringLiteral("FundID"), text));
    // The int argument selects the integer overload, which must report the missing file just as
    // the text one does.
    QVERIFY(!ReadIniValue(m_dir.filePath(QStringLiteral("absent.ini")), QStringLiteral("SysInfo"), QStringLiteral("FundID"), number));
}

// Must stay declared before hostPathsCanBeSet, so that it sees the paths before a setter has run.
void TestTextUtil::hostPathsHaveSaneDefaults()
{
    const QString exeDir = QFileInfo(QCoreApplication::applicationFilePath()).absolutePath();
    QCOMPARE(LocalPath(), exeDir + u'/');
    // The default INI file lies beside the executable and takes its name, so renaming this test
    // program changes the expected text.
    QCOMPARE(HostExeIniFilename(), exeDir + QStringLiteral("/tst_textutil.ini"));
    QVERIFY(IniFilename().endsWith(QStringLiteral("/wssgq-host.ini")));
}

void TestTextUtil::hostPathsCanBeSet()
{
    // The path is given without a final slash, and LocalPath still returns one.
    SetLocalPath(m_dir.path());
    QCOMPARE(LocalPath(), m_dir.path() + u'/');
    SetIniFilename(m_ini);
    QCOMPARE(IniFilename(), m_ini);
    SetHostExeIniFilename(m_dir.filePath(QStringLiteral("host.exe.ini")));
    QCOMPARE(HostExeIniFilename(), m_dir.filePath(QStringLiteral("host.exe.ini")));
    // Clears the settings, so that none of them keeps pointing into the temporary directory after
    // it is deleted.
    SetLocalPath(QString());
    SetIniFilename(QString());
    SetHostExeIniFilename(QString());
}

// applicationFilePath() needs a QCoreApplication, so an appless main would not do; no window
// system is required.
QTEST_GUILESS_MAIN(TestTextUtil)
#include "tst_textutil.moc"
