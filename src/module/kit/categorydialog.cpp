/*
 * Carries one record through a dialog: add, view, edit, verify, copy or import. A run sets
 * VerifyFlag, DialogMode and the key first, then fills the controls, and OK sends the store method
 * that DialogMode selects. Reading keeps the record's stamp, maker, book and state, and edits and
 * verifies send the stamp back. When a change is pending, ViewData holds both versions for the
 * comparison radio buttons. The book selector's change handler is central: anything it resets must
 * be filled after the book is selected.
 */
#include "categorydialog.h"

#include "historywindow.h"
#include "cellspelling.h"
#include "listrange.h"

#include <controls/combobook.h>
#include <controls/comboboxvalue.h>
#include <controls/currencyedit.h>
#include <controls/datetimepicker.h>
#include <controls/modalseam.h>
#include <controls/qvcontrols.h>

#include <hostintf/dllinterface.h>
#include <hostintf/msgbox.h>
#include <hostintf/xmloperator.h>
#include <services/pubutils.h>
#include <values/datetime.h>
#include <values/decimalmath.h>
#include <values/format.h>

#include <QEvent>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QToolButton>

#include <cmath>
#include <limits>

namespace {

int g_scopeYwlb = 0;  // the innermost TCategoryScope's category; the widgets' thread only

// Keeps a header button at the header's right edge as the dialog resizes.
class THeaderRightEdge : public QObject
{
public:
    // The button is this object's parent, so the filter goes when the button does. It is placed
    // once here because the header may not be resized before it is shown.
    THeaderRightEdge(QWidget *button, QWidget *header) : QObject(button), m_button(button)
    {
        header->installEventFilter(this);
        place(header);
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize)
            place(static_cast<QWidget *>(watched));
        // Lets the header still handle its own resize.
        return false;
    }

private:
    void place(QWidget *header)
    {
        // Keeps 8 pixels to the right: a header 720 wide and a button 70 wide give x = 642.
        const QSize size = m_button->sizeHint();
        m_button->setGeometry(header->width() - size.width() - 8, 4, size.width(), size.height());
    }
    QWidget *m_button; // Not owned: the filter's parent.
};

// The caption's suffix of each OpenRecord mode and the description's prefix.
struct ModeText
{
    const char *suffix;
    const char *verb;
};
const ModeText kOpenModes[] = {
    {"_查看", "维护"},  // 1 view
    {"_编辑", "维护"},  // 2 edit
    {"_复核", "复核"},  // 3 verify
    {"_复制", "复制"},  // 4 copy
};

// The verify caption by the record's state (ByState, workflow on).
const char *const kStateCaptions[] = {"_复核", "_新增复核", "_修改复核", "_删除复核"};

// A recordset without the state field counts as 0, nothing pending.
int stateOf(Recordset *rs)
{
    return rs->fieldIndex(QStringLiteral("l_xgbz")) >= 0 ? rs->value(QStringLiteral("l_xgbz")).toInt() : 0;
}

} // namespace

QString KeyDate(const Variant &value)
{
    return qvDateToStr(qvVarToDateTime(value));
}

// Keeps the outer category and puts it back on destruction, so scopes must end in the reverse
// order of their making. With 5 inside 3, Current gives 5, then 3 again.
TCategoryScope::TCategoryScope(int Ywlb)
    : m_previous(std::exchange(g_scopeYwlb, Ywlb))
{
}

TCategoryScope::~TCategoryScope()
{
    g_scopeYwlb = m_previous;
}

int TCategoryScope::Current()
{
    return g_scopeYwlb;
}

// The category is read once, here, so the scope must be alive while the dialog is constructed; a
// later scope does not change Ywlb.
TCategoryDialog::TCategoryDialog(const TCategoryDialogDecl &decl, QWidget *parent)
    : TBaseDialogForm(parent)
    , Ywlb(TCategoryScope::Current())
    , m_decl(decl)
{
    CreateVerifyPanel([this] { RadioButtonClick(); });
}

TCategoryDialog::~TCategoryDialog() = default;

