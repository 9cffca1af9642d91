// The equity and contract units against a scripted host: every request
// text to the character, the layouts, and the failures the units mend.
#include <equity/GqjbxxSet.h>
#include <equity/qvGqhyForm.h>
#include <equity/qvGqhySet.h>
#include <equity/qvGqjbxxForm.h>

#include <controls/combobook.h>
#include <controls/comboboxvalue.h>
#include <controls/currencyedit.h>
#include <controls/datetimepicker.h>
#include <controls/modalseam.h>
#include <controls/qvcontrols.h>
#include <hostintf/dllinterface.h>
#include <hostintf/msgbox.h>
#include <support/dialogdriver.h>
#include <support/msgboxrecording.h>
#include <support/scriptedhost.h>
#include <values/datetime.h>

#include <QtTest>

namespace {

// The frame's callback in the list test hands out this text. The request expected there is the
// same text with FBZQGQDMQFHY added before the closing "/>", so the two must be changed together.
const QString kListDoc = QStringLiteral("<param FundID=\"1000\" ztbh=\"1000\" begin=\"20191201\" end=\"20191231\" gqdm=\"\" gqmc=\"\" Verify=\"1\"/>");

// Values are matched to these sixteen columns by position, in the order in which equity() gives
// them, so a column added here needs its value there. An empty list of rows still yields a
// recordset with its columns, which is how the last refresh of the list test gets "no equity".
QString equityRows(const QVector<QVector<Variant>> &rows)
{
    return ScriptedTransport::recordsetXml(
        {{"l_bh", ftInteger}, {"l_ztbh", ftInteger}, {"vc_zqdm", ftVarWChar, 20}, {"vc_zqjc", ftVarWChar, 100},
         {"vc_jsbz", ftVarWChar, 10}, {"vc_sshy", ftVarWChar, 10}, {"EN_MGMZ", ftNumeric, 0, 24, 8},
         {"VC_FXJG", ftVarWChar, 60}, {"d_fxrq", ftDate}, {"vc_kmxfbm", ftVarWChar, 6}, {"l_jtbz", ftInteger},
         {"en_jtbl", ftNumeric, 0, 24, 8}, {"l_clbz", ftInteger}, {"l_xgbz", ftInteger}, {"VC_MAKER", ftVarWChar, 20},
         {"VC_FHR", ftVarWChar, 20}},
        rows);
}

// The state lands in l_xgbz, which the edit and verify requests send back as xgbz. The ratio is
// held as 34 and goes out as 0.34 where the layout sends it.
QVector<Variant> equity(int state, const char *name = "甲公司股权")
{
    return {5, 1000, "GQ0001", name, "CNY", "A04", Variant::fromDecimal(QStringLiteral("1.5")), "甲公司",
            Variant::fromDate(EncodeDate(2019, 12, 27)), "A1B2C3", 1, Variant::fromDecimal(QStringLiteral("34")), 1, state,
            "1", Variant::null()};
}

// Thirteen columns, filled by position from contract(). The 5 in l_glbh is the l_bh of equity(),
// which ties the two records together.
QString contractRows(const QVector<QVector<Variant>> &rows)
{
    return ScriptedTransport::recordsetXml(
        {{"l_bh", ftInteger}, {"VC_HYDM", ftVarWChar, 20}, {"VC_HYMC", ftVarWChar, 100}, {"VC_KMXFBM", ftVarWChar, 6},
         {"VC_JSBZ", ftVarWChar, 10}, {"L_JTBZ", ftInteger}, {"EN_JTBL", ftNumeric, 0, 24, 8}, {"l_clbz", ftInteger},
         {"l_glbh", ftInteger}, {"l_ztbh", ftInteger}, {"l_xgbz", ftInteger}, {"VC_MAKER", ftVarWChar, 20},
         {"VC_FHR", ftVarWChar, 20}},
        rows);
}

QVector<Variant> contract(int state, const char *name = "增资协议")
{
    // The currency is USD while the equity's is CNY. That lets the contract test tell the two
    // sources apart: an add proposes the equity's CNY, an edit sends the contract's own USD.
    return {9, "HT0001", name, "000001", "USD", 1, Variant::fromDecimal(QStringLiteral("34")), 1, 5, 1000, state, "1",
            Variant::null()};
}

QString codeRow(const char *field, const char *value)
{
    return ScriptedTransport::recordsetXml({{QString::fromLatin1(field), ftVarWChar, 10}}, {{value}});
}

// One equity (5) of book 1000 with one contract (9), in the layout given.
struct EquityHost : ScriptedHost
{
    // The layout is the text answered for the FBZQGQDMQFHY parameter: "1" keeps code and ratio
    // with the contracts, "0" with the equity itself. A test may register another answer for a
    // method afterwards, and the later one then holds.
    explicit EquityHost(const char *layout)
    {
        transport.answerFor("Get_SysParam", "<Param FundID=\"0\" Param=\"FBZQGQDMQFHY\"/>", QString::fromLatin1(layout));
        transport.answer("Gqjbxx_list", equityRows({equity(0)}));
        transport.answer("Gqjbxx_View", equityRows({equity(0)}));
        transport.answer("Gqhy_list", contractRows({contract(0)}));
        transport.answer("Gqhy_View", contractRows({contract(0)}));
        transport.answer("Get_ywdm", codeRow("ywdm", "000007"));
        // A count of 0 lets the proposed code 000007 pass the check, so the save goes on to its
        // add request.
        transport.answer("checkWssgqYwdm", ScriptedTransport::recordsetXml({{"Count", ftInteger}}, {{0}}));
        // These methods answer with an empty text. That is enough for the commands, as the tests
        // look at the requests sent and not at a reply.
        for (const char *m : {"Gqjbxx_Add", "Gqjbxx_Edit", "Gqjbxx_Verify", "Gqjbxx_Del", "Gqjbxx_Undo", "Gqhy_Add",
                              "Gqhy_Edit", "Gqhy_Verify", "Gqhy_Del", "Gqhy_UnDo", "getGqhyCount"})
            transport.answer(QString::fromLatin1(m), QString());
    }
};

using Recording = MsgBoxSeam::ScopedRecording;

// The command opens the dialog and fill runs while it is open, before OK is pressed. Callers pass
// {} to confirm a dialog just as it opened. D has to be named by the caller, since the command
// does not tell which dialog class it shows.
template <class D>
bool confirm(const std::function<bool()> &command, std::function<void(D *)> fill)
{
    return DialogDriver::run<D>(command, DialogDriver::confirm<D>(std::move(fill)));
}

} // namespace

