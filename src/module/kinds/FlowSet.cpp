#include "FlowSet.h"

#include "Tzlx.h"

#include <controls/combobook.h>
#include <controls/comboboxvalue.h>
#include <controls/currencyedit.h>
#include <controls/datetimepicker.h>
#include <controls/qvcontrols.h>
#include <hostintf/dllinterface.h>
#include <hostintf/xmloperator.h>
#include <services/pubutils.h>
#include <values/datetime.h>
#include <values/format.h>
#include <workbook/workbook.h>

#include <QRegularExpression>

namespace {

// The host's request templates, sent exactly as written (spacing included).
const QString kItemParams = QStringLiteral("<Param ztbh=\"%s\" />");
const QString kVerifyParams = QStringLiteral("<Params l_bh=\"%d\" xgbz=\"%d\"/>");
const QString kContractNumberParams = QStringLiteral("<Params ztbh=\"%s\" hydm=\"%s\"/>");

TCategoryDialogDecl declOf(const TFlowKind &kind)
{
    TCategoryDialogDecl d;
    d.BusinessName = kind.Name;
    d.NumberField = QStringLiteral("l_bh");
    d.Compare = TCompareStyle::ByState;
    d.ViewMethod = kind.Methods + QStringLiteral("_View");
    d.AddMethod = kind.Methods + QStringLiteral("_Add");
    d.EditMethod = kind.Methods + QStringLiteral("_Edit");
    d.VerifyMethod = kind.Methods + QStringLiteral("_Verify");
    if (kind.EquityReader) {
        d.RowErrorPrefix = QStringLiteral("读取失败：导入数据中第");
        d.RowErrorInfix = QStringLiteral("行的");
    }
    return d;
}

} // namespace

const TFlowFigure *TFlowKind::FigureOf(const QString &attribute) const
{
    for (const TFlowFigure &f : Figures)
        if (f.Attribute == attribute)
            return &f;
    return nullptr;
}

TFlowSetFrm::TFlowSetFrm(const TFlowKind *kind, QWidget *parent)
    : TCategoryDialog(declOf(*kind), parent)
    , m_kind(*kind)
{
    setObjectName(m_kind.Methods + QStringLiteral("Set"));
    SetClientSize(m_kind.Client.width(), m_kind.Client.height());
    const int *y = m_kind.Rows;
    const int l = m_kind.LabelX[0], r = m_kind.LabelX[1];
    const int b = m_kind.BoxX[0], c = m_kind.BoxX[1];
    const QString &n = m_kind.KindName;

    //        kind                               name       caption                 x     y      width
    Label12 = Place<TLabel>            ("Label12", "账套＊",                  l,  y[0],   0);
    cmbZT   = Place<TqvComboBook>      ("cmbZT",   "",                        b,  y[0], 177);
    Label1  = Place<TLabel>            ("Label1",  "合约代码＊",              r,  y[0],   0);
    cbbHydm = Place<TqvComboBoxValue>  ("cbbHydm", "",                        c,  y[0], 177);
    Label9  = Place<TLabel>            ("Label9",  "合约名称",                l,  y[1],   0);
    edtHYMC = Place<TEdit>             ("edtHYMC", "",                        b,  y[1], 177);
    Label8  = Place<TLabel>            ("Label8",  n + "市场代码",            r,  y[1],   0);
    edtGQDM = Place<TEdit>             ("edtGQDM", "",                        c,  y[1], 177);
    Label2  = Place<TLabel>            ("Label2",  n + "市场名称",            l,  y[2],   0);
    edtGqmc = Place<TEdit>             ("edtGqmc", "",                        b,  y[2], 177);
    Label4  = Place<TLabel>            ("Label4",  m_kind.DateCaption,        r,  y[2],   0);
    dtpDate = Place<TqvfDateTimePicker>(m_kind.DatePicker, "",                c,  y[2], 177);
    // A settlement currency box 25 pixels wide shows only an ellipsis in
    // the system font: it is as wide as the trades' (38), taken from its
    // figure's box, so the row keeps its width.
    const int currencyWidth = 38, narrower = currencyWidth - 25;
    for (const TFlowFigure &f : std::as_const(m_kind.Figures)) {
        Place<TLabel>(f.Label, f.Caption, f.LabelX, f.Y, 0);
        const int width = f.Currency ? f.Width - narrower : f.Width;
        TCurrencyEdit *box = Place<TCurrencyEdit>(f.Box, "", f.BoxX, f.Y, width);
        box->SetDecimalPlaces(f.Decimals);
        box->SetDisplayFormat(QString::fromLatin1(f.Display));
        box->setMaxLength(f.MaxLength);
        if (f.Max > 0) {
            box->SetMinValue(0);
            box->SetMaxValue(f.Max);
        }
        if (f.FormatOnEditing)
            box->SetFormatOnEditing(true);
        FigureBoxes << box;
        if (f.Currency) {
            TEdit *currency = Place<TEdit>(f.Currency, "", f.BoxX + width + 2, f.Y, currencyWidth);
            currency->setFocusPolicy(Qt::NoFocus);
            CurrencyBoxes << currency;
        }
    }
    Label5  = Place<TLabel>            ("Label5",  "投资类型",      m_kind.TypeLabelX, m_kind.TypeY,  0);
    cbbTzlx = Place<TqvComboBoxValue>  ("cbbTzlx", "",              m_kind.TypeBoxX,   m_kind.TypeY, 177);

    cmbZT->SetBookType(QStringLiteral("用户账套"));
    cmbZT->SetMultiSelect(false);
    cmbZT->SetShowEditButton(true);
    cbbHydm->setMaxVisibleItems(16);
    cbbHydm->SetMatchText(true);
    cbbHydm->OnChange = [this](QObject *sender) { cbbHydmChange(sender); };
    cbbTzlx->SetStyle(csDropDownList);
    cbbTzlx->setMaxVisibleItems(16);
    edtHYMC->setMaxLength(100);
    edtGQDM->setMaxLength(20);
    edtGqmc->setMaxLength(100);
    dtpDate->SetKind(dtkDate);
    dtpDate->SetFormat(QString()); // the short date format
    dtpDate->setCalendarPopup(true);
    FormCreate(this);
}

