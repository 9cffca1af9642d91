#pragma once

#include <functional>

class QDialog;
class QWidget;

// Modal results, numbered as Delphi numbers them.
enum : int { mrNone = 0, mrOk = 1, mrCancel = 2 };

// Every modal dialog of the module is shown through here. Without a handler
// it runs dialog->exec(); the answer is mrOk when the dialog was accepted,
// mrCancel when it was rejected (Esc, the window's close box, reject()),
// otherwise the value the dialog gave to done().
int ShowModalDialog(QDialog *dialog);

// Where a modal form opens: centred on the main form (the window of its
// parent, else the active window, else the modal window open beneath it),
// else on the screen.
void CentreOnMainForm(QWidget *form);

// The seam for tests: a handler receives the prepared dialog (shown, not
// modal), may type into it and press its buttons, and returns the result
// ShowModalDialog answers. The dialog is hidden again afterwards.
namespace ModalSeam {
using Handler = std::function<int(QDialog *dialog)>;
void setHandler(Handler handler);
void clearHandler();
bool hasHandler();
// The dialog's result() in the modal-result numbering (a rejected dialog
// gives mrCancel, one still open mrNone).
int dialogResult(const QDialog *dialog);

// Installs a handler for its lifetime and restores the previous one.
class ScopedHandler
{
public:
    explicit ScopedHandler(Handler handler);
    ~ScopedHandler();
    ScopedHandler(const ScopedHandler &) = delete;
    ScopedHandler &operator=(const ScopedHandler &) = delete;
    int calls() const;

private:
    Handler m_previous;
    int m_callsAtStart;
};
} // namespace ModalSeam
