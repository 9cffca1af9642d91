#pragma once

// What the host keeps in its settings file beside the current book: a
// key's value written in place, where the module's window was left and what
// it remembers of its lists.

#include <QString>

class QWidget;

// Sets key=value in [section] of a Windows-style settings file, keeping
// every other line as it was; creates the file, the section or the key when
// missing. Written through a temporary file, so a failure leaves the old one.
bool writeIniValue(const QString &fileName, const QString &section, const QString &key, const QString &value);

// Places the module's window where the user left it ([Window] of the host's
// settings file, one key a user), when that still lies on a screen; else at
// two thirds of the primary screen's available area, centred, but no smaller
// than its own size nor larger than the screen.
void placeModuleWindow(QWidget *window, int userId);
// Keeps the window's place for the user's next start.
bool keepModuleWindowPlace(const QWidget *window, int userId);
// Keeps what the module's window remembers of its lists (its KeptSettings
// property: keys and values of [Lists]); a window without one keeps nothing.
bool keepModuleListSettings(const QWidget *window);
