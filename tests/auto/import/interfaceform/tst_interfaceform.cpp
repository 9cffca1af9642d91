/*
 * Drives the instructions window TInterfaceFrom the way a list frame does: RichEdit1 is cleared,
 * filled line by line, and the form is opened with ShowModalDialog. A ModalSeam::ScopedHandler
 * takes the user's place while the form is open, and its return value ends the modal call. What
 * the handler sees is kept in local variables and compared after the form has closed. The handler
 * therefore has to exist before ShowModalDialog is called.
 */
#include <controls/modalseam.h>
#include <controls/qvcontrols.h>
#include <import/ImportInterfaceFrm.h>

#include <QScrollBar>
#include <QtTest>

class tst_InterfaceForm : public QObject
{
    Q_OBJECT

private slots:
    void secondOpeningShowsOnlyItsOwnLines();
    void escAndCloseButtonCloseTheWindow_data();
    void escAndCloseButtonCloseTheWindow();
    void layoutFollowsTheForm();
    void opensAtTheFirstLineLeftAligned();
};

// What a business list frame does for its instructions command.
static QString showInstructions(const QStringList &lines)
{
    TInterfaceFrom form;
    form.RichEdit1->Lines()->Clear();
    for (const QString &line : lines)
        form.RichEdit1->Lines()->Add(line);
    // Declared before the handler, which holds a reference to it and is destroyed first.
    QString seen;
    ModalSeam::ScopedHandler handler([&seen](QDialog *dialog) {
        seen = dialog->findChild<QTextEdit *>(QStringLiteral("RichEdit1"))->toPlainText();
        return int(mrCancel);
    });
    ShowModalDialog(&form);
    return seen;
}

void tst_InterfaceForm::secondOpeningShowsOnlyItsOwnLines()
{
    // Five lines against three, so a line left over from the first opening would show in the
    // second comparison. The QString() entries must come back as blank lines.
    const QStringList first{QString(), QStringLiteral("自动导入功能支持导入股权行情信息"), QString(),
                            QStringLiteral("EXCEL文件---从第二行开始读取数据"),
                            QStringLiteral("第一字段：账套编号，格式如：1000, 不可为空")};
    const QStringList second{QString(), QStringLiteral("自动导入功能支持导入债权行情信息"), QString()};
    QCOMPARE(showInstructions(first), first.join(QLatin1Char('\n')));
    QCOMPARE(showInstructions(second), second.join(QLatin1Char('\n')));

    TInterfaceFrom form;
    form.RichEdit1->Lines()->Clear();
    for (const QString &line : second)
        form.RichEdit1->Lines()->Add(line);
    // The blank last line counts as a line of its own: 3, not 2.
    QCOMPARE(form.RichEdit1->Lines()->Count(), 3);
    QCOMPARE(form.RichEdit1->Lines()->Strings(1), second.at(1));
}

void tst_InterfaceForm::escAndCloseButtonCloseTheWindow_data()
{
    QTest::addColumn<bool>("pressEsc");
    QTest::newRow("Esc") << true;
    QTest::newRow("关闭 button") << false;
}

void tst_InterfaceForm::escAndCloseButtonCloseTheWindow()
{
    QFETCH(bool, pressEsc);
    TInterfaceFrom form;
    // Starts as true, so the test fails if the handler never runs.
    bool visibleAfter = true;
    ModalSeam::ScopedHandler handler([&](QDialog *dialog) {
        if (pressEsc)
            QTest::keyClick(dialog->findChild<QTextEdit *>(QStringLiteral("RichEdit1")), Qt::Key_Escape);
        else
            QTest::mouseClick(dialog->findChild<TBitBtn *>(QStringLiteral("btnClose")), Qt::LeftButton);
        // Read before the handler returns, so it is the key or click that must have hidden the
        // window, not the end of the modal call.
        visibleAfter = dialog->isVisible();
        return ModalSeam::dialogResult(dialog);
    });
    QCOMPARE(ShowModalDialog(&form), int(mrCancel));
    QCOMPARE(visibleAfter, false);
}

void tst_InterfaceForm::layoutFollowsTheForm()
{
    TInterfaceFrom form;
    QCOMPARE(form.windowTitle(), QStringLiteral("导入说明"));
    QCOMPARE(form.size(), QSize(854, 569));
    QCOMPARE(form.Panel3->geometry(), QRect(0, 0, 854, 48));
    // 520 + 49 = 569, so the panel ends at the form's lower edge.
    QCOMPARE(form.pnl4->geometry(), QRect(0, 520, 854, 49));
    QCOMPARE(form.btnClose->geometry(), QRect(750, 12, 75, 29));
    QCOMPARE(form.btnClose->text(), QStringLiteral("关闭"));
    QCOMPARE(form.lb_Caption->text(), QStringLiteral("自动导入接口说明"));
    QCOMPARE(form.lb_Caption->font().bold(), true);
    QCOMPARE(form.lb_Content->pos(), QPoint(78, 28));
    QCOMPARE(form.RichEdit1->isReadOnly(), true);
}

// Instructions longer and wider than the window (a trade's) open at their
// start: the first line visible, nothing scrolled to the right.
void tst_InterfaceForm::opensAtTheFirstLineLeftAligned()
{
    TInterfaceFrom form;
    form.RichEdit1->Lines()->Clear();
    form.RichEdit1->Lines()->Add(QString());
    form.RichEdit1->Lines()->Add(QStringLiteral("第一字段：账套编号，格式如：1000, 不可为空"));
    for (int i = 0; i < 40; ++i)
        form.RichEdit1->Lines()->Add(QStringLiteral("第%1字段：").arg(i + 2) + QString(120, QChar(0x6295)));
    // -1 differs from the expected 0, so a handler that did not run is noticed.
    int horizontal = -1, vertical = -1;
    ModalSeam::ScopedHandler handler([&](QDialog *) {
        // Delivers pending events first, so that the scroll positions are read after them.
        QApplication::processEvents();
        horizontal = form.RichEdit1->horizontalScrollBar()->value();
        vertical = form.RichEdit1->verticalScrollBar()->value();
        return int(mrCancel);
    });
    ShowModalDialog(&form);
    // Shows that the text really is wider than the view; otherwise a horizontal position of 0
    // would prove nothing.
    QVERIFY(form.RichEdit1->horizontalScrollBar()->maximum() > 0);
    QCOMPARE(horizontal, 0);
    QCOMPARE(vertical, 0);
}

QTEST_MAIN(tst_InterfaceForm)
#include "tst_interfaceform.moc"