void TCategoryDialog::FormCreate(QObject *Sender)
{
    if (cmbZT) {
        // Loaded before the handler is attached, so filling the selector does not run the book
        // change.
        cmbZT->Load();
        cmbZT->OnChange = [this](QObject *) { runBookChange(); };
    }
    TBaseDialogForm::FormCreate(Sender);
}

void TCategoryDialog::cmbZTChange(QObject *)
{
}

void TCategoryDialog::runBookChange()
{
    // The book is noted before the handler runs, so SelectRowBook can tell whether the change has
    // already been done for it.
    m_bookChangedFor = cmbZT ? cmbZT->GetCodes() : QString();
    m_bookChangeRan = true;
    cmbZTChange(cmbZT);
}

void TCategoryDialog::SelectBook(const QString &codes)
{
    if (!cmbZT)
        return;
    // The selector's OnChange runs the book change; an unchanged selection
    // does not fire it.
    const QString before = cmbZT->GetCodes();
    // The book change runs even if the same book is selected again, because a newly loaded record
    // needs its dependent controls set up afresh. SelectRowBook is the variant that skips this.
    cmbZT->SelectCodes(codes);
    if (cmbZT->GetCodes() == before)
        runBookChange();
}

void TCategoryDialog::SelectRowBook(const QString &codes)
{
    if (!cmbZT)
        return;
    cmbZT->SelectCodes(codes);
    // Rows of an import often repeat a book. For A, A, B the change runs for the first A and for
    // B, not for the second A.
    if (!m_bookChangeRan || m_bookChangedFor != cmbZT->GetCodes())
        runBookChange();
}

QString TCategoryDialog::ViewAction() const
{
    return DialogMode == dmViewOrVerify ? QStringLiteral("View") : QStringLiteral("Edit");
}

QString TCategoryDialog::ViewRequestFor(int Verify, const Variant &Key)
{
    // Sets the dialog's own mode and key because ViewParams builds the request from them; the
    // dialog is left in view mode with this key.
    VerifyFlag = Verify;
    RecordKey = Key;
    OpenMode = omView;
    DialogMode = dmViewOrVerify;
    return ViewParams();
}

void TCategoryDialog::placeHistoryButton()
{
    // Made once at most. A dialog without a category has no history to ask for, and a copy is not
    // yet a record of its own.
    if (Ywlb == 0 || OpenMode == omCopy || btnHistory)
        return;
    btnHistory = new QToolButton(PanelHead);
    btnHistory->setObjectName(QStringLiteral("btnHistory"));
    btnHistory->setText(QStringLiteral("修改历史"));
    btnHistory->setFocusPolicy(Qt::NoFocus);
    new THeaderRightEdge(btnHistory, PanelHead);
    connect(btnHistory, &QToolButton::clicked, this, [this] { ShowHistory(); });
}

void TCategoryDialog::ShowHistory()
{
    const QString record = RecordCaption();
    THistoryWindow::ShowFor(Ywlb, ViewParams(), record.isEmpty() ? m_decl.BusinessName : m_decl.BusinessName + QStringLiteral("：") + record);
}

bool TCategoryDialog::RunAdd(int Verify)
{
    const QString &name = m_decl.BusinessName;
    DialogMode = dmAdd;
    if (cmbZT) {
        cmbZT->SetEntryID(1);
        if (m_decl.BookGroups) {
            // Groups go into the selector's book list, so the selector must be refreshed before a
            // book is chosen.
            AddBookGroups(cmbZT->books());
            cmbZT->refresh();
        }
    }
    VerifyFlag = Verify;
    SetHeader(name + QStringLiteral("_新建"), QStringLiteral("维护") + name);
    const QList<TqvfDateTimePicker *> dates = WorkingDateControls();
    if (!dates.isEmpty()) {
        const TDateTime working = GetWorkingDate();
        for (TqvfDateTimePicker *date : dates)
            date->SetDate(working);
    }
    // Runs after the dates are set and may stop the dialog through m_stopped, in which case
    // nothing is shown.
    PrepareAdd();
    if (m_stopped)
        return false;
    // Comes last so that the book change sees the dates and whatever PrepareAdd set up.
    SelectBook(CurrentAccountBook());
    return ShowModalDialog(this) == mrOk;
}

