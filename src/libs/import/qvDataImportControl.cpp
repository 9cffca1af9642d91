#include "qvDataImportControl.h"

#include <hostintf/dllinterface.h>
#include <hostintf/errorreport.h>

#include <controls/filedialogseam.h>
#include <framework/qvWaitForm.h>
#include <hostintf/msgbox.h>
#include <values/format.h>
#include <workbook/workbook.h>

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QHash>
#include <QMetaObject>
#include <QSaveFile>
#include <QStandardPaths>

#include <exception>
#include <memory>

namespace {

constexpr int MaxListedErrors = 10;
// How the store refuses a call once its connection to the database broke
// and what the call did cannot be known; every row after it would fail so.
constexpr char kConnectionLost[] = "与数据库的连接已断开，请重试";
// How the store refuses a call or a commit when another user held what it
// needed for the whole lock timeout. Such a row is run again in the next
// batch, after the rows before it were committed (so the import holds no
// lock while it waits), up to BusyAttempts times in all; only then is it
// the row's failure. Each attempt waits the store's lock timeout.
constexpr char kBusy[] = "数据正被其他用户修改，请稍后重试";
constexpr int BusyAttempts = 3;
constexpr int ProgressEvery = 200;

bool endsWith(const QString &error, const char *text)
{
    return error.endsWith(QString::fromUtf8(text));
}

QString &logFolderOverride()
{
    static QString folder;
    return folder;
}

QString &fallbackFolderOverride()
{
    static QString folder;
    return folder;
}

// The error lines of one run. Up to MaxListedErrors they stay in the
// outcome for the summary; once there are more, every line goes to the log
// as the rows fail, and the outcome keeps only the first ones, so a run
// whose million rows fail holds ten lines, not a million. The log replaces
// the last one only when the run ends (QSaveFile). When no folder can take
// a log, the lines stay in the outcome for the message, as they always did.
//
// The log is read with the host's Windows tools: UTF-8, CR LF after every
// line.
class ErrorLog
{
public:
    explicit ErrorLog(QStringList &lines) : m_lines(lines) {}

    int count() const { return m_written + int(m_lines.size()) - m_kept; }
    bool fallback() const { return m_fallback; }
    const QString &path() const { return m_path; }

    // After each row: what the row added.
    void take()
    {
        if (m_failed || m_lines.size() <= MaxListedErrors)
            return;
        if (!m_file && !open())
            return;
        QByteArray text;
        for (qsizetype i = m_kept; i < m_lines.size(); ++i)
            text += m_lines.at(i).toUtf8() + "\r\n";
        m_written += int(m_lines.size() - m_kept);
        if (m_file->write(text) != text.size())
            m_writeFailed = true;
        m_lines.erase(m_lines.begin() + MaxListedErrors, m_lines.end());
        m_kept = MaxListedErrors;
    }

    // At the run's end: whether the log holds every line.
    bool commit()
    {
        take();
        if (!m_file)
            return false;
        const bool ok = !m_writeFailed && m_file->commit();
        m_file.reset();
        return ok;
    }

private:
    bool open()
    {
        for (const bool fallback : {false, true}) {
            const QString folder = fallback ? ImportLogSeam::fallbackFolder() : ImportLogSeam::logFolder();
            if (folder.isEmpty())
                continue;
            const QString logDir = QDir(folder).filePath(QStringLiteral("log"));
            if (!QDir().mkpath(logDir))
                continue;
            auto file = std::make_unique<QSaveFile>(QDir(logDir).filePath(QStringLiteral("impLog.log")));
            if (!file->open(QIODevice::WriteOnly))
                continue;
            m_file = std::move(file);
            m_path = m_file->fileName();
            m_fallback = fallback;
            return true;
        }
        m_failed = true;
        return false;
    }

    QStringList &m_lines;
    std::unique_ptr<QSaveFile> m_file;
    QString m_path;
    int m_kept = 0;          // lines of m_lines already in the log (the first ones)
    int m_written = 0;       // lines written to the log
    bool m_fallback = false;
    bool m_failed = false;   // no folder takes a log
    bool m_writeFailed = false;
};

// The rows of one run and the host's batch they go into. A row counts when
// the host has made it durable; a commit that fails is a failure of each of
// its rows. A row or a commit a busy store refused runs again, before any
// new row, in the workbook's order; a lost connection ends the run, for the
// calls that follow would each fail the same way.
class RunRows
{
public:
    RunRows(IImportTarget &target, ImportOutcome &outcome, ErrorLog &log)
        : m_target(target), m_outcome(outcome), m_log(log)
    {
    }