class tst_EquityBasicInfoTemplates : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before each test function and each data row. Handler, user and book are
    // global to the process, so a value left by one test would otherwise reach the next. Book 1000
    // is the ztbh that the requests expect.
    void init()
    {
        ModalSeam::clearHandler();
        SetCurrentUserID(1);
        SetCurrentAccountBook(QStringLiteral("1000"));
    }

    void equityRequestsInBothLayouts_data();
    void equityRequestsInBothLayouts();
    void contractRequests();
    void aFaceValueGoesAsTyped();
    void aFailedCodeCheckShowsTheHostsTextOnly();
    void theFramesRequestsAndTheEmptyEquityList();
    void withoutTheWorkflowAPendingContractLoadsNothing();
};

void tst_EquityBasicInfoTemplates::equityRequestsInBothLayouts_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<int>("heightLess");
    QTest::addColumn<QString>("add");
    // The texts are compared to the character, uneven blanks included. In this layout the proposed
    // code is still sent, but l_jtbz and en_jtbl go as 0 because the test leaves the ratio alone,
    // and the dialog is 64 lower than the full one.
    QTest::newRow("contracts") << "1" << 64
                               << "<param ztbh = \"1000\" Gqdm=\"GQ&amp;1\" Gqmc=\"乙&quot;股权\" bz=\"USD\" Fxsj=\"20191227\" Fxf=\"乙公司\""
                                  " Fxfhy = \"\" Mz=\"2.5\" Verify = \"1\" FBZQGQDMQFHY=\"1\" vc_kmxfbm=\"000007\" l_jtbz=\"0\" en_jtbl=\"0\" />";
    // The equity carries its own ratio here: 1 chosen and 34 typed become l_jtbz="1" and
    // en_jtbl="0.34", the percentage divided by 100.
    QTest::newRow("ownCode") << "0" << 0
                             << "<param ztbh = \"1000\" Gqdm=\"GQ&amp;1\" Gqmc=\"乙&quot;股权\" bz=\"USD\" Fxsj=\"20191227\" Fxf=\"乙公司\""
                                " Fxfhy = \"\" Mz=\"2.5\" Verify = \"1\" FBZQGQDMQFHY=\"0\" vc_kmxfbm=\"000007\" l_jtbz=\"1\" en_jtbl=\"0.34\" />";
}

