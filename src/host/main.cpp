// wssgq-host: the host application. Loads the module library, installs the
// store as the business transport, and offers a few commands for scripts.

#include "hostcommands.h"
#include "hostsession.h"
#include "hostsettings.h"
#include "hoststartup.h"
#include <contracts/moduleintf.h>
#include <hostintf/dllinterface.h>
#include <store/businessstore.h>
#include <storetransport/storetransport.h>

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QLibrary>
#include <QMessageBox>
#include <QMetaObject>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <functional>

namespace {

// parseArgs fills this before Qt's application object exists, and the commands then read it
// unchanged. With "--db a.db call M P", db becomes a.db and args holds M and P.
struct Options
{
    QString db;           // empty: the default store
    int user = 1;
    QString trace;
    bool quitAfterStart = false;
    QStringList args;     // the command's own arguments
};

// parseArgs also uses -1, outside this set, to say that no exit is due yet. runApp can return the
// event loop's own code instead of one of these.
enum ExitCode { ExitOk = 0, ExitFailed = 1, ExitUsage = 2 };

const char *const kUsage =
    "用法：wssgq-host [--db STORE] [--user ID] [--trace FILE] [COMMAND ...]\n"
    "\n"
    "  --db STORE          SQLite 文件路径或 postgresql://用户:密码@主机:端口/数据库\n"
    "                      （缺省：应用数据文件夹中的 wssgq.db，首次启动程序时创建并写入演示数据）\n"
    "  --user ID           登录用户编号，正整数（缺省 1）\n"
    "  --trace FILE        把每次业务调用追加为一行：方法<TAB>参数<TAB>返回码\n"
    "  --quit-after-start  显示窗口后立即退出事件循环（测试用）；\n"
    "                      环境变量 WSSGQ_QUIT_AFTER_MS=N 则在 N 毫秒后退出\n"
    "  --help              显示本说明\n"
    "\n"
    "命令：\n"
    "  （无）              启动程序：加载模块库 lib/libwssgq.so（环境变量 WSSGQ_MODULE 可改）\n"
    "  init [--demo]       创建或升级数据库；--demo 写入演示数据\n"
    "  call METHOD [PARAMS] 以该用户调用一次业务方法：结果写到标准输出，错误写到标准错误\n"
    "  history [--category YWLB]  列出复核类业务的修改记录（最早的在前）：时间、用户、方法、主键、修改前 → 修改后；\n"
    "                      YWLB 为业务类别代码（如 1106）或方法前缀（如 Gqhq）\n"
    "  sheet FILE          列出工作簿第一张表的已用区域（导入读到的内容）\n"
    "  import --category YWLB FILE [--verify N]\n"
    "                      把工作簿导入该业务类别（不显示窗口）；--verify 缺省为系统参数 JCSZ_WSSGQSFFH；\n"
    "                      输出导入摘要（无法读取文件时再输出原因），全部行都导入成功时返回 0，否则返回 1\n"
    "  auto-quotes FILE    把工作簿导入为自动导入的债权行情（列：账套编号、债权代码、行情日期、行情价格、\n"
    "                      待偿期、可信度，从第二行起）；复核开启时待复核；输出导入摘要，全部行都导入成功时返回 0，否则返回 1\n"
    "\n"
    "除 init 外的命令不会创建数据库：--db 指向的数据库不存在时报错；缺省数据库在首次启动程序时创建。\n";

void printOut(const QString &text)
{
    writeText(stdout, text);
}

void printErr(const QString &text)
{
    writeText(stderr, text);
}

// Returns ExitUsage after printing, so a caller can leave with a single return statement. The help
// text goes to stderr here, while --help prints the same text to stdout.
int usage(const QString &problem = QString())
{
    if (!problem.isEmpty())
        printErr(problem + QLatin1Char('\n'));
    printErr(QString::fromUtf8(kUsage));
    return ExitUsage;
}

// The store with the transport installed for the signed-in user; lives for
// the whole command.
struct Session
{
    // Declared before transport because members are destroyed in reverse order: the transport,
    // which is given a raw pointer to the store, must go first.
    std::unique_ptr<BusinessStore> store;
    std::unique_ptr<StoreTransport> transport;

