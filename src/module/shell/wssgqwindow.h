#pragma once

#include "categoryregistry.h"
#include <contracts/framecommands.h>
#include <contracts/moduleintf.h>

#include <QDate>
#include <QHash>
#include <QItemSelectionModel>
#include <QPointer>
#include <QTreeWidget>
#include <QVariantMap>
#include <QWidget>

class QHBoxLayout;
class QStackedWidget;
class QLabel;
class QStatusBar;
class QVBoxLayout;
class QToolButton;
class TAction;
class TBaseListFrame;
class TADODataSet;
class TCheckBox;
class TDateTimePicker;
class TEdit;
class TLabel;
class TPanel;
class TRepExportExcel;
class TRepPrintAction;
class TqvComboBook;
class QComboBox;
class QShortcut;

// A node of the navigation tree: a group (no factory) or a category.
// The node does not own its frame: the window does.
class TYwlbNode : public QTreeWidgetItem
{
public:
    int Ywlb = 0;
    TCategoryFlags Flags;
    TFrameFactory Factory;              // empty on group nodes
    QPointer<TBaseListFrame> Frame;     // made on first selection
    // The code and name filters typed while the category was in front: they
    // belong to it, so another category never lists through them.
    QString CodeFilter, NameFilter;
    bool Desk = false;                  // the 待复核 node, above the categories
    // The date range last shown with it (null: none kept yet), and the kept
    // widths and sort still to be applied after the first load.
    QDate RangeFrom, RangeTo;
    QString PendingWidths, PendingSort;
    bool isCategory() const { return bool(Factory) || !Frame.isNull(); }
};

// The category tree: group nodes can never become current or selected, and
// nothing collapses.
class TYwlbTree : public QTreeWidget
{
    Q_OBJECT
public:
    explicit TYwlbTree(QWidget *parent = nullptr);
    static bool canSelect(QTreeWidgetItem *item);

protected:
    // Arrow keys step over group nodes to the next category.
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void drawBranches(QPainter *painter, const QRect &rect, const QModelIndex &index) const override;
};

// The module's main window: the category tree on the left, a toolbar bound
// to the current frame's actions, the filter bar every frame reads through
// GetQueryParams, and the frames in the client area. Made by Wssgq without
// a parent from the module's categories; the host shows and deletes it.
// Owns every frame.
//
// Ins, F5 and Ctrl+F reach the current frame also from the tree and the
// filter bar (the frame's own shortcuts fire where the frame has the focus);
// Del stays with the frame, so a Del typed into a filter box deletes nothing.
class TWssgq : public QWidget, public IModuleWindow
{
    Q_OBJECT
    Q_INTERFACES(IModuleWindow)
    // What the host keeps in its settings file ([Lists]) when the window
    // closes: for each category opened, the date range, the widths the user
    // gave and the sort ("Range<user>_<ywlb>" = "20240301,20240331",
    // "Widths…" = "field=width;…", "Sort…" = "field ASC").
    Q_PROPERTY(QVariantMap KeptSettings READ KeptSettings)
public:
    explicit TWssgq(TCategoryRegistry categories, QWidget *parent = nullptr);
    ~TWssgq() override;

    // Components, owned by the window.
    TPanel *Panel1;                 // navigation panel
    TLabel *lblTitle;
    TYwlbTree *TreeView1;
    QWidget *pnlFilter;             // the filter bar
    QStackedWidget *pnlClient;      // the frames
    QStatusBar *StatusBar1;         // the status line
    QLabel *lblCount;               // on its right: the rows the current list holds, "共n条"
    QLabel *lblNotice;              // what the list in front does not show, with 显示
    TqvComboBook *cbbZT;
    TqvComboBook *cbbHQZT;
    TDateTimePicker *dtpKsrq;       // start date
    TDateTimePicker *dtpJsrq;       // end date
    TLabel *lblGqdm;
    TEdit *edtGqdm;
    TLabel *lblGqmc;
    TEdit *edtGqmc;
    QToolButton *btnClearFilter;    // empties both boxes
    TCheckBox *cbxZddrhq;
    TCheckBox *cbxsghq;
    TLabel *lblImportHelp;          // "导入说明"
    // The 待复核 list's own filters, on a line shown with it alone; its books
    // are cbbHQZT's, its dates the bar's when cbxDeskDates is checked.
    QWidget *pnlDeskFilter;
    QComboBox *cbbDeskYwlb;         // 业务类别: "" every category, else a code
    QComboBox *cbbDeskMaker;        // 制作人: "" everyone, else a user id
    TCheckBox *cbxDeskDates;        // "按修改日期"
    TRepPrintAction *actReportPrint;
    TRepExportExcel *actExportExcel;
    TAction *actCopy;
    TAction *acImport;
    // Toolbar buttons by caption.
    QToolButton *btnOpen, *btnAdd, *btnEdit, *btnCopy, *btnDel, *btnVerify, *btnUndo,
        *btnRefresh, *btnImport, *btnPrint, *btnExport, *btnClose;

