#pragma once

#include <kinds/qvHqForm.h>

// The debt quote list (category 11106 "债权行情"): the quote list of the
// debt kind with the remaining term and the credibility, keyed also by the
// quote's source and credibility; records open in TZqhqSetFrm.
class TZqhqForm : public THqListFrame
{
    Q_OBJECT

public:
    TZqhqForm(QWidget *owner, int ywlb);
};

namespace qvZqhqForm {
// The frame factory of category 11106.
inline constexpr auto Create = &CreateCategoryFrame<TZqhqForm>;
} // namespace qvZqhqForm
