#pragma once

// 待复核: the list of every pending change the signed-in user may see, from
// Wssgq_PendingList, each opened in its category's own dialog.

#include "categoryregistry.h"
#include <contracts/framecommands.h>
#include <framework/Base_ListFrame.h>

#include <functional>

class TCategoryListFrame;
class TRepExportExcel;
class TRepPrintAction;

// The rows come from Wssgq_PendingList with the document the window's
// desk filter gives (GetParams). A row the user may not verify (l_kfh 0:
// his own change, or no verify right on its book) is grey: 查看 opens it in
// view mode and 复核 stays off. 查看, a double click and 复核 open the
// row's category dialog on its record as that category's list would (the
// category's frame, from CategoryFrame, builds the key from the row by its
// LookField); after it the list reloads.
//
// Failures: a list load shows the host's text titled "获取数据错误" (16) and
// keeps the rows.
class TPendingFrame : public TBaseListFrame
{
    Q_OBJECT
    Q_PROPERTY(QAction *acExcel READ acExcel CONSTANT)
    Q_PROPERTY(QAction *acPrint READ acPrint CONSTANT)

public:
    // The list frame of a category, made (hidden) when the window has not
    // made it yet; nullptr when the category has none.
    using TCategoryFrameLookup = std::function<TBaseListFrame *(int Ywlb)>;

    TPendingFrame(QWidget *owner, const TCategoryRegistry &categories, TCategoryFrameLookup categoryFrame,
                  GetParamsCallback getParams);
    ~TPendingFrame() override;

    static constexpr const char *Title = "待复核";

    TADODataSet *ADODataSet1;
    TRepExportExcel *actExcel;
    TRepPrintAction *actPrint;

    QAction *acExcel() const;
    QAction *acPrint() const;

    // Whether the current row is one the user may verify (l_kfh 1).
    bool CurrentVerifiable() const;
    // The current row's category dialog: in verify mode when the user may
    // verify it, else in view mode; then the list reloads. False when the
    // row's category has no list to open it from.
    bool OpenCurrent();
    // 复核 of the selection. One row is verified in its category's dialog;
    // several go to the bulk review, each read by its own category's dialog.
    bool VerifySelected();

private:
    void addColumns(const TCategoryRegistry &categories);
    void refreshData(TADODataSet *&ADataSet);
    bool openCurrentIn(int mode);
    bool reviewSelection();
    int currentYwlb() const;
    // The list of a row's record: its category's frame, or the list
    // embedded in it that serves the row's methods (the contracts).
    TCategoryListFrame *frameOf(const TADODataSet *row) const;

    TCategoryFrameLookup m_categoryFrame;
    GetParamsCallback m_getParams;
};
