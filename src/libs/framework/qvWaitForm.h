#pragma once

#include <QFrame>
#include <QLabel>
#include <QStringList>
#include <QWidget>

class QTimer;

// The animation control of the wait window. The host's clip (an AVI file)
// needs a multimedia backend to be decoded, which this layer does not link;
// the control therefore always paints its own busy spinner and keeps the
// clip's name only so that a backend can take it over later.
class TAnimate : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString FileName READ FileName WRITE SetFileName)
    Q_PROPERTY(bool Active READ Active WRITE SetActive)

public:
    explicit TAnimate(QWidget *parent = nullptr);

    QString FileName() const { return m_fileName; }
    void SetFileName(const QString &fileName) { m_fileName = fileName; }
    bool Active() const;
    void SetActive(bool on);
    // Whether the clip itself is being played (never, see above).
    bool PlaysClip() const { return false; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_fileName;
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
