#include "../../store/common/storetestenv.h"

#include <hostintf/dllinterface.h>
#include <hostintf/transportscope.h>
#include <import/qvDataImportControl.h>
#include <storetransport/storetransport.h>

#include <QDate>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <xlsxwriter.h>

namespace {

const QString kBusy = QStringLiteral("数据正被其他用户修改，请稍后重试");
const QDate kFirstDay(2030, 1, 1);
constexpr int kLastRow = 7;  // rows 2 to 7 of the workbook
constexpr int kHeldRow = 5;  // the row the other user is in the way of

QString dayOf(int row)
{
    return kFirstDay.addDays(row).toString(QStringLiteral("yyyyMMdd"));
}

// What the rows asked of the store, row by row.
QMap<int, int> calls;

} // namespace

// Row n adds a quote of GQ0001 on the n-th day after kFirstDay. Row
// kHeldRow - 1 takes longer than a batch may, so that the rows before
// kHeldRow are committed before it.
class TQuoteRows : public QObject, public IImportTarget
{
    Q_OBJECT
    Q_INTERFACES(IImportTarget)
public:
    void SetImportMode(int) override {}
    int GetStartRow() override { return 2; }
    QString GetCaption() override { return QStringLiteral("测试行情"); }
    bool ReadRow(QStringList &, const Workbook &, int) override { return true; }
    bool ImportRow(QStringList &Errors, const Workbook &, int Row) override
    {
        ++calls[Row];
        if (Row == kHeldRow - 1)
            QThread::msleep(BusinessBatch::MillisecondsPerCommit + 10);
        Variant result;
        QString error;
        if (BussinessMethod(QStringLiteral("Gqhq_Add"),
                            QStringLiteral("<param ztbh=\"1000\" zqdm=\"GQ0001\" hqrq=\"%1\" hqjg=\"1.5\" Verify=\"1\"/>")
                                .arg(dayOf(Row)),
                            result, error) >= 0)
            return true;
        Errors << QStringLiteral("导入第%1行数据失败：%2").arg(Row).arg(error);
        return false;
    }
};

// The import's transport with another user beside it: he holds what row
// kHeldRow needs (SQLite: the write lock, taken between two of the import's
// batches; PostgreSQL: an add of the same quote, not committed) until the
// store has refused the import holdFor times; and the store refuses the
// first refusedCommits commits as busy (rolled back whole).
class TOtherUser : public IBusinessTransport
{
public:
    TOtherUser(BusinessStore *store, QSqlDatabase holder, bool postgres, int holdFor, int refusedCommits)
        : m_inner(store), m_holder(holder), m_postgres(postgres), m_holdFor(holdFor), m_refusedCommits(refusedCommits)
    {
        if (m_postgres && m_holdFor > 0)
            hold();
    }
    ~TOtherUser() override { release(); }

    QString problem; // what went wrong with the other user's own statements

    int call(const QString &method, const QString &params, QString &result, QString &error) override
    {
        const int rc = m_inner.call(method, params, result, error);
        if (rc < 0 && error == kBusy && ++m_refusals >= m_holdFor)
            release();
        return rc;
    }
    bool beginBatch() override { return m_inner.beginBatch(); }
    bool commitBatch(QString &error) override
    {
        if (m_refusedCommits > 0) {
            --m_refusedCommits;
            m_inner.endBatch();
            m_inner.beginBatch();
            error = kBusy;
            return false;
        }
        const bool committed = m_inner.commitBatch(error);
        if (committed && !m_postgres && m_holdFor > 0 && m_refusals == 0)
            hold();
        return committed;
    }
    void endBatch() override { m_inner.endBatch(); }

private:
    void hold()
    {
        if (m_holding)
            return;
        QSqlQuery q(m_holder);
        const bool ok = m_postgres
            ? m_holder.transaction()
                  && q.exec(QStringLiteral("INSERT INTO t_gqhq (l_ztbh, d_hqrq, vc_zqdm, l_version, en_hqjg, l_xgbz,"
                                           " vc_maker, vc_fhr) VALUES (1000, '%1', 'GQ0001', 1, 2, 1, '2', NULL)")
                               .arg(kFirstDay.addDays(kHeldRow).toString(Qt::ISODate)))
            : q.exec(QStringLiteral("BEGIN IMMEDIATE"));
        if (!ok)
            problem = q.lastError().text() + m_holder.lastError().text();
        m_holding = ok;
    }
    void release()
    {
        if (!m_holding)
            return;
        m_holding = false;
        if (m_postgres) {
            m_holder.rollback();
        } else {
            QSqlQuery q(m_holder);
            q.exec(QStringLiteral("ROLLBACK"));
        }
    }

    StoreTransport m_inner;
    QSqlDatabase m_holder;
    bool m_postgres;
    int m_holdFor;
    int m_refusedCommits;
    int m_refusals = 0;
    bool m_holding = false;
};

