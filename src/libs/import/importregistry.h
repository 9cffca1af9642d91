#pragma once

#include "importtarget.h"

#include <QString>

// Which dialog class imports the rows of a business category (Ywlb). The
// business units register their dialog class when they register their frame
// factories; the batch import looks it up. The class must satisfy what
// TImportControl asks of it (IImportTarget, Q_INVOKABLE constructor).
namespace ImportRegistry {
void registerDialog(int ywlb, TImportDialogFactory factory); // replaces an earlier one; empty removes it
TImportDialogFactory dialogFor(int ywlb);                    // empty when the category has none
} // namespace ImportRegistry

struct BatchImportResult
{
    QString message;    // the summary exactly as the import's message box shows it;
                        // for a category without import "业务类别%d没有导入功能"
    QString errorText;  // why the run did not complete (unreadable file, a row handler failed,
                        // no or no valid dialog class); "" when it did
    int exitCode = 1;   // 0 when the run got through all rows, else 1
};

// One import of a file for the category, without the file dialog and
// without message boxes (the wait window is shown as in the interactive
// import).
BatchImportResult RunBatchImport(int ywlb, const QString &file, int verify);
