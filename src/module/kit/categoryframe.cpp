/*
 * Turns a TListDecl into a working list: grid columns, the handlers the base list calls, and the
 * host requests behind them. A refresh runs through RefreshData, which builds the request, calls
 * the list method and hands the rows to the base. View, edit, verify and copy pass through
 * openRecord to the dialog function in the declaration, while delete and undo build their
 * parameters from the row's key. With several rows selected, verify and undo go to the bulk review
 * instead. InstallCategoryFrame supplies VerifyFlag and GetParams, and must run before the first
 * refresh, because without GetParams nothing is loaded.
 */
#include "categoryframe.h"

#include "categorydialog.h"
#include "historywindow.h"
#include <controls/comboboxvalue.h>
#include <controls/modalseam.h>
#include <controls/repexport.h>
#include <framework/reportactions.h>
#include <import/ImportInterfaceFrm.h>
#include <import/qvDataImportControl.h>

#include <hostintf/dllinterface.h>
#include <hostintf/msgbox.h>
#include <hostintf/xmloperator.h>
#include <services/pubutils.h>

#include <QBoxLayout>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

#include <memory>
#include <utility>

TCategoryListFrame::TCategoryListFrame(TListDecl decl, QWidget *owner)
    : TBaseListFrame(owner)
    , m_decl(std::move(decl))
{
    ADODataSet1 = new TADODataSet(this);
    ADODataSet1->setObjectName(QStringLiteral("ADODataSet1"));
    ADODataSet1->SetEnableBCD(false);
    dsData->SetDataSet(ADODataSet1);

    for (const TListColumn &c : std::as_const(m_decl.Columns)) {
        TColumnEh *column = DBGridEh1->Columns()->Add();
        column->SetFieldName(c.Field);
        column->SetTitle(c.Title);
        column->SetWidth(c.Width);
        if (c.Align)
            column->SetAlignment(c.Align);
        if (!c.Keys.isEmpty()) {
            column->SetKeyList(c.Keys);
            column->SetPickList(c.Picks);
        }
        // Comes after the fixed Keys, so a code list that loads replaces them. When loading fails,
        // the column keeps whatever lists it had.
        if (!c.CodeListMethod.isEmpty()) {
            QStringList codes;
            QStringList names;
            if (TqvComboBoxValue::LoadCodeList(c.CodeListMethod, names, {}, QString(), codes)) {
                column->SetKeyList(codes);
                column->SetPickList(names);
            }
        }
        // This skips the rest of the loop body, so a setting meant for every column has to stand
        // above it.
        if (c.Books == TBookColumn::None)
            continue;
        QStringList codes;
        QStringList names;
        FillDictionary(QStringLiteral("用户账套"), codes, names);
        if (c.Books == TBookColumn::BooksAndGroups)
            FillBookLists(codes, names);
        column->SetKeyList(codes);
        column->SetPickList(names);
    }

    const TReportActions report = CreateReportActions(this, "actPrint", "actExcel");
    actExcel = report.exportExcel;
    actPrint = report.print;
    report.SetTarget(DBGridEh1, m_decl.Title);

    SetLookField(m_decl.LookField);
    OnRefresh = [this](TADODataSet *&ADataSet) { RefreshData(ADataSet); };
    OnAddNode = [this](Variant &NodeID) {
        return collectingSaves([&] { return m_decl.AddRecord && m_decl.AddRecord(VerifyFlag, NodeID); }, false);
    };
    // Makes one handler per open mode. The mode is captured by value because the handler runs long
    // after this constructor has returned.
    const auto open = [this](int mode) {
        return [this, mode](const Variant &NodeID) { return openRecord(NodeID, mode); };
    };
    SetOnOpenNode(open(TCategoryDialog::omView));
    OnEditNode = open(TCategoryDialog::omEdit);
    // The node passed in is ignored: one row is verified by the grid's current key, several by the
    // selection.
    OnVerifyNode = [this](const Variant &) {
        return reviewsSelection() ? ReviewSelected(TReviewAction::Verify)
                                  : openRecord(GetCurrentKey(), TCategoryDialog::omVerify);
    };
    OnDelNode = [this](const Variant &NodeID) { return DeleteRecord(NodeID); };
    OnUndoNode = [this](const Variant &NodeID) {
        return reviewsSelection() ? ReviewSelected(TReviewAction::Undo) : UndoRecord(NodeID);
    };
    // Several rows only where the bulk review can take them.
    SetMultiSelect(m_decl.MultiSelect && m_decl.Review);
    SetVerifyModes(m_decl.VerifyModes);
    SetFindEnabled(false);
    SetSortEnabled(m_decl.SortEnabled);
    // Before the workflow's state column comes in front: the grid counts it then.
    DBGridEh1->SetFrozenCols(m_decl.FrozenColumns);
    addHistoryCommand();
}

