// The equities with their contracts end to end: the navigation window, the
// equity frame with its embedded contracts frame, both dialogs, and the real
// store with its maker/checker workflow, in both layouts.
#include <support/storehost.h>

#include <equity/GqjbxxSet.h>
#include <equity/qvGqhyForm.h>
#include <equity/qvGqhySet.h>
#include <equity/qvGqjbxxForm.h>

#include <support/dialogdriver.h>
#include <support/msgboxrecording.h>
#include <support/sheetwriter.h>
#include <support/windowdriver.h>

#include <controls/comboboxvalue.h>
#include <controls/currencyedit.h>
#include <controls/filedialogseam.h>
#include <controls/modalseam.h>
#include <controls/qvcontrols.h>
#include <framework/adodataset.h>
#include <hostintf/msgbox.h>
#include <workbook/workbook.h>

#include <QtTest>


namespace {

enum User { Maker = 1, Checker = 2 };

using Boxes = MsgBoxSeam::ScopedRecording;

// The equity list is the window's frame and the contracts are a second frame inside it. The
// contracts follow the current equity, so a test chooses the equity first and the contract
// afterwards.
struct Session : WindowSession<TqvGqjbxxForm>
{
    explicit Session(int user) : WindowSession(user, 1101) {}

    TGqhyForm *contracts() const { return frame->GqhyForm1; }
    // In these tests the state is 1 after an add and 0 once verified; a contract that was edited
    // shows 2.
    int equityState() const { return frame->DataSet()->FindField(QStringLiteral("L_XGBZ"))->AsInteger(); }
    QString contractField(const char *name) const
    {
        return contracts()->DataSet()->FindField(QString::fromLatin1(name))->AsString();
    }
    // The search covers the contracts of the current equity, so it finds nothing useful before
    // that equity has been located.
    bool locateContract(const QString &code) const
    {
        return contracts()->DataSet()->Locate(QStringLiteral("VC_HYDM"), Variant(code), true);
    }
};

// The dialog type must be written at the call, as in withDialog<TGqhySet>, since it cannot be
// deduced from a lambda or from {}.
template <class D>
bool withDialog(const std::function<bool()> &command, const std::function<void(D *)> &fill)
{
    return DialogDriver::run<D>(command, DialogDriver::confirm<D>(fill));
}

} // namespace

// Every test drives the window as the maker and, where verification matters, again as the checker,
// with the store as the only link between the two sessions. The first two tests use the layout
// with a contracts frame, the third and the last switch it off by a system parameter, and the
// imports are tried in both layouts.
class tst_EquityBasicInfo : public QObject
{
    Q_OBJECT

private slots:
    // A fresh store for each test keeps the expected codes stable: the next free business code is
    // 000003 only as long as no other test has used it up. If opening fails here, Qt Test does not
    // run the test function.
    void init()
    {
        host = std::make_unique<StoreHost>();
        QVERIFY2(host->open(), qPrintable(host->error));
        ModalSeam::clearHandler();
    }
    // The sessions are locals of the test functions, so they are gone before the store is
    // released.
    void cleanup() { host.reset(); }

    void anEquityAddedVerifiedThenItsContracts();
    void aContractEditIsComparedAndAnEquityReferredToStays();
    void withoutContractsTheEquityCarriesItsBusinessCode();
    void anImportTakesTheValidRowsAndNamesTheFailingOnes();
    void anImportWithoutContractsGivesEachRowItsOwnBusinessCode();

private:
    std::unique_ptr<StoreHost> host;
};

