#pragma once

#include "controlstyle.h"

#include <values/variant.h>

#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

// The plain controls of the edit dialogs. Each publishes, as real
// Q_PROPERTYs, what the base dialog reaches by name (the value a record
// field binds to is each data control's user property, fieldbinding.h):
//   ReadOnly  (bool)  edits and memos only (buttons and labels have none);
//   Color     (int, TColor) the background fill; the base dialog sets
//             clReadOnlyFill (16311512) or clWhite, except on panels;
//   Font      (QFont) present on every control that has a font;
//   FontColor (int, TColor) the text colour: MarkChanges sets it to
//             255 (clRed) on a control that has "Font" and on its label;
//   TabStop   (bool) on windowed controls, mapped to the focus policy.
// isWindowedControl() (controlstyle.h) tells windowed from not.

// Plain edit box. The base dialog filters the characters " & ' < > out of
// TEdit and its descendants (not out of numeric edits or combo boxes).
class TEdit : public QLineEdit, public LookProperties
{
    Q_OBJECT
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(int Color READ Color WRITE SetColor)
    Q_PROPERTY(QFont Font READ font WRITE setFont)
    Q_PROPERTY(int FontColor READ FontColor WRITE SetFontColor)
    Q_PROPERTY(bool TabStop READ TabStop WRITE SetTabStop)
    Q_PROPERTY(int MaxLength READ maxLength WRITE setMaxLength)
    Q_PROPERTY(QString Text READ text WRITE setText USER true)
public:
    explicit TEdit(QWidget *parent = nullptr);
    bool ReadOnly() const { return isReadOnly(); }
    void SetReadOnly(bool on) { setReadOnly(on); }

    TNotifyEvent OnChange;   // every change of the text, by the user or by code

protected:
    // Read-only and without the focus, a text too long for the box is cut
    // with an ellipsis, and its tool tip shows it whole.
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    QRect textRect() const;
};

// The maker's edit box; behaves as TEdit (and is filtered like it).
class TQvEdit : public TEdit
{
    Q_OBJECT
public:
    explicit TQvEdit(QWidget *parent = nullptr);
};

// Multi-line edit. With WantReturns on (the default) Enter starts a new
// line, so the base dialog does not move the focus on Enter.
class TMemo : public QPlainTextEdit, public LookProperties
{
    Q_OBJECT
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(int Color READ Color WRITE SetColor)
    Q_PROPERTY(QFont Font READ font WRITE setFont)
    Q_PROPERTY(int FontColor READ FontColor WRITE SetFontColor)
    Q_PROPERTY(bool TabStop READ TabStop WRITE SetTabStop)
    Q_PROPERTY(bool WantReturns READ WantReturns WRITE SetWantReturns)
    Q_PROPERTY(int MaxLength READ MaxLength WRITE SetMaxLength)
    Q_PROPERTY(QString Text READ Text WRITE SetText USER true)
public:
    explicit TMemo(QWidget *parent = nullptr);
    bool ReadOnly() const { return isReadOnly(); }
    void SetReadOnly(bool on) { setReadOnly(on); }
    bool WantReturns() const { return m_wantReturns; }
    void SetWantReturns(bool on) { m_wantReturns = on; }
    int MaxLength() const { return m_maxLength; }      // 0: no limit
    void SetMaxLength(int length);
    QString Text() const { return toPlainText(); }
    void SetText(const QString &text) { setPlainText(text); }
    // A stored "\r\n" is the same text as the memo's "\n".
    Q_INVOKABLE bool SameValue(const Variant &value) const;

    TNotifyEvent OnChange;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void enforceMaxLength();
    bool m_wantReturns = true;
    int m_maxLength = 0;
};

// Static text; not windowed (no tab stop, no ReadOnly).
class TLabel : public QLabel, public LookProperties
{
    Q_OBJECT
    Q_PROPERTY(QString Caption READ text WRITE setText)
    Q_PROPERTY(int Color READ Color WRITE SetColor)
    Q_PROPERTY(QFont Font READ font WRITE setFont)
    Q_PROPERTY(int FontColor READ FontColor WRITE SetFontColor)
    Q_PROPERTY(bool Transparent READ Transparent WRITE SetTransparent)
public:
    explicit TLabel(QWidget *parent = nullptr);
    explicit TLabel(const QString &caption, QWidget *parent = nullptr);
    void SetColor(int color);        // also makes the label opaque
    bool Transparent() const { return !autoFillBackground(); }
    void SetTransparent(bool on) { setAutoFillBackground(!on); }

};

// A container with an optional centred caption and a raised bevel. The base
// dialog never recolours panels (SetControlReadOnly skips Color on them).
class TPanel : public QFrame, public LookProperties
{
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(int Color READ Color WRITE SetColor)
    Q_PROPERTY(QFont Font READ font WRITE setFont)
    Q_PROPERTY(int FontColor READ FontColor WRITE SetFontColor)
    Q_PROPERTY(bool TabStop READ TabStop WRITE SetTabStop)
    Q_PROPERTY(bool Bevel READ Bevel WRITE SetBevel)
public:
    explicit TPanel(QWidget *parent = nullptr);
    QString Caption() const { return m_caption; }
    void SetCaption(const QString &caption);
    bool Bevel() const { return frameShape() != QFrame::NoFrame; }
    void SetBevel(bool on);          // off: "no bevel"

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_caption;
};

