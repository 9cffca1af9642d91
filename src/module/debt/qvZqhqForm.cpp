#include "qvZqhqForm.h"

#include "ZqhqSet.h"
#include <kinds/qvHqForm.h>

namespace {

TListDecl debtQuotes()
{
    TListDecl d = HqListDecl(TZqhqSetFrm::DebtQuotes());
    //                field     title     width
    d.Columns << TListColumn{"en_dcq", "待偿期", 98} << TListColumn{"vc_kxd", "可信度", 100};
    d.LookField = QStringLiteral("L_ZTBH;D_HQRQ;VC_ZQDM,l_hqly,vc_kxd");
    // A hand-entered and an automatic quote of one day, or two automatic
    // ones, may be pending together: the undo names the source (K3) and the
    // credibility (K4) too, so that it undoes the one chosen.
    d.UndoKeyTemplate =
        QStringLiteral("<Param ztbh=\"%s\" hqrq=\"%s\" zqdm=\"%s\" hqly=\"%s\" kxd=\"%s\"  Verify=\"%d\"/>");
    d.UndoKeyParts = 5;
    d.UseDialog<TZqhqSetFrm>();
    return d;
}

} // namespace

TZqhqForm::TZqhqForm(QWidget *owner, int ywlb)
    : THqListFrame(debtQuotes(), ywlb, owner)
{
}
