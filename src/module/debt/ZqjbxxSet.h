#pragma once

#include <controls/comboboxvalue.h>
#include <kinds/InstrumentSet.h>

class TBitBtn;
class TDateTimePicker;

// The interest calculation method's list: its drop-down is as wide as its
// longest caption needs (bytes of the caption in the host's code page ×
// half the font height + 10), never narrower than the box.
class TqvWideComboBox : public TqvComboBoxValue
{
    Q_OBJECT

public:
    using TqvComboBoxValue::TqvComboBoxValue;
    int DropDownWidth() const;

protected:
    void showPopup() override;
};

// The debt dialog (category 11101): adds, shows, edits, copies and verifies
// one debt, opens its floating-rate schedule and imports spreadsheet rows as
// debts. The layout switch FBZQZQDMQFHY chooses the contracts layout (any
// value but "0": no business code or accrual fields, 32 px shorter) or the
// debt's own business code and accrual ("0").
//
// A new debt and a copy get their number (RecordId) from the host before
// the dialog is shown; the rates are read when it is shown and written with
// TGQLL_Update after the debt, only when the rate window reported a change
// (or a copy brought the copied debt's rates) and while the debt is
// floating. An edit that changed only the rates sends only the rates.
class TZqjbxxSet : public TInstrumentSet
{
    Q_OBJECT

public:
    explicit TZqjbxxSet(QWidget *parent = nullptr);
    ~TZqjbxxSet() override;

    TLabel *Label12;
    TLabel *Label1;
    TLabel *Label2;
    TLabel *Label7;
    TLabel *Label3;
    TLabel *Label4;
    TLabel *Label5;
    TLabel *Label6;
    TqvComboBoxValue *cbbQjjj;
    TLabel *Label13;
    TqvComboBoxValue *cbbJxfs;
    TLabel *Label14;
    TCurrencyEdit *edtNll;
    TEdit *edtPer1;
    TBitBtn *btnFxllsz;
    TLabel *Label15;
    TqvfDateTimePicker *dtpQXRQ;
    TLabel *Label16;
    TqvfDateTimePicker *dtpDqrq;
    TLabel *Label17;
    TDateTimePicker *dtpSCFXR;
    TLabel *Label18;
    TqvComboBoxValue *cbbFxfs;
    TLabel *Label19;
    TqvWideComboBox *cbbLxjsff;
    TLabel *Label32;
    TqvComboBoxValue *cbsppics;
    TLabel *Label20;
    TqvComboBoxValue *cbbSfdk;

    int RecordId = 0;      // BH of an add and mainbh of the rates: a new number in add and copy mode
    int CopyFrom = 0;      // the copied debt (copy mode)
    QString LoadedRates;   // the rates as read when the dialog was shown (every version)
    QString EditedRates;   // the rates the window last gave back, to be saved

    void FormCreate(QObject *Sender) override;
    void cbbJxfsChange(QObject *Sender);
    void cbbFxfsChange(QObject *Sender);
    void dtpSCFXRChange(QObject *Sender);
    void btnFxllszClick();

    // The version of the rates the window is given now: in view and verify
    // mode with the comparison panel the one its radio buttons choose, else
    // the record's current one; otherwise the edited rows (which start as
    // the pending version of a pending record, else as the rows read).
    QString RatesForWindow() const;
    // The rate window's mode: 0 add, 1 read-only, 2 edit.
    int RateMode() const;
    // Whether OK will send the rates.
    bool RatesToSave() const;

    InputProblem CheckInput() const override;
    QList<TRecordPair> RecordPairs() const override;

    bool ReadRow(QStringList &Errors, const Workbook &Sheet, int Row) override;

protected:
    QString ViewParams() const override;
    QString EntryParams() const override;
    QString VerifyParams() const override;
    QList<TqvfDateTimePicker *> WorkingDateControls() const override;
    void PrepareAdd() override;
    void PrepareMode(int Mode) override;
    bool SendEdit() override;
    void AfterSave() override;
    void showEvent(QShowEvent *event) override;

private:
    bool pendingRecord() const;
    bool schedulesCompared() const;
    // The rows of the pending (l_xgbz 1) or the verified (0) version.
    QString versionRates(bool pending) const;
    bool takeNewNumber();
    void readRates();
    bool sendRates(const QString &caption, int flags, QString *error);

    bool m_ratesRead = false;      // the rates were read (or there were none to read)
    bool m_ratesChanged = false;   // the window reported a change, or a copy brought rates
    bool m_ratesOnly = false;      // this edit sent only the rates
};

// The dialog unit's entry points: AddRecord (Verify) and OpenRecord (Verify,
// Key, Mode: 1 view, 2 edit, 3 verify, 4 copy; the key is the debt's l_bh),
// true when the dialog ended with OK; ImportDialog, the dialog an import run
// drives.
namespace ZqjbxxSet {
inline constexpr auto AddRecord = &TCategoryDialog::AddRecord<TZqjbxxSet>;
inline constexpr auto OpenRecord = &TCategoryDialog::OpenRecord<TZqjbxxSet>;
inline constexpr auto ImportDialog = &ImportDialogOf<TZqjbxxSet>;
} // namespace ZqjbxxSet
