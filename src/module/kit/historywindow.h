#pragma once

// 修改历史: the read-only window of one record's changes from the audit
// trail, and the request that asks the store for them.

#include <framework/Base_DlgForm.h>

#include <QString>

class QToolButton;
class TADODataSet;
class TDataSource;
class TDBGridEh;
class TRepExportExcel;

// The history request of a record: the attributes of its category's view
// request as that request is filled for the record, without the view's mode
// (Action, Verify), with ywlb first. Empty when viewParams is no element.
QString HistoryParams(int Ywlb, const QString &viewParams);

// The changes of a record, newest first as the store answers them: when,
// who, what, the fields old -> new, who verified it and when. Read-only; the
// rows export as every list's.
class THistoryWindow : public TBaseDialogForm
{
    Q_OBJECT
public:
    explicit THistoryWindow(QWidget *parent = nullptr);
    ~THistoryWindow() override;

    TADODataSet *ADODataSet1;
    TDataSource *dsData;
    TDBGridEh *DBGridEh1;
    TRepExportExcel *actExcel;
    QToolButton *btnExport;

    // Reads the record's history (Wssgq_History with HistoryParams) into the
    // grid; a failure shows the host's words titled "获取数据错误" and the
    // window is not shown (false).
    bool LoadHistory(int Ywlb, const QString &viewParams, const QString &recordCaption);

    // The window for a record: read, then shown through the modal seam.
    static void ShowFor(int Ywlb, const QString &viewParams, const QString &recordCaption);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeGrid();
};
