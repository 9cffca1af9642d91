#pragma once

#include <import/qvDataImportControl.h>
#include <kit/categorydialog.h>

#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

class TCurrencyEdit;
class TEdit;
class TLabel;
class TqvComboBoxValue;
class TqvfDateTimePicker;

// One figure of a flow (an amount, an interest, a principal, a quantity):
// its label and box, the field it shows, the attribute it is sent as, its
// check, its list column and its spreadsheet column.
struct TFlowFigure
{
    const char *Label;         // "Label3"
    QString Caption;           // "除权金额＊"
    int LabelX, Y;
    const char *Box;           // "edtJE"
    int BoxX, Width;
    int Decimals;
    const char *Display;       // ",0.00;-,0.00"
    int MaxLength;
    const char *Currency;      // the settlement currency box after it ("edtJsbz1"), or nullptr
    QString Field;             // "en_jg"
    QString Attribute;         // "cqje"
    QString ZeroMessage;       // refused when 0 ("除权金额不能为0"); empty: 0 passes
    QString Title;             // the list column's and the import messages' name ("除权金额")
    int ListWidth;             // 0: the grid's default
    bool RightAligned;
    const char *ListFormat;    // "#,##0.00"
    int SheetColumn;
    double Max = 0;            // above 0: values are clamped to 0 … Max
    bool FormatOnEditing = false;
};

// A member of the flow design: the equity dividend flows (2312 红利除权,
// 2313 红利到账, 2314 送股) and the debt income and maturity flows (2322 收益转出,
// 2323 收益到账, 2324 到期转出, 2325 到期) are one dialog and one list but for
// these.
struct TFlowKind
{
    int Ywlb = 0;                 // the category code, sent as ywlb
    QString Name;                 // N: "股权红利除权信息"
    QString Methods;              // P: "Gqhlcq"
    QString KindName;             // "股权" or "债权"
    QString ItemMethod;           // "Hydm_Wss_List" or "Hydm_Zq_List"
    QString LayoutSwitch;         // "FBZQGQDMQFHY": "0" names the instruments themselves
    QList<int> Types;             // the investment types offered when the book accounts by them
    QSize Client;                 // the dialog's client area
    int Rows[3] = {};             // the y of the book, name and market-name rows
    int LabelX[2] = {};
    int BoxX[2] = {};
    QString DateCaption;          // "除权日期＊"
    QString DateTitle;            // "除权日期": the list column, the import message
    QString DateAttribute;        // "cqrq"
    const char *DatePicker;       // "dtpCqrq"
    QList<TFlowFigure> Figures;   // in the order of the checks and the list
    int TypeLabelX = 0, TypeY = 0, TypeBoxX = 0;
    int TypeColumn = 5;           // the spreadsheet column of the investment type
    bool TypeRequired = false;    // CheckInput: "投资类型不能为空"
    // The record pairs: field, control's object name.
    QList<std::pair<QString, QString>> Pairs;
    // Sent exactly as written; each placeholder is filled with the value of
    // the attribute it stands for.
    QString AddTemplate, EditTemplate;
    bool EquityReader = false;    // the import names the contract through getGqhybh
    QString MissingContract;      // getGqhybh knows no such contract
    int Shift = 30, Shrink = 40;  // the switch "0": rows up, dialog shorter
    int MarketCodeWidth = 80;
    QStringList FieldLines;       // the import instructions from line 5 on

    const TFlowFigure *FigureOf(const QString &attribute) const;
};

// The flow dialog: adds, shows, edits, copies and verifies one flow of its
// member and imports spreadsheet rows as flows. A flow is keyed by its
// number l_bh and names an item of its book's contract list by the item's
// number (gqhybh).
class TFlowSetFrm : public TCategoryDialog
{
    Q_OBJECT

public:
    explicit TFlowSetFrm(const TFlowKind *kind, QWidget *parent = nullptr);
    ~TFlowSetFrm() override;

    const TFlowKind &Kind() const { return m_kind; }

    TLabel *Label12;
    TLabel *Label1;
    TqvComboBoxValue *cbbHydm;
    TLabel *Label9;
    TEdit *edtHYMC;
    TLabel *Label8;
    TEdit *edtGQDM;
    TLabel *Label2;
    TEdit *edtGqmc;
    TLabel *Label4;
    TqvfDateTimePicker *dtpDate;  // named by the member (dtpCqrq, dtpDzrq, dtpFhrq)
    TLabel *Label5;
    TqvComboBoxValue *cbbTzlx;
    QList<TCurrencyEdit *> FigureBoxes; // parallel to the member's figures
    QList<TEdit *> CurrencyBoxes;       // edtJsbz1, edtJsbz2, …

    TCurrencyEdit *Figure(const char *box) const;

    void FormCreate(QObject *Sender) override;
    void cmbZTChange(QObject *Sender) override;
    void cbbHydmChange(QObject *Sender);

    InputProblem CheckInput() const override;
    QList<QWidget *> RecordControls() const override;
    QStringList RecordFields() const override;

    bool ReadRow(QStringList &Errors, const Workbook &Sheet, int Row) override;

protected:
    QString ViewParams() const override;
    QString EntryParams() const override;
    QString VerifyParams() const override;
    QList<TqvfDateTimePicker *> WorkingDateControls() const override;

private:
    bool readEquityRow(QStringList &Errors, const Workbook &Sheet, int Row);
    bool readDebtRow(QStringList &Errors, const Workbook &Sheet, int Row);
    // Fills the figure boxes from their cells (a blank cell is 0); false,
    // with the row's problem, at the first cell that holds no number.
    bool readFigures(QStringList &Errors, const Workbook &Sheet, int Row);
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
