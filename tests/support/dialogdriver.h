#pragma once

// Drivers for the dialog units' entry points (AddRecord, OpenRecord) and the
// commands that open a dialog: the test gets the prepared dialog through the
// modal seam, types into it, presses its buttons and decides the result.

#include <controls/modalseam.h>
#include <controls/qvcontrols.h>
#include <framework/Base_DlgForm.h>

#include <QDialog>
#include <QtTest>

#include <functional>

namespace DialogDriver {

// What a test does with the prepared dialog; answers the modal result.
template <class D>
using Fill = std::function<int(D *)>;

// Clicks OK; the dialog's result in the modal-result numbering (mrNone: it
// stayed open).
inline int pressOK(TBaseDialogForm *dialog)
{
    dialog->BBtnOK->click();
    return ModalSeam::dialogResult(dialog);
}

// Only looks (a QCOMPARE in look may return early) and cancels.
template <class D>
Fill<D> inspect(std::function<void(D *)> look)
{
    return [look](D *dialog) {
        look(dialog);
        return int(mrCancel);
    };
}

// Fills the dialog, then presses OK unless fill closed it; a dialog left
// open is cancelled. The dialog's own result goes to *result.
template <class D>
Fill<D> confirm(std::function<void(D *)> fill, int *result = nullptr)
{
    return [fill, result](D *dialog) {
        if (fill)
            fill(dialog);
        const int r = ModalSeam::dialogResult(dialog) == mrNone ? pressOK(dialog) : ModalSeam::dialogResult(dialog);
        if (result)
            *result = r;
        return r == mrNone ? int(mrCancel) : r;
    };
}

// Runs command with every modal dialog it shows handed to fill; a dialog of
// another class fails the test and is cancelled. Answers command's answer.
template <class D>
bool run(const std::function<bool()> &command, const Fill<D> &fill)
{
    ModalSeam::ScopedHandler seam([&](QDialog *d) {
        D *dialog = qobject_cast<D *>(d);
        if (!dialog) {
            QTest::qFail("the dialog shown is not of the expected class", __FILE__, __LINE__);
            return int(mrCancel);
        }
        return fill(dialog);
    });
    return command();
}

} // namespace DialogDriver
