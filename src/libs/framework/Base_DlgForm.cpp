/*
 * Gives dialogs a common frame of fixed size, a head panel with picture and titles and a foot
 * panel with OK and Cancel, and common rules for keys, focus, refused input and read-only state.
 * FormCreate builds the tab order from the controls that exist when it is called, so it belongs
 * after their creation; Enter, the first focus and the check on OK then all follow that focus
 * chain. Key presses pass through an application-wide event filter into FormKeyPress, which
 * swallows a key by clearing it. Record values are shown and compared through paired lists of
 * controls and field names.
 */
#include "Base_DlgForm.h"

#include <controls/controlstyle.h>
#include <controls/currencyedit.h>
#include <controls/datetimepicker.h>
#include <controls/fieldbinding.h>
#include <controls/modalseam.h>
#include <controls/qvcontrols.h>
#include <controls/refusalmark.h>

#include <hostintf/msgbox.h>
#include <recordset/psADODB.h>
#include <recordset/recordset.h>
#include <values/variant.h>

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextEdit>

#include <algorithm>

namespace {
constexpr int kClientWidth = 392;
constexpr int kClientHeight = 280;
constexpr int kHeadHeight = 48;
constexpr int kFootHeight = 41;

QFont dialogFont(bool bold)
{
    QFont f(QStringLiteral("宋体"));
    f.setPixelSize(12);
    f.setBold(bold);
    return f;
}

void installFontSubstitutesOnce()
{
    // The static's initialiser runs once per process, at the first dialog; later calls find it
    // done.
    static const bool done = [] {
        InstallCjkFontSubstitutes();
        return true;
    }();
    (void)done;
}

bool hasProperty(const QObject *o, const char *name)
{
    // Finds declared properties only, inherited ones included, and the case matters: "ReadOnly"
    // and Qt's own "readOnly" are two different names.
    return o->metaObject()->indexOfProperty(name) >= 0;
}

// Containers whose children belong to the dialog's layout (and are visited
// for tab order and SetAllReadOnly). Any other widget is one control: its
// inner widgets (a combo's line edit, a calendar's buttons) are its own.
bool isContainer(const QWidget *w)
{
    if (qobject_cast<const TPanel *>(w) || qobject_cast<const QGroupBox *>(w)
        || qobject_cast<const QTabWidget *>(w) || qobject_cast<const QStackedWidget *>(w))
        return true;
    // The class name is compared exactly because a cast to QWidget or QFrame would succeed for
    // every control derived from them, and their inner widgets would then be visited as if they
    // belonged to the dialog.
    const char *cls = w->metaObject()->className();
    return qstrcmp(cls, "QWidget") == 0 || qstrcmp(cls, "QFrame") == 0;
}

QList<QWidget *> windowedChildren(const QWidget *parent)
{
    QList<QWidget *> result;
    for (QObject *o : parent->children()) {
        QWidget *w = qobject_cast<QWidget *>(o);
        if (w && !w->isWindow() && isWindowedControl(w))
            result.append(w);
    }
    return result;
}

// The focus chain of a container in tab order: each windowed child, then
// (for containers) its own children in their order.
void appendTabChain(const QWidget *parent, QList<QWidget *> &chain)
{
    // Depth first: a container comes right before its own children, and they come before its next
    // sibling.
    for (QWidget *w : windowedChildren(parent)) {
        chain.append(w);
        if (isContainer(w))
            appendTabChain(w, chain);
    }
}

bool isPlainEdit(const QObject *o)
{
    return qobject_cast<const TEdit *>(o) != nullptr;
}

bool isMemo(const QWidget *w)
{
    return qobject_cast<const QPlainTextEdit *>(w) || qobject_cast<const QTextEdit *>(w);
}

// Why a box refuses the text it shows, a date being typed taken or refused
// first; empty for a box that holds what it shows and any other control.
QString refusalOf(QWidget *w)
{
    if (auto *date = qobject_cast<TDateBox *>(w)) {
        date->FinishTyping();
        return date->Refusal();
    }
    if (const auto *number = qobject_cast<const TCurrencyEdit *>(w))
        return number->Refusal();
    return QString();
}

// A box that refuses its text keeps the focus, saying why again.
bool keepsFocus(QWidget *w)
{
    const QString words = refusalOf(w);
    if (!words.isEmpty())
        RefusalMark::ShowTip(w, words);
    return !words.isEmpty();
}

void setFontColor(QWidget *w, int color)
{
    // A control with its own FontColor property gets the colour that way. For the others both
    // palette roles are set, since labels draw with WindowText and entry widgets with Text.
    if (hasProperty(w, "FontColor")) {
        w->setProperty("FontColor", color);
    } else {
        QPalette pal = w->palette();
        pal.setColor(QPalette::WindowText, TColorToQColor(color));
        pal.setColor(QPalette::Text, TColorToQColor(color));
        w->setPalette(pal);
    }
}
} // namespace

