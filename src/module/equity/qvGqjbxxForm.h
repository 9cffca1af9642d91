#pragma once

#include <kinds/InstrumentForm.h>

class TGqhyForm;

// The equity list (category 1101 "股权信息"); records are added, shown,
// edited, copied and verified in TGqjbxxSet. In contracts mode (the layout
// switch FBZQGQDMQFHY not "0") the contracts of the selected equity are
// listed below it in GqhyForm1 and follow the selection; with "0" the list
// shows each equity's business code and accrual instead.
class TqvGqjbxxForm : public TInstrumentListFrame
{
    Q_OBJECT

public:
    explicit TqvGqjbxxForm(QWidget *owner);
    ~TqvGqjbxxForm() override;

    TGqhyForm *const GqhyForm1;
};

namespace qvGqjbxxForm {
inline constexpr auto Create = &CreateInstrumentFrame<TqvGqjbxxForm>;
} // namespace qvGqjbxxForm