    bool start(const Options &o, QString *error, HostSession::Creation creation = HostSession::Creation::Refuse)
    {
        // The store, the user and the trace file are checked before anything global is set, so a
        // failed start installs no transport and signs nobody in. The error text comes from
        // whichever step failed.
        store = HostSession::openStore(o.db, error, creation);
        if (!store || !store->hasUser(o.user, error))
            return false;
        transport = std::make_unique<StoreTransport>(store.get());
        if (!o.trace.isEmpty() && !transport->setTraceFile(o.trace, error))
            return false;
        SetBusinessTransport(transport.get());
        SetCurrentUserID(o.user);
        return true;
    }

    // The destructor body runs before the members are destroyed, so the global transport is
    // cleared while the object it points to still exists. This also happens after a failed start.
    ~Session() { SetBusinessTransport(nullptr); }
};

// Shown in a box when there is a screen to show it on, always on stderr.
void reportStartError(const QString &text)
{
    printErr(text + QLatin1Char('\n'));
    // On the offscreen and minimal platforms a modal box would wait for a click nobody can give,
    // so there the text on stderr has to do.
    const QString platform = QGuiApplication::platformName();
    if (qobject_cast<QApplication *>(QCoreApplication::instance()) && platform != QLatin1String("offscreen")
        && platform != QLatin1String("minimal"))
        QMessageBox::critical(nullptr, QStringLiteral("非标证券化投资"), text);
}

using WssgqEntry = QWidget *(*)(const char16_t *text, int value, int *result);

// Both paths that obtain a window delete it before returning. The session is a local of this
// function, so the store and transport are still in place while the window is being destroyed.
int runApp(const Options &o)
{
    if (!o.args.isEmpty())
        return usage(QStringLiteral("多余的参数：%1").arg(o.args.join(QLatin1Char(' '))));
    QString error;
    Session session;
    if (!session.start(o, &error, HostSession::Creation::DefaultStore)) {
        reportStartError(error);
        return ExitFailed;
    }
    const QString modulePath = moduleLibraryPath();
    // Never unloaded: the module's classes and their meta-objects must
    // outlive every window it made.
    QLibrary module(modulePath);
    if (!module.load()) {
        reportStartError(QStringLiteral("无法加载模块库“%1”：%2").arg(modulePath, module.errorString()));
        return ExitFailed;
    }
    // The lookup uses the plain symbol name, so the module must export it with C linkage. The cast
    // is not checked: WssgqEntry has to match the module's real signature, or the call below is
    // undefined.
    const auto entry = reinterpret_cast<WssgqEntry>(module.resolve("Wssgq"));
    if (!entry) {
        reportStartError(QStringLiteral("模块库“%1”中没有函数 Wssgq").arg(modulePath));
        return ExitFailed;
    }
    int result = 0;
    QWidget *window = entry(u"", 0, &result);
    if (!window) {
        reportStartError(QStringLiteral("模块库“%1”的 Wssgq 没有创建窗口（结果 %2）").arg(modulePath).arg(result));
        return ExitFailed;
    }
    // InitializeTree is optional, so the meta-object is asked first; a window without it is simply
    // shown. The direct connection runs it at once, before the menu is added and the window
    // placed.
    if (window->metaObject()->indexOfMethod("InitializeTree()") >= 0)
        QMetaObject::invokeMethod(window, "InitializeTree", Qt::DirectConnection);
    installBookMenu(window);
    placeModuleWindow(window, CurrentUserID());
    window->show();
    // The current account book of the settings file (message 1594, 9999).
    QCoreApplication::postEvent(window, new TWssgqMessageEvent(WSSGQ_FUNDID_CHANGED));

    // WSSGQ_SCREENSHOT=FILE: the window as drawn, to a PNG, and quit.
    const QString screenshot = qEnvironmentVariable("WSSGQ_SCREENSHOT");
    // This branch returns before the window's place and list settings are kept, so a screenshot
    // run does not change what the next normal run starts with.
    if (!screenshot.isEmpty()) {
        // A short run of the real loop: the enable rules run when it goes
        // idle, so the buttons show the state a user would see.
        QEventLoop settle;
        QTimer::singleShot(300, &settle, &QEventLoop::quit);
        settle.exec();
        const bool saved = window->grab().save(screenshot, "PNG");
        delete window;
        if (!saved)
            printErr(QStringLiteral("无法保存截图“%1”\n").arg(screenshot));
        return saved ? ExitOk : ExitFailed;
    }

    // A value of -1 means no timer. The environment variable is read after the option and wins:
    // with --quit-after-start and WSSGQ_QUIT_AFTER_MS=500 the program stays up for 500 ms. A
    // negative or non-numeric value is ignored.
    int quitAfterMs = -1;
    if (o.quitAfterStart)
        quitAfterMs = 0;
    bool ok = false;
    const int envMs = qEnvironmentVariableIntValue("WSSGQ_QUIT_AFTER_MS", &ok);
    if (ok && envMs >= 0)
        quitAfterMs = envMs;
    // Even with 0 ms the timer fires only once exec() is running. Calling quit() directly here
    // would come before the loop and not end it.
    if (quitAfterMs >= 0)
        QTimer::singleShot(quitAfterMs, qApp, &QCoreApplication::quit);

    const int rc = QApplication::exec();
    // Both keep calls take the live window, so they must come before the delete.
    keepModuleWindowPlace(window, CurrentUserID());
    keepModuleListSettings(window);
    delete window;
    return rc;
}

// Works on the store alone: no transport is installed and the user number is not checked, so this
// command can prepare a database that has no users yet.
int runInit(const Options &o)
{
    bool demo = false;
    for (const QString &a : o.args) {
        if (a == QLatin1String("--demo"))
            demo = true;
        else
            return usage(QStringLiteral("init 不认识的参数：%1").arg(a));
    }
    QString error;
    bool created = false;
    const bool isDefault = o.db.isEmpty();
    std::unique_ptr<BusinessStore> store;
    int before = 0;
    if (isDefault) {
        store = HostSession::openStore(QString(), &error, HostSession::Creation::DefaultStore, &created);
    } else {
        store = BusinessStore::open(o.db, &error);
        if (store) {
            // Read before migrate() changes it, since the report compares the two versions: 2
            // before and 3 after is reported as an upgrade from 2 to 3.
            before = store->schemaVersion();
            if (!store->migrate(&error))
                store.reset();
        }
    }
    if (!store) {
        printErr(error + QLatin1Char('\n'));
        return ExitFailed;
    }
    // Demo data is written only after the schema is in place. If writing fails, the command
    // returns ExitFailed, but nothing here takes back a migration that has already run.
    if (demo && !store->writeDemoData(&error)) {
        printErr(error + QLatin1Char('\n'));
        return ExitFailed;
    }
    const int after = store->schemaVersion();
    QString text = QStringLiteral("数据库：%1\n").arg(store->displayName());
    if (created)
        text += QStringLiteral("已创建数据库，架构版本 %1，已写入演示数据\n").arg(after);
    else if (before == after)
        text += QStringLiteral("架构已是最新版本 %1\n").arg(after);
    else
        text += QStringLiteral("架构已从版本 %1 升级到 %2\n").arg(before).arg(after);
    if (demo)
        text += QStringLiteral("演示数据已写入\n");
    printOut(text);
    return ExitOk;
}

// Runs a command as the signed-in user on an existing store.
int inSession(const Options &o, const std::function<int()> &command)
{
    QString error;
    Session session;
    if (!session.start(o, &error)) {
        printErr(error + QLatin1Char('\n'));
        return ExitFailed;
    }
    // The session is still in scope during this call, so business calls made by the command reach
    // its transport. It is torn down once the exit code is known.
    return command();
}

// The module's batch import over the store (cmd_import.cpp).
int runImport(const Options &o)
{
    return inSession(o, [&] { return runImportCommand(o.args); });
}

// The host's feed of automatic debt quotes (cmd_autoquotes.cpp).
int runAutoQuotes(const Options &o)
{
    if (o.args.size() != 1)
        return usage(QStringLiteral("auto-quotes 需要一个工作簿文件名"));
    return inSession(o, [&] { return runAutoQuotesCommand(o.args.first()); });
}

// The argument count is checked before the session starts, so a usage mistake never opens the
// database. A result code of zero or more is success; only a negative one is an error.
int runCall(const Options &o)
{
    if (o.args.isEmpty() || o.args.size() > 2)
        return usage(QStringLiteral("call 需要业务方法名和可选的参数文档"));
    return inSession(o, [&] {
        QString error;
        // The answer goes out as the store writes it: a list of a million
        // rows is never held whole.
        const int rc = BussinessMethodStreamed(o.args.at(0), o.args.value(1), [](const char *utf8, qsizetype n) {
            // False tells the sender that stdout took fewer bytes than it was given, for instance
            // because a pipe was closed.
            return std::fwrite(utf8, 1, size_t(n), stdout) == size_t(n);
        }, error);
        if (rc < 0) {
            // Part of the answer may already be in stdout's buffer. Flushing it first keeps the
            // error text after it when both streams go to the same place.
            std::fflush(stdout);
            printErr((error.isEmpty() ? QStringLiteral("业务方法 %1 失败（返回 %2，没有错误信息）").arg(o.args.at(0)).arg(rc) : error)
                     + QLatin1Char('\n'));
            return int(ExitFailed);
        }
        printOut(QStringLiteral("\n"));
        return int(ExitOk);
    });
}

// Opens the store without a Session, so --user has no effect here. An empty category is passed on
// when the option is not given, and if it is given twice the last one counts.
int runHistory(const Options &o)
{
    QString category;
    for (int i = 0; i < o.args.size(); ++i) {
        const QString &a = o.args.at(i);
        // The bound check keeps ++i inside the list. A trailing "--category" with no value fails
        // this test and the next one, and is reported as an unknown argument.
        if (a == QLatin1String("--category") && i + 1 < o.args.size())
            category = o.args.at(++i);
        else if (a.startsWith(QLatin1String("--category=")))
            category = a.mid(int(qstrlen("--category=")));
        else
            return usage(QStringLiteral("history 不认识的参数：%1").arg(a));
    }
    QString error;
    const std::unique_ptr<BusinessStore> store = HostSession::openStore(o.db, &error);
    // Each entry goes out as it is read: a long trail is never held whole.
    const auto print = [](const BusinessStore::AuditEntry &e) {
        // The last four texts go into one arg() call, which fills their places in a single pass.
        // Chained calls would treat a "%6" inside a stored value as a place to fill.
        const QByteArray line = QStringLiteral("%1\t用户%2\t%3\t%4\t%5 → %6\n")
                                    .arg(e.time).arg(e.userId).arg(e.method, e.key, e.before, e.after)
                                    .toUtf8();
        return std::fwrite(line.constData(), 1, size_t(line.size()), stdout) == size_t(line.size());
    };
    if (!store || !store->auditTrail(category, print, &error)) {
        std::fflush(stdout);
        printErr(error + QLatin1Char('\n'));
        return ExitFailed;
    }
    std::fflush(stdout);
    return ExitOk;
}

// The commands; later ones (sheet FILE, import ..., history) slot in here.
struct Command
{
    const char *name;   // nullptr: the app, run when no command is given
    bool gui;
    std::function<int(const Options &)> run;
    bool offscreen = false;  // a QApplication that never shows anything
};

// The app entry must stay first, because parseArgs starts from element 0 when no command is named.
// Its null name also keeps it out of the lookup by name. A new command needs only a row here and
// its line in kUsage.
const Command kCommands[] = {
    {nullptr, true, runApp},
    {"init", false, runInit},
    {"call", false, runCall},
    {"history", false, runHistory},
    {"sheet", false, [](const Options &o) { return runSheetCommand(o.args); }},
    {"import", true, runImport, true},
    {"auto-quotes", false, runAutoQuotes},
};

// Parses the global options up to the command; the rest belongs to it.
// Returns -1 when parsed, else the exit code.
int parseArgs(int argc, char **argv, Options &o, const Command *&command)
{
    command = &kCommands[0];
    int i = 1;
    // Takes i by reference, so the form "--db a.db" also consumes the following argument, while
    // "--db=a.db" does not. "--dbx" matches neither form and ends up as an unknown option.
    auto valueOf = [&](const QString &arg, const QString &name, QString &value) -> int {
        // 1 matched, 0 not this option, -1 missing value
        if (arg == name) {
            if (i + 1 >= argc)
                return -1;
            value = QString::fromLocal8Bit(argv[++i]);
            return 1;
        }
        if (arg.startsWith(name + QLatin1Char('='))) {
            value = arg.mid(name.size() + 1);
            return 1;
        }
        return 0;
    };
    for (; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        // Anything not starting with "--" is taken as the command name, including words with a
        // single dash. Global options therefore have to stand before it: in "init --db a.db" the
        // last two words go to init, which rejects them.
        if (!arg.startsWith(QLatin1String("--"))) {
            command = nullptr;
            for (const Command &c : kCommands)
                if (c.name && arg == QLatin1String(c.name))
                    command = &c;
            if (!command)
                return usage(QStringLiteral("不认识的命令：%1").arg(arg));
            for (++i; i < argc; ++i)
                o.args << QString::fromLocal8Bit(argv[i]);
            return -1;
        }
        if (arg == QLatin1String("--help")) {
            printOut(QString::fromUtf8(kUsage));
            return ExitOk;
        }
        if (arg == QLatin1String("--quit-after-start")) {
            o.quitAfterStart = true;
            continue;
        }
        QString value;
        int m;
        // The || stops at the first match, so m holds that option's result and the other one is
        // not tried. Zero from both means the argument is neither of them.
        if ((m = valueOf(arg, QStringLiteral("--db"), o.db)) != 0
            || (m = valueOf(arg, QStringLiteral("--trace"), o.trace)) != 0) {
            if (m < 0)
                return usage(QStringLiteral("选项 %1 缺少值").arg(arg));
            // An empty --db would silently fall back to the default store.
            if (arg.startsWith(QLatin1String("--db")) && o.db.isEmpty())
                return usage(QStringLiteral("选项 --db 的值不能为空"));
            continue;
        }
        if ((m = valueOf(arg, QStringLiteral("--user"), value)) != 0) {
            bool ok = false;
            // A missing value leaves the text empty, which fails the conversion just as "abc"
            // does; "0" and "-3" convert but fail the range test. All of them end in the same
            // message.
            o.user = value.toInt(&ok);
            if (m < 0 || !ok || o.user <= 0)
                return usage(QStringLiteral("--user 应为正整数：%1").arg(value));
            continue;
        }
        return usage(QStringLiteral("不认识的选项：%1").arg(arg));
    }
    return -1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication::setOrganizationName(QStringLiteral("wssgq"));
    QCoreApplication::setApplicationName(QStringLiteral("wssgq-host"));

    Options options;
    const Command *command = nullptr;
    // Parsing runs on the raw argv before any Qt application exists, so --help and usage errors
    // work without a display.
    const int parsed = parseArgs(argc, argv, options, command);
    if (parsed >= 0)
        return parsed;

    // Held until main returns, so it outlives the windows and stores that the command makes and
    // destroys.
    std::unique_ptr<QCoreApplication> app;
    if (command->gui) {
        if (command->offscreen) {
            // Qt picks its platform plugin while QApplication is constructed, so the variable has
            // to be set before that.
            qputenv("QT_QPA_PLATFORM", "offscreen");
        } else if (!HostStartup::displayUsable()) {
            // QApplication ends the process by itself when it cannot reach a display. Testing
            // first allows a readable message and a normal exit code.
            printErr(HostStartup::noDisplayText() + QLatin1Char('\n'));
            return ExitFailed;
        }
        app = std::make_unique<QApplication>(argc, argv);
        HostStartup::setUpApplication();
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    HostSession::setUpSettings();
    return command->run(options);
}