void tst_EquityBasicInfoTemplates::equityRequestsInBothLayouts()
{
    QFETCH(QString, layout);
    QFETCH(int, heightLess);
    QFETCH(QString, add);
    EquityHost host(layout.toLatin1().constData());
    Recording boxes;
    int height = 0;
    // The lambda runs inside the open dialog, so the height is copied out for the comparison made
    // after the dialog has closed.
    QVERIFY(confirm<TGqjbxxSet>([] { return GqjbxxSet::AddRecord(1); }, [&](TGqjbxxSet *d) {
        height = d->height();
        QCOMPARE(d->windowTitle(), QStringLiteral("股权基本信息_新建"));
        // isHidden() tells whether the box itself was hidden, whatever the state of its parent.
        // isVisible() would also depend on the dialog being on screen.
        QCOMPARE(d->edtywdm->isHidden(), layout != QLatin1String("0"));
        // The proposal comes also while its box is hidden.
        QCOMPARE(d->edtywdm->text(), QStringLiteral("000007"));
        // The first entry stands for no choice. The test leaves it selected, hence the empty Fxfhy
        // in the expected add.
        QCOMPARE(d->cbbFxfhy->GetItemValue(0), QString());
        d->edtGqdm->setText(QStringLiteral("GQ&1"));
        d->edtGqmc->setText(QStringLiteral("乙\"股权"));
        d->cbbBz->SetValue(QStringLiteral("USD"));
        // The blanks around the name must be gone in the request, which expects Fxf="乙公司".
        d->edtFxf->setText(QStringLiteral(" 乙公司 "));
        d->edtMz->SetValue(2.5);
        if (layout == QLatin1String("0")) {
            d->cbbJsbz->SetValue(QStringLiteral("1"));
            // The handler is called directly so that the form follows the new choice before the
            // ratio is entered, without relying on SetValue to raise the event.
            d->cbbJsbzChange(d->cbbJsbz);
            d->edtJsbl->SetValue(34);
        }
    }));
    QCOMPARE(host.transport.lastParams("Get_ywdm"), QStringLiteral("<Param Verify=\"1\" ztbh=\"1000\" />"));
    QCOMPARE(host.transport.lastParams("Gqjbxx_Add"), add);
    // With layout "1" the equity's code is not checked at all; with "0" exactly one check precedes
    // the add.
    QCOMPARE(host.transport.callCount("checkWssgqYwdm"), layout == QLatin1String("0") ? 1 : 0);
    if (layout == QLatin1String("0"))
        QCOMPARE(host.transport.lastParams("checkWssgqYwdm"),
                 QStringLiteral("<Param Verify=\"1\" vc_ywdm=\"000007\" l_ztbh=\"1000\" />"));
    {
        // A second dialog is built under layout "0" to measure the full height. The parameter is
        // answered with the row's own layout again afterwards, because the edit and verify below
        // must run in that layout. For the "0" row both dialogs are alike and the difference is 0.
        host.transport.answerFor("Get_SysParam", "<Param FundID=\"0\" Param=\"FBZQGQDMQFHY\"/>", QStringLiteral("0"));
        TGqjbxxSet full;
        full.FormCreate(&full);
        QCOMPARE(height, full.height() - heightLess);
        host.transport.answerFor("Get_SysParam", "<Param FundID=\"0\" Param=\"FBZQGQDMQFHY\"/>", layout);
    }

    // Edit: the currency of an equity with contracts is fixed.
    // The count is the method's return code.
    host.transport.fail("getGqhyCount", 2, QString());
    bool currencyLocked = false;
    // The last argument chooses the action: 2 edits and 3 verifies here, and the contract tests
    // also use 4 to copy and 1 to view.
    QVERIFY(confirm<TGqjbxxSet>([] { return GqjbxxSet::OpenRecord(1, Variant(QStringLiteral("5")), 2); }, [&](TGqjbxxSet *d) {
        // The host reports two contracts, so the currency must be locked. It is read here and
        // compared after the requests.
        currencyLocked = d->cbbBz->ReadOnly();
        QVERIFY(d->edtGqdm->ReadOnly());
        d->edtGqmc->setText(QStringLiteral("甲公司股权二"));
    }));
    QCOMPARE(host.transport.lastParams("Gqjbxx_View"), "<Param bh=\"5\" FBZQGQDMQFHY=\"" + layout + "\"/>");
    QCOMPARE(host.transport.lastParams("getGqhyCount"), QStringLiteral("<Param bh=\"5\" />"));
    QCOMPARE(currencyLocked, true);
    // The record holds A1B2C3 and 34 in both rows. Layout "1" must not send them back from the
    // equity: the code goes empty and the ratio as 0.
    const QString own = layout == QLatin1String("0") ? QStringLiteral(" vc_kmxfbm=\"A1B2C3\" l_jtbz=\"1\" en_jtbl=\"0.34\" />")
                                                     : QStringLiteral(" vc_kmxfbm=\"\" l_jtbz=\"0\" en_jtbl=\"0\" />");
    QCOMPARE(host.transport.lastParams("Gqjbxx_Edit"),
             "<param  bh=\"5\" ztbh = \"1000\" Gqdm=\"GQ0001\" Gqmc=\"甲公司股权二\" bz=\"CNY\" Fxsj=\"20191227\" Fxf=\"甲公司\""
             " Fxfhy = \"A04\" Mz=\"1.5\" Verify = \"1\" xgbz = \"0\" FBZQGQDMQFHY=\"" + layout + "\"" + own);

    QVERIFY(confirm<TGqjbxxSet>([] { return GqjbxxSet::OpenRecord(1, Variant(QStringLiteral("5")), 3); }, {}));
    QCOMPARE(host.transport.lastParams("Gqjbxx_Verify"), "<Params bh=\"5\" xgbz=\"0\" FBZQGQDMQFHY=\"" + layout + "\"/>");
    QVERIFY2(MsgBoxSeam::shown().isEmpty(), qPrintable(MsgBoxSeam::last().text));
}

