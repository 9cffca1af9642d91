#pragma once

#include <kit/categorydialog.h>

#include <QSize>
#include <QString>

class TCurrencyEdit;
class TEdit;
class TLabel;
class TqvComboBoxValue;
class TqvfDateTimePicker;

// A kind of market quote: the equity quotes (category 1106) and the debt
// quotes (11106) are the same dialog and the same list but for these.
struct THqKind
{
    QString Name;           // "股权" or "债权": in every caption, check and message
    QString Methods;        // the host methods' prefix: "Gqhq" or "Zqhq" (_list, _Add, _Edit, _Del, _Undo)
    QString CodeMethod;     // the book's market codes: "Gqhq_GetGqdm"
    QString SampleCode;     // the market code the import instructions show: "GQ0001"
    QSize Client;           // the dialog's client area
    int LabelX = 0;         // the labels' column
    int BoxX = 0;           // the boxes' column, each 177 wide

    QString BusinessName() const { return Name + QStringLiteral("行情信息"); }
};

// The quote dialog: adds, shows, edits, copies and verifies one quote and
// imports spreadsheet rows as quotes. A quote is keyed by (book code, quote
// date, market code); edit mode can change only its price. Both kinds read
// a quote with "Gqhq_View" and verify it with "Gqhq_Verify".
class THqSetFrm : public TCategoryDialog
{
    Q_OBJECT

public:
    THqSetFrm(const THqKind &kind, QWidget *parent = nullptr);
    ~THqSetFrm() override;

    const THqKind &Kind() const { return m_kind; }

    // Components; every one is a child widget of the dialog. cmbZT is the
    // kit's book selector.
    TLabel *Label12;
    TLabel *Label1;
    TqvComboBoxValue *cbbGqdm;
    TLabel *Label9;
    TEdit *edtGqmc;
    TLabel *Label5;
    TqvfDateTimePicker *dtpHqrq;
    TLabel *Label4;
    TCurrencyEdit *edtHqjg;

    void FormCreate(QObject *Sender) override;
    void cmbZTChange(QObject *Sender) override;
    void cbbGqdmChange(QObject *Sender);

    InputProblem CheckInput() const override;
    QList<TRecordPair> RecordPairs() const override;
    QList<QWidget *> KeyControls() const override;

    bool ReadRow(QStringList &Errors, const Workbook &Sheet, int Row) override;

protected:
    QString ViewParams() const override;
    QString EntryParams() const override;
    QString VerifyParams() const override;
    // A quote just added or copied: book, date and market code as entered.
    Variant NewRecordKey(const Variant &AddResult) const override;
    // The date of a new quote: the working date.
    void PrepareAdd() override;

private:
    THqKind m_kind;
};
