#pragma once

#include <QString>

// The host's start-up of a window: whether there is a screen to show it on,
// and the application-wide settings every window relies on.
namespace HostStartup {

// The one line the host prints, in Chinese and English, when no display
// can be used.
QString noDisplayText();

// Whether a QApplication can be made on the platform Qt will use: any
// platform QT_QPA_PLATFORM names (offscreen, vnc, wayland …) is taken as
// asked, except the X11 one ("xcb", also the default), whose display
// (DISPLAY) is opened and closed again first, so that a missing or
// unreachable X server gives noDisplayText() instead of Qt's abort.
bool displayUsable();

// After the QApplication exists: the application caption "非标证券化投资"
// (of message boxes without a caption of their own), Qt's own Simplified Chinese
// translations and the Chinese locale (file dialogs, the print dialog, the
// calendar, context menus and shortcut names speak Chinese whatever the
// system locale), and the application error reporter for the lower layers.
void setUpApplication();

} // namespace HostStartup
