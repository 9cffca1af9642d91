#include "hoststartup.h"

#include <hostintf/errorreport.h>
#include <hostintf/msgbox.h>

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <dlfcn.h>

namespace {

// libxcb, as Qt's own X11 platform uses it; looked up at run time so that
// the host does not link against X11.
struct XcbProbe
{
    using Connect = void *(*)(const char *display, int *screen);
    using HasError = int (*)(void *connection);
    using Disconnect = void (*)(void *connection);

    static bool canConnect()
    {
        void *lib = dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
        if (!lib)
            return false;
        const auto connect = reinterpret_cast<Connect>(dlsym(lib, "xcb_connect"));
        const auto hasError = reinterpret_cast<HasError>(dlsym(lib, "xcb_connection_has_error"));
        const auto disconnect = reinterpret_cast<Disconnect>(dlsym(lib, "xcb_disconnect"));
        bool ok = false;
        if (connect && hasError && disconnect) {
            void *connection = connect(nullptr, nullptr);   // DISPLAY
            ok = connection && hasError(connection) == 0;
            if (connection)
                disconnect(connection);
        }
        dlclose(lib);
        return ok;
    }
};

} // namespace

namespace HostStartup {

QString noDisplayText()
{
    return QStringLiteral("未找到可用的显示器：请在图形桌面会话中运行，或用 xvfb-run 运行"
                          "（例如 xvfb-run -a bash scripts/run-app.sh）。"
                          " No display found: run it in a desktop session or with xvfb-run.");
}

bool displayUsable()
{
    // The first platform of the list is the one Qt tries first.
    const QString asked = qEnvironmentVariable("QT_QPA_PLATFORM").section(QLatin1Char(';'), 0, 0).trimmed();
    if (!asked.isEmpty() && !asked.startsWith(QLatin1String("xcb")))
        return true;
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return false;
    return XcbProbe::canConnect();
}

void setUpApplication()
{
    // Not the application's display name: the platform would append that
    // to every window title ("股权行情信息_新建 — …").
    SetApplicationCaption(QStringLiteral("非标证券化投资"));
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // "qt_zh_CN" gathers the catalogs of Qt's modules (qtbase and others).
    auto *translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(QStringLiteral("qt_zh_CN"), folder) || translator->load(QStringLiteral("qtbase_zh_CN"), folder))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
    InstallApplicationErrorReporter();
}

} // namespace HostStartup
