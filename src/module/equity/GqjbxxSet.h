#pragma once

#include <kinds/InstrumentSet.h>


// The equity dialog (category 1101): adds, shows, edits, copies and
// verifies one equity and imports spreadsheet rows as equities. The layout
// switch FBZQGQDMQFHY (fund 0) chooses between the contracts mode (any
// value but "0": no business code or accrual fields, 64 px shorter) and
// the equity's own business code and accrual ("0").
class TGqjbxxSet : public TInstrumentSet
{
    Q_OBJECT

public:
    explicit TGqjbxxSet(QWidget *parent = nullptr);
    ~TGqjbxxSet() override;

    TLabel *Label12;
    TLabel *Label1;
    TLabel *Label2;
    TLabel *Label7;
    TLabel *Label3;
    TLabel *Label4;
    TLabel *Label5;
    TLabel *Label6;
    TqvComboBoxValue *cbbFxfhy;

    void FormCreate(QObject *Sender) override;

    InputProblem CheckInput() const override;
    QList<TRecordPair> RecordPairs() const override;

    bool ReadRow(QStringList &Errors, const Workbook &Sheet, int Row) override;

protected:
    QString ViewParams() const override;
    QString EntryParams() const override;
    QString VerifyParams() const override;
    QList<TqvfDateTimePicker *> WorkingDateControls() const override;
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
