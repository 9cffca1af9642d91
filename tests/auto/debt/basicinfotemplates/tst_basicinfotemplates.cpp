// The debt and debt contract units against a scripted host: every request
// text to the character, both layouts, the change rules and checks, the
// import, and the failures the units mend (new numbers, rate reads).
#include <debt/ZqjbxxSet.h>
#include <debt/qvZqhyForm.h>
#include <debt/qvZqhySet.h>
#include <debt/qvZqjbxxForm.h>

#include <controls/combobook.h>
#include <controls/comboboxvalue.h>
#include <controls/currencyedit.h>
#include <controls/datetimepicker.h>
#include <controls/modalseam.h>
#include <controls/qvcontrols.h>
#include <hostintf/dllinterface.h>
#include <hostintf/msgbox.h>
#include <hostintf/xmloperator.h>
#include <import/qvDataImportControl.h>
#include <values/datetime.h>
#include <values/format.h>

#include <support/dialogdriver.h>
#include <support/framedriver.h>
#include <support/msgboxrecording.h>
#include <support/scriptedhost.h>

#include "../ratesession.h"
#include <support/sheetwriter.h>

#include <QTemporaryDir>
#include <QtTest>

namespace {

// The list parameters the frame is opened with. The frame test expects this same text back in
// Zqjbxx_list, with the layout attribute added before the closing "/>", so a change here must be
// repeated in that expected request.
const QString kListDoc = QStringLiteral("<param FundID=\"1000\" ztbh=\"1000\" begin=\"20191201\" end=\"20191231\" gqdm=\"\" gqmc=\"\" Verify=\"1\"/>");
// Parameter text that setLayout pairs with Get_SysParam, which ties the scripted layout answer to
// this one system parameter. Its answer "1" gives the layout with a contracts frame, "0" the one
// where the debt holds its own business code and accrual.
const char *const kLayoutParams = "<Param FundID=\"0\" Param=\"FBZQZQDMQFHY\"/>";

// Cells are matched to the 25 columns by position, so this list and the cell order in debt() must
// change together. An empty rows list still gives a recordset with its columns, which the frame
// test uses for "no debt".
QString debtRows(const QVector<QVector<Variant>> &rows)
{
    return ScriptedTransport::recordsetXml(
        {{"l_bh", ftInteger}, {"l_ztbh", ftInteger}, {"vc_zqdm", ftVarWChar, 20}, {"vc_zqjc", ftVarWChar, 100},
         {"vc_jsbz", ftVarWChar, 10}, {"EN_MGMZ", ftNumeric, 0, 24, 8}, {"VC_FXJG", ftVarWChar, 60}, {"d_fxrq", ftDate},
         {"C_QJJJ", ftInteger}, {"L_JXFS", ftInteger}, {"EN_NLL", ftNumeric, 0, 24, 8}, {"D_QXR", ftDate}, {"D_DQR", ftDate},
         {"D_SCFXR", ftDate}, {"L_FXPL", ftInteger}, {"L_LXJSFF", ftInteger}, {"L_ISSPPI", ftInteger}, {"L_SFDK", ftInteger},
         {"vc_kmxfbm", ftVarWChar, 6}, {"l_jtbz", ftInteger}, {"en_jtbl", ftNumeric, 0, 24, 8}, {"l_clbz", ftInteger},
         {"l_xgbz", ftInteger}, {"VC_MAKER", ftVarWChar, 20}, {"VC_FHR", ftVarWChar, 20}},
        rows);
}

// The rows with the stamp a view answers (vc_xgxh) after them.
QString stampedDebtRows(const QVector<QVector<Variant>> &rows, const QString &stamp)
{
    // Works on a copy, so the caller's rows keep their 25 cells. The column list below repeats
    // that of debtRows with vc_xgxh as the last one; a column added there has to be added here at
    // the same place.
    QVector<QVector<Variant>> stamped = rows;
    for (QVector<Variant> &r : stamped)
        r << stamp;
    return ScriptedTransport::recordsetXml(
        {{"l_bh", ftInteger}, {"l_ztbh", ftInteger}, {"vc_zqdm", ftVarWChar, 20}, {"vc_zqjc", ftVarWChar, 100},
         {"vc_jsbz", ftVarWChar, 10}, {"EN_MGMZ", ftNumeric, 0, 24, 8}, {"VC_FXJG", ftVarWChar, 60}, {"d_fxrq", ftDate},
         {"C_QJJJ", ftInteger}, {"L_JXFS", ftInteger}, {"EN_NLL", ftNumeric, 0, 24, 8}, {"D_QXR", ftDate}, {"D_DQR", ftDate},
         {"D_SCFXR", ftDate}, {"L_FXPL", ftInteger}, {"L_LXJSFF", ftInteger}, {"L_ISSPPI", ftInteger}, {"L_SFDK", ftInteger},
         {"vc_kmxfbm", ftVarWChar, 6}, {"l_jtbz", ftInteger}, {"en_jtbl", ftNumeric, 0, 24, 8}, {"l_clbz", ftInteger},
         {"l_xgbz", ftInteger}, {"VC_MAKER", ftVarWChar, 20}, {"VC_FHR", ftVarWChar, 20}, {"vc_xgxh", ftVarWChar, 40}},
        stamped);
}

// Gives a date Variant for the ftDate columns; the tests see such a value again as eight digits,
// so day(2019, 12, 27) comes back as "20191227".
Variant day(int y, int m, int d)
{
    return Variant::fromDate(EncodeDate(y, m, d));
}

// Debt 5 of book 1000: fixed (L_JXFS 0) or floating (2), paid at maturity, in
// state state.
QVector<Variant> debt(int state, int method = 0, const char *name = "甲公司债权")
{
    // The state lands in l_xgbz (0 verified, 2 a pending change) and the method in L_JXFS. A
    // floating debt carries the rate 0 because its rates come from the schedule. The accrual rate
    // is stored as the percentage 34, which the edit request must turn into 0.34.
    return {5, 1000, "ZQ0001", name, "CNY", Variant::fromDecimal(QStringLiteral("100")), "甲公司", day(2019, 12, 27), 0, method,
            Variant::fromDecimal(method == 0 ? QStringLiteral("3.655") : QStringLiteral("0")), day(2019, 12, 27),
            day(2022, 12, 27), day(2020, 12, 27), 1, 20, 1, 0, "A1B2C3", 1, Variant::fromDecimal(QStringLiteral("34")), 1, state,
            "1", Variant::null()};
}

// Rows of a rate schedule: debt number, date, rate, state. A state of 0 marks a verified row and 1
// a pending one; two rows with the same date and different states are the two versions of one
// rate.
QString rateRows(const QVector<QVector<Variant>> &rows)
{
    return ScriptedTransport::recordsetXml(
        {{"l_mainbh", ftInteger}, {"d_txrq", ftDate}, {"en_jxll", ftDouble}, {"l_xgbz", ftInteger}}, rows);
}

// The cells follow this column order, and l_glbh holds the number of the debt the contract belongs
// to: 5 in the rows the tests script.
QString contractRows(const QVector<QVector<Variant>> &rows)
{
    return ScriptedTransport::recordsetXml(
        {{"l_bh", ftInteger}, {"VC_HYDM", ftVarWChar, 20}, {"VC_HYMC", ftVarWChar, 100}, {"VC_KMXFBM", ftVarWChar, 6},
         {"VC_JSBZ", ftVarWChar, 10}, {"L_JTBZ", ftInteger}, {"EN_JTBL", ftNumeric, 0, 24, 8}, {"l_clbz", ftInteger},
         {"l_glbh", ftInteger}, {"l_ztbh", ftInteger}, {"l_xgbz", ftInteger}, {"VC_MAKER", ftVarWChar, 20},
         {"VC_FHR", ftVarWChar, 20}},
        rows);
}

// A recordset of one row with one text column, the shape in which the host answers with a single
// code.
QString codeRow(const char *field, const char *value)
{
    return ScriptedTransport::recordsetXml({{QString::fromLatin1(field), ftVarWChar, 10}}, {{value}});
}

// One debt (5) of book 1000 with one contract (9), in the layout given; the
// next debt number is 12; the debt has one verified rate.
struct DebtHost : ScriptedHost
{
    // Scripts an answer for the requests the dialogs and frames make in a normal run. A test that
    // needs something else scripts the same method again after construction, and that later answer
    // is the one its dialogs get.
    explicit DebtHost(const QString &layout)
    {
        setLayout(layout);
        // The five payment frequencies. The tests select them by code and the import by name, so
        // "按季付息" in a sheet has to come out as L_FXPL="4".
        transport.answerFor("Get_Dictionary", "<Param name=\"债券付息方式\"/>",
                            ScriptedTransport::recordsetXml({{"vc_code", ftVarWChar, 20}, {"vc_name", ftVarWChar, 100}},
                                                            {{"1", "到期付息"}, {"2", "按年付息"}, {"3", "半年付息"},
                                                             {"4", "按季付息"}, {"5", "按月付息"}}));
        transport.answer("Zqjbxx_list", debtRows({debt(0)}));
        transport.answer("Zqjbxx_View", debtRows({debt(0)}));
        transport.answer("Zqhy_list", contractRows({{9, "HT0001", "借款合同", "000001", "CNY", 1,
                                                     Variant::fromDecimal(QStringLiteral("34")), 1, 5, 1000, 0, "1",
                                                     Variant::null()}}));
        transport.answer("Get_ywdm", codeRow("ywdm", "000007"));
        transport.answer("checkWssgqYwdm", ScriptedTransport::recordsetXml({{"Count", ftInteger}}, {{0}}));
        // The new number travels as the call's return code, so fail() is used here for a success:
        // code 12 with no error text makes the dialog's RecordId 12. A negative code is a failure,
        // as aFailedNewNumberOpensNoDialog shows.
        transport.fail("Data_Tgqxx_Get_NewID", 12, QString());
        // This one verified row is the answer whichever debt number is asked for, so an add that
        // reads the rates of debt 12 gets it too. Tests that need an empty start script an empty
        // schedule.
        transport.answer("TGQLL_List", rateRows({{5, day(2020, 1, 1), 3.5, 0}}));
        // Copied rates already carry the new number 12, and their state is null because they
        // belong to no stored version yet.
        transport.answer("TGQLL_List_Copy", rateRows({{12, day(2020, 1, 1), 3.5, Variant::null()}}));
        // An empty answer counts as success for the commands that save. A test scripts a failure
        // for one of these names when it needs the host to refuse.
        for (const char *m : {"Zqjbxx_Add", "Zqjbxx_Edit", "Zqjbxx_Verify", "Zqjbxx_Del", "Zqjbxx_Undo", "Zqhy_Add",
                              "Zqhy_Edit", "Zqhy_Verify", "Zqhy_Del", "Zqhy_UnDo", "getZqhyCount", "TGQLL_Update"})
            transport.answer(QString::fromLatin1(m), QString());
    }
    // May be called again in the middle of a test: dialogs created afterwards follow the new
    // layout. debtRequestsInBothLayouts uses this to measure the full dialog and then puts its own
    // layout back.
    void setLayout(const QString &layout) { transport.answerFor("Get_SysParam", kLayoutParams, layout); }
};

using Recording = MsgBoxSeam::ScopedRecording;
using Change = std::function<void(TZqjbxxSet *)>;

// Runs the command, which opens the modal dialog, lets fill work on it and then confirms it. The
// result is the command's own, so true means that the dialog was accepted and saved.
bool confirmDebt(const std::function<bool()> &command, std::function<void(TZqjbxxSet *)> fill)
{
    return DialogDriver::run<TZqjbxxSet>(command, DialogDriver::confirm<TZqjbxxSet>(std::move(fill)));
}

// Like confirmDebt, but the dialog is closed without confirming, so the command returns false
// unless look presses OK itself. A QVERIFY or QCOMPARE that fails inside such a lambda leaves the
// lambda alone: the test is marked failed, yet its following lines still run.
bool inspectDebt(const std::function<bool()> &command, std::function<void(TZqjbxxSet *)> look)
{
    return DialogDriver::run<TZqjbxxSet>(command, DialogDriver::inspect<TZqjbxxSet>(std::move(look)));
}

// A plain function, so that it can be handed over wherever a std::function<bool()> command is
// expected, next to the ones openDebt makes.
bool addDebt() { return ZqjbxxSet::AddRecord(1); }
// Returns a command for debt 5 without running it. The modes are 1 view, 2 edit, 3 verify and 4
// copy, as the window titles checked below show; the 0 in some data rows means addDebt and does
// not reach OpenRecord.
std::function<bool()> openDebt(int mode)
{
    return [mode] { return ZqjbxxSet::OpenRecord(1, Variant(QStringLiteral("5")), mode); };
}

// A complete fixed-rate debt typed into an add dialog.
void typeDebt(TZqjbxxSet *d)
{
    // The ampersand here and the quote in the name are there to prove the escaping: the request
    // must hold "ZQ&amp;1" and "乙&quot;债权".
    d->edtGqdm->setText(QStringLiteral("ZQ&1"));
    d->edtGqmc->setText(QStringLiteral("乙\"债权"));
    d->cbbBz->SetValue(QStringLiteral("USD"));
    // The blanks around the name must be gone in the request, which expects Fxf="乙公司".
    d->edtFxf->setText(QStringLiteral(" 乙公司 "));
    d->edtMz->SetValue(100);
    // Boxes with choices are set by code, not by the text they show. The interest method and the
    // first payment date are left alone, so the debt stays fixed-rate with the date box off unless
    // the test changes them.
    d->cbbQjjj->SetValue(QStringLiteral("1"));
    d->edtNll->SetValue(3.655);
    d->dtpDqrq->SetDate(EncodeDate(2022, 12, 27));
    d->cbbFxfs->SetValue(QStringLiteral("1"));
}

// Codes in the order of the list, so a comparison with an expected list checks the order as well
// as the content.
QStringList itemCodes(const TqvComboBoxValue *box)
{
    return box->codes();
}

} // namespace