bool TCategoryDialog::prepareOpenMode(int Mode)
{
    // Also guards the lookup below: modes run from 1 to 4 and the table from 0 to 3, so copy (4)
    // reads entry 3.
    if (Mode < omView || Mode > omCopy)
        return false;
    const QString &name = m_decl.BusinessName;
    OpenMode = Mode;
    const ModeText &text = kOpenModes[Mode - 1];
    // readByState may replace this caption once the record's state is known.
    SetHeader(name + QString::fromUtf8(text.suffix), QString::fromUtf8(text.verb) + name);
    // Only the modes that enter or change data put the selector in entry mode.
    if (cmbZT)
        cmbZT->SetEntryID(Mode == omEdit || Mode == omCopy ? 1 : 0);
    switch (Mode) {
    case omView:
        DialogMode = dmViewOrVerify;
        SetAllReadOnly();
        BBtnOK->hide();
        BBtnCancel->setText(QStringLiteral("关闭"));
        BBtnCancel->setFocus();
        break;
    case omEdit:
        DialogMode = dmEdit;
        // The key controls identify the stored record, so an edit must not alter them.
        SetControlsReadOnly(KeyControls(), true);
        break;
    case omVerify:
        // Verify sends only the key: nothing the checker could type is kept,
        // so nothing can be typed.
        DialogMode = dmViewOrVerify;
        SetAllReadOnly();
        BBtnOK->setText(QStringLiteral("复核"));
        break;
    case omCopy:
        DialogMode = dmCopy;
        break;
    }
    // Comes after the common settings, so a dialog can override them for its mode.
    PrepareMode(Mode);
    return true;
}

bool TCategoryDialog::RunOpen(int Verify, const Variant &Key, int Mode)
{
    // A composite key needs all its parts: with KeyParts 2, a key holding one value is refused
    // before anything is changed.
    if (Key.isEmptyOrNull() || (m_decl.KeyParts > 1 && Key.count() < m_decl.KeyParts))
        return false;
    VerifyFlag = Verify;
    RecordKey = Key;
    // The mode is prepared before the record is read, because reading depends on OpenMode and
    // DialogMode for the caption and the comparison.
    if (!prepareOpenMode(Mode) || m_stopped)
        return false;
    if (cmbZT && m_decl.BookGroups) {
        AddBookGroups(cmbZT->books());
        cmbZT->refresh();
    }
    if (!ReadRecord())
        return false;
    placeHistoryButton();
    // The request as it stands right after loading is the baseline for RecordChanged. Taken
    // earlier, the loading itself would count as a change.
    m_shownParams = EntryParams();
    m_shownParamsKept = true;
    return ShowModalDialog(this) == mrOk;
}

bool TCategoryDialog::RecordChanged() const
{
    // Without a baseline the record counts as changed, so no entry is taken for untouched by
    // mistake.
    return !m_shownParamsKept || EntryParams() != m_shownParams;
}

bool TCategoryDialog::ReadRecord()
{
    Variant result;
    QString error;
    if (BussinessMethod(m_decl.ViewMethod, ViewParams(), result, error) < 0)
        return RecordUnreadable(error);
    const RecordsetPtr rs = XmlToRecordSet(result.toString());
    // Must come before the read functions, which filter the recordset: the stamp, maker and book
    // are taken from its first row as received.
    KeepStamp(rs.get());
    return m_decl.Compare == TCompareStyle::ByState ? readByState(rs) : readByRowOrder(rs);
}

void TCategoryDialog::KeepStamp(Recordset *rs)
{
    // Cleared before any early return, so a dialog reused for another record does not keep the
    // previous one's stamp, maker or book.
    RecordStamp.clear();
    RecordMaker.clear();
    RecordBook.clear();
    if (!rs || rs->recordCount() == 0)
        return;
    rs->moveFirst();
    const auto text = [rs](const char *name) {
        const int field = rs->fieldIndex(QLatin1String(name));
        // A field the view method does not return gives an empty text; with an empty stamp,
        // Stamped leaves the request as it is.
        return field < 0 ? QString() : rs->value(field).toString().trimmed();
    };
    RecordStamp = text("vc_xgxh");
    RecordMaker = text("vc_maker");
    RecordBook = text("l_ztbh");
}

