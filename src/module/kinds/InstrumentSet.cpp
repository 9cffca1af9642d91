#include "InstrumentSet.h"

#include "HySet.h"

#include <controls/combobook.h>
#include <kit/cellspelling.h>
#include <controls/comboboxvalue.h>
#include <controls/currencyedit.h>
#include <controls/datetimepicker.h>
#include <controls/qvcontrols.h>
#include <hostintf/dllinterface.h>
#include <hostintf/xmloperator.h>
#include <services/pubutils.h>
#include <values/format.h>
#include <workbook/workbook.h>

#include <algorithm>

namespace {

const QString kCountParams = QStringLiteral("<Param bh=\"%s\" />");
const QString kNewCodeParams = QStringLiteral("<Param Verify=\"%d\" ztbh=\"%s\" />");
const QString kCheckCodeParams = QStringLiteral("<Param Verify=\"%d\" vc_ywdm=\"%s\" l_ztbh=\"%s\" />");

} // namespace

TInstrumentSet::TInstrumentSet(const TCategoryDialogDecl &decl, const TInstrumentKind &kind, QWidget *parent)
    : TCategoryDialog(decl, parent)
    , m_kind(kind)
{
}

TInstrumentSet::~TInstrumentSet() = default;

void TInstrumentSet::SetupSharedControls()
{
    cmbZT->SetBookType(QStringLiteral("用户账套"));
    cmbZT->SetMultiSelect(false);
    cmbZT->SetShowEditButton(true);
    edtGqdm->setMaxLength(20);
    edtGqmc->setMaxLength(100);
    edtMz->SetDisplayFormat(QStringLiteral(",0.########;-,0.########"));
    edtMz->setMaxLength(24);
    cbbBz->SetStyle(csDropDownList);
    cbbBz->setMaxVisibleItems(16);
    dtpFxsj->SetKind(dtkDate);
    edtFxf->setMaxLength(60);
    edtywdm->setMaxLength(6);
    cbbJsbz->SetStyle(csDropDownList);
    cbbJsbz->AddItemValue(QStringLiteral("不计提"), QStringLiteral("0"));
    cbbJsbz->AddItemValue(QStringLiteral("计提"), QStringLiteral("1"));
    cbbJsbz->setCurrentIndex(0);
    cbbJsbz->OnChange = [this](QObject *sender) { cbbJsbzChange(sender); };
    edtJsbl->SetDisplayFormat(QStringLiteral(",0.########;-,0.########"));
    edtJsbl->SetFormatOnEditing(true);
    edtJsbl->SetMaxValue(9999);
}

void TInstrumentSet::FormCreate(QObject *Sender)
{
    TCategoryDialog::FormCreate(Sender);
    ContractSwitch = ReadSysParam(0, m_kind.LayoutParam, QString());
    if (!OwnBusinessCode()) {
        for (QWidget *w : std::initializer_list<QWidget *>{Label8, Label10, Label11, edtywdm, cbbJsbz, edtJsbl})
            w->hide();
        SetClientSize(width(), height() - m_kind.Shrink);
    } else {
        // The rate opens only with 计提.
        SetControlReadOnly(edtJsbl, true);
    }
    LoadItems(cbbBz, QStringLiteral("Get_Hqbzxx"), QString());
    if (cbbBz->count() > 0)
        cbbBz->setCurrentIndex(0);
}

QList<QWidget *> TInstrumentSet::KeyControls() const
{
    return {cmbZT, edtGqdm, edtywdm};
}

QList<TRecordPair> TInstrumentSet::AccrualPairs() const
{
    if (!OwnBusinessCode())
        return {};
    return {{"vc_kmxfbm", edtywdm}, {"l_jtbz", cbbJsbz}, {"en_jtbl", edtJsbl}};
}