// Lets a Change be stored in a QVariant, which QTest::addColumn<Change> needs. The macro
// specialises a Qt template and therefore has to stand outside the anonymous namespace and the
// class.
Q_DECLARE_METATYPE(Change)

class tst_DebtBasicInfoTemplates : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before each test function and again before each data row, so that no row
    // depends on what the one before it left.
    void init()
    {
        // A test that stops at a failed check may leave its dialog handler installed, which would
        // then answer the dialogs of the next test. The user and the book set below are the ones
        // the expected requests name, such as ztbh="1000".
        ModalSeam::clearHandler();
        SetCurrentUserID(1);
        SetCurrentAccountBook(QStringLiteral("1000"));
    }

    // Qt Test finds the data of a test by name: the slot with the suffix _data fills the rows, and
    // the test runs once for each. Renaming one of a pair without the other leaves the test
    // without its rows, and QFETCH fails.
    void debtRequestsInBothLayouts_data();
    void debtRequestsInBothLayouts();
    void figuresGoAsTyped();
    void aCopyTakesANewNumberAndTheCopiedRates();
    void aFailedNewNumberOpensNoDialog_data();
    void aFailedNewNumberOpensNoDialog();
    void aRateScheduleThatCannotBeReadIsNeverOverwritten_data();
    void aRateScheduleThatCannotBeReadIsNeverOverwritten();
    void theInterestMethodShowsTheRateOrTheRateButton();
    void theFrequencyChoosesTheCalculationMethods_data();
    void theFrequencyChoosesTheCalculationMethods();
    void theAccrualFlagOpensTheRate_data();
    void theAccrualFlagOpensTheRate();
    void theMethodListDropsDownWideEnough();
    void inputChecks_data();
    void inputChecks();
    void viewAndVerifyKeepTheRateButton_data();
    void viewAndVerifyKeepTheRateButton();
    void theFramesRequestsColumnsAndInstructions_data();
    void theFramesRequestsColumnsAndInstructions();
    void contractRequestsNameTheDebt();
    void importReadsEveryColumnAndNamesEachFailingRow_data();
    void importReadsEveryColumnAndNamesEachFailingRow();
    void theRateWindowIsGivenOneVersion_data();
    void theRateWindowIsGivenOneVersion();
    void aChangedScheduleMarksTheRateButton_data();
    void aChangedScheduleMarksTheRateButton();
    void aSecondOpeningShowsTheRowsTheFirstLeft();
    void anEditSendsTheRatesOnlyWhenTheyChanged_data();
    void anEditSendsTheRatesOnlyWhenTheyChanged();
    void aRatesOnlyEditCarriesTheViewsStamp_data();
    void aRatesOnlyEditCarriesTheViewsStamp();
    void ratesThatFailAfterTheDebtAskToRetry_data();
    void ratesThatFailAfterTheDebtAskToRetry();
    void aRatesOnlyEditThatFailsKeepsTheDialogOpen();
};

void tst_DebtBasicInfoTemplates::debtRequestsInBothLayouts_data()
{
    QTest::addColumn<QString>("layout");
    // The contracts layout hides the debt's own code and accrual boxes and the dialog closes the
    // gap, which makes it 32 pixels shorter than the full one.
    QTest::addColumn<int>("heightLess");
    QTest::addColumn<QString>("own");   // the add's business code and accrual attributes
    // The proposed code 000007 is sent by an add in both layouts. The accrual pair differs: flag 0
    // and rate 0 with contracts, while the typed 34 percent goes out as 0.34 in the other layout.
    QTest::newRow("contracts") << "1" << 32 << " vc_kmxfbm=\"000007\" l_jtbz=\"0\" en_jtbl=\"0\"";
    QTest::newRow("ownCode") << "0" << 0 << " vc_kmxfbm=\"000007\" l_jtbz=\"1\" en_jtbl=\"0.34\"";
}

