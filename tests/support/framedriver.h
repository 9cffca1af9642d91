#pragma once

#include "framecommands.h"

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

} // namespace FrameDriver
