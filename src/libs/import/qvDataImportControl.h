#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class Workbook;
struct QMetaObject;

// The row contract of the business edit dialogs. A dialog class that the
// engine drives derives from TBaseDialogForm and this class, lists it with
// Q_INTERFACES(IImportTarget), and declares a constructor the engine can
// call by class:
//
//     Q_INVOKABLE explicit TSomeSet(QWidget *parent = nullptr);
//
// Without the Q_INVOKABLE constructor the class cannot be instantiated from
// its QMetaObject and the engine refuses it like a class without the
// interface.
class IImportTarget
{
public:
    virtual ~IImportTarget() = default;
    // Add mode (DialogMode 1) for the whole run; Verify becomes VerifyFlag.
    virtual void SetImportMode(int Verify) = 0;
    // First data row of the sheet (2: row 1 holds the column titles).
    virtual int GetStartRow() = 0;
    // The business name, "股权基本信息".
    virtual QString GetCaption() = 0;
    // Reads the row's cells (Sheet.cells(Row, column), column 1 first) into
    // the dialog's controls and checks them; on failure appends exactly one
    // line to Errors and returns false.
    virtual bool ReadRow(QStringList &Errors, const Workbook &Sheet, int Row) = 0;
    // Sends the business's add method with the values read; on failure
    // appends exactly one line to Errors and returns false.
    virtual bool ImportRow(QStringList &Errors, const Workbook &Sheet, int Row) = 0;
};
#define IImportTarget_iid "{EA5F215D-C2DE-4DE7-BBD2-2AE813583177}"
Q_DECLARE_INTERFACE(IImportTarget, IImportTarget_iid)

// What one run over one file came to.
struct ImportOutcome
{
    bool targetValid = false;  // the class could be created and implements IImportTarget
    bool opened = false;       // the workbook could be read
    bool completed = false;    // the run got through all rows
    int total = 0;             // rows handed to the dialog
    int imported = 0;          // rows ReadRow and ImportRow both accepted and the host committed
                               // (a failed commit adds one error line for each of its rows)
    QStringList errors;        // one line per failed row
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
    // The import command of every list frame: one dialog of DialogClass
    // (never shown) for the whole run, the open-file dialog (FileDialogSeam),
    // the wait window, every row from GetStartRow(), then the summary
    // (flag 64) and, when the file could not be read or a row handler threw,
    // the error (flag 16) after it. True when the run got through all rows.
    //
    // Rows run from GetStartRow() while the row number is at most the used
    // range's row count (Workbook::usedRangeRowCount, read before every
    // row), the comparison the automation made: a count, not the last row,
    // the same thing for the usual sheet whose used range starts at row 1.
    static bool Import(const QMetaObject *DialogClass, int Verify);

    // The same run over a given file, without the file dialog and without
    // any message box: the caller decides what to show. The wait window is
    // used as in Import.
    static ImportOutcome ImportFile(const QMetaObject *DialogClass, int Verify, const QString &path);

    // The message shown when the class cannot serve: its name followed by
    // "不是有效的导出接口".
    static QString invalidTargetMessage(const QMetaObject *DialogClass);

private:
    static ImportOutcome run(IImportTarget *target, int Verify, const QString &path);
    static void finish(ImportOutcome &outcome);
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