// Walks one debt through add, edit and verify in a single run and compares each request as a whole
// text. Irregular spacing in the expected strings, such as ztbh ="1000" or the double blank after
// bz, is part of the comparison and must not be tidied.
void tst_DebtBasicInfoTemplates::debtRequestsInBothLayouts()
{
    QFETCH(QString, layout);
    QFETCH(int, heightLess);
    QFETCH(QString, own);
    DebtHost host(layout);
    // Message boxes are recorded while this object lives, and MsgBoxSeam::shown() lists them.
    // Declared before the dialogs run, it covers the whole test, so the last check can prove that
    // no box came up at all.
    Recording boxes;
    int height = 0;
    QVERIFY(confirmDebt(addDebt, [&](TZqjbxxSet *d) {
        height = d->height();
        QCOMPARE(d->windowTitle(), QStringLiteral("债权基本信息_新建"));
        QCOMPARE(d->LabelDesc->text(), QStringLiteral("维护债权基本信息"));
        // The new number is fetched before the dialog opens, so it is already there at this point
        // and not first at the save.
        QCOMPARE(d->RecordId, 12);
        QCOMPARE(d->edtywdm->isHidden(), layout != QLatin1String("0"));
        QCOMPARE(d->edtywdm->text(), QStringLiteral("000007"));
        // Issue and value date the working date, the first payment date off.
        QCOMPARE(qvDateToStr(d->dtpFxsj->GetDate()), QStringLiteral("20191227"));
        QCOMPARE(qvDateToStr(d->dtpQXRQ->GetDate()), QStringLiteral("20191227"));
        QCOMPARE(d->dtpSCFXR->Checked(), false);
        QCOMPARE(d->dtpSCFXR->DisplayText(), QString());
        QCOMPARE(d->cbbJxfs->GetValue(), QStringLiteral("0"));
        QCOMPARE(d->cbsppics->GetValue(), QStringLiteral("-1"));
        typeDebt(d);
        // The date is sent only with the box on; without this line D_SCFXR would not carry the
        // date set below.
        d->dtpSCFXR->SetChecked(true);
        d->dtpSCFXR->SetDateTime(EncodeDate(2020, 12, 27));
        // The flag has to be set before the rate: with flag 0 the rate box is locked and holds 0.
        // In the contracts layout these boxes are not typed into, so the defaults go out.
        if (layout == QLatin1String("0")) {
            d->cbbJsbz->SetValue(QStringLiteral("1"));
            d->edtJsbl->SetValue(34);
        }
    }));
    QCOMPARE(host.transport.lastParams("Data_Tgqxx_Get_NewID"), QString(""));
    // The add reads the schedule under its new number 12, not under the number of any stored debt.
    QCOMPARE(host.transport.lastParams("TGQLL_List"), QStringLiteral("<Param mainbh=\"12\" verify=\"1\"/>"));
    QCOMPARE(host.transport.lastParams("Get_ywdm"), QStringLiteral("<Param Verify=\"1\" ztbh=\"1000\" />"));
    // 3.655 keeps its three decimals; 34 percent goes as 0.34.
    QCOMPARE(host.transport.lastParams("Zqjbxx_Add"),
             "<param BH=\"12\" ztbh =\"1000\" Gqdm=\"ZQ&amp;1\" Gqmc=\"乙&quot;债权\" bz=\"USD\"  Fxsj=\"20191227\" Fxf=\"乙公司\""
             " Mz=\"100\" Verify = \"1\" C_QJJJ=\"1\" EN_NLL=\"3.655\" D_QXR=\"20191227\" D_DQR=\"20221227\" D_SCFXR=\"20201227\""
             " L_FXPL=\"1\" L_LXJSFF=\"20\" FBZQZQDMQFHY=\"" + layout + "\"" + own + " L_ISSPPI=\"-1\" L_JXFS=\"0\" L_SFDK=\"0\"/>");
    // A check of the business code is asked for only when the debt holds its own code. In the
    // contracts layout the count must stay 0, though the proposed code is still part of the add.
    QCOMPARE(host.transport.callCount("checkWssgqYwdm"), layout == QLatin1String("0") ? 1 : 0);
    if (layout == QLatin1String("0"))
        QCOMPARE(host.transport.lastParams("checkWssgqYwdm"),
                 QStringLiteral("<Param Verify=\"1\" vc_ywdm=\"000007\" l_ztbh=\"1000\" />"));
    // Nothing was entered in the rate window: no schedule is sent.
    QCOMPARE(host.transport.callCount("TGQLL_Update"), 0);
    {
        // Builds a dialog in the full layout without showing it, just to learn its height: the one
        // measured above must be lower by 32 with contracts and by 0 otherwise. The layout is then
        // put back, since the edit and verify requests below name it.
        host.setLayout(QStringLiteral("0"));
        TZqjbxxSet full;
        full.FormCreate(&full);
        QCOMPARE(height, full.height() - heightLess);
        host.setLayout(layout);
    }

    // Edit: the key fixed, the currency of a debt with contracts too.
    host.transport.fail("getZqhyCount", 1, QString());
    // The count of contracts comes as the return code, here 1, and that is what locks the
    // currency. The further test with code 0 shows the box open again.
    QVERIFY(confirmDebt(openDebt(2), [&](TZqjbxxSet *d) {
        QCOMPARE(d->windowTitle(), QStringLiteral("债权基本信息_编辑"));
        QVERIFY(d->cbbBz->ReadOnly());
        QVERIFY(d->edtGqdm->ReadOnly());
        QVERIFY(d->cmbZT->ReadOnly());
        // The scripted debt has the first payment date 20201227, so the box comes up on, unlike in
        // an add.
        QCOMPARE(d->dtpSCFXR->Checked(), true);
        QCOMPARE(d->edtNll->Value(), 3.655);
        d->edtGqmc->setText(QStringLiteral("甲公司债权二"));
    }));
    QCOMPARE(host.transport.lastParams("Zqjbxx_View"), "<Param bh=\"5\" FBZQZQDMQFHY=\"" + layout + "\"/>");
    QCOMPARE(host.transport.lastParams("getZqhyCount"), QStringLiteral("<Param bh=\"5\" />"));
    QCOMPARE(host.transport.lastParams("TGQLL_List"), QStringLiteral("<Param mainbh=\"5\" verify=\"1\"/>"));
    // An edit sends back what the record holds, A1B2C3 and 34 percent as 0.34, where the debt has
    // its own code. With contracts the record's values are dropped and the code goes out empty,
    // unlike the add, which sends the proposed one.
    const QString ownEdit = layout == QLatin1String("0") ? QStringLiteral(" vc_kmxfbm=\"A1B2C3\" l_jtbz=\"1\" en_jtbl=\"0.34\"")
                                                         : QStringLiteral(" vc_kmxfbm=\"\" l_jtbz=\"0\" en_jtbl=\"0\"");
    // The whole record is sent although only the name was changed; xgbz="0" is the state the view
    // answered.
    QCOMPARE(host.transport.lastParams("Zqjbxx_Edit"),
             "<param bh=\"5\" ztbh = \"1000\" Gqdm=\"ZQ0001\" Gqmc=\"甲公司债权二\" bz=\"CNY\"  Fxsj=\"20191227\" Fxf=\"甲公司\""
             " Mz=\"100\" Verify=\"1\" xgbz=\"0\" C_QJJJ=\"0\" EN_NLL=\"3.655\" D_QXR=\"20191227\" D_DQR=\"20221227\""
             " D_SCFXR=\"20201227\" L_FXPL=\"1\" L_LXJSFF=\"20\" FBZQZQDMQFHY=\"" + layout + "\"" + ownEdit
                 + " L_ISSPPI=\"1\" L_JXFS=\"0\" L_SFDK=\"0\"/>");
    // Without contracts the currency stays open.
    host.transport.fail("getZqhyCount", 0, QString());
    QVERIFY(!inspectDebt(openDebt(2), [](TZqjbxxSet *d) { QVERIFY(!d->cbbBz->ReadOnly()); }));

    QVERIFY(confirmDebt(openDebt(3), [](TZqjbxxSet *d) {
        QCOMPARE(d->windowTitle(), QStringLiteral("债权基本信息_复核"));
        QCOMPARE(d->LabelDesc->text(), QStringLiteral("复核债权基本信息"));
        QCOMPARE(d->BBtnOK->text(), QStringLiteral("复核"));
    }));
    // Verifying sends the key, the state seen in the view and the layout, but none of the figures.
    QCOMPARE(host.transport.lastParams("Zqjbxx_Verify"), "<Params bh=\"5\" xgbz=\"0\" FBZQZQDMQFHY=\"" + layout + "\"/>");
    // Reached with no box shown, since each step above was accepted. On a failure the text of the
    // last box is printed, which usually names the step that went wrong.
    QVERIFY2(MsgBoxSeam::shown().isEmpty(), qPrintable(MsgBoxSeam::last().text));
}

// A face value past a double's digits goes as typed; the annual rate and
// the accrual rate's fraction are exact too.
void tst_DebtBasicInfoTemplates::figuresGoAsTyped()
{
    DebtHost host(QStringLiteral("0"));
    Recording boxes;
    // Types key by key over the selected text. Setting the value from C++ would pass the figure as
    // a double literal and so would not show whether the typed digits themselves survive.
    const auto type = [](TCurrencyEdit *box, const QString &text) {
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, text);
    };
    QVERIFY(confirmDebt(addDebt, [&](TZqjbxxSet *d) {
        typeDebt(d);
        // Sixteen significant digits, one more than the fifteen a double is sure to keep. The rate
        // below has eight decimals, the scale of the EN_NLL column.
        type(d->edtMz, QStringLiteral("12345678901234.56"));
        type(d->edtNll, QStringLiteral("999999.12345678"));
        // Opens the accrual rate box, which is locked while the flag is 0. The 12.5 typed next is
        // a percentage and must arrive as 0.125.
        d->cbbJsbz->SetValue(QStringLiteral("1"));
        type(d->edtJsbl, QStringLiteral("12.5"));
    }));
    const QString sent = host.transport.lastParams("Zqjbxx_Add");
    // Each pattern starts with a blank and ends behind the closing quote, so it matches one whole
    // attribute and not the tail of a longer name or the start of a longer figure.
    for (const char *figure : {" Mz=\"12345678901234.56\" ", " EN_NLL=\"999999.12345678\" ", " en_jtbl=\"0.125\" "})
        QVERIFY2(sent.contains(QString::fromLatin1(figure)), qPrintable(sent));
}

void tst_DebtBasicInfoTemplates::aCopyTakesANewNumberAndTheCopiedRates()
{
    DebtHost host(QStringLiteral("1"));
    // The debt to copy has a floating rate (method 2). A fixed one would show no rate button and
    // send no schedule.
    host.transport.answer("Zqjbxx_View", debtRows({debt(0, 2)}));
    Recording boxes;
    QVERIFY(confirmDebt(openDebt(4), [](TZqjbxxSet *d) {
        QCOMPARE(d->windowTitle(), QStringLiteral("债权基本信息_复制"));
        QCOMPARE(d->LabelDesc->text(), QStringLiteral("复制债权基本信息"));
        QCOMPARE(d->RecordId, 12);
        QCOMPARE(d->CopyFrom, 5);
        QVERIFY(d->btnFxllsz->isVisible());
        // The rate mode is 0 for a debt not stored yet, be it an add or a copy, 1 for view and
        // verify, and 2 for an edit.
        QCOMPARE(d->RateMode(), 0);
    }));
    // One request reads the old schedule and renumbers it: mainbh is the new debt 12 and copyfrom
    // the old debt 5. The plain list must not be read as well.
    QCOMPARE(host.transport.lastParams("TGQLL_List_Copy"), QStringLiteral("<Param mainbh=\"12\" copyfrom=\"5\" />"));
    QCOMPARE(host.transport.callCount("TGQLL_List"), 0);
    QVERIFY(host.transport.lastParams("Zqjbxx_Add").startsWith(QStringLiteral("<param BH=\"12\" ztbh =\"1000\" Gqdm=\"ZQ0001\"")));
    // The copied schedule goes to the new debt after it.
    const QStringList methods = host.transport.methods();
    // indexOf finds the first occurrence, so a first occurrence at the very end also proves that
    // the call was made once. The debt has to go first because the schedule refers to its number.
    QCOMPARE(methods.indexOf(QStringLiteral("TGQLL_Update")), methods.size() - 1);
    QCOMPARE(methods.indexOf(QStringLiteral("Zqjbxx_Add")), methods.size() - 2);
    // The schedule is sent as a recordset, so it can be parsed back. One row is expected, the one
    // TGQLL_List_Copy answered; the number it belongs to stands in an attribute.
    const RecordsetPtr rates = XmlToRecordSet(host.transport.lastParams("TGQLL_Update"));
    QVERIFY(rates);
    QCOMPARE(rates->recordCount(), 1);
    QVERIFY(host.transport.lastParams("TGQLL_Update").contains(QStringLiteral("mainbh=\"12\" verify=\"1\"")));
}

