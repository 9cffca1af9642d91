#pragma once

#include "categoryframe.h"

class TGqhyForm;

// The equity list (category 1101 "股权信息"); records are added, shown,
// edited, copied and verified in TGqjbxxSet. In contracts mode (the layout
// switch FBZQGQDMQFHY not "0") the contracts of the selected equity are
// listed below it in GqhyForm1 and follow the selection; with "0" the list
// shows each equity's business code and accrual instead.
class TqvGqjbxxForm : public TCategoryListFrame
{
    Q_OBJECT

public:
    explicit TqvGqjbxxForm(QWidget *owner);
    ~TqvGqjbxxForm() override;

    TGqhyForm *GqhyForm1;
    QString ContractSwitch;

    // The contract-parameter callback GqhyForm1 loads its list with; false
    // when no equity row is selected.
    bool ContractParams(QString &Xml) const;

    void LoadData(const Variant &LocateKey) override;
    // bh, Verify and the layout switch.
    QString KeyParams(const Variant &key) const override;

protected:
    bool PrepareListParams(QString &Xml) override;

private:
    void followSelection();
};

// The frame factory of category 1101: the equity frame, and its embedded
// contracts frame set up with the verify flag and the contract callback.
TBaseListFrame *CreateGqjbxxForm(QWidget *Owner, int Ywlb, int Verify, TGetQueryParams GetParams);

namespace qvGqjbxxForm {
inline constexpr auto Create = &CreateGqjbxxForm;
} // namespace qvGqjbxxForm