void tst_EquityBasicInfo::anEquityAddedVerifiedThenItsContracts()
{
    Boxes boxes;
    {
        Session maker(Maker);
        QVERIFY(maker.frame);
        QVERIFY(!maker.contracts()->isHidden());
        // The enabled check comes first, so a disabled command is not executed and the step fails
        // instead.
        QVERIFY(withDialog<TGqjbxxSet>([&] { return maker.enabled(maker.frame->acAdd) && maker.frame->acAdd->Execute(); },
                                       [](TGqjbxxSet *d) {
                                           // With contracts in use the business code belongs to
                                           // the contract, so the equity dialog hides its field.
                                           QVERIFY(d->edtywdm->isHidden());
                                           d->edtGqdm->setText(QStringLiteral("GQ0010"));
                                           d->edtGqmc->setText(QStringLiteral("海岳科技股权"));
                                           d->edtMz->SetValue(2.5);
                                       }));
        // The equity just added is the current row, its (empty) contracts below.
        QCOMPARE(maker.frame->DataSet()->FindField(QStringLiteral("VC_ZQDM"))->AsString(), QStringLiteral("GQ0010"));
        // The add leaves the equity pending, and the checker's session below has to verify it
        // before contracts can be entered.
        QCOMPARE(maker.equityState(), 1);
        // A pending equity freezes its contracts.
        QCOMPARE(maker.enabled(maker.contracts()->acAdd), false);
        QCOMPARE(maker.contracts()->DataSet()->RecordCount(), 0);
    }
    {
        Session checker(Checker);
        QVERIFY(checker.locate(QStringLiteral("GQ0010")) >= 0);
        // Verification needs no input, so the dialog is confirmed unchanged.
        QVERIFY(withDialog<TGqjbxxSet>([&] { return checker.frame->acVerify->Execute(); }, {}));
        QVERIFY(checker.locate(QStringLiteral("GQ0010")) >= 0);
        QCOMPARE(checker.equityState(), 0);
    }
    // A new maker session reads the verified state from the store; the same command that was
    // disabled before is now enabled.
    Session maker(Maker);
    QVERIFY(maker.locate(QStringLiteral("GQ0010")) >= 0);
    QCOMPARE(maker.enabled(maker.contracts()->acAdd), true);
    // No contract yet: nothing to copy.
    QCOMPARE(maker.enabled(maker.contracts()->acCopy), false);
    QString proposed;
    QVERIFY(withDialog<TGqhySet>([&] { return maker.contracts()->acAdd->Execute(); }, [&](TGqhySet *d) {
        // The proposed code is copied out here and compared after the dialog has closed.
        proposed = d->edtywdm->text();
        QCOMPARE(d->cbbBz->GetValue(), QStringLiteral("CNY"));
        QVERIFY(d->cbbBz->ReadOnly());
        d->edtHydm->setText(QStringLiteral("HT0100"));
        d->edtHymc->setText(QStringLiteral("海岳科技增资协议"));
        // The change handler is called explicitly after the value is set, so the dialog has
        // reacted to the flag before the ratio is typed.
        d->cbbJsbz->SetValue(QStringLiteral("1"));
        d->cbbJsbzChange(d->cbbJsbz);
        d->edtJsbl->SetValue(34);
    }));
    QCOMPARE(proposed, QStringLiteral("000003"));
    // Adding a contract must not move the equity list away from the equity it belongs to.
    QCOMPARE(maker.frame->DataSet()->FindField(QStringLiteral("VC_ZQDM"))->AsString(), QStringLiteral("GQ0010"));
    // The contract just added is the current one.
    QCOMPARE(maker.contractField("VC_HYDM"), QStringLiteral("HT0100"));
    // 34 typed is stored 0.34 and shows 34 again.
    QCOMPARE(maker.contracts()->DataSet()->FindField(QStringLiteral("EN_JTBL"))->AsFloat(), 34.0);
    QCOMPARE(maker.contractField("VC_KMXFBM"), QStringLiteral("000003"));
    QCOMPARE(maker.enabled(maker.contracts()->acCopy), true);
    // A second contract, added while the first is current, becomes current.
    QVERIFY(withDialog<TGqhySet>([&] { return maker.contracts()->acAdd->Execute(); }, [&](TGqhySet *d) {
        d->edtHydm->setText(QStringLiteral("HT0101"));
        d->edtHymc->setText(QStringLiteral("海岳科技补充协议"));
    }));
    // The count shows that the second contract was added beside the first and did not replace it.
    QCOMPARE(maker.contracts()->DataSet()->RecordCount(), 2);
    QCOMPARE(maker.contractField("VC_HYDM"), QStringLiteral("HT0101"));
    QVERIFY2(MsgBoxSeam::shown().isEmpty(), qPrintable(MsgBoxSeam::last().text));
}

