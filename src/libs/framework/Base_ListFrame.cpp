/*
 * Runs a grid over a dataset with its toolbar actions, popup menu, sorting, searching and verify
 * columns, while the data and the edit commands come from handlers the owner assigns. LoadData is
 * the hub: it calls OnRefresh, takes over whichever dataset the handler leaves, restores the sort
 * and returns to a row by key. Commands on a row take the key from GetCurrentKey, pass it to their
 * handler and, if that succeeds, usually load again. Keys are built from the names SetLookField
 * parses, read either through the dataset's fields or straight from a cloned recordset, as
 * computeKeyFromRecordset decides. Sorting and searching suspend display updates while they move
 * the dataset, and resume them on every way out.
 */
#include "Base_ListFrame.h"

#include <hostintf/errorreport.h>

#include "qvFindDialog.h"
#include <services/pubutils.h>
#include <values/format.h>

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QScreen>
#include <QRegularExpression>

#include <cmath>

// ================================================================ TBaseListFrame

namespace {

// Field names the search leaves out; kStateField is also the field of the state column that
// SetVerifyEnabled adds and deletes.
const QString kSelectField = QStringLiteral("_Select");
const QString kStateField = QStringLiteral("L_XGBZ");

// Hidden columns are left out too, so "All" covers just what the user can see. FindNext applies
// this test to "All" alone; a single chosen column was already filtered when ShowFindDialog built
// the list.
bool isSearchable(const TColumnEh *c)
{
    return c->Visible() && c->FieldName().compare(kSelectField, Qt::CaseInsensitive) != 0
           && c->FieldName().compare(kStateField, Qt::CaseInsensitive) != 0;
}

// Changes a..z only; every other character, Chinese titles included, passes through untouched.
// "Width=30;Title=状态" becomes "WIDTH=30;TITLE=状态".
QString upperAscii(QString text)
{
    for (QChar &ch : text) {
        if (ch >= QLatin1Char('a') && ch <= QLatin1Char('z'))
            ch = QChar(ch.unicode() - 'a' + 'A');
    }
    return text;
}

// TRUE / FALSE or a number (0 false); anything else leaves the setting.
bool parseSpecBool(const QString &value, bool &out)
{
    // The caller passes upper-cased text, so only the capital spellings are compared.
    if (value == QLatin1String("TRUE")) {
        out = true;
        return true;
    }
    if (value == QLatin1String("FALSE")) {
        out = false;
        return true;
    }
    bool ok = false;
    const double d = value.toDouble(&ok);
    // out is not written on failure, so the caller must test the result before using it.
    if (!ok)
        return false;
    out = d != 0;
    return true;
}

// The characters a number's text can hold, with those of its display mask:
// a find text with any other character cannot occur in it.
bool couldOccurInNumber(const QString &text, const QString &mask)
{
    for (const QChar ch : text) {
        // With the mask "0.00%" the text "5%" passes because of the mask's own %; with an empty
        // mask it fails. The letters E and e stand for exponents.
        if (ch.isDigit() || QStringLiteral(".,-+Ee").contains(ch) || mask.contains(ch))
            continue;
        return false;
    }
    return true;
}

// "2024-05" and "12:30" pass, "2024/05" does not; a column failing this is dropped from the search
// before its texts are asked for.
bool couldOccurInDate(const QString &text)
{
    for (const QChar ch : text) {
        if (!ch.isDigit() && ch != QLatin1Char('-') && ch != QLatin1Char(':') && ch != QLatin1Char(' '))
            return false;
    }
    return true;
}

} // namespace

// Falls back to 96 when there is no screen or it reports no usable resolution, so the sizes scaled
// by it never become zero or negative for that reason.
int TBaseListFrame::ScreenPixelsPerInch()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const int dpi = screen ? int(std::lround(screen->logicalDotsPerInchY())) : 96;
    return dpi > 0 ? dpi : 96;
}

