/*
 * Shows the application's message texts in a QMessageBox and turns the pressed button back into a
 * Windows-style number. The presenter installed here builds a box, runs it modally, reads its
 * result and deletes it. Building and reading are tied together by a dynamic property: each button
 * carries its result number, so the reader needs no knowledge of which buttons the flags chose.
 */
#include "widgetmsgbox.h"

#include <hostintf/msgbox.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>

namespace {
const char *const kResultProperty = "qvMsgBoxResult";
// What a title bar takes besides its caption: the window icon, the close
// box and their margins.
constexpr int kTitleBarRoom = 96;

QPushButton *addButton(QMessageBox *box, const QString &caption, QMessageBox::ButtonRole role, int result)
{
    QPushButton *button = box->addButton(caption, role);
    button->setProperty(kResultProperty, result);
    return button;
}
} // namespace

QMessageBox *buildMessageBox(const QString &text, const QString &caption, int flags, QWidget *parent)
{
    auto *box = new QMessageBox(parent);
    box->setText(text);
    // Plain text keeps characters such as < and & in a message as they are; Qt's automatic
    // detection could take them for markup.
    box->setTextFormat(Qt::PlainText);
    QString title = caption;
    if (title.isEmpty())
        title = ApplicationCaption();
    if (title.isEmpty())
        title = QGuiApplication::applicationDisplayName();
    box->setWindowTitle(title);

    // Each group of flag bits is masked on its own. For example 292 is 0x124: 0x20 picks the
    // question icon, 4 picks Yes and No, and 0x100 makes the second button the default.
    switch (flags & 0xF0) {
    case MB_ICONSTOP: box->setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box->setIcon(QMessageBox::Question); break;
    case MB_ICONWARNING: box->setIcon(QMessageBox::Warning); break;
    case MB_ICONINFORMATION: box->setIcon(QMessageBox::Information); break;
    default: box->setIcon(QMessageBox::NoIcon); break;
    }

    QList<QPushButton *> buttons;
    QPushButton *escape = nullptr;
    switch (flags & 0x0F) {
    case MB_OKCANCEL:
        buttons << addButton(box, QStringLiteral("确定"), QMessageBox::AcceptRole, IDOK);
        buttons << addButton(box, QStringLiteral("取消"), QMessageBox::RejectRole, IDCANCEL);
        escape = buttons.at(1);
        break;
    case 4: // MB_YESNO
        buttons << addButton(box, QStringLiteral("是"), QMessageBox::YesRole, 6);
        buttons << addButton(box, QStringLiteral("否"), QMessageBox::NoRole, 7);
        escape = buttons.at(1);
        break;
    default:
        buttons << addButton(box, QStringLiteral("确定"), QMessageBox::AcceptRole, IDOK);
        escape = buttons.at(0);
        break;
    }
    // A lone OK button stays the default even when the flags ask for the second one, so the index
    // never runs past the list.
    const int defaultIndex = ((flags & 0xF00) == MB_DEFBUTTON2 && buttons.size() > 1) ? 1 : 0;
    box->setDefaultButton(buttons.at(defaultIndex));
    box->setEscapeButton(escape);
    // As wide as its caption needs, with room for the title bar's icon and
    // close box: a short message never cuts the caption off.
    if (auto *grid = qobject_cast<QGridLayout *>(box->layout())) {
        QFont titleFont = QApplication::font("QMdiSubWindowTitleBar");
        titleFont.setBold(true);
        const int wanted = QFontMetrics(titleFont).horizontalAdvance(title) + kTitleBarRoom;
        // An empty row of height 0 below the existing ones, spanning all columns, forces the
        // minimum width without adding height.
        grid->addItem(new QSpacerItem(wanted, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                      grid->columnCount());
    }
    return box;
}

int messageBoxResult(const QMessageBox *box)
{
    const QAbstractButton *clicked = box->clickedButton();
    if (!clicked)
        clicked = box->escapeButton();
    if (!clicked)
        return IDCANCEL;
    return clicked->property(kResultProperty).toInt();
}

void InstallWidgetMsgBox()
{
    SetMsgBoxPresenter([](const QString &text, const QString &caption, int flags) {
        // An open modal dialog comes before the active window as parent, so that the message
        // stands over the dialog that raised it.
        QWidget *parent = QApplication::activeModalWidget();
        if (!parent)
            parent = QApplication::activeWindow();
        QMessageBox *box = buildMessageBox(text, caption, flags, parent);
        box->exec();
        const int result = messageBoxResult(box);
        delete box;
        return result;
    });
}