    int VerifyFlag = 0;
    bool PublicSelected = false;
    TqvComboBook *ActiveBookSelector = nullptr;   // cbbZT or cbbHQZT, whichever is shown

    // IModuleWindow
    QWidget *GetNavigationPanel() override;
    Q_INVOKABLE void InitializeTree() override;

    bool GetQueryParams(QString &Xml);
    // The 待复核 list's document: FundID, ywlb, maker, begin and end.
    bool GetPendingParams(QString &Xml);
    // The list frame of a category, made hidden on first request as its
    // node makes it; nullptr when the category is not in the tree.
    TBaseListFrame *CategoryFrame(int Ywlb);
    TYwlbNode *DeskNode() const { return m_deskNode; }

    TYwlbNode *SelectedNode() const;
    TBaseListFrame *CurrentFrame() const;

    // The filter bar's handlers (also reached by the controls' events).
    void BookSelectorChange();
    void FilterTextChange();
    void StartDateChange();
    void EndDateChange();
    void QuoteCheckClick();

    const TCategoryRegistry &Categories() const { return m_categories; }
    QVariantMap KeptSettings() const;

    // 显示 of the status line's notice: the date range widened to the days
    // the notice named, and the list loaded once.
    void ShowNoticedDates();

protected:
    bool event(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private slots:
    // A frame's RangeNotice; only the frame in front is heard.
    void frameRangeNotice(const QString &text, const QDate &from, const QDate &to);

private:
    // The remembered state of each category (wssgqliststate.cpp).
    void restoreListState(TYwlbNode *node);
    void applyKeptColumns(TYwlbNode *node);
    void keepRange(TYwlbNode *node);
    void showKeptRange(TYwlbNode *node);
    // The status line's notice (wssgqfilterbar.cpp).
    void addRangeNotice(QStatusBar *bar);
    void listenToNotices(TBaseListFrame *frame);
    void clearRangeNotice();
    // Tells frame whether the user verifies in a book chosen: only then do
    // its loads count the pending records outside the range.
    void markChecker(TBaseListFrame *frame);
    // The layout, step by step; each step adds its part to the layout given.
    void buildLayout();
    void buildNavigation(QHBoxLayout *row);
    void buildToolbar(QVBoxLayout *column);
    void buildWindowCommands();
    void buildClientArea(QVBoxLayout *column);
    // The filter bar (wssgqfilterbar.cpp).
    void buildFilterBar(QVBoxLayout *column);
    QHBoxLayout *buildFilterLine();
    void addBookSelectors(QHBoxLayout *line);
    void addDateRange(QHBoxLayout *line);
    void addCodeFilters(QHBoxLayout *line);
    void addImportHelp(QHBoxLayout *line);
    QHBoxLayout *buildQuoteLine();
    QWidget *buildDeskLine();
    void deskFilterChange();
    TYwlbNode *addDeskNode();
    TBaseListFrame *makeFrame(TYwlbNode *node);
    QToolButton *makeButton(const QString &caption, int image);
    void bindButton(QToolButton *button, QAction *action);
    void connectReportLine(TRepPrintAction *print);
    void treeChanged(TYwlbNode *node);
    void installUpdateHandlers(TBaseListFrame *frame);
    // The row count follows frame's list.
    void countRowsOf(TBaseListFrame *frame);
    void installFrameShortcuts();
    void refreshCurrent();
    void updatePublicSelected();
    void runFrameCommand(const std::function<bool(IFrameCommands *)> &command);
    void updateReportActions();
    bool rowReady(TBaseListFrame *frame, TAction *action) const;
    int rowRights(const TADODataSet *row) const;

    enum class Rule { Open, Add, Edit, Del, Undo, Verify, Copy, Import };
    void applyRule(TBaseListFrame *frame, TAction *action, Rule rule);

    TCategoryRegistry m_categories;
    TYwlbNode *m_deskNode = nullptr;  // Owned by the tree.
    QHash<QToolButton *, QMetaObject::Connection> m_bindings;
    TAction *m_reportUpdate;          // idle-time update of the report actions
    bool m_destroying = false;
    bool m_switching = false;         // the selector switch of a category change
    bool m_syncingDates = false;
    QList<QMetaObject::Connection> m_countConnections; // the current list's model, for lblCount
    QDate m_noticeFrom, m_noticeTo;   // the range 显示 widens to
    TYwlbNode *m_shownNode = nullptr; // whose range the filter bar shows; the tree owns it
};
