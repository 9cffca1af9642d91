/*
 * Runs installBookMenu against a fake module window and checks the button it adds to the
 * navigation panel, the FundID it keeps in the settings file and the message the window gets when
 * another book is chosen. The book list is the scripted answer to Get_UserBooks. QtTest calls
 * init() before each test function and data row, so the settings file, the current book and the
 * script start afresh; a test that needs another list or a failure scripts it before it calls
 * installBookMenu. The tests then find the button by its object name and read its text, its menu's
 * actions or the file.
 */
#include <contracts/moduleintf.h>
#include <host/hostcommands.h>
#include <hostintf/dllinterface.h>
#include <hostintf/transportscope.h>
#include <support/scriptedtransport.h>
#include <values/textutil.h>

#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// What the host sees of the module window: the interface, a navigation
// panel with a layout, and the messages it is sent.
class FakeModuleWindow : public QWidget, public IModuleWindow
{
    Q_OBJECT
    Q_INTERFACES(IModuleWindow)
public:
    // The window owns the panel and the panel owns its layout, so a window on a test's stack frees
    // them when it goes out of scope.
    FakeModuleWindow() : panel(new QWidget(this)) { new QVBoxLayout(panel); }

    QWidget *GetNavigationPanel() override { return panel; }
    void InitializeTree() override {}

    QWidget *panel;
    // The WParam of each message in order of arrival. An entry appears only on delivery, which
    // lets a test tell a posted message from a sent one.
    QList<qintptr> messages;

protected:
    // Message events end here; other events must go on to QWidget, or the window would neither
    // show nor lay itself out.
    bool event(QEvent *e) override
    {
        if (e->type() == TWssgqMessageEvent::eventType()) {
            messages.append(static_cast<TWssgqMessageEvent *>(e)->WParam());
            return true;
        }
        return QWidget::event(e);
    }
};

// A file that cannot be opened reads as empty, so a comparison with expected text fails instead of
// stopping here.
QString readFile(const QString &name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Written without text mode, so line ends stay as given and the later comparison is exact. QVERIFY
// records a failed open and returns from this helper only.
void writeFile(const QString &name, const QString &text)
{
    QFile f(name);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text.toUtf8());
}

} // namespace