// Order matters here: makeMenuItem needs PopupMenu1 and finished actions to mirror, and the
// default menu item can be set only once NacEdit exists.
TBaseListFrame::TBaseListFrame(QWidget *parent)
    : QFrame(parent)
    , m_ownDataSet(new TADODataSet(this))
{
    setObjectName(QStringLiteral("BaseListFrame"));
    setFocusPolicy(Qt::NoFocus);

    dsData = new TDataSource(this);
    dsData->setObjectName(QStringLiteral("dsData"));
    // The frame starts on a dataset of its own, so commands have something to ask before the first
    // load; LoadData may later point dsData at another.
    dsData->SetDataSet(m_ownDataSet);

    DBGridEh1 = new TDBGridEh(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->SetDataSource(dsData);
    // 18 pixels at 96 dpi, 27 at 144. The integer division rounds down: 120 dpi gives 22, not
    // 22.5.
    DBGridEh1->SetRowHeight(ScreenPixelsPerInch() * 18 / 96);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(DBGridEh1);

    acAdd = makeAction("acAdd", QStringLiteral("新建"), 2, QKeySequence(Qt::Key_Insert));
    acOpen = makeAction("acOpen", QStringLiteral("查看"), 19, QKeySequence(Qt::Key_Return));
    // Replaces the single key given above, so that the main Enter key and the one on the numeric
    // pad both open a row.
    acOpen->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    acOpen->setVisible(false);
    acEdit = makeAction("acEdit", QStringLiteral("编辑"), 3, QKeySequence());
    acDel = makeAction("acDel", QStringLiteral("删除"), 4, QKeySequence(Qt::Key_Delete));
    acUndo = makeAction("acUndo", QStringLiteral("撤销"), 6, QKeySequence());
    acVerify = makeAction("acVerify", QStringLiteral("复核"), 25, QKeySequence());
    acUnVerify = makeAction("acUnVerify", QStringLiteral("取消复核"), 29, QKeySequence());
    // Hidden and disabled to begin with. SetVerifyEnabled and SetVerifyModes change only the
    // visibility; showing one of these actions does not enable it.
    for (TAction *a : {acUndo, acVerify, acUnVerify}) {
        a->setEnabled(false);
        a->setVisible(false);
    }
    acRefresh = makeAction("acRefresh", QStringLiteral("刷新"), 11, QKeySequence(Qt::Key_F5));
    acFind = makeAction("acFind", QStringLiteral("查找"), 21, QKeySequence(Qt::CTRL | Qt::Key_F));
    acClose = makeAction("acClose", QStringLiteral("关闭"), 12, QKeySequence());

    acAdd->OnExecute = [this](TAction *) {
        if (!OnAddNode)
            return;
        // The handler may fill in the key of the new row. If it leaves it null, LoadData goes back
        // to the row that was current.
        Variant key = Variant::null();
        if (OnAddNode(key))
            LoadData(key);
    };
    // Opening does not change data, so it passes false and skips the reload the other row commands
    // do. The lambdas read the event members at the time of the click, so handlers assigned after
    // construction are seen.
    acOpen->OnExecute = [this](TAction *) { runNodeCommand(m_onOpenNode, false); };
    acEdit->OnExecute = [this](TAction *) { runNodeCommand(OnEditNode, true); };
    acDel->OnExecute = [this](TAction *) { runNodeCommand(OnDelNode, true); };
    acUndo->OnExecute = [this](TAction *) { runNodeCommand(OnUndoNode, true); };
    acVerify->OnExecute = [this](TAction *) { runNodeCommand(OnVerifyNode, true); };
    acUnVerify->OnExecute = [this](TAction *) { runNodeCommand(OnUnVerifyNode, true); };
    acRefresh->OnExecute = [this](TAction *) { RefreshList(); };
    acFind->OnExecute = [this](TAction *) { ShowFindDialog(); };
    acClose->OnExecute = [this](TAction *) {
        // Closes the top-level window that holds the frame, not the frame alone.
        if (QWidget *w = window())
            w->close();
    };
    // These need a current row, so their enabled state is worked out again from the dataset on
    // each update. acAdd and acRefresh are left out because they must work on an empty list.
    for (TAction *a : {acOpen, acEdit, acDel, acFind})
        a->OnUpdate = [this](TAction *action) { updateRowCommand(action); };

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    NacOpen = makeMenuItem("NacOpen", acOpen);
    NacVerify = makeMenuItem("NacVerify", acVerify);
    NacUnVerify = makeMenuItem("NacUnVerify", acUnVerify);
    Nac_Sep1 = PopupMenu1->addSeparator();
    Nac_Sep1->setObjectName(QStringLiteral("Nac_Sep1"));
    Nac_Sep1->setVisible(false);
    NacAdd = makeMenuItem("NacAdd", acAdd);
    NacEdit = makeMenuItem("NacEdit", acEdit);
    NacDel = makeMenuItem("NacDel", acDel);
    NacUndo = makeMenuItem("NacUndo", acUndo);
    Nac_Sep2 = PopupMenu1->addSeparator();
    Nac_Sep2->setObjectName(QStringLiteral("Nac_Sep2"));
    NacRefresh = makeMenuItem("NacRefresh", acRefresh);
    NacFind = makeMenuItem("NacFind", acFind);
    // The default item also decides what a double click on a row runs, see DataRowDoubleClicked.
    PopupMenu1->setDefaultAction(NacEdit);

    connect(DBGridEh1, &TDBGridEh::popupRequested, this, [this](const QPoint &pos) { PopupMenu1->popup(pos); });
    connect(DBGridEh1, &TDBGridEh::dataRowDoubleClicked, this, [this] {
        // Exceptions must not escape into Qt's event loop, so each slot that runs commands or
        // sorts catches and reports them itself.
        try {
            DataRowDoubleClicked();
        } catch (const std::exception &e) {
            ReportApplicationError(e);
        }
    });
    connect(DBGridEh1, &TDBGridEh::titleClicked, this, [this](int column) {
        try {
            SortByColumn(column);
        } catch (const std::exception &e) {
            ReportApplicationError(e);
        }
    });
}

TBaseListFrame::~TBaseListFrame() = default;

TAction *TBaseListFrame::makeAction(const char *name, const QString &caption, int image, const QKeySequence &key)
{
    auto *a = new TAction(caption, this);
    a->setObjectName(QLatin1String(name));
    a->SetImageIndex(image);
    a->SetHint(caption);   // every action without a hint gets its caption
    if (!key.isEmpty())
        a->setShortcut(key);
    // The shortcut works while the focus is in the frame or a child of it, so two list frames in
    // one window do not compete for Insert or F5. It needs the addAction below to take effect.
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(a);
    return a;
}

// The menu holds a separate QAction that follows the TAction instead of the TAction itself. That
// lets the item carry its own object name and shortcut context; a change to its text or state must
// be made on the action, as the next change signal overwrites the item.
QAction *TBaseListFrame::makeMenuItem(const char *name, TAction *action)
{
    auto *item = new QAction(PopupMenu1);
    item->setObjectName(QLatin1String(name));
    auto mirror = [item, action] {
        item->setText(action->text());
        item->setIcon(action->icon());
        item->setVisible(action->isVisible());
        item->setEnabled(action->isEnabled());
        // Shown in the menu; fires only while the menu has the focus.
        item->setShortcuts(action->shortcuts());
        item->setShortcutContext(Qt::WidgetShortcut);
    };
    // Run once by hand, since the signal reports only later changes.
    mirror();
    connect(action, &QAction::changed, item, mirror);
    connect(item, &QAction::triggered, action, [action] {
        try {
            action->Execute();
        } catch (const std::exception &e) {
            ReportApplicationError(e);
        }
    });
    PopupMenu1->addAction(item);
    return item;
}

// Assigning a handler shows the open command and makes it the double-click action; assigning an
// empty one hides it and gives the double click back to editing. Use this rather than writing
// m_onOpenNode, or menu and handler drift apart.
void TBaseListFrame::SetOnOpenNode(TEditNodeEvent handler)
{
    m_onOpenNode = std::move(handler);
    const bool assigned = bool(m_onOpenNode);
    acOpen->setVisible(assigned);
    Nac_Sep1->setVisible(assigned);
    PopupMenu1->setDefaultAction(assigned ? NacOpen : NacEdit);
}

// Splits the key field list on comma, semicolon or bar: "ID;NAME|CODE" gives ID, NAME and CODE. An
// empty text clears the names, and the next LoadData then takes the first field as key.
void TBaseListFrame::SetLookField(const QString &text)
{
    if (text == m_lookField)
        return;
    m_lookField = text.trimmed();
    m_keyNames.clear();
    if (m_lookField.isEmpty())
        return;
    QString names = m_lookField;
    names.replace(QLatin1Char(';'), QLatin1Char(',')).replace(QLatin1Char('|'), QLatin1Char(','));
    // One separator at either end is dropped, so ";ID;" yields the single name ID and not empty
    // names around it, which would turn the key into an array.
    if (names.startsWith(QLatin1Char(',')))
        names.remove(0, 1);
    if (names.endsWith(QLatin1Char(',')))
        names.chop(1);
    const QStringList parts = names.split(QLatin1Char(','));
    for (const QString &p : parts)
        m_keyNames.append(p.trimmed());
}

void TBaseListFrame::SetSortEnabled(bool on)
{
    m_sortEnabled = on;
    DBGridEh1->SetTitleButtons(on);
}

void TBaseListFrame::SetFindEnabled(bool on)
{
    m_findEnabled = on;
    // updateRowCommand enables an action only if it has an execute handler, so clearing OnExecute
    // also greys out the find command.
    if (on)
        acFind->OnExecute = [this](TAction *) { ShowFindDialog(); };
    else
        acFind->OnExecute = nullptr;
}

void TBaseListFrame::SetMultiSelect(bool on)
{
    m_multiSelect = on;
    DBGridEh1->SetMultiSelect(on);
}

int TBaseListFrame::SelectedCount() const
{
    const TADODataSet *ds = DataSet();
    if (!ds || !ds->Active() || ds->IsEmpty())
        return 0;
    // In multi-select mode at least 1 is returned for a list with rows: when nothing is marked,
    // the current row counts, as in ForSelectedRows.
    return m_multiSelect ? std::max<int>(1, int(DBGridEh1->SelectedRows().size())) : 1;
}

// Returns false only if visit stopped the walk; an empty or closed dataset gives true without a
// call. The row passed to visit is the same reader object each time, moved on between calls, so it
// must not be kept.
bool TBaseListFrame::ForSelectedRows(const std::function<bool(const TADODataSet *row)> &visit) const
{
    const TADODataSet *ds = DataSet();
    if (!ds || !ds->Active() || ds->IsEmpty())
        return true;
    // One selected row is the current row, as every single-row command
    // takes it (a Ctrl-click may have taken the current row out).
    std::vector<Bookmark> marks;
    const std::vector<int> rows = m_multiSelect ? DBGridEh1->SelectedRows() : std::vector<int>();
    if (rows.size() > 1) {
        const DataSetModel *model = DBGridEh1->dataModel();
        // Selected rows are positions in the grid; they are turned into bookmarks first, because
        // the reader below is moved by bookmark.
        for (const int row : rows)
            marks.push_back(model->rowBookmark(row));
    } else {
        marks.push_back(ds->GetBookmark());
    }
    // A second dataset over a clone of the recordset does the moving, so the user's current row
    // stays put and the grid does not scroll. EnableBCD is copied so that both datasets treat
    // decimal fields by the same setting.
    TADODataSet reader;
    reader.SetEnableBCD(ds->EnableBCD());
    reader.SetRecordset(ds->Recordset()->clone(true));
    for (const Bookmark mark : marks) {
        // Rows without a valid bookmark, or that cannot be reached, are skipped silently and do
        // not end the walk.
        if (mark >= 0 && reader.GotoBookmark(mark) && !visit(&reader))
            return false;
    }
    return true;
}

QVector<Variant> TBaseListFrame::SelectedKeys() const
{
    QVector<Variant> keys;
    if (m_lookField.isEmpty())
        return keys;
    ForSelectedRows([&](const TADODataSet *row) {
        // Follows the same choice as GetCurrentKey, so a key from this list compares equal in kind
        // to the one a single-row command gets.
        const Variant key = m_keyFromRecordset ? GetRecordKey(row->Recordset().get()) : GetRecordKey(row);
        // Rows with an empty key are left out, so the result can be shorter than SelectedCount.
        if (!key.isEmptyOrNull())
            keys.append(key);
        return true;
    });
    return keys;
}

void TBaseListFrame::updateRowCommand(TAction *action)
{
    const TADODataSet *ds = DataSet();
    action->setEnabled(ds && ds->Active() && !ds->IsEmpty() && action->HasExecuteHandler());
}

// Does nothing without a handler or a key. The list is loaded again only if the handler returns
// true and reload is set, and it then returns to the same key.
void TBaseListFrame::runNodeCommand(const TEditNodeEvent &event, bool reload)
{
    if (!event)
        return;
    const Variant key = GetCurrentKey();
    if (key.isEmptyOrNull())
        return;
    // The handler may replace itself (or the frame's events): call a copy.
    const TEditNodeEvent handler = event;
    if (handler(key) && reload)
        LoadData(key);
}

// Refreshes through OnRefresh and puts the cursor back. Without a given key the current row's key
// is used; with one, the old row number is kept as a second choice should the key be gone.
void TBaseListFrame::LoadData(const Variant &LocateKey)
{
    if (!OnRefresh)
        return;
    // Display updates of the dataset we start from are suspended; that same
    // dataset is resumed at the end, whichever dataset the handler leaves.
    QPointer<TADODataSet> suspended = DataSet();
    if (suspended)
        suspended->DisableControls();
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // The destructor runs on early returns and when OnRefresh throws, so neither the wait cursor
    // nor the suspended display can be left behind.
    struct Restore
    {
        QPointer<TADODataSet> &ds;
        ~Restore()
        {
            if (ds)
                ds->EnableControls();
            QGuiApplication::restoreOverrideCursor();
        }
    } restore{suspended};

    TADODataSet *ds = suspended.data();
    Variant key = LocateKey;
    int fallback = 0;
    // Must be read before OnRefresh, which may replace the rows and the position.
    if (key.isEmptyOrNull())
        key = GetCurrentKey();
    else if (ds && ds->Active())
        fallback = ds->RecNo();

    TADODataSet *handlerDataSet = ds;
    if (m_sortEnabled && ds) {
        // The refresh may lose the sort order, so it is saved before and set again on whatever
        // dataset the handler leaves, before the row is located.
        const QString sort = ds->Sort();
        OnRefresh(handlerDataSet);
        if (!sort.isEmpty() && handlerDataSet)
            handlerDataSet->SetSort(sort);
    } else {
        OnRefresh(handlerDataSet);
    }
    // The data source has to follow before computeKeyFromRecordset runs, as that asks DataSet()
    // for the fields.
    if (handlerDataSet != ds) {
        dsData->SetDataSet(handlerDataSet);
        ds = handlerDataSet;
    }

    // Cleared before the early return, so a choice made for the previous data does not outlive it.
    m_keyFromRecordset = false;
    if (!ds || !ds->Active())
        return;
    computeKeyFromRecordset();
    // The first load without a key field adopts the first field as key. There are no key names to
    // search by yet, so the row is not located this time.
    if (m_lookField.isEmpty()) {
        if (ds->FieldCount() > 0)
            SetLookField(ds->Fields(0)->FieldName());
    } else if (!key.isEmptyOrNull() && !ds->IsEmpty()) {
        // After deleting row 7 of 10 the key is not found and row 7 of the remaining 9 becomes
        // current; after deleting row 10, min(10, 9) gives row 9.
        if (!ds->Locate(m_keyNames, key, true) && fallback > 0)
            ds->SetRecNo(std::min(fallback, ds->RecordCount()));
    }
}

// Decides whether keys are read through the dataset's fields or from the recordset. LoadData calls
// it after each refresh that leaves an active dataset, since the answer depends on the fields
// present.
void TBaseListFrame::computeKeyFromRecordset()
{
    m_keyFromRecordset = false;
    const TADODataSet *ds = DataSet();
    if (!ds || !ds->Active())
        return;
    const bool firstOnly = m_lookField.isEmpty();
    const QStringList names = firstOnly ? QStringList() : m_keyNames;
    std::vector<const TField *> fields;
    if (firstOnly) {
        if (ds->FieldCount() > 0)
            fields.push_back(ds->Fields(0));
    } else {
        for (const QString &n : names) {
            if (const TField *f = ds->FindField(n))
                fields.push_back(f);
        }
    }
    for (const TField *f : fields) {
        // One such field switches the whole key to the recordset: a BCD field with more than 4
        // decimals, or a hidden field among the named ones. The hidden test is skipped for the
        // first field when no key has been named.
        if ((f->IsBCD() && f->NumericScale() > 4) || (!firstOnly && f->Hidden())) {
            m_keyFromRecordset = true;
            return;
        }
    }
}

// One key field gives the bare value, several give an array in the order of m_keyNames. Locate is
// called with the same m_keyNames, so the order of both must stay the same.
Variant TBaseListFrame::keyOf(const std::function<Variant(const QString &)> &valueOf) const
{
    if (m_keyNames.size() == 1)
        return valueOf(m_keyNames.first());
    QVector<Variant> items;
    items.reserve(m_keyNames.size());
    for (const QString &n : m_keyNames)
        items.append(valueOf(n));
    return Variant(items);
}

Variant TBaseListFrame::GetRecordKey(const TADODataSet *dataSet) const
{
    if (!dataSet || m_keyNames.isEmpty())
        return Variant::null();
    return keyOf([dataSet](const QString &name) {
        // A named field the dataset lacks gives null in its place, keeping the array's length and
        // positions.
        const TField *f = dataSet->FindField(name);
        return f ? f->Value() : Variant::null();
    });
}

Variant TBaseListFrame::GetRecordKey(Recordset *recordset) const
{
    if (!recordset || m_keyNames.isEmpty())
        return Variant::null();
    return keyOf([recordset](const QString &name) {
        const Recordset::Field *f = recordset->field(name);
        if (!f)
            return Variant::null();
        const Variant v = f->value();
        // Decimal and currency values become doubles and filled ftLongVarBinary values become
        // strings; everything else is passed on as it is.
        if (v.type() == Variant::Decimal || v.type() == Variant::Currency)
            return Variant(v.toDouble());
        if (f->type() == ftLongVarBinary && !v.isEmptyOrNull())
            return Variant(v.toString());
        return v;
    });
}

// Null means there is no row to act on: no active dataset, no rows, no key field, or a bookmark
// the clone cannot reach. The callers test for it before using the key.
Variant TBaseListFrame::GetCurrentKey() const
{
    const TADODataSet *ds = DataSet();
    if (!ds || !ds->Active() || ds->IsEmpty() || m_lookField.isEmpty())
        return Variant::null();
    if (!m_keyFromRecordset)
        return GetRecordKey(ds);
    // The clone is moved to the current row's bookmark and read there, so the dataset itself stays
    // where it is.
    const RecordsetPtr clone = ds->Recordset()->clone(true);
    if (!clone->setBookmark(ds->GetBookmark()))
        return Variant::null();
    return GetRecordKey(clone.get());
}

// Field names are compared without regard to case. With createIfMissing the grid gets a new column
// with a centred title, even though the method is const; without it the result may be nullptr.
TColumnEh *TBaseListFrame::FindColumn(const QString &fieldName, bool createIfMissing) const
{
    TColumnsEh *columns = DBGridEh1->Columns();
    for (int i = 0; i < columns->Count(); ++i) {
        if (columns->Items(i)->FieldName().compare(fieldName, Qt::CaseInsensitive) == 0)
            return columns->Items(i);
    }
    if (!createIfMissing)
        return nullptr;
    columns->BeginUpdate();
    TColumnEh *c = columns->Add();
    c->SetFieldName(fieldName);
    c->SetTitleAlignment(Qt::AlignCenter);
    columns->EndUpdate();
    return c;
}

// Reads "key=value" items and applies them in the order given. Unknown keys, items without "=" and
// values that cannot be read are skipped, leaving the column's setting as it was.
void TBaseListFrame::ApplyColumnSpec(TColumnEh *column, const QString &spec)
{
    if (!column || spec.isEmpty())
        return;
    // The whole text is upper-cased, values included, so Latin letters in a title come out as
    // capitals.
    const QString text = upperAscii(spec);
    // One semicolon anywhere makes it the only separator, so commas can then stand inside values:
    // "TITLE=A,B;WIDTH=50" gives two items.
    const QChar separator = text.contains(QLatin1Char(';')) ? QLatin1Char(';') : QLatin1Char(',');
    QStringList items;
    // Blanks separate items as well, so a value ends at its first blank: "TITLE=A B" sets the
    // title A, and B is skipped for want of "=".
    for (const QString &part : text.split(separator))
        items += part.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);

    for (const QString &item : std::as_const(items)) {
        const qsizetype eq = item.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString key = item.left(eq).trimmed();
        const QString value = item.mid(eq + 1).trimmed();
        if (value.isEmpty())
            continue;
        bool flag = false;
        if (key == QLatin1String("WIDTH")) {
            bool ok = false;
            const int w = value.toInt(&ok);
            // Widths are given for 96 dpi and scaled with the fraction cut off: 30 becomes 45 at
            // 144 dpi and 37 at 120.
            if (ok)
                column->SetWidth(int(std::trunc(double(w) * ScreenPixelsPerInch() / 96.0)));
        } else if (key == QLatin1String("TITLE")) {
            column->SetTitle(value);
        } else if (key == QLatin1String("ALIGNMENT") || key == QLatin1String("ALIGN")) {
            if (value.contains(QLatin1String("LEFT")))
                column->SetAlignment(Qt::AlignLeft);
            else if (value.contains(QLatin1String("RIGHT")))
                column->SetAlignment(Qt::AlignRight);
            else
                column->SetAlignment(Qt::AlignHCenter);
        } else if (key == QLatin1String("WORDWRAP")) {
            if (parseSpecBool(value, flag))
                column->SetWordWrap(flag);
        } else if (key == QLatin1String("CHECKBOX") || key == QLatin1String("CHECKBOXS")) {
            if (parseSpecBool(value, flag))
                column->SetCheckbox(flag);
        } else if (key == QLatin1String("AUTOWIDTH")) {
            if (parseSpecBool(value, flag))
                column->SetAutoFitColWidth(flag);
        } else if (key == QLatin1String("INDEX")) {
            bool ok = false;
            const int index = value.toInt(&ok);
            // The column is already in the collection and counted, so the highest index accepted
            // is Count() - 1.
            if (ok && column->Collection() && index >= 0 && index < column->Collection()->Count())
                column->SetIndex(index);
        }
    }
}

