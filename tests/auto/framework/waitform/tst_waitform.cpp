/*
 * Tests the wait window through ShowWait, SetWaitProgress, HideWait and WaitWindow, together with
 * the AVI reader behind its animation. Small clips are built byte by byte so that the expected
 * pixels can be worked out by hand; writeClip puts them in a temporary folder, where
 * TAnimate::ReadClip or the window itself picks them up. The window is state shared between tests:
 * ShowWait creates it or adds a line, and HideWait destroys it, which cleanup repeats so that the
 * next test starts without one.
 */
#include <framework/qvWaitForm.h>

#include <values/textutil.h>

#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Least significant byte first, as RIFF and bitmap headers store numbers, whatever the host's byte
// order: 100000 (0x000186A0) gives A0 86 01 00.
QByteArray le32(quint32 v)
{
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = char((v >> (8 * i)) & 0xFF);
    return b;
}

// The size field counts the body alone, without the 8-byte header or the pad byte that keeps the
// next chunk on an even offset: a 5-byte body states size 5 but takes 6 bytes.
QByteArray chunk(const QByteArray &id, const QByteArray &body)
{
    QByteArray c = id + le32(quint32(body.size())) + body;
    if (body.size() & 1)
        c += '\0';
    return c;
}

// The four-byte type belongs to the list's body, so the stated size includes it.
QByteArray list(const QByteArray &type, const QByteArray &body)
{
    return chunk("LIST", type + body);
}

// A clip as the animation control reads it: 100 ms a frame, one video
// stream (after an audio stream when asked) with the given bitmap header
// fields, palette and frame data.
QByteArray aviClip(int width, int height, int bpp, int compression, const QList<QRgb> &palette,
                   const QList<QByteArray> &frames, bool audioFirst = false)
{
    // The first field is microseconds per frame, which the reader hands back in milliseconds.
    QByteArray avih = le32(100000) + QByteArray(36, '\0');
    // Adds up to 40 bytes, the size stated in the first field. A negative height means rows stored
    // top-down and keeps its bits through quint32: -2 becomes FE FF FF FF.
    QByteArray bih = le32(40) + le32(quint32(width)) + le32(quint32(height)) + QByteArray("\x01\x00", 2)
                     + char(bpp) + '\0' + le32(quint32(compression)) + QByteArray(12, '\0')
                     + le32(quint32(palette.size())) + le32(0);
    // Palette entries are blue, green, red, zero. Starting from a QByteArray makes each + append a
    // byte; char + char would add numbers.
    for (QRgb c : palette)
        bih += QByteArray(1, char(qBlue(c))) + char(qGreen(c)) + char(qRed(c)) + '\0';
    QByteArray streams;
    if (audioFirst)
        streams += list("strl", chunk("strh", "auds" + QByteArray(52, '\0')) + chunk("strf", QByteArray(18, '\0')));
    streams += list("strl", chunk("strh", "vids" + QByteArray(52, '\0')) + chunk("strf", bih));
    // Frame chunks are named after their stream's number, so an audio stream in front moves the
    // video from 00 to 01.
    const QByteArray prefix = audioFirst ? "01" : "00";
    QByteArray movi;
    for (const QByteArray &f : frames)
        movi += chunk(prefix + (compression ? "dc" : "db"), f);
    const QByteArray body = "AVI " + list("hdrl", chunk("avih", avih) + streams) + list("movi", movi);
    return "RIFF" + le32(quint32(body.size())) + body;
}

// The QFile destructor flushes and closes the file on return, so a reader sees all of it. The
// fixed name is the one the window looks for under its local path.
QString writeClip(const QTemporaryDir &dir, const QByteArray &data)
{
    const QString path = dir.filePath(QStringLiteral("Findfile.avi"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(data);
    return path;
}

const QRgb kRed = qRgb(255, 0, 0);
const QRgb kGreen = qRgb(0, 255, 0);
const QRgb kBlue = qRgb(0, 0, 255);

} // namespace

class tst_WaitForm : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void keepsTheNewestThreeLinesOldestOnTop_data();
    void keepsTheNewestThreeLinesOldestOnTop();
    void hideWaitWithoutWindowDoesNothing();
    void blocksOtherWindowsAndGivesTheFocusBack();
    void leavesWindowsDisabledByOthersDisabled();
    void progressLineFollowsTheMessages();
    void readsTheClipsTheAnimationControlPlays_data();
    void readsTheClipsTheAnimationControlPlays();
    void playsTheHostsClipOrTheSpinner();
};

// Qt Test calls this after each test function and data row, even when a failed check returned
// early and left the window open.
void tst_WaitForm::cleanup()
{
    HideWait();
}

