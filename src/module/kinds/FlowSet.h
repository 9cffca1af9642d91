#pragma once

// The flow design: the dialog of the equity dividend flows and the debt
// income and maturity flows, each a member described by a TFlowKind.

#include <import/qvDataImportControl.h>
#include <kit/itemdialog.h>

#include <QList>
#include <QString>
#include <QStringList>

class TCurrencyEdit;
class TEdit;
class TLabel;
class TqvComboBoxValue;
class TqvfDateTimePicker;

// One figure of a flow (an amount, an interest, a principal, a quantity).
using TFlowFigure = TItemFigure;

// A member of the flow design: the equity dividend flows (2312 红利除权,
// 2313 红利到账, 2314 送股) and the debt income and maturity flows (2322 收益转出,
// 2323 收益到账, 2324 到期转出, 2325 到期) are one dialog and one list but for
// these.
struct TFlowKind : TItemKind
{
    int Ywlb = 0;                 // the category code, sent as ywlb
    QString Name;                 // N: "股权红利除权信息"
    QString DateAttribute;        // "cqrq"
    const char *DatePicker;       // "dtpCqrq"
    // The record pairs: field, control's object name.
    QList<std::pair<QString, QString>> Pairs;
    // Sent exactly as written; each placeholder is filled with the value of
    // the attribute it stands for.
    QString AddTemplate, EditTemplate;
    // How an import row's problems are reported: prefix + row + infix +
    // message, and the book cell's refusals (the kit's by default).
    QString RowErrorPrefix = QStringLiteral("读取数据第");
    QString RowErrorInfix = QStringLiteral("行出错：");
    QString RowBookRefused = QStringLiteral("账套代码%s不存在或没有权限");
    QString RowBookEmpty;
    QStringList FieldLines;       // the import instructions from line 5 on
};

// The flow dialog: adds, shows, edits, copies and verifies one flow of its
// member and imports spreadsheet rows as flows. A flow is keyed by its
// number l_bh and names an item of its book's contract list by the item's
// number (gqhybh).
class TFlowSetFrm : public TItemDialog
{
    Q_OBJECT

public:
    explicit TFlowSetFrm(const TFlowKind *kind, QWidget *parent = nullptr);
    ~TFlowSetFrm() override;

    const TFlowKind &Kind() const { return m_kind; }

    // Components, by the names the flows give them (the item dialog's).
    TLabel *const Label12;
    TLabel *const Label1;
    TqvComboBoxValue *const cbbHydm;
    TLabel *const Label9;
    TEdit *const edtHYMC;
    TLabel *const Label8;
    TEdit *const edtGQDM;
    TLabel *const Label2;
    TEdit *const edtGqmc;
    TLabel *const Label4;
    TqvfDateTimePicker *const dtpDate;  // named by the member (dtpCqrq, dtpDzrq, dtpFhrq)
    TLabel *const Label5;

protected:
    QString ViewParams() const override;
    QString EntryParams() const override;
    QString VerifyParams() const override;

private:
    Variant attributeValue(const QString &attribute) const;

    TFlowKind m_kind;
};

// A member's own dialog class: the flow dialog made for one member, under
// the class name its category goes by.
template <const TFlowKind &(*Member)()>
class TFlowMemberSet : public TFlowSetFrm
{
public:
    explicit TFlowMemberSet(QWidget *parent = nullptr) : TFlowSetFrm(&Member(), parent) {}
};

// The dialog unit of every member: AddRecord (Verify), OpenRecord (Verify,
// Key = l_bh, Mode: 1 view, 2 edit, 3 verify, 4 copy), true when the dialog
// ended with OK; ImportDialog, the dialog an import run drives.
namespace FlowSet {
bool AddRecord(const TFlowKind &kind, int Verify);
bool OpenRecord(const TFlowKind &kind, int Verify, const Variant &Key, int Mode);
TImportDialogFactory ImportDialog(const TFlowKind &kind);
} // namespace FlowSet
