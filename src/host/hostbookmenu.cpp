// The host's book button at the foot of the module's navigation panel: the
// user's books, the one chosen written to the settings file.
#include "hostcommands.h"
#include "hostsettings.h"

#include <contracts/moduleintf.h>
#include <hostintf/dllinterface.h>
#include <hostintf/xmloperator.h>
#include <recordset/recordset.h>
#include <values/textutil.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLayout>
#include <QActionGroup>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QSaveFile>
#include <QToolButton>

namespace {

struct Book
{
    QString code;
    QString name;
};

// The signed-in user's books, as the module's selectors list them: the
// ordinary books (l_kind 1, or no l_kind), not the public entry and the
// groups the answer also carries with their grants.
QList<Book> userBooks(QString *error)
{
    QList<Book> books;
    Variant result;
    if (BussinessMethod(QStringLiteral("Get_UserBooks"), FormatParam(QStringLiteral("<Param type=\"%s\"/>"), {QStringLiteral("用户账套")}),
                        result, *error) < 0)
        return books;
    const RecordsetPtr rs = XmlToRecordSet(result.toString());
    if (!rs)
        return books;
    const int kind = rs->fieldIndex(QStringLiteral("l_kind"));
    for (rs->moveFirst(); !rs->eof(); rs->moveNext())
        if (kind < 0 || rs->value(kind).isNull() || rs->value(kind).toString() == QLatin1String("1"))
            books.append({rs->value(QStringLiteral("l_id")).toString(), rs->value(QStringLiteral("vc_name")).toString()});
    return books;
}

const QString kBookHint = QStringLiteral("当前账套：选择后写入设置文件，并通知模块窗口");

// The book button: "账套：…" on one line where it fits, else the book on a
// second line, elided only when even that line is wider than the button;
// an elided text is the button's tip in full.
class TBookButton : public QToolButton
{
public:
    explicit TBookButton(QWidget *parent) : QToolButton(parent) {}

    void setBookText(const QString &text)
    {
        m_text = text;
        layOut(isVisible());
    }

    // Never wider than the panel gives: the text follows the width.
    QSize minimumSizeHint() const override { return {0, QToolButton::minimumSizeHint().height()}; }

protected:
    void resizeEvent(QResizeEvent *e) override
    {
        QToolButton::resizeEvent(e);
        layOut(true);
    }

private:
    // placed: the button has its width in the panel (before, the text is
    // kept whole on one line).
    void layOut(bool placed)
    {
        const int room = width() - 12;  // the frame and the text's margins
        const QFontMetrics metrics = fontMetrics();
        const QString head = QStringLiteral("账套：");
        QString shown = m_text;
        bool elided = false;
        if (placed && metrics.horizontalAdvance(m_text) > room && m_text.startsWith(head)) {
            const QString book = m_text.mid(head.size());
            const QString line = metrics.elidedText(book, Qt::ElideRight, room);
            elided = line != book;
            shown = head + QLatin1Char('\n') + line;
        }
        setToolTip(elided ? m_text : kBookHint);
        if (shown != text()) {
            setText(shown);
            updateGeometry();
        }
    }

    QString m_text;
};

QString buttonText(const QString &code, const QList<Book> &books)
{
    for (const Book &b : books) {
        if (b.code == code)
            return QStringLiteral("账套：%1_%2").arg(b.code, b.name);
    }
    return QStringLiteral("账套：%1").arg(code);
}

} // namespace

void installBookMenu(QWidget *moduleWindow)
{
    // The window learns the book from the settings file only: a first start
    // writes the host's default there, so the window shows the book the
    // menu shows.
    QString stored;
    if (!ReadIniValue(IniFilename(), QStringLiteral("SysInfo"), QStringLiteral("FundID"), stored) || stored.trimmed().isEmpty())
        writeIniValue(IniFilename(), QStringLiteral("SysInfo"), QStringLiteral("FundID"), CurrentAccountBook());

    auto *module = qobject_cast<IModuleWindow *>(moduleWindow);
    QWidget *panel = module ? module->GetNavigationPanel() : nullptr;
    if (!panel || !panel->layout())
        return;
    QString error;
    const QList<Book> books = userBooks(&error);

    auto *button = new TBookButton(panel);  // owned by the panel
    button->setObjectName(QStringLiteral("hostBookMenu"));
    button->setPopupMode(QToolButton::InstantPopup);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setBookText(buttonText(CurrentAccountBook(), books));
    auto *menu = new QMenu(button);
    auto *group = new QActionGroup(menu);
    for (const Book &b : books) {
        QAction *a = menu->addAction(b.code + QLatin1Char('_') + b.name);
        a->setCheckable(true);
        a->setChecked(b.code == CurrentAccountBook());
        group->addAction(a);
        QPointer<QWidget> window = moduleWindow;
        QObject::connect(a, &QAction::triggered, button, [button, window, books, code = b.code] {
            // The window reads the book from the file: without it, nothing changes.
            if (!writeIniValue(IniFilename(), QStringLiteral("SysInfo"), QStringLiteral("FundID"), code)) {
                QMessageBox::warning(window, QStringLiteral("账套"), QStringLiteral("无法写入设置文件“%1”").arg(IniFilename()));
                return;
            }
            SetCurrentAccountBook(code);
            button->setBookText(buttonText(code, books));
            if (window)
                QCoreApplication::postEvent(window, new TWssgqMessageEvent(WSSGQ_FUNDID_CHANGED));
        });
    }
    if (books.isEmpty())
        menu->addAction(error.isEmpty() ? QStringLiteral("（没有可用的账套）") : error)->setEnabled(false);
    button->setMenu(menu);
    panel->layout()->addWidget(button);
}
