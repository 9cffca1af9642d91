#pragma once

#include <QString>

class QWidget;

// The open-file dialog of the import. Tests (and scripted runs) queue the
// next answer, a path or a cancel, and read what was asked.
namespace OpenFileSeam {
void setNextFileName(const QString &path);
void setNextCancel();
void clear();                 // forgets queued answers and what was asked
int asked();                  // dialogs asked for since the last clear()
QString lastCaption();
QString lastFilter();         // as given, in the "caption|*.a;*.b" form

// A queued answer when there is one, else a QFileDialog with the filter
// turned into Qt's form ("Excel文件 (*.xls *.xlsx)") and defaultSuffix
// given to names typed without one. "" when cancelled.
QString getOpenFileName(QWidget *parent, const QString &caption, const QString &filter,
                        const QString &defaultSuffix);

// "Excel文件|*.xls;*.xlsx" -> "Excel文件 (*.xls *.xlsx)"; pairs after the
// first become further filters (";;").
QString qtFilter(const QString &filter);
} // namespace OpenFileSeam
