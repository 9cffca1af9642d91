#include "importregistry.h"

#include "format.h"
#include "qvDataImportControl.h"

#include <QHash>

namespace {
QHash<int, const QMetaObject *> &registry()
{
    static QHash<int, const QMetaObject *> r;
    return r;
}
} // namespace

void ImportRegistry::registerDialog(int ywlb, const QMetaObject *dialogClass)
{
    if (dialogClass)
        registry().insert(ywlb, dialogClass);
    else
        registry().remove(ywlb);
}

const QMetaObject *ImportRegistry::dialogFor(int ywlb)
{
    return registry().value(ywlb, nullptr);
}

BatchImportResult RunBatchImport(int ywlb, const QString &file, int verify)
{
    BatchImportResult result;
    const QMetaObject *dialogClass = ImportRegistry::dialogFor(ywlb);
    if (!dialogClass) {
        result.message = Format(QStringLiteral("业务类别%d没有导入功能"), {ywlb});
        result.errorText = result.message;
        return result;
    }
    const ImportOutcome outcome = TImportControl::ImportFile(dialogClass, verify, file);
    result.message = outcome.targetValid ? outcome.message : outcome.errorText;
    // The summary, then why the run ended early (a file that cannot be read).
    if (outcome.targetValid && !outcome.errorText.isEmpty())
        result.message += QLatin1Char('\n') + outcome.errorText;
    result.errorText = outcome.errorText;
    result.exitCode = outcome.completed && outcome.imported == outcome.total ? 0 : 1;
    return result;
}
