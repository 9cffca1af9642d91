/*
 * Runs the dialog of any flow member from its TFlowKind. The helpers turn the kind into the item
 * dialog's declaration and control names; the constructor keeps a copy of the kind and sets its
 * record pairs. For an entry, EntryParams picks the add or edit template and asks attributeValue
 * for each placeholder, so members can differ in their requests without code of their own.
 */
#include "FlowSet.h"

#include <controls/combobook.h>
#include <controls/comboboxvalue.h>
#include <controls/currencyedit.h>
#include <controls/datetimepicker.h>
#include <controls/qvcontrols.h>
#include <hostintf/xmloperator.h>
#include <values/datetime.h>

#include <QRegularExpression>

namespace {

// The host's request templates, sent exactly as written (spacing included).
const QString kVerifyParams = QStringLiteral("<Params l_bh=\"%d\" xgbz=\"%d\"/>");

TCategoryDialogDecl declOf(const TFlowKind &kind)
{
    TCategoryDialogDecl d = ItemDecl(kind.Name, kind, TCompareStyle::ByState);
    d.RowErrorPrefix = kind.RowErrorPrefix;
    d.RowErrorInfix = kind.RowErrorInfix;
    d.RowBookRefused = kind.RowBookRefused;
    d.RowBookEmpty = kind.RowBookEmpty;
    return d;
}

TItemControlNames namesOf(const TFlowKind &kind)
{
    return {.ItemLabel = "Label1", .Item = "cbbHydm", .ItemNameLabel = "Label9", .ItemName = "edtHYMC",
            .CodeLabel = "Label8", .Code = "edtGQDM", .NameLabel = "Label2",     .Name = "edtGqmc",
            .DateLabel = "Label4", .Date = kind.DatePicker, .TypeLabel = "Label5"};
}

} // namespace

// kind must not be null, as it is dereferenced for the base. The named members are aliases of the
// item dialog's controls and create nothing themselves.
TFlowSetFrm::TFlowSetFrm(const TFlowKind *kind, QWidget *parent)
    : TItemDialog(declOf(*kind), *kind, namesOf(*kind), parent)
    , Label12(BookLabel), Label1(ItemLabel), cbbHydm(ItemBox), Label9(ItemNameLabel), edtHYMC(ItemNameBox)
    , Label8(CodeLabel), edtGQDM(CodeBox), Label2(NameLabel), edtGqmc(NameBox), Label4(DateLabel), dtpDate(DateBox)
    , Label5(TypeLabel)
    , m_kind(*kind)
{
    setObjectName(m_kind.Methods + QStringLiteral("Set"));
    SetPairs(m_kind.Pairs);
}

TFlowSetFrm::~TFlowSetFrm() = default;

QString TFlowSetFrm::ViewParams() const
{
    QStringList names{QStringLiteral("l_bh"), QStringLiteral("Verify")};
    QVector<Variant> values{RecordKey, Variant(VerifyFlag)};
    // Action goes out only when VerifyFlag is 1. Names and values are matched by position, so both
    // lists grow together.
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

// Maps a template attribute to the dialog's current value. Names are compared with case, and an
// unknown one yields an empty string without an error.
Variant TFlowSetFrm::attributeValue(const QString &a) const
{
    if (a == QLatin1String("l_bh"))
        return RecordNo;
    if (a == QLatin1String("ztbh"))
        return cmbZT->GetCodes();
    if (a == QLatin1String("gqhybh"))
        return cbbHydm->GetValue();
    // A member may have no currency box, and first() must not be called on an empty list.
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
    // Figure i of the kind belongs to box i, so both lists must keep the same order.
    for (int i = 0; i < m_kind.Figures.size(); ++i)
        if (m_kind.Figures[i].Attribute == a)
            return FigureBoxes[i]->Text(); // empty for 0
    return QString();
}

QString TFlowSetFrm::EntryParams() const
{
    const bool edit = DialogMode == dmEdit;
    const QString &pattern = edit ? m_kind.EditTemplate : m_kind.AddTemplate;
    // Captures the attribute name before each %s or %d: l_bh="%d" ztbh = "%s" gives l_bh, then
    // ztbh. A placeholder written in another form gets no value, and the later values would shift.
    static const QRegularExpression placeholder(QStringLiteral("([A-Za-z_]+)\\s*=\\s*\"%[sd]\""));
    QVector<Variant> values;
    for (const QRegularExpressionMatch &m : placeholder.globalMatch(pattern))
        values << attributeValue(m.captured(1));
    return FormatParam(pattern, values);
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

// The factory is given the kind's address, so the kind must still exist when the import makes its
// dialog.
TImportDialogFactory ImportDialog(const TFlowKind &kind)
{
    return ImportDialogOf<TFlowSetFrm>(&kind);
}

} // namespace FlowSet
