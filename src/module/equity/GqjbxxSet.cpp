/*
 * Builds the dialog for one equity: the constructor declares the host methods and lays out the
 * controls, FormCreate fills the industry list, and CheckInput names the first field that blocks
 * the entry. The three Params methods turn the dialog's state into request text by filling the
 * templates by position. ReadRow fills the same controls from a spreadsheet row and ends with the
 * same CheckInput, so an imported equity meets the rules of a typed one.
 */
#include "GqjbxxSet.h"

#include <controls/combobook.h>
#include <controls/comboboxvalue.h>
#include <controls/currencyedit.h>
#include <controls/datetimepicker.h>
#include <controls/qvcontrols.h>
#include <hostintf/dllinterface.h>
#include <hostintf/msgbox.h>
#include <hostintf/xmloperator.h>
#include <services/pubutils.h>
#include <values/datetime.h>
#include <values/format.h>
#include <workbook/workbook.h>

namespace {

// The host's request templates, sent exactly as written (spacing included).
const QString kViewParams = QStringLiteral("<Param bh=\"%s\" FBZQGQDMQFHY=\"%s\"/>");
// Values go in by position: nine shared ones from ztbh to Verify, then the switch, then the
// business code, accrual flag and rate, 13 in all. A placeholder added or moved here needs the
// same change in EntryParams.
const QString kAddParams = QStringLiteral(
    "<param ztbh = \"%s\" Gqdm=\"%s\" Gqmc=\"%s\" bz=\"%s\" Fxsj=\"%s\" Fxf=\"%s\" Fxfhy = \"%s\" Mz=\"%s\" Verify = \"%d\""
    " FBZQGQDMQFHY=\"%s\" vc_kmxfbm=\"%s\" l_jtbz=\"%s\" en_jtbl=\"%s\" />");
// Takes 15 values: the record number in front of the shared nine, and xgbz between Verify and the
// switch.
const QString kEditParams = QStringLiteral(
    "<param  bh=\"%d\" ztbh = \"%s\" Gqdm=\"%s\" Gqmc=\"%s\" bz=\"%s\" Fxsj=\"%s\" Fxf=\"%s\" Fxfhy = \"%s\" Mz=\"%s\""
    " Verify = \"%d\" xgbz = \"%d\" FBZQGQDMQFHY=\"%s\" vc_kmxfbm=\"%s\" l_jtbz=\"%s\" en_jtbl=\"%s\" />");
const QString kVerifyParams = QStringLiteral("<Params bh=\"%d\" xgbz=\"%d\" FBZQGQDMQFHY=\"%s\"/>");

TCategoryDialogDecl decl()
{
    TCategoryDialogDecl d;
    d.BusinessName = QStringLiteral("股权基本信息");
    d.Compare = TCompareStyle::ByRowOrder;
    d.BookGroups = true;
    d.ImportBookGroups = true;
    d.NumberField = QStringLiteral("l_bh");
    d.ViewMethod = QStringLiteral("Gqjbxx_View");
    d.AddMethod = QStringLiteral("Gqjbxx_Add");
    d.EditMethod = QStringLiteral("Gqjbxx_Edit");
    d.VerifyMethod = QStringLiteral("Gqjbxx_Verify");
    return d;
}

} // namespace

