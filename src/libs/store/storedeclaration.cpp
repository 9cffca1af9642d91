/*
 * Interns texts in a mutex-guarded static set, so equal texts from any thread yield one pointer.
 */
#include "storedeclaration.h"

#include <QByteArray>
#include <QMutex>

#include <set>

const char *declaredText(const QString &text)
{
    static QMutex mutex;
    static std::set<QByteArray> kept; // a node's text never moves
    const QMutexLocker lock(&mutex);
    return kept.insert(text.toUtf8()).first->constData();
}
