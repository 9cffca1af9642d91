#include "MmSet.h"

#include "Tzlx.h"

#include <controls/combobook.h>
#include <controls/comboboxvalue.h>
#include <controls/currencyedit.h>
#include <controls/datetimepicker.h>
#include <controls/qvcontrols.h>
#include <hostintf/xmloperator.h>
#include <services/pubutils.h>
#include <values/datetime.h>
#include <values/format.h>
#include <workbook/workbook.h>

namespace {

// The host's request templates, sent exactly as written (spacing included).
const QString kItemParams = QStringLiteral("<Param ztbh=\"%s\" />");
const QString kViewParams = QStringLiteral("<Param bh=\"%s\" />");
const QString kVerifyParams = QStringLiteral("<Params bh=\"%d\" xgbz=\"%d\"/>");

TCategoryDialogDecl declOf(const TMmKind &kind, bool isBuy)
{
    TCategoryDialogDecl d;
    d.BusinessName = kind.BusinessName(TMmKind::DirectionWord(isBuy));
    d.NumberField = QStringLiteral("l_bh");
    d.Compare = TCompareStyle::ByRowOrder;
    d.ViewMethod = kind.Methods + QStringLiteral("_View");
    d.AddMethod = kind.Methods + QStringLiteral("_Add");
    d.EditMethod = kind.Methods + QStringLiteral("_Edit");
    d.VerifyMethod = kind.Methods + QStringLiteral("_Verify");
    return d;
}

void setUpFigure(TCurrencyEdit *box, int decimals, const char *display, int maxLength)
{
    box->SetDecimalPlaces(decimals);
    box->SetDisplayFormat(QString::fromLatin1(display));
    box->setMaxLength(maxLength);
}

} // namespace