    bool connectionLost() const { return m_connectionLost; }

    // The row to run: one to run again, else the next new one (fresh; the
    // total counts it) while next <= last. False when none is left: the
    // last commit is made first, which a busy store may send rows back from.
    bool next(int &next, int last, int &row, bool &fresh)
    {
        while (!m_connectionLost) {
            fresh = m_again.isEmpty();
            if (!fresh) {
                row = m_again.takeFirst();
                return true;
            }
            if (next <= last) {
                row = next++;
                ++m_outcome.total;
                return true;
            }
            if (!m_batch.pending())
                return false;
            commit(true, true);
        }
        return false;
    }

    void run(const Workbook &book, int row)
    {
        const qsizetype before = m_outcome.errors.size();
        if (m_target.ReadRow(m_outcome.errors, book, row) && m_target.ImportRow(m_outcome.errors, book, row)) {
            m_batch.accepted(row);
        } else if (m_outcome.errors.size() > before) {
            const QString error = m_outcome.errors.last();
            if (endsWith(error, kBusy) && tryAgain(row)) {
                // The row's line goes; the rows before it are committed
                // first, so the run holds no lock while the row waits.
                m_outcome.errors.resize(before);
                m_again.prepend(row);
                commit(true, true);
            }
            m_connectionLost = m_connectionLost || endsWith(error, kConnectionLost);
        }
        commit(false, true);
    }

    // After the last row, or an error that ended the run: the rows accepted
    // are kept; rows still waiting to run again are not run after it.
    void end()
    {
        commit(true, false);
        for (const int row : std::as_const(m_again))
            m_outcome.errors << Format(QStringLiteral("导入第%d行数据失败：%s"), {row, QString::fromUtf8(kBusy)});
        m_again.clear();
        m_log.take();
    }

private:
    bool tryAgain(int row) { return ++m_attempts[row] < BusyAttempts; }

    void commit(bool force, bool retry)
    {
        const BusinessBatch::Committed c = m_batch.commit(force);
        m_outcome.imported += c.rows;
        // A commit refused busy stored none of its rows: they run again.
        QList<int> rerun;
        for (const int failed : c.failedRows) {
            if (retry && endsWith(c.error, kBusy) && tryAgain(failed))
                rerun << failed;
            else
                m_outcome.errors << Format(QStringLiteral("导入第%d行数据失败：%s"), {failed, c.error});
        }
        m_again = rerun + m_again;
        m_connectionLost = m_connectionLost || (!c.failedRows.isEmpty() && endsWith(c.error, kConnectionLost));
        m_log.take();
    }

    IImportTarget &m_target;
    ImportOutcome &m_outcome;
    ErrorLog &m_log;
    BusinessBatch m_batch;
    bool m_connectionLost = false;
    QList<int> m_again;          // rows to run again before the next new one
    QHash<int, int> m_attempts;  // how often a busy store refused each row or its commit
};

void reportError(const QString &text)
{
    ReportApplicationError(text);
}

std::unique_ptr<QObject> createDialog(const TImportDialogFactory &DialogFactory)
{
    return DialogFactory ? DialogFactory() : nullptr;
}

// The used range's last row. The automation's loop compared the row number
// with the range's row count, which loses the last rows of a sheet whose
// data start below empty rows.
int lastUsedRow(const Workbook &book)
{
    return book.usedRangeFirstRow() + book.usedRangeRowCount() - 1;
}

int rowsToDo(const Workbook &book, int startRow)
{
    return qMax(0, lastUsedRow(book) - startRow + 1);
}

} // namespace

void ImportLogSeam::setLogFolder(const QString &folder)
{
    logFolderOverride() = folder;
}

void ImportLogSeam::setFallbackFolder(const QString &folder)
{
    fallbackFolderOverride() = folder;
}

QString ImportLogSeam::logFolder()
{
    return logFolderOverride().isEmpty() ? QCoreApplication::applicationDirPath() : logFolderOverride();
}

QString ImportLogSeam::fallbackFolder()
{
    return fallbackFolderOverride().isEmpty()
               ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
               : fallbackFolderOverride();
}

QString TImportControl::invalidTargetMessage(const QObject *dialog)
{
    const QString name = dialog ? QString::fromLatin1(dialog->metaObject()->className()) : QString();
    return name + QStringLiteral("不是有效的导出接口");
}

