#pragma once

// The trade kind: the dialog of the equity and the debt trades, each made
// for a direction.

#include <kit/itemdialog.h>

#include <QList>
#include <QString>

class TCurrencyEdit;
class TEdit;
class TLabel;
class TqvComboBoxValue;
class TqvfDateTimePicker;

// A kind of trade: the equity trades (1102 买入, 1103 卖出) and the debt
// trades (11102, 11103) are one dialog and one list but for these. Its
// figures are written without a direction (TItemFigure).
struct TMmKind : TItemKind
{
    int BuyYwlb = 0;         // the buy category (1102)
    int SellYwlb = 0;        // the sell category (1103)
    QString TypeChoices;     // the import instructions' list of the types a book may give

    QString BusinessName(const QString &direction) const { return KindName + direction + QStringLiteral("信息"); }
    static QString DirectionWord(bool isBuy) { return isBuy ? QStringLiteral("买入") : QStringLiteral("卖出"); }
    int Ywlb(bool isBuy) const { return isBuy ? BuyYwlb : SellYwlb; }
};

// The figures every trade has, at the kind's columns: price and quantity on
// the row priceY, amount and fee with their currencies on the row amountY;
// the amount is not read from a sheet.
QList<TItemFigure> TradeFigures(const TItemKind &kind, int priceY, int amountY);

// The trade dialog: adds, shows, edits, copies and verifies one trade of
// its direction (fixed when it is made) and imports spreadsheet rows as
// trades. A trade is keyed by its number l_bh. It names an item of its
// book's contract list by the item's own number (the contract's, or the
// instrument's where instruments are traded themselves), so a trade reopens
// on the contract it was entered for.
//
// Price, quantity and amount follow one rule (edtSlChange): a new price or
// quantity gives amount = price × quantity, a new amount gives price =
// amount ÷ quantity (0 for quantity 0), on the boxes' exact values, rounded
// halves away from zero at the target box's decimals; the fee and any
// further figure are free.
class TMmSetFrm : public TItemDialog
{
    Q_OBJECT

public:
    TMmSetFrm(const TMmKind &kind, bool isBuy, QWidget *parent = nullptr);
    ~TMmSetFrm() override;

    const TMmKind &Kind() const { return m_kind; }
    const bool IsBuy;
    const QString DirectionWord;

    // Components, by the names the trades give them (the item dialog's).
    TLabel *const Label12;
    TLabel *const Label8;
    TqvComboBoxValue *const cbbHYDM;
    TLabel *const Label4;
    TEdit *const edtHymc;
    TLabel *const Label1;
    TEdit *const edtGqdm;
    TLabel *const Label9;
    TEdit *const edtGqmc;
    TLabel *const lbRq;
    TqvfDateTimePicker *const dtpRq;
    TCurrencyEdit *const edtJg;
    TCurrencyEdit *const edtSl;
    TCurrencyEdit *const edtJe;
    TCurrencyEdit *const edtFy;
    TLabel *const Label10;

    void edtSlChange(QObject *Sender);

protected:
    QString ViewParams() const override;
    QString EntryParams() const override;
    QString VerifyParams() const override;

private:
    TMmKind m_kind;
    bool m_computing = false; // the amount rule's guard
};
