#include "hostsettings.h"

#include <values/textutil.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRect>
#include <QSaveFile>
#include <QScreen>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>

#include <algorithm>

// Sets key=value in [section] of a Windows-style settings file, keeping
// every other line as it was; creates the file, the section or the key when
// missing. Written through a temporary file, so a failure leaves the old one.
bool writeIniValue(const QString &fileName, const QString &section, const QString &key, const QString &value)
{
    QStringList lines;
    QFile in(fileName);
    if (in.open(QIODevice::ReadOnly | QIODevice::Text))
        lines = QString::fromUtf8(in.readAll()).split(QLatin1Char('\n'));
    in.close();
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    const QString entry = key + QLatin1Char('=') + value;
    int sectionLine = -1;
    int insertAt = -1;
    bool done = false;
    for (int i = 0; i < lines.size() && !done; ++i) {
        const QString t = lines.at(i).trimmed();
        if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'))) {
            if (sectionLine >= 0)
                break;  // past our section
            if (t.mid(1, t.size() - 2).trimmed().compare(section, Qt::CaseInsensitive) == 0) {
                sectionLine = i;
                insertAt = i + 1;
            }
            continue;
        }
        if (sectionLine < 0)
            continue;
        if (!t.isEmpty() && !t.startsWith(QLatin1Char(';')))
            insertAt = i + 1;
        const qsizetype eq = t.indexOf(QLatin1Char('='));
        if (eq > 0 && t.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0) {
            lines[i] = entry;
            done = true;
        }
    }
    if (!done) {
        if (sectionLine < 0) {
            lines << QLatin1Char('[') + section + QLatin1Char(']') << entry;
        } else {
            lines.insert(insertAt, entry);
        }
    }
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    QSaveFile out(fileName);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    out.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    return out.commit();
}

namespace {

QString placeKey(int userId)
{
    return QStringLiteral("Place%1").arg(userId);
}

// "x,y,width,height"; an empty rectangle when the text is none.
QRect rectOf(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 4)
        return {};
    int v[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        v[i] = parts.at(i).trimmed().toInt(&ok);
        if (!ok)
            return {};
    }
    return {v[0], v[1], v[2], v[3]};
}

} // namespace

void placeModuleWindow(QWidget *window, int userId)
{
    QString text;
    const QRect kept = ReadIniValue(IniFilename(), QStringLiteral("Window"), placeKey(userId), text) ? rectOf(text) : QRect();
    // A place on a screen that is gone (a second monitor unplugged) or too
    // small to be a window is not kept.
    if (kept.width() >= 200 && kept.height() >= 150) {
        for (const QScreen *screen : QGuiApplication::screens()) {
            if (screen->availableGeometry().intersected(kept).width() >= 100
                && screen->availableGeometry().contains(QPoint(kept.center().x(), kept.top() + 10))) {
                window->setGeometry(kept);
                return;
            }
        }
    }
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // Never smaller than the window's own design, never larger than the
    // screen.
    const QRect area = screen->availableGeometry();
    const QSize size(std::min(area.width(), std::max(window->width(), area.width() * 2 / 3)),
                     std::min(area.height(), std::max(window->height(), area.height() * 2 / 3)));
    window->setGeometry(QRect(area.center() - QPoint(size.width() / 2, size.height() / 2), size));
}

bool keepModuleWindowPlace(const QWidget *window, int userId)
{
    const QRect g = window->geometry();
    return writeIniValue(IniFilename(), QStringLiteral("Window"), placeKey(userId),
                         QStringLiteral("%1,%2,%3,%4").arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height()));
}

bool keepModuleListSettings(const QWidget *window)
{
    const QVariantMap settings = window->property("KeptSettings").toMap();
    bool written = true;
    for (auto it = settings.cbegin(); it != settings.cend(); ++it) {
        const QString value = it.value().toString();
        // A line break would end the entry and start another.
        if (value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r')) || it.key().contains(QLatin1Char('=')))
            continue;
        written = writeIniValue(IniFilename(), QStringLiteral("Lists"), it.key(), value) && written;
    }
    return written;
}