bool TImportControl::Import(const TImportDialogFactory &DialogFactory, int Verify)
{
    const std::unique_ptr<QObject> dialog = createDialog(DialogFactory);
    IImportTarget *target = qobject_cast<IImportTarget *>(dialog.get());
    if (!target) {
        qvMsgBox(invalidTargetMessage(dialog.get()), QString(), MB_ICONWARNING);
        return false;
    }
    const QString path = FileDialogSeam::getOpenFileName(
        nullptr, QStringLiteral("选择导入的") + target->GetCaption() + QStringLiteral("的数据文件"),
        QStringLiteral("Excel文件|*.xls;*.xlsx"), QStringLiteral("xls"));
    if (path.isEmpty())
        return false;

    const ImportOutcome outcome = run(target, Verify, path);
    qvMsgBox(outcome.message, QString(), MB_ICONINFORMATION);
    if (!outcome.errorText.isEmpty())
        reportError(outcome.errorText);
    return outcome.completed;
}

ImportOutcome TImportControl::ImportFile(const TImportDialogFactory &DialogFactory, int Verify, const QString &path)
{
    const std::unique_ptr<QObject> dialog = createDialog(DialogFactory);
    IImportTarget *target = qobject_cast<IImportTarget *>(dialog.get());
    if (!target) {
        ImportOutcome outcome;
        outcome.errorText = invalidTargetMessage(dialog.get());
        return outcome;
    }
    return run(target, Verify, path);
}

ImportOutcome TImportControl::run(IImportTarget *target, int Verify, const QString &path)
{
    ImportOutcome outcome;
    outcome.targetValid = true;

    ShowWait(QStringLiteral("开始导入") + target->GetCaption() + QStringLiteral("，请稍候……"));

    // From here on the summary is made (finish) whatever ends the run.
    int Row = 0;
    ErrorLog log(outcome.errors);
    RunRows rows(*target, outcome, log);
    try {
        target->SetImportMode(Verify);
        QString openError;
        const std::unique_ptr<Workbook> book = Workbook::open(path, &openError);
        if (!book) {
            outcome.errorText = openError;
        } else {
            outcome.opened = true;
            // Every row up to the used range's last, read again before every row.
            Row = target->GetStartRow();
            const int startRow = Row;
            SetWaitProgress(0, rowsToDo(*book, startRow));
            int next = Row;
            bool fresh = false;
            while (rows.next(next, lastUsedRow(*book), Row, fresh)) {
                rows.run(*book, Row);
                if (fresh && outcome.total % ProgressEvery == 0) {
                    SetWaitProgress(outcome.total, rowsToDo(*book, startRow));
                    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                }
            }
            // A run the lost connection ended did not get through its rows.
            outcome.completed = !rows.connectionLost();
        }
    } catch (const std::exception &e) {
        outcome.errorText = QString::fromUtf8(e.what());
        if (outcome.errorText.isEmpty())
            outcome.errorText = Format(QStringLiteral("导入第%d行时发生错误"), {Row});
    } catch (...) {
        outcome.errorText = Format(QStringLiteral("导入第%d行时发生错误"), {Row});
    }
    rows.end();
    outcome.errorCount = log.count();
    if (log.commit())
        outcome.logPath = log.path();
    finish(outcome, log.fallback());
    return outcome;
}

void TImportControl::finish(ImportOutcome &outcome, bool fallbackLog)
{
    HideWait();
    QString Message = Format(QStringLiteral("文件中共有%d条记录，成功导入%d条"), {outcome.total, outcome.imported});
    const QStringList &Errors = outcome.errors;
    const int count = std::max(outcome.errorCount, int(Errors.size()));
    outcome.errorCount = count;
    if (count == 0) {
        outcome.message = Message;
        return;
    }
    if (count > MaxListedErrors && !outcome.logPath.isEmpty()) {
        // Beside the program the message names the log as the host's own
        // users know it; in the user's data folder it names it in full.
        outcome.message = Message + Format(QStringLiteral("，导入失败%d条 \r\n   错误信息保存至"), {count})
                          + (fallbackLog ? QDir::toNativeSeparators(outcome.logPath) : QStringLiteral("log\\impLog.log"));
        return;
    }
    // Neither folder can be written: the lines go into the message itself
    // (a log that failed while it was written leaves only the first ones).
    outcome.message = Message + Format(QStringLiteral("，导入失败%d条，信息如下：\r\n%s"),
                                       {count, Errors.join(QStringLiteral("\r\n"))});
    if (count > Errors.size())
        outcome.message += Format(QStringLiteral("\r\n另有%d条错误信息未能保存"), {count - int(Errors.size())});
}
