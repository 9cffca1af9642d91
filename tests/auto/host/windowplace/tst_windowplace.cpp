// Where the host opens the module's window: two thirds of the screen the
// first time, then where each user left it; what it keeps of the lists.

#include <host/hostsettings.h>
#include <values/textutil.h>

#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

class tst_WindowPlace : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        QVERIFY(m_dir.isValid());
        SetIniFilename(m_dir.filePath(QStringLiteral("host%1.ini").arg(++m_run)));
    }

    void firstStartTakesTwoThirdsOfTheScreenCentred()
    {
        QWidget window;
        window.resize(300, 200);
        placeModuleWindow(&window, 1);
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        QCOMPARE(window.width(), area.width() * 2 / 3);
        QCOMPARE(window.height(), area.height() * 2 / 3);
        QVERIFY(qAbs(window.geometry().center().x() - area.center().x()) <= 1);
        QVERIFY(qAbs(window.geometry().center().y() - area.center().y()) <= 1);
    }

    void eachUserGetsBackTheirOwnPlace()
    {
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        const QRect mine(area.left() + 10, area.top() + 20, 500, 300);
        {
            QWidget window;
            window.setGeometry(mine);
            QVERIFY(keepModuleWindowPlace(&window, 1));
        }
        QWidget again;
        placeModuleWindow(&again, 1);
        QCOMPARE(again.geometry(), mine);
        QWidget other;
        other.resize(300, 200);
        placeModuleWindow(&other, 2);
        QCOMPARE(other.width(), area.width() * 2 / 3);
    }

    // A place kept on a screen that is gone, or no window at all, is not used.
    void aPlaceOffEveryScreenIsNotKept_data()
    {
        QTest::addColumn<QString>("kept");
        QTest::newRow("far right of every screen") << "100000,100,800,600";
        QTest::newRow("too small to be a window") << "10,10,20,20";
        QTest::newRow("not four numbers") << "10,10,800";
        QTest::newRow("text") << "wide";
    }
    void aPlaceOffEveryScreenIsNotKept()
    {
        QFETCH(QString, kept);
        QFile ini(IniFilename());
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[Window]\nPlace1=" + kept.toUtf8() + "\n");
        ini.close();
        QWidget window;
        window.resize(300, 200);
        placeModuleWindow(&window, 1);
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        QCOMPARE(window.size(), QSize(area.width() * 2 / 3, area.height() * 2 / 3));
    }

    // A screen smaller than the window's design: the window keeps its size
    // where the screen allows.
    void aSmallScreenKeepsTheDesignWithinTheScreen()
    {
        QWidget window;
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        window.resize(area.width() * 3 / 4, area.height() * 2);
        placeModuleWindow(&window, 1);
        QCOMPARE(window.size(), QSize(area.width() * 3 / 4, area.height()));
    }

    // What the window remembers of its lists goes to [Lists] beside the
    // place; a value that would break the file's lines is not written.
    void theListsTheWindowRemembersAreKept()
    {
        QWidget window;
        window.setProperty("KeptSettings", QVariantMap{{QStringLiteral("Range7_1102"), QStringLiteral("20240101,20240131")},
                                                       {QStringLiteral("Sort7_1102"), QStringLiteral("D_RQ DESC")},
                                                       {QStringLiteral("Widths7_1102"), QStringLiteral("a=1\n[Window]")}});
        QVERIFY(keepModuleWindowPlace(&window, 7));
        QVERIFY(keepModuleListSettings(&window));
        QString value;
        QVERIFY(ReadIniValue(IniFilename(), QStringLiteral("Lists"), QStringLiteral("Range7_1102"), value));
        QCOMPARE(value, QStringLiteral("20240101,20240131"));
        QVERIFY(ReadIniValue(IniFilename(), QStringLiteral("Lists"), QStringLiteral("Sort7_1102"), value));
        QCOMPARE(value, QStringLiteral("D_RQ DESC"));
        QVERIFY(!ReadIniValue(IniFilename(), QStringLiteral("Lists"), QStringLiteral("Widths7_1102"), value));
        QVERIFY(ReadIniValue(IniFilename(), QStringLiteral("Window"), QStringLiteral("Place7"), value));
    }

private:
    QTemporaryDir m_dir;
    int m_run = 0;
};

QTEST_MAIN(tst_WindowPlace)
#include "tst_windowplace.moc"