class tst_StoreBatches : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_env.start(); }
    void cleanupTestCase() { m_env.stop(); }

    void aRowOrCommitABusyStoreRefusedRunsAgainInTheNextBatch_data();
    void aRowOrCommitABusyStoreRefusedRunsAgainInTheNextBatch();

private:
    StoreTestEnv m_env;
};

void tst_StoreBatches::aRowOrCommitABusyStoreRefusedRunsAgainInTheNextBatch_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<int>("holdFor");        // refusals before the other user lets go; 0: he holds nothing
    QTest::addColumn<int>("refusedCommits"); // commits the store refuses as busy
    QTest::addColumn<QString>("message");
    QTest::addColumn<QList<int>>("stored");  // the rows whose quote is in the store
    QTest::addColumn<int>("heldRowCalls");   // how often row kHeldRow was run

    const QList<int> all{2, 3, 4, 5, 6, 7};
    const QString allIn = QStringLiteral("文件中共有6条记录，成功导入6条");
    for (const char *backend : {"sqlite", "postgres"}) {
        const QString b = QString::fromLatin1(backend);
        QTest::addRow("%s: held for one refusal, the row goes in next time", backend) << b << 1 << 0 << allIn << all << 2;
        QTest::addRow("%s: held past every attempt, the row fails once", backend)
            << b << 3 << 0
            << QStringLiteral("文件中共有6条记录，成功导入5条，导入失败1条，信息如下：\r\n导入第5行数据失败：") + kBusy
            << QList<int>{2, 3, 4, 6, 7} << 3;
        // The first batch is rows 2 to 4 (row 4 outlasts a batch); refused,
        // its rows run again as the next one.
        QTest::addRow("%s: a commit refused once, its rows go in next time", backend) << b << 0 << 1 << allIn << all << 1;
        QStringList lines;
        for (int row = 2; row <= 4; ++row)
            lines << QStringLiteral("导入第%1行数据失败：").arg(row) + kBusy;
        QTest::addRow("%s: every commit of a batch refused, its rows fail once", backend)
            << b << 0 << 3
            << QStringLiteral("文件中共有6条记录，成功导入3条，导入失败3条，信息如下：\r\n") + lines.join(QStringLiteral("\r\n"))
            << QList<int>{5, 6, 7} << 1;
    }
}

void tst_StoreBatches::aRowOrCommitABusyStoreRefusedRunsAgainInTheNextBatch()
{
    QFETCH(QString, backend);
    QFETCH(int, holdFor);
    QFETCH(int, refusedCommits);
    QFETCH(QString, message);
    QFETCH(QList<int>, stored);
    QFETCH(int, heldRowCalls);

    QString error;
    auto store = m_env.freshStore(backend, true, &error);
    QVERIFY2(store, qPrintable(error));
    QVERIFY2(store->setLockTimeout(100, &error), qPrintable(error));
    QTemporaryDir dir;
    ImportLogSeam::setLogFolder(dir.path());
    const QString path = dir.filePath(QStringLiteral("rows.xlsx"));
    lxw_workbook *wb = workbook_new(QFile::encodeName(path).constData());
    lxw_worksheet *ws = workbook_add_worksheet(wb, nullptr);
    for (lxw_row_t r = 0; r < kLastRow; ++r)
        worksheet_write_string(ws, r, 0, r == 0 ? "标记" : "OK", nullptr);
    QCOMPARE(workbook_close(wb), LXW_NO_ERROR);
    calls.clear();

    ImportOutcome outcome;
    QString problem;
    {
        QSqlDatabase holder = m_env.connect(backend, QStringLiteral("holder"), &error);
        QVERIFY2(holder.isOpen(), qPrintable(error));
        TOtherUser other(store.get(), holder, backend == QLatin1String("postgres"), holdFor, refusedCommits);
        const TransportScope scope(&other);
        SetCurrentUserID(1);
        outcome = TImportControl::ImportFile(ImportDialogOf<TQuoteRows>(), 1, path);
        problem = other.problem;
    }
    QSqlDatabase::removeDatabase(QStringLiteral("holder"));
    ImportLogSeam::setLogFolder(QString());
    QVERIFY2(problem.isEmpty(), qPrintable(problem));

    QCOMPARE(outcome.message, message);
    QVERIFY(outcome.completed);
    QCOMPARE(calls.value(kHeldRow), heldRowCalls);
    QString result;
    QCOMPARE(store->call(1, QStringLiteral("Gqhq_list"),
                         QStringLiteral("<param ztbh=\"1000\" begin=\"%1\" end=\"%2\" gqdm=\"GQ0001\" gqmc=\"\"/>")
                             .arg(dayOf(0), dayOf(kLastRow + 1)),
                         result, error),
             0);
    QStringList days;
    for (const int row : stored)
        days << kFirstDay.addDays(row).toString(Qt::ISODate);
    QCOMPARE(fieldsText(result, {QStringLiteral("d_hqrq")}), days.join(QLatin1Char(';')));
}

QTEST_MAIN(tst_StoreBatches)
#include "tst_storebatches.moc"
