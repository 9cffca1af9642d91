#pragma once

#include <import/qvDataImportControl.h>
#include <kinds/HqSet.h>

class TCurrencyEdit;
class TEdit;
class TLabel;

// The debt quote dialog (category 11106): the quote dialog of the debt
// kind, plus the remaining term and the credibility of the quotes the host
// imports automatically (l_hqly 1). Those are read with "Zdgqhq_Item" and
// only then show the two extra rows; every other quote hides them.
class TZqhqSetFrm : public THqSetFrm
{
    Q_OBJECT

public:
    explicit TZqhqSetFrm(QWidget *parent = nullptr);

    static const THqKind &DebtQuotes();

    TLabel *Label2;
    TCurrencyEdit *edtdcq;
    TLabel *Label3;
    TEdit *edtkxd;

    // The key's source (K3): "1" for a quote the host imported.
    bool IsAutomaticQuote() const;

protected:
    void PrepareAdd() override;
    void PrepareMode(int Mode) override;
    bool ReadRecord() override;
    QString VerifyParams() const override;
    // A quote added by hand: source 0, no credibility.
    Variant NewRecordKey(const Variant &AddResult) const override;

private:
    void showAutomaticRows(bool shown, int heightBelow);
};

// The dialog unit's entry points, as GqhqSet's.
namespace ZqhqSet {
inline constexpr auto AddRecord = &TCategoryDialog::AddRecord<TZqhqSetFrm>;
inline constexpr auto OpenRecord = &TCategoryDialog::OpenRecord<TZqhqSetFrm>;
inline constexpr auto ImportDialog = &ImportDialogOf<TZqhqSetFrm>;
} // namespace ZqhqSet
