#pragma once

#include <contracts/framecommands.h>
#include <controls/modalseam.h>
#include <controls/qvcontrols.h>
#include <framework/Base_ListFrame.h>
#include <import/ImportInterfaceFrm.h>

#include <QString>
#include <QWidget>
#include <QtTest>

namespace FrameDriver {

// A category's list frame made through its factory, as the window makes it,
// with a query callback that always answers document.
template <class F>
F *Make(const TFrameFactory &factory, QWidget *owner, int ywlb, int verify, const QString &document)
{
    auto *frame = qobject_cast<F *>(factory(owner, ywlb, verify, [document](QString &xml) {
        xml = document;
        return true;
    }));
    if (!frame)
        QTest::qFail("the factory made no frame of the expected class", __FILE__, __LINE__);
    return frame;
}

// The grid's column titles in order, joined with "|".
inline QString ColumnTitles(const TBaseListFrame *frame)
{
    const DataSetModel *model = frame->DBGridEh1->dataModel();
    QStringList titles;
    for (int c = 0; c < model->columnCount(); ++c)
        titles << model->headerData(c, Qt::Horizontal).toString();
    return titles.join(QLatin1Char('|'));
}

// The lines the frame's import instructions window shows (nothing when it
// shows none); *windows counts the windows shown.
inline QStringList ImportInstructions(IFrameCommands *frame, int *windows = nullptr)
{
    QStringList lines;
    int shown = 0;
    ModalSeam::ScopedHandler seam([&](QDialog *d) {
        ++shown;
        if (auto *window = qobject_cast<TInterfaceFrom *>(d))
            lines = window->RichEdit1->Lines()->lines();
        return int(mrCancel);
    });
    frame->ShowImportInstructions();
    if (windows)
        *windows = shown;
    return lines;
}

} // namespace FrameDriver
