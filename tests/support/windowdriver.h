#pragma once

// The navigation window as the host makes it, over the module's categories.
// Header only: a test that includes it links the module (wssgq_module).

#include <module/wssgqcategories.h>
#include <shell/wssgqwindow.h>

#include <controls/combobook.h>
#include <framework/Base_ListFrame.h>
#include <framework/actionupdate.h>
#include <hostintf/dllinterface.h>

#include <QTreeWidgetItemIterator>

#include <memory>

// The window for a signed-in user, on one category, with one book chosen in
// the filter bar (what the host's message 1594 does with its FundID).
template <class F>
struct WindowSession
{
    std::unique_ptr<TWssgq> window;
    F *frame = nullptr;

    WindowSession(int user, int ywlb, const QString &book = QStringLiteral("1000"))
    {
        SetCurrentUserID(user);
        SetCurrentAccountBook(book);
        window = std::make_unique<TWssgq>(WssgqCategories());
        window->InitializeTree();
        for (QTreeWidgetItemIterator it(window->TreeView1); *it; ++it) {
            if (static_cast<TYwlbNode *>(*it)->Ywlb == ywlb)
                window->TreeView1->setCurrentItem(*it);
        }
        frame = qobject_cast<F *>(window->CurrentFrame());
        window->ActiveBookSelector->SelectCodes(book);
    }

    // Makes the row of a market code current; its view row, -1 when absent.
    int locate(const QString &code) const
    {
        if (!frame->DataSet()->Locate(QStringLiteral("VC_ZQDM"), Variant(code), true))
            return -1;
        return frame->DataSet()->RecNo() - 1;
    }
    // The action's enable rule, run now.
    bool enabled(TAction *action) const
    {
        action->Update();
        return action->isEnabled();
    }
};