void tst_DebtBasicInfoTemplates::aFailedNewNumberOpensNoDialog_data()
{
    // Mode 0 stands for AddRecord, which takes no mode; the other value goes to openDebt.
    QTest::addColumn<int>("mode");          // 0: AddRecord
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("caption");
    // When the host gives an error text, that text is shown. With an empty one, as in the next
    // row, the unit puts in its own message, and the negative code -5 is not taken as a number.
    QTest::newRow("add, the host's text") << 0 << -1 << "序列不可用" << "序列不可用" << "债权基本信息_新建";
    QTest::newRow("copy, a negative number") << 4 << -5 << "" << "无法取得新的债权编号" << "债权基本信息_复制";
}

void tst_DebtBasicInfoTemplates::aFailedNewNumberOpensNoDialog()
{
    QFETCH(int, mode);
    QFETCH(int, code);
    QFETCH(QString, error);
    QFETCH(QString, shown);
    QFETCH(QString, caption);
    DebtHost host(QStringLiteral("1"));
    host.transport.fail("Data_Tgqxx_Get_NewID", code, error);
    Recording boxes;
    int dialogs = 0;
    // Both branches of the choice must have one type, hence the explicit std::function around
    // addDebt. The handler would count and accept a dialog; the check that follows needs it not to
    // have run.
    const bool ok = DialogDriver::run<TZqjbxxSet>(mode == 0 ? std::function<bool()>(addDebt) : openDebt(mode),
                                                  [&](TZqjbxxSet *) { ++dialogs; return int(mrOk); });
    QCOMPARE(ok, false);
    QCOMPARE(dialogs, 0);
    QCOMPARE(MsgBoxSeam::shown().size(), 1);
    QCOMPARE(MsgBoxSeam::last().text, shown);
    QCOMPARE(MsgBoxSeam::last().caption, caption);
    QCOMPARE(MsgBoxSeam::last().flags, 16);
    // For a copy this shows that the number is asked for first: after the failure the debt to be
    // copied is not even read.
    QCOMPARE(host.transport.callCount("Zqjbxx_View"), 0);
}

void tst_DebtBasicInfoTemplates::aRateScheduleThatCannotBeReadIsNeverOverwritten_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("caption");
    // An edit reads the schedule with TGQLL_List and a copy with TGQLL_List_Copy; a failure of
    // either must have the same effect.
    QTest::newRow("edit") << 2 << "TGQLL_List" << "债权基本信息_编辑";
    QTest::newRow("copy") << 4 << "TGQLL_List_Copy" << "债权基本信息_复制";
}

// The dialog still opens after the failed read and the debt can be saved, but the rate button is
// disabled and no schedule is sent. Otherwise a schedule the user never saw could be replaced by
// one built from nothing.
void tst_DebtBasicInfoTemplates::aRateScheduleThatCannotBeReadIsNeverOverwritten()
{
    QFETCH(int, mode);
    QFETCH(QString, method);
    QFETCH(QString, caption);
    DebtHost host(QStringLiteral("1"));
    host.transport.answer("Zqjbxx_View", debtRows({debt(0, 2)}));
    host.transport.fail(method, -1, QStringLiteral("利率表不可读"));
    Recording boxes;
    // Starts as true, the opposite of what is expected, so the test also fails if the dialog never
    // came up.
    bool enabled = true;
    QVERIFY(confirmDebt(openDebt(mode), [&](TZqjbxxSet *d) {
        QVERIFY(d->btnFxllsz->isVisible());
        enabled = d->btnFxllsz->isEnabled();
        d->edtGqmc->setText(QStringLiteral("甲公司债权二"));
    }));
    QCOMPARE(enabled, false);
    QCOMPARE(MsgBoxSeam::shown().size(), 1);
    QCOMPARE(MsgBoxSeam::last().text, QStringLiteral("利率表不可读"));
    QCOMPARE(MsgBoxSeam::last().caption, caption);
    QCOMPARE(MsgBoxSeam::last().flags, 48);
    QCOMPARE(host.transport.callCount("TGQLL_Update"), 0);
}

void tst_DebtBasicInfoTemplates::theInterestMethodShowsTheRateOrTheRateButton()
{
    DebtHost host(QStringLiteral("1"));
    Recording boxes;
    // isVisible() is true only for a widget on a window that is shown, so this runs in the opened
    // dialog and not on one built with FormCreate alone.
    QVERIFY(!inspectDebt(addDebt, [](TZqjbxxSet *d) {
        QVERIFY(d->edtNll->isVisible());
        QVERIFY(d->edtPer1->isVisible());
        QVERIFY(!d->btnFxllsz->isVisible());
        // A rate left over from the fixed method must not survive the switch to floating, or it
        // would be sent as EN_NLL. After method 2 is set the hidden box has to hold 0 instead of
        // 4.25.
        d->edtNll->SetValue(4.25);
        d->cbbJxfs->SetValue(QStringLiteral("2"));
        QVERIFY(!d->edtNll->isVisible());
        QVERIFY(!d->edtPer1->isVisible());
        QVERIFY(d->btnFxllsz->isVisible());
        QCOMPARE(d->btnFxllsz->text(), QStringLiteral("进入浮息利率设置"));
        QCOMPARE(d->edtNll->Value(), 0.0);
        d->cbbJxfs->SetValue(QStringLiteral("0"));
        QVERIFY(d->edtNll->isVisible());
        QVERIFY(d->edtPer1->isVisible());
        QVERIFY(!d->btnFxllsz->isVisible());
    }));
    // The rate window needs a code and a name first.
    QVERIFY(!inspectDebt(addDebt, [](TZqjbxxSet *d) {
        d->cbbJxfs->SetValue(QStringLiteral("2"));
        d->edtGqdm->setText(QStringLiteral("ZQ0009"));
        // Two blanks count as no name, so the click gives the message and the rate window stays
        // closed even though the code is filled.
        d->edtGqmc->setText(QStringLiteral("  "));
        d->btnFxllsz->click();
    }));
    QCOMPARE(MsgBoxSeam::shown().size(), 1);
    QCOMPARE(MsgBoxSeam::last().text, QStringLiteral("请先填入债权市场代码和债权市场名称"));
    QCOMPARE(MsgBoxSeam::last().caption, QStringLiteral("浮息利率设置"));
    QCOMPARE(MsgBoxSeam::last().flags, 48);
}

void tst_DebtBasicInfoTemplates::theFrequencyChoosesTheCalculationMethods_data()
{
    QTest::addColumn<QString>("frequency");
    QTest::addColumn<QStringList>("methods");
    // Code lists the calculation method box must offer. The frequencies paid at maturity and
    // yearly get four; half-yearly and monthly add 10 and 27 in the middle. Order counts, since
    // the lists are compared as they are.
    const QStringList four{"20", "17", "12", "13"};
    const QStringList six{"20", "17", "10", "27", "12", "13"};
    QTest::newRow("到期付息") << "1" << four;
    QTest::newRow("按年付息") << "2" << four;
    QTest::newRow("半年付息") << "3" << six;
    QTest::newRow("按月付息") << "5" << six;
}

void tst_DebtBasicInfoTemplates::theFrequencyChoosesTheCalculationMethods()
{
    QFETCH(QString, frequency);
    QFETCH(QStringList, methods);
    DebtHost host(QStringLiteral("1"));
    // The dialog is set up without being shown: FormCreate is called directly, with the dialog as
    // its own sender. That is enough to test how one box refills another.
    TZqjbxxSet d;
    d.FormCreate(&d);
    // Starts at frequency 4, which offers method 10, and selects it. After the change the choice
    // must be back at 20, for 3 and 5 as well, although their lists still hold 10: the refill does
    // not keep the old choice.
    d.cbbFxfs->SetValue(QStringLiteral("4"));
    d.cbbLxjsff->SetValue(QStringLiteral("10"));
    d.cbbFxfs->SetValue(frequency);
    QCOMPARE(itemCodes(d.cbbLxjsff), methods);
    QCOMPARE(d.cbbLxjsff->GetValue(), QStringLiteral("20"));
}

void tst_DebtBasicInfoTemplates::theAccrualFlagOpensTheRate_data()
{
    QTest::addColumn<int>("mode");      // 0 add
    QTest::addColumn<bool>("openWith1");
    QTest::newRow("add") << 0 << true;
    // In a view the flag does not open the rate box even when it is set to 1, because the whole
    // dialog is read-only.
    QTest::newRow("view") << 1 << false;
}

void tst_DebtBasicInfoTemplates::theAccrualFlagOpensTheRate()
{
    QFETCH(int, mode);
    QFETCH(bool, openWith1);
    DebtHost host(QStringLiteral("0"));
    Recording boxes;
    // The starting values of lockedWith0 and rateWith0 are wrong on purpose, so a dialog that
    // never opened cannot pass as a success.
    bool lockedWith0 = false;
    bool openedWith1 = false;
    double rateWith0 = -1;
    inspectDebt(mode == 0 ? std::function<bool()>(addDebt) : openDebt(mode), [&](TZqjbxxSet *d) {
        d->cbbJsbz->SetValue(QStringLiteral("1"));
        openedWith1 = !d->edtJsbl->ReadOnly();
        // Gives the rate a value that flag 0 has to wipe: after the next line the box must be
        // locked and hold 0, not 20.
        d->edtJsbl->SetValue(20);
        d->cbbJsbz->SetValue(QStringLiteral("0"));
        lockedWith0 = d->edtJsbl->ReadOnly();
        rateWith0 = d->edtJsbl->Value();
    });
    QCOMPARE(openedWith1, openWith1);
    QCOMPARE(lockedWith0, true);
    QCOMPARE(rateWith0, 0.0);
}

void tst_DebtBasicInfoTemplates::theMethodListDropsDownWideEnough()
{
    DebtHost host(QStringLiteral("1"));
    TZqjbxxSet d;
    d.FormCreate(&d);
    d.cbbFxfs->SetValue(QStringLiteral("4"));
    // Half the font's pixel size stands for the width of an ASCII character. The 34 characters and
    // two full-width brackets come to 34 + 2 * 2 = 38 halves, so a 12 pixel font gives 38 * 6 + 10
    // = 238, unless the box itself is wider.
    const int half = int(std::lround(QFontInfo(d.cbbLxjsff->font()).pixelSize() / 2.0));
    // "actual/365【Actual/365 Fixed,English】": 34 ASCII characters and two brackets.
    QCOMPARE(d.cbbLxjsff->DropDownWidth(), std::max(d.cbbLxjsff->width(), 38 * half + 10));
}

