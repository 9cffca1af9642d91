#include "MmSet.h"

#include <controls/combobook.h>
#include <controls/comboboxvalue.h>
#include <controls/currencyedit.h>
#include <controls/datetimepicker.h>
#include <controls/qvcontrols.h>
#include <hostintf/xmloperator.h>
#include <values/datetime.h>
#include <values/decimalmath.h>
#include <values/format.h>

namespace {

// The host's request templates, sent exactly as written (spacing included).
const QString kViewParams = QStringLiteral("<Param bh=\"%s\" />");
const QString kVerifyParams = QStringLiteral("<Params bh=\"%d\" xgbz=\"%d\"/>");

const TItemControlNames kNames{
    .ItemLabel = "Label8", .Item = "cbbHYDM", .ItemNameLabel = "Label4", .ItemName = "edtHymc",
    .CodeLabel = "Label1", .Code = "edtGqdm", .NameLabel = "Label9",     .Name = "edtGqmc",
    .DateLabel = "lbRq",   .Date = "dtpRq",   .TypeLabel = "Label10",
};

TCategoryDialogDecl declOf(const TMmKind &kind, bool isBuy)
{
    return ItemDecl(kind.BusinessName(TMmKind::DirectionWord(isBuy)), kind, TCompareStyle::ByRowOrder);
}

// The kind as a direction shows it: the direction word before every
// figure's caption, title and zero message, before the date and the type's
// message; the sale's fields.
TItemKind directed(const TMmKind &kind, bool isBuy)
{
    const QString d = TMmKind::DirectionWord(isBuy);
    TItemKind k = kind;
    for (TItemFigure &f : k.Figures) {
        f.Caption = d + f.Caption;
        f.Title = d + f.Title;
        if (!f.ZeroMessage.isEmpty())
            f.ZeroMessage = d + f.ZeroMessage;
        if (!isBuy && !f.SellField.isEmpty())
            f.Field = f.SellField;
    }
    k.DateCaption = d + QStringLiteral("日期");
    k.DateTitle = k.DateCaption;
    k.TypeRequired = d + QStringLiteral("投资类型不能为空");
    return k;
}

} // namespace

QList<TItemFigure> TradeFigures(const TItemKind &kind, int priceY, int amountY)
{
    const int l = kind.LabelX[0], r = kind.LabelX[1];
    const int b = kind.BoxX[0], c = kind.BoxX[1];
    const char *money = ",0.00##;-,0.00##";
    return {
        {.Label = "lbJg", .Caption = "价格＊", .LabelX = l, .Y = priceY, .Box = "edtJg", .BoxX = b, .Width = 177,
         .Decimals = 2, .Display = ",0.00######;-,0.00######", .MaxLength = 24, .Currency = nullptr, .Field = "en_jg",
         .Attribute = "jg", .ZeroMessage = "价格不能为0", .Title = "价格", .ListWidth = 0, .RightAligned = false,
         .ListFormat = "", .SheetColumn = 4},
        {.Label = "lbSl", .Caption = "数量＊", .LabelX = r, .Y = priceY, .Box = "edtSl", .BoxX = c, .Width = 177,
         .Decimals = 0, .Display = ",0.########;-,0.########", .MaxLength = 26, .Currency = nullptr, .Field = "l_mrsl",
         .Attribute = "sl", .ZeroMessage = "数量不能为0", .Title = "数量", .ListWidth = 0, .RightAligned = false,
         .ListFormat = "", .SheetColumn = 5, .SellField = "l_mcsl"},
        {.Label = "lbJe", .Caption = "金额＊", .LabelX = l, .Y = amountY, .Box = "edtJe", .BoxX = b, .Width = 137,
         .Decimals = 2, .Display = money, .MaxLength = 24, .Currency = "edtJeBz", .Field = "en_mrje",
         .Attribute = "je", .ZeroMessage = "金额不能为0", .Title = "金额", .ListWidth = 0, .RightAligned = false,
         .ListFormat = "", .SheetColumn = 0, .SellField = "en_mcje"},
        {.Label = "lbFy", .Caption = "费用", .LabelX = r, .Y = amountY, .Box = "edtFy", .BoxX = c, .Width = 137,
         .Decimals = 2, .Display = money, .MaxLength = 24, .Currency = "edtFyBz", .Field = "EN_MRSXF",
         .Attribute = "fy", .ZeroMessage = "", .Title = "费用", .ListWidth = 0, .RightAligned = false,
         .ListFormat = "", .SheetColumn = 6, .SellField = "EN_MCSXF", .CurrencyGap = 1, .CurrencyWidth = 39},
    };
}

TMmSetFrm::TMmSetFrm(const TMmKind &kind, bool isBuy, QWidget *parent)
    : TItemDialog(declOf(kind, isBuy), directed(kind, isBuy), kNames, parent)
    , IsBuy(isBuy)
    , DirectionWord(TMmKind::DirectionWord(isBuy))
    , Label12(BookLabel), Label8(ItemLabel), cbbHYDM(ItemBox), Label4(ItemNameLabel), edtHymc(ItemNameBox)
    , Label1(CodeLabel), edtGqdm(CodeBox), Label9(NameLabel), edtGqmc(NameBox), lbRq(DateLabel), dtpRq(DateBox)
    , edtJg(Figure("edtJg")), edtSl(Figure("edtSl")), edtJe(Figure("edtJe")), edtFy(Figure("edtFy"))
    , Label10(TypeLabel)
    , m_kind(kind)
{
    setObjectName(kind.Methods + QStringLiteral("SetFrm"));
    QList<std::pair<QString, QString>> pairs{{"l_ztbh", "cmbZT"}, {"l_zqnm", "cbbHYDM"}, {"d_rq", "dtpRq"}};
    for (const TItemFigure &f : ItemKind().Figures)
        pairs << std::pair{f.Field, QString::fromLatin1(f.Box)};
    pairs << std::pair{QStringLiteral("L_TZLX"), QStringLiteral("cbbTzlx")};
    SetPairs(pairs);
    for (TCurrencyEdit *box : {edtJg, edtSl, edtJe})
        box->OnChange = [this](QObject *sender) { edtSlChange(sender); };
}

TMmSetFrm::~TMmSetFrm() = default;

void TMmSetFrm::edtSlChange(QObject *Sender)
{
    if (m_computing)
        return;
    m_computing = true;
    const struct Release { bool &flag; ~Release() { flag = false; } } release{m_computing};
    // A result past 38 digits is Null, which the box takes as 0: OK then
    // refuses it ("…不能为0") rather than storing another figure.
    if (Sender == edtJe)
        edtJg->SetDecimal(edtSl->Value() == 0.0 ? Variant(0)
                                                : DecimalQuotient(edtJe->Decimal(), edtSl->Decimal(), edtJg->DecimalPlaces()));
    else
        edtJe->SetDecimal(DecimalProduct(edtJg->Decimal(), edtSl->Decimal(), edtJe->DecimalPlaces()));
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
      << std::pair{QStringLiteral("hydm"), Variant(cbbHYDM->GetExtraValue(QStringLiteral("vc_hydm")))};
    for (int i = 0; i < ItemKind().Figures.size(); ++i)
        a << std::pair{ItemKind().Figures[i].Attribute, Variant(FigureBoxes[i]->Number())};
    a << std::pair{QStringLiteral("tzlx"), Variant(cbbTzlx->GetValue())}
      << std::pair{QStringLiteral("Jsbz"), Variant(CurrencyBoxes.first()->text())}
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
