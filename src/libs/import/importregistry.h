#pragma once

#include <QString>

struct QMetaObject;

// Which dialog class imports the rows of a business category (Ywlb). The
// business units register their dialog class when they register their frame
// factories; the batch import looks it up. The class must satisfy what
// TImportControl asks of it (IImportTarget, Q_INVOKABLE constructor).
namespace ImportRegistry {
void registerDialog(int ywlb, const QMetaObject *dialogClass); // replaces an earlier one; nullptr removes it
const QMetaObject *dialogFor(int ywlb);                       // nullptr when the category has none
} // namespace ImportRegistry

struct BatchImportResult
{
    QString message;    // the summary exactly as the import's message box shows it, then on a
                        // line of its own why the run ended early (errorText);
                        // for a category without import "业务类别%d没有导入功能"
    QString errorText;  // why the run did not complete (unreadable file, a row handler failed,
                        // no or no valid dialog class); "" when it did
    int exitCode = 1;   // 0 when every row was imported, else 1
};

// One import of a file for the category, without the file dialog and
// without message boxes (the wait window is shown as in the interactive
// import).
BatchImportResult RunBatchImport(int ywlb, const QString &file, int verify);