TBaseDialogForm::TBaseDialogForm(QWidget *parent)
    : QDialog(parent)
{
    installFontSubstitutesOnce();
    setFont(dialogFont(false));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                   | Qt::MSWindowsFixedSizeDialogHint);

    PanelHead = new TPanel(this);
    PanelHead->setObjectName(QStringLiteral("PanelHead"));
    PanelHead->SetBevel(false);

    ImageTool = new TImage(PanelHead);
    ImageTool->setObjectName(QStringLiteral("ImageTool"));
    ImageTool->setGeometry(10, 1, 32, 40);

    Bevel1 = new TBevel(PanelHead);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));

    LabelTitle = new TLabel(PanelHead);
    LabelTitle->setObjectName(QStringLiteral("LabelTitle"));
    LabelTitle->setFont(dialogFont(true));

    LabelDesc = new TLabel(PanelHead);
    LabelDesc->setObjectName(QStringLiteral("LabelDesc"));

    PanelFoot = new TPanel(this);
    PanelFoot->setObjectName(QStringLiteral("PanelFoot"));
    PanelFoot->SetBevel(false);

    Bevel2 = new TBevel(PanelFoot);
    Bevel2->setObjectName(QStringLiteral("Bevel2"));

    BBtnOK = new TBitBtn(QStringLiteral("确定"), PanelFoot);
    BBtnOK->setObjectName(QStringLiteral("BBtnOK"));
    BBtnOK->setGeometry(217, 8, 73, 25);
    // OK goes through okClicked and its input check. Cancel gets a modal result and no such slot,
    // so refused input does not hold the user in the dialog.
    connect(BBtnOK, &QPushButton::clicked, this, &TBaseDialogForm::okClicked);

    BBtnCancel = new TBitBtn(QStringLiteral("取消"), PanelFoot);
    BBtnCancel->setObjectName(QStringLiteral("BBtnCancel"));
    BBtnCancel->setGeometry(297, 8, 73, 25);
    BBtnCancel->SetModalResult(2);
    BBtnCancel->SetCancel(true);

    // Enter moves between fields, so no button is the default; a focused
    // button (auto-default) takes Enter as a press.
    for (TBitBtn *b : {BBtnOK, BBtnCancel}) {
        b->setDefault(false);
        b->setAutoDefault(true);
    }

    // Must be set before SetClientSize: the button positions above are meant for this width, and
    // layoutFrame shifts the buttons by the difference from it.
    m_footWidth = kClientWidth;
    SetClientSize(kClientWidth, kClientHeight);

    // Key preview: the dialog sees every key meant for one of its controls
    // before the control does.
    qApp->installEventFilter(this);
}

// Nothing to undo by hand: the child widgets go with their parent, and Qt drops an event filter
// when the filtering object is destroyed.
TBaseDialogForm::~TBaseDialogForm() = default;

void TBaseDialogForm::SetClientSize(int width, int height)
{
    // The layout is done at once because a hidden widget gets its resize event only when it is
    // shown. That later event repeats the layout for the same width, which moves nothing.
    setFixedSize(width, height);
    layoutFrame();
}