void TInstrumentSet::ProposeBusinessCode()
{
    // An imported row in the contracts layout never keeps the code: its add
    // stores none, so no row asks the store to look for one.
    if (Importing() && !OwnBusinessCode())
        return;
    if ((DialogMode == dmAdd || DialogMode == dmCopy) && !cmbZT->GetCodes().isEmpty())
        ::ProposeBusinessCode(FormatParam(kNewCodeParams, {VerifyFlag, cmbZT->GetCodes()}), windowTitle(), edtywdm);
}

void TInstrumentSet::cmbZTChange(QObject *)
{
    ProposeBusinessCode();
}

void TInstrumentSet::showEvent(QShowEvent *event)
{
    ProposeBusinessCode();
    TCategoryDialog::showEvent(event);
}

void TInstrumentSet::cbbJsbzChange(QObject *)
{
    FollowAccrualFlag(this, cbbJsbz, edtJsbl, DialogMode == dmViewOrVerify);
}

void TInstrumentSet::LoadRecord(Recordset *rs)
{
    TCategoryDialog::LoadRecord(rs);
    if (OwnBusinessCode())
        cbbJsbzChange(cbbJsbz);
    if (DialogMode == dmCopy)
        ProposeBusinessCode();
    if (DialogMode == dmEdit) {
        // The currency of an instrument with contracts cannot change; the
        // count is the method's return value.
        Variant result;
        QString error;
        if (BussinessMethod(m_kind.CountMethod, FormatParam(kCountParams, {RecordKey}), result, error) > 0)
            SetControlReadOnly(cbbBz, true);
    }
}

TCategoryDialog::InputProblem TInstrumentSet::BusinessCodeInput() const
{
    if (!OwnBusinessCode())
        return {};
    const QString problem = BusinessCodeProblem(edtywdm->text().trimmed());
    if (!problem.isEmpty())
        return {edtywdm, problem};
    return {};
}

bool TInstrumentSet::ConfirmEntry()
{
    return !edtywdm->isVisibleTo(this)
        || BusinessCodeFree(FormatParam(kCheckCodeParams, {VerifyFlag, edtywdm->text().trimmed(), cmbZT->GetCodes()}),
                            windowTitle(), edtywdm);
}

// An empty or unknown caption leaves the box empty: one dialog reads every
// row of an import, and the row before's choice must not stand for a cell
// that names none.
bool TInstrumentSet::SelectCaption(TqvComboBoxValue *box, const QString &caption)
{
    const int index = ChoiceIndex(box->captions(), caption);
    box->setCurrentIndex(index);
    return index >= 0;
}

bool TInstrumentSet::ReadBook(QStringList &Errors, const Workbook &Sheet, int Row)
{
    // Every row runs the book change: each gets the business code proposed
    // after the rows before it went in.
    const QString book = Sheet.cells(Row, 1);
    SelectBook(book);
    if (cmbZT->GetCodes() != book && !book.isEmpty())
        return RowProblem(Errors, Row, Format(QStringLiteral("账套代码%s不存在或没有权限"), {book}));
    return true;
}

bool TInstrumentSet::ReadAccrual(QStringList &Errors, const Workbook &Sheet, int Row, int flagColumn, int rateColumn)
{
    if (!OwnBusinessCode())
        return true;
    // The flag the dialog always has; 不计提 keeps no rate, as its box
    // shows it (0) once the flag is chosen.
    const QString flag = Sheet.cells(Row, flagColumn);
    if (flag.trimmed().isEmpty())
        return RowProblem(Errors, Row, QStringLiteral("计提标志不能为空"));
    if (!SelectCaption(cbbJsbz, flag))
        return RowProblem(Errors, Row, Format(QStringLiteral("没有计提标志%s对应的信息"), {flag}));
    double rate = 0;
    if (!TryStrToFloat(Sheet.cells(Row, rateColumn), rate))
        return RowProblem(Errors, Row, QStringLiteral("[计提比例%]不可为空"));
    if (!CellNumber(Errors, Row, Sheet.cells(Row, rateColumn), QStringLiteral("[计提比例%]"), edtJsbl))
        return false;
    cbbJsbzChange(cbbJsbz);
    return true;
}
