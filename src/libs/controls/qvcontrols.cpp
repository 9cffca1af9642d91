/*
 * Builds the plain edit-dialog controls on their Qt counterparts, whose behaviour they keep except
 * where a constructor, setter or event handler here changes it. Most take their colour handling
 * from LookProperties and pass a Qt signal on to a callback member, OnChange or OnClick, which may
 * be left unset and is tested before each call. The text box and the picture compute what they
 * paint from stored state, while a push button can also end the dialog it sits in.
 */
#include "qvcontrols.h"

#include <QBitmap>
#include <QDialog>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QShortcut>
#include <QStyle>
#include <QStyleOptionFrame>

TEdit::TEdit(QWidget *parent)
    : QLineEdit(parent), LookProperties(this, QPalette::Base, clWhite, false)
{
    layOutTextOnlyWhenShown(this);
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (OnChange)
            OnChange(this);
    });
}

// The width the text really has: the style's contents area less the text margins and the 2 pixels
// QLineEdit keeps free on either side. With no text margins, a 100 pixel contents area leaves 96.
// Painting and the tool tip both measure against this, so change them together.
QRect TEdit::textRect() const
{
    QStyleOptionFrame option;
    initStyleOption(&option);
    const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
    return contents.marginsRemoved(textMargins()).adjusted(2, 0, -2, 0);
}

void TEdit::paintEvent(QPaintEvent *event)
{
    const QString full = text();
    const QRect room = textRect();
    // The base class must paint whenever a cursor or selection may be needed, and also for hidden
    // echo modes, because text() returns the real characters that the elided drawing below would
    // show.
    if (!isReadOnly() || hasFocus() || echoMode() != Normal || fontMetrics().horizontalAdvance(full) <= room.width()) {
        QLineEdit::paintEvent(event);
        return;
    }
    QPainter painter(this);
    QStyleOptionFrame option;
    initStyleOption(&option);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, this);
    painter.setPen(palette().color(QPalette::Text));
    painter.drawText(room, int(Qt::AlignVCenter | (alignment() & Qt::AlignHorizontal_Mask)) | Qt::TextSingleLine,
                     fontMetrics().elidedText(full, Qt::ElideRight, room.width()));
}

bool TEdit::event(QEvent *event)
{
    // A tool tip set explicitly wins; the full text is offered only when there is none.
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty()) {
        showFullTextTip(this, static_cast<QHelpEvent *>(event), text(), textRect().width());
        return true;
    }
    return QLineEdit::event(event);
}

TQvEdit::TQvEdit(QWidget *parent) : TEdit(parent) {}

TMemo::TMemo(QWidget *parent)
    : QPlainTextEdit(parent), LookProperties(this, QPalette::Base, clWhite, false)
{
    // Tab would otherwise be typed into the text and keyboard users could not leave the memo.
    setTabChangesFocus(true);
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        // Cut first, so that OnChange sees the text already within the limit.
        enforceMaxLength();
        if (OnChange)
            OnChange(this);
    });
}

void TMemo::SetMaxLength(int length)
{
    m_maxLength = qMax(0, length);
    enforceMaxLength();
}

// Keeps the front of the text and drops the excess from the end, wherever the typing happened.
// With a limit of 5, typing X after the c of "abcde" gives "abcXde", which becomes "abcXd" with
// the cursor still at 4.
void TMemo::enforceMaxLength()
{
    if (m_maxLength <= 0)
        return;
    const QString text = toPlainText();
    if (text.size() <= m_maxLength)
        return;
    QTextCursor cursor = textCursor();
    const int pos = qMin(cursor.position(), m_maxLength);
    // setPlainText() would emit textChanged and run this again. It also means that a cut made by
    // SetMaxLength() does not reach OnChange.
    QSignalBlocker block(this);
    setPlainText(text.left(m_maxLength));
    // Replacing the text moves the cursor to the start, so the position taken before is put back,
    // limited to the new end.
    cursor = textCursor();
    cursor.setPosition(pos);
    setTextCursor(cursor);
}

bool TMemo::SameValue(const Variant &value) const
{
    QString stored = value.toString();
    stored.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return toPlainText() == stored;
}

void TMemo::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && !m_wantReturns) {
        event->ignore();   // left to the dialog (it moves the focus on)
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

TLabel::TLabel(QWidget *parent) : TLabel(QString(), parent) {}

TLabel::TLabel(const QString &caption, QWidget *parent)
    : QLabel(caption, parent), LookProperties(this, QPalette::Window, clBtnFace, false)
{
    setFocusPolicy(Qt::NoFocus);
}

void TLabel::SetColor(int color)
{
    // A label normally lets its parent's background through, so the colour would not be seen
    // without the fill.
    m_look.setColor(color);
    setAutoFillBackground(true);
}

TPanel::TPanel(QWidget *parent)
    : QFrame(parent), LookProperties(this, QPalette::Window, clBtnFace, true)
{
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Raised);
    setFocusPolicy(Qt::NoFocus);
}

void TPanel::SetCaption(const QString &caption)
{
    m_caption = caption;
    update();
}

void TPanel::SetBevel(bool on)
{
    setFrameShape(on ? QFrame::Panel : QFrame::NoFrame);
}