// A sunken line (the header's and footer's separators); not windowed.
class TBevel : public QFrame
{
    Q_OBJECT
public:
    explicit TBevel(QWidget *parent = nullptr);
};

// A picture; not windowed.
class TImage : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QPixmap Picture READ Picture WRITE SetPicture)
    Q_PROPERTY(bool Stretch READ Stretch WRITE SetStretch)
    Q_PROPERTY(bool Transparent READ Transparent WRITE SetTransparent)
public:
    explicit TImage(QWidget *parent = nullptr);
    QPixmap Picture() const { return m_picture; }
    void SetPicture(const QPixmap &picture);
    bool HasPicture() const { return !m_picture.isNull(); }
    bool Stretch() const { return m_stretch; }
    void SetStretch(bool on);
    // The picture's bottom-left pixel colour is drawn as transparent.
    bool Transparent() const { return m_transparent; }
    void SetTransparent(bool on);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap m_picture;
    QPixmap m_drawn;   // m_picture with its transparent colour masked
    bool m_stretch = false;
    bool m_transparent = false;
};

// Push button with a modal result: a click on a button with ModalResult
// != 0 inside a QDialog ends the dialog with that result (1 OK, 2 Cancel).
// No ReadOnly; the base dialog disables it instead.
class TBitBtn : public QPushButton, public LookProperties
{
    Q_OBJECT
    Q_PROPERTY(QString Caption READ text WRITE setText)
    Q_PROPERTY(QFont Font READ font WRITE setFont)
    Q_PROPERTY(int FontColor READ FontColor WRITE SetFontColor)
    Q_PROPERTY(bool TabStop READ TabStop WRITE SetTabStop)
    Q_PROPERTY(int ModalResult READ ModalResult WRITE SetModalResult)
    Q_PROPERTY(bool Cancel READ Cancel WRITE SetCancel)
public:
    explicit TBitBtn(QWidget *parent = nullptr);
    explicit TBitBtn(const QString &caption, QWidget *parent = nullptr);
    int ModalResult() const { return m_modalResult; }
    void SetModalResult(int result) { m_modalResult = result; }
    // Pressed by Esc in its window.
    bool Cancel() const { return m_cancel; }
    void SetCancel(bool on);

    TNotifyEvent OnClick;
    // The frame a focused button is drawn with, so that a button reached by
    // the keyboard (Enter on a dialog's last field) shows it will be pressed.
    static QColor FocusFrameColor();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void clickedHandler();
    int m_modalResult = 0;
    bool m_cancel = false;
    QObject *m_escShortcut = nullptr; // Owned as a child of this button.
};

// Flat tool button; not windowed (never takes the focus).
class TSpeedButton : public QToolButton, public LookProperties
{
    Q_OBJECT
    Q_PROPERTY(QString Caption READ text WRITE setText)
    Q_PROPERTY(QFont Font READ font WRITE setFont)
    Q_PROPERTY(int FontColor READ FontColor WRITE SetFontColor)
public:
    explicit TSpeedButton(QWidget *parent = nullptr);

    TNotifyEvent OnClick;

};

class TRadioButton : public QRadioButton, public LookProperties
{
    Q_OBJECT
    Q_PROPERTY(QString Caption READ text WRITE setText)
    Q_PROPERTY(bool Checked READ isChecked WRITE setChecked)
    Q_PROPERTY(int Color READ Color WRITE SetColor)
    Q_PROPERTY(QFont Font READ font WRITE setFont)
    Q_PROPERTY(int FontColor READ FontColor WRITE SetFontColor)
    Q_PROPERTY(bool TabStop READ TabStop WRITE SetTabStop)
public:
    explicit TRadioButton(QWidget *parent = nullptr);
    explicit TRadioButton(const QString &caption, QWidget *parent = nullptr);

    TNotifyEvent OnClick;    // a click by the user, not a change by code

};

class TCheckBox : public QCheckBox, public LookProperties
{
    Q_OBJECT
    Q_PROPERTY(QString Caption READ text WRITE setText)
    Q_PROPERTY(bool Checked READ isChecked WRITE setChecked)
    Q_PROPERTY(int Color READ Color WRITE SetColor)
    Q_PROPERTY(QFont Font READ font WRITE setFont)
    Q_PROPERTY(int FontColor READ FontColor WRITE SetFontColor)
    Q_PROPERTY(bool TabStop READ TabStop WRITE SetTabStop)
public:
    explicit TCheckBox(QWidget *parent = nullptr);
    explicit TCheckBox(const QString &caption, QWidget *parent = nullptr);

    TNotifyEvent OnClick;    // a click by the user, not a change by code

};

// Group box: SetAllReadOnly keeps its look but makes its contents read-only.
class TGroupBox : public QGroupBox, public LookProperties
{
    Q_OBJECT
    Q_PROPERTY(QString Caption READ title WRITE setTitle)
    Q_PROPERTY(int Color READ Color WRITE SetColor)
    Q_PROPERTY(QFont Font READ font WRITE setFont)
    Q_PROPERTY(int FontColor READ FontColor WRITE SetFontColor)
    Q_PROPERTY(bool TabStop READ TabStop WRITE SetTabStop)
public:
    explicit TGroupBox(QWidget *parent = nullptr);
    explicit TGroupBox(const QString &caption, QWidget *parent = nullptr);

};
