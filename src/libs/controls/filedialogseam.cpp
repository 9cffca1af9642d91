#include "filedialogseam.h"

#include <QFileDialog>
#include <QFileIconProvider>
#include <QList>
#include <QMimeDatabase>

namespace {

// Icons and kinds from the names alone. The default provider reads the
// start of files it cannot tell by name to guess their kind, and a file
// opened and closed in this process drops every lock SQLite holds on it
// (POSIX locks belong to the process, not to the descriptor): a dialog
// showing the folder of the store would leave the store's connection
// unlocked, and another user's process would then checkpoint and delete
// the write-ahead log under it, losing what this one saves after.
class NameOnlyIconProvider : public QFileIconProvider
{
public:
    NameOnlyIconProvider() { setOptions(DontUseCustomDirectoryIcons); }
    QIcon icon(IconType type) const override { return QFileIconProvider::icon(type); }
    QIcon icon(const QFileInfo &info) const override
    {
        return QFileIconProvider::icon(info.isDir() ? Folder : File);
    }
    QString type(const QFileInfo &info) const override
    {
        if (info.isDir())
            return QFileIconProvider::type(info);
        return QMimeDatabase().mimeTypeForFile(info, QMimeDatabase::MatchExtension).comment();
    }
};

// Our own dialog with the provider above: a platform's dialog would read
// the files it lists by its own means.
void prepare(QFileDialog &dialog)
{
    static NameOnlyIconProvider provider;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setIconProvider(&provider);
}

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

// The queued answer of the dialog being asked for, after noting the ask;
// false when nothing is queued and the dialog must be shown.
bool takeAnswer(const QString &caption, const QString &filter, QString &path)
{
    SeamState &s = state();
    ++s.asked;
    s.caption = caption;
    s.filter = filter;
    if (s.queue.isEmpty())
        return false;
    const Answer a = s.queue.takeFirst();
    path = a.cancel ? QString() : a.path;
    return true;
}

QString runDialog(QFileDialog &dialog, const QString &defaultSuffix)
{
    prepare(dialog);
    dialog.setDefaultSuffix(defaultSuffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}
} // namespace

void FileDialogSeam::setNextFileName(const QString &path)
{
    state().queue.append({false, path});
}

void FileDialogSeam::setNextCancel()
{
    state().queue.append({true, QString()});
}

void FileDialogSeam::clear()
{
    state() = SeamState();
}

int FileDialogSeam::asked()
{
    return state().asked;
}

QString FileDialogSeam::lastCaption()
{
    return state().caption;
}

QString FileDialogSeam::lastFilter()
{
    return state().filter;
}

QString FileDialogSeam::qtFilter(const QString &filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const QStringList patterns = parts.at(i + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts);
        filters.append(parts.at(i) + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')'));
    }
    return filters.join(QStringLiteral(";;"));
}

QString FileDialogSeam::getOpenFileName(QWidget *parent, const QString &caption, const QString &filter,
                                        const QString &defaultSuffix)
{
    QString path;
    if (takeAnswer(caption, filter, path))
        return path;
    QFileDialog dialog(parent, caption, QString(), qtFilter(filter));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    return runDialog(dialog, defaultSuffix);
}

QString FileDialogSeam::getSaveFileName(QWidget *parent, const QString &caption, const QString &fileName,
                                        const QString &filter, const QString &defaultSuffix)
{
    QString path;
    if (takeAnswer(caption, filter, path))
        return path;
    QFileDialog dialog(parent, caption, fileName, qtFilter(filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.selectFile(fileName);
    return runDialog(dialog, defaultSuffix);
}
