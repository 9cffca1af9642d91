#pragma once

#include "Base_ListFrame.h"
#include "framecommands.h"

#include <QString>

class TRepExportExcel;
class TRepPrintAction;

// The equity quote list (category 1106 "股权行情"): one row a quote, keyed
// by book, quote date and market code. Records are added, shown, edited,
// copied and verified in TGqhqSetFrm.
class TgqhqForm : public TBaseListFrame, public IFrameCommands
{
    Q_OBJECT
    Q_INTERFACES(IFrameCommands)
    Q_PROPERTY(QAction *acExcel READ acExcel CONSTANT)
    Q_PROPERTY(QAction *acPrint READ acPrint CONSTANT)

public:
    explicit TgqhqForm(QWidget *owner);
    ~TgqhqForm() override;

    // Components, owned by the frame.
    TADODataSet *ADODataSet1;
    TRepExportExcel *actExcel;
    TRepPrintAction *actPrint;

    int VerifyFlag = 0;
    TGetQueryParams GetParams;

    QAction *acExcel() const;
    QAction *acPrint() const;

    // IFrameCommands
    void ImportData() override;
    void ShowImportInstructions() override;
    bool CopyRecord() override;

    // The frame's event handlers.
    void RefreshData(TADODataSet *&ADataSet);
    bool DeleteRecord(const Variant &NodeID);
    bool UndoRecord(const Variant &NodeID);

    // The import instructions, line by line.
    static QStringList ImportInstructions();
};

// The frame factory of category 1106.
TBaseListFrame *CreateGqhqForm(QWidget *Owner, int Ywlb, int Verify, TGetQueryParams GetParams);