void tst_DebtBasicInfoTemplates::inputChecks_data()
{
    // Each row holds a function that spoils one thing in an otherwise complete debt, so the
    // message can have just one cause.
    QTest::addColumn<Change>("change");
    QTest::addColumn<QString>("message");   // "" = the check passes
    QTest::addColumn<QString>("focus");
    // Switches the first payment date on and sets it. The rows capture this helper by value,
    // because they run after this function has returned and a reference to it would dangle.
    const auto on = [](TZqjbxxSet *d, int y, int m, int dd) {
        d->dtpSCFXR->SetChecked(true);
        d->dtpSCFXR->SetDateTime(EncodeDate(y, m, dd));
    };
    QTest::newRow("complete") << Change([](TZqjbxxSet *) {}) << "" << "";
    QTest::newRow("no code") << Change([](TZqjbxxSet *d) { d->edtGqdm->clear(); }) << "债权代码不能为空" << "edtGqdm";
    QTest::newRow("no name") << Change([](TZqjbxxSet *d) { d->edtGqmc->clear(); }) << "债权名称不能为空" << "edtGqmc";
    QTest::newRow("face value 0") << Change([](TZqjbxxSet *d) { d->edtMz->SetValue(0); }) << "每份面值必须大于0" << "edtMz";
    QTest::newRow("no price convention") << Change([](TZqjbxxSet *d) { d->cbbQjjj->setCurrentIndex(-1); })
                                         << "全价净价不能为空" << "cbbQjjj";
    // Equal dates pass: issue, value and maturity date are all 20191227 here. The two rows below
    // move one date back a day and must fail.
    QTest::newRow("value date on the issue date, maturity on the value date")
        << Change([](TZqjbxxSet *d) { d->dtpDqrq->SetDate(EncodeDate(2019, 12, 27)); }) << "" << "";
    QTest::newRow("value date a day before the issue date")
        << Change([](TZqjbxxSet *d) { d->dtpQXRQ->SetDate(EncodeDate(2019, 12, 26)); }) << "起息日期不能小于发行日期" << "dtpQXRQ";
    QTest::newRow("maturity a day before the value date")
        << Change([](TZqjbxxSet *d) { d->dtpDqrq->SetDate(EncodeDate(2019, 12, 26)); }) << "到期日期不能小于起息日期" << "dtpDqrq";
    QTest::newRow("first payment before the value date, box on")
        << Change([on](TZqjbxxSet *d) { on(d, 2019, 12, 26); }) << "首次付息日不能小于起息日期" << "dtpSCFXR";
    // The same early date as in the row above, but with the box off it does not count and the debt
    // is accepted.
    QTest::newRow("first payment before the value date, box off")
        << Change([on](TZqjbxxSet *d) { on(d, 2019, 12, 26); d->dtpSCFXR->SetChecked(false); }) << "" << "";
    QTest::newRow("first payment on the value date") << Change([on](TZqjbxxSet *d) { on(d, 2019, 12, 27); }) << "" << "";
    QTest::newRow("no SPPI") << Change([](TZqjbxxSet *d) { d->cbsppics->setCurrentIndex(-1); }) << "SPPI测试不能为空" << "cbsppics";
    // Five valid characters test the length alone. The next row has the right length, six, with a
    // hyphen in it, so there the check of the characters has to answer.
    QTest::newRow("five-character business code") << Change([](TZqjbxxSet *d) { d->edtywdm->setText(QStringLiteral("A1B2C")); })
                                                  << "业务代码必须是六位字母或数字" << "edtywdm";
    QTest::newRow("a hyphen in the business code") << Change([](TZqjbxxSet *d) { d->edtywdm->setText(QStringLiteral("A1-2C3")); })
                                                   << "业务代码只能输入字母或数字" << "edtywdm";
    QTest::newRow("six letters and digits") << Change([](TZqjbxxSet *d) { d->edtywdm->setText(QStringLiteral("A1b2C3")); })
                                            << "" << "";
}

void tst_DebtBasicInfoTemplates::inputChecks()
{
    QFETCH(Change, change);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    // The layout with the debt's own code, since the business code rows need that box to be
    // visible and checked.
    DebtHost host(QStringLiteral("0"));
    Recording boxes;
    QString focused;
    int result = mrNone;
    // Presses OK itself and reads the result and the focus while the dialog still exists. After a
    // failed check the result stays mrNone and the dialog is open, so the driver has to close it
    // afterwards.
    inspectDebt(addDebt, [&](TZqjbxxSet *d) {
        typeDebt(d);
        change(d);
        d->BBtnOK->click();
        result = ModalSeam::dialogResult(d);
        // The focus may sit on an inner part of a control, such as the edit inside a date box. The
        // loop climbs to the direct child of the dialog, whose name the data row gives, and ends
        // with null if the focus is not in the dialog.
        QWidget *w = QApplication::focusWidget();
        while (w && w->parentWidget() != d)
            w = w->parentWidget();
        focused = w ? w->objectName() : QString();
    });
    if (message.isEmpty()) {
        QCOMPARE(result, int(mrOk));
        QCOMPARE(host.transport.callCount("Zqjbxx_Add"), 1);
        return;
    }
    QCOMPARE(host.transport.callCount("Zqjbxx_Add"), 0);
    // The checks stop at the first fault: one box is shown, nothing is sent, and the focus goes to
    // the box at fault.
    QCOMPARE(MsgBoxSeam::shown().size(), 1);
    QCOMPARE(MsgBoxSeam::last().text, message);
    QCOMPARE(MsgBoxSeam::last().caption, QString());
    QCOMPARE(MsgBoxSeam::last().flags, 48);
    QCOMPARE(focused, focus);
}

void tst_DebtBasicInfoTemplates::viewAndVerifyKeepTheRateButton_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("caption");
    QTest::newRow("view") << 1 << "债权基本信息_查看";
    QTest::newRow("verify") << 3 << "债权基本信息_复核";
}

// A floating schedule must stay readable where the debt itself is locked. The button is therefore
// kept enabled, and rate mode 1 opens the window for reading.
void tst_DebtBasicInfoTemplates::viewAndVerifyKeepTheRateButton()
{
    QFETCH(int, mode);
    QFETCH(QString, caption);
    DebtHost host(QStringLiteral("1"));
    host.transport.answer("Zqjbxx_View", debtRows({debt(0, 2)}));
    Recording boxes;
    inspectDebt(openDebt(mode), [&](TZqjbxxSet *d) {
        QCOMPARE(d->windowTitle(), caption);
        QVERIFY(d->edtGqmc->ReadOnly());
        QVERIFY(d->cbbJxfs->ReadOnly());
        QVERIFY(d->btnFxllsz->isVisible());
        QVERIFY(d->btnFxllsz->isEnabled());
        QCOMPARE(d->RateMode(), 1);
    });
}

void tst_DebtBasicInfoTemplates::theFramesRequestsColumnsAndInstructions_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QString>("extraTitles");
    QTest::addColumn<int>("instructionLines");
    QTest::newRow("contracts") << "1" << "" << 22;
    // The own-code layout adds three columns at the end of the list and two lines to the import
    // instructions, which go from 22 to 24.
    QTest::newRow("ownCode") << "0" << "|业务代码|计提标志|计提比例(%)" << 24;
}

void tst_DebtBasicInfoTemplates::theFramesRequestsColumnsAndInstructions()
{
    QFETCH(QString, layout);
    QFETCH(QString, extraTitles);
    QFETCH(int, instructionLines);
    DebtHost host(layout);
    Recording boxes;
    QWidget window;
    window.resize(1000, 600);
    auto *frame = FrameDriver::Make<TqvZqjbxxForm>(qvZqjbxxForm::Create, &window, 11101, 1, kListDoc);
    QVERIFY(frame);
    frame->RefreshList();
    QCOMPARE(host.transport.lastParams("Zqjbxx_list"),
             "<param FundID=\"1000\" ztbh=\"1000\" begin=\"20191201\" end=\"20191231\" gqdm=\"\" gqmc=\"\" Verify=\"1\""
             " FBZQZQDMQFHY=\"" + layout + "\"/>");
    // Section 0 is skipped and the following 18 titles are compared, or 21 with the three extra
    // ones, so both bounds must follow any change in the columns.
    QCOMPARE(FrameDriver::ColumnTitles(frame).section(QLatin1Char('|'), 1, extraTitles.isEmpty() ? 18 : 21),
             "账套|债权市场代码|债权市场名称|币种|每份面值|发行方|发行日期|全价净价|计息方式|年利率(%)|起息日|到期日|首次付息日|付息频率|"
             "利息计算方法|SPPI测试|是否贷款|处理标志" + extraTitles);
    QCOMPARE(frame->KeyParams(Variant(5)), "<Params bh=\"5\" Verify=\"1\" FBZQZQDMQFHY=\"" + layout + "\" />");
    // The undo asks for confirmation first. The answer has to be set before the call, because the
    // question comes up inside it.
    MsgBoxSeam::setNextAnswer(IDOK);
    QVERIFY(frame->UndoRecord(Variant(5)));
    QCOMPARE(host.transport.lastParams("Zqjbxx_Undo"), "<Params bh=\"5\" Verify=\"1\" FBZQZQDMQFHY=\"" + layout + "\"/>");
    const QStringList lines = FrameDriver::ImportInstructions(frame);
    QCOMPARE(lines.size(), instructionLines);
    QCOMPARE(lines.at(19), QStringLiteral("第十五字段：SPPI测试，格式如：未经测试（可填：未经测试、不通过、通过），不可为空"));

    TZqhyForm *contracts = frame->ZqhyForm1;
    // Where the debt holds its own code there are no contracts: the frame is hidden and must not
    // have asked the host for a list. The remaining checks are about contracts, so the row ends
    // here.
    if (layout == QLatin1String("0")) {
        QVERIFY(contracts->isHidden());
        QCOMPARE(host.transport.callCount("Zqhy_list"), 0);
        return;
    }
    QVERIFY(!contracts->isHidden());
    QCOMPARE(contracts->objectName(), QStringLiteral("ZqhyForm1"));
    QCOMPARE(contracts->height(), 238);
    // Refreshing the debts also loads the contracts of the debt the list stands on: glbh is 5, the
    // number of the one scripted row.
    QCOMPARE(host.transport.lastParams("Zqhy_list"), QStringLiteral("<Param glbh=\"5\" Verify=\"1\" ztbh=\"1000\" />"));
    QCOMPARE(contracts->DataSet()->RecordCount(), 1);
    // No debt: the contracts frame asks for none and shows none.
    host.transport.answer("Zqjbxx_list", debtRows({}));
    // Forgets the recorded calls but keeps the scripted answers, so the empty debt list set just
    // before stays in force and the count below starts from 0.
    host.transport.clear();
    frame->RefreshList();
    QCOMPARE(host.transport.callCount("Zqhy_list"), 0);
    // The contract shown before must be gone; otherwise the frame would still show a contract of a
    // debt that is no longer listed.
    QCOMPARE(contracts->DataSet()->RecordCount(), 0);
}

