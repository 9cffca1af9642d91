/*
 * Answers message boxes for the whole process from one mutex-guarded state. A qvMsgBox call first
 * takes a queued test answer, else records and returns OK while recording is on, else calls the
 * installed presenter, else writes the text to standard error. The setters and readers lock the
 * same mutex, which is not recursive, so none of them may be called while it is held.
 */
#include "msgbox.h"

#include <QList>
#include <QMutex>
#include <QMutexLocker>

#include <cstdio>

namespace {

struct MsgBoxState
{
    QMutex mutex;
    MsgBoxPresenter presenter;
    QList<int> answers;   // queued by tests, first answers first
    bool recording = false;
    QList<MsgBoxSeam::Shown> shown;
    QString applicationCaption;
};

MsgBoxState &state()
{
    static MsgBoxState s;
    return s;
}

} // namespace

int qvMsgBox(const QString &text, const QString &caption, int flags)
{
    MsgBoxPresenter presenter;
    {
        MsgBoxState &s = state();
        QMutexLocker lock(&s.mutex);
        // A queued answer is recorded as shown even with recording off. The caption is kept as
        // passed, so an empty one stays empty in the record.
        const bool queued = !s.answers.isEmpty();
        if (queued || s.recording) {
            s.shown.append({text, caption, flags});
            return queued ? s.answers.takeFirst() : int(IDOK);
        }
        // Copied so that a presenter set meanwhile by another thread cannot destroy the function
        // while it runs.
        presenter = s.presenter;
    }
    // Drawn outside the lock: a modal box runs an event loop that may show
    // further boxes.
    if (presenter)
        return presenter(text, caption, flags);
    // ApplicationCaption locks the mutex itself, so this must stay below the locked block. For
    // flags 289 (256 + 32 + 1) the low four bits are 1, MB_OKCANCEL, and the result is IDCANCEL.
    const QString title = caption.isEmpty() ? ApplicationCaption() : caption;
    const QByteArray line = (title + QLatin1String(": ") + text + QLatin1Char('\n')).toUtf8();
    std::fputs(line.constData(), stderr);
    std::fflush(stderr);
    // Nobody saw the box: a question is not taken as confirmed.
    return (flags & 0xF) == MB_OKCANCEL ? int(IDCANCEL) : int(IDOK);
}

int qvMsgBox(void *ownerHandle, const QString &text, const QString &caption, int flags)
{
    Q_UNUSED(ownerHandle);
    return qvMsgBox(text, caption, flags);
}

void SetApplicationCaption(const QString &caption)
{
    MsgBoxState &s = state();
    QMutexLocker lock(&s.mutex);
    s.applicationCaption = caption;
}

QString ApplicationCaption()
{
    MsgBoxState &s = state();
    QMutexLocker lock(&s.mutex);
    return s.applicationCaption;
}

void SetMsgBoxPresenter(MsgBoxPresenter presenter)
{
    MsgBoxState &s = state();
    QMutexLocker lock(&s.mutex);
    s.presenter = std::move(presenter);
}

namespace MsgBoxSeam {

void setNextAnswer(int button)
{
    MsgBoxState &s = state();
    QMutexLocker lock(&s.mutex);
    s.answers.append(button);
}

void clearAnswers()
{
    MsgBoxState &s = state();
    QMutexLocker lock(&s.mutex);
    s.answers.clear();
}

void setRecording(bool on)
{
    MsgBoxState &s = state();
    QMutexLocker lock(&s.mutex);
    s.recording = on;
}

QList<Shown> shown()
{
    MsgBoxState &s = state();
    QMutexLocker lock(&s.mutex);
    return s.shown;
}

Shown last()
{
    MsgBoxState &s = state();
    QMutexLocker lock(&s.mutex);
    // QList::last needs an element, so an empty record gives a default Shown with flags 0.
    return s.shown.isEmpty() ? Shown() : s.shown.last();
}

void clearShown()
{
    MsgBoxState &s = state();
    QMutexLocker lock(&s.mutex);
    s.shown.clear();
}

} // namespace MsgBoxSeam
