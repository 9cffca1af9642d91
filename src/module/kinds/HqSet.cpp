/*
 * Builds the dialog for one market quote and turns its controls into host requests. declOf gives
 * the base dialog the method names and the three-part key, and the overrides here supply the
 * controls, checks and parameters. A book change loads that book's market codes, and a code change
 * fills the name box, so values go in with the book before the code. ReadRow puts a spreadsheet
 * row into the same controls and ends with the same CheckInput. RecordKey holds book, date and
 * code in that order, which ViewParams, VerifyParams and NewRecordKey share.
 */
#include "HqSet.h"

#include <controls/combobook.h>
#include <controls/comboboxvalue.h>
#include <controls/currencyedit.h>
#include <controls/datetimepicker.h>
#include <controls/qvcontrols.h>
#include <hostintf/xmloperator.h>
#include <services/pubutils.h>
#include <values/datetime.h>
#include <values/decimalmath.h>
#include <values/format.h>
#include <workbook/workbook.h>

namespace {

// The host's request templates, sent exactly as written (spacing included).
const QString kCodeParams = QStringLiteral("<Param ztbh=\"%s\" />");
const QString kViewParams = QStringLiteral("<Param ztbh=\"%s\" hqrq=\"%s\" zqdm=\"%s\" Action=\"%s\" Verify=\"%d\"/>");
const QString kEntryParams = QStringLiteral("<param  ztbh = \"%s\" zqdm=\"%s\" hqrq=\"%s\" hqjg=\"%s\" Verify=\"%d\"/>");
const QString kVerifyParams = QStringLiteral("<param  ztbh = \"%s\" hqrq=\"%s\" zqdm=\"%s\"/>");

// Takes the kind as an argument because it runs for the base class constructor, before m_kind
// exists. Only add and edit follow the prefix: "Zqhq" gives Zqhq_Add and Zqhq_Edit.
TCategoryDialogDecl declOf(const THqKind &kind)
{
    TCategoryDialogDecl d;
    d.BusinessName = kind.BusinessName();
    d.Compare = TCompareStyle::ByState;
    d.BookGroups = true;
    d.ViewMethod = QStringLiteral("Gqhq_View");
    d.AddMethod = kind.Methods + QStringLiteral("_Add");
    d.EditMethod = kind.Methods + QStringLiteral("_Edit");
    d.VerifyMethod = QStringLiteral("Gqhq_Verify");
    d.KeyParts = 3;
    return d;
}

} // namespace

// m_kind is a copy of the whole struct, so the caller's kind need not outlive the constructor.
THqSetFrm::THqSetFrm(const THqKind &kind, QWidget *parent)
    : TCategoryDialog(declOf(kind), parent)
    , m_kind(kind)
{
    setObjectName(kind.Methods + QStringLiteral("SetFrm"));
    SetClientSize(kind.Client.width(), kind.Client.height());
    const int l = kind.LabelX;
    const int b = kind.BoxX;
    const QString code = kind.Name + QStringLiteral("市场代码＊");
    const QString name = kind.Name + QStringLiteral("市场名称");

    //        kind                              name       caption       x    y    width
    Label12 = Place<TLabel>            ("Label12", "账套＊",      l,  64,   0);
    cmbZT   = Place<TqvComboBook>      ("cmbZT",   "",            b,  64, 177);
    Label1  = Place<TLabel>            ("Label1",  code,          l,  94,   0);
    cbbGqdm = Place<TqvComboBoxValue>  ("cbbGqdm", "",            b,  94, 177);
    Label9  = Place<TLabel>            ("Label9",  name,          l, 121,   0);
    edtGqmc = Place<TEdit>             ("edtGqmc", "",            b, 121, 177);
    Label5  = Place<TLabel>            ("Label5",  "行情日期",    l, 149,   0);
    dtpHqrq = Place<TqvfDateTimePicker>("dtpHqrq", "",            b, 149, 177);
    Label4  = Place<TLabel>            ("Label4",  "行情价格＊",  l, 179,   0);
    edtHqjg = Place<TCurrencyEdit>     ("edtHqjg", "",            b, 179, 177);

    cmbZT->SetBookType(QStringLiteral("用户账套"));
    cmbZT->SetMultiSelect(false);
    cmbZT->SetShowEditButton(true);

    cbbGqdm->SetStyle(csDropDownList);
    cbbGqdm->setMaxVisibleItems(16);
    cbbGqdm->OnChange = [this](QObject *sender) { cbbGqdmChange(sender); };

    edtGqmc->setMaxLength(100);

    dtpHqrq->SetKind(dtkDate);
    dtpHqrq->SetFormat(QString());      // the short date format
    dtpHqrq->setCalendarPopup(true);

    edtHqjg->SetDecimalPlaces(8);
    // Thousands separators and a fixed eight decimals, with a second section for negatives: 1234.5
    // shows as 1,234.50000000.
    edtHqjg->SetDisplayFormat(QStringLiteral(",0.00000000;-,0.00000000"));
    edtHqjg->SetFormatOnEditing(true);
    edtHqjg->setMaxLength(30);
}

THqSetFrm::~THqSetFrm() = default;