void tst_EquityBasicInfo::aContractEditIsComparedAndAnEquityReferredToStays()
{
    Boxes boxes;
    {
        Session maker(Maker);
        QVERIFY(maker.locate(QStringLiteral("GQ0001")) >= 0);
        QVERIFY(maker.locateContract(QStringLiteral("HT0002")));
        QVERIFY(withDialog<TGqhySet>([&] { return maker.contracts()->acEdit->Execute(); }, [](TGqhySet *d) {
            // The business code is fixed once the contract exists: editing shows it read-only.
            QVERIFY(d->edtywdm->ReadOnly());
            d->edtHymc->setText(QStringLiteral("星河医疗B轮增资协议（修订）"));
        }));
        QVERIFY(maker.locateContract(QStringLiteral("HT0002")));
        // An edited contract gets state 2, unlike the 1 of a new record, and its maker cannot
        // verify it.
        QCOMPARE(maker.contractField("l_xgbz"), QStringLiteral("2"));
        QCOMPARE(maker.enabled(maker.contracts()->acVerify), false);
    }
    Session checker(Checker);
    QVERIFY(checker.locate(QStringLiteral("GQ0001")) >= 0);
    QVERIFY(checker.locateContract(QStringLiteral("HT0002")));
    // The dialog's state is recorded here and compared after it closes. The zero and false
    // defaults make the panel and colour checks fail if the dialog was never filled.
    struct Look { bool panel = false; int nameColor = 0; int codeColor = 0; QString caption; } look;
    QVERIFY(withDialog<TGqhySet>([&] { return checker.enabled(checker.contracts()->acVerify) && checker.contracts()->acVerify->Execute(); },
                                 [&](TGqhySet *d) {
                                     // isVisibleTo tells whether the panel would show together
                                     // with the dialog, whatever the dialog's own visibility is at
                                     // that moment.
                                     look = {d->VerifyPanel->isVisibleTo(d), d->edtHymc->FontColor(), d->edtHydm->FontColor(),
                                             d->windowTitle()};
                                 }));
    QCOMPARE(look.caption, QStringLiteral("股权合约信息_复核"));
    QCOMPARE(look.panel, true);
    // The name was edited and carries font colour 255, while the untouched contract code must have
    // another colour. So the comparison marks single fields, not the whole dialog.
    QCOMPARE(look.nameColor, 255);
    QVERIFY(look.codeColor != 255);
    QVERIFY(checker.locateContract(QStringLiteral("HT0002")));
    QCOMPARE(checker.contractField("l_xgbz"), QStringLiteral("0"));

    // The equity has contracts and quotes: the store keeps it.
    MsgBoxSeam::setNextAnswer(IDOK);
    // The command's own result is not looked at. The queued OK answers the confirmation, and the
    // refusal is then recognised by the last box shown.
    checker.frame->acDel->Execute();
    QCOMPARE(MsgBoxSeam::last().caption, QStringLiteral("删除失败"));
    QVERIFY(MsgBoxSeam::last().text.contains(QStringLiteral("仍被")));
}

void tst_EquityBasicInfo::withoutContractsTheEquityCarriesItsBusinessCode()
{
    QString error;
    // The parameter is set before the session opens, because the window has to come up in the
    // layout without contracts.
    QVERIFY2(host->store->setSysParam(0, QStringLiteral("FBZQGQDMQFHY"), QStringLiteral("0"), &error), qPrintable(error));
    Boxes boxes;
    Session maker(Maker);
    QVERIFY(maker.contracts()->isHidden());
    // With the contracts frame hidden, the equity list needs a column of its own for the business
    // code.
    QVERIFY(maker.frame->FindColumn(QStringLiteral("VC_KMXFBM"), false));
    int height = 0;
    QVERIFY(withDialog<TGqjbxxSet>([&] { return maker.frame->acAdd->Execute(); }, [&](TGqjbxxSet *d) {
        height = d->height();
        // The proposal is the same 000003 that the first contract gets in the other layout.
        QCOMPARE(d->edtywdm->text(), QStringLiteral("000003"));
        d->edtGqdm->setText(QStringLiteral("GQ0011"));
        d->edtGqmc->setText(QStringLiteral("东岭矿业股权"));
        d->edtMz->SetValue(1);
        d->cbbJsbz->SetValue(QStringLiteral("1"));
        d->cbbJsbzChange(d->cbbJsbz);
        d->edtJsbl->SetValue(12.5);
    }));
    // The height was taken inside the dialog, so a value above 0 also shows that the fill ran.
    QVERIFY(height > 0);
    QVERIFY(maker.locate(QStringLiteral("GQ0011")) >= 0);
    // The ratio reads back as typed, 12.5, just as 34 does for a contract.
    QCOMPARE(maker.frame->DataSet()->FindField(QStringLiteral("EN_JTBL"))->AsFloat(), 12.5);
    QCOMPARE(maker.frame->DataSet()->FindField(QStringLiteral("VC_KMXFBM"))->AsString(), QStringLiteral("000003"));
    // A code someone holds is refused before the add.
    withDialog<TGqjbxxSet>([&] { return maker.frame->acAdd->Execute(); }, [&](TGqjbxxSet *d) {
        d->edtGqdm->setText(QStringLiteral("GQ0012"));
        d->edtGqmc->setText(QStringLiteral("重复代码"));
        d->edtMz->SetValue(1);
        // The proposed code is overwritten with 000001, which is already taken in a fresh store.
        d->edtywdm->setText(QStringLiteral("000001"));
    });
    // locate gives -1 for a code that is not in the list, so the refused equity left no row.
    QCOMPARE(maker.locate(QStringLiteral("GQ0012")), -1);
    QCOMPARE(MsgBoxSeam::last().text, QStringLiteral("业务代码已经存在！"));
    QCOMPARE(MsgBoxSeam::last().caption, QStringLiteral("股权基本信息_新建"));
}

