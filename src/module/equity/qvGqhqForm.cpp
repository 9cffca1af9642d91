/*
 * Builds the equity quote list from the same THqKind as its dialog, TGqhqSetFrm.
 */
#include "qvGqhqForm.h"

#include "GqhqSet.h"
#include <kinds/qvHqForm.h>

namespace {

TListDecl equityQuotes()
{
    TListDecl d = HqListDecl(TGqhqSetFrm::EquityQuotes());
    d.UseDialog<TGqhqSetFrm>();
    return d;
}

} // namespace

TgqhqForm::TgqhqForm(QWidget *owner, int ywlb)
    : THqListFrame(equityQuotes(), ywlb, owner)
{
}
