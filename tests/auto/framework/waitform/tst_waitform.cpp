#include "qvWaitForm.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

class tst_WaitForm : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void keepsTheNewestThreeLinesOldestOnTop_data();
    void keepsTheNewestThreeLinesOldestOnTop();
    void hideWaitWithoutWindowDoesNothing();
    void blocksOtherWindowsAndGivesTheFocusBack();
    void leavesWindowsDisabledByOthersDisabled();
    void progressLineFollowsTheMessages();
};

void tst_WaitForm::cleanup()
{
    HideWait();
}

void tst_WaitForm::keepsTheNewestThreeLinesOldestOnTop_data()
{
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("one line") << QStringList{"正在打开文件"} << QStringList{"正在打开文件"};
    QTest::newRow("three lines") << QStringList{"一", "二", "三"} << QStringList{"一", "二", "三"};
    QTest::newRow("four lines drop the oldest")
        << QStringList{"一", "二", "三", "四"} << QStringList{"二", "三", "四"};
    QTest::newRow("six lines keep the last three")
        << QStringList{"1", "2", "3", "4", "5", "6"} << QStringList{"4", "5", "6"};
}

void tst_WaitForm::keepsTheNewestThreeLinesOldestOnTop()
{
    QFETCH(QStringList, shown);
    QFETCH(QStringList, expected);

    for (const QString &text : shown)
        ShowWait(text);

    TWaitForm *w = WaitWindow();
    QVERIFY(w);
    QVERIFY(w->isVisible());
    QCOMPARE(w->MessageLabel->text(), expected.join('\n'));
    const int n = int(expected.size());
    const int lh = w->LineHeight();
    QVERIFY(lh >= 16);
    QCOMPARE(w->MessageLabel->height(), lh * n);
    QCOMPARE(w->MessageLabel->y(), (w->Panel->height() - lh * n) / 2);
    QCOMPARE(w->MessageLabel->x(), 80);
    QCOMPARE(w->Animation->geometry(), QRect(20, 20, 48, 45));
    QVERIFY(w->Animation->Active());
}

void tst_WaitForm::hideWaitWithoutWindowDoesNothing()
{
    QWidget other;
    other.show();
    HideWait();
    QCOMPARE(WaitWindow(), nullptr);
    QVERIFY(other.isEnabled());
}

void tst_WaitForm::blocksOtherWindowsAndGivesTheFocusBack()
{
    QWidget first;
    QPushButton *button = new QPushButton("按钮", &first);
    button->resize(80, 30);
    first.show();
    QWidget second;
    second.show();
    first.activateWindow();
    QApplication::processEvents();
    QCOMPARE(QApplication::activeWindow(), &first);

    ShowWait("正在导入");
    QPointer<TWaitForm> w = WaitWindow();
    QVERIFY(w);
    QVERIFY(!first.isEnabled());
    QVERIFY(!second.isEnabled());
    QVERIFY(w->isEnabled());

    QSignalSpy clicks(button, &QPushButton::clicked);
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(clicks.count(), 0);

    ShowWait("第二行");
    QVERIFY(!first.isEnabled());

    HideWait();
    QVERIFY(w.isNull());
    QVERIFY(first.isEnabled());
    QVERIFY(second.isEnabled());
    QApplication::processEvents();
    QCOMPARE(QApplication::activeWindow(), &first);

    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(clicks.count(), 1);
}

void tst_WaitForm::leavesWindowsDisabledByOthersDisabled()
{
    QWidget busy;
    busy.setEnabled(false);
    busy.show();
    ShowWait("正在导入");
    HideWait();
    QVERIFY(!busy.isEnabled());
}

void tst_WaitForm::progressLineFollowsTheMessages()
{
    SetWaitProgress(1, 2); // no window: nothing
    QCOMPARE(WaitWindow(), nullptr);

    ShowWait("正在导入");
    ShowWait("第二行");
    TWaitForm *w = WaitWindow();
    QCOMPARE(w->ProgressText(), QString());
    SetWaitProgress(300, 1200);
    QCOMPARE(w->ProgressText(), QStringLiteral("已处理 300 / 1200 行"));
    QCOMPARE(w->ProgressLabel->y(), w->MessageLabel->y() + w->MessageLabel->height());
    QVERIFY(w->ProgressLabel->geometry().bottom() < w->Panel->height());
    SetWaitProgress(600, 0);
    QCOMPARE(w->ProgressText(), QStringLiteral("已处理 600 行"));
    QCOMPARE(w->Lines(), (QStringList{"正在导入", "第二行"}));
}

QTEST_MAIN(tst_WaitForm)
#include "tst_waitform.moc"