QString TCategoryDialog::Stamped(const QString &params) const
{
    // The stamp goes in just before the last closing mark: with stamp 12, a request ending
    // bh="5"/> ends bh="5" xgxh="12"/>. A request without that mark is returned unchanged.
    const qsizetype end = params.lastIndexOf(QLatin1String("/>"));
    if (RecordStamp.isEmpty() || end < 0)
        return params;
    return params.left(end) + QStringLiteral(" xgxh=\"") + XmlEscape(RecordStamp) + QStringLiteral("\"") + params.mid(end);
}

// A record that cannot be read is not shown: a dialog of defaults in its
// place would verify nothing the user saw, or save the defaults over it.
bool TCategoryDialog::RecordUnreadable(const QString &error) const
{
    // A review reads many records in a row, so the error is kept for it and no message box
    // interrupts the run.
    if (m_reviewing) {
        m_reviewError = error;
        return false;
    }
    qvMsgBox(error.isEmpty() ? m_decl.BusinessName + QStringLiteral("读取失败，请刷新后重试") : error, QString(),
             MB_ICONWARNING);
    return false;
}

bool TCategoryDialog::readByState(const RecordsetPtr &rs)
{
    if (!rs)
        return false;
    const int n = rs->recordCount();
    // With the workflow on, several rows mean a pending version beside the verified one. The
    // filter leaves the pending one to be loaded first.
    const bool both = VerifyFlag == 1 && n > 1;
    if (both)
        rs->setFilter(QStringLiteral("l_xgbz>0"));
    // Reset first, so an empty result does not keep the state of a record read earlier.
    RecordXgbz = 0;
    if (rs->recordCount() > 0) {
        rs->moveFirst();
        LoadRecord(rs.get());
        RecordXgbz = stateOf(rs.get());
        if (VerifyFlag == 1 && OpenMode == omVerify && RecordXgbz >= 1 && RecordXgbz <= 3)
            SetHeader(m_decl.BusinessName + QString::fromUtf8(kStateCaptions[RecordXgbz]), LabelDesc->text());
    }
    // Only a modification (2) has two versions to compare. The controls already show the pending
    // values, and the verified row is now marked against them. The filter stays on that row until
    // RadioButtonClick sets it again.
    if (both && RecordXgbz == 2) {
        rs->setFilter(QStringLiteral("l_xgbz=0"));
        if (rs->recordCount() > 0) {
            rs->moveFirst();
            ViewData = rs;
            VerifyPanel->show();
            MarkPairs(rs.get(), RecordPairs());
        }
    }
    return true;
}

bool TCategoryDialog::readByRowOrder(const RecordsetPtr &rs)
{
    if (!rs || rs->recordCount() == 0)
        return true;
    ViewData = rs;
    rs->moveFirst();
    RecordXgbz = stateOf(rs.get());
    const bool viewing = DialogMode == dmViewOrVerify;
    // Two versions are offered only for a pending modification under workflow, and only when
    // viewing or verifying; an edit or copy shows a single version.
    VerifyPanel->setVisible(VerifyFlag == 1 && viewing && RecordXgbz == 2);
    // Without workflow such a dialog shows the verified row, even if a pending row stands before
    // it.
    if (VerifyFlag == 2 && m_decl.VerifiedRowWithoutWorkflow) {
        rs->setFilter(QStringLiteral("l_xgbz=0"));
        if (rs->recordCount() == 0)
            return true;
        rs->moveFirst();
    }
    LoadRecord(rs.get());
    // The dialog itself is not on screen yet, so isVisible would be false here; isVisibleTo asks
    // whether the panel will show along with the dialog.
    if (VerifyPanel->isVisibleTo(this)) {
        // This style finds the other version by position: the row after the one just loaded is
        // compared with the controls.
        rs->moveNext();
        if (!rs->eof())
            MarkPairs(rs.get(), RecordPairs());
    }
    return true;
}

