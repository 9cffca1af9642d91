/*
 * Funnels exception texts and blob-store failures into one overload, which logs the text before
 * showing the box.
 */
#include "errorreport.h"

#include "msgbox.h"
#include <recordset/psADODB.h>

#include <QtGlobal>

void ReportApplicationError(const QString &text)
{
    qWarning("%s", qPrintable(text));
    qvMsgBox(text, QStringLiteral("错误"), MB_ICONSTOP);
}

void ReportApplicationError(const std::exception &error)
{
    const QString what = QString::fromUtf8(error.what());
    // An exception with an empty what() still produces a readable message.
    ReportApplicationError(what.isEmpty() ? QStringLiteral("发生未知错误") : what);
}

void InstallApplicationErrorReporter()
{
    SetBlobStoreErrorHandler([](const QString &text) { ReportApplicationError(text); });
}
