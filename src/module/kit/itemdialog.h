#pragma once

// The dialog of a record that names a contract item of its book and carries
// figures: the trades and the flows of both kinds of instrument.

#include "categorydialog.h"

#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

#include <utility>

class TCurrencyEdit;
class TEdit;
class TLabel;
class TqvComboBoxValue;

// One figure of an item record (a price, a quantity, an amount, an
// interest, a principal): its label and box, the field it shows, the
// attribute it is sent as, its check, its list column and its spreadsheet
// column. A trade's figure is written without its direction: the dialog
// puts the direction word before its caption, title and zero message and
// takes SellField for a sale.
struct TItemFigure
{
    const char *Label;            // "Label3"
    QString Caption;              // "除权金额＊"
    int LabelX, Y;
    const char *Box;              // "edtJE"
    int BoxX, Width;              // the box's own width, its currency box after it
    int Decimals;
    const char *Display;          // ",0.00;-,0.00"
    int MaxLength;
    const char *Currency;         // the settlement currency box after it ("edtJsbz1"), or nullptr
    QString Field;                // "en_jg"
    QString Attribute;            // "cqje"
    QString ZeroMessage;          // refused when 0 ("除权金额不能为0"); empty: 0 passes
    QString Title;                // the list column's and the import messages' name ("除权金额")
    int ListWidth;                // 0: the grid's default
    bool RightAligned;
    const char *ListFormat;       // "#,##0.00"
    int SheetColumn;              // 0: not read (a trade's amount follows from price and quantity)
    const char *Max = nullptr;    // "999999999999.99": the box takes 0 … Max, named as written
    bool FormatOnEditing = false;
    QString SellField = {};       // a trade's field when selling ("l_mcsl"); empty: Field
    int CurrencyGap = 2, CurrencyWidth = 38;
};

// How a blank date cell of an import row is taken.
enum class TBlankDate {
    WorkingDate,   // the working date
    Required,      // the row's "…不能为空"
    Malformed,     // the row's "…格式不正确", as is the zero date (30 December 1899)
};

// How the import reads an item row: the book in column 1 and the item's
// contract code in column 2, then the date in column 3, the figures in
// their columns and the investment type; the first failing step is the
// row's problem. The messages are the design's own.
struct TItemRowRules
{
    // An empty contract cell, refused before the other cells; empty: the
    // cell is looked up like any code.
    QString ItemEmpty;
    // A code the book's list does not hold, or a number the host gives that
    // the list does not hold.
    QString ItemUnknown;
    // Non-empty: the item is the number this host method answers for the
    // book and the code ("getGqhybh"), asked once the other cells passed;
    // else the item whose vc_hydm is the code, letter case ignored.
    QString ItemNumberMethod;
    TBlankDate BlankDate = TBlankDate::WorkingDate;
    // A figure with a zero message that reads 0 is the row's
    // Title + "格式不正确" (before the input check would say "…不能为0").
    bool ZeroFigureMalformed = false;
    // Non-empty: a type cell that selects no type is this problem; else a
    // text no type has is "投资类型%s不正确" and an empty one is left to the
    // input check.
    QString TypeMalformed;
    int TypeColumn = 5;
};

// The object names of the controls every item record has: every design
// keeps its own.
struct TItemControlNames
{
    const char *ItemLabel, *Item;         // "合约代码＊" and the item box
    const char *ItemNameLabel, *ItemName; // "合约名称"
    const char *CodeLabel, *Code;         // "…市场代码"
    const char *NameLabel, *Name;         // "…市场名称"
    const char *DateLabel, *Date;
    const char *TypeLabel;                // "投资类型"; the box is cbbTzlx
};