TMmSetFrm::TMmSetFrm(const TMmKind &kind, bool isBuy, QWidget *parent)
    : TCategoryDialog(declOf(kind, isBuy), parent)
    , IsBuy(isBuy)
    , DirectionWord(TMmKind::DirectionWord(isBuy))
    , m_kind(kind)
{
    setObjectName(kind.Methods + QStringLiteral("SetFrm"));
    SetClientSize(kind.Client.width(), kind.Client.height());
    const int *y = kind.Rows;
    const int l = kind.LabelX[0], r = kind.LabelX[1];
    const int b = kind.BoxX[0], c = kind.BoxX[1];
    const QString &n = kind.Name;
    const QString &d = DirectionWord;

    //        kind                              name       caption                x     y      width
    Label12 = Place<TLabel>            ("Label12", "账套＊",                 l,  y[0],   0);
    cmbZT   = Place<TqvComboBook>      ("cmbZT",   "",                       b,  y[0], 177);
    Label8  = Place<TLabel>            ("Label8",  "合约代码＊",             r,  y[0],   0);
    cbbHYDM = Place<TqvComboBoxValue>  ("cbbHYDM", "",                       c,  y[0], 177);
    Label4  = Place<TLabel>            ("Label4",  "合约名称",               l,  y[1],   0);
    edtHymc = Place<TEdit>             ("edtHymc", "",                       b,  y[1], 177);
    Label1  = Place<TLabel>            ("Label1",  n + "市场代码",           r,  y[1],   0);
    edtGqdm = Place<TEdit>             ("edtGqdm", "",                       c,  y[1], 177);
    Label9  = Place<TLabel>            ("Label9",  n + "市场名称",           l,  y[2],   0);
    edtGqmc = Place<TEdit>             ("edtGqmc", "",                       b,  y[2], 177);
    lbRq    = Place<TLabel>            ("lbRq",    d + "日期",               r,  y[2],   0);
    dtpRq   = Place<TqvfDateTimePicker>("dtpRq",   "",                       c,  y[2], 177);
    lbJg    = Place<TLabel>            ("lbJg",    d + "价格＊",             l,  y[3],   0);
    edtJg   = Place<TCurrencyEdit>     ("edtJg",   "",                       b,  y[3], 177);
    lbSl    = Place<TLabel>            ("lbSl",    d + "数量＊",             r,  y[3],   0);
    edtSl   = Place<TCurrencyEdit>     ("edtSl",   "",                       c,  y[3], 177);
    lbJe    = Place<TLabel>            ("lbJe",    d + "金额＊",             l,  y[4],   0);
    edtJe   = Place<TCurrencyEdit>     ("edtJe",   "",                       b,  y[4], 137);
    edtJeBz = Place<TEdit>             ("edtJeBz", "",                   b + 139,  y[4],  38);
    lbFy    = Place<TLabel>            ("lbFy",    d + "费用",               r,  y[4],   0);
    edtFy   = Place<TCurrencyEdit>     ("edtFy",   "",                       c,  y[4], 137);
    edtFyBz = Place<TEdit>             ("edtFyBz", "",                   c + 138,  y[4],  39);
    Label10 = Place<TLabel>            ("Label10", "投资类型",               l,  y[5],   0);
    cbbTzlx = Place<TqvComboBoxValue>  ("cbbTzlx", "",                       b,  y[5], 177);

    cmbZT->SetBookType(QStringLiteral("用户账套"));
    cmbZT->SetMultiSelect(false);
    cmbZT->SetShowEditButton(true);
    for (TqvComboBoxValue *box : {cbbHYDM, cbbTzlx}) {
        box->SetStyle(csDropDownList);
        box->setMaxVisibleItems(16);
    }
    cbbHYDM->OnChange = [this](QObject *sender) { cbbHYDMChange(sender); };
    edtHymc->setMaxLength(100);
    edtGqdm->setMaxLength(20);
    edtGqmc->setMaxLength(100);
    dtpRq->SetKind(dtkDate);
    dtpRq->SetFormat(QString()); // the short date format
    dtpRq->setCalendarPopup(true);
    setUpFigure(edtJg, 2, ",0.00######;-,0.00######", 24);
    setUpFigure(edtSl, 0, ",0.########;-,0.########", 26);
    setUpFigure(edtJe, 2, ",0.00##;-,0.00##", 24);
    setUpFigure(edtFy, 2, ",0.00##;-,0.00##", 24);
    for (TCurrencyEdit *box : {edtJg, edtSl, edtJe})
        box->OnChange = [this](QObject *sender) { edtSlChange(sender); };
}

TMmSetFrm::~TMmSetFrm() = default;