void tst_EquityBasicInfoTemplates::contractRequests()
{
    EquityHost host("1");
    Recording boxes;
    QVERIFY(confirm<TGqhySet>([] { return qvGqhySet::AddRecord(1, 5); }, [](TGqhySet *d) {
        QCOMPARE(d->windowTitle(), QStringLiteral("股权合约信息_新建"));
        // The currency comes from the equity, which the dialog loads by its number 5; the
        // Gqjbxx_View request checked below is that load.
        QCOMPARE(d->cbbBz->GetValue(), QStringLiteral("CNY"));
        d->edtHydm->setText(QStringLiteral("HT<1"));
        d->edtHymc->setText(QStringLiteral("合约"));
        d->cbbJsbz->SetValue(QStringLiteral("1"));
        d->cbbJsbzChange(d->cbbJsbz);
        d->edtJsbl->SetValue(34);
    }));
    QCOMPARE(host.transport.lastParams("Gqjbxx_View"), QStringLiteral("<Param bh=\"5\" FBZQGQDMQFHY=\"1\"/>"));
    QCOMPARE(host.transport.lastParams("Get_ywdm"), QStringLiteral("<Param Verify=\"1\" glbh=\"5\" />"));
    QCOMPARE(host.transport.lastParams("checkWssgqYwdm"), QStringLiteral("<Param Verify=\"1\" vc_ywdm=\"000007\" glbh=\"5\" />"));
    // A new contract goes with bh="0" and names its equity in glbh. The "<" of the typed code is
    // escaped, and 34 percent is sent as 0.34.
    QCOMPARE(host.transport.lastParams("Gqhy_Add"),
             QStringLiteral("<Param hydm=\"HT&lt;1\" hymc=\"合约\" JSBZ=\"CNY\" JTBZ=\"1\" JTBL=\"0.34\" Verify=\"1\" glbh=\"5\""
                            " xgbz=\"0\" bh=\"0\" vc_kmxfbm=\"000007\"/>"));

    QVERIFY(confirm<TGqhySet>([] { return qvGqhySet::OpenRecord(1, Variant(9), 2, 5, QStringLiteral("9")); },
                              [](TGqhySet *d) { d->edtHymc->setText(QStringLiteral("合约二")); }));
    QCOMPARE(host.transport.lastParams("Gqhy_View"), QStringLiteral("<Param bh=\"9\" />"));
    // Unlike the add, an edit leaves vc_kmxfbm out, and the currency is the contract's own USD.
    QCOMPARE(host.transport.lastParams("Gqhy_Edit"),
             QStringLiteral("<Param hydm=\"HT0001\" hymc=\"合约二\" JSBZ=\"USD\" JTBZ=\"1\" JTBL=\"0.34\" Verify=\"1\" glbh=\"5\""
                            " xgbz=\"0\" bh=\"9\"/>"));

    // A copy proposes a new code and still sends the copied record's number.
    QVERIFY(confirm<TGqhySet>([] { return qvGqhySet::OpenRecord(1, Variant(9), 4, 5, QStringLiteral("9")); },
                              [](TGqhySet *d) { QCOMPARE(d->edtywdm->text(), QStringLiteral("000007")); }));
    QVERIFY(host.transport.lastParams("Gqhy_Add").endsWith(QStringLiteral(" xgbz=\"0\" bh=\"9\" vc_kmxfbm=\"000007\"/>")));

    QVERIFY(confirm<TGqhySet>([] { return qvGqhySet::OpenRecord(1, Variant(9), 3, 5, QStringLiteral("9")); }, {}));
    QCOMPARE(host.transport.lastParams("Gqhy_Verify"), QStringLiteral("<Params bh=\"9\"/>"));
    QVERIFY2(MsgBoxSeam::shown().isEmpty(), qPrintable(MsgBoxSeam::last().text));
}

