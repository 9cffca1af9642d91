/*
 * Exercises TBaseDialogForm: loading a recordset row into controls, marking the values that differ
 * from another row, read-only display, keyboard handling, the checks behind OK and where the
 * dialog opens. Small dialogs in the unnamed namespace supply the controls, and FormCreate runs
 * once those controls have their names and places. ShowRecord and MarkChanges take a recordset
 * with a list of controls and a parallel list of field names, and the helpers oneRow, shown and
 * fontColor build the input and read the outcome back. Message boxes are checked through
 * MsgBoxSeam. Modal runs go through ShowModalDialog while a ModalSeam handler plays the user and
 * returns the dialog's result.
 */
#include <controls/modalseam.h>
#include <framework/Base_DlgForm.h>

#include <controls/combobook.h>
#include <controls/comboboxvalue.h>
#include <controls/currencyedit.h>
#include <controls/datetimepicker.h>
#include <controls/qvcontrols.h>

#include <hostintf/msgbox.h>
#include <recordset/recordset.h>
#include <values/datetime.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QToolTip>
#include <QTest>

#include <cmath>

namespace {

// One control of each kind the binding knows, each with its label left of it.
class SampleDialog : public TBaseDialogForm
{
public:
    // Builds the controls first, names and places them from one table, and calls FormCreate last.
    // A control added here needs a row in the table if a test is to find it by name or ask for its
    // label.
    SampleDialog()
    {
        SetClientSize(600, 420);
        cmbZT = new TqvComboBook(this);
        // Book codes are text here, while the tests load them from an integer field, so 2001 has
        // to find the book "2001".
        cmbZT->books().append({QStringLiteral("1000"), QStringLiteral("基金一"), 1});
        cmbZT->books().append({QStringLiteral("2001"), QStringLiteral("基金二"), 1});
        cmbZT->refresh();
        cbbGqdm = new TqvComboBoxValue(this);
        cbbGqdm->AddItemValue(QStringLiteral("股权一"), QStringLiteral("GQ001"));
        cbbGqdm->AddItemValue(QStringLiteral("股权二"), QStringLiteral("GQ002"));
        edtGqmc = new TEdit(this);
        dtpHqrq = new TqvfDateTimePicker(this);
        edtHqjg = new TCurrencyEdit(this);
        // Eight places match the scale oneRow gives a numeric field. The OK test relies on the
        // same limit when it types nine decimals and expects a refusal.
        edtHqjg->SetDecimalPlaces(8);
        edtQv = new TQvEdit(this);
        dtpStd = new TDateTimePicker(this);
        // The check box is how this picker shows Null: unchecked with an empty text.
        dtpStd->SetShowCheckbox(true);
        memBz = new TMemo(this);
        calRq = new TMonthCalendar(this);
        grpOther = new TGroupBox(QStringLiteral("其他"), this);
        // Parented to the group box, not to the dialog, so that read-only handling is also tested
        // on a nested control. Its geometry further down is relative to the group.
        edtInGroup = new TEdit(grpOther);
        btnQuery = new TBitBtn(QStringLiteral("查询"), this);
        sbtnPick = new TSpeedButton(this);

        // The form's table: label, control, geometry of the control.
        struct Row
        {
            const char *name;
            const char *caption;
            QWidget *box;
            QRect geometry;
        };
        // The full-width star belongs to the label only. The refusal text expected for "行情价格＊"
        // starts with "行情价格" and has no star.
        const Row rows[] = {
            {"cmbZT", "账套＊", cmbZT, {137, 60, 177, 21}},
            {"cbbGqdm", "股权市场代码＊", cbbGqdm, {137, 92, 177, 21}},
            {"edtGqmc", "股权市场名称", edtGqmc, {137, 132, 177, 21}},
            {"dtpHqrq", "行情日期", dtpHqrq, {137, 164, 177, 21}},
            {"edtHqjg", "行情价格＊", edtHqjg, {137, 196, 177, 21}},
            {"edtQv", "备注编码", edtQv, {137, 228, 177, 21}},
            {"dtpStd", "到期日期", dtpStd, {137, 260, 177, 21}},
            {"memBz", "备注", memBz, {137, 292, 177, 40}},
            {"calRq", "月历", calRq, {380, 60, 210, 150}},
        };
        for (const Row &r : rows) {
            // The data-driven tests find a control with findChild by this name, and labelOf
            // derives the label's name from it, so the names must stay unique within the dialog.
            r.box->setObjectName(QString::fromLatin1(r.name));
            r.box->setGeometry(r.geometry);
            auto *label = new TLabel(QString::fromUtf8(r.caption), this);
            label->setObjectName(QStringLiteral("lbl_") + QString::fromLatin1(r.name));
            // Controls in the left column get their label at x 49, the calendar's starts at 330.
            // For edtGqmc at (137, 132) the label covers x 49 to 133 and starts at y 136, which
            // leaves four pixels to the edit.
            label->setGeometry(r.geometry.x() < 300 ? 49 : 330, r.geometry.y() + 4, 84, 12);
        }
        // Two more labels by the name field: one above it (clear of the code
        // list above), one far left of it.
        lblAbove = new TLabel(QStringLiteral("上方说明"), this);
        // The code list ends at y 113, so this label starts just below it, at 114, and ends at
        // 126, above the name field's top edge of 132.
        lblAbove->setGeometry(100, 114, 36, 12);
        lblFar = new TLabel(QStringLiteral("远"), this);
        // Starts at y 136 like the name field's own label but ends at x 30, so only the distance
        // to the edit tells the two apart.
        lblFar->setGeometry(10, 136, 20, 12);

        grpOther->setObjectName(QStringLiteral("grpOther"));
        grpOther->setGeometry(380, 230, 210, 60);
        edtInGroup->setObjectName(QStringLiteral("edtInGroup"));
        edtInGroup->setGeometry(10, 24, 150, 21);
        btnQuery->setObjectName(QStringLiteral("btnQuery"));
        btnQuery->setGeometry(380, 300, 60, 25);
        sbtnPick->setObjectName(QStringLiteral("sbtnPick"));
        sbtnPick->setGeometry(450, 300, 25, 25);

        // Must follow the geometry and the names: the tests expect the focus order to go by
        // position, and they identify controls by object name.
        FormCreate(this);
    }

    // Finds the label through the "lbl_" prefix set in the constructor. The result is null for a
    // control without a table row, such as edtInGroup or btnQuery, so callers should pass only
    // controls from the table.
    QLabel *labelOf(QWidget *w) const { return findChild<QLabel *>(QStringLiteral("lbl_") + w->objectName()); }

