#pragma once

#include "frameimages.h"

#include <QAction>
#include <QIcon>
#include <QKeySequence>
#include <QString>

#include <functional>

// An action with an idle-time update handler. While any widget the action
// is added to is visible, OnUpdate runs from the application-wide idle hook
// (when the event loop is about to wait), so enable rules follow the state.
class TAction : public QAction
{
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(QString Hint READ Hint WRITE SetHint)
    Q_PROPERTY(int ImageIndex READ ImageIndex WRITE SetImageIndex)
    Q_PROPERTY(bool Enabled READ isEnabled WRITE setEnabled)
    Q_PROPERTY(bool Visible READ isVisible WRITE setVisible)
public:
    using TActionEvent = std::function<void(TAction *)>;

    explicit TAction(QObject *parent = nullptr);
    TAction(const QString &caption, QObject *parent);
    ~TAction() override;

    TActionEvent OnUpdate;
    TActionEvent OnExecute;

    bool HasExecuteHandler() const { return bool(OnExecute); }

    QString Caption() const { return text(); }
    void SetCaption(const QString &caption) { setText(caption); }
    QString Hint() const { return toolTip(); }
    void SetHint(const QString &hint);
    int ImageIndex() const { return m_imageIndex; }
    // Also sets the icon from FrameImages (none for -1).
    void SetImageIndex(int index);
    QKeySequence ShortCut() const { return shortcut(); }
    void SetShortCut(const QKeySequence &key) { setShortcut(key); }
    bool Enabled() const { return isEnabled(); }
    void SetEnabled(bool on) { setEnabled(on); }
    bool Visible() const { return isVisible(); }
    void SetVisible(bool on) { setVisible(on); }

    // Runs OnUpdate when assigned; true when it ran.
    bool Update();
    // As the menu, button or shortcut runs it: first the update, then, when
    // the action is enabled, OnExecute. True when OnExecute ran.
    bool Execute();

    // Whether a widget showing the action is visible (idle updates run only then).
    bool isShown() const;

private:
    void triggeredByUser();

    int m_imageIndex = -1;
    bool m_executing = false;
};

// Runs the update handlers of every live TAction that is shown, now.
// The idle hook calls it; tests call it directly.
void RunActionUpdates();
