// The module's main window: its layout, the category tree and its nodes,
// the toolbar bound to the current frame's actions and the rules that
// enable them. The filter bar is in wssgqfilterbar.cpp.
#include "wssgqwindow.h"

#include "pendingframe.h"

#include <controls/combobook.h>
#include <controls/datetimepicker.h>
#include <controls/qvcontrols.h>
#include <controls/repexport.h>
#include <framework/Base_ListFrame.h>
#include <framework/actionupdate.h>
#include <framework/reportactions.h>
#include <hostintf/dllinterface.h>
#include <services/pubutils.h>
#include <values/datetime.h>
#include <values/textutil.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QShortcut>
#include <QStackedWidget>
#include <QTreeWidgetItemIterator>
#include <framework/dbgrid.h>

#include <QLabel>
#include <QStatusBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// An action a frame publishes as a property ("acExcel", "acPrint"), or null.
QAction *publishedAction(QObject *frame, const char *name)
{
    // Only properties declared in the frame's class count: indexOfProperty does not see dynamic
    // ones.
    if (!frame || frame->metaObject()->indexOfProperty(name) < 0)
        return nullptr;
    // Going through QObject first accepts a property declared with a subclass of QAction as well;
    // a value that is no action ends as null.
    return qobject_cast<QAction *>(qvariant_cast<QObject *>(frame->property(name)));
}

enum { ImageRole = Qt::UserRole + 1, SelectedImageRole = Qt::UserRole + 2 };

// Group nodes and category nodes can never be made current or selected
// unless they carry a factory or a frame.
class TYwlbSelectionModel : public QItemSelectionModel
{
public:
    TYwlbSelectionModel(TYwlbTree *tree, QAbstractItemModel *model) : QItemSelectionModel(model, tree), m_tree(tree) {}

    // A refused index leaves the current one as it was, so currentChanged is not emitted and
    // treeChanged does not run for a group.
    void setCurrentIndex(const QModelIndex &index, QItemSelectionModel::SelectionFlags command) override
    {
        // An invalid index must pass: it is how the view clears its current item.
        if (index.isValid() && !allowed(index))
            return;
        QItemSelectionModel::setCurrentIndex(index, command);
    }
    void select(const QModelIndex &index, QItemSelectionModel::SelectionFlags command) override
    {
        if (index.isValid() && !allowed(index))
            return;
        QItemSelectionModel::select(index, command);
    }
    void select(const QItemSelection &selection, QItemSelectionModel::SelectionFlags command) override
    {
        // All or nothing: one refused index drops the whole selection and the old one stays. An
        // empty selection passes the loop, so clearing still works.
        for (const QModelIndex &index : selection.indexes()) {
            if (!allowed(index))
                return;
        }
        QItemSelectionModel::select(selection, command);
    }

private:
    // Holds only for indexes of the tree widget's own model, whose internal pointer is the item.
    // With a proxy model in between the cast would be wrong.
    bool allowed(const QModelIndex &index) const
    {
        // The tree's model is a QTreeWidget model: map back through the item.
        QTreeWidgetItem *item = static_cast<QTreeWidgetItem *>(index.internalPointer());
        return TYwlbTree::canSelect(item);
    }
    TYwlbTree *m_tree; // Not owned: the view.
};

// The tree's own image list: 1 a group (folder), 2 a category, 3 the
// selected category.
QIcon treeImage(int index)
{
    QStyle *style = QApplication::style();
    switch (index) {
    case 1: return style->standardIcon(QStyle::SP_DirIcon);
    case 2: return style->standardIcon(QStyle::SP_FileIcon);
    case 3: return style->standardIcon(QStyle::SP_FileDialogDetailedView);
    default: return QIcon();
    }
}

QIcon nodeIcon(int image, int selectedImage)
{
    // Groups pass the same number twice (1, 1) and get the style's icon unchanged. Categories pass
    // 2 and 3 and get a combined icon, which the view switches by itself when the row is selected.
    if (image == selectedImage)
        return treeImage(image);
    QIcon icon;
    const QIcon normal = treeImage(image);
    const QIcon selected = treeImage(selectedImage);
    // An icon built from pixmaps has only the sizes put into it, so both states are filled for the
    // usual small-icon sizes.
    for (int size : {16, 24, 32}) {
        icon.addPixmap(normal.pixmap(size), QIcon::Normal);
        icon.addPixmap(selected.pixmap(size), QIcon::Selected);
    }
    return icon;
}

