#pragma once

#include <kit/categoryframe.h>

// The equity quote list (category 1106 "股权行情"); records are added,
// shown, edited, copied and verified in TGqhqSetFrm.
class TgqhqForm : public TCategoryListFrame
{
    Q_OBJECT

public:
    explicit TgqhqForm(QWidget *owner);
};

namespace qvGqhqForm {
// The frame factory of category 1106.
inline constexpr auto Create = &CreateCategoryFrame<TgqhqForm>;
} // namespace qvGqhqForm
