#pragma once

#include <QString>

class QWidget;

// The open and save file dialogs: the import asks which workbook to read,
// the export where to write. Tests (and scripted runs) queue the next
// answers, a path or a cancel, which the next dialog of either kind takes
// without being shown, and read what was asked.
//
// Filters use the "caption|*.a;*.b" form ("Excel文件|*.xls;*.xlsx").
namespace FileDialogSeam {
void setNextFileName(const QString &path);
void setNextCancel();
void clear();                 // forgets queued answers and what was asked
int asked();                  // dialogs asked for since the last clear()
QString lastCaption();
QString lastFilter();         // as given, in the "caption|*.a;*.b" form

// A queued answer when there is one, else a QFileDialog for an existing
// file, with defaultSuffix given to names typed without one. "" when
// cancelled.
QString getOpenFileName(QWidget *parent, const QString &caption, const QString &filter,
                        const QString &defaultSuffix);
// The same for a file to write, the dialog starting on fileName.
QString getSaveFileName(QWidget *parent, const QString &caption, const QString &fileName,
                        const QString &filter, const QString &defaultSuffix);

// "Excel文件|*.xls;*.xlsx" -> "Excel文件 (*.xls *.xlsx)"; pairs after the
// first become further filters (";;").
QString qtFilter(const QString &filter);
} // namespace FileDialogSeam