    TqvComboBook *cmbZT;
    TqvComboBoxValue *cbbGqdm;
    TEdit *edtGqmc;
    TqvfDateTimePicker *dtpHqrq;
    TCurrencyEdit *edtHqjg;
    TQvEdit *edtQv;
    TDateTimePicker *dtpStd;
    TMemo *memBz;
    TMonthCalendar *calRq;
    TGroupBox *grpOther;
    TEdit *edtInGroup;
    TBitBtn *btnQuery;
    TSpeedButton *sbtnPick;
    // This label and lblFar are decoys for the test that checks which label is coloured along with
    // edtGqmc.
    TLabel *lblAbove;
    TLabel *lblFar;
};

// A small form whose controls are created out of position order.
class EnterDialog : public TBaseDialogForm
{
public:
    // Creates the controls from the bottom up, at y 124, 94 and 64. A focus order that followed
    // creation would run from last to first, so the Enter test can tell the two orders apart.
    EnterDialog()
    {
        edtLast = new TEdit(this);
        edtLast->setObjectName(QStringLiteral("edtLast"));
        edtLast->setGeometry(137, 124, 177, 21);
        memo = new TMemo(this);
        memo->setObjectName(QStringLiteral("memo"));
        memo->setGeometry(137, 94, 177, 25);
        edtFirst = new TEdit(this);
        edtFirst->setObjectName(QStringLiteral("edtFirst"));
        edtFirst->setGeometry(137, 64, 177, 21);
        FormCreate(this);
    }
    TEdit *edtFirst;
    TMemo *memo;
    TEdit *edtLast;
};

// OK ends the dialog only when its check passes, as business dialogs do.
class CheckingDialog : public TBaseDialogForm
{
public:
    // Stands in for a business check. The test sets it before the dialog runs, and BBtnOKClick
    // reads it on each press.
    bool inputValid = true;

protected:
    void BBtnOKClick() override
    {
        // The result is reset first, so a refused OK leaves mrNone, which is what the modal test
        // expects to read while the dialog is still open.
        setResult(mrNone);
        if (inputValid)
            done(mrOk);
    }
};

// A control the base dialog has never heard of: it binds through its user
// property and judges "same" by its own rule (a rate in per cent, equal to
// two decimals).
class TRateBox : public QLineEdit
{
    Q_OBJECT
    Q_PROPERTY(Variant Rate READ Rate WRITE SetRate USER true)
public:
    using QLineEdit::QLineEdit;
    // Read accessor of the USER property. Marking the property USER lets code that does not know
    // this class find it through the meta-object.
    Variant Rate() const { return m_rate; }
    void SetRate(const Variant &rate)
    {
        m_rate = rate;
        // Null or empty shows as an empty text, another value as a percentage with two decimals:
        // 0.0425 becomes "4.25%".
        setText(rate.isEmptyOrNull() ? QString() : QString::number(rate.toDouble() * 100, 'f', 2) + QLatin1Char('%'));
    }
    // Q_INVOKABLE makes the method callable by name through the meta-object, without the caller
    // knowing the type.
    Q_INVOKABLE bool SameValue(const Variant &value) const
    {
        // Two decimals of a per cent are ten-thousandths of the rate. 0.0425 and 0.04251 both
        // round to 425 and count as the same, while 0.0435 gives 435 and differs.
        return std::lround(value.toDouble() * 10000) == std::lround(m_rate.toDouble() * 10000);
    }

private:
    // Holds the value as it was set, with its full precision. Only SetRate changes it; text typed
    // into the box does not.
    Variant m_rate;
};

// The fixed date behind the date rows. Adding 1 to it gives the following day, which serves as the
// "other" date.
TDateTime june30()
{
    return EncodeDate(2021, 6, 30);
}

// Builds a recordset with a single field and a single row, and makes that row the current one. The
// value is passed on as it is, so a test can put text or Null into any field type it names.
RecordsetPtr oneRow(const QString &field, int type, const Variant &value)
{
    FieldDef def;
    def.name = field;
    def.type = type;
    // Only a numeric field is given a precision and scale. 18 digits with 8 decimals leave 10
    // before the point, which 1234567890.12345678 fills exactly.
    if (type == ftNumeric) {
        def.precision = 18;
        def.numericScale = 8;
    }
    RecordsetPtr rs = Recordset::create({def});
    rs->appendRow({value});
    // The code under test is handed the recordset without a row number, so the row has to be
    // current before the recordset is returned.
    rs->moveFirst();
    return rs;
}

// What a control shows, in one comparable text.
QString shown(QWidget *w)
{
    // Each control kind is read through its own accessor, so the tests check the value the control
    // holds and not merely what is painted.
    if (auto *c = qobject_cast<TqvComboBoxValue *>(w))
        return c->GetValue();
    if (auto *b = qobject_cast<TqvComboBook *>(w))
        return b->GetCodes();
    // Has to come before the QLineEdit branch: the currency edit is a line edit too, and would
    // otherwise be compared by its display text instead of its number.
    if (auto *e = qobject_cast<TCurrencyEdit *>(w))
        return e->Number();
    if (auto *l = qobject_cast<QLineEdit *>(w))
        return l->text();
    if (auto *m = qobject_cast<TMemo *>(w))
        return m->toPlainText();
    // The check state goes into the text, so "unchecked|" for Null cannot be confused with a
    // checked picker whose text is empty.
    if (auto *d = qobject_cast<TDateTimePicker *>(w))
        return QString::fromLatin1(d->Checked() ? "checked|" : "unchecked|") + d->DisplayText();
    if (auto *q = qobject_cast<TqvfDateTimePicker *>(w))
        return q->VariantValue().toString();
    if (auto *c = qobject_cast<TMonthCalendar *>(w))
        return c->Value().toString();
    // A kind without a branch yields a null string, which compares equal to an expected empty
    // text. A new control kind therefore needs its own branch above before its rows mean anything.
    return QString();
}

// Reads the colour by property name, so one helper serves controls and labels alike. A widget
// without the property gives 0, the same as an unmarked one.
int fontColor(const QWidget *w)
{
    return w->property("FontColor").toInt();
}

// QApplication::focusWidget() reports only focus inside the active window, so tests that look at
// it must activate their dialog first. The event loop is run once to let the show and the
// activation take effect.
void activate(QWidget *w)
{
    w->show();
    w->activateWindow();
    QApplication::processEvents();
}

} // namespace

// Qt Test runs the private slots as test functions. A slot ending in _data fills the table for the
// slot of the same name, which then runs once per row; the column names in QFETCH must match those
// added there.
class tst_BaseDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void buildsHeaderAndFooter();
    void showRecordPutsTheValueByKind_data();
    void showRecordPutsTheValueByKind();
    void markChangesComparesByKind_data();
    void markChangesComparesByKind();
    void marksTheNearestLabelLeftNotTheLabelAbove();
    void unchangedRecordMarksNothing();
    void controlOfItsOwnBindsThroughItsUserProperty_data();
    void controlOfItsOwnBindsThroughItsUserProperty();
    void listsArePairedUpToTheShorterOne();
    void missingFieldIsReportedAndOtherPairsStillHandled();
    void nullDateEmptiesThePickerUntilCheckedByHand();
    void setAllReadOnlyLeavesFooterUsable();
    void setControlReadOnlyTogglesTheLook();
    void enterMovesToTheNextControl_data();
    void enterMovesToTheNextControl();
    void filtersMarkupCharactersInPlainEditsOnly_data();
    void filtersMarkupCharactersInPlainEditsOnly();
    void aSwallowedCharacterIsNamedInATip_data();
    void aSwallowedCharacterIsNamedInATip();
    void okRefusesABoxThatRefusesItsText_data();
    void okRefusesABoxThatRefusesItsText();
    void opensWithTheFocusOnTheFirstEditableControl_data();
    void opensWithTheFocusOnTheFirstEditableControl();
    void modalSeamDrivesTheDialog_data();
    void modalSeamDrivesTheDialog();
    void opensOverTheModalWindowBeneathWhenNoWindowIsActive();
};

