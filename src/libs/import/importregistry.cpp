/*
 * Maps a business category number to the factory of its import dialog and runs an import for a
 * category without asking for a file. RunBatchImport looks up the factory, passes it to
 * TImportControl::ImportFile and condenses the outcome into texts and an exit code.
 */
#include "importregistry.h"

#include "format.h"
#include "qvDataImportControl.h"

#include <QHash>

namespace {
QHash<int, TImportDialogFactory> &registry()
{
    // Created on first use, so registering from another unit's static initialiser works.
    static QHash<int, TImportDialogFactory> r;
    return r;
}
} // namespace

void ImportRegistry::registerDialog(int ywlb, TImportDialogFactory dialogClass)
{
    if (dialogClass)
        registry().insert(ywlb, std::move(dialogClass));
    else
        registry().remove(ywlb);
}

TImportDialogFactory ImportRegistry::dialogFor(int ywlb)
{
    return registry().value(ywlb);
}

BatchImportResult RunBatchImport(int ywlb, const QString &file, int verify)
{
    BatchImportResult result;
    const TImportDialogFactory dialogClass = ImportRegistry::dialogFor(ywlb);
    if (!dialogClass) {
        result.message = Format(QStringLiteral("业务类别%d没有导入功能"), {ywlb});
        result.errorText = result.message;
        return result;
    }
    const ImportOutcome outcome = TImportControl::ImportFile(dialogClass, verify, file);
    // Without a valid target no summary was made, so the error text stands in for it.
    result.message = outcome.targetValid ? outcome.message : outcome.errorText;
    result.errorText = outcome.errorText;
    // Failed rows alone still give 0, as completed means the loop reached the last row. A file
    // that cannot be opened gives 1.
    result.exitCode = outcome.completed ? 0 : 1;
    return result;
}
