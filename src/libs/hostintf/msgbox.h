#pragma once

#include <QString>
#include <functional>

// Message-box flags, as Windows numbers them.
enum : int {
    MB_OK = 0,
    MB_OKCANCEL = 1,
    MB_YESNO = 4,
    MB_ICONSTOP = 16,
    MB_ICONQUESTION = 32,
    MB_ICONWARNING = 48,
    MB_ICONINFORMATION = 64,
    MB_DEFBUTTON2 = 256
};
// Pressed buttons.
enum : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

// Shows a message box and returns the pressed button (1 = OK). Flags 289
// is a question with OK and Cancel, Cancel the default.
int qvMsgBox(const QString &text, const QString &caption, int flags);
int qvMsgBox(void *ownerHandle, const QString &text, const QString &caption, int flags);

// The caption of a box shown without one: the application's name as the
// host gives it ("非标证券化投资"); "" until set.
void SetApplicationCaption(const QString &caption);
QString ApplicationCaption();

// Who draws message boxes. The widget layer installs a QMessageBox
// presenter; without one, boxes are written to standard error and answer OK,
// questions (OK and Cancel) Cancel: a command-line run never blocks on a box
// and never takes an unseen question as confirmed.
using MsgBoxPresenter = std::function<int(const QString &text, const QString &caption, int flags)>;
void SetMsgBoxPresenter(MsgBoxPresenter presenter);

// The seam for tests: answers the next boxes without showing them, and
// keeps what was shown.
namespace MsgBoxSeam {
struct Shown
{
    QString text;
    QString caption;
    int flags = 0;
};
void setNextAnswer(int button);        // queued; each box takes one
void clearAnswers();
void setRecording(bool on);            // while on, every box is recorded and none is drawn (answers OK unless queued)
QList<Shown> shown();
Shown last();
void clearShown();
} // namespace MsgBoxSeam
