#pragma once

#include <import/qvDataImportControl.h>
#include <kit/categorydialog.h>

class TCurrencyEdit;
class TEdit;
class TLabel;
class TQvEdit;
class TqvComboBoxValue;
class TqvfDateTimePicker;

// What tells the equity and the debt dialogs apart beyond their controls.
struct TInstrumentKind
{
    QString LayoutParam;   // the layout switch (fund 0): "FBZQGQDMQFHY"
    QString CountMethod;   // the contracts of an instrument: "getGqhyCount"
    int Shrink = 0;        // pixels the dialog loses in the contracts layout
};

// The master record of an instrument (an equity, a debt), keyed by its
// number l_bh. The layout switch, read once at creation, chooses between
// the contracts layout (any value but "0": no business code or accrual
// fields, Shrink pixels shorter) and the instrument's own business code and
// accrual ("0"). The business code is proposed by the host on a book change
// and when an add or a copy is shown, and checked free on OK of an add or a
// copy; an instrument with contracts keeps its currency in edit mode; the
// accrual rate opens only with 计提.
//
// A category places every control this class names (cmbZT too) in its
// table.
class TInstrumentSet : public TCategoryDialog
{
    Q_OBJECT

public:
    TInstrumentSet(const TCategoryDialogDecl &decl, const TInstrumentKind &kind, QWidget *parent = nullptr);
    ~TInstrumentSet() override;

    TEdit *edtGqdm = nullptr;
    TEdit *edtGqmc = nullptr;
    TCurrencyEdit *edtMz = nullptr;
    TqvComboBoxValue *cbbBz = nullptr;
    TqvfDateTimePicker *dtpFxsj = nullptr;
    TEdit *edtFxf = nullptr;
    TLabel *Label8 = nullptr;
    TQvEdit *edtywdm = nullptr;
    TLabel *Label10 = nullptr;
    TqvComboBoxValue *cbbJsbz = nullptr;
    TLabel *Label11 = nullptr;
    TCurrencyEdit *edtJsbl = nullptr;

    QString ContractSwitch;
    bool OwnBusinessCode() const { return ContractSwitch == QLatin1String("0"); }

    void FormCreate(QObject *Sender) override;
    void cmbZTChange(QObject *Sender) override;
    void cbbJsbzChange(QObject *Sender);

    QList<QWidget *> KeyControls() const override;

protected:
    // The settings the placed controls share: lengths, the currency list's
    // style, the accrual flag's items and handler, the formats.
    void SetupSharedControls();
    // The business code's check in the contracts-free layout; none otherwise.
    InputProblem BusinessCodeInput() const;
    // The accrual fields of the record (ContractSwitch "0"), after the
    // category's own: with them the record pairs.
    QList<TRecordPair> AccrualPairs() const;

    // An import row's book (column 1), with the book change; the accrual
    // flag and rate in percent from these columns (ContractSwitch "0").
    // False with the problem added to Errors.
    bool ReadBook(QStringList &Errors, const Workbook &Sheet, int Row);
    bool ReadAccrual(QStringList &Errors, const Workbook &Sheet, int Row, int flagColumn, int rateColumn);
    // Selects the item with this caption; false when the text names none.
    static bool SelectCaption(TqvComboBoxValue *box, const QString &caption);

    void LoadRecord(Recordset *rs) override;
    bool ConfirmEntry() override;
    void showEvent(QShowEvent *event) override;

    const TInstrumentKind &Kind() const { return m_kind; }
    void ProposeBusinessCode();

private:
    TInstrumentKind m_kind;
};
