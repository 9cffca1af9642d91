#pragma once

#include <kinds/InstrumentForm.h>

class TZqhyForm;

// The debt list (category 11101 "债权信息"); records are added, shown,
// edited, copied and verified in TZqjbxxSet. In contracts mode (the layout
// switch FBZQZQDMQFHY not "0") the contracts of the selected debt are
// listed below it in ZqhyForm1 and follow the selection; with "0" the list
// shows each debt's business code and accrual instead.
class TqvZqjbxxForm : public TInstrumentListFrame
{
    Q_OBJECT

public:
    explicit TqvZqjbxxForm(QWidget *owner);
    ~TqvZqjbxxForm() override;

    TZqhyForm *const ZqhyForm1;
};

namespace qvZqjbxxForm {
inline constexpr auto Create = &CreateInstrumentFrame<TqvZqjbxxForm>;
} // namespace qvZqjbxxForm