// Sixteen digits typed are sixteen digits sent, not a double's fifteen.
void tst_EquityBasicInfoTemplates::aFaceValueGoesAsTyped()
{
    EquityHost host("1");
    Recording boxes;
    QVERIFY(confirm<TGqjbxxSet>([] { return GqjbxxSet::AddRecord(1); }, [&](TGqjbxxSet *d) {
        d->edtGqdm->setText(QStringLiteral("GQ9"));
        d->edtGqmc->setText(QStringLiteral("丙股权"));
        d->cbbBz->SetValue(QStringLiteral("USD"));
        d->edtMz->setFocus();
        d->edtMz->selectAll();
        // The figure is typed as keys because SetValue would pass it through a double first.
        // Selecting all beforehand makes the typing replace what the box already holds.
        QTest::keyClicks(d->edtMz, QStringLiteral("12345678901234.56"));
    }));
    const QString sent = host.transport.lastParams("Gqjbxx_Add");
    QVERIFY2(sent.contains(QStringLiteral(" Mz=\"12345678901234.56\" ")), qPrintable(sent));
}

void tst_EquityBasicInfoTemplates::aFailedCodeCheckShowsTheHostsTextOnly()
{
    EquityHost host("1");
    // This replaces the count of 0 set up by the host, so the check itself fails before anything
    // is saved.
    host.transport.fail("checkWssgqYwdm", -1, QStringLiteral("连接中断"));
    Recording boxes;
    // The outcome is not verified here, since the save must not happen. What counts is that no add
    // was sent and that exactly one box appeared.
    confirm<TGqhySet>([] { return qvGqhySet::AddRecord(1, 5); }, [](TGqhySet *d) {
        d->edtHydm->setText(QStringLiteral("HT1"));
        d->edtHymc->setText(QStringLiteral("合约"));
    });
    QCOMPARE(host.transport.callCount("Gqhy_Add"), 0);
    QCOMPARE(MsgBoxSeam::shown().size(), 1);
    QCOMPARE(MsgBoxSeam::last().text, QStringLiteral("连接中断"));
    QCOMPARE(MsgBoxSeam::last().caption, QStringLiteral("股权合约信息_新建"));
    QCOMPARE(MsgBoxSeam::last().flags, 16);
}

