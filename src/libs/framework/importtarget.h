#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class Workbook;

// The row contract of the business edit dialogs, which the import engine
// drives. A dialog implements it by deriving from this class and listing it
// with Q_INTERFACES(IImportTarget); TCategoryDialog does so for every
// category dialog.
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

// Makes the dialog one import run drives (never shown, owned by the caller).
// A factory rather than a class, so that a dialog can be made knowing more
// than its class (a trade dialog its direction).
using TImportDialogFactory = std::function<std::unique_ptr<QObject>()>;