void setNodeImages(QTreeWidgetItem *item, int image, int selectedImage)
{
    item->setData(0, ImageRole, image);
    item->setData(0, SelectedImageRole, selectedImage);
    item->setIcon(0, nodeIcon(image, selectedImage));
}

// The dataset of a frame when it is open and has rows, else nullptr.
TADODataSet *rowsOf(TBaseListFrame *frame)
{
    if (!frame)
        return nullptr;
    // Active is tested before IsEmpty, so a closed dataset is never asked for its rows.
    TADODataSet *ds = frame->DataSet();
    return ds && ds->Active() && !ds->IsEmpty() ? ds : nullptr;
}

// A field of the current row; absent (false) when the dataset has no such field.
bool fieldValue(const TADODataSet *ds, const char *name, Variant &value)
{
    TField *field = ds->FindField(QString::fromLatin1(name));
    if (!field)
        return false;
    value = field->Value();
    return true;
}

} // namespace

TYwlbTree::TYwlbTree(QWidget *parent)
    : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setColumnCount(1);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // The replacement has to happen here, because the window later connects to selectionModel(); a
    // model set after that would leave treeChanged unconnected.
    setSelectionModel(new TYwlbSelectionModel(this, model()));
    // Never collapsed: not by the user, and a collapse by code is undone.
    setItemsExpandable(false);
    setExpandsOnDoubleClick(false);
    setRootIsDecorated(false);
    setIndentation(16);
    // Covers a collapse made by code, which the settings above do not prevent: the branch is
    // opened again at once.
    connect(this, &QTreeView::collapsed, this, [this](const QModelIndex &index) { expand(index); });
}

// The static_cast requires that every item in this tree is a TYwlbNode, groups included;
// InitializeTree keeps to that. A null item gives false.
bool TYwlbTree::canSelect(QTreeWidgetItem *item)
{
    auto *node = static_cast<TYwlbNode *>(item);
    return node && node->isCategory();
}

void TYwlbTree::drawBranches(QPainter *, const QRect &, const QModelIndex &) const
{
    // No expand/collapse arrows: nothing here ever collapses.
}

// Steps over rows that cannot be selected, in the direction of the key. With a group in row 0 and
// its category in row 1, Home lands on the group and moves on to row 1; Up from row 1 finds only
// the group, runs off the top and stays on row 1.
QModelIndex TYwlbTree::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    QModelIndex next = QTreeWidget::moveCursor(cursorAction, modifiers);
    bool down;
    switch (cursorAction) {
    // Home counts as downward and End as upward, since the search for a usable row must lead back
    // into the tree from either edge.
    case MoveDown: case MoveNext: case MovePageDown: case MoveHome:
        down = true;
        break;
    case MoveUp: case MovePrevious: case MovePageUp: case MoveEnd:
        down = false;
        break;
    default:
        // Left and Right keep the standard result; the selection model still refuses a group they
        // may lead to.
        return next;
    }
    while (next.isValid() && !canSelect(itemFromIndex(next)))
        next = down ? indexBelow(next) : indexAbove(next);
    return next.isValid() ? next : currentIndex();
}

