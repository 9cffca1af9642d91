#pragma once

#include <QString>

class QObject;
class QWidget;
class TRepExportExcel;
class TRepPrintAction;

// The print and export actions of a list, as the lists and the navigation
// window make them: "打印" (image 0, hint "打印|打印预览", the title printed
// above the table) and "导出" (image 22, hint "导出|导出到Excel文件", the
// title written as the first row, the file opened after the export). Both
// are owned by owner.
struct TReportActions
{
    TRepPrintAction *print = nullptr;
    TRepExportExcel *exportExcel = nullptr;

    // Points both at a grid (or a widget holding one) under a report title;
    // the export's sheet is named after the title.
    void SetTarget(QWidget *target, const QString &title) const;
};

TReportActions CreateReportActions(QObject *owner, const char *printName, const char *exportName);
