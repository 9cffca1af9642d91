#pragma once

#include <QColor>
#include <QFont>
#include <QObject>
#include <QPalette>
#include <QWidget>
#include <functional>

// Delphi TColor values: blue-green-red byte order ($00BBGGRR).
using TColor = int;
enum : TColor {
    clReadOnlyFill = 0xF8E4D8,  // 16311512: the fill of read-only controls
    clWhite = 0xFFFFFF,
    clBlack = 0x000000,
    clRed = 0x0000FF,           // 255: the colour of changed values
    clBtnFace = 0xF0F0F0
};
QColor TColorToQColor(TColor color);
TColor QColorToTColor(const QColor &color);

// Delphi's TNotifyEvent; empty when unassigned.
using TNotifyEvent = std::function<void(QObject *sender)>;

// A windowed control (one with a window handle in the original platform:
// it can take the focus and has a tab stop). Labels, bevels, images and
// speed buttons are not windowed; every other widget is.
bool isWindowedControl(const QObject *object);

// "宋体" and the other Windows CJK face names are not on Linux: maps them to
// the nearest installed CJK font. The application calls it at start-up,
// before any control is created.
void InstallCjkFontSubstitutes();

class QStyleOptionComboBox;
// Paints a drop-down list combo with its text field filled with `fill`
// (the style's own face barely shows a light fill). option comes from the
// combo's initStyleOption.
void paintFilledComboBox(QWidget *combo, QStyleOptionComboBox &option, const QColor &fill);

class QHelpEvent;
// A tool-tip request on a box that shows text cut to width pixels: the
// whole text as the tip when it does not fit, else no tip.
void showFullTextTip(QWidget *widget, const QHelpEvent *event, const QString &text, int width);

class QLineEdit;
// A line edit lays its text out (shapes it with the font) on every change,
// also while it is not shown: a hidden dialog's boxes, an import's, spent
// much of a row's time there. Until the box is shown it keeps its text
// without laying it out (QLineEdit::text() holds it as ever), lays it out
// once when shown, and stops again when hidden.
void layOutTextOnlyWhenShown(QLineEdit *edit);

// The look shared by the controls: a background fill and a font colour kept
// as TColor values and applied through the palette. Not a QObject: every
// control class owns one and forwards its Q_PROPERTYs to it.
class ControlLook
{
public:
    // fillRole is painted by Color (Base for edits, Window for labels and
    // panels); textRoles take FontColor.
    ControlLook(QWidget *widget, QPalette::ColorRole fillRole, TColor color, bool autoFill);
    TColor color() const { return m_color; }
    void setColor(TColor color);
    TColor fontColor() const { return m_fontColor; }
    void setFontColor(TColor color);
    // TabStop maps to the focus policy: a control without tab stop can still
    // be clicked into (Qt::ClickFocus), as in the original platform.
    bool tabStop() const;
    void setTabStop(bool on);

private:
    QWidget *m_widget; // Not owned: the control that owns this object.
    QPalette::ColorRole m_fillRole;
    TColor m_color;
    TColor m_fontColor = clBlack;
    bool m_autoFill;
};

// The Color, FontColor and TabStop properties every control publishes, read
// and written through its ControlLook; a control lists them in its own
// Q_PROPERTY lines (moc needs them there) and inherits these accessors.
class LookProperties
{
public:
    int Color() const { return m_look.color(); }
    void SetColor(int color) { m_look.setColor(color); }
    int FontColor() const { return m_look.fontColor(); }
    void SetFontColor(int color) { m_look.setFontColor(color); }
    bool TabStop() const { return m_look.tabStop(); }
    void SetTabStop(bool on) { m_look.setTabStop(on); }

protected:
    LookProperties(QWidget *widget, QPalette::ColorRole fillRole, TColor color, bool autoFill)
        : m_look(widget, fillRole, color, autoFill)
    {
    }
    ~LookProperties() = default;

    ControlLook m_look;
};
