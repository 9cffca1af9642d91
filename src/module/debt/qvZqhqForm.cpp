#include "qvZqhqForm.h"

#include "ZqhqSet.h"
#include "qvHqForm.h"

namespace {

TListDecl debtQuotes()
{
    TListDecl d = HqListDecl(TZqhqSetFrm::DebtQuotes());
    //                field     title     width
    d.columns << TListColumn{"en_dcq", "待偿期", 98} << TListColumn{"vc_kxd", "可信度", 100};
    d.lookField = QStringLiteral("L_ZTBH;D_HQRQ;VC_ZQDM,l_hqly,vc_kxd");
    d.UseDialog<TZqhqSetFrm>();
    return d;
}

} // namespace

TZqhqForm::TZqhqForm(QWidget *owner)
    : TCategoryListFrame(debtQuotes(), owner)
{
}