void tst_WaitForm::keepsTheNewestThreeLinesOldestOnTop_data()
{
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("one line") << QStringList{"正在打开文件"} << QStringList{"正在打开文件"};
    QTest::newRow("three lines") << QStringList{"一", "二", "三"} << QStringList{"一", "二", "三"};
    QTest::newRow("four lines drop the oldest")
        << QStringList{"一", "二", "三", "四"} << QStringList{"二", "三", "四"};
    QTest::newRow("six lines keep the last three")
        << QStringList{"1", "2", "3", "4", "5", "6"} << QStringList{"4", "5", "6"};
}

void tst_WaitForm::keepsTheNewestThreeLinesOldestOnTop()
{
    QFETCH(QStringList, shown);
    QFETCH(QStringList, expected);

    for (const QString &text : shown)
        ShowWait(text);

    TWaitForm *w = WaitWindow();
    QVERIFY(w);
    QVERIFY(w->isVisible());
    QCOMPARE(w->MessageLabel->text(), expected.join('\n'));
    const int n = int(expected.size());
    const int lh = w->LineHeight();
    QVERIFY(lh >= 16);
    QCOMPARE(w->MessageLabel->height(), lh * n);
    // The block of lines is centred vertically in the panel, so its top moves up as lines are
    // added.
    QCOMPARE(w->MessageLabel->y(), (w->Panel->height() - lh * n) / 2);
    QCOMPARE(w->MessageLabel->x(), 80);
    QCOMPARE(w->Animation->geometry(), QRect(20, 20, 48, 45));
    QVERIFY(w->Animation->Active());
}

void tst_WaitForm::hideWaitWithoutWindowDoesNothing()
{
    QWidget other;
    other.show();
    HideWait();
    QCOMPARE(WaitWindow(), nullptr);
    QVERIFY(other.isEnabled());
}

void tst_WaitForm::blocksOtherWindowsAndGivesTheFocusBack()
{
    QWidget first;
    QPushButton *button = new QPushButton("按钮", &first);
    button->resize(80, 30);
    first.show();
    QWidget second;
    second.show();
    first.activateWindow();
    QApplication::processEvents();
    QCOMPARE(QApplication::activeWindow(), &first);

    ShowWait("正在导入");
    // HideWait deletes the window; the QPointer turns null then, where a plain pointer would
    // dangle.
    QPointer<TWaitForm> w = WaitWindow();
    QVERIFY(w);
    QVERIFY(!first.isEnabled());
    QVERIFY(!second.isEnabled());
    QVERIFY(w->isEnabled());

    QSignalSpy clicks(button, &QPushButton::clicked);
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(clicks.count(), 0);

    // This call finds the windows already disabled. It must not take that for their original
    // state, or HideWait would leave them disabled.
    ShowWait("第二行");
    QVERIFY(!first.isEnabled());

    HideWait();
    QVERIFY(w.isNull());
    QVERIFY(first.isEnabled());
    QVERIFY(second.isEnabled());
    // Activation arrives through events, so they have to be handled before the active window is
    // compared.
    QApplication::processEvents();
    QCOMPARE(QApplication::activeWindow(), &first);

    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(clicks.count(), 1);
}

void tst_WaitForm::leavesWindowsDisabledByOthersDisabled()
{
    QWidget busy;
    busy.setEnabled(false);
    busy.show();
    ShowWait("正在导入");
    HideWait();
    QVERIFY(!busy.isEnabled());
}

void tst_WaitForm::progressLineFollowsTheMessages()
{
    SetWaitProgress(1, 2); // no window: nothing
    QCOMPARE(WaitWindow(), nullptr);

    ShowWait("正在导入");
    ShowWait("第二行");
    TWaitForm *w = WaitWindow();
    QCOMPARE(w->ProgressText(), QString());
    SetWaitProgress(300, 1200);
    QCOMPARE(w->ProgressText(), QStringLiteral("已处理 300 / 1200 行"));
    QCOMPARE(w->ProgressLabel->y(), w->MessageLabel->y() + w->MessageLabel->height());
    QVERIFY(w->ProgressLabel->geometry().bottom() < w->Panel->height());
    // A total of 0 means unknown, and the text then leaves out the "/ total" part.
    SetWaitProgress(600, 0);
    QCOMPARE(w->ProgressText(), QStringLiteral("已处理 600 行"));
    QCOMPARE(w->Lines(), (QStringList{"正在导入", "第二行"}));
}

