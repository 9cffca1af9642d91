#include "qvWaitForm.h"

#include "textutil.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {
constexpr int kClientWidth = 446;
constexpr int kClientHeight = 80;
constexpr int kLineHeight = 16;
constexpr int kMaxLines = 3;
constexpr int kSpinnerSpokes = 12;

// The unit state: one wait window for the whole module.
struct WaitState
{
    QPointer<TWaitForm> window;
    QPointer<QWidget> previousActive;
    QList<QPointer<QWidget>> disabledWindows;

    // Module unload with the window still up: free it, give nothing back.
    ~WaitState()
    {
        if (window && QCoreApplication::instance())
            delete window.data();
    }
};

WaitState &state()
{
    static WaitState s;
    return s;
}
} // namespace

TAnimate::TAnimate(QWidget *parent)
    : QWidget(parent), m_timer(new QTimer(this))
{
    m_timer->setInterval(80);
    connect(m_timer, &QTimer::timeout, this, [this] {
        m_step = (m_step + 1) % kSpinnerSpokes;
        update();
    });
}

bool TAnimate::Active() const
{
    return m_timer->isActive();
}

void TAnimate::SetActive(bool on)
{
    if (on)
        m_timer->start();
    else
        m_timer->stop();
}

void TAnimate::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(width() / 2.0, height() / 2.0);
    const double outer = std::min(width(), height()) / 2.0 - 2.0;
    const double inner = outer * 0.45;
    QPen pen;
    pen.setWidthF(std::max(2.0, outer / 5.0));
    pen.setCapStyle(Qt::RoundCap);
    for (int i = 0; i < kSpinnerSpokes; ++i) {
        // The spoke at m_step is the darkest; the others fade behind it.
        const int age = (m_step - i + kSpinnerSpokes) % kSpinnerSpokes;
        const int shade = 60 + age * 15;
        pen.setColor(QColor(shade, shade, std::min(255, shade + 40)));
        p.setPen(pen);
        const double a = 2.0 * M_PI * i / kSpinnerSpokes;
        const QPointF dir(std::sin(a), -std::cos(a));
        p.drawLine(centre + dir * inner, centre + dir * outer);
    }
}

TWaitForm::TWaitForm(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("WaitForm"));
    QFont f(QStringLiteral("宋体"));
    f.setPointSize(11);
    f.setBold(true);
    setFont(f);
    setFixedSize(kClientWidth, kClientHeight);

    Panel = new QFrame(this);
    Panel->setObjectName(QStringLiteral("Panel"));
    Panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel->setGeometry(0, 0, kClientWidth, kClientHeight);

    Animation = new TAnimate(Panel);
    Animation->setObjectName(QStringLiteral("Animation"));
    Animation->setGeometry(20, 20, 48, 45);
    Animation->SetFileName(LocalPath() + QStringLiteral("Findfile.avi"));

    MessageLabel = new QLabel(Panel);
    MessageLabel->setObjectName(QStringLiteral("MessageLabel"));
    MessageLabel->move(80, 31);

    ProgressLabel = new QLabel(Panel);
    ProgressLabel->setObjectName(QStringLiteral("ProgressLabel"));
    ProgressLabel->hide();

    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TWaitForm::~TWaitForm() = default;

int TWaitForm::LineHeight() const
{
    // 16 pixels a line as the original form has it; a substitute CJK face
    // with a taller line would otherwise clip the third line.
    return std::max(kLineHeight, MessageLabel->fontMetrics().height());
}

void TWaitForm::AddLine(const QString &text)
{
    m_lines += text.split(QLatin1Char('\n'));
    while (m_lines.size() > kMaxLines)
        m_lines.removeFirst();
    MessageLabel->setText(m_lines.join(QLatin1Char('\n')));
    arrange();
}

void TWaitForm::SetProgress(int done, int total)
{
    ProgressLabel->setText(total > 0 ? QStringLiteral("已处理 %1 / %2 行").arg(done).arg(total)
                                     : QStringLiteral("已处理 %1 行").arg(done));
    ProgressLabel->show();
    arrange();
}

QString TWaitForm::ProgressText() const
{
    return ProgressLabel->isHidden() ? QString() : ProgressLabel->text();
}

void TWaitForm::arrange()
{
    const int lh = LineHeight();
    const int n = int(m_lines.size());
    const int rows = n + (ProgressLabel->isHidden() ? 0 : 1);
    // The window grows only when a taller font and the progress line need it.
    const int panelHeight = std::max(kClientHeight, rows * lh + 16);
    if (panelHeight != height()) {
        setFixedSize(kClientWidth, panelHeight);
        Panel->setGeometry(0, 0, kClientWidth, panelHeight);
        Animation->move(20, 20 + (panelHeight - kClientHeight) / 2);
    }
    const int top = (panelHeight - lh * rows) / 2;
    MessageLabel->adjustSize();
    MessageLabel->setGeometry(80, top, std::min(MessageLabel->width(), kClientWidth - 84), lh * n);
    if (!ProgressLabel->isHidden()) {
        ProgressLabel->adjustSize();
        ProgressLabel->setGeometry(80, top + lh * n, std::min(ProgressLabel->width(), kClientWidth - 84), lh);
    }
}

void TWaitForm::closeEvent(QCloseEvent *event)
{
    Animation->SetActive(false);
    QWidget::closeEvent(event);
}

TWaitForm *WaitWindow()
{
    return state().window.data();
}

void ShowWait(const QString &Text)
{
    WaitState &s = state();
    if (!s.window) {
        s.previousActive = QApplication::activeWindow();
        s.disabledWindows.clear();
        const QWidgetList tops = QApplication::topLevelWidgets();
        for (QWidget *w : tops) {
            if (w->isWindow() && w->isVisible() && w->isEnabled()) {
                w->setEnabled(false);
                s.disabledWindows.append(w);
            }
        }
        s.window = new TWaitForm(nullptr);
    }
    TWaitForm *w = s.window;
    w->raise();
    w->AddLine(Text);
    w->show();
    w->raise();
    w->repaint();
    w->Animation->SetActive(true);
    QCoreApplication::processEvents();
}

void HideWait()
{
    WaitState &s = state();
    if (!s.window)
        return;
    TWaitForm *w = s.window;
    s.window = nullptr;
    w->close();
    delete w;
    for (const QPointer<QWidget> &d : std::as_const(s.disabledWindows)) {
        if (d)
            d->setEnabled(true);
    }
    if (s.previousActive)
        s.previousActive->activateWindow();
    s.previousActive = nullptr;
    s.disabledWindows.clear();
}

void SetWaitProgress(int done, int total)
{
    WaitState &s = state();
    if (!s.window)
        return;
    s.window->SetProgress(done, total);
    s.window->repaint();
}
