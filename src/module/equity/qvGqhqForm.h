#pragma once

#include <kinds/qvHqForm.h>

// The equity quote list (category 1106 "股权行情"); records are added,
// shown, edited, copied and verified in TGqhqSetFrm.
class TgqhqForm : public THqListFrame
{
    Q_OBJECT

public:
    TgqhqForm(QWidget *owner, int ywlb);
};

namespace qvGqhqForm {
// The frame factory of category 1106.
inline constexpr auto Create = &CreateCategoryFrame<TgqhqForm>;
} // namespace qvGqhqForm