void tst_EquityBasicInfo::anImportTakesTheValidRowsAndNamesTheFailingOnes()
{
    const QString path = host->dir.filePath(QStringLiteral("equities.xlsx"));
    // Counting the headings as row 1, row 2 is valid, row 3 names an unknown currency, row 4
    // repeats an existing equity code and row 5 belongs to book 2001.
    QVERIFY(WriteSheet(path, {{"账套", "代码", "名称", "币种", "行业", "面值", "发行方", "发行日期"},
                              {"1000", "GQ0020", "导入一", "CNY_人民币", "A04_渔业", "1.00", "甲公司", "20191227"},
                              {"1000", "GQ0021", "导入二", "EUR_欧元", "", "1.00", "", ""},
                              {"1000", "GQ0001", "重复代码", "CNY_人民币", "", "1.00", "", ""},
                              {"2001", "GQ0022", "导入三", "USD_美元", "", "3", "", "20200101"}}));
    Boxes boxes;
    Session maker(Maker);
    FileDialogSeam::clear();
    FileDialogSeam::setNextFileName(path);
    QVERIFY(maker.enabled(maker.window->acImport));
    maker.window->acImport->Execute();
    QCOMPARE(FileDialogSeam::asked(), 1);
    // The two failures are worded differently: row 3 fails while it is read, row 4 when it is
    // added. Row 5 still goes in after them, which gives two rows taken and two failed.
    QCOMPARE(MsgBoxSeam::last().text, QStringLiteral("文件中共有4条记录，成功导入2条，导入失败2条，信息如下：\r\n"
                                                     "读取数据第3行出错：没有币种EUR_欧元对应的币种信息\r\n"
                                                     "导入第4行数据失败：股权代码GQ0001在该账套中已存在"));
    QVERIFY(maker.locate(QStringLiteral("GQ0020")) >= 0);
    // An imported equity is pending like one entered by hand.
    QCOMPARE(maker.equityState(), 1);
    QCOMPARE(maker.locate(QStringLiteral("GQ0021")), -1);
    QString xml;
    // GQ0022 went into book 2001, so the store is asked for that book's list directly instead of
    // searching the window.
    QCOMPARE(host->call(Maker, "Gqjbxx_list", "<Param ztbh=\"2001\"/>", nullptr, &xml), 0);
    QVERIFY(xml.contains(QStringLiteral("GQ0022")));
}

void tst_EquityBasicInfo::anImportWithoutContractsGivesEachRowItsOwnBusinessCode()
{
    QString error;
    QVERIFY2(host->store->setSysParam(0, QStringLiteral("FBZQGQDMQFHY"), QStringLiteral("0"), &error), qPrintable(error));
    const QString path = host->dir.filePath(QStringLiteral("own.xlsx"));
    // This layout adds two columns, the flag and the ratio. Rows 2 and 3 are valid; row 4 has a
    // flag that does not exist, and row 5 sets the flag but leaves the ratio empty.
    QVERIFY(WriteSheet(path, {{"账套", "代码", "名称", "币种", "行业", "面值", "发行方", "日期", "计提标志", "计提比例"},
                              {"1000", "GQ0040", "导入一", "CNY_人民币", "", "1", "", "", "计提", "34"},
                              {"1000", "GQ0041", "导入二", "CNY_人民币", "", "1", "", "", "不计提", "0"},
                              {"1000", "GQ0042", "导入三", "CNY_人民币", "", "1", "", "", "半计提", "1"},
                              {"1000", "GQ0043", "导入四", "CNY_人民币", "", "1", "", "", "计提", ""}}));
    Boxes boxes;
    Session maker(Maker);
    FileDialogSeam::clear();
    FileDialogSeam::setNextFileName(path);
    maker.window->acImport->Execute();
    QCOMPARE(MsgBoxSeam::last().text, QStringLiteral("文件中共有4条记录，成功导入2条，导入失败2条，信息如下：\r\n"
                                                     "读取数据第4行出错：没有计提标志半计提对应的信息\r\n"
                                                     "读取数据第5行出错：[计提比例%]不可为空"));
    QVERIFY(maker.locate(QStringLiteral("GQ0040")) >= 0);
    // The sheet has no business codes, so the import assigns them: 000003 for GQ0040 and 000004
    // for GQ0041. One code proposed for the whole file would clash on the second row.
    QCOMPARE(maker.frame->DataSet()->FindField(QStringLiteral("VC_KMXFBM"))->AsString(), QStringLiteral("000003"));
    QCOMPARE(maker.frame->DataSet()->FindField(QStringLiteral("EN_JTBL"))->AsFloat(), 34.0);
    QVERIFY(maker.locate(QStringLiteral("GQ0041")) >= 0);
    QCOMPARE(maker.frame->DataSet()->FindField(QStringLiteral("VC_KMXFBM"))->AsString(), QStringLiteral("000004"));
}

QTEST_MAIN(tst_EquityBasicInfo)
#include "tst_basicinfo.moc"
