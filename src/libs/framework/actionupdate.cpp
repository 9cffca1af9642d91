#include "actionupdate.h"

#include <hostintf/errorreport.h>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <exception>
#include <vector>

namespace {

// The registry of live actions and the one idle hook. Lives on the GUI thread.
class ActionUpdater : public QObject
{
public:
    static ActionUpdater &instance()
    {
        static ActionUpdater *updater = new ActionUpdater; // Lives as long as the process.
        return *updater;
    }

    void add(TAction *action)
    {
        m_actions.push_back(action);
        ensureHooked();
    }
    void remove(TAction *action)
    {
        for (auto &a : m_actions) {
            if (a == action)
                a = nullptr;
        }
        if (!m_running)
            compact();
    }

    void runAll()
    {
        if (m_running)
            return;
        m_running = true;
        m_clock.restart();
        // Handlers may create or destroy actions: walk by index, removed
        // entries are nulled and compacted afterwards.
        for (size_t i = 0; i < m_actions.size(); ++i) {
            TAction *a = m_actions[i];
            if (a && a->OnUpdate && a->isShown()) {
                try {
                    a->Update();
                } catch (const std::exception &e) {
                    qWarning("action update of %s failed: %s", qPrintable(a->objectName()), e.what());
                }
            }
        }
        m_running = false;
        compact();
    }

private:
    static constexpr int kThrottleMs = 50;

    ActionUpdater()
    {
        m_clock.start();
        m_deferred.setSingleShot(true);
        QObject::connect(&m_deferred, &QTimer::timeout, this, [this] { runAll(); });
    }

    void ensureHooked()
    {
        if (m_dispatcher)
            return;
        QCoreApplication *app = QCoreApplication::instance();
        if (!app)
            return;
        QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance(app->thread());
        if (!dispatcher)
            return;
        m_dispatcher = dispatcher;
        moveToThread(app->thread());
        QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] { idle(); });
    }

    // The loop is about to wait: events were processed. Run at most every
    // kThrottleMs; a skipped run is made up by a timer, so the last state
    // before a long wait is always reflected.
    void idle()
    {
        if (m_running)
            return;
        const qint64 elapsed = m_clock.elapsed();
        if (elapsed >= kThrottleMs) {
            m_deferred.stop();
            runAll();
        } else if (!m_deferred.isActive()) {
            m_deferred.start(int(kThrottleMs - elapsed));
        }
    }

    void compact()
    {
        std::erase(m_actions, nullptr);
    }

    std::vector<TAction *> m_actions; // Not owned; removed by ~TAction.
    QPointer<QAbstractEventDispatcher> m_dispatcher;
    QElapsedTimer m_clock;
    QTimer m_deferred;
    bool m_running = false;
};

} // namespace

TAction::TAction(QObject *parent)
    : QAction(parent)
{
    connect(this, &QAction::triggered, this, &TAction::triggeredByUser);
    ActionUpdater::instance().add(this);
}

TAction::TAction(const QString &caption, QObject *parent)
    : TAction(parent)
{
    setText(caption);
}

TAction::~TAction()
{
    ActionUpdater::instance().remove(this);
}

void TAction::SetHint(const QString &hint)
{
    // "short|long": the short part is the tool tip, the long one the status text.
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    setToolTip(bar < 0 ? hint : hint.left(bar));
    setStatusTip(bar < 0 ? hint : hint.mid(bar + 1));
}

void TAction::SetImageIndex(int index)
{
    m_imageIndex = index;
    setIcon(index >= 0 ? FrameImages::icon(index) : QIcon());
}

bool TAction::Update()
{
    if (!OnUpdate)
        return false;
    OnUpdate(this);
    return true;
}

bool TAction::Execute()
{
    Update();
    if (!isEnabled() || !OnExecute || m_executing)
        return false;
    m_executing = true;
    struct Reset { bool &flag; ~Reset() { flag = false; } } reset{m_executing};
    OnExecute(this);
    return true;
}

void TAction::triggeredByUser()
{
    // Reached from Qt's event delivery: nothing may propagate into it.
    try {
        Execute();
    } catch (const std::exception &e) {
        ReportApplicationError(e);
    }
}

bool TAction::isShown() const
{
    const QList<QObject *> objects = associatedObjects();
    for (QObject *o : objects) {
        if (auto *w = qobject_cast<QWidget *>(o); w && w->isVisible())
            return true;
    }
    return false;
}

void RunActionUpdates()
{
    ActionUpdater::instance().runAll();
}