void TCategoryDialog::LoadRecord(Recordset *rs)
{
    if (!m_decl.NumberField.isEmpty())
        RecordNo = rs->value(m_decl.NumberField).toInt();
    if (cmbZT)
        SelectBook(rs->value(QStringLiteral("l_ztbh")).toString());
    ShowPairs(rs, RecordPairs());
}

void TCategoryDialog::ShowVersion(Recordset *rs)
{
    // Shows the fields only. The book and number stay, so switching versions does not run the book
    // change again.
    ShowPairs(rs, RecordPairs());
}

namespace {

std::pair<QList<QWidget *>, QStringList> split(const QList<TRecordPair> &pairs)
{
    // Both lists are filled together, so position i in one belongs to position i in the other, as
    // ShowRecord and MarkChanges pair them.
    std::pair<QList<QWidget *>, QStringList> lists;
    for (const TRecordPair &pair : pairs) {
        lists.first << pair.Control;
        lists.second << pair.Field;
    }
    return lists;
}

} // namespace

void TCategoryDialog::ShowPairs(Recordset *rs, const QList<TRecordPair> &pairs)
{
    const auto [controls, fields] = split(pairs);
    ShowRecord(rs, controls, fields);
}

void TCategoryDialog::MarkPairs(Recordset *rs, const QList<TRecordPair> &pairs)
{
    const auto [controls, fields] = split(pairs);
    MarkChanges(rs, controls, fields);
}

void TCategoryDialog::RadioButtonClick()
{
    // A button can change before a record is loaded or when there is nothing to compare.
    if (!ViewData || !VerifyPanel->isVisibleTo(this))
        return;
    const bool changed = RadioButton2->isChecked();
    // The second button picks the pending version: any state above 0 in the by-state style, state
    // 2 exactly in the row-order style. The first picks state 0 in both.
    if (m_decl.Compare == TCompareStyle::ByState)
        ViewData->setFilter(changed ? QStringLiteral("l_xgbz>0") : QStringLiteral("l_xgbz=0"));
    else
        ViewData->setFilter(changed ? QStringLiteral("l_xgbz=2") : QStringLiteral("l_xgbz=0"));
    // A version without rows leaves the one shown in place.
    if (ViewData->recordCount() == 0)
        return;
    ViewData->moveFirst();
    ShowVersion(ViewData.get());
}

void TCategoryDialog::BBtnOKClick()
{
    // Cleared so that a return below, after a failed check or a refused save, leaves the dialog
    // open without an earlier result.
    setResult(mrNone);
    const InputProblem problem = CheckInput();
    if (!problem.message.isEmpty()) {
        qvMsgBox(problem.message, QString(), MB_ICONWARNING);
        if (problem.control)
            problem.control->setFocus();
        return;
    }
    Variant result;
    bool saved = false;
    switch (DialogMode) {
    case dmAdd:
    case dmCopy:
        if (!ConfirmEntry())
            return;
        saved = CallOrFocus(m_decl.AddMethod, EntryParams(), result, QString(), MB_ICONWARNING);
        // Kept only after a successful add, for the caller to find the new record by.
        if (saved)
            AddedKey = NewRecordKey(result);
        break;
    case dmEdit:
        saved = SendEdit();
        break;
    case dmViewOrVerify:
        // A verify sends the key and the stamp read with the record, not the controls' contents.
        saved = CallOrReport(m_decl.VerifyMethod, Stamped(VerifyParams()), result, QStringLiteral("复核失败"), MB_ICONWARNING);
        break;
    default:
        break;
    }
    if (!saved)
        return;
    // A verify stores nothing the user entered, so there is nothing to follow up and no date to
    // note.
    if (DialogMode != dmViewOrVerify) {
        AfterSave();
        noteSavedDate();
    }
    done(mrOk);
}

void TCategoryDialog::noteSavedDate() const
{
    const QString field = TSavedDates::Field();
    if (field.isEmpty())
        return;
    // The first pair bound to the field decides, whatever the case of its name; a control of
    // neither date type notes nothing.
    for (const TRecordPair &pair : RecordPairs()) {
        if (pair.Field.compare(field, Qt::CaseInsensitive) != 0)
            continue;
        if (auto *picker = qobject_cast<TqvfDateTimePicker *>(pair.Control))
            TSavedDates::Note(field, DateTimeToDate(picker->GetDate()));
        else if (auto *edit = qobject_cast<QDateTimeEdit *>(pair.Control))
            TSavedDates::Note(field, edit->date());
        return;
    }
}