void tst_EquityBasicInfoTemplates::theFramesRequestsAndTheEmptyEquityList()
{
    EquityHost host("1");
    Recording boxes;
    QWidget window;
    window.resize(900, 600);
    // The callback stands in for the window: the frame asks it for the list request and goes on
    // when it returns true. The window is the frame's parent and must outlive it.
    auto *frame = static_cast<TqvGqjbxxForm *>(qvGqjbxxForm::Create(&window, 1101, 1, [](QString &xml) {
        xml = kListDoc;
        return true;
    }));
    frame->RefreshList();
    QCOMPARE(host.transport.lastParams("Gqjbxx_list"),
             QStringLiteral("<param FundID=\"1000\" ztbh=\"1000\" begin=\"20191201\" end=\"20191231\" gqdm=\"\" gqmc=\"\""
                            " Verify=\"1\" FBZQGQDMQFHY=\"1\"/>"));
    // Refreshing the equities also loads the contracts of the current one, number 5, without a
    // further call.
    QCOMPARE(host.transport.lastParams("Gqhy_list"), QStringLiteral("<Param glbh=\"5\" Verify=\"1\" ztbh=\"1000\" />"));
    TGqhyForm *contracts = frame->GqhyForm1;
    QCOMPARE(contracts->DataSet()->RecordCount(), 1);

    // The deletion asks for confirmation. Each answer serves one question, so it is set again
    // before the undo.
    MsgBoxSeam::setNextAnswer(IDOK);
    QVERIFY(contracts->DeleteContract(Variant(9)));
    QCOMPARE(host.transport.lastParams("Gqhy_Del"), QStringLiteral("<Params bh=\"9\" Verify=\"1\" glbh=\"5\"/>"));
    MsgBoxSeam::setNextAnswer(IDOK);
    QVERIFY(contracts->UndoContract(Variant(9)));
    QCOMPARE(host.transport.lastParams("Gqhy_UnDo"), QStringLiteral("<Params bh=\"9\"/>"));
    QCOMPARE(frame->KeyParams(Variant(5)), QStringLiteral("<Params bh=\"5\" Verify=\"1\" FBZQGQDMQFHY=\"1\"/>"));

    // No equity: the contracts frame asks for none and shows none.
    host.transport.answer("Gqjbxx_list", equityRows({}));
    // The refresh above already sent a Gqhy_list, so the recorded calls must be dropped for the
    // count of 0 to mean this refresh. The one row loaded before must disappear as well.
    host.transport.clear();
    frame->RefreshList();
    QCOMPARE(host.transport.callCount("Gqhy_list"), 0);
    QCOMPARE(contracts->DataSet()->RecordCount(), 0);
}

void tst_EquityBasicInfoTemplates::withoutTheWorkflowAPendingContractLoadsNothing()
{
    EquityHost host("1");
    host.transport.answer("Gqhy_View", contractRows({contract(1)}));
    Recording boxes;
    // The starting text differs from an empty code, so the comparison also fails if the dialog
    // never opened and the lambda never ran.
    QString code = QStringLiteral("unset");
    DialogDriver::run<TGqhySet>([] { return qvGqhySet::OpenRecord(2, Variant(9), 1, 5, QStringLiteral("9")); },
                                DialogDriver::inspect<TGqhySet>([&](TGqhySet *d) { code = d->edtHydm->text(); }));
    QCOMPARE(code, QString());
}

QTEST_MAIN(tst_EquityBasicInfoTemplates)
#include "tst_basicinfotemplates.moc"