void TMmSetFrm::FormCreate(QObject *Sender)
{
    for (const char *column : {"vc_hydm", "vc_zqdm", "vc_hymc", "vc_zqjc", "vc_jsbz"})
        cbbHYDM->AddExtraColumn(QString::fromLatin1(column));
    if (ReadSysParam(0, m_kind.LayoutSwitch, QString()) == QLatin1String("0")) {
        // The instruments are traded themselves: their code and name take
        // the contract's boxes, and the rows below close up.
        for (const auto &[label, caption] : {std::pair{Label8, QStringLiteral("市场代码＊")},
                                             std::pair{Label4, QStringLiteral("市场名称")}}) {
            label->setText(m_kind.Name + caption);
            label->resize(label->sizeHint().width(), label->height());
        }
        for (QWidget *w : {static_cast<QWidget *>(Label1), static_cast<QWidget *>(edtGqdm),
                           static_cast<QWidget *>(Label9), static_cast<QWidget *>(edtGqmc)})
            w->hide();
        const int from = m_kind.Rows[2];
        const int to = m_kind.Rows[5];
        for (QWidget *w : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            if (w != Label9 && w != edtGqmc && w->y() >= from && w->y() <= to)
                w->move(w->x(), w->y() - 30);
        SetClientSize(m_kind.Client.width(), m_kind.Client.height() - 40);
    }
    // The book selector's first book change runs in here (the kit's).
    TCategoryDialog::FormCreate(Sender);
    QList<QWidget *> fixed{edtHymc, edtGqdm, edtGqmc};
    for (TEdit *box : CurrencyBoxes())
        fixed << box;
    SetControlsReadOnly(fixed, true);
}

QList<TEdit *> TMmSetFrm::CurrencyBoxes() const
{
    return {edtJeBz, edtFyBz};
}

QString TMmSetFrm::DirectionField(const char *buy, const char *sell) const
{
    return QString::fromLatin1(IsBuy ? buy : sell);
}

QList<QWidget *> TMmSetFrm::RecordControls() const
{
    return {cmbZT, cbbHYDM, dtpRq, edtJg, edtSl, edtJe, edtFy, cbbTzlx};
}

QStringList TMmSetFrm::RecordFields() const
{
    return {QStringLiteral("l_ztbh"), QStringLiteral("l_zqnm"), QStringLiteral("d_rq"), QStringLiteral("en_jg"),
            DirectionField("l_mrsl", "l_mcsl"), DirectionField("en_mrje", "en_mcje"),
            DirectionField("EN_MRSXF", "EN_MCSXF"), QStringLiteral("L_TZLX")};
}

void TMmSetFrm::cmbZTChange(QObject *)
{
    const QString book = cmbZT->GetCodes();
    LoadItems(cbbHYDM, m_kind.ItemMethod, FormatParam(kItemParams, {book}));
    cbbHYDM->SetMatchValue(true);
    cbbHYDM->SetMatchText(true);
    if (cbbHYDM->count() > 0)
        cbbHYDM->setCurrentIndex(0);
    cbbHYDMChange(cbbHYDM);
    SetControlReadOnly(cbbTzlx, Tzlx::FillChoices(cbbTzlx, book, m_kind.Types, DialogMode == dmViewOrVerify));
}

void TMmSetFrm::cbbHYDMChange(QObject *)
{
    const auto extra = [this](const char *column) { return cbbHYDM->GetExtraValue(QString::fromLatin1(column)); };
    edtGqdm->setText(extra("vc_zqdm"));
    edtGqmc->setText(extra("vc_zqjc"));
    edtHymc->setText(extra("vc_hymc"));
    for (TEdit *box : CurrencyBoxes())
        box->setText(extra("vc_jsbz"));
}

void TMmSetFrm::edtSlChange(QObject *Sender)
{
    if (m_computing)
        return;
    m_computing = true;
    const struct Release { bool &flag; ~Release() { flag = false; } } release{m_computing};
    if (Sender == edtJe)
        edtJg->SetValue(edtSl->Value() == 0.0 ? 0.0 : RoundHalfAway(edtJe->Value() / edtSl->Value(), 2));
    else
        edtJe->SetValue(RoundHalfAway(edtJg->Value() * edtSl->Value(), 2));
}

QList<TqvfDateTimePicker *> TMmSetFrm::WorkingDateControls() const
{
    return {dtpRq};
}

TCategoryDialog::InputProblem TMmSetFrm::CheckInput() const
{
    const QString &d = DirectionWord;
    if (cmbZT->GetCodes().isEmpty())
        return {cmbZT, QStringLiteral("账套不能为空")};
    if (cbbHYDM->GetValue().isEmpty())
        return {cbbHYDM, QStringLiteral("合约代码不能为空")};
    if (edtJg->Value() == 0.0)
        return {edtJg, d + QStringLiteral("价格不能为0")};
    if (edtSl->Value() == 0.0)
        return {edtSl, d + QStringLiteral("数量不能为0")};
    if (edtJe->Value() == 0.0)
        return {edtJe, d + QStringLiteral("金额不能为0")};
    if (cbbTzlx->GetValue().isEmpty())
        return {cbbTzlx, d + QStringLiteral("投资类型不能为空")};
    return {};
}

QString TMmSetFrm::ViewParams() const
{
    return FormatParam(kViewParams, {RecordKey});
}

QString TMmSetFrm::VerifyParams() const
{
    return FormatParam(kVerifyParams, {RecordNo, RecordXgbz});
}

QString TMmSetFrm::EntryParams() const
{
    QList<std::pair<QString, Variant>> a;
    if (DialogMode == dmEdit)
        a << std::pair{QStringLiteral("bh"), Variant(RecordNo)};
    a << std::pair{QStringLiteral("ztbh"), Variant(cmbZT->GetCodes())}
      << std::pair{QStringLiteral("rq"), Variant(qvDateToStr(dtpRq->GetDate()))}
      << std::pair{QStringLiteral("zqnm"), Variant(cbbHYDM->GetValue())}
      << std::pair{QStringLiteral("gqdm"), Variant(edtGqdm->text())}
      << std::pair{QStringLiteral("hydm"), Variant(cbbHYDM->GetExtraValue(QStringLiteral("vc_hydm")))}
      << std::pair{QStringLiteral("jg"), Variant(FloatToStr(edtJg->Value()))}
      << std::pair{QStringLiteral("sl"), Variant(FloatToStr(edtSl->Value()))}
      << std::pair{QStringLiteral("je"), Variant(FloatToStr(edtJe->Value()))}
      << std::pair{QStringLiteral("fy"), Variant(FloatToStr(edtFy->Value()))};
    a << ExtraFigures();
    a << std::pair{QStringLiteral("tzlx"), Variant(cbbTzlx->GetValue())}
      << std::pair{QStringLiteral("Jsbz"), Variant(edtJeBz->text())}
      << std::pair{QStringLiteral("mmfx"), Variant(IsBuy ? 1 : 0)}
      << std::pair{QStringLiteral("Verify"), Variant(VerifyFlag)};
    if (DialogMode == dmEdit)
        a << std::pair{QStringLiteral("xgbz"), Variant(RecordXgbz)};
    QStringList names;
    QVector<Variant> values;
    for (const auto &[name, value] : a) {
        names << name;
        values << value;
    }
    TXMLOperator doc(QStringLiteral("<Parma/>"));
    doc.SetElement(QString(), names, values);
    return doc.xml();
}

bool TMmSetFrm::ReadRow(QStringList &Errors, const Workbook &Sheet, int Row)
{
    // Rows of the same book keep the item list the book change loaded.
    if (!ReadRowBook(Errors, Row, Sheet.cells(Row, 1)))
        return false;

    const int item = cbbHYDM->IndexOfExtraValue(QStringLiteral("vc_hydm"), Sheet.cells(Row, 2));
    if (item < 0)
        return RowProblem(Errors, Row, QStringLiteral("没有对应合约代码的") + m_kind.Name + QStringLiteral("信息"));
    cbbHYDM->setCurrentIndex(item);
    cbbHYDMChange(cbbHYDM);

    TDateTime date = 0;
    if (!CellDate(Errors, Row, Sheet.cells(Row, 3), DirectionWord + QStringLiteral("日期"), date, GetWorkingDate()))
        return false;
    dtpRq->SetDate(date);
    // The amount follows from price and quantity; it is not read.
    const struct
    {
        int column;
        TCurrencyEdit *box;
        const char *title;
    } figures[] = {{4, edtJg, "价格"}, {5, edtSl, "数量"}, {6, edtFy, "费用"}};
    for (const auto &f : figures)
        if (!CellNumber(Errors, Row, Sheet.cells(Row, f.column), DirectionWord + QString::fromUtf8(f.title), f.box))
            return false;
    if (!ReadExtraFigures(Errors, Sheet, Row))
        return false;

    const QString type = Sheet.cells(Row, TypeColumn());
    if (!Tzlx::SelectCaption(cbbTzlx, type))
        return RowProblem(Errors, Row, Format(QStringLiteral("投资类型%s不正确"), {type}));

    const InputProblem check = CheckInput();
    if (!check.message.isEmpty())
        return RowProblem(Errors, Row, check.message);
    return true;
}
