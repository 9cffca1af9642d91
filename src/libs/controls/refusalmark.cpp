// The refusal a box shows: red text, the tip under the box, the focus kept.
#include "refusalmark.h"

#include "controlstyle.h"

#include <QApplication>
#include <QFocusEvent>
#include <QMetaObject>
#include <QToolTip>
#include <QWidget>

// Marks a box whose text is refused and puts it back to normal once the text is accepted. A
// non-empty m_words is the whole refusing state: refuse() sets it, clear() empties it, and
// focusLost() acts only while it is set.
void RefusalMark::ShowTip(QWidget *box, const QString &words)
{
    QToolTip::showText(box->mapToGlobal(QPoint(0, box->height())), words, box);
}

void RefusalMark::refuse(const QString &words)
{
    const bool was = refusing();
    m_words = words;
    m_last = words;
    // A repeated refusal changes the words and beeps again, but the palette is already red.
    if (!was) {
        QPalette pal = m_box->palette();
        const QColor red = TColorToQColor(clRed);
        for (QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText}) {
            pal.setColor(QPalette::Active, role, red);
            pal.setColor(QPalette::Inactive, role, red);
        }
        m_box->setPalette(pal);
    }
    QApplication::beep();
    showTip();
}

void RefusalMark::clear()
{
    if (!refusing())
        return;
    // The tooltip is shared by the whole application, so it is hidden only while it shows this
    // mark's words; compare before m_words is emptied.
    if (QToolTip::isVisible() && QToolTip::text() == m_words)
        QToolTip::hideText();
    m_words.clear();
    m_look.setFontColor(m_look.fontColor());
}

void RefusalMark::focusLost(const QFocusEvent *event)
{
    const Qt::FocusReason reason = event->reason();
    if (!refusing()
        || (reason != Qt::MouseFocusReason && reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason))
        return;
    // Not from inside the focus change: the widget taking the focus is not
    // settled yet.
    QWidget *box = m_box;
    // With box as context, Qt drops the queued call if the box is destroyed first. The state is
    // tested again because it may have changed meanwhile.
    QMetaObject::invokeMethod(
        box,
        [this, box] {
            const QWidget *now = QApplication::focusWidget();
            if (!refusing() || now == box || !box->isVisible() || !box->isEnabled()
                || (now && now->window() != box->window()))
                return;
            box->setFocus(Qt::OtherFocusReason);
            showTip();
        },
        Qt::QueuedConnection);
}