class tst_BookMenu : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_ini = m_dir.filePath(QStringLiteral("host/wssgq-host.ini"));
        QFile::remove(m_ini);
        SetIniFilename(m_ini);
        // The current book is state of the whole process, and choosing a book changes it to 1003,
        // so each test has to set it back.
        SetCurrentAccountBook(QStringLiteral("1000"));
        m_transport.reset();
        // The ordinary books, then the public entry and a group with their grants.
        m_transport.answer(QStringLiteral("Get_UserBooks"),
                           ScriptedTransport::recordsetXml({FieldDef{QStringLiteral("l_id"), ftVarWChar, 10},
                                                            FieldDef{QStringLiteral("vc_name"), ftVarWChar, 50},
                                                            FieldDef{QStringLiteral("l_grant"), ftVarWChar, 10},
                                                            FieldDef{QStringLiteral("l_kind"), ftVarWChar, 10}},
                                                           {{QStringLiteral("1000"), QStringLiteral("基金一"), QStringLiteral("3"), QStringLiteral("1")},
                                                            {QStringLiteral("1003"), QStringLiteral("基金三"), QStringLiteral("3"), QStringLiteral("1")},
                                                            {QStringLiteral("0"), QStringLiteral("<公共>"), QStringLiteral("3"), QStringLiteral("0")},
                                                            {QStringLiteral("9001"), QStringLiteral("产品组"), QStringLiteral("0"), QStringLiteral("2")}}));
    }

    // With no settings file the current book is written as FundID. Of the four scripted books only
    // 1000 and 1003 (l_kind 1) become menu entries; 0 and 9001 (l_kind 0 and 2) do not.
    void firstStartWritesTheCurrentBook()
    {
        FakeModuleWindow window;
        installBookMenu(&window);
        QString fundId;
        QVERIFY(ReadIniValue(m_ini, QStringLiteral("SysInfo"), QStringLiteral("FundID"), fundId));
        QCOMPARE(fundId, QStringLiteral("1000"));
        auto *button = window.panel->findChild<QToolButton *>(QStringLiteral("hostBookMenu"));
        QVERIFY(button);
        QCOMPARE(button->text(), QStringLiteral("账套：1000_基金一"));
        QStringList items;
        // The star marks a checked action, so one comparison covers texts, order and check mark.
        for (QAction *a : button->menu()->actions())
            items << a->text() + (a->isChecked() ? QStringLiteral("*") : QString());
        QCOMPARE(items, (QStringList{QStringLiteral("1000_基金一*"), QStringLiteral("1003_基金三")}));
    }

    void choosingABookWritesFundIdAndTellsTheWindow_data()
    {
        // The settings file before the start, after the start (a missing
        // FundID gets the current book) and after choosing book 1003.
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("started");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("key replaced, other lines kept")
            << "; host settings\n[Other]\nFundID=7\n[SysInfo]\nUser=2\nFundID=1000\nZ=1\n"
            << "; host settings\n[Other]\nFundID=7\n[SysInfo]\nUser=2\nFundID=1000\nZ=1\n"
            << "; host settings\n[Other]\nFundID=7\n[SysInfo]\nUser=2\nFundID=1003\nZ=1\n";
        // The old line is replaced as a whole: "fundid = 1000" loses its case and spacing, while
        // the section's heading stays as it was. The start leaves the file alone, since the key is
        // found in any case.
        QTest::newRow("key of another case replaced")
            << "[sysinfo]\nfundid = 1000\n" << "[sysinfo]\nfundid = 1000\n" << "[sysinfo]\nFundID=1003\n";
        // The new line goes before the blank line that ends the section, not after it.
        QTest::newRow("key added after the section's last entry")
            << "[SysInfo]\nUser=2\n\n[Next]\nA=1\n" << "[SysInfo]\nUser=2\nFundID=1000\n\n[Next]\nA=1\n"
            << "[SysInfo]\nUser=2\nFundID=1003\n\n[Next]\nA=1\n";
        QTest::newRow("section added")
            << "[Next]\nA=1\n" << "[Next]\nA=1\n[SysInfo]\nFundID=1000\n" << "[Next]\nA=1\n[SysInfo]\nFundID=1003\n";
    }
    void choosingABookWritesFundIdAndTellsTheWindow()
    {
        QFETCH(QString, before);
        QFETCH(QString, started);
        QFETCH(QString, chosen);
        // QFile creates files but not folders, so the "host" folder has to exist before the write.
        QDir().mkpath(QFileInfo(m_ini).absolutePath());
        writeFile(m_ini, before);
        FakeModuleWindow window;
        installBookMenu(&window);
        QCOMPARE(readFile(m_ini), started);

        auto *button = window.panel->findChild<QToolButton *>(QStringLiteral("hostBookMenu"));
        QVERIFY(button);
        // The second action is book 1003. value() gives null when the menu is too short, which the
        // next check reports instead of a crash.
        QAction *choice = button->menu()->actions().value(1);
        QVERIFY(choice);
        choice->trigger();
        QCOMPARE(readFile(m_ini), chosen);
        QCOMPARE(CurrentAccountBook(), QStringLiteral("1003"));
        QCOMPARE(button->text(), QStringLiteral("账套：1003_基金三"));
        QVERIFY(choice->isChecked());
        QVERIFY(window.messages.isEmpty());   // posted, not sent
        // Delivers what is queued for this window at once, without running an event loop.
        QCoreApplication::sendPostedEvents(&window);
        QCOMPARE(window.messages, (QList<qintptr>{WSSGQ_FUNDID_CHANGED}));
    }

    // In the navigation panel's width the button shows its book whole, on
    // a second line where one is too short; only a name wider than the
    // button is elided, and its tip is then the whole text.
    void theBookButtonShowsTheBookWhole_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("elided");
        QTest::newRow("short") << "基金一" << 1 << false;
        QTest::newRow("long") << "远航稳健增长一号" << 2 << false;
        QTest::newRow("wider than the button") << QString(40, u'远') << 2 << true;
    }
    void theBookButtonShowsTheBookWhole()
    {
        QFETCH(QString, name);
        QFETCH(int, lines);
        QFETCH(bool, elided);
        m_transport.answer(QStringLiteral("Get_UserBooks"),
                           ScriptedTransport::recordsetXml({FieldDef{QStringLiteral("l_id"), ftVarWChar, 10},
                                                            FieldDef{QStringLiteral("vc_name"), ftVarWChar, 50}},
                                                           {{QStringLiteral("1000"), name}}));
        FakeModuleWindow window;
        // How the text is broken depends on the button's width, so the panel is fixed before the
        // menu is installed.
        window.panel->setFixedSize(169, 300);  // the navigation panel's width
        installBookMenu(&window);
        // Layouts give their widgets real sizes only once the window is shown; before that the
        // width and height checked below would mean nothing.
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCoreApplication::processEvents();  // the panel's layout takes the button's new height
        auto *button = window.panel->findChild<QToolButton *>(QStringLiteral("hostBookMenu"));
        QVERIFY(button);
        const QString full = QStringLiteral("账套：1000_") + name;
        const QStringList shown = button->text().split(QLatin1Char('\n'));
        QCOMPARE(shown.size(), lines);
        // Measured with the button's own font, so the check does not depend on which font the
        // machine has.
        for (const QString &line : shown)
            QVERIFY2(button->fontMetrics().horizontalAdvance(line) <= button->width(), qPrintable(line));
        // Joined without a separator, so a line break may neither drop nor add a character. A
        // short name gives one line equal to the full text and a tip that differs from it; forty
        // characters give two lines that fall short of it, and the tip is then the full text.
        QCOMPARE(shown.join(QString()) == full, !elided);
        QCOMPARE(button->toolTip() == full, elided);
        QVERIFY(button->height() >= button->fontMetrics().height() * lines);
    }

    // The name comes from the book list, so without one the button shows the bare number 1000, and
    // the menu holds the error text as its only entry.
    void failedBookListLeavesADisabledEntry()
    {
        m_transport.fail(QStringLiteral("Get_UserBooks"), -1, QStringLiteral("没有账套权限"));
        FakeModuleWindow window;
        installBookMenu(&window);
        auto *button = window.panel->findChild<QToolButton *>(QStringLiteral("hostBookMenu"));
        QVERIFY(button);
        QCOMPARE(button->text(), QStringLiteral("账套：1000"));
        const QList<QAction *> items = button->menu()->actions();
        QCOMPARE(items.size(), 1);
        QCOMPARE(items.first()->text(), QStringLiteral("没有账套权限"));
        QVERIFY(!items.first()->isEnabled());
    }

private:
    QTemporaryDir m_dir;
    QString m_ini;
    ScriptedTransport m_transport;
    // Declared after m_transport, to which it points: members are destroyed in reverse order, so
    // the scope ends first.
    TransportScope m_scope{&m_transport};
};

// The tests use widgets, so they need the QApplication this main creates.
QTEST_MAIN(tst_BookMenu)
#include "tst_bookmenu.moc"
