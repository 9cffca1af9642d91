#pragma once

#include <QString>

class QMessageBox;
class QWidget;

// The widget presenter of qvMsgBox (hostintf/msgbox.h): installs it with
// SetMsgBoxPresenter. The application and the GUI tests call it once at
// start-up.
void InstallWidgetMsgBox();

// The box the presenter shows, not yet executed; the caller owns it.
// Flags (Windows numbering): buttons 0 OK, 1 OK and Cancel ("确定"/"取消"),
// 4 Yes and No ("是"/"否"); icon 16 stop (critical), 32 question,
// 48 warning, 64 information; 256 makes the second button the default.
// An empty caption shows the application's caption (ApplicationCaption,
// msgbox.h), or else its display name.
QMessageBox *buildMessageBox(const QString &text, const QString &caption, int flags, QWidget *parent = nullptr);

// The pressed button's number for a box built by buildMessageBox after it
// ran: 1 OK, 2 Cancel, 6 Yes, 7 No; Esc gives Cancel (No for Yes/No, OK
// for a lone OK).
int messageBoxResult(const QMessageBox *box);