void THqSetFrm::FormCreate(QObject *Sender)
{
    TCategoryDialog::FormCreate(Sender);
    // cbbGqdmChange reads this column back by the same name, so it is registered before
    // cmbZTChange loads the codes.
    cbbGqdm->AddExtraColumn(QStringLiteral("VC_ZQJC"));
    // The name only mirrors the chosen code: it is neither in RecordPairs nor sent by EntryParams.
    SetControlReadOnly(edtGqmc, true);
}

QList<TRecordPair> THqSetFrm::RecordPairs() const
{
    return {{"vc_zqdm", cbbGqdm}, {"d_hqrq", dtpHqrq}, {"en_hqjg", edtHqjg}};
}

QList<QWidget *> THqSetFrm::KeyControls() const
{
    return {cmbZT, cbbGqdm, dtpHqrq};
}

void THqSetFrm::cmbZTChange(QObject *)
{
    LoadItems(cbbGqdm, m_kind.CodeMethod, FormatParam(kCodeParams, {cmbZT->GetCodes()}));
    cbbGqdm->SetMatchValue(true);
    cbbGqdm->SetMatchText(true);
    if (cbbGqdm->count() > 0)
        cbbGqdm->setCurrentIndex(0);
    // Called directly so that the name also follows an empty code list: the index is then below 0
    // and the name box is cleared.
    cbbGqdmChange(cbbGqdm);
}

void THqSetFrm::cbbGqdmChange(QObject *)
{
    edtGqmc->setText(cbbGqdm->currentIndex() < 0 ? QString() : cbbGqdm->GetExtraValue(QStringLiteral("VC_ZQJC")));
}

void THqSetFrm::PrepareAdd()
{
    dtpHqrq->SetDate(GetWorkingDate());
}

// The first failing check decides which control and message come back. An empty message means the
// input passed, and ReadRow tests just that.
TCategoryDialog::InputProblem THqSetFrm::CheckInput() const
{
    if (cmbZT->GetCodes().isEmpty())
        return {cmbZT, QStringLiteral("账套不能为空")};
    if (cbbGqdm->currentIndex() < 0)
        return {cbbGqdm, m_kind.Name + QStringLiteral("代码不能为空")};
    if (edtHqjg->Value() == 0.0)
        return {edtHqjg, QStringLiteral("行情价格不能为0")};
    if (edtHqjg->Value() < 0.0)
        return {edtHqjg, QStringLiteral("行情价格不能小于0")};
    return {};
}

QString THqSetFrm::ViewParams() const
{
    return FormatParam(kViewParams, {RecordKey.at(0), KeyDate(RecordKey.at(1)), RecordKey.at(2), ViewAction(), VerifyFlag});
}

QString THqSetFrm::EntryParams() const
{
    // The values fill the placeholders by position. This template wants the code before the date,
    // unlike the view and verify templates, so the lists cannot be swapped.
    return FormatParam(kEntryParams, {cmbZT->GetCodes(), cbbGqdm->GetValue(), qvDateToStr(dtpHqrq->GetDate()),
                                      edtHqjg->Text(), VerifyFlag});
}

Variant THqSetFrm::NewRecordKey(const Variant &) const
{
    // A quote entered for several books at once is no one row of the list.
    bool single = false;
    const int book = cmbZT->GetCodes().toInt(&single);
    // The text "12" gives book 12 and a key; a text that is not one integer, such as an empty one,
    // gives a null key.
    if (!single)
        return Variant::null();
    return Variant({Variant(book), Variant::fromDate(dtpHqrq->GetDate()), Variant(cbbGqdm->GetValue())});
}

QString THqSetFrm::VerifyParams() const
{
    return FormatParam(kVerifyParams, {RecordKey.at(0), KeyDate(RecordKey.at(1)), RecordKey.at(2)});
}

bool THqSetFrm::ReadRow(QStringList &Errors, const Workbook &Sheet, int Row)
{
    // Rows of the same book keep the code list the book change loaded.
    if (!ReadRowBook(Errors, Row, Sheet.cells(Row, 1)))
        return false;

    // The code is looked up in the list of the book set above, so the book column has to be read
    // first.
    const QString code = Sheet.cells(Row, 2);
    cbbGqdm->SetValue(code);
    // The value is read back to see whether the list took it; a code this book does not have is
    // reported for the row.
    if (cbbGqdm->GetValue() != code)
        return RowProblem(Errors, Row, Format(QStringLiteral("没有%s代码%s对应的%s信息"), {m_kind.Name, code, m_kind.Name}));

    // A quote needs its day: a blank or unreadable date is refused, not
    // stored as 30 December 1899.
    TDateTime date = 0;
    if (!CellDate(Errors, Row, Sheet.cells(Row, 3), QStringLiteral("行情日期"), date, 0, true))
        return false;
    dtpHqrq->SetDate(date);

    QString priceText = Sheet.cells(Row, 4);
    // An empty price cell counts as 0, so it is not reported as text that is no number; CheckInput
    // refuses a price of 0.
    if (priceText.isEmpty())
        priceText = QStringLiteral("0");
    Variant price;
    if (!TryStrToDecimal(priceText, price))
        return RowProblem(Errors, Row, NotANumberMessage(priceText));
    if (!CellFigure(Errors, Row, price, QStringLiteral("行情价格"), edtHqjg))
        return false;

    // Runs last because it looks at the controls, not the cells: book, code and price must all be
    // in place by now.
    const InputProblem check = CheckInput();
    if (!check.message.isEmpty())
        return RowProblem(Errors, Row, check.message);
    return true;
}
