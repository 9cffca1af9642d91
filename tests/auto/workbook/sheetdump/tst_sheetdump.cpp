/*
 * Writes small workbooks into a temporary directory, runs printSheet on them and checks its return
 * code and the text on both streams. A readable sheet must return 0 and leave the error stream
 * empty; an unreadable file must return 1 and leave the output empty.
 */
#include "../workbookfixtures.h"
#include <workbook/sheetdump.h>

#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

using namespace fixtures;

class tst_SheetDump : public QObject
{
    Q_OBJECT

private slots:
    void printsEachRowOfTheUsedRangeUpToItsLastCell_data();
    void printsEachRowOfTheUsedRangeUpToItsLastCell();
    void reportsFailureOnErr();
};

void tst_SheetDump::printsEachRowOfTheUsedRangeUpToItsLastCell_data()
{
    QTest::addColumn<QByteArray>("sheetData");
    QTest::addColumn<QString>("expected");

    // Used rows 2 to 4 give the count 3. Row 3 has no cells but still prints an empty line, and C4
    // gets two tabs for the missing A4 and B4. Tab, newline and backslash inside a text come out
    // as two-character escapes, so a raw tab or newline is always a separator.
    QTest::newRow("row count, then rows from the first used row, escapes")
        << QByteArray("<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>a\tb</t></is></c><c r=\"B2\"><v>1.5</v></c></row>"
                      "<row r=\"4\"><c r=\"C4\" t=\"inlineStr\"><is><t>行一\n行二\\</t></is></c></row>")
        << QStringLiteral("3\na\\tb\t1.5\n\n\t\t行一\\n行二\\\\\n");
    QTest::newRow("columns start at A when the range starts later")
        << QByteArray("<row r=\"1\"><c r=\"C1\"><v>3</v></c><c r=\"D1\"><v>4</v></c></row>")
        << QStringLiteral("1\n\t\t3\t4\n");
    // Not 17 billion cells looked at: a million empty lines and one row of
    // 16,383 tabs. An empty text does not end a row.
    QTest::newRow("cells at the corners of the sheet")
        << QByteArray("<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"C1\" t=\"str\"><f>\"\"</f><v></v></c></row>"
                      "<row r=\"1048576\"><c r=\"XFD1048576\" t=\"inlineStr\"><is><t>角</t></is></c></row>")
        << QStringLiteral("1048576\n1\n") + QString(1048574, QLatin1Char('\n')) + QString(16383, QLatin1Char('\t'))
               + QStringLiteral("角\n");
}

void tst_SheetDump::printsEachRowOfTheUsedRangeUpToItsLastCell()
{
    QFETCH(QByteArray, sheetData);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    const QString path = dir.filePath("dump.xlsx");
    QVERIFY(writeSingleSheet(path, sheetData));
    QString out, err;
    QTextStream outStream(&out), errStream(&err);
    QCOMPARE(printSheet(path, outStream, errStream), 0);
    QCOMPARE(err, QString());
    // Sizes go first because a failed QCOMPARE ends the function: a wrong length in the
    // million-line case is reported as two numbers.
    QCOMPARE(out.size(), expected.size());
    QCOMPARE(out, expected);
}

void tst_SheetDump::reportsFailureOnErr()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("plain.xlsx");
    // The .xlsx name is kept so that only the content is wrong. The message must quote the bare
    // file name, without its directory.
    QVERIFY(writeFile(path, "not a workbook"));
    QString out, err;
    QTextStream outStream(&out), errStream(&err);
    QCOMPARE(printSheet(path, outStream, errStream), 1);
    QCOMPARE(out, QString());
    QCOMPARE(err, QStringLiteral("无法读取文件“plain.xlsx”：文件已损坏或不是有效的Excel文件\n"));
}

QTEST_GUILESS_MAIN(tst_SheetDump)
#include "tst_sheetdump.moc"