void tst_DebtBasicInfoTemplates::contractRequestsNameTheDebt()
{
    DebtHost host(QStringLiteral("1"));
    // The contract's currency is USD while the debt's is CNY, so the two cannot be mistaken for
    // each other.
    host.transport.answer("Zqhy_View", contractRows({{9, "HT0001", "借款合同", "000001", "USD", 1,
                                                      Variant::fromDecimal(QStringLiteral("34")), 1, 5, 1000, 0, "1",
                                                      Variant::null()}}));
    Recording boxes;
    // The second argument, 5, is the debt the new contract belongs to and comes back as glbh. The
    // code and the name are the only boxes typed into; the rest of the request is made of
    // defaults.
    QVERIFY(DialogDriver::run<TZqhySet>([] { return qvZqhySet::AddRecord(1, 5); },
                                        DialogDriver::confirm<TZqhySet>([](TZqhySet *d) {
                                            QCOMPARE(d->objectName(), QStringLiteral("ZqhySet"));
                                            QCOMPARE(d->windowTitle(), QStringLiteral("债权合约信息_新建"));
                                            QCOMPARE(d->LabelDesc->text(), QStringLiteral("维护债权合约信息"));
                                            d->edtHydm->setText(QStringLiteral("HT1"));
                                            d->edtHymc->setText(QStringLiteral("借款合同"));
                                        })));
    QCOMPARE(host.transport.lastParams("Zqjbxx_View"), QStringLiteral("<Param bh=\"5\" FBZQZQDMQFHY=\"1\" />"));
    // Nothing here typed the currency or the business code: CNY matches the currency of debt 5,
    // and 000007 is the code Get_ywdm proposes. A new contract goes with bh="0", as no number is
    // fetched for it beforehand.
    QCOMPARE(host.transport.lastParams("Zqhy_Add"),
             QStringLiteral("<Param hydm=\"HT1\" hymc=\"借款合同\" JSBZ=\"CNY\" JTBZ=\"0\" JTBL=\"0\" Verify=\"1\" glbh=\"5\""
                            " xgbz=\"0\" bh=\"0\" vc_kmxfbm=\"000007\"/>"));
    // Title and description for the four modes; verify and copy have descriptions of their own,
    // while view and edit share that of an add.
    const struct
    {
        int mode;
        const char *caption;
        const char *description;
    } modes[] = {{1, "债权合约信息_查看", "维护债权合约信息"},
                 {2, "债权合约信息_编辑", "维护债权合约信息"},
                 {3, "债权合约信息_复核", "复核债权合约信息"},
                 {4, "债权合约信息_复制", "复制债权合约信息"}};
    for (const auto &m : modes) {
        DialogDriver::run<TZqhySet>([&] { return qvZqhySet::OpenRecord(1, Variant(9), m.mode, 5, QStringLiteral("9")); },
                                    DialogDriver::inspect<TZqhySet>([&](TZqhySet *d) {
                                        QCOMPARE(d->windowTitle(), QString::fromUtf8(m.caption));
                                        QCOMPARE(d->LabelDesc->text(), QString::fromUtf8(m.description));
                                    }));
    }
    QCOMPARE(host.transport.lastParams("Zqhy_View"), QStringLiteral("<Param bh=\"9\" />"));

    QWidget window;
    auto *frame = FrameDriver::Make<TqvZqjbxxForm>(qvZqjbxxForm::Create, &window, 11101, 1, kListDoc);
    frame->RefreshList();
    TZqhyForm *contracts = frame->ZqhyForm1;
    // Deleting asks first and so does undoing, so an answer is set again before each of the two
    // commands.
    MsgBoxSeam::setNextAnswer(IDOK);
    QVERIFY(contracts->DeleteContract(Variant(9)));
    // The delete names the debt through glbh, taken from the row the debt list stands on. The undo
    // below goes with the contract's key alone.
    QCOMPARE(host.transport.lastParams("Zqhy_Del"), QStringLiteral("<Params bh=\"9\" Verify=\"1\" glbh=\"5\"/>"));
    MsgBoxSeam::setNextAnswer(IDOK);
    QVERIFY(contracts->UndoContract(Variant(9)));
    QCOMPARE(host.transport.lastParams("Zqhy_UnDo"), QStringLiteral("<Params bh=\"9\"/>"));
    QCOMPARE(contracts->Decl().Title, QStringLiteral("债权合约信息"));
}

void tst_DebtBasicInfoTemplates::importReadsEveryColumnAndNamesEachFailingRow_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QString>("accrual");  // the add's business code and accrual attributes
    QTest::addColumn<bool>("proposed");    // a business code is asked for every row
    // The contracts layout keeps no code of an instrument: none is proposed,
    // the template sends its attribute empty.
    QTest::newRow("contracts") << "1" << " vc_kmxfbm=\"\" l_jtbz=\"0\" en_jtbl=\"0\"" << false;
    QTest::newRow("ownCode") << "0" << " vc_kmxfbm=\"000007\" l_jtbz=\"1\" en_jtbl=\"0.34\"" << true;
}

