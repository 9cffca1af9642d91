/*
 * Builds the print and export actions that lists share and later points both at one grid.
 * CreateReportActions makes and dresses them, and SetTarget must follow to give them a widget and
 * title.
 */
#include "reportactions.h"

#include "actionupdate.h"
#include <controls/repexport.h>

namespace {

void dress(QAction *action, const char *name, const QString &caption, const QString &status, int image)
{
    action->setObjectName(QString::fromLatin1(name));
    action->setText(caption);
    action->setToolTip(caption);
    action->setStatusTip(status);
    action->setIcon(FrameImages::icon(image));
    // An icon does not tell its index, so the index is kept as a property.
    action->setProperty("ImageIndex", image);
}

} // namespace

TReportActions CreateReportActions(QObject *owner, const char *printName, const char *exportName)
{
    TReportActions actions;
    actions.print = new TRepPrintAction(owner);
    dress(actions.print, printName, QStringLiteral("打印"), QStringLiteral("打印预览"), 0);
    actions.print->SetShowTitle(true);

    actions.exportExcel = new TRepExportExcel(owner);
    dress(actions.exportExcel, exportName, QStringLiteral("导出"), QStringLiteral("导出到Excel文件"), 22);
    actions.exportExcel->SetShowTitle(true);
    actions.exportExcel->SetOpenAfterExport(true);
    return actions;
}

// Const because it changes the two actions, not the pointers; both must be set.
void TReportActions::SetTarget(QWidget *target, const QString &title) const
{
    print->SetTarget(target);
    print->SetTitle(title);
    exportExcel->SetTarget(target);
    exportExcel->SetTitle(title);
    exportExcel->SetSheetName(title);
}
