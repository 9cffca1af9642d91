/*
 * Fills a registry with two branches of the navigation tree, equity investments first and debt
 * investments after them. Each entry joins a business code to its caption, tree path, window
 * flags, frame factory and import dialog. Information and quote categories are added directly with
 * their codes written here, while trades and flows pass through two helpers that read the code
 * from a kind object. The order of the calls is the tree order, so moving a line moves its node. A
 * caller either hands in a registry to be filled or takes a new one by value.
 */
#include "wssgqcategories.h"

#include <debt/ZqhqSet.h>
#include <debt/ZqjbxxSet.h>
#include <debt/qvZqhqForm.h>
#include <debt/qvZqjbxxForm.h>
#include <debt/qvZqmmForm.h>
#include <debt/qvZqmmSet.h>
#include <equity/GqhqSet.h>
#include <equity/GqjbxxSet.h>
#include <equity/qvGqhqForm.h>
#include <equity/qvGqjbxxForm.h>
#include <equity/qvGqmmForm.h>
#include <equity/qvGqmmSet.h>
// Flows
#include <debt/ZqflowKinds.h>
#include <equity/GqflowKinds.h>
#include <kinds/FlowSet.h>

namespace {

// A trade kind's two categories, buying then selling, under their codes.
void addTrades(TCategoryRegistry &registry, const TMmKind &kind, const char *group, TCategoryFlags flags,
               TFrameFactory frame, TImportDialogFactory (*dialog)(bool IsBuy))
{
    // One call adds two entries that share group, flags and frame factory but differ in code,
    // caption and import dialog. The order true, false puts buying above selling in the tree.
    for (const bool isBuy : {true, false})
        registry.Add({.Ywlb = kind.Ywlb(isBuy), .Caption = TMmKind::DirectionWord(isBuy),
                      .GroupPath = QString::fromUtf8(group), .Flags = flags, .Frame = frame,
                      .ImportDialog = dialog(isBuy)});
}

// A flow member's category under its code.
void addFlow(TCategoryRegistry &registry, const TFlowKind &kind, const char *caption, const char *group,
             TCategoryFlags flags, TFrameFactory frame)
{
    // Code and import dialog both come from the same kind, so a flow cannot end up with the dialog
    // of another.
    registry.Add({.Ywlb = kind.Ywlb, .Caption = QString::fromUtf8(caption), .GroupPath = QString::fromUtf8(group),
                  .Flags = flags, .Frame = frame, .ImportDialog = FlowSet::ImportDialog(kind)});
}

} // namespace

void RegisterWssgqCategories(TCategoryRegistry &registry)
{
    // The flags combine with |, as in quotes | debt; an empty {} switches none of them on.
    const TCategoryFlags quotes = cfQuoteSelector;
    const TCategoryFlags debt = cfDebtCaptions;
    // In tree order. The trades and flows take their codes from their kinds.
    registry.Add({.Ywlb = 1101, .Caption = "股权信息", .GroupPath = "未上市股权投资|股权信息", .Flags = quotes,
                  .Frame = qvGqjbxxForm::Create, .ImportDialog = GqjbxxSet::ImportDialog()});
    registry.Add({.Ywlb = 1106, .Caption = "股权行情", .GroupPath = "未上市股权投资|股权行情", .Flags = quotes,
                  .Frame = qvGqhqForm::Create, .ImportDialog = GqhqSet::ImportDialog()});
    // ImportDialog is passed here without parentheses, because addTrades calls it once for each
    // direction. The direct entries call theirs on the spot and store the result.
    addTrades(registry, TGqmmSet::EquityTrades(), "未上市股权投资|股权流水", {}, qvGqmmForm::Create,
              qvGqmmSet::ImportDialog);
    addFlow(registry, GqflowKinds::Gqhlcq(), "红利除权", "未上市股权投资|分红流水", {}, CreateCategoryFrame<TqvGqhlcqForm>);
    addFlow(registry, GqflowKinds::Gqhldz(), "红利到账", "未上市股权投资|分红流水", {}, CreateCategoryFrame<TqvGqhldzForm>);
    addFlow(registry, GqflowKinds::Gqsg(),   "送股",     "未上市股权投资|分红流水", {}, CreateCategoryFrame<TqvGqsgForm>);
    registry.Add({.Ywlb = 11101, .Caption = "债权信息", .GroupPath = "债权投资|债权信息", .Flags = quotes | debt,
                  .Frame = qvZqjbxxForm::Create, .ImportDialog = ZqjbxxSet::ImportDialog()});
    // The one category with four flags: besides the quote selector and debt captions it also sets
    // cfQuoteChecks and cfAutoQuotesFixed.
    registry.Add({.Ywlb = 11106, .Caption = "债权行情", .GroupPath = "债权投资|债权行情",
                  .Flags = quotes | debt | cfQuoteChecks | cfAutoQuotesFixed,
                  .Frame = qvZqhqForm::Create, .ImportDialog = ZqhqSet::ImportDialog()});
    // The two debt trades and the four debt flows below use the same group path, so these six
    // categories belong to one group.
    addTrades(registry, TZqmmSet::DebtTrades(), "债权投资|债权流水", debt, qvZqmmForm::Create, qvZqmmSet::ImportDialog);
    addFlow(registry, ZqflowKinds::Zqsyzc(), "收益转出", "债权投资|债权流水", debt, CreateCategoryFrame<TZqsyzcForm>);
    addFlow(registry, ZqflowKinds::Zqsydz(), "收益到账", "债权投资|债权流水", debt, CreateCategoryFrame<TZqsydzForm>);
    addFlow(registry, ZqflowKinds::Zqdqzc(), "到期转出", "债权投资|债权流水", debt, CreateCategoryFrame<TZqdqzcForm>);
    addFlow(registry, ZqflowKinds::Zqdq(),   "到期",     "债权投资|债权流水", debt, CreateCategoryFrame<TZqdqForm>);
}

TCategoryRegistry WssgqCategories()
{
    TCategoryRegistry registry;
    RegisterWssgqCategories(registry);
    return registry;
}