Variant TCategoryDialog::NewRecordKey(const Variant &AddResult) const
{
    if (m_decl.NumberField.isEmpty())
        return Variant::null();
    bool ok = false;
    const int number = AddResult.toString().trimmed().toInt(&ok);
    // Only a positive whole number is a key: "57" gives 57, while "0", "-3" and "abc" give null.
    return ok && number > 0 ? Variant(number) : Variant::null();
}

bool TCategoryDialog::SendEdit()
{
    Variant result;
    // The stamp is the one kept when the record was read, so ReadRecord must have run for this
    // record.
    return CallOrFocus(m_decl.EditMethod, Stamped(EntryParams()), result, windowTitle(), MB_ICONSTOP);
}

void TCategoryDialog::SetImportMode(int Verify)
{
    VerifyFlag = Verify;
    DialogMode = dmAdd;
    m_importing = true;
    // Made once, so preparing the dialog again keeps the scope it already has.
    if (!m_runDay)
        m_runDay = std::make_unique<TWorkingDateScope>();
    if (cmbZT) {
        cmbZT->SetEntryID(1);
        if (m_decl.ImportBookGroups) {
            AddBookGroups(cmbZT->books());
            cmbZT->refresh();
        }
        // Run without waiting for a selection, so the controls that depend on the book are ready
        // before the first row. It also records the book SelectRowBook compares with.
        runBookChange();
    }
}

bool TCategoryDialog::ImportRow(QStringList &Errors, const Workbook &, int Row)
{
    Variant result;
    QString error;
    if (BussinessMethod(m_decl.AddMethod, EntryParams(), result, error) >= 0) {
        // Only an accepted row notes its date; a refused one adds its error, with the row number,
        // to Errors.
        noteSavedDate();
        return true;
    }
    Errors << QStringLiteral("导入第") + QString::number(Row) + QStringLiteral("行数据失败：") + error;
    return false;
}

bool TCategoryDialog::ReadRowBook(QStringList &Errors, int Row, const QString &book)
{
    Q_ASSERT(cmbZT);
    cmbZT->SelectCodes(book);
    // A book the selector does not take leaves its selection different from the cell, which is how
    // an unknown book is recognised.
    if (cmbZT->GetCodes() != book && !book.isEmpty())
        return RowProblem(Errors, Row, Format(m_decl.RowBookRefused, {book}));
    if (cmbZT->GetCodes().isEmpty()) {
        // The declaration's own wording comes first, then the message the input check gives for
        // the empty selector, then a general one.
        const QString message = !m_decl.RowBookEmpty.isEmpty() ? m_decl.RowBookEmpty : CheckInput().message;
        return RowProblem(Errors, Row, message.isEmpty() ? QStringLiteral("账套不能为空") : message);
    }
    // Selecting above already ran the change if the book differed; this adds it only where it has
    // not yet run for this book.
    SelectRowBook(book);
    return true;
}

// The result is false in every case, so a cell reader can report and fail in one return statement.
bool TCategoryDialog::RowProblem(QStringList &Errors, int Row, const QString &message) const
{
    Errors << m_decl.RowErrorPrefix + QString::number(Row) + m_decl.RowErrorInfix + message;
    return false;
}

bool TCategoryDialog::CellNumber(QStringList &Errors, int Row, const QString &Cell, const QString &Title,
                                 TCurrencyEdit *Box) const
{
    const QString text = FigureWithoutSeparators(Cell.trimmed());
    // An empty cell counts as 0 and still goes through the range check, so a box that does not
    // admit 0 refuses it.
    Variant value(0);
    if (!text.isEmpty() && !TryStrToDecimal(text, value))
        return RowProblem(Errors, Row, Title + QStringLiteral("格式不正确"));
    return CellFigure(Errors, Row, value, Title, Box);
}