void tst_DebtBasicInfoTemplates::importReadsEveryColumnAndNamesEachFailingRow()
{
    QFETCH(QString, layout);
    QFETCH(QString, accrual);
    QFETCH(bool, proposed);
    DebtHost host(layout);
    host.transport.fail("Zqjbxx_Add", 0, QString());
    // Queued behind the success above: the first add sent, sheet row 2, is accepted. Later adds
    // get this refusal, which repeats once the queue is used up, so rows 10 and 26 fail with the
    // same text.
    host.transport.queueFailure("Zqjbxx_Add", -1, QStringLiteral("债权代码已存在"));
    Recording boxes;
    const bool own = layout == QLatin1String("0");
    // In the own-code layout each row gets two more cells, the accrual flag and rate, at indexes
    // 16 and 17. The sheets of the two layouts are otherwise alike.
    const auto row = [own](QStringList cells) {
        if (own)
            cells << QStringLiteral("计提") << QStringLiteral("34");
        return cells;
    };
    // The one row meant to succeed. Its texts are turned into codes on the way: 净价 into 0, 按季付息
    // into 4, the 2.29 method into 10, and 通过 and 是 into 1, as the request at the end shows.
    const QStringList good{"1000", "ZQ0100", "丙债权", "USD_美元", "100", "丙公司", "20200101", "净价", "3.655", "20200101",
                           "20230101", "20210101", "按季付息", "按付息频率计息（2.29计息）", "通过", "是"};
    QList<QStringList> rows{row(good)};
    // Copies the good row and spoils one cell. The column counts from 1, as the import
    // instructions do, so variant(15, ...) changes the SPPI test.
    const auto variant = [&](int column, const QString &text) {
        QStringList cells = good;
        cells[column - 1] = text;
        return row(cells);
    };
    // These become sheet rows 3 to 10, in this order, since row 1 holds the titles and row 2 the
    // good debt. A row put in between shifts the numbers in the expected errors below.
    rows << variant(4, "JPY_日元") << variant(8, "半价") << variant(13, "每日付息") << variant(14, "按月计息")
         << variant(15, "全价") << variant(16, "可能") << variant(11, "20191231") << variant(2, "ZQ0101");
    // Frequency 2 offers no method 10.
    QStringList yearly = good;
    yearly[12] = QStringLiteral("按年付息");
    rows << row(yearly);
    // A number or a date a cell does not hold is refused, never stored as 0
    // or as the working date (a comma that does not group thousands too).
    rows << variant(9, "3.5%") << variant(5, "1,00") << variant(7, "2020.01.01") << variant(10, "")
         << variant(11, "明年") << variant(12, "20210231");
    if (own) {
        QStringList noRate = row(good);
        noRate[17] = QString();
        QStringList badFlag = row(good);
        badFlag[16] = QStringLiteral("部分计提");
        QStringList overRate = row(good);
        // An accrual rate above 9999 is refused, and 12000 is the example.
        overRate[17] = QStringLiteral("12000");
        rows << noRate << badFlag << overRate;
    }
    // One dialog reads every row: an empty cell is no choice, never the row
    // before's; a text longer than its box is refused, not cut.
    rows << variant(4, "") << variant(15, "") << variant(3, QString(101, u'名')) << variant(6, QString(61, u'方'));
    if (own) {
        QStringList noFlag = row(good);
        noFlag[16] = QString();
        // A debt without accrual that still has 34 in its rate cell. As the last row it is also
        // the last add sent, which the check on lastParams relies on.
        QStringList notAccrued = row(good);
        notAccrued[1] = QStringLiteral("ZQ0102");
        notAccrued[16] = QStringLiteral("不计提");
        rows << noFlag << notAccrued;
    }
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("debts.xlsx"));
    // Two titles stand over 16 or 18 columns, and the import still works: cells are found by
    // position, not by title.
    QStringList titles{"账套", "代码"};
    // These indexes count from 0 and are the four date columns: issue, value, maturity and first
    // payment date. They are written as text, so the import gets the digits as they stand here.
    QVERIFY(WriteSheet(file, QList<QStringList>{titles} + rows, {.numbers = true, .textColumns = {6, 9, 10, 11}}));
    const ImportOutcome outcome = TImportControl::ImportFile(ZqjbxxSet::ImportDialog(), 1, file);

    // There are two kinds of line: 读取数据 … 出错 for a row refused before anything is sent, and 导入 …
    // 失败 for one the host refused. Row 10 is of the second kind; its new code ZQ0101 is valid in
    // itself.
    QStringList errors{
        "读取数据第3行出错：没有币种JPY_日元对应的[币种]信息",
        "读取数据第4行出错：没有全价净价半价对应的[全价净价]信息",
        "读取数据第5行出错：没有付息频率每日付息对应的[付息频率]信息",
        "读取数据第6行出错：没有利息计算方法按月计息对应的[利息计算方法]信息",
        "读取数据第7行出错：没有SPPI测试全价对应的[SPPI测试]信息",
        "读取数据第8行出错：没有是否贷款可能对应的[是否贷款]信息",
        "读取数据第9行出错：到期日期不能小于起息日期",
        "导入第10行数据失败：债权代码已存在",
        "读取数据第11行出错：没有利息计算方法按付息频率计息（2.29计息）对应的[利息计算方法]信息",
        "读取数据第12行出错：年利率(%)格式不正确",
        "读取数据第13行出错：每份面值格式不正确",
        "读取数据第14行出错：发行日期格式不正确",
        "读取数据第15行出错：起息日不能为空",
        "读取数据第16行出错：到期日格式不正确",
        "读取数据第17行出错：首次付息日格式不正确",
    };
    if (own)
        errors << "读取数据第18行出错：[计提比例%]不可为空" << "读取数据第19行出错：没有计提标志部分计提对应的信息"
               << "读取数据第20行出错：[计提比例%]不能大于9999";
    // The three accrual rows exist in one layout alone, so the rows after them start at 21 there
    // and at 18 with contracts.
    const int next = own ? 21 : 18;
    errors << QStringLiteral("读取数据第%1行出错：币种不能为空").arg(next)
           << QStringLiteral("读取数据第%1行出错：SPPI测试不能为空").arg(next + 1)
           << QStringLiteral("读取数据第%1行出错：债权市场名称不能超过100个字符").arg(next + 2)
           << QStringLiteral("读取数据第%1行出错：发行方不能超过60个字符").arg(next + 3);
    if (own)
        errors << "读取数据第25行出错：计提标志不能为空" << "导入第26行数据失败：债权代码已存在";
    // Beyond ten failed rows the log holds every line, the outcome the first ten.
    QCOMPARE(outcome.errorCount, int(errors.size()));
    QCOMPARE(outcome.errors, errors.mid(0, 10));
    QFile log(outcome.logPath);
    QVERIFY2(log.open(QIODevice::ReadOnly), qPrintable(outcome.logPath));
    // The log ends its lines with a carriage return and line feed, and the empty part after the
    // last one is skipped. Comparing the whole list shows that no line is lost beyond the ten kept
    // in the outcome.
    QCOMPARE(QString::fromUtf8(log.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts), errors);
    QCOMPARE(outcome.imported, 1);
    // 不计提 sends no rate, whatever the rate cell holds.
    if (own)
        QVERIFY2(host.transport.lastParams("Zqjbxx_Add").contains(" Gqdm=\"ZQ0102\"")
                     && host.transport.lastParams("Zqjbxx_Add").contains(" l_jtbz=\"0\" en_jtbl=\"0\""),
                 qPrintable(host.transport.lastParams("Zqjbxx_Add")));
    // No number is asked for an imported row, no rates are read or sent;
    // the interest method is not imported: 固息 with the row's rate.
    QCOMPARE(host.transport.callCount("Data_Tgqxx_Get_NewID"), 0);
    QCOMPARE(host.transport.callCount("TGQLL_List"), 0);
    QCOMPARE(host.transport.callCount("TGQLL_Update"), 0);
    QCOMPARE(host.transport.callCount("Get_ywdm") > 0, proposed);
    const QList<ScriptedTransport::Call> calls = host.transport.calls();
    // Takes the first add rather than the last: the later ones belong to rows the host refused,
    // and this one is the good row.
    const auto first = std::find_if(calls.begin(), calls.end(), [](const auto &c) { return c.method == "Zqjbxx_Add"; });
    QVERIFY(first != calls.end());
    // An imported debt goes with BH="0" instead of a number fetched beforehand. The business code
    // is empty with contracts, unlike in an add made in the dialog.
    QCOMPARE(first->params,
             "<param BH=\"0\" ztbh =\"1000\" Gqdm=\"ZQ0100\" Gqmc=\"丙债权\" bz=\"USD\"  Fxsj=\"20200101\" Fxf=\"丙公司\" Mz=\"100\""
             " Verify = \"1\" C_QJJJ=\"0\" EN_NLL=\"3.655\" D_QXR=\"20200101\" D_DQR=\"20230101\" D_SCFXR=\"20210101\" L_FXPL=\"4\""
             " L_LXJSFF=\"10\" FBZQZQDMQFHY=\"" + layout + "\"" + accrual + " L_ISSPPI=\"1\" L_JXFS=\"0\" L_SFDK=\"1\"/>");
}

void tst_DebtBasicInfoTemplates::theRateWindowIsGivenOneVersion_data()
{
    // The rates given to the window are written as "date rate state", with a bar between rows.
    // Mode 1 is for reading, 2 for editing.
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("pendingEdit");   // the debt and its rates have a pending version
    QTest::addColumn<bool>("original");      // 查看原始数据 chosen
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("rateMode");
    QTest::addColumn<bool>("emptied");       // the pending edit deleted every rate
    const QString verified = QStringLiteral("20200101 3.5 0");
    const QString pending = QStringLiteral("20200101 3.8 1|20200701 4 1");
    QTest::newRow("edit, pending: the modified version") << 2 << true << false << pending << 2 << false;
    QTest::newRow("edit, nothing pending") << 2 << false << false << verified << 2 << false;
    // 查看修改数据 in a comparison: each row's change against the verified
    // version (2 changed, 1 added, 3 removed).
    QTest::newRow("verify, 查看修改数据") << 3 << true << false << QStringLiteral("20200101 3.8 2|20200701 4 1") << 1 << false;
    QTest::newRow("verify, 查看原始数据") << 3 << true << true << verified << 1 << false;
    QTest::newRow("view, 查看原始数据") << 1 << true << true << verified << 1 << false;
    QTest::newRow("view, nothing pending: the rows read") << 1 << false << false << verified << 1 << false;
    // Not the verified rows: the checker sees that the rates are to go.
    QTest::newRow("verify, 查看修改数据 of emptied rates") << 3 << true << false << QStringLiteral("20200101 3.5 3") << 1 << true;
    QTest::newRow("edit, pending with emptied rates") << 2 << true << false << QString() << 2 << true;
}

void tst_DebtBasicInfoTemplates::theRateWindowIsGivenOneVersion()
{
    QFETCH(int, mode);
    QFETCH(bool, pendingEdit);
    QFETCH(bool, original);
    QFETCH(QString, shown);
    QFETCH(int, rateMode);
    QFETCH(bool, emptied);
    DebtHost host(QStringLiteral("1"));
    if (pendingEdit) {
        // Two rows for one debt make the dialog compare: the pending version with state 2 comes
        // first, the verified one second.
        host.transport.answer("Zqjbxx_View", debtRows({debt(2, 2, "甲公司债权（改）"), debt(0, 2)}));
        if (emptied)
            host.transport.answer("TGQLL_List", rateRows({{5, day(2020, 1, 1), 3.5, 0}}));
        else
            host.transport.answer("TGQLL_List", rateRows({{5, day(2020, 1, 1), 3.5, 0}, {5, day(2020, 1, 1), 3.8, 1},
                                                          {5, day(2020, 7, 1), 4.0, 1}}));
    } else {
        host.transport.answer("Zqjbxx_View", debtRows({debt(0, 2)}));
    }
    Recording boxes;
    RateSession session;
    // The version has to be chosen before the rate button is pressed, because the window gets the
    // rows of the version shown at that moment. Cancel then leaves the debt unsaved.
    session.debt = [&](TZqjbxxSet *d) {
        if (original)
            d->RadioButton1->click();
        d->btnFxllsz->click();
        d->BBtnCancel->click();
    };
    session.run(openDebt(mode));
    // The list has one entry for each opening. For emptied rates it holds one empty string, which
    // is not the same as an empty list: the window did open, but without rows.
    QCOMPARE(session.given, QStringList{shown});
    QCOMPARE(session.modes, QList<int>{rateMode});
    QCOMPARE(host.transport.callCount("TGQLL_Update"), 0);
}

// The comparison view marks the rate button red when the pending change
// changed the schedule, as it marks a changed box; a pending change that
// left the rates alone leaves it black.
void tst_DebtBasicInfoTemplates::aChangedScheduleMarksTheRateButton_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<double>("pendingRate");
    QTest::addColumn<bool>("marked");
    QTest::newRow("verify, a rate changed") << 3 << 3.8 << true;
    QTest::newRow("view, a rate changed") << 1 << 3.8 << true;
    QTest::newRow("verify, the rates alike") << 3 << 3.5 << false;
}

void tst_DebtBasicInfoTemplates::aChangedScheduleMarksTheRateButton()
{
    QFETCH(int, mode);
    QFETCH(double, pendingRate);
    QFETCH(bool, marked);
    DebtHost host(QStringLiteral("1"));
    host.transport.answer("Zqjbxx_View", debtRows({debt(2, 2, "甲公司债权（改）"), debt(0, 2)}));
    // Both versions have the same date, so the rate decides alone: 3.8 against 3.5 is a change,
    // 3.5 against 3.5 is none even though a pending row exists.
    host.transport.answer("TGQLL_List", rateRows({{5, day(2020, 1, 1), 3.5, 0}, {5, day(2020, 1, 1), pendingRate, 1}}));
    Recording boxes;
    RateSession session;
    int color = -1;
    session.debt = [&](TZqjbxxSet *d) {
        color = d->btnFxllsz->FontColor();
        d->BBtnCancel->click();
    };
    session.run(openDebt(mode));
    QCOMPARE(color == TBaseDialogForm::ChangedColor, marked);
}