// The 64 is the height of the two bottom rows, 32 px each (y 192 and 224), which contracts mode
// does without.
TGqjbxxSet::TGqjbxxSet(QWidget *parent)
    : TInstrumentSet(decl(), {QStringLiteral("FBZQGQDMQFHY"), QStringLiteral("getGqhyCount"), 64}, parent)
{
    setObjectName(QStringLiteral("GqjbxxSet"));
    SetClientSize(632, 299);

    //         kind                              name        caption            x    y   width
    Label12  = Place<TLabel>            ("Label12",  "账套＊",           16,  64,   0);
    cmbZT    = Place<TqvComboBook>      ("cmbZT",    "",                104,  64, 200);
    Label1   = Place<TLabel>            ("Label1",   "股权市场代码＊",  328,  64,   0);
    edtGqdm  = Place<TEdit>             ("edtGqdm",  "",                416,  64, 200);
    Label2   = Place<TLabel>            ("Label2",   "股权市场名称＊",   16,  96,   0);
    edtGqmc  = Place<TEdit>             ("edtGqmc",  "",                104,  96, 200);
    Label7   = Place<TLabel>            ("Label7",   "每份面值＊",      328,  96,   0);
    edtMz    = Place<TCurrencyEdit>     ("edtMz",    "",                416,  96, 200);
    Label3   = Place<TLabel>            ("Label3",   "币种＊",           16, 128,   0);
    cbbBz    = Place<TqvComboBoxValue>  ("cbbBz",    "",                104, 128, 200);
    Label4   = Place<TLabel>            ("Label4",   "发行日期",        328, 128,   0);
    dtpFxsj  = Place<TqvfDateTimePicker>("dtpFxsj",  "",                416, 128, 200);
    Label5   = Place<TLabel>            ("Label5",   "发行方",           16, 160,   0);
    edtFxf   = Place<TEdit>             ("edtFxf",   "",                104, 160, 200);
    Label6   = Place<TLabel>            ("Label6",   "发行方行业",      328, 160,   0);
    cbbFxfhy = Place<TqvComboBoxValue>  ("cbbFxfhy", "",                416, 160, 200);
    Label8   = Place<TLabel>            ("Label8",   "业务代码",         16, 192,   0);
    edtywdm  = Place<TQvEdit>           ("edtywdm",  "",                104, 192, 200);
    Label10  = Place<TLabel>            ("Label10",  "计提标志",        328, 192,   0);
    cbbJsbz  = Place<TqvComboBoxValue>  ("cbbJsbz",  "",                416, 192, 200);
    Label11  = Place<TLabel>            ("Label11",  "计提比例(%)",      16, 224,   0);
    edtJsbl  = Place<TCurrencyEdit>     ("edtJsbl",  "",                104, 224, 200);

    SetupSharedControls();
    cbbFxfhy->SetStyle(csDropDownList);
}

TGqjbxxSet::~TGqjbxxSet() = default;

void TGqjbxxSet::FormCreate(QObject *Sender)
{
    TInstrumentSet::FormCreate(Sender);
    // The industry may stay empty: an empty entry heads its list.
    LoadItems(cbbFxfhy, QStringLiteral("Get_Hqfxfhyxx"), QString());
    // AddItemValue appends, so an empty first entry means rebuilding the list: the loaded items
    // are copied out before clearItems and put back after the blank. Codes A, B become blank, A,
    // B.
    const QStringList captions = cbbFxfhy->captions();
    const QStringList codes = cbbFxfhy->codes();
    const TNotifyEvent handler = cbbFxfhy->changeHandler();
    // The change handler is detached while the list is rebuilt, so that it does not react to the
    // half-filled box, and is put back at the end.
    cbbFxfhy->setChangeHandler(nullptr);
    cbbFxfhy->clearItems();
    cbbFxfhy->AddItemValue(QString(), QString());
    for (qsizetype i = 0; i < codes.size(); ++i)
        cbbFxfhy->AddItemValue(captions.at(i), codes.at(i));
    cbbFxfhy->setChangeHandler(handler);
}

// Ties each record field to the control that holds it. A new field needs its pair here as well as
// a place in the request templates; the accrual fields come from AccrualPairs.
QList<TRecordPair> TGqjbxxSet::RecordPairs() const
{
    return QList<TRecordPair>{{"vc_zqdm", edtGqdm}, {"vc_zqjc", edtGqmc}, {"VC_FXJG", edtFxf}, {"EN_MGMZ", edtMz},
                              {"vc_jsbz", cbbBz},   {"vc_sshy", cbbFxfhy}, {"d_fxrq", dtpFxsj}}
        + AccrualPairs();
}

QList<TqvfDateTimePicker *> TGqjbxxSet::WorkingDateControls() const
{
    return {dtpFxsj};
}

