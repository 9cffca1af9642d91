/*
 * Builds the contract dialog and the helpers for business codes and the accrual rate, which take
 * their dialog, box and parameters as arguments. Adding goes through PrepareAdd, which fetches the
 * instrument's currency and book from the host; opening goes through LoadRecord, which takes them
 * from the record. Both set BookNo before applyAccrualSetting reads that book's setting. Glbh has
 * to be set before the dialog runs, because the parent, code and entry requests all send it.
 */
#include "HySet.h"

#include <controls/comboboxvalue.h>
#include <controls/currencyedit.h>
#include <controls/qvcontrols.h>
#include <hostintf/dllinterface.h>
#include <hostintf/msgbox.h>
#include <hostintf/xmloperator.h>
#include <services/pubutils.h>
#include <values/format.h>

namespace {

// The host's request templates, sent exactly as written.
const QString kViewParams = QStringLiteral("<Param bh=\"%s\" />");
const QString kVerifyParams = QStringLiteral("<Params bh=\"%d\"/>");
const QString kNewCodeParams = QStringLiteral("<Param Verify=\"%d\" glbh=\"%d\" />");
const QString kCheckCodeParams = QStringLiteral("<Param Verify=\"%d\" vc_ywdm=\"%s\" glbh=\"%d\" />");

// The four method names are the prefix plus a suffix: "Gqhy" gives Gqhy_View, Gqhy_Add, Gqhy_Edit
// and Gqhy_Verify.
TCategoryDialogDecl declOf(const THyKind &kind)
{
    TCategoryDialogDecl d;
    d.BusinessName = kind.BusinessName();
    d.Compare = TCompareStyle::ByRowOrder;
    d.NumberField = QStringLiteral("l_bh");
    d.ViewMethod = kind.Methods + QStringLiteral("_View");
    d.AddMethod = kind.Methods + QStringLiteral("_Add");
    d.EditMethod = kind.Methods + QStringLiteral("_Edit");
    d.VerifyMethod = kind.Methods + QStringLiteral("_Verify");
    d.VerifiedRowWithoutWorkflow = true;
    return d;
}

} // namespace

// The length is checked before the characters: "AB12" gets the length message, "AB-123" has six
// characters and gets the other one. Nothing is trimmed here, so callers pass the text already
// trimmed.
QString BusinessCodeProblem(const QString &code)
{
    if (code.size() != 6)
        return QStringLiteral("业务代码必须是六位字母或数字");
    // isLetterOrNumber alone would also accept Chinese characters and full-width digits; the limit
    // of 128 keeps the code to ASCII.
    for (const QChar ch : code)
        if (!(ch.unicode() < 128 && ch.isLetterOrNumber()))
            return QStringLiteral("业务代码只能输入字母或数字");
    return {};
}

bool BusinessCodeFree(const QString &params, const QString &caption, QWidget *box)
{
    Variant result;
    if (!CallOrReport(QStringLiteral("checkWssgqYwdm"), params, result, caption, MB_ICONSTOP)) {
        box->setFocus();
        return false;
    }
    const RecordsetPtr rs = XmlToRecordSet(result.toString());
    // Starts as taken, so an answer that cannot be read or has no rows never passes for a free
    // code. Only a Count of exactly "0" in the first row does.
    bool free = false;
    if (rs && rs->recordCount() > 0) {
        rs->moveFirst();
        free = rs->value(QStringLiteral("Count")).toString() == QLatin1String("0");
    }
    if (!free) {
        qvMsgBox(QStringLiteral("业务代码已经存在！"), caption, MB_ICONWARNING);
        box->setFocus();
    }
    return free;
}

void FollowAccrualFlag(TBaseDialogForm *dialog, TqvComboBoxValue *flag, TCurrencyEdit *rate, bool viewing)
{
    // Only the value "0" locks the rate; any other value, an empty one included, leaves it open
    // unless the dialog is viewing.
    if (flag->GetValue() != QLatin1String("0")) {
        dialog->SetControlReadOnly(rate, viewing);
    } else {
        // The old rate is not kept: with 5 entered, switching the flag to "0" and back to "1"
        // reopens the box at 0.
        rate->SetValue(0);
        dialog->SetControlReadOnly(rate, true);
    }
}

void ProposeBusinessCode(const QString &params, const QString &caption, TEdit *box)
{
    Variant result;
    if (!CallOrReport(QStringLiteral("Get_ywdm"), params, result, caption, MB_ICONSTOP))
        return;
    const RecordsetPtr rs = XmlToRecordSet(result.toString());
    // An answer without rows is passed over without a message, and the box keeps its text.
    if (rs && rs->recordCount() > 0) {
        rs->moveFirst();
        box->setText(rs->value(QStringLiteral("ywdm")).toString());
    }
}

