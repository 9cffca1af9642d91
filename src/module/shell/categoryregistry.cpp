/*
 * Keeps the business categories in one list, searched from the front by Ywlb, and runs a batch
 * import through the dialog factory of the entry found. An import without an entry or a factory
 * ends before any dialog is involved, with exit code 1.
 */
#include "categoryregistry.h"

#include <import/qvDataImportControl.h>
#include <values/format.h>

void TCategoryRegistry::Add(TCategory category)
{
    // Overwriting in place keeps the tree order and leaves one entry per code.
    if (TCategory *existing = Find(category.Ywlb))
        *existing = std::move(category);
    else
        m_categories.append(std::move(category));
}

const TCategory *TCategoryRegistry::Find(int Ywlb) const
{
    for (const TCategory &c : m_categories) {
        if (c.Ywlb == Ywlb)
            return &c;
    }
    return nullptr;
}

TCategory *TCategoryRegistry::Find(int Ywlb)
{
    // The cast takes back only the const added here. A later Add may move the entries, so don't
    // keep the pointer.
    return const_cast<TCategory *>(std::as_const(*this).Find(Ywlb));
}

BatchImportResult RunBatchImport(const TCategoryRegistry &registry, int ywlb, const QString &file, int verify)
{
    BatchImportResult result;
    const TCategory *category = registry.Find(ywlb);
    if (!category || !category->ImportDialog) {
        result.message = Format(QStringLiteral("业务类别%d没有导入功能"), {ywlb});
        result.errorText = result.message;
        return result;
    }
    const ImportOutcome outcome = TImportControl::ImportFile(category->ImportDialog, verify, file);
    result.message = outcome.targetValid ? outcome.message : outcome.errorText;
    // The summary, then why the run ended early (a file that cannot be read).
    if (outcome.targetValid && !outcome.errorText.isEmpty())
        result.message += QLatin1Char('\n') + outcome.errorText;
    result.errorText = outcome.errorText;
    // A completed run with 9 of 10 rows gives 1; one with 0 of 0 gives 0.
    result.exitCode = outcome.completed && outcome.imported == outcome.total ? 0 : 1;
    return result;
}
