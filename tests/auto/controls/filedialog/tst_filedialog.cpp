#include <controls/filedialogseam.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

// The file dialogs list a folder without reading the files in it: a file
// of the store opened and closed in this process would drop every lock
// SQLite holds on it, and another process could then delete the store's
// write-ahead log under this one's connection.
class tst_FileDialog : public QObject
{
    Q_OBJECT

private slots:
    void listingTheStoresFolderKeepsItsLocks_data();
    void listingTheStoresFolderKeepsItsLocks();
};

namespace {

// The POSIX locks this process holds on the file's inode, from /proc/locks.
int locksHeldOn(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray pid = QByteArray::number(qint64(::getpid()));
    const QByteArray inode = ":" + QByteArray::number(qulonglong(st.st_ino));
    int held = 0;
    for (const QByteArray &line : locks.readAll().split('\n')) {
        const QList<QByteArray> f = line.simplified().split(' ');
        // "1: POSIX  ADVISORY  READ 26045 fe:00:5406896 128 128"
        if (f.size() >= 6 && f.at(1) == "POSIX" && f.at(4) == pid && f.at(5).endsWith(inode))
            ++held;
    }
    return held;
}

} // namespace

void tst_FileDialog::listingTheStoresFolderKeepsItsLocks_data()
{
    QTest::addColumn<bool>("save");
    QTest::newRow("open (import)") << false;
    QTest::newRow("save (export)") << true;
}

void tst_FileDialog::listingTheStoresFolderKeepsItsLocks()
{
    QFETCH(bool, save);
    QTemporaryDir dir;
    const QString store = dir.filePath(QStringLiteral("store.db"));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("store"));
        db.setDatabaseName(store);
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("PRAGMA journal_mode=WAL")));
        QVERIFY(q.exec(QStringLiteral("CREATE TABLE t (a INTEGER)")));
        QVERIFY(q.exec(QStringLiteral("INSERT INTO t VALUES (1)")));
        QVERIFY(q.exec(QStringLiteral("SELECT a FROM t")) && q.next());
        q.finish();
        // The connection's lock on the shared memory it holds while open.
        QVERIFY(locksHeldOn(store + QStringLiteral("-shm")) > 0);
        const int before = locksHeldOn(store + QStringLiteral("-shm"));

        // The dialog shows the folder for a while, then is cancelled.
        bool shown = false;
        QTimer::singleShot(0, [&] {
            QElapsedTimer t;
            t.start();
            while (!QApplication::activeModalWidget() && t.elapsed() < 5000)
                QTest::qWait(20);
            QWidget *dialog = QApplication::activeModalWidget();
            auto *files = qobject_cast<QFileDialog *>(dialog);
            shown = files != nullptr;
            if (files)
                files->setDirectory(dir.path());
            QTest::qWait(1500);
            if (auto *d = qobject_cast<QDialog *>(dialog))
                d->reject();
        });
        FileDialogSeam::clear();
        const QString chosen = save ? FileDialogSeam::getSaveFileName(nullptr, QStringLiteral("导出到Excel文件"),
                                                                      dir.filePath(QStringLiteral("list.xlsx")),
                                                                      QStringLiteral("Excel文件|*.xlsx"), QStringLiteral("xlsx"))
                                    : FileDialogSeam::getOpenFileName(nullptr, QStringLiteral("打开"),
                                                                      QStringLiteral("所有文件|*.*"), QString());
        Q_UNUSED(chosen);
        QVERIFY(shown);
        QCOMPARE(locksHeldOn(store + QStringLiteral("-shm")), before);
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("store"));
}

QTEST_MAIN(tst_FileDialog)
#include "tst_filedialog.moc"
