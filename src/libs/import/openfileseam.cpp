/*
 * Asks for a file to open, or answers from a queue without showing a dialog. Each getOpenFileName
 * call first records what was asked, then takes the oldest queued answer, and falls back to a
 * QFileDialog when the queue is empty. The queue and the records share one static state, which
 * clear() resets as a whole.
 */
#include "openfileseam.h"

#include <QFileDialog>
#include <QList>

namespace {
// Filled by position, as in {false, path}, so the order of the fields matters.
struct Answer
{
    bool cancel = false;
    QString path;
};
struct SeamState
{
    QList<Answer> queue;
    int asked = 0;
    QString caption;
    QString filter;
};
SeamState &state()
{
    static SeamState s;
    return s;
}
} // namespace

void OpenFileSeam::setNextFileName(const QString &path)
{
    state().queue.append({false, path});
}

void OpenFileSeam::setNextCancel()
{
    state().queue.append({true, QString()});
}

void OpenFileSeam::clear()
{
    state() = SeamState();
}

int OpenFileSeam::asked()
{
    return state().asked;
}

QString OpenFileSeam::lastCaption()
{
    return state().caption;
}

QString OpenFileSeam::lastFilter()
{
    return state().filter;
}

QString OpenFileSeam::qtFilter(const QString &filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    // Steps through caption and pattern pairs; a last part without a partner is ignored.
    // "A|*.a;*.b|B|*.c" gives "A (*.a *.b);;B (*.c)".
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const QStringList patterns = parts.at(i + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts);
        filters.append(parts.at(i) + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')'));
    }
    return filters.join(QStringLiteral(";;"));
}

QString OpenFileSeam::getOpenFileName(QWidget *parent, const QString &caption, const QString &filter,
                                      const QString &defaultSuffix)
{
    SeamState &s = state();
    // Counted before the queue is checked, so queued answers and real dialogs both show up in
    // asked().
    ++s.asked;
    s.caption = caption;
    s.filter = filter;
    if (!s.queue.isEmpty()) {
        const Answer a = s.queue.takeFirst();
        // A queued empty path looks the same to the caller as a cancel.
        return a.cancel ? QString() : a.path;
    }
    QFileDialog dialog(parent, caption, QString(), qtFilter(filter));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(defaultSuffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}