// What an item record's dialog is made of besides its date and its own
// rules: the kind of instrument, the contract list, the header, the
// figures and the investment type.
struct TItemKind
{
    QString KindName;             // "股权" or "债权": in the market captions and messages
    QString Methods;              // the host methods' prefix: "Gqmm", "Gqhlcq"
    QString ItemMethod;           // the book's contract items: "Hydm_Wss_List" or "Hydm_Zq_List"
    QString LayoutSwitch;         // "FBZQGQDMQFHY": "0" names the instruments themselves
    QList<int> Types;             // the investment types offered when the book accounts by them
    QSize Client;                 // the dialog's client area
    int Rows[3] = {};             // the y of the book, name and market-name rows
    int LabelX[2] = {};           // the labels' columns, left and right
    int BoxX[2] = {};             // the boxes' columns, each 177 wide unless stated
    QString DateCaption;          // "除权日期＊"
    QString DateTitle;            // "除权日期": the list column, the import messages
    int TypeLabelX = 0, TypeY = 0, TypeBoxX = 0;
    QString TypeRequired;         // the input check's message for no type; empty: the type may be left out
    bool FocusProblems = true;    // an input problem focuses its control
    int Shift = 30, Shrink = 40;  // the switch "0": the rows below the names up, the dialog shorter
    int MarketCodeWidth = 80;     // the list's market code column
    // The item box takes no typing; else it is an editable drop-down that
    // finds an item by any part of its caption.
    bool ItemDropDownList = false;
    QList<TItemFigure> Figures;   // in the order of the checks, the requests and the list
    TItemRowRules Import;
};

// What every item record's dialog declares alike: numbered by l_bh, its
// view, add, edit and verify methods the kind's prefix (Methods) with
// "_View", "_Add", "_Edit", "_Verify"; the design's name and comparison.
TCategoryDialogDecl ItemDecl(const QString &businessName, const TItemKind &kind, TCompareStyle compare);

// The dialog of an item record: the book, the contract item with what it
// shows (its name, the instrument's market code and name, the settlement
// currency beside each figure that has one, all read-only), the date, the
// figures and the investment type. A book change reloads the book's items
// (selecting the first) and types; an item change shows the item. With the
// kind's layout switch "0" the instruments are the items: their code and
// name take the item's boxes and the rows below close up.
class TItemDialog : public TCategoryDialog
{
    Q_OBJECT

public:
    TItemDialog(const TCategoryDialogDecl &decl, const TItemKind &kind, const TItemControlNames &names,
                QWidget *parent = nullptr);
    ~TItemDialog() override;

    const TItemKind &ItemKind() const { return m_kind; }

    // Components, placed by the constructor; every one is a child widget of
    // the dialog. cmbZT is the kit's book selector.
    TLabel *BookLabel;
    TLabel *ItemLabel;
    TqvComboBoxValue *ItemBox;
    TLabel *ItemNameLabel;
    TEdit *ItemNameBox;
    TLabel *CodeLabel;
    TEdit *CodeBox;
    TLabel *NameLabel;
    TEdit *NameBox;
    TLabel *DateLabel;
    TqvfDateTimePicker *DateBox;
    QList<TCurrencyEdit *> FigureBoxes;     // parallel to the kind's figures
    QList<TEdit *> CurrencyBoxes;           // edtJsbz1, edtJsbz2, …
    TLabel *TypeLabel;
    TqvComboBoxValue *cbbTzlx;

    TCurrencyEdit *Figure(const char *box) const;

    void FormCreate(QObject *Sender) override;
    void cmbZTChange(QObject *Sender) override;
    // Shows the item selected: its codes, names and currency.
    void ItemChange();

    // The book, the item, each figure's zero message, the type when the
    // kind requires one.
    InputProblem CheckInput() const override;
    QList<TRecordPair> RecordPairs() const override;

    bool ReadRow(QStringList &Errors, const Workbook &Sheet, int Row) override;

protected:
    // The record pairs: field and control's object name.
    void SetPairs(QList<std::pair<QString, QString>> pairs) { m_pairs = std::move(pairs); }
    QList<TqvfDateTimePicker *> WorkingDateControls() const override;

private:
    void placeFigures();
    bool readItemCode(QStringList &Errors, int Row, const QString &code);
    bool readItemNumber(QStringList &Errors, int Row, const QString &book, const QString &code);
    bool readFigures(QStringList &Errors, const Workbook &Sheet, int Row);
    bool readType(QStringList &Errors, int Row, const QString &type);

    TItemKind m_kind;
    QList<std::pair<QString, QString>> m_pairs;
};
