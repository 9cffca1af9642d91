// What the database says becomes the store's one line in the system's words;
// the database's own text goes to the store's log.

#include <store/storecontext.h>
#include <store/storelog.h>

#include <QFile>
#include <QSqlError>
#include <QTemporaryDir>
#include <QTest>

// Feeds hand-made QSqlError objects to storeDbError, so the rows for both databases run without
// either of them. Each row checks the answer as well as what was or wasn't written to the log.
class TestStoreErrors : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void databaseTextsBecomeTheStoresWords_data();
    void databaseTextsBecomeTheStoresWords();

private:
    // Holds the log file and is deleted with it when the test object goes.
    QTemporaryDir m_dir;
};

void TestStoreErrors::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Must come before the first storeDbError, so that its entries go to the temporary file the
    // test reads back.
    setStoreLogFile(m_dir.filePath(QStringLiteral("store.log")));
}

void TestStoreErrors::databaseTextsBecomeTheStoresWords_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("databaseText");
    QTest::addColumn<QString>("driverText");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("logged");

    // Keeps the shape of a PostgreSQL error: several lines, with the SQLSTATE in brackets at the
    // end.
    const QString pgFull = QStringLiteral("ERROR:  could not extend file \"pg_tblspc/17548/PG_15_202209061/16384/16385\": "
                                          "No space left on device\nHINT:  Check free disk space.\n(53100)");
    QTest::newRow("SQLite full") << "13" << "database or disk is full" << "无法获取行" << "提交事务失败：磁盘空间不足" << true;
    // An extended SQLite code carries its primary code in the low byte: 522 is 2 * 256 + 10, and
    // 10 is the I/O error.
    QTest::newRow("SQLite I/O error, extended code") << "522" << "disk I/O error" << "Unable to execute statement"
                                                     << "提交事务失败：读写数据库文件出错" << true;
    QTest::newRow("SQLite not a database") << "26" << "file is not a database" << "Unable to execute statement"
                                           << "提交事务失败：数据库文件已损坏或不是本系统的数据库" << true;
    QTest::newRow("SQLite corrupt") << "11" << "database disk image is malformed" << ""
                                    << "提交事务失败：数据库文件已损坏或不是本系统的数据库" << true;
    QTest::newRow("PostgreSQL disk full") << "53100" << pgFull << "QPSQL: Unable to create query"
                                          << "提交事务失败：磁盘空间不足" << true;
    // A code without wording of its own: the answer takes only the first line of the database's
    // text, while the log keeps the DETAIL line too.
    QTest::newRow("PostgreSQL text of several lines")
        << "23505" << "ERROR:  duplicate key value violates unique constraint \"t_pk\"\nDETAIL:  Key (l_bh)=(5) already exists."
        << "" << "提交事务失败：ERROR:  duplicate key value violates unique constraint \"t_pk\"" << true;
    // A busy or read-only database gets an answer without the name of the action, and nothing is
    // logged.
    QTest::newRow("SQLite busy") << "5" << "database is locked" << "" << "数据正被其他用户修改，请稍后重试" << false;
    QTest::newRow("SQLite read-only") << "8" << "attempt to write a readonly database" << ""
                                      << "数据库是只读的" << false;
}

void TestStoreErrors::databaseTextsBecomeTheStoresWords()
{
    QFETCH(QString, code);
    QFETCH(QString, databaseText);
    QFETCH(QString, driverText);
    QFETCH(QString, answer);
    QFETCH(bool, logged);
    // Each row starts without a log, so the count below covers its own entry alone.
    QFile::remove(storeLogFile());
    const QSqlError e(driverText, databaseText, QSqlError::StatementError, code);
    QCOMPARE(storeDbError(QStringLiteral("提交事务"), e), answer);
    QFile log(storeLogFile());
    // A file that was never created reads as empty, which gives the zero lines expected of an
    // unlogged error.
    const QString entry = log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    QCOMPARE(entry.count(QLatin1Char('\n')), logged ? 1 : 0);
    if (logged) {
        // text() joins the database's and the driver's text with a space, so an empty driver text
        // leaves a blank at the end to trim.
        QString oneLine = e.text().trimmed();
        // Line breaks are written as a backslash and n, which keeps an entry on one line: the
        // three lines of pgFull are joined by two of them.
        oneLine.replace(QLatin1Char('\n'), QLatin1String("\\n"));
        // Only the end of the entry is compared; what stands before the action is left open.
        QVERIFY2(entry.endsWith(QStringLiteral("\t提交事务\t[%1] %2\n").arg(code, oneLine)), qPrintable(entry));
    }
}

QTEST_GUILESS_MAIN(TestStoreErrors)
#include "tst_storeerrors.moc"