void tst_BaseDialog::initTestCase()
{
    // Recording stays on for the whole run, because the tests read message boxes back through
    // shown() and last().
    MsgBoxSeam::setRecording(true);
}

// Runs before each test function and each data row. Without it the counts of shown boxes would
// include those of earlier tests.
void tst_BaseDialog::init()
{
    MsgBoxSeam::clearShown();
    MsgBoxSeam::clearAnswers();
}

void tst_BaseDialog::buildsHeaderAndFooter()
{
    // Uses the bare base form without controls of its own, so the sizes below are those FormCreate
    // sets by itself.
    TBaseDialogForm dlg;
    dlg.FormCreate(&dlg);
    QCOMPARE(dlg.size(), QSize(392, 280));
    QCOMPARE(dlg.PanelHead->geometry(), QRect(0, 0, 392, 48));
    QCOMPARE(dlg.PanelFoot->geometry(), QRect(0, 280 - 41, 392, 41));
    QCOMPARE(dlg.LabelTitle->pos(), QPoint(56, 8));
    QVERIFY(dlg.LabelTitle->font().bold());
    QCOMPARE(dlg.LabelDesc->pos(), QPoint(80, 28));
    QCOMPARE(dlg.BBtnOK->geometry(), QRect(217, 8, 73, 25));
    QCOMPARE(dlg.BBtnCancel->geometry(), QRect(297, 8, 73, 25));
    QCOMPARE(dlg.BBtnOK->text(), QStringLiteral("确定"));
    QCOMPARE(dlg.BBtnCancel->text(), QStringLiteral("取消"));
    QCOMPARE(dlg.font().pixelSize(), 12);
    QVERIFY(dlg.ImageTool->HasPicture());
    QCOMPARE(dlg.ImageTool->geometry(), QRect(10, 3, 32, 40));
    // The picture keeps its own size of 38 by 48 although the control is 32 by 40, so the two are
    // checked separately.
    QCOMPARE(dlg.ImageTool->Picture().size(), QSize(38, 48));

    // Anchored top-right: a wider form moves the buttons with its right edge.
    dlg.SetClientSize(500, 300);
    // The form grew from 392 to 500, by 108 pixels, and both buttons move by that amount: 217 to
    // 325 and 297 to 405. Their y stays 8 because it is relative to the foot panel, which moves
    // down as a whole.
    QCOMPARE(dlg.BBtnOK->geometry(), QRect(325, 8, 73, 25));
    QCOMPARE(dlg.BBtnCancel->geometry(), QRect(405, 8, 73, 25));
    QCOMPARE(dlg.PanelFoot->geometry(), QRect(0, 300 - 41, 500, 41));

    dlg.SetHeader(QStringLiteral("股权行情信息_新建"), QStringLiteral("维护股权行情信息"));
    QCOMPARE(dlg.windowTitle(), QStringLiteral("股权行情信息_新建"));
    QCOMPARE(dlg.LabelTitle->text(), QStringLiteral("股权行情信息_新建"));
    QCOMPARE(dlg.LabelDesc->text(), QStringLiteral("维护股权行情信息"));

    // The panel can be made without a callback. It starts hidden, so a dialog that wants it has to
    // show it, and the modified data is the preselected choice.
    TPanel *panel = dlg.CreateVerifyPanel(nullptr);
    QCOMPARE(panel->parentWidget(), dlg.PanelFoot);
    QVERIFY(panel->isHidden());
    QCOMPARE(dlg.RadioButton1->text(), QStringLiteral("查看原始数据"));
    QCOMPARE(dlg.RadioButton2->text(), QStringLiteral("查看修改数据"));
    QVERIFY(dlg.RadioButton2->isChecked());
    QVERIFY(!dlg.RadioButton1->isChecked());
}

void tst_BaseDialog::showRecordPutsTheValueByKind_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("fieldType");
    QTest::addColumn<Variant>("value");
    QTest::addColumn<QString>("expected");

    const Variant date = Variant::fromDate(june30());
    // For the code list the expected text is the code, not the caption: "GQ002" is the value
    // behind "股权二".
    QTest::newRow("code list selects the item with the code") << "cbbGqdm" << int(ftVarWChar) << Variant("GQ002") << "GQ002";
    // A code that is not in the list clears the selection; it is neither added to the list nor
    // reported.
    QTest::newRow("code list with a code not offered selects nothing") << "cbbGqdm" << int(ftVarWChar) << Variant("GQ999") << "";
    QTest::newRow("book selector selects the book of an integer code") << "cmbZT" << int(ftInteger) << Variant(2001) << "2001";
    QTest::newRow("numeric edit takes a decimal") << "edtHqjg" << int(ftNumeric) << Variant::fromDecimal("12.34567891") << "12.34567891";
    // The value has 18 significant digits, more than a double holds reliably, so a detour through
    // floating point would alter the last ones.
    QTest::newRow("numeric edit takes a decimal's every digit") << "edtHqjg" << int(ftNumeric)
                                                                << Variant::fromDecimal("1234567890.12345678")
                                                                << "1234567890.12345678";
    QTest::newRow("numeric edit takes Null as 0") << "edtHqjg" << int(ftNumeric) << Variant::null() << "0";
    // The edit goes by the type of the value and does not parse text, so "12.5" from a text field
    // gives 0 and not 12.5.
    QTest::newRow("numeric edit takes text as 0") << "edtHqjg" << int(ftVarWChar) << Variant("12.5") << "0";
    QTest::newRow("edit shows the text") << "edtGqmc" << int(ftVarWChar) << Variant("股权甲") << "股权甲";
    QTest::newRow("edit shows Null as empty") << "edtGqmc" << int(ftVarWChar) << Variant::null() << "";
    QTest::newRow("edit shows an integer as text") << "edtGqmc" << int(ftInteger) << Variant(1000) << "1000";
    QTest::newRow("memo shows the text") << "memBz" << int(ftVarWChar) << Variant("第一行\n第二行") << "第一行\n第二行";
    QTest::newRow("standard picker with a date is checked") << "dtpStd" << int(ftDate) << date << "checked|2021-06-30";
    QTest::newRow("standard picker with Null is unchecked and empty") << "dtpStd" << int(ftDate) << Variant::null() << "unchecked|";
    // The two pickers write the same day differently, "20210630" here and "2021-06-30" above,
    // because each is read through its own accessor.
    QTest::newRow("maker's picker takes the date") << "dtpHqrq" << int(ftDate) << date << "20210630";
    QTest::newRow("maker's picker takes Null") << "dtpHqrq" << int(ftDate) << Variant::null() << "";
    QTest::newRow("month calendar takes the date") << "calRq" << int(ftDate) << date << "2021-06-30";
}

