/*
 * Runs one batch import by parsing the command line, loading the module library at run time and
 * calling the function it exports. The arguments are checked before the store is asked for its
 * flag or the library is loaded, so a usage mistake touches neither and returns 2. A failed load,
 * a missing function or a failed import returns 1. The auto-quotes command prints its summary
 * through writeText too.
 */
#include "hostcommands.h"

#include <hostintf/dllinterface.h>
#include <hostintf/xmloperator.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#include <cstdio>
#include <vector>

void writeText(FILE *stream, const QString &text)
{
    const QByteArray b = text.toUtf8();
    // The length is that of the UTF-8 bytes, not of the text: one Chinese character is one QChar
    // but three bytes.
    std::fwrite(b.constData(), 1, size_t(b.size()), stream);
    std::fflush(stream);
}

namespace {

int usage(const QString &problem)
{
    writeText(stderr, problem + QStringLiteral("\n用法：wssgq-host [--db STORE] [--user ID] import --category YWLB FILE [--verify N]\n"));
    return 2;
}

// JCSZ_WSSGQSFFH of fund 0 as the window reads it: not a number, missing or
// unreadable gives 0.
int storeVerifyFlag()
{
    Variant result;
    QString error;
    const QString params = FormatParam(QStringLiteral("<Param FundID=\"%d\" Param=\"%s\"/>"), {0, QStringLiteral("JCSZ_WSSGQSFFH")});
    if (BussinessMethod(QStringLiteral("Get_SysParam"), params, result, error) < 0) {
        if (!error.isEmpty())
            writeText(stderr, error + QLatin1Char('\n'));
        // A refused call is reported on stderr but does not stop the import, which goes on with 0.
        return 0;
    }
    bool ok = false;
    // Only a whole integer counts: " 1 " gives 1, while "1.0" fails to convert and gives 0.
    const int flag = result.toString().trimmed().toInt(&ok);
    return ok ? flag : 0;
}

using BatchImport = int (*)(int ywlb, const char16_t *file, int verify, char16_t *summary, int summaryCapacity);

} // namespace

QString moduleLibraryPath()
{
    // Taken without checking that the file exists; a wrong path shows up as the load error in
    // runImportCommand.
    const QString chosen = qEnvironmentVariable("WSSGQ_MODULE");
    if (!chosen.isEmpty())
        return chosen;
    const QDir bin(QCoreApplication::applicationDirPath());
    const QString installed = QDir::cleanPath(bin.filePath(QStringLiteral("../lib/wssgq/libwssgq.so")));
    if (QFileInfo::exists(installed))
        return installed;
    // Returned even when absent, so the load error names this path.
    return QDir::cleanPath(bin.filePath(QStringLiteral("../lib/libwssgq.so")));
}

int runImportCommand(const QStringList &args)
{
    int ywlb = 0;
    bool haveCategory = false;
    // Negative means not given, so an explicit "--verify -1" also falls back to the store's flag.
    int verify = -1;
    QString file;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        if (a == QLatin1String("--category") || a == QLatin1String("--verify")) {
            if (i + 1 >= args.size())
                return usage(QStringLiteral("选项 %1 缺少值").arg(a));
            bool ok = false;
            // The increment steps over the value, which would otherwise be read as the file name
            // on the next turn.
            const int value = args.at(++i).toInt(&ok);
            if (!ok)
                return usage(QStringLiteral("选项 %1 应为整数：%2").arg(a, args.at(i)));
            if (a == QLatin1String("--category")) {
                ywlb = value;
                haveCategory = true;
            } else {
                verify = value;
            }
        } else if (a.startsWith(QLatin1String("--"))) {
            return usage(QStringLiteral("import 不认识的选项：%1").arg(a));
        } else if (file.isEmpty()) {
            file = a;
        } else {
            return usage(QStringLiteral("多余的参数：%1").arg(a));
        }
    }
    if (!haveCategory || file.isEmpty())
        return usage(QStringLiteral("import 需要 --category YWLB 和文件名"));
    if (verify < 0)
        verify = storeVerifyFlag();

    const QString modulePath = moduleLibraryPath();
    // Never unloaded, as in the window's start.
    QLibrary module(modulePath);
    if (!module.load()) {
        writeText(stderr, QStringLiteral("无法加载模块库“%1”：%2\n").arg(modulePath, module.errorString()));
        return 1;
    }
    // The symbol comes back untyped, so nothing checks that BatchImport matches the exported
    // function; the two must be changed together.
    const auto batchImport = reinterpret_cast<BatchImport>(module.resolve("WssgqBatchImport"));
    if (!batchImport) {
        writeText(stderr, QStringLiteral("模块库“%1”中没有函数 WssgqBatchImport\n").arg(modulePath));
        return 1;
    }
    // Kept in a variable because utf16() points into the string, which has to outlive the call.
    const QString path = QFileInfo(file).absoluteFilePath();
    // 1 << 20 is 1,048,576 UTF-16 units, held on the heap. The zero fill makes the text empty, and
    // nothing is printed, when the call writes no summary.
    std::vector<char16_t> summary(1 << 20, u'\0');
    const int rc = batchImport(ywlb, reinterpret_cast<const char16_t *>(path.utf16()), verify, summary.data(),
                               int(summary.size()));
    const QString text = QString::fromUtf16(summary.data());
    if (!text.isEmpty())
        writeText(stdout, text + QLatin1Char('\n'));
    return rc == 0 ? 0 : 1;
}
