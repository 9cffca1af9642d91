// Importing quotes from a workbook into the real store: valid rows are
// added, every failing row gives its one line.
#include <support/storehost.h>

#include <equity/GqhqSet.h>
#include <equity/GqjbxxSet.h>

#include <hostintf/msgbox.h>
#include <import/qvDataImportControl.h>
#include <recordset/recordset.h>

#include <QtTest>

#include <support/sheetwriter.h>

namespace {

// Rows under the titles; a cell is a number when it reads as one, the date
// column excepted.
bool writeWorkbook(const QString &path, const QList<QStringList> &rows)
{
    // The titles take sheet row 1, so the first entry of rows lands on row 2, and the row numbers
    // in the expected messages count from there. Column indexes start at 0, so textColumns 2 is
    // the date; without it 20200110 would be written as a number.
    return WriteSheet(path, QList<QStringList>{{"账套编号", "股权代码", "行情日期", "行情价格"}} + rows,
                      {.numbers = true, .textColumns = {2}});
}

} // namespace

// Qt Test runs each private slot as a test and calls a slot ending in _data first to fill the
// table for its namesake, so the two names must stay in step.
class tst_EquityImport : public QObject
{
    Q_OBJECT

private slots:
    void validRowsAreAddedAndEachFailingRowExplainsItself();
    void aPriceGoesInAsWrittenOrIsTheRowsProblem_data();
    void aPriceGoesInAsWrittenOrIsTheRowsProblem();
    void theBasicInformationImportsIntoThePublicEntryAndGroups_data();
    void theBasicInformationImportsIntoThePublicEntryAndGroups();
};

void tst_EquityImport::validRowsAreAddedAndEachFailingRowExplainsItself()
{
    StoreHost host;
    QVERIFY2(host.open(), qPrintable(host.error));
    SetCurrentUserID(1);
    MsgBoxSeam::setRecording(true);

    const QString file = host.dir.filePath(QStringLiteral("quotes.xlsx"));
    // These become sheet rows 2 to 10. Row 9 repeats row 2 exactly and must stay after it to be
    // the duplicate. The last row is valid and follows the failures, which shows that a failed row
    // does not end the import.
    QVERIFY(writeWorkbook(file, {
        {"1000", "GQ0001", "20200110", "1.5"},
        {"", "GQ0001", "20200110", "1"},
        {"1002", "GQ0001", "20200110", "1"},
        {"1000", "GQ9999", "20200110", "1"},
        {"1000", "GQ0002", "20200110", "abc"},
        {"2001", "GQ0003", "27.12.2019", "2.125"},
        {"2001", "GQ0003", "", "2.125"},
        {"1000", "GQ0001", "20200110", "1.5"},
        {"2001", "GQ0003", "2019-12-20", "2.125"},
    }));
    const ImportOutcome outcome = TImportControl::ImportFile(ImportDialogOf<TGqhqSetFrm>(), 1, file);
    MsgBoxSeam::setRecording(false);
    // The host's own words for the duplicate of row 2.
    QString duplicate;
    // This must run after the import. Made earlier, the call would add the quote itself and row 2
    // would then fail as the duplicate.
    QVERIFY(host.call(1, "Gqhq_Add", "<param  ztbh = \"1000\" zqdm=\"GQ0001\" hqrq=\"20200110\" hqjg=\"1.5\" Verify=\"1\"/>",
                      &duplicate) < 0);
    // With an empty text the row 9 expectation would shrink to its prefix and no longer check the
    // reason.
    QVERIFY(!duplicate.isEmpty());

    // Six rows fail while being read and one when it is handed to the store, hence the different
    // opening of the last line. The list is compared whole, so the order of the rows counts too.
    const QStringList errors = {
        "读取数据第3行出错：账套不能为空",
        "读取数据第4行出错：账套代码1002不存在或没有权限",
        "读取数据第5行出错：没有股权代码GQ9999对应的股权信息",
        "读取数据第6行出错：'abc' 不是有效的数值",
        // A quote is never stored on a day its cell does not give.
        "读取数据第7行出错：行情日期格式不正确",
        "读取数据第8行出错：行情日期不能为空",
        "导入第9行数据失败：" + duplicate,
    };
    QCOMPARE(outcome.errors, errors);
    QCOMPARE(outcome.total, 9);
    QCOMPARE(outcome.imported, 2);
    QCOMPARE(outcome.message, QStringLiteral("文件中共有9条记录，成功导入2条，导入失败7条，信息如下：\r\n") + errors.join("\r\n"));

    QString xml, error;
    // The date range is wide and the code and name are left empty, so an unexpected quote in
    // either book would show up as well.
    QCOMPARE(host.store->call(1, QStringLiteral("Gqhq_list"),
                              QStringLiteral("<param FundID=\"1000,2001\" ztbh=\"1000,2001\" begin=\"18991230\" end=\"20301231\""
                                             " gqdm=\"\" gqmc=\"\" Verify=\"1\" showzddrhq=\"0\" showsghq=\"0\"/>"),
                              xml, error),
             0);
    const RecordsetPtr rs = recordsetFromXml(xml);
    QVERIFY(rs);
    rs->setFilter(QStringLiteral("l_xgbz=1")); // the demo data's own quotes are verified
    // The two expected quotes are in different books, so sorting by book alone fixes their order.
    rs->setSort(QStringLiteral("L_ZTBH"));
    QStringList rows;
    // The price goes through a double here, so trailing zeros drop out and 1.5 is compared as
    // plain 1.5; the exact digits are checked by the price test.
    for (rs->moveFirst(); !rs->eof(); rs->moveNext())
        rows << QStringList{rs->value("L_ZTBH").toString(), rs->value("vc_zqdm").toString(),
                            rs->value("d_hqrq").toString(), QString::number(rs->value("EN_HQJG").toDouble()), rs->value("l_xgbz").toString()}
                    .join(' ');
    QCOMPARE(rows, QStringList({"1000 GQ0001 2020-01-10 1.5 1", "2001 GQ0003 2019-12-20 2.125 1"}));
}