void tst_BaseDialog::showRecordPutsTheValueByKind()
{
    QFETCH(QString, control);
    QFETCH(int, fieldType);
    QFETCH(Variant, value);
    QFETCH(QString, expected);

    SampleDialog dlg;
    QWidget *w = dlg.findChild<QWidget *>(control);
    QVERIFY(w);
    // The field is defined in upper case and asked for in lower case, so this also checks that
    // names are matched without regard to case. A failed lookup would show up in the message count
    // below.
    dlg.ShowRecord(oneRow(QStringLiteral("F_VALUE"), fieldType, value), {w}, {QStringLiteral("f_value")});
    QCOMPARE(shown(w), expected);
    QCOMPARE(MsgBoxSeam::shown().size(), 0);
}

void tst_BaseDialog::markChangesComparesByKind_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("fieldType");
    QTest::addColumn<Variant>("loaded");
    QTest::addColumn<Variant>("compared");
    QTest::addColumn<bool>("marked");

    const Variant date = Variant::fromDate(june30());
    const Variant other = Variant::fromDate(june30() + 1);
    const Variant null = Variant::null();
    QTest::newRow("code list, same code") << "cbbGqdm" << int(ftVarWChar) << Variant("GQ001") << Variant("GQ001") << false;
    QTest::newRow("code list, other code") << "cbbGqdm" << int(ftVarWChar) << Variant("GQ001") << Variant("GQ002") << true;
    // Field names are matched regardless of case, but codes are values: "GQ001" and "gq001" are
    // different.
    QTest::newRow("code list compares case-sensitively") << "cbbGqdm" << int(ftVarWChar) << Variant("GQ001") << Variant("gq001") << true;
    QTest::newRow("book selector, same book") << "cmbZT" << int(ftInteger) << Variant(1000) << Variant(1000) << false;
    QTest::newRow("book selector, other book") << "cmbZT" << int(ftInteger) << Variant(1000) << Variant(2001) << true;
    QTest::newRow("numeric edit, same price") << "edtHqjg" << int(ftNumeric) << Variant::fromDecimal("12.5") << Variant::fromDecimal("12.50") << false;
    // Differs from 12.5 only in the eighth decimal, the last one the edit keeps, so the comparison
    // must not round any earlier.
    QTest::newRow("numeric edit, other price") << "edtHqjg" << int(ftNumeric) << Variant::fromDecimal("12.5") << Variant::fromDecimal("12.50000001") << true;
    // Null is loaded as 0, so a stored 0 on the other side is no change.
    QTest::newRow("numeric edit, Null is 0") << "edtHqjg" << int(ftNumeric) << null << Variant::fromDecimal("0") << false;
    QTest::newRow("edit, same text") << "edtGqmc" << int(ftVarWChar) << Variant("股权甲") << Variant("股权甲") << false;
    QTest::newRow("edit, changed text") << "edtGqmc" << int(ftVarWChar) << Variant("股权甲") << Variant("股权乙") << true;
    QTest::newRow("edit, Null and empty text are the same") << "edtGqmc" << int(ftVarWChar) << null << Variant("") << false;
    // The memo returns its lines joined by a bare LF. Comparing that with the stored CR LF
    // directly would mark every multi-line text as changed, so line ends must not count.
    QTest::newRow("memo, stored CR LF is the same text") << "memBz" << int(ftVarWChar) << Variant("甲\r\n乙") << Variant("甲\r\n乙") << false;
    QTest::newRow("memo, changed text") << "memBz" << int(ftVarWChar) << Variant("甲") << Variant("乙") << true;
    QTest::newRow("standard picker, same date") << "dtpStd" << int(ftDate) << date << date << false;
    QTest::newRow("standard picker, other date") << "dtpStd" << int(ftDate) << date << other << true;
    QTest::newRow("standard picker, unchecked and Null") << "dtpStd" << int(ftDate) << null << null << false;
    QTest::newRow("standard picker, checked and Null") << "dtpStd" << int(ftDate) << date << null << true;
    QTest::newRow("maker's picker, same date") << "dtpHqrq" << int(ftDate) << date << date << false;
    QTest::newRow("maker's picker, other date") << "dtpHqrq" << int(ftDate) << date << other << true;
    QTest::newRow("maker's picker, both Null") << "dtpHqrq" << int(ftDate) << null << null << false;
    QTest::newRow("maker's picker, date against Null") << "dtpHqrq" << int(ftDate) << date << null << true;
    QTest::newRow("month calendar, same date") << "calRq" << int(ftDate) << date << date << false;
    QTest::newRow("month calendar, other date") << "calRq" << int(ftDate) << date << other << true;
    // Unlike the two pickers, where a date against Null is marked, the calendar takes Null as no
    // change.
    QTest::newRow("month calendar, Null counts as same") << "calRq" << int(ftDate) << date << null << false;
}

void tst_BaseDialog::markChangesComparesByKind()
{
    QFETCH(QString, control);
    QFETCH(int, fieldType);
    QFETCH(Variant, loaded);
    QFETCH(Variant, compared);
    QFETCH(bool, marked);

    SampleDialog dlg;
    QWidget *w = dlg.findChild<QWidget *>(control);
    QVERIFY(w);
    // Control and label are both looked at because MarkChanges has to colour the pair together or
    // leave both alone.
    QLabel *label = dlg.labelOf(w);
    QVERIFY(label);
    dlg.ShowRecord(oneRow(QStringLiteral("F"), fieldType, loaded), {w}, {QStringLiteral("F")});
    // The first recordset only fills the control. This second one is compared with what the
    // control then holds, so the conversions done while loading are part of what is tested.
    dlg.MarkChanges(oneRow(QStringLiteral("F"), fieldType, compared), {w}, {QStringLiteral("F")});

    const int expected = marked ? 255 : 0;
    // 255 is the font colour of a marked control, 0 that of an untouched one.
    QCOMPARE(fontColor(w), expected);
    QCOMPARE(fontColor(label), expected);
}

void tst_BaseDialog::marksTheNearestLabelLeftNotTheLabelAbove()
{
    SampleDialog dlg;
    dlg.edtGqmc->setText(QStringLiteral("股权甲"));
    // No record was loaded before this: the comparison uses the control's present text, wherever
    // it came from.
    dlg.MarkChanges(oneRow(QStringLiteral("VC_ZQJC"), ftVarWChar, Variant("股权乙")), {dlg.edtGqmc},
                    {QStringLiteral("VC_ZQJC")});
    QCOMPARE(fontColor(dlg.edtGqmc), 255);
    QCOMPARE(fontColor(dlg.labelOf(dlg.edtGqmc)), 255);
    QCOMPARE(fontColor(dlg.lblAbove), 0);
    QCOMPARE(fontColor(dlg.lblFar), 0);
    // The label one row up belongs to another control and must not be caught by the search.
    QCOMPARE(fontColor(dlg.labelOf(dlg.cbbGqdm)), 0);

    // Marks stay when the same value is loaded again.
    dlg.ShowRecord(oneRow(QStringLiteral("VC_ZQJC"), ftVarWChar, Variant("股权乙")), {dlg.edtGqmc},
                   {QStringLiteral("VC_ZQJC")});
    // Now the text equals the compared record, yet the colour remains: loading a record does not
    // clear marks.
    QCOMPARE(fontColor(dlg.edtGqmc), 255);
}

