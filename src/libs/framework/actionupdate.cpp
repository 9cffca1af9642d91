#include "actionupdate.h"

#include "errorreport.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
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

namespace FrameImages {

namespace {

enum class Glyph { Plus, Pencil, Cross, Undo, Check, UnCheck, Refresh, Close, Eye, Magnifier, Printer, Sheet, Import, Copy };

struct ImageDef
{
    int index;
    Glyph glyph;
    QRgb colour;
};

// The images the frames and the navigation window use.
constexpr ImageDef kImages[] = {
    {0, Glyph::Printer, 0x4a5a70}, {2, Glyph::Plus, 0x2e8b3a},    {3, Glyph::Pencil, 0x2f6db5},
    {4, Glyph::Cross, 0xc0392b},   {6, Glyph::Undo, 0x8e6b1f},    {11, Glyph::Refresh, 0x2f8f8f},
    {12, Glyph::Close, 0x7a2020},  {17, Glyph::Import, 0x6b4fa0}, {18, Glyph::Copy, 0x3c6e9f},
    {19, Glyph::Eye, 0x2f6db5},    {21, Glyph::Magnifier, 0x444444}, {22, Glyph::Sheet, 0x1e7a3c},
    {25, Glyph::Check, 0x2e8b3a},  {29, Glyph::UnCheck, 0xc0392b},
};

QPixmap draw(const ImageDef &def)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor c = QColor::fromRgb(def.colour);
    QPen pen(c, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    switch (def.glyph) {
    case Glyph::Plus:
        p.drawLine(8, 2, 8, 14);
        p.drawLine(2, 8, 14, 8);
        break;
    case Glyph::Pencil:
        p.drawLine(3, 13, 13, 3);
        p.drawLine(3, 13, 6, 13);
        break;
    case Glyph::Cross:
        p.drawLine(3, 3, 13, 13);
        p.drawLine(13, 3, 3, 13);
        break;
    case Glyph::Undo:
        p.drawArc(QRectF(3, 4, 10, 9), 90 * 16, -270 * 16);
        p.drawLine(8, 4, 5, 2);
        p.drawLine(8, 4, 5, 7);
        break;
    case Glyph::Check:
        p.drawLine(2, 8, 6, 12);
        p.drawLine(6, 12, 14, 3);
        break;
    case Glyph::UnCheck:
        p.drawLine(2, 8, 6, 12);
        p.drawLine(6, 12, 14, 3);
        p.setPen(QPen(QColor(0x80, 0x80, 0x80), 1.5));
        p.drawLine(9, 9, 14, 14);
        p.drawLine(14, 9, 9, 14);
        break;
    case Glyph::Refresh:
        p.drawArc(QRectF(2.5, 2.5, 11, 11), 30 * 16, 300 * 16);
        p.drawLine(13, 3, 13, 7);
        p.drawLine(13, 7, 9, 7);
        break;
    case Glyph::Close:
        p.drawRect(QRectF(2.5, 2.5, 11, 11));
        p.drawLine(5, 5, 11, 11);
        p.drawLine(11, 5, 5, 11);
        break;
    case Glyph::Eye:
        p.drawEllipse(QRectF(2, 5, 12, 6));
        p.setBrush(c);
        p.drawEllipse(QRectF(6.5, 6.5, 3, 3));
        break;
    case Glyph::Magnifier:
        p.drawEllipse(QRectF(2.5, 2.5, 8, 8));
        p.drawLine(10, 10, 14, 14);
        break;
    case Glyph::Printer:
        p.drawRect(QRectF(2.5, 6.5, 11, 5));
        p.drawRect(QRectF(4.5, 2.5, 7, 4));
        p.drawRect(QRectF(4.5, 11.5, 7, 3));
        break;
    case Glyph::Sheet:
        p.drawRect(QRectF(2.5, 2.5, 11, 11));
        p.setPen(QPen(c, 1));
        p.drawLine(3, 6, 13, 6);
        p.drawLine(3, 10, 13, 10);
        p.drawLine(8, 3, 8, 13);
        break;
    case Glyph::Import:
        p.drawLine(8, 2, 8, 11);
        p.drawLine(8, 11, 4, 7);
        p.drawLine(8, 11, 12, 7);
        p.drawLine(2, 14, 14, 14);
        break;
    case Glyph::Copy:
        p.drawRect(QRectF(2.5, 2.5, 8, 8));
        p.drawRect(QRectF(5.5, 5.5, 8, 8));
        break;
    }
    return pm;
}

} // namespace

QIcon icon(int index)
{
    // Pixmaps need the GUI application; none exists in pure core use.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return QIcon();
    static QHash<int, QIcon> cache;
    if (const auto it = cache.constFind(index); it != cache.constEnd())
        return *it;
    for (const ImageDef &def : kImages) {
        if (def.index == index) {
            QIcon result(draw(def));
            cache.insert(index, result);
            return result;
        }
    }
    return QIcon();
}

int count()
{
    return 30;
}

} // namespace FrameImages