void tst_WaitForm::readsTheClipsTheAnimationControlPlays_data()
{
    QTest::addColumn<QByteArray>("clip");
    QTest::addColumn<QList<QList<QRgb>>>("frames");   // each frame's pixels, top row first

    const QList<QRgb> palette{kRed, kGreen, kBlue};
    // 2 x 2 pixels; bitmap rows are stored bottom row first, padded to 4 bytes.
    QTest::newRow("24-bit, bottom-up")
        << aviClip(2, 2, 24, 0, {}, {QByteArray("\x00\x00\xFF\x00\xFF\x00\x00\x00", 8)   // bottom: red, green
                                     + QByteArray("\xFF\x00\x00\xFF\xFF\xFF\x00\x00", 8)})  // top: blue, white
        << QList<QList<QRgb>>{{kBlue, qRgb(255, 255, 255), kRed, kGreen}};
    QTest::newRow("8-bit palette, top-down, after an audio stream")
        << aviClip(2, -2, 8, 0, palette, {QByteArray("\x00\x01\x00\x00\x02\x00\x00\x00", 8)}, true)
        << QList<QList<QRgb>>{{kRed, kGreen, kBlue, kRed}};
    // Runs are count, index; 00 00 ends a row and 00 01 the bitmap. In the second frame 00 02 01
    // 01 moves one right and one up from bottom left, then 01 02 draws one blue pixel.
    QTest::newRow("RLE8: a delta frame keeps what it does not draw, an empty frame repeats")
        << aviClip(2, 2, 8, 1, palette,
                   {QByteArray("\x02\x00\x00\x00\x02\x01\x00\x01", 8),      // bottom red red, top green green
                    QByteArray("\x00\x02\x01\x01\x01\x02\x00\x01", 8),      // skip to top right: blue
                    QByteArray()})
        << QList<QList<QRgb>>{{kGreen, kGreen, kRed, kRed}, {kGreen, kBlue, kRed, kRed}, {kGreen, kBlue, kRed, kRed}};
    // Two padded 24-bit rows need 16 bytes and only 10 are there, so no frame is expected.
    QTest::newRow("truncated frame") << aviClip(2, 2, 24, 0, {}, {QByteArray(10, '\0')}) << QList<QList<QRgb>>{};
    QTest::newRow("compression the control cannot play")
        << aviClip(2, 2, 24, 0x47504A4D, {}, {QByteArray(16, '\0')}) << QList<QList<QRgb>>{};
    QTest::newRow("not a clip") << QByteArray("RIFF\x04\x00\x00\x00WAVE", 12) << QList<QList<QRgb>>{};
    // The last 9 bytes are frame data: 7 of 16 remain, while the headers still state the full
    // sizes.
    QByteArray cut = aviClip(2, 2, 24, 0, {}, {QByteArray(16, '\0')});
    cut.chop(9);
    QTest::newRow("file cut short") << cut << QList<QList<QRgb>>{};
}

void tst_WaitForm::readsTheClipsTheAnimationControlPlays()
{
    QFETCH(QByteArray, clip);
    QFETCH(QList<QList<QRgb>>, frames);
    QTemporaryDir dir;
    int frameMs = 0;
    const QList<QImage> read = TAnimate::ReadClip(writeClip(dir, clip), &frameMs);
    // Must come before the loop: frames[i] is only in range when both lists are equally long.
    QCOMPARE(read.size(), frames.size());
    for (qsizetype i = 0; i < read.size(); ++i) {
        QList<QRgb> pixels;
        // Forces alpha to 255, as qRgb does in the expected values, so that only colour counts.
        for (int y = 0; y < read[i].height(); ++y)
            for (int x = 0; x < read[i].width(); ++x)
                pixels << (read[i].pixel(x, y) | 0xFF000000u);
        QCOMPARE(pixels, frames[i]);
    }
    if (!frames.isEmpty())
        QCOMPARE(frameMs, 100);
}

void tst_WaitForm::playsTheHostsClipOrTheSpinner()
{
    QTemporaryDir dir;
    SetLocalPath(dir.path());
    ShowWait("无动画文件");
    QVERIFY(!WaitWindow()->Animation->PlaysClip());
    // Closing the window makes the next ShowWait build a new one, which looks for the clip afresh.
    HideWait();

    writeClip(dir, aviClip(2, 2, 8, 1, {kRed, kGreen}, {QByteArray("\x02\x00\x02\x01\x00\x01", 6), QByteArray("\x02\x01\x00\x01", 4)}));
    ShowWait("正在导入");
    TAnimate *a = WaitWindow()->Animation;
    QVERIFY(a->PlaysClip());
    QCOMPARE(a->FileName(), dir.filePath(QStringLiteral("Findfile.avi")));
    QCOMPARE(a->FrameCount(), 2);
    QVERIFY(a->Active());
    HideWait();
    // The folder is deleted on return, so later windows must not keep pointing at it.
    SetLocalPath(QString());
}

// Supplies main with a QApplication, which the widgets need. The moc output is included below
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(tst_WaitForm)
#include "tst_waitform.moc"