THySet::THySet(const THyKind &kind, QWidget *parent)
    : TCategoryDialog(declOf(kind), parent)
    , m_kind(kind)
{
    setObjectName(kind.DialogName);
    SetClientSize(375, 297);

    //        kind                            name       caption          x    y   width
    Label1  = Place<TLabel>           ("Label1",  "合约代码＊",     52,  63,   0);
    edtHydm = Place<TEdit>            ("edtHydm", "",              124,  63, 177);
    Label2  = Place<TLabel>           ("Label2",  "合约名称＊",     52,  94,   0);
    edtHymc = Place<TEdit>            ("edtHymc", "",              124,  94, 177);
    Label4  = Place<TLabel>           ("Label4",  "业务代码",       52, 125,   0);
    edtywdm = Place<TEdit>            ("edtywdm", "",              124, 125, 177);
    Label3  = Place<TLabel>           ("Label3",  "币种＊",         52, 157,   0);
    cbbBz   = Place<TqvComboBoxValue> ("cbbBz",   "",              124, 157, 177);
    Label10 = Place<TLabel>           ("Label10", "计提标志",       52, 188,   0);
    cbbJsbz = Place<TqvComboBoxValue> ("cbbJsbz", "",              124, 188, 177);
    Label11 = Place<TLabel>           ("Label11", "计提比例(%)",    52, 219,   0);
    edtJsbl = Place<TCurrencyEdit>    ("edtJsbl", "",              124, 219, 177);

    edtHydm->setMaxLength(20);
    edtHymc->setMaxLength(100);
    edtywdm->setMaxLength(6);
    cbbBz->SetStyle(csDropDownList);
    cbbBz->setMaxVisibleItems(16);
    cbbBz->setToolTip(QStringLiteral("币种"));
    cbbJsbz->SetStyle(csDropDownList);
    cbbJsbz->setToolTip(QStringLiteral("计税标志"));
    // CheckInput does not look at the flag; its values "0" and "1" are what FollowAccrualFlag
    // tests and EntryParams sends.
    cbbJsbz->AddItemValue(QStringLiteral("不计提"), QStringLiteral("0"));
    cbbJsbz->AddItemValue(QStringLiteral("计提"), QStringLiteral("1"));
    cbbJsbz->setCurrentIndex(0);
    // Assigned after the first item is selected, so that selection does not run the handler while
    // the dialog is still being built.
    cbbJsbz->OnChange = [this](QObject *sender) { cbbJsbzChange(sender); };
    edtJsbl->setToolTip(QStringLiteral("计税比例"));
    // Up to eight decimals, without trailing zeros: 12.5 shows as 12.5 and 1234.5 as 1,234.5.
    edtJsbl->SetDisplayFormat(QStringLiteral(",0.########;-,0.########"));
    edtJsbl->SetFormatOnEditing(true);
    edtJsbl->SetMaxValue(9999);

    // The footer is narrow: the comparison panel left of OK, its captions a
    // point smaller so that both fit.
    CreateVerifyPanel([this] { RadioButtonClick(); }, 8, 196);
    for (QWidget *radio : {static_cast<QWidget *>(RadioButton1), static_cast<QWidget *>(RadioButton2)}) {
        QFont font = radio->font();
        font.setPointSizeF(font.pointSizeF() - 1);
        radio->setFont(font);
    }
}

THySet::~THySet() = default;

void THySet::FormCreate(QObject *Sender)
{
    TCategoryDialog::FormCreate(Sender);
    // Stays 0 until PrepareAdd or LoadRecord finds the book.
    BookNo = 0;
    // Loaded here so that the currency set later by value has a list to be found in.
    LoadItems(cbbBz, QStringLiteral("Get_Hqbzxx"), QString());
    if (cbbBz->count() > 0)
        cbbBz->setCurrentIndex(0);
    // The currency always comes from the instrument or the record; the rate
    // opens only with 计提.
    SetControlsReadOnly({cbbBz, edtJsbl}, true);
}

// The field names do not follow the control names: VC_JSBZ is the currency, L_JTBZ the accrual
// flag and vc_kmxfbm the business code.
QList<TRecordPair> THySet::RecordPairs() const
{
    return {{"vc_hydm", edtHydm}, {"vc_hymc", edtHymc}, {"VC_JSBZ", cbbBz},
            {"L_JTBZ", cbbJsbz},  {"EN_JTBL", edtJsbl}, {"vc_kmxfbm", edtywdm}};
}

// The business code never changes.
QList<QWidget *> THySet::KeyControls() const
{
    return {edtywdm};
}

void THySet::cbbJsbzChange(QObject *)
{
    FollowAccrualFlag(this, cbbJsbz, edtJsbl, DialogMode == dmViewOrVerify);
}