TFlowSetFrm::~TFlowSetFrm() = default;

TCurrencyEdit *TFlowSetFrm::Figure(const char *box) const
{
    for (TCurrencyEdit *e : FigureBoxes)
        if (e->objectName() == QLatin1String(box))
            return e;
    return nullptr;
}

void TFlowSetFrm::FormCreate(QObject *Sender)
{
    QStringList extra;
    if (!m_kind.EquityReader)
        extra << QStringLiteral("vc_hydm");
    extra << QStringLiteral("vc_zqdm") << QStringLiteral("vc_hymc") << QStringLiteral("vc_zqjc") << QStringLiteral("vc_jsbz");
    for (const QString &column : std::as_const(extra))
        cbbHydm->AddExtraColumn(column);
    if (ReadSysParam(0, m_kind.LayoutSwitch, QString()) == QLatin1String("0")) {
        // The instruments are named themselves: their code and name take
        // the contract's boxes, and the rows below close up.
        for (const auto &[label, caption] : {std::pair{Label1, QStringLiteral("市场代码＊")},
                                             std::pair{Label9, QStringLiteral("市场名称")}}) {
            label->setText(m_kind.KindName + caption);
            label->resize(label->sizeHint().width(), label->height());
        }
        const QList<QWidget *> hidden{Label8, edtGQDM, Label2, edtGqmc};
        for (QWidget *w : hidden)
            w->hide();
        for (QWidget *w : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            if (!hidden.contains(w) && w->y() >= m_kind.Rows[2] && w->y() < m_kind.Client.height())
                w->move(w->x(), w->y() - m_kind.Shift);
        SetClientSize(m_kind.Client.width(), m_kind.Client.height() - m_kind.Shrink);
    }
    // The book selector's first book change runs in here (the kit's).
    TCategoryDialog::FormCreate(Sender);
    QList<QWidget *> fixed{edtHYMC, edtGQDM, edtGqmc};
    for (TEdit *box : std::as_const(CurrencyBoxes))
        fixed << box;
    SetControlsReadOnly(fixed, true);
}

QList<QWidget *> TFlowSetFrm::RecordControls() const
{
    QList<QWidget *> controls;
    for (const auto &pair : m_kind.Pairs)
        controls << (pair.second == QLatin1String("cmbZT") ? static_cast<QWidget *>(cmbZT)
                                                             : findChild<QWidget *>(pair.second));
    return controls;
}

QStringList TFlowSetFrm::RecordFields() const
{
    QStringList fields;
    for (const auto &pair : m_kind.Pairs)
        fields << pair.first;
    return fields;
}

void TFlowSetFrm::cmbZTChange(QObject *)
{
    const QString book = cmbZT->GetCodes();
    if (book.isEmpty())
        return;
    SetControlReadOnly(cbbTzlx, Tzlx::FillChoices(cbbTzlx, book, m_kind.Types, DialogMode == dmViewOrVerify));
    LoadItems(cbbHydm, m_kind.ItemMethod, FormatParam(kItemParams, {book}));
    cbbHydm->SetMatchValue(true);
    cbbHydm->SetMatchText(true);
    if (cbbHydm->count() > 0)
        cbbHydm->setCurrentIndex(0);
    else
        cbbHydm->setCurrentIndex(-1);
    cbbHydmChange(cbbHydm);
}

void TFlowSetFrm::cbbHydmChange(QObject *)
{
    const auto extra = [this](const char *column) { return cbbHydm->GetExtraValue(QString::fromLatin1(column)); };
    edtGQDM->setText(extra("vc_zqdm"));
    edtGqmc->setText(extra("vc_zqjc"));
    edtHYMC->setText(extra("vc_hymc"));
    for (TEdit *box : std::as_const(CurrencyBoxes))
        box->setText(extra("vc_jsbz"));
}

QList<TqvfDateTimePicker *> TFlowSetFrm::WorkingDateControls() const
{
    return {dtpDate};
}

TCategoryDialog::InputProblem TFlowSetFrm::CheckInput() const
{
    if (cmbZT->GetCodes().isEmpty())
        return {nullptr, QStringLiteral("账套不能为空")};
    if (cbbHydm->GetValue().isEmpty())
        return {nullptr, QStringLiteral("合约代码不能为空")};
    for (int i = 0; i < m_kind.Figures.size(); ++i)
        if (!m_kind.Figures[i].ZeroMessage.isEmpty() && FigureBoxes[i]->Value() == 0.0)
            return {nullptr, m_kind.Figures[i].ZeroMessage};
    if (m_kind.TypeRequired && cbbTzlx->GetValue().isEmpty())
        return {nullptr, QStringLiteral("投资类型不能为空")};
    return {};
}

QString TFlowSetFrm::ViewParams() const
{
    QStringList names{QStringLiteral("l_bh"), QStringLiteral("Verify")};
    QVector<Variant> values{RecordKey, Variant(VerifyFlag)};
    if (VerifyFlag == 1) {
        names << QStringLiteral("Action");
        values << Variant(ViewAction());
    }
    TXMLOperator doc(QStringLiteral("<Params/>"));
    doc.SetElement(QString(), names, values);
    return doc.xml();
}

QString TFlowSetFrm::VerifyParams() const
{
    return FormatParam(kVerifyParams, {RecordNo, RecordXgbz});
}

Variant TFlowSetFrm::attributeValue(const QString &a) const
{
    if (a == QLatin1String("l_bh"))
        return RecordNo;
    if (a == QLatin1String("ztbh"))
        return cmbZT->GetCodes();
    if (a == QLatin1String("gqhybh"))
        return cbbHydm->GetValue();
    if (a == QLatin1String("jsbz"))
        return CurrencyBoxes.isEmpty() ? QString() : CurrencyBoxes.first()->text();
    if (a == QLatin1String("gqdm"))
        return edtGQDM->text();
    if (a == QLatin1String("ywlb"))
        return QString::number(m_kind.Ywlb);
    if (a == m_kind.DateAttribute)
        return qvDateToStr(dtpDate->GetDate());
    if (a == QLatin1String("tzlx"))
        return cbbTzlx->GetValue();
    if (a == QLatin1String("Verify"))
        return VerifyFlag;
    for (int i = 0; i < m_kind.Figures.size(); ++i)
        if (m_kind.Figures[i].Attribute == a)
            return FigureBoxes[i]->Text(); // empty for 0
    return QString();
}

QString TFlowSetFrm::EntryParams() const
{
    const bool edit = DialogMode == dmEdit;
    const QString &pattern = edit ? m_kind.EditTemplate : m_kind.AddTemplate;
    static const QRegularExpression placeholder(QStringLiteral("([A-Za-z_]+)\\s*=\\s*\"%[sd]\""));
    QVector<Variant> values;
    for (const QRegularExpressionMatch &m : placeholder.globalMatch(pattern))
        values << attributeValue(m.captured(1));
    return FormatParam(pattern, values);
}

bool TFlowSetFrm::readFigures(QStringList &Errors, const Workbook &Sheet, int Row)
{
    for (int i = 0; i < m_kind.Figures.size(); ++i)
        if (!CellNumber(Errors, Row, Sheet.cells(Row, m_kind.Figures[i].SheetColumn), m_kind.Figures[i].Title,
                        FigureBoxes[i]))
            return false;
    return true;
}

bool TFlowSetFrm::ReadRow(QStringList &Errors, const Workbook &Sheet, int Row)
{
    return m_kind.EquityReader ? readEquityRow(Errors, Sheet, Row) : readDebtRow(Errors, Sheet, Row);
}

// The book cell must name exactly one book the user holds: the selector
// keeps single selection, and a cell it does not take whole is refused.
bool TFlowSetFrm::readEquityRow(QStringList &Errors, const Workbook &Sheet, int Row)
{
    const QString book = Sheet.cells(Row, 1).trimmed();
    if (book.isEmpty())
        return RowProblem(Errors, Row, QStringLiteral("账套编号不能为空"));
    cmbZT->SelectCodes(book);
    if (cmbZT->GetCodes() != book)
        return RowProblem(Errors, Row, QStringLiteral("账套编号不存在或没有权限"));
    SelectRowBook(book);
    const QString contract = Sheet.cells(Row, 2);
    const QString dateText = Sheet.cells(Row, 3);
    dtpDate->SetDate(qvStrToDateTime(dateText, GetWorkingDate()));
    Tzlx::SelectCaption(cbbTzlx, Sheet.cells(Row, m_kind.TypeColumn));

    const TFlowFigure &figure = m_kind.Figures.first();
    if (contract.isEmpty())
        return RowProblem(Errors, Row, QStringLiteral("合约代码不能为空"));
    if (qvDateToStr(qvStrToDateTime(dateText, 0)) == QLatin1String("18991230"))
        return RowProblem(Errors, Row, m_kind.DateTitle + QStringLiteral("格式不正确"));
    if (!readFigures(Errors, Sheet, Row))
        return false;
    if (FigureBoxes.first()->Value() == 0.0)
        return RowProblem(Errors, Row, figure.Title + QStringLiteral("格式不正确"));
    if (cbbTzlx->GetValue().isEmpty())
        return RowProblem(Errors, Row, QStringLiteral("投资类型格式不正确"));

    Variant result;
    QString error;
    const int code = BussinessMethod(QStringLiteral("getGqhybh"), FormatParam(kContractNumberParams, {book, contract}),
                                     result, error);
    // The number is the call's result, or its code when the result is no number.
    bool isNumber = false;
    const int answered = result.toString().trimmed().toInt(&isNumber);
    const int number = code < 0 ? 0 : isNumber ? answered : code;
    // The number must be an item of the book's list, selected.
    if (number > 0)
        cbbHydm->SetValue(QString::number(number));
    if (number <= 0 || cbbHydm->GetValue() != QString::number(number))
        return RowProblem(Errors, Row, m_kind.MissingContract);
    return true;
}

bool TFlowSetFrm::readDebtRow(QStringList &Errors, const Workbook &Sheet, int Row)
{
    const QString book = Sheet.cells(Row, 1);
    const QString before = cmbZT->GetCodes();
    cmbZT->SelectCodes(book);
    if (cmbZT->GetCodes() != book && !book.isEmpty())
        return RowProblem(Errors, Row, Format(QStringLiteral("账套代码%s不存在或没有权限"), {book}));
    if (cmbZT->GetCodes().isEmpty())
        return RowProblem(Errors, Row, CheckInput().message);
    // Every row reloads its book's contracts and types (a changed
    // selection did already).
    if (cmbZT->GetCodes() == before)
        SelectBook(book);

    const QString contract = Sheet.cells(Row, 2);
    int item = -1;
    const int hydm = cbbHydm->ExtraColumns.isEmpty() ? -1 : 0; // vc_hydm, registered first
    if (hydm == 0)
        for (int i = 0; i < cbbHydm->count() && item < 0; ++i)
            if (cbbHydm->ExtraColumns[hydm].Values.value(i).compare(contract, Qt::CaseInsensitive) == 0)
                item = i;
    if (item < 0)
        return RowProblem(Errors, Row, QStringLiteral("没有对应合约代码的债权信息"));
    cbbHydm->setCurrentIndex(item);
    cbbHydmChange(cbbHydm);

    // A flow's day is never guessed: a blank or unreadable date is refused.
    TDateTime date = 0;
    if (!CellDate(Errors, Row, Sheet.cells(Row, 3), m_kind.DateTitle, date, GetWorkingDate(), true))
        return false;
    dtpDate->SetDate(date);
    if (!readFigures(Errors, Sheet, Row))
        return false;
    const QString type = Sheet.cells(Row, m_kind.TypeColumn);
    if (!Tzlx::SelectCaption(cbbTzlx, type))
        return RowProblem(Errors, Row, Format(QStringLiteral("投资类型%s不正确"), {type}));
    const InputProblem check = CheckInput();
    if (!check.message.isEmpty())
        return RowProblem(Errors, Row, check.message);
    return true;
}

namespace FlowSet {

bool AddRecord(const TFlowKind &kind, int Verify)
{
    return TCategoryDialog::AddRecord<TFlowSetFrm>(Verify, &kind);
}

bool OpenRecord(const TFlowKind &kind, int Verify, const Variant &Key, int Mode)
{
    return TCategoryDialog::OpenRecord<TFlowSetFrm>(Verify, Key, Mode, &kind);
}

TImportDialogFactory ImportDialog(const TFlowKind &kind)
{
    return ImportDialogOf<TFlowSetFrm>(&kind);
}

} // namespace FlowSet
