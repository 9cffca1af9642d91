#pragma once

#include "categorydialog.h"
#include "qvDataImportControl.h"

class TCurrencyEdit;
class TEdit;
class TLabel;
class TQvEdit;
class TqvComboBoxValue;
class TqvfDateTimePicker;

// The equity dialog (category 1101): adds, shows, edits, copies and
// verifies one equity and imports spreadsheet rows as equities. The layout
// switch FBZQGQDMQFHY (fund 0) chooses between the contracts mode (any
// value but "0": no business code or accrual fields, 64 px shorter) and
// the equity's own business code and accrual ("0").
class TGqjbxxSet : public TCategoryDialog
{
    Q_OBJECT

public:
    explicit TGqjbxxSet(QWidget *parent = nullptr);
    ~TGqjbxxSet() override;

    TLabel *Label12;
    TLabel *Label1;
    TEdit *edtGqdm;
    TLabel *Label2;
    TEdit *edtGqmc;
    TLabel *Label7;
    TCurrencyEdit *edtMz;
    TLabel *Label3;
    TqvComboBoxValue *cbbBz;
    TLabel *Label4;
    TqvfDateTimePicker *dtpFxsj;
    TLabel *Label5;
    TEdit *edtFxf;
    TLabel *Label6;
    TqvComboBoxValue *cbbFxfhy;
    TLabel *Label8;
    TQvEdit *edtywdm;
    TLabel *Label10;
    TqvComboBoxValue *cbbJsbz;
    TLabel *Label11;
    TCurrencyEdit *edtJsbl;

    QString ContractSwitch;
    bool OwnBusinessCode() const { return ContractSwitch == QLatin1String("0"); }

    void FormCreate(QObject *Sender) override;
    void cmbZTChange(QObject *Sender) override;
    void cbbJsbzChange(QObject *Sender);

    InputProblem CheckInput() const override;
    QList<QWidget *> RecordControls() const override;
    QStringList RecordFields() const override;
    QList<QWidget *> KeyControls() const override;

    bool ReadRow(QStringList &Errors, const Workbook &Sheet, int Row) override;

protected:
    QString ViewParams() const override;
    QString EntryParams() const override;
    QString VerifyParams() const override;
    void PrepareAdd() override;
    void LoadRecord(Recordset *rs) override;
    bool ConfirmEntry() override;
    void showEvent(QShowEvent *event) override;

private:
    void proposeBusinessCode();
};

// The dialog unit's entry points: AddRecord (Verify) and OpenRecord (Verify,
// Key, Mode: 1 view, 2 edit, 3 verify, 4 copy; the key is the equity's
// l_bh), true when the dialog ended with OK; ImportDialog, the dialog an
// import run drives.
namespace GqjbxxSet {
inline constexpr auto AddRecord = &TCategoryDialog::AddRecord<TGqjbxxSet>;
inline constexpr auto OpenRecord = &TCategoryDialog::OpenRecord<TGqjbxxSet>;
inline constexpr auto ImportDialog = &ImportDialogOf<TGqjbxxSet>;
} // namespace GqjbxxSet
