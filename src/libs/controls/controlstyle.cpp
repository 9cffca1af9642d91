/*
 * Holds what the controls share for their looks: colour conversion, replacement fonts, palette
 * handling and some painting and tip helpers. ControlLook keeps the colours as TColor numbers and
 * writes them into its widget's palette, so Qt's own painting picks them up. A hidden line edit is
 * served by an event filter that switches its echo mode on show and hide. The font substitutes are
 * global to the application, while the rest acts on the widget or value passed in.
 */
#include "controlstyle.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFontDatabase>
#include <QFrame>
#include <QLabel>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QHelpEvent>
#include <QEvent>
#include <QLineEdit>
#include <QToolTip>

#include "qvcontrols.h"

QColor TColorToQColor(TColor color)
{
    // Red sits in the lowest byte: 0xF8E4D8 gives red 0xD8, green 0xE4 and blue 0xF8. Bits above
    // the lowest 24 are ignored.
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

// The inverse for 24-bit colours; the alpha of the QColor is dropped.
TColor QColorToTColor(const QColor &color)
{
    return color.red() | (color.green() << 8) | (color.blue() << 16);
}

bool isWindowedControl(const QObject *object)
{
    if (!object || !object->isWidgetType())
        return false;
    if (qobject_cast<const TLabel *>(object) || qobject_cast<const TBevel *>(object)
        || qobject_cast<const TImage *>(object) || qobject_cast<const TSpeedButton *>(object))
        return false;
    // Plain Qt labels are static text as well.
    if (qobject_cast<const QLabel *>(object))
        return false;
    return true;
}

void InstallCjkFontSubstitutes()
{
    static const char *const preferred[] = {
        "Noto Sans CJK SC", "Noto Sans SC", "WenQuanYi Micro Hei", "WenQuanYi Zen Hei",
        "Source Han Sans SC", "Noto Sans Mono CJK SC", "Noto Serif CJK SC", "AR PL UMing CN",
    };
    const QStringList families = QFontDatabase::families(QFontDatabase::SimplifiedChinese);
    QStringList found;
    for (const char *name : preferred) {
        const QString family = QString::fromUtf8(name);
        if (families.contains(family, Qt::CaseInsensitive))
            found << family;
    }
    // With none of the preferred fonts installed, the first family that supports simplified
    // Chinese stands in. With no such family, no substitution is made.
    if (found.isEmpty() && !families.isEmpty())
        found << families.first();
    if (found.isEmpty())
        return;
    for (const char *windowsName : {"宋体", "SimSun", "新宋体", "NSimSun", "黑体", "SimHei", "微软雅黑", "Microsoft YaHei"})
        QFont::insertSubstitutions(QString::fromUtf8(windowsName), found);
}

// Only stores the colour. The palette is untouched until setColor() runs, so color() may name a
// colour the widget does not show yet.
ControlLook::ControlLook(QWidget *widget, QPalette::ColorRole fillRole, TColor color, bool autoFill)
    : m_widget(widget), m_fillRole(fillRole), m_color(color), m_autoFill(autoFill)
{
}

void ControlLook::setColor(TColor color)
{
    m_color = color;
    QPalette pal = m_widget->palette();
    pal.setColor(m_fillRole, TColorToQColor(color));
    if (m_fillRole == QPalette::Base)
        pal.setColor(QPalette::Disabled, QPalette::Base, TColorToQColor(color));
    // A drop-down list combo paints its face with the button colour.
    if (qobject_cast<QComboBox *>(m_widget))
        pal.setColor(QPalette::Button, TColorToQColor(color));
    if (m_autoFill) {
        // Buttons fill with their background role (Button), not Window.
        pal.setColor(m_widget->backgroundRole(), TColorToQColor(color));
        m_widget->setAutoFillBackground(true);
    }
    m_widget->setPalette(pal);
}

void ControlLook::setFontColor(TColor color)
{
    m_fontColor = color;
    QPalette pal = m_widget->palette();
    const QColor c = TColorToQColor(color);
    // The Disabled group is left out, so a disabled control keeps its greyed text.
    for (QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText}) {
        pal.setColor(QPalette::Active, role, c);
        pal.setColor(QPalette::Inactive, role, c);
    }
    m_widget->setPalette(pal);
}

bool ControlLook::tabStop() const
{
    return (m_widget->focusPolicy() & Qt::TabFocus) != 0;
}

// Replaces the whole focus policy, so one set before, such as Qt::NoFocus or Qt::WheelFocus, is
// lost. Qt::StrongFocus includes the TabFocus bit that tabStop() tests.
void ControlLook::setTabStop(bool on)
{
    if (on)
        m_widget->setFocusPolicy(Qt::StrongFocus);
    else
        m_widget->setFocusPolicy(Qt::ClickFocus);
}

// The order matters: the fill goes over the style's face, and the label is drawn after it, or the
// fill would hide the text.
void paintFilledComboBox(QWidget *combo, QStyleOptionComboBox &option, const QColor &fill)
{
    QStylePainter painter(combo);
    painter.setPen(combo->palette().color(QPalette::Text));
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
    painter.fillRect(field.adjusted(-1, -1, 1, 1), fill);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
    // The fill covers the style's own focus mark: the focused box gets a
    // line in the highlight colour around its text.
    if (option.state & QStyle::State_HasFocus) {
        painter.setPen(combo->palette().color(QPalette::Highlight));
        painter.setBrush(Qt::NoBrush);
        // An outline one pixel wide reaches one pixel past the rectangle's width, so this lies on
        // the edge of the fill. For a field at x 10 with width 100, the fill covers 9 to 110 and
        // the right line falls on 110.
        painter.drawRect(field.adjusted(-1, -1, 0, 0));
    }
}

namespace {

// The box shows its text with no echo while hidden: the display text is
// then empty, and nothing is shaped.
class TextLayoutWhenShown : public QObject
{
public:
    // The edit is the parent and so deletes the filter with itself. A box already visible starts
    // in its normal mode and is held at its first hide.
    explicit TextLayoutWhenShown(QLineEdit *edit) : QObject(edit), m_edit(edit)
    {
        if (!edit->isVisible())
            hold();
        edit->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_edit) {
            // m_holding marks an echo mode set by hold(), so showing the box never undoes one the
            // owner chose. The event is passed on in either case.
            if (event->type() == QEvent::Show && m_holding) {
                m_holding = false;
                m_edit->setEchoMode(QLineEdit::Normal);
            } else if (event->type() == QEvent::Hide) {
                hold();
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void hold()
    {
        // An echo mode of the owner's own (a password box) is left alone.
        if (m_holding || m_edit->echoMode() != QLineEdit::Normal)
            return;
        m_holding = true;
        m_edit->setEchoMode(QLineEdit::NoEcho);
    }

    QLineEdit *m_edit; // Not owned: the parent.
    bool m_holding = false;
};

} // namespace

void layOutTextOnlyWhenShown(QLineEdit *edit)
{
    new TextLayoutWhenShown(edit);
}

void showFullTextTip(QWidget *widget, const QHelpEvent *event, const QString &text, int width)
{
    // A text exactly as wide as the box counts as fitting. In the other branch a tip still open
    // from before is taken down.
    if (!text.isEmpty() && widget->fontMetrics().horizontalAdvance(text) > width)
        QToolTip::showText(event->globalPos(), text, widget);
    else
        QToolTip::hideText();
}