void TPanel::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    if (m_caption.isEmpty())
        return;
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(contentsRect(), Qt::AlignCenter, m_caption);
}

TBevel::TBevel(QWidget *parent) : QFrame(parent)
{
    setFrameShape(QFrame::HLine);
    setFrameShadow(QFrame::Sunken);
    setFocusPolicy(Qt::NoFocus);
}

TImage::TImage(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

void TImage::SetPicture(const QPixmap &picture)
{
    m_picture = picture;
    // Rebuilds m_drawn from the new picture with the current setting; paintEvent() draws only
    // m_drawn.
    SetTransparent(m_transparent);
}

void TImage::SetStretch(bool on)
{
    m_stretch = on;
    update();
}

void TImage::SetTransparent(bool on)
{
    m_transparent = on;
    // Starting from the untouched picture each time lets the mask be dropped or made anew. In a 16
    // by 16 picture the key colour is read at (0, 15), and every pixel of that colour disappears,
    // inside the drawing too.
    m_drawn = m_picture;
    if (on && !m_picture.isNull()) {
        const QImage image = m_picture.toImage();
        const QColor key = image.pixelColor(0, image.height() - 1);
        m_drawn.setMask(m_picture.createMaskFromColor(key, Qt::MaskInColor));
    }
    update();
}

void TImage::paintEvent(QPaintEvent *)
{
    if (m_drawn.isNull())
        return;
    QPainter painter(this);
    if (m_stretch)
        painter.drawPixmap(rect(), m_drawn);
    else
        painter.drawPixmap(0, 0, m_drawn);
}

TBitBtn::TBitBtn(QWidget *parent) : TBitBtn(QString(), parent) {}

TBitBtn::TBitBtn(const QString &caption, QWidget *parent)
    : QPushButton(caption, parent), LookProperties(this, QPalette::Button, clBtnFace, false)
{
    // Qt makes buttons in a dialog auto-default, which would let Enter press one from another
    // field.
    setAutoDefault(false);
    connect(this, &QPushButton::clicked, this, &TBitBtn::clickedHandler);
}

QColor TBitBtn::FocusFrameColor()
{
    return QColor(0x1E, 0x6F, 0xD9);
}

void TBitBtn::paintEvent(QPaintEvent *event)
{
    QPushButton::paintEvent(event);
    if (!hasFocus())
        return;
    QPainter painter(this);
    painter.setPen(QPen(FocusFrameColor(), 2));
    painter.setBrush(Qt::NoBrush);
    // The 2 pixel pen straddles its path, so the inset of 1 keeps the whole frame inside the
    // button: on one 80 wide the left stroke covers 0 to 2 and the right one 78 to 80.
    painter.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
}

void TBitBtn::clickedHandler()
{
    if (OnClick)
        OnClick(this);
    // Read after OnClick has run, so a handler can change the result, or set it to 0 to keep the
    // dialog open.
    if (m_modalResult != 0) {
        if (auto *dialog = qobject_cast<QDialog *>(window()))
            dialog->done(m_modalResult);
    }
}

void TBitBtn::SetCancel(bool on)
{
    m_cancel = on;
    // Drops the earlier shortcut, since two for Esc in one window would be ambiguous and neither
    // would fire activated.
    delete m_escShortcut;
    m_escShortcut = nullptr;
    if (on) {
        auto *shortcut = new QShortcut(QKeySequence(Qt::Key_Escape), this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, [this] {
            if (isVisible() && isEnabled())
                click();
        });
        m_escShortcut = shortcut;
    }
}

TSpeedButton::TSpeedButton(QWidget *parent)
    : QToolButton(parent), LookProperties(this, QPalette::Button, clBtnFace, false)
{
    setFocusPolicy(Qt::NoFocus);
    setAutoRaise(true);
    // The default style shows the icon alone, which would hide the caption beside it.
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    connect(this, &QToolButton::clicked, this, [this] {
        if (OnClick)
            OnClick(this);
    });
}

TRadioButton::TRadioButton(QWidget *parent) : TRadioButton(QString(), parent) {}

TRadioButton::TRadioButton(const QString &caption, QWidget *parent)
    : QRadioButton(caption, parent), LookProperties(this, QPalette::Window, clBtnFace, true)
{
    // Unlike toggled, clicked is not emitted by setChecked(), nor on the button that loses its
    // check when another in the group is chosen.
    connect(this, &QRadioButton::clicked, this, [this] {
        if (OnClick)
            OnClick(this);
    });
}

TCheckBox::TCheckBox(QWidget *parent) : TCheckBox(QString(), parent) {}

TCheckBox::TCheckBox(const QString &caption, QWidget *parent)
    : QCheckBox(caption, parent), LookProperties(this, QPalette::Window, clBtnFace, true)
{
    // The check state has already changed when OnClick runs, so a handler reads the new one.
    connect(this, &QCheckBox::clicked, this, [this] {
        if (OnClick)
            OnClick(this);
    });
}

TGroupBox::TGroupBox(QWidget *parent) : TGroupBox(QString(), parent) {}

TGroupBox::TGroupBox(const QString &caption, QWidget *parent)
    : QGroupBox(caption, parent), LookProperties(this, QPalette::Window, clBtnFace, true)
{
}