// The command exists twice: as the TAction that holds the enabling rule, and as a popup menu item
// that mirrors it. Without a ViewRequest both are hidden, together with the separator above them.
void TCategoryListFrame::addHistoryCommand()
{
    acHistory = new TAction(QStringLiteral("修改历史"), this);
    acHistory->setObjectName(QStringLiteral("acHistory"));
    acHistory->OnExecute = [this](TAction *) { ShowHistory(); };
    acHistory->OnUpdate = [this](TAction *a) {
        a->setEnabled(CategoryCode() != 0 && m_decl.ViewRequest && !GetCurrentKey().isEmptyOrNull());
    };
    acHistory->setVisible(bool(m_decl.ViewRequest));
    PopupMenu1->addSeparator()->setVisible(acHistory->isVisible());
    QAction *item = PopupMenu1->addAction(acHistory->text());
    item->setObjectName(QStringLiteral("NacHistory"));
    item->setVisible(acHistory->isVisible());
    // The menu item is a separate QAction and doesn't follow acHistory by itself, so its enabled
    // state is copied each time the menu is about to open.
    connect(PopupMenu1, &QMenu::aboutToShow, item, [this, item] {
        acHistory->Update();
        item->setEnabled(acHistory->isEnabled());
    });
    connect(item, &QAction::triggered, acHistory, [this] { acHistory->Execute(); });
}

// Repeats the conditions of the command's OnUpdate, so a direct call with no category, no view
// request or no current row does nothing.
void TCategoryListFrame::ShowHistory()
{
    const Variant key = GetCurrentKey();
    const int code = CategoryCode();
    if (code == 0 || !m_decl.ViewRequest || key.isEmptyOrNull())
        return;
    THistoryWindow::ShowFor(code, m_decl.ViewRequest(VerifyFlag, key), m_decl.Title + currentCaption());
}

// Gives the window title's suffix, for example "：GQ0001 名称" for a row with both parts, or
// "：GQ0001" when the name is empty. A matching column with empty text doesn't count as found, so a
// later column with a fitting title can still supply the value. Without an active, filled dataset
// the suffix is empty.
QString TCategoryListFrame::currentCaption() const
{
    // The row named as its dialog names it (NamesCode, NamesName).
    QString code, name;
    TADODataSet *ds = DataSet();
    if (!ds || !ds->Active() || ds->IsEmpty())
        return QString();
    for (const TListColumn &c : m_decl.Columns) {
        const TField *f = ds->FindField(c.Field);
        if (!f)
            continue;
        if (code.isEmpty() && TCategoryDialog::NamesCode(c.Title))
            code = f->AsString();
        else if (name.isEmpty() && TCategoryDialog::NamesName(c.Title))
            name = f->AsString();
    }
    const QString caption = QStringList{code, name}.join(QLatin1Char(' ')).trimmed();
    return caption.isEmpty() ? QString() : QStringLiteral("：") + caption;
}

// Takes the nearest nonzero Ywlb, starting at this frame and climbing its parents, so a frame
// embedded in another list frame without a category of its own uses the outer one. 0 means none
// was found.
int TCategoryListFrame::CategoryCode() const
{
    for (const QObject *o = this; o; o = o->parent())
        if (const auto *frame = qobject_cast<const TCategoryListFrame *>(o); frame && frame->Ywlb != 0)
            return frame->Ywlb;
    return 0;
}

// Matches the list method's prefix up to its underscore, ignoring case: "abc" fits "ABC_List" but
// not "ABCD_List". This frame is tried before the embedded ones, and an empty prefix gives this
// frame.
TCategoryListFrame *TCategoryListFrame::FrameServing(const QString &Prefix)
{
    const auto serves = [&](const TCategoryListFrame *f) {
        return f->m_decl.ListMethod.startsWith(Prefix + QLatin1Char('_'), Qt::CaseInsensitive);
    };
    if (Prefix.isEmpty() || serves(this))
        return this;
    const QList<TCategoryListFrame *> embedded = findChildren<TCategoryListFrame *>();
    for (TCategoryListFrame *f : embedded)
        if (serves(f))
            return f;
    return nullptr;
}

TCategoryListFrame::~TCategoryListFrame() = default;

QAction *TCategoryListFrame::acExcel() const
{
    return actExcel;
}

QAction *TCategoryListFrame::acPrint() const
{
    return actPrint;
}