void tst_DebtBasicInfoTemplates::aSecondOpeningShowsTheRowsTheFirstLeft()
{
    DebtHost host(QStringLiteral("1"));
    // Starts from an empty schedule; with the host's usual answer the new debt's window would open
    // with one row already in it.
    host.transport.answer("TGQLL_List", rateRows({}));
    Recording boxes;
    RateSession session;
    // One handler for each opening, in order: the first enters the rows below, the second just
    // looks. What the second is given shows whether the dialog kept the entry, since nothing has
    // been saved between the two.
    session.openings = {addRate, [](TqvGqRateForm *) {}};
    session.rows = {{EncodeDate(2020, 6, 30), 4.25}};
    session.debt = [](TZqjbxxSet *d) {
        // Fills in the code and name first, as the rate window does not open without them.
        typeDebt(d);
        d->cbbJxfs->SetValue(QStringLiteral("2"));
        d->btnFxllsz->click();
        d->btnFxllsz->click();
    };
    QVERIFY(session.run(addDebt));
    QCOMPARE(session.given, (QStringList{QString(), QStringLiteral("20200630 4.25")}));
    QCOMPARE(session.modes, (QList<int>{0, 0}));
    const QStringList methods = host.transport.methods();
    QCOMPARE(methods.mid(methods.size() - 2), (QStringList{"Zqjbxx_Add", "TGQLL_Update"}));
    const QString update = host.transport.lastParams("TGQLL_Update");
    QCOMPARE(rateList(update), QStringLiteral("20200630 4.25"));
    QVERIFY2(update.contains(QStringLiteral(" mainbh=\"12\" verify=\"1\"")), qPrintable(update));
    // The 3.655 typed by typeDebt was cleared when the debt became floating, so a rate of 0 is
    // sent.
    QVERIFY(host.transport.lastParams("Zqjbxx_Add").contains(QStringLiteral(" EN_NLL=\"0\" ")));

    // Rates entered, then the debt made fixed: no schedule is sent.
    host.transport.clear();
    session.openings = {addRate};
    session.rows = {{EncodeDate(2020, 6, 30), 4.25}};
    session.debt = [](TZqjbxxSet *d) {
        typeDebt(d);
        d->cbbJxfs->SetValue(QStringLiteral("2"));
        d->btnFxllsz->click();
        // Back to a fixed rate after a schedule was entered: the rows must not be sent, as they
        // would belong to a debt that does not use them.
        d->cbbJxfs->SetValue(QStringLiteral("0"));
    };
    QVERIFY(session.run(addDebt));
    QCOMPARE(host.transport.callCount("Zqjbxx_Add"), 1);
    QCOMPARE(host.transport.callCount("TGQLL_Update"), 0);
}

void tst_DebtBasicInfoTemplates::anEditSendsTheRatesOnlyWhenTheyChanged_data()
{
    QTest::addColumn<bool>("ratesChanged");
    QTest::addColumn<bool>("recordChanged");
    QTest::addColumn<QStringList>("sent");
    QTest::newRow("only the rates") << true << false << QStringList{"TGQLL_Update"};
    // With nothing changed the edit is still sent, and it is left to the host to say that there
    // was nothing to change. The schedule stays out in that case.
    QTest::newRow("nothing: the host says so") << false << false << QStringList{"Zqjbxx_Edit"};
    QTest::newRow("both") << true << true << QStringList{"Zqjbxx_Edit", "TGQLL_Update"};
    QTest::newRow("only the record") << false << true << QStringList{"Zqjbxx_Edit"};
}

void tst_DebtBasicInfoTemplates::anEditSendsTheRatesOnlyWhenTheyChanged()
{
    QFETCH(bool, ratesChanged);
    QFETCH(bool, recordChanged);
    QFETCH(QStringList, sent);
    DebtHost host(QStringLiteral("1"));
    host.transport.answer("Zqjbxx_View", debtRows({debt(0, 2)}));
    Recording boxes;
    RateSession session;
    // The two branches have different types, so one is wrapped in a std::function. The window is
    // opened in all four rows; opening it without a change must not count as one.
    session.openings = {ratesChanged ? std::function<void(TqvGqRateForm *)>(addRate) : [](TqvGqRateForm *) {}};
    session.rows = {{EncodeDate(2020, 6, 30), 4.25}};
    session.debt = [&](TZqjbxxSet *d) {
        d->btnFxllsz->click();
        if (recordChanged)
            d->edtGqmc->setText(QStringLiteral("甲公司债权二"));
    };
    host.transport.clear();
    QVERIFY(session.run(openDebt(2)));
    QStringList saves = host.transport.methods();
    // Drops the reads, so that what remains is the saves in their order: the debt before its rates
    // when both go.
    saves.removeIf([](const QString &m) { return m != "Zqjbxx_Edit" && m != "TGQLL_Update"; });
    QCOMPARE(saves, sent);
    // The whole schedule is sent and not just the new row: the stored rate keeps its state 0 and
    // the added one has none.
    if (ratesChanged)
        QCOMPARE(rateList(host.transport.lastParams("TGQLL_Update")), QStringLiteral("20200101 3.5 0|20200630 4.25"));
}

// A change of the rates alone names the record as its view was, as an edit
// does; after the debt's own edit the rates go without it.
void tst_DebtBasicInfoTemplates::aRatesOnlyEditCarriesTheViewsStamp_data()
{
    QTest::addColumn<bool>("recordChanged");
    QTest::addColumn<bool>("ratesStamped");
    QTest::newRow("only the rates: the view's stamp") << false << true;
    QTest::newRow("the debt too: the edit carries it") << true << false;
}

void tst_DebtBasicInfoTemplates::aRatesOnlyEditCarriesTheViewsStamp()
{
    QFETCH(bool, recordChanged);
    QFETCH(bool, ratesStamped);
    DebtHost host(QStringLiteral("1"));
    // Gives the record the stamp S1, which the rows of the other tests do not have. A save passes
    // it on as xgxh.
    host.transport.answer("Zqjbxx_View", stampedDebtRows({debt(0, 2)}, QStringLiteral("S1")));
    Recording boxes;
    RateSession session;
    session.openings = {std::function<void(TqvGqRateForm *)>(addRate)};
    session.rows = {{EncodeDate(2020, 6, 30), 4.25}};
    session.debt = [&](TZqjbxxSet *d) {
        d->btnFxllsz->click();
        if (recordChanged)
            d->edtGqmc->setText(QStringLiteral("甲公司债权二"));
    };
    host.transport.clear();
    QVERIFY(session.run(openDebt(2)));
    // Both outcomes are checked: the stamp must be there when the rates go alone, and must be
    // absent when the debt's edit has already carried it.
    QCOMPARE(host.transport.lastParams("TGQLL_Update").contains(QStringLiteral(" xgxh=\"S1\"")), ratesStamped);
    if (recordChanged)
        QVERIFY(host.transport.lastParams("Zqjbxx_Edit").contains(QStringLiteral(" xgxh=\"S1\"")));
}

void tst_DebtBasicInfoTemplates::ratesThatFailAfterTheDebtAskToRetry_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("updates");
    QTest::newRow("Yes: saved at the second try") << int(IDYES) << 2;
    QTest::newRow("No: the debt stays saved") << int(IDNO) << 1;
}

void tst_DebtBasicInfoTemplates::ratesThatFailAfterTheDebtAskToRetry()
{
    QFETCH(int, answer);
    QFETCH(int, updates);
    DebtHost host(QStringLiteral("1"));
    host.transport.answer("Zqjbxx_View", debtRows({debt(0, 2)}));
    // The first update fails, and the answer queued behind it lets a second one succeed. With the
    // answer No there is no second call.
    host.transport.fail("TGQLL_Update", -1, QStringLiteral("调息日重复"));
    host.transport.queueAnswer("TGQLL_Update", QString());
    Recording boxes;
    // Set before the session runs, because the question comes up while the dialog is being saved.
    MsgBoxSeam::setNextAnswer(answer);
    RateSession session;
    session.openings = {addRate};
    session.rows = {{EncodeDate(2020, 6, 30), 4.25}};
    session.debt = [](TZqjbxxSet *d) {
        d->btnFxllsz->click();
        d->edtGqmc->setText(QStringLiteral("甲公司债权二"));
    };
    QVERIFY(session.run(openDebt(2)));
    QCOMPARE(session.debtResult, int(mrOk));
    // The retry repeats the schedule alone. The debt is already stored and its edit must not be
    // sent twice, whichever answer is given.
    QCOMPARE(host.transport.callCount("Zqjbxx_Edit"), 1);
    QCOMPARE(host.transport.callCount("TGQLL_Update"), updates);
    // One box in both cases: the second try succeeds, so it asks nothing more, and a No is not
    // followed by another message.
    QCOMPARE(MsgBoxSeam::shown().size(), 1);
    QCOMPARE(MsgBoxSeam::last().caption, QStringLiteral("修改浮息利率"));
    QCOMPARE(MsgBoxSeam::last().flags, 52);
    QCOMPARE(MsgBoxSeam::last().text,
             QStringLiteral("债权基本信息已保存，但浮息利率没有保存：\n调息日重复\n是否重新保存浮息利率？"));
}

void tst_DebtBasicInfoTemplates::aRatesOnlyEditThatFailsKeepsTheDialogOpen()
{
    DebtHost host(QStringLiteral("1"));
    host.transport.answer("Zqjbxx_View", debtRows({debt(0, 2)}));
    host.transport.fail("TGQLL_Update", -1, QStringLiteral("调息日重复"));
    Recording boxes;
    RateSession session;
    session.openings = {addRate};
    session.rows = {{EncodeDate(2020, 6, 30), 4.25}};
    // Changes the rates and nothing else, so no debt has been saved when the update fails. The
    // dialog can then stay open with the host's error, instead of asking for a retry as it does
    // after a saved debt.
    session.debt = [](TZqjbxxSet *d) { d->btnFxllsz->click(); };
    session.run(openDebt(2));
    // The dialog was not accepted, so the entered rates are still in it and can be corrected.
    QCOMPARE(session.debtResult, int(mrNone));
    QCOMPARE(host.transport.callCount("Zqjbxx_Edit"), 0);
    QCOMPARE(MsgBoxSeam::shown().size(), 1);
    QCOMPARE(MsgBoxSeam::last().text, QStringLiteral("调息日重复"));
    QCOMPARE(MsgBoxSeam::last().caption, QStringLiteral("债权基本信息_编辑"));
    QCOMPARE(MsgBoxSeam::last().flags, 16);
}

// Supplies main() with the application object the dialogs need. The moc include after it is
// required because the Q_OBJECT class is declared in this source and not in a header.
QTEST_MAIN(tst_DebtBasicInfoTemplates)
#include "tst_basicinfotemplates.moc"
