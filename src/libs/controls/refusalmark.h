#pragma once

// How a box shows that it refuses what was typed into it: its text in red,
// the reason in a tip under the box, and the focus kept in the box.

#include <QString>

class ControlLook;
class QFocusEvent;
class QWidget;

// A box's refusal of the text it shows. Owned by the box (a member); the box
// tells it what it refuses and when it loses the focus.
class RefusalMark
{
public:
    RefusalMark(QWidget *box, ControlLook &look) : m_box(box), m_look(look) {}

    // Why the text shown is refused; empty while it is not.
    QString words() const { return m_words; }
    bool refusing() const { return !m_words.isEmpty(); }
    // The last refusal, kept after it ended; empty before any.
    QString last() const { return m_last; }

    // The box refuses its text: the text turns red, the words show in the
    // tip under the box, with a beep.
    void refuse(const QString &words);
    // The text is a value again: the box's own colour, the tip gone.
    void clear();
    // The tip again (a Tab or an Enter refused while refusing).
    void showTip() const { ShowTip(m_box, m_words); }
    // While refusing, the focus comes back to the box when the user moved it
    // away (a Tab, a click on another control of the window); a popup,
    // another window and the program's own focus changes keep it.
    void focusLost(const QFocusEvent *event);

    // The tip under a box, saying why a key was refused.
    static void ShowTip(QWidget *box, const QString &words);

private:
    QWidget *m_box;       // Not owned: the box that owns this mark.
    ControlLook &m_look;  // The box's.
    QString m_words;
    QString m_last;
};