// The default adds nothing. An override may change the parameters, or return false to stop the
// refresh before any request is sent.
bool TCategoryListFrame::PrepareListParams(QString &)
{
    return true;
}

// ADataSet is assigned only at the end, so a refused parameter step or a failed call leaves the
// caller's dataset and the rows already loaded as they were.
void TCategoryListFrame::RefreshData(TADODataSet *&ADataSet)
{
    QString params;
    if (!GetParams || !GetParams(params) || !PrepareListParams(params))
        return;
    // Before the list, so that the list's request stays the last one sent.
    countPendingOutside(params);
    RecordsetPtr rows;
    if (!CallRecordsetOrReport(m_decl.ListMethod, params, rows, QStringLiteral("获取数据错误"), MB_ICONSTOP))
        return;
    ADODataSet1->SetRecordset(rows);
    for (const TListColumn &c : std::as_const(m_decl.Columns)) {
        if (c.DisplayFormat.isEmpty())
            continue;
        if (TColumnEh *column = FindColumn(c.Field, false))
            column->SetDisplayFormat(c.DisplayFormat);
    }
    ADataSet = ADODataSet1;
}

// Fills the template with the key's parts, followed by VerifyFlag as the last argument. With parts
// 2, a key of the date 5 March 2024 and "A" gives "20240305", "A" and the flag, so the flag's
// position in the template depends on parts. A key that isn't an array is repeated for each part.
QString TCategoryListFrame::KeyParamsWith(const QString &templ, const Variant &key, int parts) const
{
    QVector<Variant> args;
    for (int i = 0; i < parts; ++i) {
        const Variant part = key.isArray() ? key.at(i) : key;
        args.append(part.type() == Variant::Date ? Variant(KeyDate(part)) : part);
    }
    args.append(VerifyFlag);
    return FormatParam(templ, args);
}

// An empty question counts as agreed. Cancel is the default button, so pressing Enter straight
// away declines.
bool TCategoryListFrame::askFirst(const QString &question, const QString &caption) const
{
    return question.isEmpty() || qvMsgBox(question, caption, MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2) == IDOK;
}

// False means either that the user declined or that the host call failed; only the second shows a
// message here.
bool TCategoryListFrame::DeleteRecord(const Variant &NodeID)
{
    if (!askFirst(m_decl.DeleteQuestion, m_decl.DeleteQuestionCaption))
        return false;
    Variant result;
    return CallOrReport(m_decl.DeleteMethod, KeyParams(NodeID), result, QStringLiteral("删除失败"), MB_ICONWARNING);
}

bool TCategoryListFrame::UndoRecord(const Variant &NodeID)
{
    if (!askFirst(m_decl.UndoQuestion, m_decl.UndoQuestionCaption))
        return false;
    Variant result;
    return CallOrReport(m_decl.UndoMethod, undoParams(NodeID), result, QString(), MB_ICONWARNING);
}

// The template and the part count fall back to the ordinary key's separately. A declaration that
// sets only one of them must make sure it fits the other's fallback, since the count decides where
// VerifyFlag lands.
QString TCategoryListFrame::undoParams(const Variant &key) const
{
    const QString &templ = m_decl.UndoKeyTemplate.isEmpty() ? m_decl.KeyTemplate : m_decl.UndoKeyTemplate;
    const int parts = m_decl.UndoKeyParts > 0 ? m_decl.UndoKeyParts : m_decl.KeyParts;
    return KeyParamsWith(templ, key, parts);
}

// A single selected row takes the ordinary path, even where a bulk review is declared.
bool TCategoryListFrame::reviewsSelection() const
{
    return m_decl.Review && SelectedCount() > 1;
}

QList<TReviewItem> TCategoryListFrame::ReviewItems(TReviewAction action) const
{
    QList<TReviewItem> items;
    for (const Variant &key : SelectedKeys()) {
        TReviewItem item{m_decl.Review, key, VerifyFlag, QString(), QString()};
        // Only an undo carries its request along; for other actions both strings stay empty.
        if (action == TReviewAction::Undo) {
            item.UndoMethod = m_decl.UndoMethod;
            item.UndoParams = undoParams(key);
        }
        items << item;
    }
    return items;
}

bool TCategoryListFrame::ReviewSelected(TReviewAction action)
{
    return RunBulkReview(action, ReviewItems(action));
}

void TCategoryListFrame::ImportData()
{
    collectingSaves([this] { return TImportControl::Import(m_decl.ImportDialog, VerifyFlag); }, true);
}

