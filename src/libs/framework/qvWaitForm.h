#pragma once

#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QStringList>
#include <QWidget>

class QTimer;

// The animation control of the wait window. Like the platform's animation
// control it plays silent AVI clips whose frames are uncompressed device-
// independent bitmaps (8, 16, 24 or 32 bits a pixel) or RLE8-compressed;
// a clip that is missing, of another kind or damaged is not played and the
// control paints its own busy spinner instead.
class TAnimate : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString FileName READ FileName WRITE SetFileName)
    Q_PROPERTY(bool Active READ Active WRITE SetActive)

public:
    explicit TAnimate(QWidget *parent = nullptr);

    QString FileName() const { return m_fileName; }
    // Reads the clip at once; an unplayable file leaves no frames.
    void SetFileName(const QString &fileName);
    bool Active() const;
    void SetActive(bool on);
    // Whether the clip itself is played (else the spinner shows).
    bool PlaysClip() const { return !m_frames.isEmpty(); }
    int FrameCount() const { return int(m_frames.size()); }
    int CurrentFrame() const { return m_step; }

    // The frames of a playable clip and the time between them; empty when
    // the file cannot be played.
    static QList<QImage> ReadClip(const QString &fileName, int *frameMs = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_fileName;
    QList<QImage> m_frames;
    QTimer *m_timer; // Owned (child).
    int m_step = 0;
};

// The borderless waiting window: an animation and up to three lines of
// text, plus an optional progress line under them.
class TWaitForm : public QWidget
{
    Q_OBJECT

public:
    explicit TWaitForm(QWidget *parent = nullptr);
    ~TWaitForm() override;

    QFrame *Panel;          // Owned (child), fills the window.
    TAnimate *Animation;    // Owned (child of Panel).
    QLabel *MessageLabel;   // Owned (child of Panel).
    QLabel *ProgressLabel;  // Owned (child of Panel); hidden until a progress is set.

    // Appends text as the newest line; more than three lines drop the oldest.
    void AddLine(const QString &text);
    QStringList Lines() const { return m_lines; }
    void SetProgress(int done, int total);
    QString ProgressText() const;
    // Height of one text line in the label (16 pixels unless the font needs more).
    int LineHeight() const;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void arrange();

    QStringList m_lines;
};

// Shows the wait window (creating it and disabling the application's other
// top-level windows when it is not shown yet) and adds text as its newest line.
void ShowWait(const QString &Text);
// Closes and frees the wait window, enables the windows it disabled and
// activates the window that was active before. Nothing without a window.
void HideWait();
// The progress line "已处理 done / total 行" under the messages (total <= 0:
// "已处理 done 行"), repainted at once. Nothing without a window.
void SetWaitProgress(int done, int total);
// The wait window while it shows, else nullptr. Not owned by the caller.
TWaitForm *WaitWindow();
