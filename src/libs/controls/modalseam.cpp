/*
 * Shows a dialog either through exec() or through an installed handler that plays the user, and
 * brings both outcomes to one result numbering. The handler and the call counter live in
 * function-local statics shared by the whole process. A scoped handler saves and restores the
 * former and reads the latter as a difference.
 */
#include "modalseam.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QScreen>

namespace {
ModalSeam::Handler &handler()
{
    static ModalSeam::Handler h;
    return h;
}
int &callCount()
{
    static int n = 0;
    return n;
}
} // namespace

int ModalSeam::dialogResult(const QDialog *dialog)
{
    if (!dialog)
        return mrNone;
    const int r = dialog->result();
    // QDialog::Rejected is 0, the same number as mrNone, so visibility tells them apart: 0 from an
    // open dialog means no answer yet, from a hidden one cancelled.
    if (r == QDialog::Rejected)
        return dialog->isVisible() ? mrNone : mrCancel;
    return r;
}

int ShowModalDialog(QDialog *dialog)
{
    if (!dialog)
        return mrNone;
    // Calls a copy, so a handler that replaces or clears the installed one does not destroy the
    // function being run.
    if (ModalSeam::Handler h = handler()) {
        ++callCount();
        // Clears the result of an earlier showing, which dialogResult() would otherwise report.
        dialog->setResult(mrNone);
        dialog->show();
        dialog->raise();
        dialog->activateWindow();
        // Let the activation arrive so that the handler finds the dialog
        // focused, as the user would.
        QCoreApplication::processEvents();
        const int r = h(dialog);
        if (dialog->isVisible())
            dialog->hide();
        return r;
    }
    const int r = dialog->exec();
    return r == QDialog::Rejected ? int(mrCancel) : r;
}

void ModalSeam::setHandler(Handler h)
{
    handler() = std::move(h);
}

void ModalSeam::clearHandler()
{
    handler() = nullptr;
}

bool ModalSeam::hasHandler()
{
    return bool(handler());
}

ModalSeam::ScopedHandler::ScopedHandler(Handler h)
    : m_previous(handler()), m_callsAtStart(callCount())
{
    handler() = std::move(h);
}

ModalSeam::ScopedHandler::~ScopedHandler()
{
    handler() = std::move(m_previous);
}

int ModalSeam::ScopedHandler::calls() const
{
    return callCount() - m_callsAtStart;
}

void CentreOnMainForm(QWidget *form)
{
    QWidget *anchor = form->parentWidget() ? form->parentWidget()->window() : QApplication::activeWindow();
    if (!anchor || anchor == form) {
        // Right after a message box closes no window is active yet: a form
        // opened then from a modal window still belongs over that window.
        QWidget *modal = QApplication::activeModalWidget();
        anchor = modal != form ? modal : nullptr;
    }
    QRect area;
    if (anchor && anchor != form)
        area = anchor->frameGeometry();
    else if (QScreen *s = form->screen())
        area = s->availableGeometry();
    // For an area centred on (500, 400) and a 200 x 100 form, whose own centre is (99, 49), the
    // form moves to (401, 351).
    if (area.isValid())
        form->move(area.center() - form->rect().center());
}