void TBaseDialogForm::layoutFrame()
{
    const int w = width();
    PanelHead->setGeometry(0, 0, w, kHeadHeight);
    Bevel1->setGeometry(0, kHeadHeight - 2, w, 2);
    LabelTitle->setGeometry(56, 8, std::max(0, w - 56 - 8), 16);
    LabelDesc->setGeometry(80, 28, std::max(0, w - 80 - 8), 16);

    PanelFoot->setGeometry(0, height() - kFootHeight, w, kFootHeight);
    Bevel2->setGeometry(0, 0, w, 2);
    // The buttons are anchored top and right: they move with the right edge.
    const int delta = w - m_footWidth;
    // Going from 392 to 500 gives a delta of 108, so OK moves from x 217 to 325 and Cancel from
    // 297 to 405. Storing the new width afterwards keeps a second call from shifting them again;
    // buttons that a dialog has moved itself keep their distance from the right edge.
    if (delta != 0) {
        for (TBitBtn *b : {BBtnOK, BBtnCancel})
            b->move(b->x() + delta, b->y());
        m_footWidth = w;
    }
}

void TBaseDialogForm::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    layoutFrame();
}

QWidget *TBaseDialogForm::FirstEditableControl() const
{
    // The focus chain is a ring that starts and ends at the dialog, so coming back to it means
    // that no control qualified. The order is the one FormCreate set, if it has run.
    QWidget *w = const_cast<TBaseDialogForm *>(this);
    for (;;) {
        w = w->nextInFocusChain();
        if (!w || w == this)
            return nullptr;
        // isVisibleTo tells whether the control shows whenever the dialog does, so the answer is
        // the same before the dialog is on screen. A control with a focus proxy is passed over
        // because it would hand the focus on to another one.
        if (w->window() != this || !w->isEnabled() || !w->isVisibleTo(this) || w->focusProxy()
            || (w->focusPolicy() & Qt::TabFocus) != Qt::TabFocus || qobject_cast<QAbstractButton *>(w) || isContainer(w))
            continue;
        // Read-only itself, or the inner part of a read-only control (the
        // list of a book selector).
        bool readOnly = false;
        // Climbs from the control towards the dialog and stops at the first read-only widget. A
        // widget with neither property yields an invalid value, which reads as false.
        for (QWidget *p = w; p && p != this && !readOnly; p = p->parentWidget())
            readOnly = hasProperty(p, "ReadOnly") ? p->property("ReadOnly").toBool()
                                                   : p->property("readOnly").toBool();
        if (!readOnly)
            return w;
    }
}

void TBaseDialogForm::showEvent(QShowEvent *event)
{
    // The user types first into the first editable control: unless the
    // dialog put the focus on such a control already, it goes there, not to
    // a button (a dialog without one keeps the focus it chose, e.g. 关闭).
    QWidget *focused = focusWidget();
    const bool onEditable = focused && focused != this && !qobject_cast<QAbstractButton *>(focused);
    if (!onEditable) {
        if (QWidget *first = FirstEditableControl())
            first->setFocus(Qt::TabFocusReason);
    }
    // Centred at the first showing only; a dialog hidden and shown again stays where the user
    // moved it.
    if (!m_positioned) {
        m_positioned = true;
        CentreOnMainForm(this);
    }
    QDialog::showEvent(event);
}

void TBaseDialogForm::SetHeader(const QString &Caption, const QString &Description)
{
    setWindowTitle(Caption);
    LabelTitle->setText(Caption);
    LabelDesc->setText(Description);
}

