#pragma once

#include <kinds/qvMmForm.h>

// The debt trade list (categories 11102 "买入" and 11103 "卖出"): the trade
// list of the debt kind with the interest of its direction; records open
// in TZqmmSet.
class TqvZqmmFrm : public TMmListFrame
{
    Q_OBJECT

public:
    TqvZqmmFrm(QWidget *owner, int Ywlb);
};

namespace qvZqmmForm {
// The frame factory of categories 11102 and 11103.
inline constexpr auto Create = &CreateCategoryFrame<TqvZqmmFrm>;
} // namespace qvZqmmForm
