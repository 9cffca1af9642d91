/*
 * Shows one shared wait window while the application is busy and plays an animation beside its
 * messages. ShowWait, SetWaitProgress and HideWait work on a single static state, which holds the
 * window, the windows it disabled and the one to activate afterwards. ShowWait builds the window
 * on its first call and only adds lines on later ones; HideWait undoes all of that. The animation
 * gets its pictures from a small AVI reader that walks the chunks of the file and decodes the
 * frames into images; when that yields no frames, a spinner is painted with the same timer and
 * step counter. Everything here uses widgets, so it belongs to the GUI thread.
 */
#include "qvWaitForm.h"

#include <values/textutil.h>

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {
constexpr int kClientWidth = 446;
constexpr int kClientHeight = 80;
constexpr int kLineHeight = 16;
constexpr int kMaxLines = 3;
constexpr int kSpinnerSpokes = 12;

// The unit state: one wait window for the whole module.
struct WaitState
{
    // Guarded pointers: a window destroyed while the wait window is up reads as null here instead
    // of dangling.
    QPointer<TWaitForm> window;
    QPointer<QWidget> previousActive;
    // Holds only windows that ShowWait itself disabled, so a window that was already disabled
    // stays so after HideWait.
    QList<QPointer<QWidget>> disabledWindows;

    // Module unload with the window still up: free it, give nothing back.
    ~WaitState()
    {
        // A widget cannot be destroyed properly once the application object is gone, and this
        // static may outlive it.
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

// A small reader of the clips the animation control plays: RIFF "AVI ",
// the first video stream's BITMAPINFOHEADER, its "##db" / "##dc" frames.
namespace avi {
// A clip beyond any of these limits is rejected as a whole. They also bound the arithmetic: the
// largest picture, 2048 x 2048 at 4 bytes a pixel, takes 16 MiB, well inside the integer types
// used.
constexpr qint64 kMaxFileSize = 32 * 1024 * 1024;
constexpr int kMaxSide = 2048;
constexpr int kMaxFrames = 4096;
constexpr int kMaxDepth = 8;

// Little-endian read, byte by byte, so neither alignment nor the host's byte order matters. The
// caller must have checked that four bytes exist at this offset.
quint32 u32(const QByteArray &d, qsizetype at)
{
    const auto *p = reinterpret_cast<const uchar *>(d.constData() + at);
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

quint16 u16(const QByteArray &d, qsizetype at)
{
    const auto *p = reinterpret_cast<const uchar *>(d.constData() + at);
    return quint16(p[0] | p[1] << 8);
}

// Describes the pictures of the video stream. The palette is filled only for 8 bits a pixel.
struct Format
{
    int width = 0;
    int height = 0;
    bool bottomUp = true;
    int bpp = 0;
    quint32 compression = 0;   // 0 uncompressed, 1 RLE8
    QList<QRgb> palette;
};

// A palette may hold fewer than 256 colours; an index past its end is drawn black.
QRgb paletteColour(const Format &f, uchar index)
{
    return index < f.palette.size() ? f.palette.at(index) : qRgb(0, 0, 0);
}

// Reads the header and palette from the "strf" chunk at the given offset. False means the clip
// cannot be played; f may then be partly filled.
bool readFormat(const QByteArray &d, qsizetype at, quint32 size, Format &f)
{
    // The header states its own length, which must fit in the chunk; the palette size below relies
    // on this, as size - headerSize is unsigned.
    if (size < 40 || u32(d, at) < 40 || u32(d, at) > size)
        return false;
    const quint32 headerSize = u32(d, at);
    // Both sides are signed: a negative height marks rows stored top first, a positive one bottom
    // first.
    f.width = int(qint32(u32(d, at + 4)));
    const int height = int(qint32(u32(d, at + 8)));
    f.bpp = u16(d, at + 14);
    f.compression = u32(d, at + 16);
    f.bottomUp = height > 0;
    f.height = height < 0 ? -height : height;
    if (f.width < 1 || f.width > kMaxSide || f.height < 1 || f.height > kMaxSide)
        return false;
    const bool plain = f.compression == 0 && (f.bpp == 8 || f.bpp == 16 || f.bpp == 24 || f.bpp == 32);
    // Only bottom-up RLE8 is accepted, because decodeRle8 counts its rows from the bottom.
    const bool rle8 = f.compression == 1 && f.bpp == 8 && f.bottomUp;
    if (!plain && !rle8)
        return false;
    if (f.bpp == 8) {
        quint32 colours = u32(d, at + 32);
        // Zero stands for the full 256 colours. The count is then cut to what the chunk holds: a
        // 1064-byte chunk with a 40-byte header has room for (1064 - 40) / 4 = 256 entries.
        if (colours == 0 || colours > 256)
            colours = 256;
        colours = qMin(colours, (size - headerSize) / 4);
        for (quint32 i = 0; i < colours; ++i) {
            // An entry is four bytes: blue, green, red and one unused.
            const qsizetype p = at + headerSize + 4 * i;
            f.palette.append(qRgb(uchar(d[p + 2]), uchar(d[p + 1]), uchar(d[p])));
        }
    }
    return true;
}

bool decodePlain(const Format &f, const QByteArray &d, qsizetype at, quint32 size, QImage &frame)
{
    // Rows are padded to a multiple of 4 bytes: 10 pixels at 24 bits need 30 bytes, and (240 + 31)
    // / 32 * 4 gives 32.
    const qsizetype stride = ((qsizetype(f.width) * f.bpp + 31) / 32) * 4;
    if (qsizetype(size) < stride * f.height)
        return false;
    frame = QImage(f.width, f.height, QImage::Format_RGB32);
    for (int y = 0; y < f.height; ++y) {
        // Image row y counts from the top; in a bottom-up picture 45 rows high, row 0 is therefore
        // read from stored row 44.
        const auto *p = reinterpret_cast<const uchar *>(d.constData() + at + (f.bottomUp ? f.height - 1 - y : y) * stride);
        auto *out = reinterpret_cast<QRgb *>(frame.scanLine(y));
        for (int x = 0; x < f.width; ++x) {
            switch (f.bpp) {
            case 8: out[x] = paletteColour(f, p[x]); break;
            case 16: {
                const int v = p[2 * x] | p[2 * x + 1] << 8;   // RGB 5-5-5
                // Stretches 5 bits to 8 so that 31 becomes exactly 255; 16 becomes 131.
                out[x] = qRgb(((v >> 10) & 31) * 255 / 31, ((v >> 5) & 31) * 255 / 31, (v & 31) * 255 / 31);
                break;
            }
            case 24: out[x] = qRgb(p[3 * x + 2], p[3 * x + 1], p[3 * x]); break;
            default: out[x] = qRgb(p[4 * x + 2], p[4 * x + 1], p[4 * x]); break;
            }
        }
    }
    return true;
}

// RLE8 frames draw over the previous one; indices holds the picture top row first.
bool decodeRle8(const Format &f, const QByteArray &d, qsizetype at, quint32 size, QByteArray &indices, QImage &frame)
{
    const auto *p = reinterpret_cast<const uchar *>(d.constData() + at);
    const qsizetype end = size;
    qsizetype i = 0;
    int x = 0;
    int row = 0;   // from the bottom
    // A pixel outside the picture is dropped but still advances x, so bad run lengths cannot write
    // past indices.
    auto put = [&](uchar v) {
        if (x < f.width && row < f.height)
            indices[qsizetype(f.height - 1 - row) * f.width + x] = char(v);
        ++x;
    };
    // Data that ends without an end-of-picture code is accepted; what was drawn so far becomes the
    // frame.
    while (i + 1 < end) {
        const uchar count = p[i];
        const uchar value = p[i + 1];
        i += 2;
        // A non-zero count is a run: the bytes 5, 7 draw five pixels of colour 7. A zero count
        // makes the second byte a code.
        if (count > 0) {
            for (int k = 0; k < count; ++k)
                put(value);
            continue;
        }
        // Code 0 ends the row, 1 ends the picture, 2 skips right and up by the next two bytes, and
        // a larger value announces that many literal pixels.
        if (value == 0) {
            x = 0;
            ++row;
        } else if (value == 1) {
            break;
        } else if (value == 2) {
            if (i + 1 >= end)
                return false;
            x += p[i];
            row += p[i + 1];
            i += 2;
        } else {
            if (i + value > end)
                return false;
            for (int k = 0; k < value; ++k)
                put(p[i + k]);
            // Literal pixels are padded to an even length: 3 of them occupy 4 bytes.
            i += value + (value & 1);
        }
    }
    // The image is built from all of indices, so pixels this frame skipped keep their colour from
    // the frame before.
    frame = QImage(f.width, f.height, QImage::Format_RGB32);
    for (int y = 0; y < f.height; ++y) {
        auto *out = reinterpret_cast<QRgb *>(frame.scanLine(y));
        for (int px = 0; px < f.width; ++px)
            out[px] = paletteColour(f, uchar(indices[qsizetype(y) * f.width + px]));
    }
    return true;
}
} // namespace avi

// Fails as a whole: one damaged chunk or undecodable frame gives an empty list, never the frames
// before it. frameMs is written only on success.
QList<QImage> TAnimate::ReadClip(const QString &fileName, int *frameMs)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly) || file.size() < 12 || file.size() > avi::kMaxFileSize)
        return {};
    const QByteArray d = file.readAll();
    if (!d.startsWith("RIFF") || d.mid(8, 4) != "AVI ")
        return {};

    avi::Format format;
    bool haveFormat = false;
    int streams = 0;
    int videoStream = -1;
    bool currentIsVideo = false;
    quint32 usPerFrame = 0;
    QByteArray frameIds[2];
    QByteArray indices;
    QList<QImage> frames;

    // Walks the chunks between pos and end and calls itself for lists. It relies on file order:
    // "strh" announces the stream, the next "strf" describes it, and frames count only once a
    // format is known.
    std::function<bool(qsizetype, qsizetype, int)> walk = [&](qsizetype pos, qsizetype end, int depth) {
        if (depth > avi::kMaxDepth)
            return false;
        while (pos + 8 <= end) {
            const QByteArray id = d.mid(pos, 4);
            const quint32 size = avi::u32(d, pos + 4);
            const qsizetype body = pos + 8;
            // Each chunk must lie inside its parent, so the decoders never read past the end of d.
            if (qsizetype(size) > end - body)
                return false;
            if (id == "LIST") {
                // The first four bytes of a list are its type, which is skipped.
                if (size < 4 || !walk(body + 4, body + size, depth + 1))
                    return false;
            } else if (id == "avih" && size >= 4) {
                usPerFrame = avi::u32(d, body);
            } else if (id == "strh" && size >= 4) {
                // Only the first video stream is played; a later one leaves currentIsVideo false,
                // so its format is ignored.
                currentIsVideo = d.mid(body, 4) == "vids" && videoStream < 0;
                if (currentIsVideo) {
                    videoStream = streams;
                    // Frame chunks carry the stream's number in two digits. If audio comes first
                    // and video second, the frames are named "01db" or "01dc".
                    const QByteArray number = QByteArray::number(streams).rightJustified(2, '0');
                    frameIds[0] = number + "db";
                    frameIds[1] = number + "dc";
                }
                ++streams;
            } else if (id == "strf" && currentIsVideo && !haveFormat) {
                if (!avi::readFormat(d, body, size, format))
                    return false;
                haveFormat = true;
                // RLE8 frames draw over this picture, so it lives across frames and starts with
                // colour 0 everywhere.
                indices = QByteArray(qsizetype(format.width) * format.height, '\0');
            } else if (haveFormat && (id == frameIds[0] || id == frameIds[1])) {
                QImage frame;
                if (size == 0 && !frames.isEmpty())
                    frame = frames.last();   // a dropped frame repeats the previous one
                else if (format.compression == 1 ? !avi::decodeRle8(format, d, body, size, indices, frame)
                                                 : !avi::decodePlain(format, d, body, size, frame))
                    return false;
                if (frames.size() >= avi::kMaxFrames)
                    return false;
                frames.append(frame);
            }
            // Chunks start at even offsets; an odd size is followed by one padding byte.
            pos = body + size + (size & 1);
        }
        return true;
    };
    // Starts after the 12 bytes of "RIFF", size and "AVI ", and stops at the stated size or the
    // end of the file, whichever comes first.
    if (!walk(12, qMin<qsizetype>(d.size(), 8 + qsizetype(avi::u32(d, 4))), 0) || frames.isEmpty())
        return {};
    // Microseconds to milliseconds, kept within 20 to 1000: 66667 gives 66 and 10000 gives 20. A
    // clip without a rate gets 100.
    if (frameMs)
        *frameMs = usPerFrame > 0 ? int(qBound<quint32>(20, usPerFrame / 1000, 1000)) : 100;
    return frames;
}

TAnimate::TAnimate(QWidget *parent)
    : QWidget(parent), m_timer(new QTimer(this))
{
    m_timer->setInterval(80);
    // One tick advances one clip frame or one spoke; at 80 ms the 12 spokes make a full turn in
    // 960 ms.
    connect(m_timer, &QTimer::timeout, this, [this] {
        const int count = m_frames.isEmpty() ? kSpinnerSpokes : int(m_frames.size());
        m_step = (m_step + 1) % count;
        update();
    });
}

// Whether the timer runs is left unchanged, so a control that is active goes straight on with the
// new clip or the spinner.
void TAnimate::SetFileName(const QString &fileName)
{
    m_fileName = fileName;
    int frameMs = 80;
    m_frames = fileName.isEmpty() ? QList<QImage>() : ReadClip(fileName, &frameMs);
    m_step = 0;
    m_timer->setInterval(m_frames.isEmpty() ? 80 : frameMs);
    update();
}

bool TAnimate::Active() const
{
    return m_timer->isActive();
}

void TAnimate::SetActive(bool on)
{
    // Starting a running timer restarts its current interval. The step is kept, so the animation
    // resumes where it stopped.
    if (on)
        m_timer->start();
    else
        m_timer->stop();
}

void TAnimate::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (!m_frames.isEmpty()) {
        // Centred; a clip larger than the control is scaled down to fit.
        const QImage &frame = m_frames.at(m_step % m_frames.size());
        // boundedTo returns the frame's own size only when it fits both ways. In the 48 x 45
        // control a 96 x 96 frame becomes 45 x 45, drawn at x = 1.
        const QSize size = frame.size().boundedTo(this->size()) == frame.size()
                               ? frame.size()
                               : frame.size().scaled(this->size(), Qt::KeepAspectRatio);
        const QRect target(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(target, frame);
        return;
    }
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
        // Ages 0 to 11 give shades 60 to 225; the blue part is capped because 225 + 40 would
        // exceed 255.
        const int shade = 60 + age * 15;
        pen.setColor(QColor(shade, shade, std::min(255, shade + 40)));
        p.setPen(pen);
        // Spoke 0 points up and the rest follow clockwise; the cosine is negated because y grows
        // downwards.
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
    // Hidden explicitly because arrange and ProgressText test isHidden, which gives the right
    // answer even before the window itself is shown.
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

// A text with line breaks counts as several lines, so "a\nb\nc\nd" leaves b, c and d.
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

// Lays out the labels after every text change, centring the rows as one block. Three lines and a
// progress line at 16 pixels need 4 * 16 + 16 = 80, the normal height; at 20 pixels they need 96,
// and the animation moves down by 8.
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
    // The width limit of 446 - 84 = 362 leaves 4 pixels free at the right of a label starting at
    // 80.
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
        // Must be read before the windows are disabled and the new one appears, as both can change
        // the active window.
        s.previousActive = QApplication::activeWindow();
        s.disabledWindows.clear();
        const QWidgetList tops = QApplication::topLevelWidgets();
        for (QWidget *w : tops) {
            if (w->isWindow() && w->isVisible() && w->isEnabled()) {
                w->setEnabled(false);
                s.disabledWindows.append(w);
            }
        }
        // Created after the loop, so it is not among the windows disabled above.
        s.window = new TWaitForm(nullptr);
    }
    TWaitForm *w = s.window;
    w->AddLine(Text);
    w->show();
    // The offscreen platform of a command without a window cannot raise and
    // says so on stderr at every line.
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        w->raise();
    // Paints at once, since the caller is usually about to block the event loop.
    w->repaint();
    w->Animation->SetActive(true);
    // Can run other handlers, even one that calls HideWait, so w must not be used after this.
    QCoreApplication::processEvents();
}

void HideWait()
{
    WaitState &s = state();
    if (!s.window)
        return;
    TWaitForm *w = s.window;
    // Cleared first, so anything that runs during close already finds no wait window.
    s.window = nullptr;
    w->close();
    delete w;
    // Windows are enabled before the former one is activated, so that it can take input again.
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
    // Paints without running the event loop: the count shows even inside a long loop, but the
    // animation does not advance here.
    s.window->repaint();
}