void TCategoryListFrame::ShowImportInstructions()
{
    const auto window = std::make_unique<TInterfaceFrom>();
    window->RichEdit1->Lines()->Clear();
    for (const QString &line : std::as_const(m_decl.Instructions))
        window->RichEdit1->Lines()->Add(line);
    ShowModalDialog(window.get());
}

// The new key is kept in m_copiedKey until the next LoadData, and a copy that wasn't saved clears
// it.
bool TCategoryListFrame::CopyRecord()
{
    Variant copied;
    const bool saved = openRecord(GetCurrentKey(), TCategoryDialog::omCopy, &copied);
    // The window reloads the list after a copy: it goes to the copy then.
    m_copiedKey = saved ? copied : Variant::null();
    return saved;
}

bool TCategoryListFrame::openRecord(const Variant &key, int mode, Variant *newKey)
{
    Variant made;
    // The scope has to outlive the call below, because a dialog takes its category from the scope
    // when it is constructed.
    const TCategoryScope scope(CategoryCode());
    const bool saved = collectingSaves([&] { return m_decl.OpenRecord && m_decl.OpenRecord(VerifyFlag, key, mode, made); },
                                       false);
    if (newKey)
        *newKey = made;
    return saved;
}

// Both stored values are taken out before use, so they serve one load only. A key given by the
// caller wins over the copied record's, which is then dropped. The notice goes out after the rows
// are loaded, and a reload started by its receiver won't repeat it.
void TCategoryListFrame::LoadData(const Variant &LocateKey)
{
    const Variant copied = std::exchange(m_copiedKey, Variant::null());
    TBaseListFrame::LoadData(LocateKey.isEmptyOrNull() ? copied : LocateKey);
    if (const std::optional<Notice> notice = std::exchange(m_notice, std::nullopt))
        emit RangeNotice(notice->text, notice->from, notice->to);
}

// Also switches the layout to vertical, so that "above" and "below" the grid hold. Null when the
// frame's layout is no box layout; the callers then insert nothing.
static QBoxLayout *columnLayout(QWidget *frame)
{
    auto *box = qobject_cast<QBoxLayout *>(frame->layout());
    if (box)
        box->setDirection(QBoxLayout::TopToBottom);
    return box;
}

// Inserting at the grid's index pushes the grid down, so successive widgets stack in the order of
// the calls.
void TCategoryListFrame::PlaceAboveGrid(QWidget *widget)
{
    if (QBoxLayout *box = columnLayout(this))
        box->insertWidget(box->indexOf(DBGridEh1), widget);
}

// Each new widget lands directly under the grid, so a later call places its widget above the
// earlier ones.
void TCategoryListFrame::PlaceBelowGrid(QWidget *widget, int height)
{
    widget->setFixedHeight(height);
    if (QBoxLayout *box = columnLayout(this))
        box->insertWidget(box->indexOf(DBGridEh1) + 1, widget);
}

// A null entry in items becomes a separator.
QToolBar *MakeFrameToolBar(QWidget *parent, const QList<QAction *> &items)
{
    auto *bar = new QToolBar(parent);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    bar->setIconSize(QSize(16, 16));
    bar->setFixedHeight(37);
    bar->setStyleSheet(QStringLiteral("QToolBar { border-bottom: 1px solid palette(mid); }"
                                      " QToolButton { min-width: 31px; min-height: 36px; }"));
    for (QAction *item : items) {
        if (!item) {
            bar->addSeparator();
            continue;
        }
        bar->addAction(item);
        // The button exists only once the action has been added. An item's menu must be set before
        // the bar is built; its button then triggers the action, and the arrow beside it opens the
        // menu.
        if (item->menu())
            if (auto *button = qobject_cast<QToolButton *>(bar->widgetForAction(item)))
                button->setPopupMode(QToolButton::MenuButtonPopup);
    }
    return bar;
}

QToolBar *TCategoryListFrame::AddFrameToolBar(const QList<QAction *> &items)
{
    QToolBar *bar = MakeFrameToolBar(this, items);
    PlaceAboveGrid(bar);
    return bar;
}

// Only Verify 1 enables verifying, though the flag is stored as given for the requests.
// Reparenting hides a widget, hence the explicit show; with no Owner the frame stays hidden and
// keeps its geometry.
void InstallCategoryFrame(TCategoryListFrame *frame, QWidget *Owner, int Verify, TGetQueryParams GetParams)
{
    frame->VerifyFlag = Verify;
    frame->SetVerifyEnabled(Verify == 1);
    frame->setObjectName(QString());
    frame->GetParams = std::move(GetParams);
    frame->setParent(Owner);
    if (Owner) {
        frame->setGeometry(Owner->contentsRect());
        frame->show();
    }
}