bool TCategoryDialog::CellFigure(QStringList &Errors, int Row, const Variant &Value, const QString &Title,
                                 TCurrencyEdit *Box) const
{
    const QString range = Box->OutOfRange(Value);
    if (!range.isEmpty())
        return RowProblem(Errors, Row, Title + range);
    const int decimals = Box->DecimalPlaces();
    // Too many decimals are refused, not rounded: 1.005 needs three places and fails in a box of
    // two. The box is written only after both checks, so a refused figure leaves its old value.
    if (DecimalsNeeded(Value) > decimals)
        return RowProblem(Errors, Row,
                          Title + (decimals == 0 ? QStringLiteral("只能是整数") : QStringLiteral("最多%1位小数").arg(decimals)));
    Box->SetDecimal(Value);
    return true;
}

bool TCategoryDialog::CellText(QStringList &Errors, int Row, const QString &Cell, const QString &Title,
                               QLineEdit *Box) const
{
    // Checked first because a line edit cuts longer text to its limit without a word, and the row
    // would be stored shortened.
    if (Cell.length() > Box->maxLength())
        return RowProblem(Errors, Row, Title + QStringLiteral("不能超过%1个字符").arg(Box->maxLength()));
    Box->setText(Cell);
    return true;
}

bool TCategoryDialog::CellDate(QStringList &Errors, int Row, const QString &Cell, const QString &Title, TDateTime &Value,
                               TDateTime Default, bool Required) const
{
    const QString text = Cell.trimmed();
    // Set before any return, so an empty or unreadable cell leaves the default in Value. An empty
    // cell is an error only when Required.
    Value = Default;
    if (text.isEmpty())
        return !Required || RowProblem(Errors, Row, Title + QStringLiteral("不能为空"));
    // Not-a-number marks text that is no date. It needs a test of its own, since comparing it with
    // the earliest day is always false.
    const TDateTime date = qvStrToDateTime(text, std::numeric_limits<double>::quiet_NaN());
    // A day before those the date pickers hold (0001-01-01, a "no date" of
    // some exports) would be stored as the picker's empty day.
    if (std::isnan(date) || date < EncodeDate(1752, 9, 15))
        return RowProblem(Errors, Row, Title + QStringLiteral("格式不正确"));
    Value = date;
    return true;
}

bool TCategoryDialog::LoadItems(TqvComboBoxValue *box, const QString &method, const QString &params)
{
    // The box's name is part of the key because two boxes may send the same request but keep
    // different extra columns.
    const QString key = box->objectName() + QLatin1Char('\n') + method + QLatin1Char('\n') + params;
    // A review reads its records as an import reads its rows: each list once.
    const bool keep = m_importing || m_reviewing;
    const auto cached = keep ? m_codeLists.constFind(key) : m_codeLists.constEnd();
    if (cached == m_codeLists.constEnd()) {
        const bool loaded = box->LoadItems(method, params);
        // Only a successful load is kept, so a failed one is tried again at the next row or
        // record.
        if (keep && loaded) {
            CodeList list{box->captions(), box->codes(), {}};
            for (const TqvComboBoxValue::TExtraColumn &column : std::as_const(box->ExtraColumns))
                list.extraValues << column.Values;
            m_codeLists.insert(key, list);
        }
        return loaded;
    }
    // The state LoadItems leaves: the items, the extra columns, no selection,
    // and no OnChange on the way.
    const TNotifyEvent handler = box->changeHandler();
    // Taken off while the items are rebuilt, so the handler does not react to a half-filled list;
    // it must be put back before returning.
    box->setChangeHandler(nullptr);
    box->clearItems();
    for (qsizetype i = 0; i < cached->codes.size(); ++i)
        box->AddItemValue(cached->captions.at(i), cached->codes.at(i));
    // A column added since the list was kept gets no values here, as value gives an empty list
    // past the end.
    for (qsizetype c = 0; c < box->ExtraColumns.size(); ++c)
        box->ExtraColumns[c].Values = cached->extraValues.value(c);
    {
        const QSignalBlocker block(box);
        box->setCurrentIndex(-1);
    }
    box->setChangeHandler(handler);
    return true;
}
