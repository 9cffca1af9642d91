/*
 * Maps category codes to the factories that make their frames and holds a fixed table of captions
 * and tree paths. FrameFactoryRegistration enters a frame factory here and passes an import dialog
 * on to ImportRegistry.
 */
#include "framecommands.h"

#include "importregistry.h"

#include <QHash>

namespace {

// Filled by static registrations while the library loads, so it must exist
// before any of them runs: a function-local static.
QHash<int, TFrameFactory> &registry()
{
    static QHash<int, TFrameFactory> factories;
    return factories;
}

const TCategory kCategories[] = {
    //  Ywlb   caption       group path
    {1101,  "股权信息", "未上市股权投资|股权信息"},
    {1106,  "股权行情", "未上市股权投资|股权行情"},
    {1102,  "买入",     "未上市股权投资|股权流水"},
    {1103,  "卖出",     "未上市股权投资|股权流水"},
    {2312,  "红利除权", "未上市股权投资|分红流水"},
    {2313,  "红利到账", "未上市股权投资|分红流水"},
    {2314,  "送股",     "未上市股权投资|分红流水"},
    {11101, "债权信息", "债权投资|债权信息"},
    {11106, "债权行情", "债权投资|债权行情"},
    {11102, "买入",     "债权投资|债权流水"},
    {11103, "卖出",     "债权投资|债权流水"},
    {2322,  "收益转出", "债权投资|债权流水"},
    {2323,  "收益到账", "债权投资|债权流水"},
    {2324,  "到期转出", "债权投资|债权流水"},
    {2325,  "到期",     "债权投资|债权流水"},
};

} // namespace

void RegisterFrameFactory(int Ywlb, TFrameFactory factory)
{
    // An empty factory withdraws the code; a second one for the same code replaces the first.
    if (factory)
        registry().insert(Ywlb, std::move(factory));
    else
        registry().remove(Ywlb);
}

TFrameFactory FrameFactoryFor(int Ywlb)
{
    // An unknown code yields an empty factory, so test the result before calling it.
    return registry().value(Ywlb);
}

void RegisterImportDialog(int Ywlb, TImportDialogFactory dialogFactory)
{
    ImportRegistry::registerDialog(Ywlb, std::move(dialogFactory));
}

FrameFactoryRegistration::FrameFactoryRegistration(int Ywlb, TFrameFactory factory, TImportDialogFactory importDialog)
{
    RegisterFrameFactory(Ywlb, std::move(factory));
    // Without a dialog, an import registration made earlier for this code stays in force.
    if (importDialog)
        RegisterImportDialog(Ywlb, std::move(importDialog));
}

const TCategory *Categories(int *count)
{
    // The count is optional; the array belongs to this unit and must not be freed.
    if (count)
        *count = int(std::size(kCategories));
    return kCategories;
}
