/*
 * Fills a SheetData from an .xls file, in one pass or two. The file is loaded whole and given to
 * readBiff(); only when that reports texts missing does a helper process run on the same path, and
 * its texts are added to the same SheetData, under the same budget. The helper's output is
 * collected completely, bounded in time and size, and its exit is checked before
 * decodeExcel95Output() parses a byte of it. The program and timeout overrides are statics shared
 * by the whole process and looked up anew at each run.
 */
#include "excel95helper.h"
#include "excel95protocol_p.h"
#include "readers_p.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstring>

namespace wssgq::workbook {

namespace {

// What the helper may use before it is stopped.
constexpr rlim_t HelperAddressSpace = rlim_t(1) << 30;
// Processor time only: a helper that sleeps or blocks uses none of it, so the wall clock limit
// below is needed as well.
constexpr rlim_t HelperCpuSeconds = 20;
constexpr int DefaultHelperTimeout = 30000;   // ms, wall clock
// 67,108,864 bytes, compared after each read, so the buffer can pass it by what the last read
// brought.
constexpr qsizetype MaxHelperOutput = qsizetype(64) << 20;

// Handed out by reference so that the seam at the end of the file can write it; empty means the
// folders are searched.
QString &programOverride()
{
    static QString program;
    return program;
}

// Zero or a negative value selects DefaultHelperTimeout.
int &timeoutOverride()
{
    static int milliseconds = 0;
    return milliseconds;
}

// The helper beside this library: <prefix>/libexec/wssgq/wssgq-xls95 for
// the library installed in <prefix>/lib/wssgq, <prefix>/libexec/wssgq-xls95
// for the library in the build's lib, else beside the program.
QString helperProgram()
{
    // An override is returned unchecked; a path that cannot be run shows up in runHelper() as a
    // failure to start.
    if (!programOverride().isEmpty())
        return programOverride();
    const QString name = QStringLiteral("wssgq-xls95");
    QStringList folders;
    Dl_info info{};
    // The address of a function of this library makes dladdr() name the binary that contains it,
    // wherever it was installed.
    if (::dladdr(reinterpret_cast<void *>(&readXls), &info) && info.dli_fname) {
        const QDir lib = QFileInfo(QFile::decodeName(info.dli_fname)).absoluteDir();
        folders << lib.filePath(QStringLiteral("../../libexec/wssgq")) << lib.filePath(QStringLiteral("../libexec"))
                << lib.path();
    }
    // applicationDirPath() needs an application object, which a user of the library may not have
    // created.
    if (QCoreApplication::instance()) {
        const QDir app(QCoreApplication::applicationDirPath());
        folders << app.filePath(QStringLiteral("../libexec/wssgq")) << app.filePath(QStringLiteral("../libexec"))
                << app.path();
    }
    // The first match wins, so the folders relative to the library come before those relative to
    // the program.
    for (const QString &folder : folders) {
        const QFileInfo candidate(QDir(folder).filePath(name));
        if (candidate.isFile() && candidate.isExecutable())
            return candidate.canonicalFilePath();
    }
    return QString();
}

QString excel95Failure(const QString &detail)
{
    return corruptReason(QStringLiteral("无法读取Excel 95或更早版本文件的文字：%1").arg(detail));
}

QString failureText(excel95::Failure why, quint32 first, quint32 second)
{
    using excel95::Failure;
    // Only CellUnreadable uses the two numbers, as row and column. A code matching no case leaves
    // the switch and gets the general message.
    switch (why) {
    case Failure::OutOfMemory:
        return QStringLiteral("内存不足，文件过大");
    case Failure::NoWorkbook:
        return corruptReason(QStringLiteral("文件中没有工作簿"));
    case Failure::Charset:
        return corruptReason(QStringLiteral("文字编码无法识别"));
    case Failure::Crafted:
        return corruptReason(QStringLiteral("文件结构异常，可能是恶意构造的文件"));
    case Failure::NoSheet:
        return corruptReason(QStringLiteral("工作簿中没有工作表"));
    case Failure::SheetUnreadable:
        return corruptReason(QStringLiteral("无法读取第一个工作表"));
    case Failure::CellUnreadable:
        return corruptReason(QStringLiteral("第%1行第%2列无法读取").arg(first).arg(second));
    case Failure::Unreadable:
        break;
    }
    return corruptReason(QString());
}

// Runs the helper on path within its limits and gives its whole output, or
// false with reason set.
bool runHelper(const QString &path, QByteArray &output, QString &reason)
{
    const QString program = helperProgram();
    if (program.isEmpty()) {
        reason = excel95Failure(QStringLiteral("找不到读取程序wssgq-xls95，请检查安装"));
        return false;
    }
    QProcess helper;
    helper.setProgram(program);
    helper.setArguments({path});
    // A helper that reads its standard input gets end of file at once instead of waiting on ours.
    helper.setStandardInputFile(QProcess::nullDevice());
    // The helper's error output goes to our own, which keeps diagnostics out of the records read
    // from its standard output.
    helper.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    helper.setChildProcessModifier([] {
        // Between fork and exec: only async-signal-safe calls.
        const rlimit space{HelperAddressSpace, HelperAddressSpace};
        // The soft limit raises SIGXCPU at 20 seconds; the hard limit, one second later, kills a
        // helper that survives the signal.
        const rlimit cpu{HelperCpuSeconds, HelperCpuSeconds + 1};
        const rlimit core{0, 0};
        ::setrlimit(RLIMIT_AS, &space);
        ::setrlimit(RLIMIT_CPU, &cpu);
        ::setrlimit(RLIMIT_CORE, &core);
        // Nothing of ours crosses exec but the three standard channels.
        if (::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) != 0) {
            rlimit files{};
            ::getrlimit(RLIMIT_NOFILE, &files);
            // The limit may be unlimited, so it is capped before it becomes an int and bounds the
            // loop; a limit of 1024 covers descriptors 3 to 1023.
            const int last = int(std::min<rlim_t>(files.rlim_cur, 65536));
            for (int fd = 3; fd < last; ++fd) {
                // Fails for a number that is not open, which is then skipped. Descriptors are
                // marked rather than closed, so those QProcess uses in the child work until exec.
                const int flags = ::fcntl(fd, F_GETFD);
                if (flags >= 0 && !(flags & FD_CLOEXEC))
                    ::fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
            }
        }
    });
    const int timeout = timeoutOverride() > 0 ? timeoutOverride() : DefaultHelperTimeout;
    QElapsedTimer clock;
    // Started before the helper, so that a start taking 2 of 30 seconds leaves 28 for reading.
    clock.start();
    helper.start(QIODevice::ReadOnly);
    if (!helper.waitForStarted(timeout)) {
        reason = excel95Failure(QStringLiteral("读取程序无法启动（%1）").arg(helper.errorString()));
        return false;
    }
    output.clear();
    for (;;) {
        const qint64 left = timeout - clock.elapsed();
        if (left <= 0) {
            helper.kill();
            // kill() only sends the signal; this waits until the process is really gone.
            helper.waitForFinished(-1);
            reason = excel95Failure(QStringLiteral("读取超时（超过%1秒），已停止读取，可能是恶意构造的文件").arg(timeout / 1000.0));
            return false;
        }
        // The result is ignored because false can mean a quiet helper or a finished one; state()
        // below tells them apart. The cap of 100 ms keeps the deadline checked while nothing
        // arrives.
        helper.waitForReadyRead(int(std::min<qint64>(left, 100)));
        output += helper.readAllStandardOutput();
        if (output.size() > MaxHelperOutput) {
            helper.kill();
            helper.waitForFinished(-1);
            reason = excel95Failure(QStringLiteral("文字过多（超过%1MB）").arg(MaxHelperOutput >> 20));
            return false;
        }
        if (helper.state() == QProcess::NotRunning)
            break;
    }
    // Picks up what arrived between the last read and the end of the process.
    output += helper.readAllStandardOutput();
    if (helper.exitStatus() != QProcess::NormalExit || helper.exitCode() != 0) {
        // A crash, a limit reached or a refusal of its own: whatever it
        // wrote is not trusted.
        reason = excel95Failure(QStringLiteral("读取程序异常终止，文件可能已损坏或是恶意构造的文件"));
        return false;
    }
    return true;
}

} // namespace