TPanel *TBaseDialogForm::CreateVerifyPanel(const std::function<void()> &onSwitch, int left, int width)
{
    // The panel is built once. Later calls only place and hide it again, and the callback given to
    // the first call stays the one in use.
    if (!VerifyPanel) {
        VerifyPanel = new TPanel(PanelFoot);
        VerifyPanel->setObjectName(QStringLiteral("VerifyPanel"));
        VerifyPanel->SetBevel(false);
        RadioButton1 = new TRadioButton(QStringLiteral("查看原始数据"), VerifyPanel);
        RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
        RadioButton2 = new TRadioButton(QStringLiteral("查看修改数据"), VerifyPanel);
        RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
        RadioButton2->setChecked(true);
        // clicked comes from the user's action and not from setChecked, so preselecting the second
        // button does not call onSwitch. It also comes once per click, where toggled would come
        // from both buttons at a change.
        for (TRadioButton *r : {RadioButton1, RadioButton2})
            connect(r, &QAbstractButton::clicked, this, [onSwitch] {
                if (onSwitch)
                    onSwitch();
            });
    }
    // The panel is handed back hidden after each call; the caller shows it when there is something
    // to compare. A width of 201 gives a half of 100: the first button is 98 wide, the second
    // starts at 100 and is 99 wide.
    VerifyPanel->setGeometry(left, 8, width, 25);
    const int half = width / 2;
    RadioButton1->setGeometry(2, 4, half - 2, 17);
    RadioButton2->setGeometry(half, 4, width - half - 2, 17);
    VerifyPanel->hide();
    return VerifyPanel;
}

void TBaseDialogForm::BBtnOKClick()
{
    done(1);
}

void TBaseDialogForm::okClicked()
{
    QString message;
    if (QWidget *box = RefusedInput(message)) {
        // The dialog stays open with no result. The focus is set after the message has been
        // closed, since the message takes the focus while it is up.
        setResult(mrNone);
        qvMsgBox(message, QString(), MB_ICONWARNING);
        box->setFocus();
        return;
    }
    BBtnOKClick();
}

QWidget *TBaseDialogForm::RefusedInput(QString &message)
{
    // Follows the focus chain, so the first refusing box in tab order is reported. The message is
    // left untouched when nothing is refused.
    for (QWidget *w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
        // Asked before the visibility test, so a date still being typed is settled in hidden boxes
        // as well, though these are never reported.
        const QString words = refusalOf(w);
        if (words.isEmpty() || !w->isVisibleTo(this))
            continue;
        const QLabel *label = LabelOf(w);
        QString caption = label ? label->text() : QString();
        // Takes the mark of a required field and the closing colon off the label: "＊行情日期：" becomes
        // "行情日期". Stars go wherever they stand, colons and spaces only at the end.
        caption.remove(QChar(u'＊')).remove(QLatin1Char('*'));
        while (caption.endsWith(QChar(u'：')) || caption.endsWith(QLatin1Char(':')) || caption.endsWith(QLatin1Char(' ')))
            caption.chop(1);
        // A date's caption names it already: "行情日期格式不正确".
        message = caption.isEmpty()              ? words
                  : qobject_cast<TDateBox *>(w) ? caption + QStringLiteral("格式不正确")
                                                : caption + words;
        return w;
    }
    return nullptr;
}

QLabel *TBaseDialogForm::LabelOf(const QWidget *control)
{
    QWidget *parent = control->parentWidget();
    if (!parent)
        return nullptr;
    QLabel *best = nullptr;
    // Positions can be compared because only labels with the same parent are looked at. A label
    // qualifies when it starts left of the control and overlaps its height, and the rightmost one
    // wins. For a control at x 100, y 40 and 20 high, a label at x 20, y 43 and 12 high qualifies
    // (55 >= 40 and 43 < 60), but one at x 60 in the same row is taken instead.
    const QRect cg = control->geometry();
    for (QObject *o : parent->children()) {
        auto *label = qobject_cast<QLabel *>(o);
        if (!label || label == control)
            continue;
        const QRect lg = label->geometry();
        if (lg.x() < cg.x() && lg.y() + lg.height() >= cg.y() && lg.y() < cg.y() + cg.height()
            && (!best || lg.x() > best->x()))
            best = label;
    }
    return best;
}