// Checks run in this order and the first failure is returned with its control; BusinessCodeInput
// has the last word. Issue date, issuer and industry are not checked here.
TCategoryDialog::InputProblem TGqjbxxSet::CheckInput() const
{
    if (cmbZT->GetCodes().isEmpty())
        return {cmbZT, QStringLiteral("账套不能为空")};
    if (edtGqdm->text().isEmpty())
        return {edtGqdm, QStringLiteral("股权代码不能为空")};
    if (edtGqmc->text().isEmpty())
        return {edtGqmc, QStringLiteral("股权名称不能为空")};
    // Zero is refused as well as a negative value; 0.01 passes.
    if (!(edtMz->Value() > 0))
        return {edtMz, QStringLiteral("每份面值必须大于0")};
    if (cbbBz->GetValue().isEmpty())
        return {cbbBz, QStringLiteral("币种不能为空")};
    return BusinessCodeInput();
}

// The view request fills bh from RecordKey as text (%s), while edit and verify send RecordNo as a
// number (%d).
QString TGqjbxxSet::ViewParams() const
{
    return FormatParam(kViewParams, {RecordKey, ContractSwitch});
}

QString TGqjbxxSet::EntryParams() const
{
    // The order is that of the placeholders from ztbh to Verify, which both entry templates have
    // in common.
    const QVector<Variant> shared{cmbZT->GetCodes(), edtGqdm->text(), edtGqmc->text(), cbbBz->GetValue(),
                                  qvDateToStr(dtpFxsj->GetDate()), edtFxf->text().trimmed(), cbbFxfhy->GetValue(),
                                  edtMz->Number(), VerifyFlag};
    const QVector<Variant> tail{edtywdm->text().trimmed(), cbbJsbz->GetValue(), edtJsbl->PercentFraction()};
    // Only dmEdit sends a record number and xgbz. Every other mode takes the add template, so a
    // copied equity goes out as a new one.
    if (DialogMode == dmEdit)
        return FormatParam(kEditParams, QVector<Variant>{RecordNo} + shared + QVector<Variant>{RecordXgbz, ContractSwitch} + tail);
    return FormatParam(kAddParams, shared + QVector<Variant>{ContractSwitch} + tail);
}

QString TGqjbxxSet::VerifyParams() const
{
    return FormatParam(kVerifyParams, {RecordNo, RecordXgbz, ContractSwitch});
}

// Reads the row left to right and stops at the first problem, so the controls may be left partly
// filled when it returns false. Column numbers match the field numbers in the list's import
// instructions.
bool TGqjbxxSet::ReadRow(QStringList &Errors, const Workbook &Sheet, int Row)
{
    if (!ReadBook(Errors, Sheet, Row))
        return false;
    if (!CellText(Errors, Row, Sheet.cells(Row, 2), QStringLiteral("股权市场代码"), edtGqdm)
        || !CellText(Errors, Row, Sheet.cells(Row, 3), QStringLiteral("股权市场名称"), edtGqmc))
        return false;
    const QString currency = Sheet.cells(Row, 4);
    // Only a caption that is given but unknown is reported here; a currency box left empty is
    // refused by CheckInput below.
    if (!SelectCaption(cbbBz, currency) && !currency.isEmpty())
        return RowProblem(Errors, Row, Format(QStringLiteral("没有币种%s对应的币种信息"), {currency}));
    const QString industry = Sheet.cells(Row, 5);
    // An empty industry is accepted, as in the dialog; a caption missing from the list fails the
    // row.
    if (!SelectCaption(cbbFxfhy, industry) && !industry.isEmpty())
        return RowProblem(Errors, Row, Format(QStringLiteral("没有发行方行业%s对应的信息"), {industry}));
    if (!CellNumber(Errors, Row, Sheet.cells(Row, 6), QStringLiteral("每份面值"), edtMz))
        return false;
    if (!CellText(Errors, Row, Sheet.cells(Row, 7), QStringLiteral("发行方"), edtFxf))
        return false;
    // The date is read into a local first, so a bad cell leaves the picker untouched.
    TDateTime issued = 0;
    if (!CellDate(Errors, Row, Sheet.cells(Row, 8), QStringLiteral("发行日期"), issued, GetWorkingDate()))
        return false;
    dtpFxsj->SetDate(issued);
    // Columns 9 and 10 hold the accrual flag and rate.
    if (!ReadAccrual(Errors, Sheet, Row, 9, 10))
        return false;
    // Comes last because it judges the filled controls. An empty message means no problem; the
    // control it names is not needed for a row.
    const InputProblem check = CheckInput();
    if (!check.message.isEmpty())
        return RowProblem(Errors, Row, check.message);
    return true;
}