void tst_BaseDialog::unchangedRecordMarksNothing()
{
    SampleDialog dlg;
    // Precision 18 and scale 8, as in oneRow, so 3.25 fits both the field and the edit.
    FieldDef price{QStringLiteral("EN_HQJG"), ftNumeric, 0, 18, 8, true};
    RecordsetPtr rs = Recordset::create({{QStringLiteral("L_ZTBH"), ftInteger},
                                         {QStringLiteral("VC_ZQDM"), ftVarWChar},
                                         {QStringLiteral("VC_ZQJC"), ftVarWChar},
                                         {QStringLiteral("D_HQRQ"), ftDate},
                                         price,
                                         {QStringLiteral("D_DQRQ"), ftDate},
                                         {QStringLiteral("VC_BZ"), ftVarWChar}});
    // The Null goes to the standard picker, so the row also covers an unchecked picker compared
    // with Null.
    rs->appendRow({1000, "GQ002", "股权二", Variant::fromDate(june30()), Variant::fromDecimal("3.25"), Variant::null(),
                   "说明"});
    rs->moveFirst();
    const QList<QWidget *> controls{dlg.cmbZT, dlg.cbbGqdm, dlg.edtGqmc, dlg.dtpHqrq, dlg.edtHqjg, dlg.dtpStd, dlg.memBz};
    const QStringList fields{"l_ztbh", "vc_zqdm", "vc_zqjc", "d_hqrq", "en_hqjg", "d_dqrq", "vc_bz"};
    dlg.ShowRecord(rs, controls, fields);
    // The recordset just loaded serves for the comparison too. Any difference would come from a
    // control changing its value on the way in and out.
    dlg.MarkChanges(rs, controls, fields);
    for (QWidget *w : controls) {
        QCOMPARE(fontColor(w), 0);
        QCOMPARE(fontColor(dlg.labelOf(w)), 0);
    }
    QCOMPARE(MsgBoxSeam::shown().size(), 0);
}

void tst_BaseDialog::controlOfItsOwnBindsThroughItsUserProperty_data()
{
    QTest::addColumn<double>("loaded");
    QTest::addColumn<double>("compared");
    QTest::addColumn<bool>("marked");
    QTest::newRow("equal to its two decimals is the same") << 0.0425 << 0.04251 << false;
    QTest::newRow("another rate is marked") << 0.0425 << 0.0435 << true;
}

void tst_BaseDialog::controlOfItsOwnBindsThroughItsUserProperty()
{
    QFETCH(double, loaded);
    QFETCH(double, compared);
    QFETCH(bool, marked);

    TBaseDialogForm dlg;
    auto *rate = new TRateBox(&dlg);
    rate->setGeometry(137, 60, 100, 21);
    auto *label = new TLabel(QStringLiteral("利率"), &dlg);
    // Covers x 49 to 133 beside the rate box at 137, so the search for the nearest label on the
    // left finds it although it has no object name.
    label->setGeometry(49, 64, 84, 12);
    // A check box's user property is its checked state: not a field value.
    auto *check = new TCheckBox(QStringLiteral("启用"), &dlg);
    check->setGeometry(137, 90, 100, 21);

    // Both controls are bound to the same field. 0.0425 is not zero, so a check box treated as
    // bound would become checked, and that is what must not happen.
    dlg.ShowRecord(oneRow(QStringLiteral("EN_LL"), ftDouble, Variant(loaded)), {rate, check},
                   {QStringLiteral("EN_LL"), QStringLiteral("EN_LL")});
    // The property returns the rate unrounded; only the text is cut to two decimals.
    QCOMPARE(rate->Rate().toDouble(), loaded);
    QCOMPARE(rate->text(), QString::number(loaded * 100, 'f', 2) + QLatin1Char('%'));
    QVERIFY(!check->isChecked());

    dlg.MarkChanges(oneRow(QStringLiteral("EN_LL"), ftDouble, Variant(compared)), {rate, check},
                    {QStringLiteral("EN_LL"), QStringLiteral("EN_LL")});
    QCOMPARE(label->FontColor(), marked ? 255 : 0);
    QCOMPARE(check->FontColor(), 0);
}

void tst_BaseDialog::listsArePairedUpToTheShorterOne()
{
    SampleDialog dlg;
    RecordsetPtr rs = Recordset::create({{QStringLiteral("VC_ZQJC"), ftVarWChar},
                                         {QStringLiteral("VC_BZ"), ftVarWChar},
                                         {QStringLiteral("VC_QV"), ftVarWChar}});
    rs->appendRow({"名称", "备注", "编码"});
    rs->moveFirst();
    dlg.edtQv->setText(QStringLiteral("原值"));

    // Three controls against two names: the third control has no partner and keeps "原值".
    dlg.ShowRecord(rs, {dlg.edtGqmc, dlg.memBz, dlg.edtQv}, {"VC_ZQJC", "VC_BZ"});
    QCOMPARE(dlg.edtGqmc->text(), QStringLiteral("名称"));
    QCOMPARE(dlg.memBz->toPlainText(), QStringLiteral("备注"));
    QCOMPARE(dlg.edtQv->text(), QStringLiteral("原值"));

    // One control against two names: VC_NONE does not exist in the recordset, yet no message
    // appears, because the surplus name is never looked up.
    dlg.ShowRecord(rs, {dlg.edtQv}, {"VC_QV", "VC_NONE"});
    QCOMPARE(dlg.edtQv->text(), QStringLiteral("编码"));
    QCOMPARE(MsgBoxSeam::shown().size(), 0);
}

