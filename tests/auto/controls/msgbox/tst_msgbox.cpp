/*
 * Checks the message box that buildMessageBox makes from a text, a caption and flags, and the
 * number messageBoxResult reads back from it. No test calls exec(): a box is built, inspected or
 * shown and clicked, and then asked for its result. Each test owns its box through a unique_ptr.
 */
#include <controls/widgetmsgbox.h>

#include <hostintf/msgbox.h>

#include <QAbstractButton>
#include <QFontMetrics>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>
#include <memory>

class tst_MsgBox : public QObject
{
    Q_OBJECT
private slots:
    void flagsGiveIconButtonsAndDefault_data();
    void flagsGiveIconButtonsAndDefault();
    void pressedButtonGivesItsNumber();
    void emptyCaptionShowsTheApplicationName();
    void aShortMessageLeavesRoomForItsCaption();
};

void tst_MsgBox::flagsGiveIconButtonsAndDefault_data()
{
    QTest::addColumn<int>("flags");
    QTest::addColumn<int>("icon");
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<QString>("defaultButton");
    QTest::addColumn<int>("escapeResult");

    QTest::newRow("0 plain OK") << 0 << int(QMessageBox::NoIcon) << QStringList{"确定"} << "确定" << 1;
    // 16, 48 and 64 change the icon alone. With 确定 as the single button, Esc gives its number, 1.
    QTest::newRow("16 stop") << 16 << int(QMessageBox::Critical) << QStringList{"确定"} << "确定" << 1;
    QTest::newRow("48 warning") << 48 << int(QMessageBox::Warning) << QStringList{"确定"} << "确定" << 1;
    QTest::newRow("64 information") << 64 << int(QMessageBox::Information) << QStringList{"确定"} << "确定" << 1;
    QTest::newRow("33 question, OK default") << 33 << int(QMessageBox::Question) << QStringList{"确定", "取消"} << "确定" << 2;
    // 289 is 33 + 256: the same icon and buttons, but the default moves to 取消. Esc gives 2 in both
    // rows, wherever the default stands.
    QTest::newRow("289 question, Cancel default") << 289 << int(QMessageBox::Question) << QStringList{"确定", "取消"} << "取消" << 2;
}

void tst_MsgBox::flagsGiveIconButtonsAndDefault()
{
    QFETCH(int, flags);
    std::unique_ptr<QMessageBox> box(buildMessageBox(QStringLiteral("请确认是否删除所选的数据"), QStringLiteral("确认删除"), flags));
    QCOMPARE(box->text(), QStringLiteral("请确认是否删除所选的数据"));
    QCOMPARE(box->windowTitle(), QStringLiteral("确认删除"));
    QTEST(int(box->icon()), "icon");
    QStringList captions;
    for (QAbstractButton *button : box->buttons())
        captions << button->text();
    // QMessageBox orders the buttons by role; compare as sets of captions in role order.
    QFETCH(QStringList, buttons);
    QCOMPARE(captions.size(), buttons.size());
    for (const QString &caption : buttons)
        QVERIFY2(captions.contains(caption), qPrintable(caption));
    QTEST(box->defaultButton()->text(), "defaultButton");
    QTEST(messageBoxResult(box.get()), "escapeResult");   // nothing clicked: as Esc
}

void tst_MsgBox::pressedButtonGivesItsNumber()
{
    // With 289 the default button is 取消 and Esc gives 2, so the 1 expected below can only come
    // from the click.
    std::unique_ptr<QMessageBox> box(buildMessageBox(QStringLiteral("确认"), QString(), 289));
    for (QAbstractButton *button : box->buttons()) {
        if (button->text() == QStringLiteral("确定")) {
            // QMessageBox records the clicked button before it closes.
            box->show();
            button->click();
        }
    }
    QCOMPARE(messageBoxResult(box.get()), 1);
}

void tst_MsgBox::emptyCaptionShowsTheApplicationName()
{
    // The display name belongs to the application object and outlasts this test; the next test
    // passes its caption itself.
    QGuiApplication::setApplicationDisplayName(QStringLiteral("非标证券化投资"));
    std::unique_ptr<QMessageBox> box(buildMessageBox(QStringLiteral("x"), QString(), 48));
    QCOMPARE(box->windowTitle(), QStringLiteral("非标证券化投资"));
}

void tst_MsgBox::aShortMessageLeavesRoomForItsCaption()
{
    const QString caption = QStringLiteral("非标证券化投资");
    std::unique_ptr<QMessageBox> box(buildMessageBox(QStringLiteral("卖出数量不能为0"), caption, 48));
    box->show();
    QApplication::processEvents();
    QFont titleFont = QApplication::font("QMdiSubWindowTitleBar");
    titleFont.setBold(true);
    // The message is short, so a box fitted to its text alone could be narrower than its title.
    // The bound is the caption's width in the bold title font plus 96 pixels.
    QVERIFY2(box->width() >= QFontMetrics(titleFont).horizontalAdvance(caption) + 96, qPrintable(QString::number(box->width())));
    box->hide();
}

QTEST_MAIN(tst_MsgBox)
#include "tst_msgbox.moc"