TWssgq::TWssgq(TCategoryRegistry categories, QWidget *parent)
    : QWidget(parent)
    , m_categories(std::move(categories))
{
    setObjectName(QStringLiteral("Wssgq"));
    setWindowTitle(QStringLiteral("非标证券化投资"));
    resize(1069, 535);
    // Comes first, because everything below works on the widgets and actions it makes.
    buildLayout();

    // 1. The verify flag; text that is not a number gives 0.
    bool ok = false;
    // The flag goes to each frame through its factory and into the query through GetQueryParams,
    // so it has to be known before the tree can make a frame.
    VerifyFlag = ReadSysParam(0, QStringLiteral("JCSZ_WSSGQSFFH"), QStringLiteral("0")).trimmed().toInt(&ok);
    if (!ok)
        VerifyFlag = 0;

    // 2. Both dates on the working date.
    const TDateTime working = GetWorkingDate();
    dtpKsrq->SetDateTime(working);
    // Copied from the start picker, not from working, so both ends hold the same value whatever
    // the picker made of it.
    dtpJsrq->SetDateTime(dtpKsrq->DateTime());

    // 3., 4. The window's own report actions.
    const TReportActions report = CreateReportActions(this, "actReportPrint", "actExportExcel");
    actReportPrint = report.print;
    actExportExcel = report.exportExcel;
    connectReportLine(actReportPrint);
    bindButton(btnPrint, actReportPrint);
    bindButton(btnExport, actExportExcel);

    // The report actions are plain actions: their update runs from one
    // window action that the idle hook reaches while the window is shown.
    m_reportUpdate = new TAction(this);
    m_reportUpdate->setObjectName(QStringLiteral("actReportUpdate"));
    m_reportUpdate->OnUpdate = [this](TAction *) { updateReportActions(); };
    addAction(m_reportUpdate);

    // 5. The public entry and the groups at the head of the quote selector.
    cbbZT->Load();
    cbbHQZT->Load();
    // A negative grant means that the selector does not offer the code. The groups are added only
    // if code 0 is not there yet, and refresh then brings the changed list to the control.
    if (cbbHQZT->GetBookGrant(QStringLiteral("0")) < 0) {
        AddBookGroups(cbbHQZT->books());
        cbbHQZT->refresh();
    }

    // 6., 7.
    cbbZT->show();
    cbbHQZT->hide();
    // treeChanged, GetQueryParams and applyRule use this pointer without a null check, so it must
    // be set before a category can be selected.
    ActiveBookSelector = cbbZT;
    PublicSelected = false;

    // The filter bar's events, once the creation steps are through.
    cbbZT->OnChange = [this](QObject *) { BookSelectorChange(); };
    cbbHQZT->OnChange = [this](QObject *) { BookSelectorChange(); };
    edtGqdm->OnChange = [this](QObject *) { FilterTextChange(); };
    edtGqmc->OnChange = [this](QObject *) { FilterTextChange(); };
    dtpKsrq->OnChange = [this](QObject *) { StartDateChange(); };
    dtpJsrq->OnChange = [this](QObject *) { EndDateChange(); };
    cbxZddrhq->OnClick = [this](QObject *) { QuoteCheckClick(); };
    cbxsghq->OnClick = [this](QObject *) { QuoteCheckClick(); };

    // CopyRecord's result decides whether the list is reloaded; the import below returns true and
    // so reloads it in any case.
    actCopy->OnExecute = [this](TAction *) {
        runFrameCommand([](IFrameCommands *c) { return c->CopyRecord(); });
    };
    // The action belongs to the window and serves all categories, so the frame is looked up at
    // each update and not captured.
    actCopy->OnUpdate = [this](TAction *a) { applyRule(CurrentFrame(), a, Rule::Copy); };
    acImport->OnExecute = [this](TAction *) {
        runFrameCommand([](IFrameCommands *c) { c->ImportData(); return true; });
    };
    acImport->OnUpdate = [this](TAction *a) { applyRule(CurrentFrame(), a, Rule::Import); };

    installFrameShortcuts();

    // Connected while the tree is still empty, so the first selection made by InitializeTree
    // already reaches treeChanged.
    connect(TreeView1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) {
                treeChanged(static_cast<TYwlbNode *>(TreeView1->itemFromIndex(current)));
            });
}

TWssgq::~TWssgq()
{
    // Selection and update events are ignored from here on.
    m_destroying = true;
    // The child widgets are destroyed after this body, and a tree losing its items may still
    // report a new current one. Blocked signals keep that from calling into a window that is half
    // gone.
    TreeView1->selectionModel()->blockSignals(true);
    // These callbacks hold a pointer to the window, and the controls outlive this body as its
    // children.
    cbbZT->OnChange = nullptr;
    cbbHQZT->OnChange = nullptr;
    edtGqdm->OnChange = nullptr;
    edtGqmc->OnChange = nullptr;
    dtpKsrq->OnChange = nullptr;
    dtpJsrq->OnChange = nullptr;
}