void tst_BaseDialog::missingFieldIsReportedAndOtherPairsStillHandled()
{
    SampleDialog dlg;
    RecordsetPtr rs = oneRow(QStringLiteral("VC_BZ"), ftVarWChar, Variant("新备注"));
    dlg.edtGqmc->setText(QStringLiteral("原值"));

    // The failing pair comes first on purpose. The memo after it is still filled, which shows that
    // a missing field skips its own pair and does not end the loop.
    dlg.ShowRecord(rs, {dlg.edtGqmc, dlg.memBz}, {"VC_MISSING", "vc_bz"});
    QCOMPARE(dlg.edtGqmc->text(), QStringLiteral("原值"));
    QCOMPARE(dlg.memBz->toPlainText(), QStringLiteral("新备注"));
    QCOMPARE(MsgBoxSeam::shown().size(), 1);
    // The message quotes the field name as the caller wrote it, so the faulty entry can be found
    // in the caller's list.
    QCOMPARE(MsgBoxSeam::last().text, QStringLiteral("未找到字段『VC_MISSING』"));
    QCOMPARE(MsgBoxSeam::last().caption, QStringLiteral("错误"));
    QCOMPARE(MsgBoxSeam::last().flags, 16);

    // Clearing here lets the count of 1 below stand for MarkChanges alone.
    MsgBoxSeam::clearShown();
    // Makes the memo differ from the record, so that the pair after the missing field has
    // something to mark.
    dlg.memBz->setPlainText(QStringLiteral("改过"));
    dlg.MarkChanges(rs, {dlg.edtGqmc, dlg.memBz}, {"VC_MISSING", "VC_BZ"});
    QCOMPARE(MsgBoxSeam::shown().size(), 1);
    QCOMPARE(MsgBoxSeam::last().text, QStringLiteral("未找到字段『VC_MISSING』"));
    QCOMPARE(fontColor(dlg.edtGqmc), 0);
    QCOMPARE(fontColor(dlg.memBz), 255);
}

void tst_BaseDialog::nullDateEmptiesThePickerUntilCheckedByHand()
{
    SampleDialog dlg;
    activate(&dlg);
    // A real date is loaded before the Null, so the picker has a day to hide and, later, to bring
    // back.
    dlg.ShowRecord(oneRow("D", ftDate, Variant::fromDate(june30())), {dlg.dtpStd}, {"D"});
    dlg.ShowRecord(oneRow("D", ftDate, Variant::null()), {dlg.dtpStd}, {"D"});
    QCOMPARE(shown(dlg.dtpStd), QStringLiteral("unchecked|"));

    QCheckBox *box = dlg.dtpStd->findChild<QCheckBox *>();
    QVERIFY(box);
    QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
    // Checking the box by hand brings back 30 June, so the date is kept while the picker shows
    // nothing. Anything that reads the picker must therefore ask for the check state first.
    QCOMPARE(shown(dlg.dtpStd), QStringLiteral("checked|2021-06-30"));
    QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
    QCOMPARE(shown(dlg.dtpStd), QStringLiteral("unchecked|"));
}

// The checks made while the dialog is up; QCOMPARE needs a void function.
static void checkReadOnlyDialog(SampleDialog *f, int groupColour, const int &switches)
{
    f->SetAllReadOnly();

    // Includes the edit inside the group box, so SetAllReadOnly has to go down into containers.
    const QList<QWidget *> data{f->cmbZT, f->cbbGqdm, f->edtGqmc, f->dtpHqrq, f->edtHqjg,
                                f->edtQv, f->dtpStd, f->memBz, f->calRq, f->edtInGroup};
    for (QWidget *w : data) {
        QCOMPARE(w->property("ReadOnly").toBool(), true);
        QCOMPARE(w->property("Color").toInt(), 16311512);
        QCOMPARE(w->property("TabStop").toBool(), false);
    }
    // The group box itself keeps the fill it had before, which the caller read in advance.
    QCOMPARE(f->grpOther->Color(), groupColour);
    QVERIFY(!f->btnQuery->isEnabled());
    // Of the two buttons on the form only the bit button is disabled; the speed button stays
    // usable.
    QVERIFY(f->sbtnPick->isEnabled());
    QCOMPARE(f->PanelHead->TabStop(), false);
    QCOMPARE(f->PanelFoot->TabStop(), false);

    // Tab from OK visits no data control.
    f->BBtnOK->setFocus();
    QCOMPARE(QApplication::focusWidget(), f->BBtnOK);
    // Twelve steps are enough to go round the few stops left in the footer more than once.
    // Composite controls hold the focus in an inner widget, which is why the check also looks at
    // ancestors.
    for (int i = 0; i < 12; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        for (QWidget *w : data)
            QVERIFY2(!(w == QApplication::focusWidget() || w->isAncestorOf(QApplication::focusWidget())),
                     qPrintable(w->objectName()));
    }

    QVERIFY(f->RadioButton1->isEnabled());
    // The click lands six pixels from the left edge, on the round mark and not on blank space to
    // the right of the caption.
    QTest::mouseClick(f->RadioButton1, Qt::LeftButton, {}, QPoint(6, f->RadioButton1->height() / 2));
    QVERIFY(f->RadioButton1->isChecked());
    QVERIFY(!f->RadioButton2->isChecked());
    // Choosing one button unchecks the other, but the callback must run once for the pair and not
    // once per button.
    QCOMPARE(switches, 1);
    QVERIFY(f->BBtnOK->isEnabled());
    QVERIFY(f->BBtnCancel->isEnabled());
    QTest::mouseClick(f->BBtnOK, Qt::LeftButton);
}

void tst_BaseDialog::setAllReadOnlyLeavesFooterUsable()
{
    SampleDialog dlg;
    int switches = 0;
    dlg.CreateVerifyPanel([&switches] { ++switches; });
    // CreateVerifyPanel leaves the panel hidden, and the radio buttons have to be visible for the
    // click later on.
    dlg.VerifyPanel->show();
    const int groupColour = dlg.grpOther->Color();

    // The handler runs while the dialog is up. The cast holds because the only dialog opened in
    // this test is the SampleDialog.
    ModalSeam::ScopedHandler seam([&](QDialog *d) {
        checkReadOnlyDialog(static_cast<SampleDialog *>(d), groupColour, switches);
        return ModalSeam::dialogResult(d);
    });
    const int result = ShowModalDialog(&dlg);
    // A failed QCOMPARE in the helper returns from the helper only, so the test has to ask for the
    // failure and stop by itself.
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(seam.calls(), 1);
    QCOMPARE(result, int(mrOk));
}

void tst_BaseDialog::setControlReadOnlyTogglesTheLook()
{
    SampleDialog dlg;
    // The list contains a label and a null entry to check that both are put up with.
    dlg.SetControlsReadOnly({dlg.edtHqjg, dlg.btnQuery, dlg.lblFar, nullptr}, true);
    QVERIFY(dlg.edtHqjg->ReadOnly());
    QCOMPARE(dlg.edtHqjg->Color(), 16311512);
    QVERIFY(!dlg.edtHqjg->TabStop());
    QVERIFY(!dlg.btnQuery->isEnabled());

    dlg.SetControlReadOnly(dlg.edtHqjg, false);
    QVERIFY(!dlg.edtHqjg->ReadOnly());
    // Switching back restores the white fill and the tab stop along with the editing.
    QCOMPARE(dlg.edtHqjg->Color(), 0xFFFFFF);
    QVERIFY(dlg.edtHqjg->TabStop());

    // Panels keep their fill.
    const int panelColour = dlg.PanelHead->Color();
    dlg.SetControlReadOnly(dlg.PanelHead, true);
    QCOMPARE(dlg.PanelHead->Color(), panelColour);
}

