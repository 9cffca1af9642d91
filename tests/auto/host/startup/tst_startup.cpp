#include <controls/widgetmsgbox.h>
#include <host/hoststartup.h>

#include <QApplication>
#include <QLocale>
#include <QMessageBox>
#include <QTest>

#include <memory>

// What the host sets up for every window, in the test's own application.
class tst_Startup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { HostStartup::setUpApplication(); }

    void messageBoxWithoutCaptionShowsTheApplicationName()
    {
        const std::unique_ptr<QMessageBox> untitled(buildMessageBox(QStringLiteral("请选择账套"), QString(), 48));
        QCOMPARE(untitled->windowTitle(), QStringLiteral("非标证券化投资"));
        const std::unique_ptr<QMessageBox> titled(buildMessageBox(QStringLiteral("删除失败"), QStringLiteral("删除"), 16));
        QCOMPARE(titled->windowTitle(), QStringLiteral("删除"));
        // No display name: the platform would append it to every window title.
        QCOMPARE(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());
    }

    void qtSpeaksChineseWhateverTheSystemLocale()
    {
        // The tests run under LC_ALL=C.UTF-8.
        QCOMPARE(QLocale().language(), QLocale::Chinese);
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("取消"));
        QCOMPARE(QCoreApplication::translate("QWidgetTextControl", "&Copy"), QStringLiteral("复制(&C)"));
    }

    void offscreenAskedIsTakenAsAsked()
    {
        // The test runs offscreen without DISPLAY: what was asked is used.
        QVERIFY(HostStartup::displayUsable());
        qputenv("QT_QPA_PLATFORM", "xcb");
        const QByteArray display = qgetenv("DISPLAY");
        qunsetenv("DISPLAY");
        QVERIFY(!HostStartup::displayUsable());
        qputenv("QT_QPA_PLATFORM", "offscreen");
        if (!display.isEmpty())
            qputenv("DISPLAY", display);
    }
};

QTEST_MAIN(tst_Startup)
#include "tst_startup.moc"
