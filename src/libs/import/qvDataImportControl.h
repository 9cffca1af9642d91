#pragma once

#include <framework/Base_DlgForm.h>
#include <framework/importtarget.h>

#include <QObject>
#include <QString>
#include <QStringList>

class Workbook;

// The factory of a dialog class T, made with args (none: its default
// constructor; a direction for a class serving two categories); an edit
// dialog is completed as MakeDialog completes it.
template <class T, class... A>
TImportDialogFactory ImportDialogOf(A... args)
{
    return [args...] {
        if constexpr (std::is_base_of_v<TBaseDialogForm, T>)
            return std::unique_ptr<QObject>(MakeDialog<T>(args...).release());
        else
            return std::unique_ptr<QObject>(new T(args...));
    };
}

// What one run over one file came to.
struct ImportOutcome
{
    bool targetValid = false;  // the factory made a dialog that implements IImportTarget
    bool opened = false;       // the workbook could be read
    bool completed = false;    // the run got through all rows
    int total = 0;             // rows handed to the dialog
    int imported = 0;          // rows ReadRow and ImportRow both accepted and the host committed
                               // (a failed commit adds one error line for each of its rows)
    QStringList errors;        // one line per failed row; only the first ten once the log holds them all
    int errorCount = 0;        // the rows that failed
    QString message;           // the summary exactly as the message box shows it ("" when !targetValid)
    QString errorText;         // why the run ended early: the reader's message, a row handler's
                               // exception, or the class refusal; "" when completed
    QString logPath;           // where the error lines were saved; "" when they were not
};

// The import engine. Holds no state; the class-level functions are the
// whole interface.
class TImportControl
{
public:
    // The import command of every list frame: one dialog made by
    // DialogFactory (never shown) for the whole run, the open-file dialog (FileDialogSeam),
    // the wait window, every row from GetStartRow(), then the summary
    // (flag 64) and, when the file could not be read or a row handler threw,
    // the error (flag 16) after it. True when the run got through all rows.
    //
    // Rows run from GetStartRow() to the used range's last row (its first
    // row plus its row count, less one; read before every row), so a sheet
    // whose data start below empty rows loses none.
    static bool Import(const TImportDialogFactory &DialogFactory, int Verify);

    // The same run over a given file, without the file dialog and without
    // any message box: the caller decides what to show. The wait window is
    // used as in Import.
    static ImportOutcome ImportFile(const TImportDialogFactory &DialogFactory, int Verify, const QString &path);

    // The message shown when the dialog made cannot serve: its class name
    // followed by "不是有效的导出接口".
    static QString invalidTargetMessage(const QObject *dialog);

private:
    static ImportOutcome run(IImportTarget *target, int Verify, const QString &path);
    static void finish(ImportOutcome &outcome, bool fallbackLog);
};

// Where the error log of a run with more than ten failed rows goes: the
// folder "log" beside the host program's executable, "impLog.log" in it,
// replaced on every such run. When that folder cannot be written the log
// goes to the user's data folder instead, so that it is never lost; the
// summary then names the full path. Tests point both folders elsewhere.
namespace ImportLogSeam {
void setLogFolder(const QString &folder);       // "" = QCoreApplication::applicationDirPath()
void setFallbackFolder(const QString &folder);  // "" = QStandardPaths::AppDataLocation
QString logFolder();
QString fallbackFolder();
} // namespace ImportLogSeam