void tst_BaseDialog::enterMovesToTheNextControl_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<bool>("wantReturns");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("memoText");

    QTest::newRow("first field to the one below it") << "edtFirst" << true << "memo" << "";
    // With returns wanted the key belongs to the memo: the focus stays and the text gains a line.
    QTest::newRow("memo that wants returns starts a new line") << "memo" << true << "memo" << "\n";
    QTest::newRow("memo without returns moves on") << "memo" << false << "edtLast" << "";
    // After the last field the focus goes on to the footer's OK. Enter only moves there and does
    // not press it, which the visibility check after the key confirms.
    QTest::newRow("last field to the footer's OK") << "edtLast" << true << "BBtnOK" << "";
}

void tst_BaseDialog::enterMovesToTheNextControl()
{
    QFETCH(QString, from);
    QFETCH(bool, wantReturns);
    QFETCH(QString, to);
    QFETCH(QString, memoText);

    EnterDialog dlg;
    // Set before the dialog is shown, since it decides whether the memo keeps Enter for itself or
    // passes it on.
    dlg.memo->SetWantReturns(wantReturns);
    activate(&dlg);
    QCOMPARE(QApplication::activeWindow(), &dlg);
    QWidget *start = dlg.findChild<QWidget *>(from);
    start->setFocus();
    QCOMPARE(QApplication::focusWidget(), start);

    QTest::keyClick(start, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget()->objectName(), to);
    QCOMPARE(dlg.memo->toPlainText(), memoText);
    QVERIFY(dlg.isVisible());
    // 确定 reached by the keyboard is drawn with its focus frame, and
    // without it once the focus moves on.
    if (to == QLatin1String("BBtnOK")) {
        // Draws the button anew on each call and looks at one pixel in column 1 at half height,
        // where the left side of the focus frame runs.
        const auto framed = [&] {
            const QImage drawn = dlg.BBtnOK->grab().toImage();
            return drawn.pixelColor(1, drawn.height() / 2) == TBitBtn::FocusFrameColor();
        };
        QVERIFY(framed());
        dlg.BBtnCancel->setFocus();
        QVERIFY(!framed());
    }
}

void tst_BaseDialog::filtersMarkupCharactersInPlainEditsOnly_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");

    // One row per character, each typed alone, so a failure names the character that got through.
    for (const char *c : {"\"", "&", "'", "<", ">"})
        QTest::addRow("plain edit swallows %s", c) << "edtGqmc" << QString::fromLatin1(c) << "";
    QTest::newRow("plain edit keeps other characters") << "edtGqmc" << "a1-" << "a1-";
    // Only the two markup characters are dropped; the rest of the typing goes through in its
    // order.
    QTest::newRow("maker's edit derives from the plain edit") << "edtQv" << "a<b>" << "ab";
    QTest::newRow("memo is not filtered") << "memBz" << "<&>" << "<&>";
    // It refuses the text itself, whole, and says so (its Refusal).
    QTest::newRow("numeric edit decides for itself") << "edtHqjg" << "1<2" << "1<2";
}

void tst_BaseDialog::filtersMarkupCharactersInPlainEditsOnly()
{
    QFETCH(QString, control);
    QFETCH(QString, typed);
    QFETCH(QString, expected);

    SampleDialog dlg;
    activate(&dlg);
    QWidget *w = dlg.findChild<QWidget *>(control);
    w->setFocus();
    QTest::keyClicks(w, typed);
    // The memo is not a line edit and needs its own accessor. The other controls in the table all
    // derive from QLineEdit, which makes the static cast valid.
    QString text = qobject_cast<TMemo *>(w) ? static_cast<TMemo *>(w)->toPlainText()
                                               : static_cast<QLineEdit *>(w)->text();
    QCOMPARE(text, expected);

    // The key handler itself leaves the numeric edit's and the memo's keys alone.
    QChar key(u'<');
    // The handler takes the character by reference and swallows it by setting it to null, so the
    // test can read the decision from the variable.
    dlg.FormKeyPress(w, key);
    // The cast to TEdit succeeds for the plain edit and for the edit derived from it, and fails
    // for the numeric edit and the memo: just the split the handler has to make.
    QCOMPARE(key.isNull(), qobject_cast<TEdit *>(w) != nullptr);
}

// A character the dialog swallows is not dropped without a word: the tip
// under the edit names it.
void tst_BaseDialog::aSwallowedCharacterIsNamedInATip_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::addColumn<QString>("tip");
    QTest::newRow("ampersand") << "a&b" << "ab" << "不能输入 &";
    // Three characters are refused in turn, and the tip names the latest, the apostrophe.
    QTest::newRow("the last of several") << "<x>'" << "x" << "不能输入 '";
    QTest::newRow("quote") << "\"" << "" << "不能输入 \"";
    QTest::newRow("nothing swallowed") << "abc" << "abc" << "";
}

void tst_BaseDialog::aSwallowedCharacterIsNamedInATip()
{
    QFETCH(QString, typed);
    QFETCH(QString, tip);

    SampleDialog dlg;
    activate(&dlg);
    // Tool tips are shared by the whole application, so one left by an earlier row has to go
    // before typing starts.
    QToolTip::hideText();
    dlg.edtGqmc->setFocus();
    QTest::keyClicks(dlg.edtGqmc, typed);
    // QTEST fetches the "kept" column itself, which is why there is no QFETCH for it above.
    QTEST(dlg.edtGqmc->text(), "kept");
    QCOMPARE(dlg.LastRefusal(), tip);
    // The text counts only while a tip is showing; for the row without a refusal both sides are
    // empty.
    QCOMPARE(QToolTip::isVisible() ? QToolTip::text() : QString(), tip);
}

// OK refuses a box whose text is no value of it before the dialog's own
// check runs, in the box's own words under its caption, and focuses it;
// Enter there does not move on.
void tst_BaseDialog::okRefusesABoxThatRefusesItsText_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::newRow("a letter in a price") << "edtHqjg" << "12a" << "行情价格只能输入数字";
    // Nine decimals against the eight the edit was given in SampleDialog. The limit also appears
    // in the message.
    QTest::newRow("decimals past the box's") << "edtHqjg" << "1.123456789" << "行情价格最多8位小数";
    QTest::newRow("a day that does not exist") << "dtpHqrq" << "20250230" << "行情日期格式不正确";
    QTest::newRow("a date not finished, no date") << "dtpHqrq" << "2025-1-520" << "行情日期格式不正确";
    QTest::newRow("a standard date") << "dtpStd" << "20251301" << "到期日期格式不正确";
    // An empty message marks the good case: Enter moves on, OK closes the dialog and no box is
    // shown.
    QTest::newRow("a value: OK goes on") << "edtHqjg" << "12.5" << "";
}