void TBaseDialogForm::FormCreate(QObject *)
{
    // The stock picture is used only when the dialog has not set its own.
    if (!ImageTool->HasPicture()) {
        ImageTool->setGeometry(10, 3, 32, 40);
        ImageTool->SetPicture(QPixmap(QStringLiteral(":/MAP_TOOLS")));
        ImageTool->SetStretch(true);
        ImageTool->SetTransparent(true);
    }

    // Sorted by top, then left; a stable sort keeps equal positions in
    // their creation order.
    QList<QWidget *> top = windowedChildren(this);
    std::stable_sort(top.begin(), top.end(), [](const QWidget *a, const QWidget *b) {
        if (a->y() != b->y())
            return a->y() < b->y();
        return a->x() < b->x();
    });
    QList<QWidget *> chain;
    for (QWidget *w : std::as_const(top)) {
        chain.append(w);
        if (isContainer(w))
            appendTabChain(w, chain);
    }
    // Links neighbours pair by pair, so each call must follow the one before it. With fewer than
    // two controls there is nothing to link.
    for (qsizetype i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain.at(i - 1), chain.at(i));
}

bool TBaseDialogForm::eventFilter(QObject *watched, QEvent *event)
{
    // The filter sits on the application and sees the events of every object, other windows'
    // included; these tests let through all but key presses meant for this dialog.
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return QDialog::eventFilter(watched, event);
    QWidget *w = static_cast<QWidget *>(watched);
    if (w->window() != this)
        return QDialog::eventFilter(watched, event);
    // A key the focused control ignored travels up to its parents; it is
    // previewed once, on its way to the focused control.
    QWidget *focused = focusWidget();
    if (focused && w != focused)
        return QDialog::eventFilter(watched, event);

    auto *ke = static_cast<QKeyEvent *>(event);
    QChar key;
    // Both Enter keys become '\r' here, so FormKeyPress has one character to test. Keys without a
    // single character of text, such as the arrows, and Ctrl or Alt combinations are not
    // previewed.
    const bool enter = ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter;
    if (enter && !(ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier)))
        key = QChar(u'\r');
    else if (ke->text().size() == 1 && !(ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        key = ke->text().at(0);
    else
        return QDialog::eventFilter(watched, event);

    FormKeyPress(w, key);
    // A cleared key means it was dealt with: returning true keeps the event from the control.
    if (key.isNull())
        return true;
    return QDialog::eventFilter(watched, event);
}

void TBaseDialogForm::FormKeyPress(QObject *Sender, QChar &Key)
{
    QWidget *w = qobject_cast<QWidget *>(Sender);
    if (Key == u'\r') {
        if (!w)
            return;
        // A memo takes Enter as a line break unless it has a WantReturns property set to false;
        // Qt's own text edits have no such property and keep the key.
        if (isMemo(w) && (!hasProperty(w, "WantReturns") || w->property("WantReturns").toBool()))
            return;
        // A push button takes Enter as a press.
        if (qobject_cast<QPushButton *>(w))
            return;
        // Cleared whether or not the focus moves on, so Enter in a field neither reaches the field
        // nor lets QDialog press a default button.
        Key = QChar();
        if (!keepsFocus(w))
            focusNextControl();
        return;
    }
    static const QString filtered = QStringLiteral("\"&'<>");
    // Applies to TEdit and classes derived from it; other controls receive these characters.
    // Typing < beeps, shows "不能输入 <" and leaves the text as it was.
    if (filtered.contains(Key) && isPlainEdit(Sender)) {
        m_lastRefusal = QStringLiteral("不能输入 ") + Key;
        QApplication::beep();
        if (w)
            RefusalMark::ShowTip(w, m_lastRefusal);
        Key = QChar();
    }
}

void TBaseDialogForm::focusNextControl()
{
    // As the dialog-navigation key does: the next control in the focus chain
    // that takes the focus by Tab.
    QWidget *start = focusWidget();
    if (!start)
        start = this;
    QWidget *w = start;
    // Ends after one round: when no other control qualifies, the walk is back at its start and the
    // focus stays.
    for (;;) {
        w = w->nextInFocusChain();
        if (!w || w == start)
            return;
        if (w->window() == this && (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && w->isEnabled()
            && w->isVisibleTo(this) && !w->focusProxy()) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

void TBaseDialogForm::SetControlReadOnly(QWidget *Control, bool ReadOnly)
{
    if (!Control)
        return;
    // Each step asks whether the control has the property, so one method serves controls of
    // unrelated classes, and a missing property is passed over. Calling it with false sets the
    // same properties back.
    if (isWindowedControl(Control) && hasProperty(Control, "TabStop"))
        Control->setProperty("TabStop", !ReadOnly);
    if (hasProperty(Control, "ReadOnly"))
        Control->setProperty("ReadOnly", ReadOnly);
    // Panels keep their colour, as they are background and not entry fields.
    if (!qobject_cast<TPanel *>(Control) && hasProperty(Control, "Color"))
        Control->setProperty("Color", ReadOnly ? ReadOnlyColor : EditableColor);
    // Buttons have no read-only state, so they are disabled instead.
    if (qobject_cast<QPushButton *>(Control) || qobject_cast<QToolButton *>(Control))
        Control->setEnabled(!ReadOnly);
}

void TBaseDialogForm::SetControlsReadOnly(const QList<QWidget *> &Controls, bool ReadOnly)
{
    for (QWidget *w : Controls)
        SetControlReadOnly(w, ReadOnly);
}

void TBaseDialogForm::SetAllReadOnly()
{
    readOnlyWalk(this);
}

void TBaseDialogForm::readOnlyWalk(QWidget *parent)
{
    for (QWidget *child : windowedChildren(parent)) {
        // A group box is not changed itself, but its children are still visited below.
        if (!qobject_cast<QGroupBox *>(child))
            SetControlReadOnly(child, true);
        // The walk does not enter the head and foot panels, so OK, Cancel and the verify buttons
        // stay usable in a read-only dialog.
        if (child != PanelHead && child != PanelFoot && isContainer(child))
            readOnlyWalk(child);
    }
}

bool TBaseDialogForm::lookUpField(Recordset *rs, const QString &name, const QWidget *control, Variant &value)
{
    // No recordset counts as a missing field: the user is told the name and the value is left
    // unset. Callers skip that control and go on with the next.
    Recordset::Field *field = rs ? rs->field(name) : nullptr;
    if (!field) {
        qvMsgBox(QStringLiteral("未找到字段『") + name + QStringLiteral("』"), QStringLiteral("错误"), MB_ICONSTOP);
        return false;
    }
    TpsADOData::GetFieldValue(field, value);
    // The numeric box takes a decimal field's own digits, not the double
    // that reading gives for it.
    if (qobject_cast<const TCurrencyEdit *>(control) && field->value().type() == Variant::Decimal)
        value = field->value();
    return true;
}

void TBaseDialogForm::ShowRecord(Recordset *rs, const QList<QWidget *> &Controls, const QStringList &FieldNames)
{
    // Controls and names are paired by index and the longer list's surplus is ignored: three
    // controls with two names fill the first two. A null control skips its name without a lookup.
    const qsizetype n = std::min(Controls.size(), FieldNames.size());
    for (qsizetype i = 0; i < n; ++i) {
        QWidget *control = Controls.at(i);
        if (!control || !isWindowedControl(control))
            continue;
        Variant value;
        if (lookUpField(rs, FieldNames.at(i), control, value))
            FieldBinding::setValue(control, value);
    }
}

void TBaseDialogForm::MarkChanges(Recordset *rs, const QList<QWidget *> &Controls, const QStringList &FieldNames)
{
    const qsizetype n = std::min(Controls.size(), FieldNames.size());
    for (qsizetype i = 0; i < n; ++i) {
        QWidget *control = Controls.at(i);
        if (!control || !isWindowedControl(control))
            continue;
        Variant value;
        if (!lookUpField(rs, FieldNames.at(i), control, value))
            continue;
        // Compares with what the control shows now, so the record to compare with comes after
        // another one was shown: a box filled with 5 is marked when this record holds 7. Matching
        // controls are left alone, and a colour from an earlier call is not taken back.
        if (FieldBinding::showsValue(control, value))
            continue;

        // Controls without a Font property keep their colour, but their label is still marked.
        if (hasProperty(control, "Font"))
            setFontColor(control, ChangedColor);
        if (QLabel *label = LabelOf(control))
            setFontColor(label, ChangedColor);
    }
}
