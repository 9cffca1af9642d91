#include "wssgqcategories.h"
#include <shell/wssgqwindow.h>

#include <controls/controlstyle.h>
#include <controls/widgetmsgbox.h>

#include <QApplication>

#include <algorithm>
#include <mutex>

#define WSSGQ_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// The module's fonts, set up once, before its first control.
void setUpFonts()
{
    static std::once_flag once;
    std::call_once(once, [] { InstallCjkFontSubstitutes(); });
}

// Message boxes as widgets: only for the window. A batch import keeps the
// host's presenter (without one, boxes go to standard error and answer OK),
// so an offscreen run never waits on a box nobody can see.
void setUpMessageBoxes()
{
    static std::once_flag once;
    std::call_once(once, [] { InstallWidgetMsgBox(); });
}

} // namespace

// The module's entry. text and value are the host's and not used. The
// window has no parent (a widget cannot be a child of the application
// object): the host owns it, shows it, builds its tree through
// InitializeTree and deletes it.
WSSGQ_EXPORT QWidget *Wssgq(const char16_t *text, int value, int *result)
{
    Q_UNUSED(text);
    Q_UNUSED(value);
    if (result)
        *result = 0;
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return nullptr;
    setUpFonts();
    setUpMessageBoxes();
    return new TWssgq(WssgqCategories(), nullptr);
}

// One import of a workbook for a category, without dialogs: the summary as
// the import's message box shows it is copied into summary (NUL-terminated,
// cut to summaryCapacity - 1 characters). 0 when the run got through all
// rows, else 1.
WSSGQ_EXPORT int WssgqBatchImport(int ywlb, const char16_t *file, int verify, char16_t *summary, int summaryCapacity)
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()) || !file) {
        if (summary && summaryCapacity > 0)
            summary[0] = u'\0';
        return 1;
    }
    setUpFonts();
    const BatchImportResult outcome = RunBatchImport(WssgqCategories(), ywlb, QString::fromUtf16(file), verify);
    if (summary && summaryCapacity > 0) {
        const qsizetype n = std::min<qsizetype>(outcome.message.size(), summaryCapacity - 1);
        std::copy_n(reinterpret_cast<const char16_t *>(outcome.message.utf16()), n, summary);
        summary[n] = u'\0';
    }
    return outcome.exitCode;
}