// Adds or deletes the state, maker and checker columns and shows or hides the commands. Without
// any verify mode set, on counts as off; a call that does not change the state returns early, so
// the columns and frozen count are adjusted once per switch.
void TBaseListFrame::SetVerifyEnabled(bool on)
{
    const bool state = on && m_verifyModes != TVerifyModes();
    if (state == m_verifyEnabled)
        return;
    m_verifyEnabled = state;
    TColumnsEh *columns = DBGridEh1->Columns();
    columns->BeginUpdate();
    if (state) {
        TColumnEh *c = FindColumn(kStateField, true);
        ApplyColumnSpec(c, QStringLiteral("Width=30;Title=状态;align=left;Index=") + QStringLiteral("0"));
        // Key and pick lists are paired by position: the stored "1" shows as 新增, "2" as 修改 and "3"
        // as 删除.
        c->SetKeyList({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
        c->SetPickList({QStringLiteral("新增"), QStringLiteral("修改"), QStringLiteral("删除")});
        QStringList codes;
        QStringList names;
        // One lookup of the user list serves both columns below, which show names for the stored
        // user codes.
        FillDictionary(QStringLiteral("用户列表"), codes, names);
        c = FindColumn(QStringLiteral("VC_MAKER"), true);
        ApplyColumnSpec(c, QStringLiteral("Width=60;Title=修改人"));
        c->SetKeyList(codes);
        c->SetPickList(names);
        c = FindColumn(QStringLiteral("VC_FHR"), true);
        ApplyColumnSpec(c, QStringLiteral("Width=60;Title=复核人"));
        c->SetKeyList(codes);
        c->SetPickList(names);
        // The state column was put in front at index 0, so one more column is frozen to keep the
        // previously frozen ones fixed. With nothing frozen it stays that way; the other branch
        // takes the one off again.
        if (DBGridEh1->FrozenCols() > 0)
            DBGridEh1->SetFrozenCols(DBGridEh1->FrozenCols() + 1);
    } else {
        for (const QString &name : {kStateField, QStringLiteral("VC_MAKER"), QStringLiteral("VC_FHR")}) {
            if (TColumnEh *c = FindColumn(name, false))
                columns->Delete(c->Index());
        }
        if (DBGridEh1->FrozenCols() > 0)
            DBGridEh1->SetFrozenCols(DBGridEh1->FrozenCols() - 1);
    }
    columns->EndUpdate();
    DBGridEh1->dataModel()->setHighlightPending(state);
    acVerify->setVisible(state);
    acUndo->setVisible(state && m_verifyModes.testFlag(vmUndo));
    acUnVerify->setVisible(state && m_verifyModes.testFlag(vmUnVerify));
}

// While verifying is on, removing the last mode switches it off entirely. Setting modes while it
// is off only stores them; SetVerifyEnabled(true) must still be called.
void TBaseListFrame::SetVerifyModes(TVerifyModes modes)
{
    if (modes == m_verifyModes)
        return;
    m_verifyModes = modes;
    if (!m_verifyEnabled)
        return;
    // m_verifyModes is already empty at this point, and SetVerifyEnabled then deletes the columns
    // and hides the commands itself.
    if (modes == TVerifyModes()) {
        SetVerifyEnabled(false);
        return;
    }
    acUndo->setVisible(modes.testFlag(vmUndo));
    acUnVerify->setVisible(modes.testFlag(vmUnVerify));
}

void TBaseListFrame::BringToFront()
{
    raise();
    show();
    if (DBGridEh1->isEnabled() && DBGridEh1->focusPolicy() != Qt::NoFocus)
        DBGridEh1->setFocus(Qt::OtherFocusReason);
}

// Clicking the sorted column reverses it; clicking another column takes over the direction in
// force, so a list sorted descending stays descending by the new column. Columns whose field the
// dataset lacks are ignored.
void TBaseListFrame::SortByColumn(int column)
{
    if (!m_sortEnabled)
        return;
    TADODataSet *ds = DataSet();
    if (!ds || !ds->Active())
        return;
    TColumnsEh *columns = DBGridEh1->Columns();
    TColumnEh *clicked = columns->Items(column);
    if (!clicked || !ds->FindField(clicked->FieldName()))
        return;

    // Taken before sorting, so the same record can be made current again at its new position.
    const Variant key = GetCurrentKey();
    QString direction = QStringLiteral(" ASC");
    for (int i = 0; i < columns->Count(); ++i) {
        TSortMarker m = columns->Items(i)->SortMarker();
        if (m == smNoneEh)
            continue;
        if (i == column)
            m = m == smUpEh ? smDownEh : smUpEh;
        direction = m == smUpEh ? QStringLiteral(" ASC") : QStringLiteral(" DESC");
    }
    ds->DisableControls();
    // Resumes the display after the Locate below, so the grid shows only the final order and row,
    // and also if sorting throws.
    struct Resume { TADODataSet *ds; ~Resume() { ds->EnableControls(); } } resume{ds};
    ds->SetSort(clicked->FieldName() + direction);
    columns->BeginUpdate();
    // All markers are cleared first, so at most one column is marked and the loop above finds a
    // single direction.
    for (int i = 0; i < columns->Count(); ++i)
        columns->Items(i)->SetSortMarker(smNoneEh);
    clicked->SetSortMarker(direction == QLatin1String(" ASC") ? smUpEh : smDownEh);
    columns->EndUpdate();
    if (!key.isEmptyOrNull())
        ds->Locate(m_keyNames, key, true);
}

// Runs whichever command is the menu's default, through the TAction itself rather than the menu
// item.
void TBaseListFrame::DataRowDoubleClicked()
{
    auto run = [](QAction *item, TAction *action) {
        Q_UNUSED(item);
        action->Execute();
    };
    if (PopupMenu1->defaultAction() == NacEdit)
        run(NacEdit, acEdit);
    if (PopupMenu1->defaultAction() == NacOpen)
        run(NacOpen, acOpen);
}

// Does nothing here. ShowFindDialog calls it once the ranges, the last text and the last range are
// set, just before the dialog runs, so changes made in it win over those.
void TBaseListFrame::prepareFindDialog(TqvFindDialog *dialog)
{
    Q_UNUSED(dialog);
}

void TBaseListFrame::ShowFindDialog()
{
    const TADODataSet *ds = DataSet();
    TColumnsEh *columns = DBGridEh1->Columns();
    if (!ds || !ds->Active() || ds->IsEmpty() || columns->Count() == 0)
        return;
    TqvFindDialog dialog(this);
    QList<QPair<QString, QString>> items;
    for (int i = 0; i < columns->Count(); ++i) {
        const TColumnEh *c = columns->Items(i);
        // The range's key is the column's index as text, which FindNext turns back into a number;
        // the title is shown, or the field name if the title is empty.
        if (isSearchable(c))
            items.append({QString::number(i), c->Title().isEmpty() ? c->FieldName() : c->Title()});
    }
    // "All" is offered only when there is more than one column to choose from. Being no number, it
    // is what makes FindNext search every searchable column.
    if (items.size() > 1)
        items.prepend({QStringLiteral("All"), QStringLiteral("<全部>")});
    for (const auto &item : std::as_const(items))
        dialog.AddRange(item.first, item.second);
    dialog.SetFindText(m_lastFindText);
    dialog.SetRange(m_lastFindColumn);
    // The dialog calls this for each search, and the frame keeps text and range in its members, so
    // the next dialog opens with the last ones.
    dialog.OnFind = [this](TqvFindDialog *d) { FindNext(d); };
    prepareFindDialog(&dialog);
    dialog.Execute();
}

// Searches forward from the row after the current one, wraps at the end, and stops at the first
// row where a target column contains the text, case-sensitively. The starting row itself is not
// examined; if nothing matches, it stays current.
void TBaseListFrame::FindNext(TqvFindDialog *dialog)
{
    m_lastFindColumn = dialog->GetRange();
    m_lastFindText = dialog->GetFindText();
    if (m_lastFindText.isEmpty())
        return;
    TADODataSet *ds = DataSet();
    if (!ds || !ds->Active() || ds->IsEmpty())
        return;
    const DataSetModel *model = DBGridEh1->dataModel();
    TColumnsEh *columns = DBGridEh1->Columns();

    struct Target
    {
        int column;
        bool numeric;
        bool displayCanMatch;
        bool plainCanMatch;
        const DataSetModel::CellTexts *texts = nullptr; // the grid's own, made once a load
    };
    std::vector<Target> targets;
    auto addTarget = [&](int i) {
        const TColumnEh *c = columns->Items(i);
        if (!c)
            return;
        const int type = model->fieldTypeOf(i);
        const bool numeric = IsNumericFieldType(type);
        const bool date = type == ftDate || type == ftDBTimeStamp;
        // Numbers and dates shown without a key list: a text with a character
        // none of them can show cannot match, so they are not formatted.
        bool displayCanMatch = true;
        if (c->KeyList().isEmpty() && numeric)
            displayCanMatch = couldOccurInNumber(m_lastFindText, c->DisplayFormat());
        else if (c->KeyList().isEmpty() && date)
            displayCanMatch = couldOccurInDate(m_lastFindText);
        // Numbers are also searched in their plain form: "1234" can be found in a cell shown as
        // 1,234.00, where the display text alone would not match.
        const bool plainCanMatch = numeric && couldOccurInNumber(m_lastFindText, QString());
        // A column that can match in neither form is dropped here, so its texts are never
        // requested and the row loop has less to do.
        if (displayCanMatch || plainCanMatch)
            targets.push_back({i, numeric, displayCanMatch, plainCanMatch, &model->findTexts(i)});
    };
    bool isNumber = false;
    const int chosen = m_lastFindColumn.toInt(&isNumber);
    if (!isNumber) {
        for (int i = 0; i < columns->Count(); ++i) {
            if (isSearchable(columns->Items(i)))
                addTarget(i);
        }
    } else {
        addTarget(chosen);
    }

    const int count = model->rowCount();
    int start = ds->RecNo();
    // Guards against a record number outside the model's rows; the loop ends only when the
    // candidate meets start, so start must lie within 1..count.
    if (start < 1 || start > count)
        start = 1;
    // The model reads rows without moving the dataset; the match, if any,
    // becomes current at the end, with display updates suspended meanwhile.
    ds->DisableControls();
    struct Resume { TADODataSet *ds; ~Resume() { ds->EnableControls(); } } resume{ds};
    // Record numbers run from 1 to count and wrap: with 5 rows and start 4, the candidates are 5,
    // 1, 2, 3.
    int candidate = start % count + 1;
    while (candidate != start) {
        // The texts are indexed by bookmark and not by position in the grid, while rowBookmark
        // takes a zero-based row, hence the minus one.
        const size_t bm = size_t(model->rowBookmark(candidate - 1));
        for (const Target &t : targets) {
            if ((t.displayCanMatch && t.texts->shown[bm].contains(m_lastFindText, Qt::CaseSensitive))
                || (t.plainCanMatch && t.texts->plain[bm].contains(m_lastFindText, Qt::CaseSensitive))) {
                ds->SetRecNo(candidate);
                return;
            }
        }
        candidate = candidate % count + 1;
    }
    ds->SetRecNo(start);
}
