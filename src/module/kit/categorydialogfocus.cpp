// Where a host error on OK puts the focus: on the control whose label
// names the field the error begins with ("股权代码GQ0001在该账套中已存在").
#include "categorydialog.h"

#include <hostintf/dllinterface.h>
#include <hostintf/msgbox.h>

#include <QLabel>
#include <QLineEdit>

namespace {

// A label's caption without the required mark and the colon.
QString captionOf(const QLabel *label)
{
    QString text = label ? label->text() : QString();
    for (const QChar c : {QChar(u'＊'), QChar(u'*'), QChar(u'：'), QChar(u':')})
        text.remove(c);
    return text.simplified();
}

// The words an error begins with, up to the value it names (the first
// ASCII letter or digit) or its first punctuation.
QString leadOf(const QString &error)
{
    qsizetype end = 0;
    while (end < error.size()) {
        const QChar c = error.at(end);
        if ((c.unicode() < 128 && c.isLetterOrNumber()) || c.isPunct() || c.isSpace())
            break;
        ++end;
    }
    return error.left(end);
}

// Whether every character of part is in whole, in order, from whole's
// first character to its last ("股权代码" in "股权市场代码").
bool spansWithin(const QString &part, const QString &whole)
{
    if (part.size() < 2 || whole.isEmpty() || part.front() != whole.front() || part.back() != whole.back())
        return false;
    qsizetype at = 0;
    for (const QChar c : part) {
        at = whole.indexOf(c, at);
        if (at < 0)
            return false;
        ++at;
    }
    return true;
}

} // namespace

QWidget *TCategoryDialog::ControlNamedBy(const QString &error) const
{
    QList<QWidget *> controls;
    for (const TRecordPair &pair : RecordPairs())
        controls << pair.Control;
    controls << KeyControls();
    // The caption the error begins with, the longest one; else the one
    // label the error's first words span, when only one does.
    QWidget *byPrefix = nullptr;
    qsizetype prefixLength = 0;
    QList<QWidget *> spanned;
    const QString lead = leadOf(error);
    for (QWidget *control : std::as_const(controls)) {
        if (!control || !control->isEnabled() || control->focusPolicy() == Qt::NoFocus)
            continue;
        const QString caption = captionOf(LabelOf(control));
        if (caption.isEmpty())
            continue;
        if (error.startsWith(caption) && caption.size() > prefixLength) {
            byPrefix = control;
            prefixLength = caption.size();
        } else if (spansWithin(lead, caption) && !spanned.contains(control)) {
            spanned << control;
        }
    }
    if (byPrefix)
        return byPrefix;
    return spanned.size() == 1 ? spanned.first() : nullptr;
}

bool TCategoryDialog::CallOrFocus(const QString &Method, const QString &Params, Variant &Result, const QString &Caption,
                                  int Flags)
{
    QString error;
    if (BussinessMethod(Method, Params, Result, error) >= 0)
        return true;
    if (error.isEmpty())
        return false;
    qvMsgBox(error, Caption, Flags);
    if (QWidget *control = ControlNamedBy(error)) {
        control->setFocus(Qt::OtherFocusReason);
        if (auto *edit = qobject_cast<QLineEdit *>(control))
            edit->selectAll();
    }
    return false;
}
