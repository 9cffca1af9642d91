/*
 * Builds a fixed-size dialog with a header, a read-only text area and a bar with the close button.
 * Callers fill the text through TStrings, which keeps a list of lines beside the edit's document.
 * Add and Clear change both, while Count, Strings and Text read only the list, so text set
 * directly on the edit is not seen there. Showing the window centres it the first time and returns
 * the view to the top left each time.
 */
#include "ImportInterfaceFrm.h"

#include <controls/modalseam.h>
#include <controls/qvcontrols.h>

#include <QApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QShowEvent>
#include <QTextCursor>
#include <QVBoxLayout>

namespace {

// The header icon: a sheet of a workbook with an arrow into it.
QPixmap importIcon()
{
    QPixmap pm(32, 40);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x2E, 0x5E, 0x2E), 1));
    p.setBrush(Qt::white);
    // With antialiasing on, half-pixel coordinates centre a one-pixel pen on a pixel row or
    // column, which keeps the lines sharp.
    p.drawRect(QRectF(3.5, 6.5, 25, 30));
    p.fillRect(QRectF(4, 7, 24, 6), QColor(0x3C, 0x8D, 0x3C));
    p.setPen(QPen(QColor(0x9C, 0xB8, 0x9C), 1));
    // Gives y = 19, 25 and 31, three row lines inside the sheet.
    for (int y = 19; y < 36; y += 6)
        p.drawLine(QPointF(4, y + 0.5), QPointF(28, y + 0.5));
    p.drawLine(QPointF(12.5, 13), QPointF(12.5, 36));
    p.drawLine(QPointF(20.5, 13), QPointF(20.5, 36));
    p.setPen(QPen(QColor(0x1F, 0x4E, 0xA0), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(QPointF(16, 1.5), QPointF(16, 10));
    p.drawLine(QPointF(12, 6.5), QPointF(16, 10.5));
    p.drawLine(QPointF(20, 6.5), QPointF(16, 10.5));
    return pm;
}

// The window's text font has no CJK glyphs; Chinese text falls back to a
// CJK face of the system.
QFont richEditFont()
{
    const QString family = QStringLiteral("MS Sans Serif");
    // The substitution table belongs to the whole application, so a list already registered for
    // this family is kept as it is.
    if (QFont::substitutes(family).isEmpty())
        QFont::insertSubstitutions(family, {QStringLiteral("Noto Sans CJK SC"), QStringLiteral("WenQuanYi Micro Hei"),
                                            QStringLiteral("SimSun"), QStringLiteral("Sans Serif")});
    QFont f(family);
    f.setPixelSize(13);
    return f;
}

} // namespace

void TStrings::Clear()
{
    m_lines.clear();
    m_owner->setPlainText(QString());
}

void TStrings::Add(const QString &text)
{
    // An empty document already has one block, so the first line fills it; inserting a block would
    // leave a blank paragraph on top. The list decides, not the document, so an empty string added
    // first still counts as a line.
    if (m_lines.isEmpty()) {
        m_owner->setPlainText(text);
    } else {
        // A cursor on the document can write even though the edit is read-only for the user. A
        // line break inside text starts another paragraph but remains one entry in the list.
        QTextCursor cursor(m_owner->document());
        cursor.movePosition(QTextCursor::End);
        cursor.insertBlock();
        cursor.insertText(text);
    }
    m_lines.append(text);
}

QString TStrings::Text() const
{
    QString text;
    for (const QString &line : m_lines)
        text += line + QStringLiteral("\r\n");
    return text;
}

// m_lines receives a pointer to an edit still under construction, which works because TStrings
// only stores it there.
TRichEdit::TRichEdit(QWidget *parent)
    : QTextEdit(parent), m_lines(this)
{
    setAcceptRichText(false);
}

TInterfaceFrom::TInterfaceFrom(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("导入说明"));
    // The panels are placed by hand against this size: 48 for the header, 472 for the text and 49
    // for the button bar make 569. Change them together.
    setFixedSize(854, 569);

    Panel3 = new TPanel(this);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    Panel3->setGeometry(0, 0, 854, 48);
    QFont headFont(QStringLiteral("宋体"));
    headFont.setPixelSize(12);
    Panel3->setFont(headFont);

    Image1 = new TImage(Panel3);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(8, 4, 32, 40);
    Image1->SetPicture(importIcon());

    lb_Caption = new TLabel(QStringLiteral("自动导入接口说明"), Panel3);
    lb_Caption->setObjectName(QStringLiteral("lb_Caption"));
    QFont bold = headFont;
    bold.setBold(true);
    lb_Caption->setFont(bold);
    lb_Caption->move(53, 8);
    lb_Caption->adjustSize();

    lb_Content = new TLabel(QStringLiteral("自动导入接口信息"), Panel3);
    lb_Content->setObjectName(QStringLiteral("lb_Content"));
    lb_Content->move(78, 28);
    lb_Content->adjustSize();

    pnl4 = new TPanel(this);
    pnl4->setObjectName(QStringLiteral("pnl4"));
    pnl4->setGeometry(0, 569 - 49, 854, 49);

    btnClose = new TBitBtn(QStringLiteral("关闭"), pnl4);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setGeometry(750, 12, 75, 29);
    btnClose->SetModalResult(mrCancel);
    btnClose->SetCancel(true);
    // Otherwise QDialog could make Enter press this button.
    btnClose->setAutoDefault(false);

    pnl2 = new TPanel(this);
    pnl2->setObjectName(QStringLiteral("pnl2"));
    pnl2->setGeometry(0, 48, 854, 569 - 48 - 49);

    RichEdit1 = new TRichEdit(pnl2);
    RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
    RichEdit1->setFrameShape(QFrame::NoFrame);
    RichEdit1->setReadOnly(true);
    RichEdit1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    RichEdit1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Long lines stay on one row and are reached with the horizontal bar.
    RichEdit1->setLineWrapMode(QTextEdit::NoWrap);
    RichEdit1->setFont(richEditFont());
    auto *fill = new QVBoxLayout(pnl2);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(RichEdit1);

    // This is a real entry in the list: a caller that adds lines without Clear() first will have
    // it on top.
    RichEdit1->Lines()->Add(QStringLiteral("RichEdit1"));
}

TInterfaceFrom::~TInterfaceFrom() = default;

void TInterfaceFrom::showEvent(QShowEvent *event)
{
    // showEvent runs on every show; the flag keeps a position the user has since chosen.
    if (!m_positioned) {
        m_positioned = true;
        CentreOnMainForm(this);
    }
    // The lines were added at the end: the reader starts at the first one,
    // at its left edge, however long and wide the instructions are.
    RichEdit1->moveCursor(QTextCursor::Start);
    QDialog::showEvent(event);
    // moveCursor only has to make the cursor visible; zeroing both bars fixes the view at the
    // corner.
    RichEdit1->horizontalScrollBar()->setValue(0);
    RichEdit1->verticalScrollBar()->setValue(0);
}