// Caption and icon count only until bindButton gives the button an action, whose text and icon
// then replace them. NoFocus leaves the keyboard focus where it was when a button is clicked.
QToolButton *TWssgq::makeButton(const QString &caption, int image)
{
    auto *button = new QToolButton(this);
    button->setText(caption);
    button->setIcon(FrameImages::icon(image));
    button->setProperty("ImageIndex", image);
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

void TWssgq::buildLayout()
{
    auto *main = new QHBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(2);
    buildNavigation(main);

    auto *right = new QVBoxLayout;
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(2);
    main->addLayout(right, 1);
    buildToolbar(right);
    buildWindowCommands();
    buildFilterBar(right);
    buildClientArea(right);
}

// The navigation panel: the title over the category tree.
void TWssgq::buildNavigation(QHBoxLayout *row)
{
    Panel1 = new TPanel(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->SetCaption(QStringLiteral("导航栏"));
    Panel1->setFixedWidth(169);
    auto *nav = new QVBoxLayout(Panel1);
    nav->setContentsMargins(2, 2, 2, 2);
    nav->setSpacing(2);
    lblTitle = new TLabel(QStringLiteral("【非标证券化投资业务列表】"), Panel1);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lblTitle->setAlignment(Qt::AlignCenter);
    lblTitle->setWordWrap(true);
    lblTitle->SetColor(0xE0C8B0);
    lblTitle->setMinimumHeight(24);
    nav->addWidget(lblTitle);
    TreeView1 = new TYwlbTree(Panel1);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    nav->addWidget(TreeView1, 1);
    row->addWidget(Panel1);
}

// Toolbar of flat buttons with captions.
void TWssgq::buildToolbar(QVBoxLayout *column)
{
    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(2, 2, 2, 0);
    bar->setSpacing(0);
    btnOpen = makeButton(QStringLiteral("查看"), 19);
    btnAdd = makeButton(QStringLiteral("新建"), 2);
    btnEdit = makeButton(QStringLiteral("编辑"), 3);
    btnCopy = makeButton(QStringLiteral("复制"), 18);
    btnDel = makeButton(QStringLiteral("删除"), 4);
    btnVerify = makeButton(QStringLiteral("复核"), 25);
    btnUndo = makeButton(QStringLiteral("撤销"), 6);
    btnRefresh = makeButton(QStringLiteral("刷新"), 11);
    btnImport = makeButton(QStringLiteral("导入"), 17);
    btnPrint = makeButton(QStringLiteral("打印"), 0);
    btnExport = makeButton(QStringLiteral("导出"), 22);
    btnClose = makeButton(QStringLiteral("关闭"), 12);
    const struct { QToolButton *button; const char *name; } buttons[] = {
        {btnOpen, "btnOpen"}, {btnAdd, "btnAdd"}, {btnEdit, "btnEdit"}, {btnCopy, "btnCopy"},
        {btnDel, "btnDel"}, {btnVerify, "btnVerify"}, {btnUndo, "btnUndo"}, {btnRefresh, "btnRefresh"},
        {btnImport, "btnImport"}, {btnPrint, "btnPrint"}, {btnExport, "btnExport"}, {btnClose, "btnClose"},
    };
    for (const auto &b : buttons) {
        b.button->setObjectName(QString::fromLatin1(b.name));
        bar->addWidget(b.button);
    }
    bar->addStretch(1);
    column->addLayout(bar);
    // Unbound until a frame is shown: the workflow buttons follow their actions.
    btnVerify->hide();
    btnUndo->hide();
}

// The window's own 复制 and 导入 on the toolbar, run on the current frame.
void TWssgq::buildWindowCommands()
{
    actCopy = new TAction(QStringLiteral("复制"), this);
    actCopy->setObjectName(QStringLiteral("actCopy"));
    actCopy->SetImageIndex(18);
    actCopy->SetHint(QStringLiteral("复制"));
    bindButton(btnCopy, actCopy);
    acImport = new TAction(QStringLiteral("导入"), this);
    acImport->setObjectName(QStringLiteral("acImport"));
    acImport->SetImageIndex(17);
    acImport->SetHint(QStringLiteral("导入"));
    bindButton(btnImport, acImport);
}

// The frames, and under them the status line (an export names the file it
// wrote there).
void TWssgq::buildClientArea(QVBoxLayout *column)
{
    pnlClient = new QStackedWidget(this);
    pnlClient->setObjectName(QStringLiteral("pnlClient"));
    column->addWidget(pnlClient, 1);
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    addRangeNotice(StatusBar1);
    lblCount = new QLabel(StatusBar1);
    lblCount->setObjectName(QStringLiteral("lblCount"));
    StatusBar1->addPermanentWidget(lblCount);
    column->addWidget(StatusBar1);
}

void TWssgq::countRowsOf(TBaseListFrame *frame)
{
    for (const QMetaObject::Connection &c : std::as_const(m_countConnections))
        disconnect(c);
    m_countConnections.clear();
    DataSetModel *model = frame->DBGridEh1->dataModel();
    const auto show = [this, model] { lblCount->setText(QStringLiteral("共%1条").arg(model->rowCount())); };
    m_countConnections << connect(model, &QAbstractItemModel::modelReset, lblCount, show)
                       << connect(model, &QAbstractItemModel::rowsInserted, lblCount, show)
                       << connect(model, &QAbstractItemModel::rowsRemoved, lblCount, show);
    show();
}

void TWssgq::bindButton(QToolButton *button, QAction *action)
{
    // A tool button with more than its default action grows a menu: the old
    // binding goes first.
    if (QAction *old = button->defaultAction(); old && old != action)
        button->removeAction(old);
    // One connection per button is kept. Without this the previous frame's action could go on
    // showing or hiding a button that now serves another. On the first binding take returns an
    // empty connection, and disconnecting that does nothing.
    disconnect(m_bindings.take(button));
    button->setDefaultAction(action);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setVisible(action->isVisible());
    // A default action passes its text, icon and enabled state to the button but not its
    // visibility. This connection adds it, so hiding 复核 or 撤销 in applyRule also hides the button.
    m_bindings.insert(button, connect(action, &QAction::changed, button, [button, action] {
        button->setVisible(action->isVisible());
    }));
}

QWidget *TWssgq::GetNavigationPanel()
{
    return Panel1;
}

void TWssgq::InitializeTree()
{
    TYwlbNode *first = nullptr;
    TreeView1->setUpdatesEnabled(false);
    m_shownNode = nullptr;
    TreeView1->clear();
    m_deskNode = addDeskNode();
    for (const TCategory &category : m_categories.Categories()) {
        if (!category.Frame)
            continue;
        const QString path = category.GroupPath.trimmed();
        QTreeWidgetItem *parent = nullptr;
        if (!path.isEmpty()) {
            for (const QString &segment : path.split(QLatin1Char('|'))) {
                QTreeWidgetItem *found = nullptr;
                const int n = parent ? parent->childCount() : TreeView1->topLevelItemCount();
                for (int j = n - 1; j >= 0 && !found; --j) {
                    QTreeWidgetItem *candidate = parent ? parent->child(j) : TreeView1->topLevelItem(j);
                    if (candidate->text(0) == segment)
                        found = candidate;
                }
                if (!found) {
                    auto *group = new TYwlbNode;
                    group->setText(0, segment);
                    setNodeImages(group, 1, 1);
                    if (parent)
                        parent->addChild(group);
                    else
                        TreeView1->addTopLevelItem(group);
                    found = group;
                }
                parent = found;
            }
        }
        auto *node = new TYwlbNode;
        node->setText(0, category.Caption);
        node->Ywlb = category.Ywlb;
        node->Flags = category.Flags;
        node->Factory = category.Frame;
        setNodeImages(node, 2, 3);
        if (parent)
            parent->addChild(node);
        else
            TreeView1->addTopLevelItem(node);
        if (!first)
            first = node;
    }
    TreeView1->expandAll();
    TreeView1->setUpdatesEnabled(true);
    if (first)
        TreeView1->setCurrentItem(first);
}

// 待复核 heads the tree; the window still opens on the first category.
TYwlbNode *TWssgq::addDeskNode()
{
    auto *node = new TYwlbNode;
    node->setText(0, QString::fromUtf8(TPendingFrame::Title));
    node->Desk = true;
    // Pending changes may be of the public entry's and the groups' records.
    node->Flags = cfQuoteSelector;
    node->Factory = [this](QWidget *Owner, int, int, GetParamsCallback) -> TBaseListFrame * {
        return new TPendingFrame(Owner, m_categories, [this](int ywlb) { return CategoryFrame(ywlb); },
                                 [this](QString &Xml) { return GetPendingParams(Xml); });
    };
    setNodeImages(node, 2, 3);
    TreeView1->addTopLevelItem(node);
    return node;
}

TBaseListFrame *TWssgq::makeFrame(TYwlbNode *node)
{
    if (node->Frame || !node->Factory)
        return node->Frame.data();
    TBaseListFrame *frame = node->Factory(this, node->Ywlb, VerifyFlag,
                                          [this](QString &Xml) { return GetQueryParams(Xml); });
    if (frame) {
        node->Frame = frame;
        pnlClient->addWidget(frame);  // still owned by the window through pnlClient
        if (!node->Desk) {
            installUpdateHandlers(frame);
            listenToNotices(frame);
            restoreListState(node);
        }
    }
    return frame;
}

TBaseListFrame *TWssgq::CategoryFrame(int Ywlb)
{
    for (QTreeWidgetItemIterator it(TreeView1); *it; ++it) {
        auto *node = static_cast<TYwlbNode *>(*it);
        if (!node->Desk && node->Ywlb == Ywlb && node->isCategory())
            return makeFrame(node);
    }
    return nullptr;
}

TYwlbNode *TWssgq::SelectedNode() const
{
    return static_cast<TYwlbNode *>(TreeView1->currentItem());
}

// Null when nothing is selected or the selected node has no frame, so callers must test the
// result.
TBaseListFrame *TWssgq::CurrentFrame() const
{
    TYwlbNode *node = SelectedNode();
    return node ? node->Frame.data() : nullptr;
}

void TWssgq::treeChanged(TYwlbNode *node)
{
    if (m_destroying || !node)
        return;
    // 1. The frame, made once.
    makeFrame(node);
    // 2. Pending messages run once; the node may be gone afterwards.
    QPointer<TBaseListFrame> guard = node->Frame;
    QCoreApplication::processEvents();
    if (m_destroying || SelectedNode() != node || !guard)
        return;
    TBaseListFrame *frame = guard.data();

    // 3.1 - 3.3 The selector of the category, with its selection carried over.
    {
        m_switching = true;
        struct Reset { bool &flag; ~Reset() { flag = false; } } reset{m_switching};
        const QString remembered = ActiveBookSelector->GetCodes();
        TqvComboBook *next = node->Flags.testFlag(cfQuoteSelector) ? cbbHQZT : cbbZT;
        TqvComboBook *other = next == cbbZT ? cbbHQZT : cbbZT;
        other->hide();
        next->show();
        ActiveBookSelector = next;
        next->SelectCodes(PublicSelected ? QStringLiteral("0,") + remembered : remembered);
    }
    // The category's own code and name filters, without a reload each.
    {
        const TNotifyEvent code = edtGqdm->OnChange, name = edtGqmc->OnChange;
        edtGqdm->OnChange = nullptr;
        edtGqmc->OnChange = nullptr;
        edtGqdm->setText(node->CodeFilter);
        edtGqmc->setText(node->NameFilter);
        edtGqdm->OnChange = code;
        edtGqmc->OnChange = name;
    }
    // The desk's filters replace the market code and name and the import help.
    pnlDeskFilter->setVisible(node->Desk);
    for (QWidget *w : std::initializer_list<QWidget *>{lblGqdm, edtGqdm, lblGqmc, edtGqmc, btnClearFilter, lblImportHelp})
        w->setVisible(!node->Desk);
    // Its records are the categories': nothing is copied or imported there.
    actCopy->setVisible(!node->Desk);
    acImport->setVisible(!node->Desk);
    // 3.4
    cbxZddrhq->setVisible(node->Flags.testFlag(cfQuoteChecks));
    cbxsghq->setVisible(node->Flags.testFlag(cfQuoteChecks));
    // 3.5 With the range the category was left with.
    clearRangeNotice();
    if (m_shownNode != node)
        keepRange(m_shownNode);
    m_shownNode = node;
    showKeptRange(node);
    markChecker(frame);
    countRowsOf(frame);
    frame->RefreshList();
    applyKeptColumns(node);
    pnlClient->setCurrentWidget(frame);
    // A user stepping through the tree with the arrow keys goes on from the
    // node he reached; a click, or a change made by the program, puts the
    // keyboard in the list in front, where its keys work.
    const bool steppingTree = TreeView1->hasFocus() && QApplication::mouseButtons() == Qt::NoButton;
    frame->BringToFront();
    if (steppingTree)
        TreeView1->setFocus(Qt::OtherFocusReason);
    // 3.6
    TReportActions{actReportPrint, actExportExcel}.SetTarget(frame, node->text(0));
    // 3.7
    bindButton(btnOpen, frame->acOpen);
    bindButton(btnAdd, frame->acAdd);
    bindButton(btnEdit, frame->acEdit);
    bindButton(btnDel, frame->acDel);
    bindButton(btnRefresh, frame->acRefresh);
    bindButton(btnClose, frame->acClose);
    // 3.8 The frame's own export and print when it publishes them; else the
    // window's, so a button never acts on a frame that is not in front.
    if (QAction *excel = publishedAction(frame, "acExcel")) {
        if (auto *t = qobject_cast<TAction *>(excel))
            t->SetImageIndex(22);
        else
            excel->setIcon(btnExport->icon());
        bindButton(btnExport, excel);
    } else {
        bindButton(btnExport, actExportExcel);
    }
    if (QAction *print = publishedAction(frame, "acPrint")) {
        connectReportLine(qobject_cast<TRepPrintAction *>(print));
        bindButton(btnPrint, print);
    } else
        bindButton(btnPrint, actReportPrint);
    // 3.9
    frame->acVerify->SetImageIndex(25);
    bindButton(btnVerify, frame->acVerify);
    bindButton(btnUndo, frame->acUndo);
    // 3.10
    const bool debt = node->Flags.testFlag(cfDebtCaptions);
    lblGqdm->setText(debt ? QStringLiteral("债权市场代码") : QStringLiteral("股权市场代码"));
    lblGqmc->setText(debt ? QStringLiteral("债权市场名称") : QStringLiteral("股权市场名称"));
}

// Each handler is tied to its own frame and not to the current one. A frame in the background
// therefore fails the comparison in applyRule and its actions go off. The guarded pointer turns a
// deleted frame into null, which applyRule accepts.
void TWssgq::installUpdateHandlers(TBaseListFrame *frame)
{
    QPointer<TBaseListFrame> f = frame;
    auto install = [this, f](TAction *action, Rule rule) {
        action->OnUpdate = [this, f, rule](TAction *a) { applyRule(f.data(), a, rule); };
    };
    install(frame->acOpen, Rule::Open);
    install(frame->acAdd, Rule::Add);
    install(frame->acEdit, Rule::Edit);
    install(frame->acDel, Rule::Del);
    install(frame->acUndo, Rule::Undo);
    install(frame->acVerify, Rule::Verify);
}

void TWssgq::installFrameShortcuts()
{
    // Where the focus is outside every frame, the keys go to the current one.
    const std::pair<QKeySequence, TAction *TBaseListFrame::*> keys[] = {
        {QKeySequence(Qt::Key_Insert), &TBaseListFrame::acAdd},
        {QKeySequence(Qt::Key_F5), &TBaseListFrame::acRefresh},
        {QKeySequence(Qt::CTRL | Qt::Key_F), &TBaseListFrame::acFind},
    };
    for (QWidget *area : {static_cast<QWidget *>(Panel1), pnlFilter}) {
        for (const auto &[key, member] : keys) {
            auto *shortcut = new QShortcut(key, area);
            // Limits the key to focus inside the navigation panel or the filter bar, so it does
            // not compete with the keys a frame handles itself.
            shortcut->setContext(Qt::WidgetWithChildrenShortcut);
            // The init capture is needed because a structured binding cannot be captured directly
            // before C++20.
            connect(shortcut, &QShortcut::activated, this, [this, member = member] {
                if (TBaseListFrame *frame = CurrentFrame())
                    (frame->*member)->Execute();
            });
        }
    }
}

// The common condition of the rules that act on a row: the frame is in front, its dataset has rows
// and the action has something to execute.
bool TWssgq::rowReady(TBaseListFrame *frame, TAction *action) const
{
    return frame && frame == CurrentFrame() && rowsOf(frame) && action->HasExecuteHandler();
}

int TWssgq::rowRights(const TADODataSet *row) const
{
    Variant book;
    if (!fieldValue(row, "l_ztbh", book) || book.isNull())
        return 0;
    // A book the selector does not offer (-1) gives no rights at all.
    const int grant = ActiveBookSelector->GetBookGrant(book.toString().trimmed());
    return grant < 0 ? 0 : grant;
}

void TWssgq::applyRule(TBaseListFrame *frame, TAction *action, Rule rule)
{
    if (m_destroying)
        return;
    bool on = false;
    const bool current = frame && frame == CurrentFrame();
    TYwlbNode *node = SelectedNode();
    auto xgbz = [frame](bool &present) {
        Variant v;
        present = fieldValue(frame->DataSet(), "l_xgbz", v);
        return present ? v.toInt() : 0;
    };
    // In 债权行情 the rows that came in automatically are fixed.
    auto quoteLocked = [frame, node] {
        Variant v;
        return node && node->Flags.testFlag(cfAutoQuotesFixed) && fieldValue(frame->DataSet(), "l_hqly", v)
               && !v.isNull() && v.toInt() == 1;
    };
    // 复核 and 撤销 of a row in its state: with the workflow off the frame
    // hides both, yet a record left pending when the workflow was switched
    // off still offers them (and only such a record), so nothing is stuck.
    auto pendingRule = [&](const TADODataSet *row, bool &pending) {
        Variant v;
        const bool present = fieldValue(row, "l_xgbz", v);
        const int s = present ? v.toInt() : 0;
        pending = present && s > 0;
        return frame->VerifyEnabled() ? (!present || s != 0) : pending;
    };
    bool present = false;
    switch (rule) {
    case Rule::Open:
        on = current && rowsOf(frame);
        break;
    case Rule::Add:
        on = current && ActiveBookSelector->AddRight();
        break;
    case Rule::Import:
        on = current && qobject_cast<IFrameCommands *>(frame) && ActiveBookSelector->AddRight();
        break;
    case Rule::Edit:
        if (rowReady(frame, action)) {
            const int s = xgbz(present);
            on = (!present || s < 3) && !quoteLocked() && (rowRights(frame->DataSet()) & 1);
        }
        break;
    case Rule::Del:
        if (rowReady(frame, action)) {
            const int s = xgbz(present);
            on = (!present || s == 0) && !quoteLocked() && (rowRights(frame->DataSet()) & 2);
        }
        break;
    case Rule::Copy:
        if (rowReady(frame, action) && qobject_cast<IFrameCommands *>(frame)) {
            const int s = xgbz(present);
            on = (!present || s == 0) && !quoteLocked() && ActiveBookSelector->AddRight();
        }
        break;
    case Rule::Undo:
    case Rule::Verify: {
        // With several rows selected, any of them that allows it.
        bool pending = false;
        if (rowReady(frame, action)) {
            frame->ForSelectedRows([&](const TADODataSet *row) {
                bool rowPending = false;
                bool allows = pendingRule(row, rowPending);
                pending = pending || rowPending;
                if (allows && rule == Rule::Undo) {
                    allows = rowRights(row) & 1;
                } else if (allows) {
                    Variant maker;
                    fieldValue(row, "vc_maker", maker);
                    const bool mine = !maker.isNull() && maker.toString().trimmed() == QString::number(CurrentUserID());
                    allows = !mine && (rowRights(row) & 4);
                }
                on = allows;
                return !on;
            });
        }
        if (frame && !frame->VerifyEnabled())
            action->setVisible(pending && current);
        break;
    }
    }
    action->setEnabled(on);
}

void TWssgq::updateReportActions()
{
    // May be null; rowsOf and publishedAction both accept that, and the two window actions are
    // then switched off.
    TBaseListFrame *frame = CurrentFrame();
    const bool on = rowsOf(frame) != nullptr;
    actReportPrint->setEnabled(on);
    actExportExcel->setEnabled(on);
    // A frame's own export and print, bound to the same buttons, follow the
    // same rule: nothing to export or print on an empty list.
    for (const char *name : {"acExcel", "acPrint"})
        if (QAction *a = publishedAction(frame, name))
            a->setEnabled(on);
}

void TWssgq::runFrameCommand(const std::function<bool(IFrameCommands *)> &command)
{
    TBaseListFrame *frame = CurrentFrame();
    // Gives null both for no frame and for a frame without the interface, and the command is then
    // dropped silently.
    auto *commands = qobject_cast<IFrameCommands *>(frame);
    if (!commands)
        return;
    // The command may run a dialog, and the frame can be deleted meanwhile. The guard is tested
    // after the command, so the reload never touches a dead frame.
    QPointer<TBaseListFrame> guard = frame;
    if (command(commands) && guard)
        guard->RefreshList();
}

bool TWssgq::event(QEvent *e)
{
    if (e->type() == TWssgqMessageEvent::eventType()) {
        if (static_cast<TWssgqMessageEvent *>(e)->WParam() == WSSGQ_FUNDID_CHANGED) {
            QString fundId;
            // A missing or blank entry leaves the selection alone. m_switching is not set here, so
            // a change reported by the selector reloads the list as if the user had made it.
            if (ReadIniValue(IniFilename(), QStringLiteral("SysInfo"), QStringLiteral("FundID"), fundId)
                && !fundId.trimmed().isEmpty())
                ActiveBookSelector->SelectCodes(fundId.trimmed());
        }
        // Messages of this type end here, also those with another WParam.
        return true;
    }
    return QWidget::event(e);
}