// Never rounded, clamped or passed through a double: the store keeps the
// digits of the cell, or the row says why not.
void tst_EquityImport::aPriceGoesInAsWrittenOrIsTheRowsProblem_data()
{
    QTest::addColumn<QString>("cell");
    QTest::addColumn<bool>("numberCell");
    QTest::addColumn<QString>("outcome");   // the stored price, or the row's problem
    QTest::newRow("nine digits as a number") << "98765432.1" << true << "98765432.10000000";
    QTest::newRow("sixteen digits as text") << "12345678.12345678" << false << "12345678.12345678";
    // Sixteen digits before the point and eight after are more than a double can hold; passed
    // through one, this would become 10000000000000000.
    QTest::newRow("the largest price as text") << "9999999999999999.99999999" << false << "9999999999999999.99999999";
    // The exponent is worked out and the result padded to eight decimals: 1.5E3 gives
    // 1500.00000000.
    QTest::newRow("an exponent") << "1.5E3" << false << "1500.00000000";
    QTest::newRow("below zero") << "-5" << false << "读取数据第2行出错：行情价格不能小于0";
    QTest::newRow("nine decimals") << "1.123456789" << false << "读取数据第2行出错：行情价格最多8位小数";
    QTest::newRow("past the capacity") << "1E20" << false << "读取数据第2行出错：行情价格不能大于9999999999999999.99999999";
}

