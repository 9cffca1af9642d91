#pragma once

#include <QString>

#include <exception>

// The one place an unexpected error ends up, standing in for the host's
// application error handler: it is logged and shown with the stop icon, and
// never passed on to the host or into Qt's event delivery.
void ReportApplicationError(const QString &text);
void ReportApplicationError(const std::exception &error);

// Routes the failures the layers below report through a handler of their
// own (a long binary field that could not be stored) to
// ReportApplicationError. The host calls it once at start-up.
void InstallApplicationErrorReporter();
