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
    d.addRecord = ZqhqSet::AddRecord;
    d.openRecord = ZqhqSet::OpenRecord;
    d.importDialog = ZqhqSet::ImportDialog();
    return d;
}

} // namespace

TZqhqForm::TZqhqForm(QWidget *owner)
    : TCategoryListFrame(debtQuotes(), owner)
{
}

TBaseListFrame *qvZqhqForm::Create(QWidget *Owner, int Ywlb, int Verify, TGetQueryParams GetParams)
{
    return CreateCategoryFrame<TZqhqForm>(Owner, Ywlb, Verify, std::move(GetParams));
}