// Numbers are copied in the machine's own byte order, as both processes run on the same machine.
// When this returns false, data may already hold texts from the records before the bad one, so the
// caller must not use it.
bool decodeExcel95Output(const QByteArray &output, SheetData &data, QString &reason)
{
    const char *p = output.constData();
    const char *const end = p + output.size();
    auto take = [&](void *to, std::size_t n) {
        // Compares with the bytes left instead of advancing p first, which could run past the end.
        // A failed take moves nothing.
        if (std::size_t(end - p) < n)
            return false;
        std::memcpy(to, p, n);
        p += n;
        return true;
    };
    const QString broken = excel95Failure(QStringLiteral("读取程序的输出不完整"));
    char magic[sizeof excel95::Magic];
    quint8 status = 0;
    if (!take(magic, sizeof magic) || std::memcmp(magic, excel95::Magic, sizeof magic) != 0 || !take(&status, 1)) {
        reason = broken;
        return false;
    }
    // Status 1 means records follow. Status 0 is a refusal of exactly nine more bytes: a code and
    // two numbers; any other status or length counts as broken.
    if (status != 1) {
        quint8 why = 0;
        quint32 first = 0, second = 0;
        if (status != 0 || !take(&why, 1) || !take(&first, 4) || !take(&second, 4) || p != end)
            reason = broken;
        else
            reason = failureText(excel95::Failure(why), first, second);
        return false;
    }
    // Each break ends in the broken message. Success needs an End tag as the very last byte, so
    // output cut off between two records is refused too.
    for (;;) {
        quint8 tag = 0;
        if (!take(&tag, 1))
            break;
        if (tag == excel95::End) {
            if (p == end)
                return true;
            break;
        }
        quint32 row = 0, length = 0;
        quint16 column = 0;
        if (tag != excel95::TextCell || !take(&row, 4) || !take(&column, 2) || !take(&length, 4))
            break;
        // Everything is checked before the casts to int and before the text is viewed: a 16-bit
        // column can reach 65535, and the length must fit in the bytes left.
        if (row < 1 || row > quint32(MaxRows) || column < 1 || column > MaxColumns || length > MaxTextBytes
            || std::size_t(end - p) < length)
            break;
        if (!data.addText(int(row), int(column), std::string_view(p, length))) {
            reason = data.budgetReason();
            return false;
        }
        p += length;
    }
    reason = broken;
    return false;
}

