#pragma once

#include <kinds/qvMmForm.h>

// The equity trade list (categories 1102 "买入" and 1103 "卖出", one class
// for both directions); records open in TGqmmSet.
class TqvGqmmFrm : public TMmListFrame
{
    Q_OBJECT

public:
    TqvGqmmFrm(QWidget *owner, int Ywlb);
};

namespace qvGqmmForm {
// The frame factory of categories 1102 and 1103.
inline constexpr auto Create = &CreateCategoryFrame<TqvGqmmFrm>;
} // namespace qvGqmmForm
