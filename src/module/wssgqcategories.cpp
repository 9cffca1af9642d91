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

void RegisterWssgqCategories(TCategoryRegistry &registry)
{
    const TCategoryFlags quotes = cfQuoteSelector;
    const TCategoryFlags debt = cfDebtCaptions;
    // In tree order. A category without a frame is not in the tree yet.
    const TCategory categories[] = {
        {.Ywlb =  1101, .Caption = "股权信息", .GroupPath = "未上市股权投资|股权信息", .Flags = quotes,
         .Frame = qvGqjbxxForm::Create, .ImportDialog = GqjbxxSet::ImportDialog()},
        {.Ywlb =  1106, .Caption = "股权行情", .GroupPath = "未上市股权投资|股权行情", .Flags = quotes,
         .Frame = qvGqhqForm::Create, .ImportDialog = GqhqSet::ImportDialog()},
        {.Ywlb =  1102, .Caption = "买入",     .GroupPath = "未上市股权投资|股权流水",
         .Frame = qvGqmmForm::Create, .ImportDialog = qvGqmmSet::ImportDialog(true)},
        {.Ywlb =  1103, .Caption = "卖出",     .GroupPath = "未上市股权投资|股权流水",
         .Frame = qvGqmmForm::Create, .ImportDialog = qvGqmmSet::ImportDialog(false)},
        {.Ywlb =  2312, .Caption = "红利除权", .GroupPath = "未上市股权投资|分红流水",
         .Frame = CreateCategoryFrame<TqvGqhlcqForm>, .ImportDialog = FlowSet::ImportDialog(GqflowKinds::Gqhlcq())},
        {.Ywlb =  2313, .Caption = "红利到账", .GroupPath = "未上市股权投资|分红流水",
         .Frame = CreateCategoryFrame<TqvGqhldzForm>, .ImportDialog = FlowSet::ImportDialog(GqflowKinds::Gqhldz())},
        {.Ywlb =  2314, .Caption = "送股",     .GroupPath = "未上市股权投资|分红流水",
         .Frame = CreateCategoryFrame<TqvGqsgForm>, .ImportDialog = FlowSet::ImportDialog(GqflowKinds::Gqsg())},
        {.Ywlb = 11101, .Caption = "债权信息", .GroupPath = "债权投资|债权信息",       .Flags = quotes | debt,
         .Frame = qvZqjbxxForm::Create, .ImportDialog = ZqjbxxSet::ImportDialog()},
        {.Ywlb = 11106, .Caption = "债权行情", .GroupPath = "债权投资|债权行情",
         .Flags = quotes | debt | cfQuoteChecks | cfAutoQuotesFixed,
         .Frame = qvZqhqForm::Create, .ImportDialog = ZqhqSet::ImportDialog()},
        {.Ywlb = 11102, .Caption = "买入",     .GroupPath = "债权投资|债权流水",       .Flags = debt,
         .Frame = qvZqmmForm::Create, .ImportDialog = qvZqmmSet::ImportDialog(true)},
        {.Ywlb = 11103, .Caption = "卖出",     .GroupPath = "债权投资|债权流水",       .Flags = debt,
         .Frame = qvZqmmForm::Create, .ImportDialog = qvZqmmSet::ImportDialog(false)},
        {.Ywlb =  2322, .Caption = "收益转出", .GroupPath = "债权投资|债权流水",       .Flags = debt,
         .Frame = CreateCategoryFrame<TZqsyzcForm>, .ImportDialog = FlowSet::ImportDialog(ZqflowKinds::Zqsyzc())},
        {.Ywlb =  2323, .Caption = "收益到账", .GroupPath = "债权投资|债权流水",       .Flags = debt,
         .Frame = CreateCategoryFrame<TZqsydzForm>, .ImportDialog = FlowSet::ImportDialog(ZqflowKinds::Zqsydz())},
        {.Ywlb =  2324, .Caption = "到期转出", .GroupPath = "债权投资|债权流水",       .Flags = debt,
         .Frame = CreateCategoryFrame<TZqdqzcForm>, .ImportDialog = FlowSet::ImportDialog(ZqflowKinds::Zqdqzc())},
        {.Ywlb =  2325, .Caption = "到期",     .GroupPath = "债权投资|债权流水",       .Flags = debt,
         .Frame = CreateCategoryFrame<TZqdqForm>, .ImportDialog = FlowSet::ImportDialog(ZqflowKinds::Zqdq())},
    };
    for (const TCategory &category : categories)
        registry.Add(category);
}

TCategoryRegistry WssgqCategories()
{
    TCategoryRegistry registry;
    RegisterWssgqCategories(registry);
    return registry;
}
