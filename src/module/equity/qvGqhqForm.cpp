#include "qvGqhqForm.h"

#include "GqhqSet.h"
#include "qvHqForm.h"

namespace {

TListDecl equityQuotes()
{
    TListDecl d = HqListDecl(TGqhqSetFrm::EquityQuotes());
    d.addRecord = GqhqSet::AddRecord;
    d.openRecord = GqhqSet::OpenRecord;
    d.importDialog = GqhqSet::ImportDialog();
    return d;
}

} // namespace

TgqhqForm::TgqhqForm(QWidget *owner)
    : TCategoryListFrame(equityQuotes(), owner)
{
}

TBaseListFrame *qvGqhqForm::Create(QWidget *Owner, int Ywlb, int Verify, TGetQueryParams GetParams)
{
    return CreateCategoryFrame<TgqhqForm>(Owner, Ywlb, Verify, std::move(GetParams));
}