bool readXls(const QString &path, SheetData &data, QString &reason)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        reason = QStringLiteral("无法打开文件（%1）").arg(file.errorString());
        return false;
    }
    // Checked before readAll(), so an oversized file is never loaded.
    if (file.size() > MaxInflatedTotal) {
        reason = QStringLiteral("文件过大（超过%1MB）").arg(MaxInflatedTotal / (1024 * 1024));
        return false;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    bool textsMissing = false;
    if (!readBiff(bytes, data, reason, textsMissing))
        return false;
    if (!textsMissing)
        return true;
    // Excel 5 and 95 texts are in the workbook's code page; freexl converts
    // them, in a process of its own.
    QByteArray output;
    // The helper opens path itself. Its texts arrive after the cells readBiff() added, so one for
    // row 2 may follow a cell of row 900; SheetData sets such cells aside until finish().
    // Whichever step fails sets the reason.
    return runHelper(path, output, reason) && decodeExcel95Output(output, data, reason);
}

} // namespace wssgq::workbook

// An empty path restores the search of the folders.
void Excel95HelperSeam::setProgram(const QString &path)
{
    wssgq::workbook::programOverride() = path;
}

// Takes effect at the next helper run; one already waiting keeps the timeout it read.
void Excel95HelperSeam::setTimeout(int milliseconds)
{
    wssgq::workbook::timeoutOverride() = milliseconds;
}