void tst_EquityImport::aPriceGoesInAsWrittenOrIsTheRowsProblem()
{
    QFETCH(QString, cell);
    QFETCH(bool, numberCell);
    QFETCH(QString, outcome);
    // Each data row opens its own host, since the accepted prices all use the same book, code and
    // date and would otherwise collide as duplicates.
    StoreHost host;
    QVERIFY2(host.open(), qPrintable(host.error));
    SetCurrentUserID(1);
    MsgBoxSeam::setRecording(true);
    const QString file = host.dir.filePath(QStringLiteral("quotes.xlsx"));
    // Columns 0 to 2 stay text, so numberCell decides the cell type of the price alone.
    QVERIFY(WriteSheet(file, {{"账套编号", "股权代码", "行情日期", "行情价格"}, {"1000", "GQ0001", "20200110", cell}},
                       {.numbers = numberCell, .textColumns = {0, 1, 2}}));
    const ImportOutcome result = TImportControl::ImportFile(ImportDialogOf<TGqhqSetFrm>(), 1, file);
    MsgBoxSeam::setRecording(false);
    // The expected text itself selects the branch: a problem starts with 读取, a stored price with a
    // digit.
    if (outcome.startsWith(QStringLiteral("读取"))) {
        QCOMPARE(result.errors, QStringList{outcome});
        return;
    }
    QCOMPARE(result.errors, QStringList());
    QString xml, error;
    QCOMPARE(host.store->call(1, QStringLiteral("Gqhq_View"),
                              QStringLiteral("<Param ztbh=\"1000\" hqrq=\"20200110\" zqdm=\"GQ0001\" Action=\"View\" Verify=\"1\"/>"),
                              xml, error),
             0);
    const RecordsetPtr rs = recordsetFromXml(xml);
    QVERIFY(rs && rs->recordCount() == 1);
    rs->moveFirst();
    // Compared as text, so a lost digit or a missing trailing zero fails.
    QCOMPARE(rs->value("en_hqjg").toString(), outcome);
}

// An equity may belong to the public entry (0) or a group, as its dialog
// offers them; a quote is imported into an ordinary book only.
void tst_EquityImport::theBasicInformationImportsIntoThePublicEntryAndGroups_data()
{
    QTest::addColumn<QString>("book");
    QTest::newRow("the public entry") << "0";
    QTest::newRow("a group") << "9001";
}

void tst_EquityImport::theBasicInformationImportsIntoThePublicEntryAndGroups()
{
    QFETCH(QString, book);
    StoreHost host;
    QVERIFY2(host.open(), qPrintable(host.error));
    SetCurrentUserID(1);
    MsgBoxSeam::setRecording(true);
    const QString equities = host.dir.filePath(QStringLiteral("equities.xlsx"));
    QVERIFY(WriteSheet(equities, {{"账套编号", "股权代码", "股权名称", "币种", "发行方行业", "每份面值", "发行方", "发行日期"},
                                  {book, "GQ0901", "公共股权", "CNY_人民币", "A04_渔业", "1.00", "发行方", "20191227"}},
                       {.numbers = false, .textColumns = {}}));
    const ImportOutcome basic = TImportControl::ImportFile(ImportDialogOf<TGqjbxxSet>(), 1, equities);
    QCOMPARE(basic.errors, QStringList());
    QCOMPARE(basic.imported, 1);

    const QString quotes = host.dir.filePath(QStringLiteral("quotes.xlsx"));
    // The equity has to be imported first. Its code then exists, and the refusal below can only
    // concern the book.
    QVERIFY(writeWorkbook(quotes, {{book, "GQ0901", "20200110", "1.5"}}));
    const ImportOutcome quote = TImportControl::ImportFile(ImportDialogOf<TGqhqSetFrm>(), 1, quotes);
    MsgBoxSeam::setRecording(false);
    QCOMPARE(quote.errors, QStringList{QStringLiteral("读取数据第2行出错：账套代码%1不存在或没有权限").arg(book)});
}

// The class with Q_OBJECT is defined in this source file, so the moc output has to be included
// after it.
QTEST_MAIN(tst_EquityImport)
#include "tst_import.moc"
