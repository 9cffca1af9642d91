#pragma once

#include <QDialog>
#include <QLabel>
#include <QList>
#include <QStringList>

#include <functional>
#include <memory>
#include <type_traits>

class QChar;
class Recordset;
class TBevel;
class TBitBtn;
class TImage;
class TLabel;
class TPanel;
class TRadioButton;
class Variant;

// The base of every edit dialog: a header (icon, bold title, description)
// and a footer (OK, Cancel), Enter-to-next-field and character filtering,
// tab order by position, OK's refusal of a number or a date typed wrongly,
// and the generic binding of controls to recordset fields.
//
// How a descendant is built: its constructor sets the client size
// (SetClientSize), creates its controls as direct children of the dialog at
// the pixel positions of its table (y from the top of the client area; the
// header takes 0..48, the footer the last 41 pixels). Whoever makes the
// dialog then completes it with FormCreate (MakeDialog below), so no
// constructor calls it; creation steps that need the completed dialog go
// in an override of FormCreate, after TBaseDialogForm::FormCreate or the
// base's own.
//
// Ownership: every component is a child widget of the dialog. The dialog is
// shown through ShowModalDialog (modalseam.h).
class TBaseDialogForm : public QDialog
{
    Q_OBJECT

public:
    explicit TBaseDialogForm(QWidget *parent = nullptr);
    ~TBaseDialogForm() override;

    TPanel *PanelHead;
    TImage *ImageTool;
    TBevel *Bevel1;
    TLabel *LabelTitle;
    TLabel *LabelDesc;
    TPanel *PanelFoot;
    TBevel *Bevel2;
    TBitBtn *BBtnOK;
    TBitBtn *BBtnCancel;
    // Built by CreateVerifyPanel; nullptr until then.
    TPanel *VerifyPanel = nullptr;
    TRadioButton *RadioButton1 = nullptr;
    TRadioButton *RadioButton2 = nullptr;

    // The default header icon (when ImageTool has no picture) and the tab
    // order by position: the dialog's direct windowed children sorted by
    // top, then left; controls inside panels keep their own order.
    virtual void FormCreate(QObject *Sender);
    // Called for every character typed into a control of the dialog before
    // the control sees it; setting Key to QChar() swallows it. Enter moves
    // to the next control in tab order (except in a memo that wants
    // returns, on push buttons, which Enter presses, and from a box that
    // refuses its text, which keeps the focus); the characters " & ' < >
    // are swallowed in TEdit and its descendants, each with the tip
    // "不能输入 &" under the edit.
    virtual void FormKeyPress(QObject *Sender, QChar &Key);
    // The tip the dialog last showed for a swallowed character ("不能输入 &");
    // empty before any.
    QString LastRefusal() const { return m_lastRefusal; }

    // The first box in tab order whose text is no value of it (a number or a
    // date typed wrongly) and OK's words for it: the caption of its label
    // and the box's refusal ("送股数量只能输入整数", "行情日期格式不正确");
    // nullptr when every box holds what it shows. A date being typed is
    // taken or refused first. OK asks it before anything else and, given a
    // box, says so and puts the focus there.
    QWidget *RefusedInput(QString &message);
    // The label that names a control: left of it, overlapping it
    // vertically, the nearest such (the first found at equal left edges);
    // nullptr when none.
    static QLabel *LabelOf(const QWidget *control);

    void SetControlReadOnly(QWidget *Control, bool ReadOnly);
    // Null entries are skipped.
    void SetControlsReadOnly(const QList<QWidget *> &Controls, bool ReadOnly);
    // Every data control read-only; group boxes keep their look, the
    // header's and footer's contents (OK, Cancel, VerifyPanel) stay usable.
    void SetAllReadOnly();
    // The first control in tab order a user can type into: enabled, shown,
    // a tab stop, not read-only, no button. The dialog opens with the focus
    // on it. nullptr when every control is read-only.
    QWidget *FirstEditableControl() const;

    // The current row's values into the controls, pair by pair; the lists
    // are paired by position and the shorter one decides how many pairs. A
    // field the recordset lacks is reported ("未找到字段『name』") and its
    // control left as it was. A numeric box gets a decimal field exactly.
    void ShowRecord(Recordset *rs, const QList<QWidget *> &Controls, const QStringList &FieldNames);
    void ShowRecord(const std::shared_ptr<Recordset> &rs, const QList<QWidget *> &Controls, const QStringList &FieldNames)
    {
        ShowRecord(rs.get(), Controls, FieldNames);
    }
    // Marks in red (FontColor 255) each control whose value differs from the
    // current row, and the label left of it. Marks are never removed.
    void MarkChanges(Recordset *rs, const QList<QWidget *> &Controls, const QStringList &FieldNames);
    void MarkChanges(const std::shared_ptr<Recordset> &rs, const QList<QWidget *> &Controls, const QStringList &FieldNames)
    {
        MarkChanges(rs.get(), Controls, FieldNames);
    }

    // The form caption, the header title (the same text) and the header
    // description.
    void SetHeader(const QString &Caption, const QString &Description);
    // The client area, fixed (border style dialog); the header, footer and
    // the right-anchored buttons follow.
    void SetClientSize(int width, int height);
    // The maker/checker comparison panel every business dialog puts into the
    // footer left of the buttons: hidden, 25 high, RadioButton1
    // "查看原始数据" and RadioButton2 "查看修改数据" (checked); a click on
    // either runs onSwitch.
    TPanel *CreateVerifyPanel(const std::function<void()> &onSwitch, int left = 8, int width = 200);

    // The read-only fill and the colour of changed values (TColor).
    static constexpr int ReadOnlyColor = 0xF8E4D8;
    static constexpr int EditableColor = 0xFFFFFF;
    static constexpr int ChangedColor = 255;

protected:
    // A control of the form's table: made as a direct child of the dialog at
    // its pixel position, height 21. Labels take their caption and size to it.
    template <class T>
    T *Place(const char *name, const QString &caption, int x, int y, int width, int height = kRowHeight)
    {
        T *control = new T(this);
        control->setObjectName(QString::fromLatin1(name));
        if constexpr (std::is_base_of_v<QLabel, T>) {
            control->setText(caption);
            control->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            control->setGeometry(x, y, control->sizeHint().width(), height);
            Q_UNUSED(width);
        } else {
            Q_UNUSED(caption);
            control->setGeometry(x, y, width, height);
        }
        return control;
    }
    static constexpr int kRowHeight = 21;

    // OK pressed. The base ends the dialog with mrOk; business dialogs check
    // their input, send it and end with mrOk only on success.
    virtual void BBtnOKClick();

    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutFrame();
    void focusNextControl();
    void readOnlyWalk(QWidget *parent);
    bool lookUpField(Recordset *rs, const QString &name, const QWidget *control, Variant &value);

    void okClicked();

    QString m_lastRefusal;
    bool m_positioned = false;
    int m_footWidth = 0; // PanelFoot's width the button positions were last set for
};

// Makes a dialog of class D with args and completes it (FormCreate): the
// one way a dialog is made, so no most-derived constructor has to remember
// to complete it.
template <class D, class... A>
std::unique_ptr<D> MakeDialog(A &&...args)
{
    static_assert(std::is_base_of_v<TBaseDialogForm, D>);
    auto dialog = std::make_unique<D>(std::forward<A>(args)...);
    static_cast<TBaseDialogForm *>(dialog.get())->FormCreate(dialog.get());
    return dialog;
}
