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
#include <QMetaObject>
#include <QSaveFile>
#include <QStandardPaths>

#include <exception>
#include <memory>

namespace {

constexpr int MaxListedErrors = 10;
constexpr int ProgressEvery = 200;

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

// The error log is read with the host's Windows tools: UTF-8, CR LF after
// every line.
bool writeLog(const QString &folder, const QStringList &lines, QString &path)
{
    if (folder.isEmpty())
        return false;
    const QString logDir = QDir(folder).filePath(QStringLiteral("log"));
    if (!QDir().mkpath(logDir))
        return false;
    path = QDir(logDir).filePath(QStringLiteral("impLog.log"));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray text;
    for (const QString &line : lines)
        text += line.toUtf8() + "\r\n";
    if (file.write(text) != text.size())
        return false;
    return file.commit();
}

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
    // The rows count when the host has made them durable; a commit that
    // fails is a failure of each of its rows.
    BusinessBatch batch;
    const auto counted = [&](bool force) {
        const BusinessBatch::Committed c = batch.commit(force);
        outcome.imported += c.rows;
        for (const int failed : c.failedRows)
            outcome.errors << Format(QStringLiteral("导入第%d行数据失败：%s"), {failed, c.error});
    };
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
            while (Row <= lastUsedRow(*book)) {
                ++outcome.total;
                if (target->ReadRow(outcome.errors, *book, Row) && target->ImportRow(outcome.errors, *book, Row))
                    batch.accepted(Row);
                ++Row;
                counted(false);
                if (outcome.total % ProgressEvery == 0) {
                    SetWaitProgress(outcome.total, rowsToDo(*book, startRow));
                    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                }
            }
            outcome.completed = true;
        }
    } catch (const std::exception &e) {
        outcome.errorText = QString::fromUtf8(e.what());
        if (outcome.errorText.isEmpty())
            outcome.errorText = Format(QStringLiteral("导入第%d行时发生错误"), {Row});
    } catch (...) {
        outcome.errorText = Format(QStringLiteral("导入第%d行时发生错误"), {Row});
    }
    // The rows accepted before an error ended the run are kept too.
    counted(true);
    finish(outcome);
    return outcome;
}

void TImportControl::finish(ImportOutcome &outcome)
{
    HideWait();
    QString Message = Format(QStringLiteral("文件中共有%d条记录，成功导入%d条"), {outcome.total, outcome.imported});
    const QStringList &Errors = outcome.errors;
    if (Errors.isEmpty()) {
        outcome.message = Message;
        return;
    }
    const int count = int(Errors.size());
    if (count > MaxListedErrors) {
        QString path;
        if (writeLog(ImportLogSeam::logFolder(), Errors, path)) {
            outcome.logPath = path;
            outcome.message = Message + Format(QStringLiteral("，导入失败%d条 \r\n   错误信息保存至log\\impLog.log"), {count});
            return;
        }
        // The folder beside the program cannot be written: the log goes to
        // the user's data folder and the message names it in full.
        if (writeLog(ImportLogSeam::fallbackFolder(), Errors, path)) {
            outcome.logPath = path;
            outcome.message = Message + Format(QStringLiteral("，导入失败%d条 \r\n   错误信息保存至"), {count})
                              + QDir::toNativeSeparators(path);
            return;
        }
        // Neither can be written: the lines go into the message itself.
    }
    outcome.message = Message + Format(QStringLiteral("，导入失败%d条，信息如下：\r\n%s"),
                                       {count, Errors.join(QStringLiteral("\r\n"))});
}