// Hides the accrual flag and rate when the setting of BookNo is "2"; any other value leaves the
// dialog as it is. Nothing here shows the fields again.
void THySet::applyAccrualSetting()
{
    if (ReadSysParam(BookNo, QStringLiteral("JCSZ_WSSGQJSMS"), QStringLiteral("1")) != QLatin1String("2"))
        return;
    // The hidden label marks that this was already done, so a second call does not shrink the
    // dialog again. isVisibleTo is used because isVisible would be false for every child while the
    // dialog itself is not yet shown.
    if (!Label10->isVisibleTo(this))
        return;
    for (QWidget *w : {static_cast<QWidget *>(Label10), static_cast<QWidget *>(cbbJsbz), static_cast<QWidget *>(Label11),
                       static_cast<QWidget *>(edtJsbl)})
        w->hide();
    // A height of 297 becomes 233.
    SetClientSize(width(), height() - 64);
}

void THySet::proposeBusinessCode()
{
    ProposeBusinessCode(FormatParam(kNewCodeParams, {VerifyFlag, Glbh}), windowTitle(), edtywdm);
}

// The order matters: the answer gives the book, and the accrual setting is read for that book. If
// the call fails or returns no row, BookNo is still 0 from FormCreate and the setting is read for
// 0.
void THySet::PrepareAdd()
{
    Variant result;
    QString error;
    // The instrument's currency and book; a failure is silent.
    const QString params = FormatParam(m_kind.ParentParams,
                                       {Glbh, ReadSysParam(0, m_kind.LayoutParam, QString())});
    if (BussinessMethod(m_kind.ParentView, params, result, error) >= 0) {
        const RecordsetPtr rs = XmlToRecordSet(result.toString());
        if (rs && rs->recordCount() > 0) {
            rs->moveFirst();
            cbbBz->SetValue(rs->value(QStringLiteral("vc_jsbz")).toString());
            BookNo = rs->value(QStringLiteral("l_ztbh")).toInt();
        }
    }
    applyAccrualSetting();
    proposeBusinessCode();
}

// Needs a recordset standing on the contract's row, since the book is read from it directly and rs
// is not tested for null.
void THySet::LoadRecord(Recordset *rs)
{
    TCategoryDialog::LoadRecord(rs);
    // Run by hand after the controls are filled, so that the rate's lock matches the loaded flag
    // and the dialog mode.
    cbbJsbzChange(cbbJsbz);
    // A copy must not reuse the code just loaded from its source. If the host proposes none, the
    // loaded code stays in the box.
    if (DialogMode == dmCopy)
        proposeBusinessCode();
    BookNo = rs->value(QStringLiteral("l_ztbh")).toInt();
    applyAccrualSetting();
}

TCategoryDialog::InputProblem THySet::CheckInput() const
{
    if (edtHydm->text().isEmpty())
        return {edtHydm, QStringLiteral("合约代码不能为空")};
    if (edtHymc->text().isEmpty())
        return {edtHymc, QStringLiteral("合约名称不能为空")};
    if (cbbBz->currentText().isEmpty())
        return {cbbBz, QStringLiteral("币种不能为空")};
    // Checked in every mode, and trimmed the same way as in ConfirmEntry and EntryParams, so that
    // the code checked is the code sent.
    const QString problem = BusinessCodeProblem(edtywdm->text().trimmed());
    if (!problem.isEmpty())
        return {edtywdm, problem};
    return {};
}

bool THySet::ConfirmEntry()
{
    return BusinessCodeFree(FormatParam(kCheckCodeParams, {VerifyFlag, edtywdm->text().trimmed(), Glbh}), windowTitle(), edtywdm);
}

QString THySet::ViewParams() const
{
    return FormatParam(kViewParams, {RecordKey});
}

QString THySet::EntryParams() const
{
    TXMLOperator xml(QStringLiteral("<Param/>"));
    // Names and values are matched by position, so an entry added to one list needs its partner at
    // the same place in the other.
    QStringList names{QStringLiteral("hydm"), QStringLiteral("hymc"), QStringLiteral("JSBZ"), QStringLiteral("JTBZ"),
                      QStringLiteral("JTBL"), QStringLiteral("Verify"), QStringLiteral("glbh"), QStringLiteral("xgbz"),
                      QStringLiteral("bh")};
    // A copy still sends the copied record's number and state; the store
    // gives the copy its own.
    QVector<Variant> values{edtHydm->text(), edtHymc->text(), cbbBz->GetValue(), cbbJsbz->GetValue(),
                            edtJsbl->PercentFraction(), VerifyFlag, Glbh, RecordXgbz,
                            DialogMode == dmAdd ? 0 : RecordNo};
    // An edit leaves the business code out of the request; add and copy append it to both lists.
    if (DialogMode != dmEdit) {
        names << QStringLiteral("vc_kmxfbm");
        values << edtywdm->text().trimmed();
    }
    xml.SetElement(QString(), names, values);
    return xml.xml();
}

QString THySet::VerifyParams() const
{
    // The template takes a number, so RecordNo is sent here, whereas the view sends RecordKey as
    // text.
    return FormatParam(kVerifyParams, {RecordNo});
}