void tst_BaseDialog::okRefusesABoxThatRefusesItsText()
{
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(QString, message);

    SampleDialog dlg;
    activate(&dlg);
    QWidget *w = dlg.findChild<QWidget *>(box);
    // Coming in by Tab selects a line edit's text, so the typing replaces what is there instead of
    // being added to it.
    w->setFocus(Qt::TabFocusReason);
    // A date box keeps its text in an inner line edit, so the selection is made there explicitly.
    if (auto *date = qobject_cast<TDateBox *>(w))
        date->findChild<QLineEdit *>()->selectAll();
    QTest::keyClicks(w, typed);
    QTest::keyClick(w, Qt::Key_Return);
    // Enter has to leave the focus in the box exactly when its text is refused.
    QCOMPARE(QApplication::focusWidget() == w, !message.isEmpty());

    bool closed = false;
    // The dialog is shown without a modal run here, so the finished signal is what tells whether
    // OK closed it.
    connect(&dlg, &QDialog::finished, this, [&] { closed = true; });
    dlg.BBtnOK->click();
    QCOMPARE(closed, message.isEmpty());
    QCOMPARE(MsgBoxSeam::shown().isEmpty() ? QString() : MsgBoxSeam::last().text, message);
    if (message.isEmpty())
        return;
    // A refused input uses flags 48, unlike the 16 of a missing field.
    QCOMPARE(MsgBoxSeam::last().flags, 48);
    QCOMPARE(QApplication::focusWidget(), w);
    QString found;
    // RefusedInput can be asked again without pressing OK. It returns the box and hands the
    // message back through its argument, matching what the message box showed.
    QCOMPARE(dlg.RefusedInput(found), w);
    QCOMPARE(found, message);
}

void tst_BaseDialog::opensWithTheFocusOnTheFirstEditableControl_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("focused");
    QTest::newRow("new: the first control") << "add" << "cmbZT";
    QTest::newRow("edit: the first control that is not a read-only key") << "edit" << "edtGqmc";
    QTest::newRow("view: the close button the dialog chose") << "view" << "BBtnCancel";
}

void tst_BaseDialog::opensWithTheFocusOnTheFirstEditableControl()
{
    QFETCH(QString, mode);
    QFETCH(QString, focused);

    SampleDialog dlg;
    if (mode == QLatin1String("edit")) {
        // The keys (the calendar stands beside the book, so it comes next in tab order).
        dlg.SetControlsReadOnly({dlg.cmbZT, dlg.calRq, dlg.cbbGqdm}, true);
    } else if (mode == QLatin1String("view")) {
        // Follows the order a viewing dialog would use: lock the controls, hide OK, then choose
        // the button to focus. That choice has to survive the opening.
        dlg.SetAllReadOnly();
        dlg.BBtnOK->hide();
        dlg.BBtnCancel->setFocus();
    }
    // Filled inside the handler and compared afterwards: QCOMPARE returns without a value, which a
    // handler that must return an int cannot do.
    QString seen;
    ModalSeam::ScopedHandler seam([&](QDialog *d) {
        QWidget *w = d->focusWidget();
        // The book selector's focus sits on its inner combo box.
        while (w && w->objectName().isEmpty())
            w = w->parentWidget();
        seen = w ? w->objectName() : QString();
        // Typing goes to that control; Enter there never presses OK.
        QTest::keyClick(d->focusWidget(), Qt::Key_Return);
        return ModalSeam::dialogResult(d);
    });
    // In view mode Enter lands on the focused Cancel and gives mrCancel. In the other modes it
    // goes to a data control and the result stays mrNone.
    QCOMPARE(ShowModalDialog(&dlg), mode == QLatin1String("view") ? int(mrCancel) : int(mrNone));
    QCOMPARE(seen, focused);
}

void tst_BaseDialog::modalSeamDrivesTheDialog_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("inputValid");
    QTest::addColumn<int>("result");

    QTest::newRow("OK with valid input") << "ok" << true << int(mrOk);
    // The refused OK must leave the dialog open, which shows as mrNone.
    QTest::newRow("OK with invalid input stays open") << "ok" << false << int(mrNone);
    QTest::newRow("Cancel") << "cancel" << true << int(mrCancel);
    QTest::newRow("Esc presses Cancel") << "esc" << true << int(mrCancel);
    QTest::newRow("Enter on the focused OK presses it") << "enter" << true << int(mrOk);
}

void tst_BaseDialog::modalSeamDrivesTheDialog()
{
    QFETCH(QString, action);
    QFETCH(bool, inputValid);
    QFETCH(int, result);

    CheckingDialog dlg;
    dlg.inputValid = inputValid;
    auto *edit = new TEdit(&dlg);
    edit->setGeometry(137, 64, 177, 21);
    // CheckingDialog does not call FormCreate itself, so the test does so once the edit is in
    // place.
    dlg.FormCreate(&dlg);

    bool stillOpen = false;
    ModalSeam::ScopedHandler seam([&](QDialog *d) {
        auto *f = static_cast<TBaseDialogForm *>(d);
        // Lets the dialog finish showing before clicks and keys are sent to it.
        QApplication::processEvents();
        if (action == QLatin1String("ok")) {
            QTest::mouseClick(f->BBtnOK, Qt::LeftButton);
        } else if (action == QLatin1String("cancel")) {
            QTest::mouseClick(f->BBtnCancel, Qt::LeftButton);
        } else if (action == QLatin1String("esc")) {
            // Esc is sent to the edit, not to a button, to check that it reaches Cancel from a
            // data control.
            edit->setFocus();
            QTest::keyClick(edit, Qt::Key_Escape);
        } else {
            f->BBtnOK->setFocus();
            QTest::keyClick(f->BBtnOK, Qt::Key_Return);
        }
        // Read before the handler returns, because the dialog is hidden after ShowModalDialog in
        // each of these cases, even when OK was refused.
        stillOpen = d->isVisible();
        return ModalSeam::dialogResult(d);
    });
    QCOMPARE(ShowModalDialog(&dlg), result);
    // mrNone is the only result that goes with an open dialog; the others mean that a button has
    // closed it.
    QCOMPARE(stillOpen, result == mrNone);
    QVERIFY(!dlg.isVisible());
}

QTEST_MAIN(tst_BaseDialog)
// A row dialog opened right after a message box closed finds no active
// window: it still opens over the modal window it was opened from, not in
// the middle of the screen.
void tst_BaseDialog::opensOverTheModalWindowBeneathWhenNoWindowIsActive()
{
    QDialog beneath;
    beneath.setWindowModality(Qt::ApplicationModal);
    beneath.setGeometry(30, 40, 500, 420);
    beneath.show();
    QApplication::processEvents();
    // Brings about the state in question: no active window, while the modal one is still up, as
    // the next check confirms.
    QApplication::setActiveWindow(nullptr);
    QCOMPARE(QApplication::activeModalWidget(), &beneath);

    TBaseDialogForm dlg;
    dlg.FormCreate(&dlg);
    dlg.show();
    QApplication::processEvents();
    // Compares the centres of the frames, so a title bar counts for both windows. The lower
    // window's own centre lies near (279, 249).
    const QPoint offset = dlg.frameGeometry().center() - beneath.frameGeometry().center();
    // The horizontal and vertical offsets may add up to at most 4 pixels, which leaves room for
    // halving odd sizes.
    QVERIFY2(offset.manhattanLength() <= 4, qPrintable(QStringLiteral("off by %1,%2").arg(offset.x()).arg(offset.y())));
}

#include "tst_basedialog.moc"
