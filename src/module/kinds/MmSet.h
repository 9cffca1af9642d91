#pragma once

#include <kit/categorydialog.h>

#include <QList>
#include <QSize>
#include <QString>

class TCurrencyEdit;
class TEdit;
class TLabel;
class TqvComboBoxValue;
class TqvfDateTimePicker;

// A kind of trade: the equity trades (1102 买入, 1103 卖出) and the debt
// trades (11102, 11103) are one dialog and one list but for these.
struct TMmKind
{
    QString Name;            // "股权" or "债权": in every caption built with the direction
    QString Methods;         // the host methods' prefix: "Gqmm" or "Zqmm"
    QString ItemMethod;      // the book's contract items: "Hydm_Wss_List"
    QString LayoutSwitch;    // "FBZQGQDMQFHY": "0" trades the instruments themselves
    QList<int> Types;        // the investment types offered when the book accounts by them
    int BuyYwlb = 0;         // the buy category (1102); the other one sells
    QSize Client;            // the dialog's client area
    int Rows[6] = {};        // the rows' y
    int LabelX[2] = {};      // the labels' columns, left and right
    int BoxX[2] = {};        // the boxes' columns, each 177 wide unless stated
    int MarketCodeWidth = 0; // the list's market code column

    QString BusinessName(const QString &direction) const { return Name + direction + QStringLiteral("信息"); }
    static QString DirectionWord(bool isBuy) { return isBuy ? QStringLiteral("买入") : QStringLiteral("卖出"); }
};

// The trade dialog: adds, shows, edits, copies and verifies one trade of
// its direction (fixed when it is made) and imports spreadsheet rows as
// trades. A trade is keyed by its number l_bh. It names an item of its
// book's contract list by the item's own number (the contract's, or the
// instrument's where instruments are traded themselves), so a trade reopens
// on the contract it was entered for.
//
// Price, quantity and amount follow one rule (edtSlChange): a new price or
// quantity gives amount = price × quantity, a new amount gives price =
// amount ÷ quantity (0 for quantity 0), on the boxes' rounded values; the
// fee is free.
class TMmSetFrm : public TCategoryDialog
{
    Q_OBJECT

public:
    TMmSetFrm(const TMmKind &kind, bool isBuy, QWidget *parent = nullptr);
    ~TMmSetFrm() override;

    const TMmKind &Kind() const { return m_kind; }
    const bool IsBuy;
    const QString DirectionWord;

    // Components; every one is a child widget of the dialog. cmbZT is the
    // kit's book selector.
    TLabel *Label12;
    TLabel *Label8;
    TqvComboBoxValue *cbbHYDM;
    TLabel *Label4;
    TEdit *edtHymc;
    TLabel *Label1;
    TEdit *edtGqdm;
    TLabel *Label9;
    TEdit *edtGqmc;
    TLabel *lbRq;
    TqvfDateTimePicker *dtpRq;
    TLabel *lbJg;
    TCurrencyEdit *edtJg;
    TLabel *lbSl;
    TCurrencyEdit *edtSl;
    TLabel *lbJe;
    TCurrencyEdit *edtJe;
    TEdit *edtJeBz;
    TLabel *lbFy;
    TCurrencyEdit *edtFy;
    TEdit *edtFyBz;
    TLabel *Label10;
    TqvComboBoxValue *cbbTzlx;

    void FormCreate(QObject *Sender) override;
    void cmbZTChange(QObject *Sender) override;
    void cbbHYDMChange(QObject *Sender);
    void edtSlChange(QObject *Sender);

    InputProblem CheckInput() const override;
    QList<QWidget *> RecordControls() const override;
    QStringList RecordFields() const override;

    bool ReadRow(QStringList &Errors, const Workbook &Sheet, int Row) override;

protected:
    QString ViewParams() const override;
    QString EntryParams() const override;
    QString VerifyParams() const override;
    QList<TqvfDateTimePicker *> WorkingDateControls() const override;

    // The direction's field of a figure: "l_mrsl" or "l_mcsl" for "sl".
    QString DirectionField(const char *buy, const char *sell) const;
    // The currency boxes the contract's settlement currency goes to.
    virtual QList<TEdit *> CurrencyBoxes() const;
    // The figures of the add and edit documents after the fee, and the
    // spreadsheet columns they are read from; the investment type's column.
    virtual QList<std::pair<QString, Variant>> ExtraFigures() const { return {}; }
    virtual bool ReadExtraFigures(QStringList &Errors, const Workbook &Sheet, int Row)
    {
        Q_UNUSED(Errors);
        Q_UNUSED(Sheet);
        Q_UNUSED(Row);
        return true;
    }
    virtual int TypeColumn() const { return 7; }

private:
    TMmKind m_kind;
    bool m_computing = false; // the amount rule's guard
};
