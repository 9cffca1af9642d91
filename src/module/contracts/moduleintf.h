#pragma once

// What the host knows of the module window: the interface it queries with
// qobject_cast and the message it posts. Header only, Qt only: the host
// includes it without linking the module.

#include <QEvent>
#include <QtPlugin>

class QWidget;

// The module window's host-facing interface.
class IModuleWindow
{
public:
    virtual ~IModuleWindow() = default;
    // The left navigation panel ("导航栏"); owned by the window.
    virtual QWidget *GetNavigationPanel() = 0;
    // Builds the category tree and selects the first category.
    virtual void InitializeTree() = 0;
};

#define IModuleWindow_iid "{49ABFB68-728E-467A-95FF-FA0C042DD4B4}"
Q_DECLARE_INTERFACE(IModuleWindow, IModuleWindow_iid)

// The host's window message 1594 (WM_USER + 570). With the parameter
// WSSGQ_FUNDID_CHANGED the window selects the book the host's settings file
// names (SysInfo/FundID); other parameters are ignored.
enum : int { WM_WSSGQ_BOOKCHANGED = 1594, WSSGQ_FUNDID_CHANGED = 9999 };

class TWssgqMessageEvent : public QEvent
{
public:
    explicit TWssgqMessageEvent(qintptr wParam) : QEvent(eventType()), m_wParam(wParam) {}
    static QEvent::Type eventType() { return QEvent::Type(int(QEvent::User) + int(WM_WSSGQ_BOOKCHANGED)); }
    qintptr WParam() const { return m_wParam; }

private:
    qintptr m_wParam;
};
