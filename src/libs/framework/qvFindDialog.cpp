/*
 * Asks for a text to find and the range to look in, and hands the search itself to the OnFind
 * callback. The caller fills the ranges with AddRange(), then presets the text and the range, and
 * runs the dialog with Execute(). Each click on the find button calls OnFind with the dialog,
 * whose handler can read GetFindText() and GetRange(); the click itself does not close the dialog.
 * Positions are computed once, in the constructor, from the font in use.
 */
#include "qvFindDialog.h"

#include <hostintf/errorreport.h>

#include <controls/comboboxvalue.h>
#include <controls/modalseam.h>

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

#include <exception>

namespace {

// Delphi MulDiv: value * numerator / denominator, rounded.
int mulDiv(int value, int numerator, int denominator)
{
    // The product is taken in 64 bits, and for values that are not negative a half rounds up: 50 *
    // 7 / 4 is 87.5 and gives (700 + 4) / 8 = 88. A zero denominator gives 0.
    return denominator == 0 ? 0 : int((qint64(value) * numerator * 2 + denominator) / (qint64(denominator) * 2));
}

} // namespace

TqvFindDialog::TqvFindDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("qvFindDialog"));
    setWindowTitle(QStringLiteral("查找"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    // The host main window's font when there is one.
    if (QWidget *main = parent ? parent->window() : QApplication::activeWindow())
        setFont(main->font());

    lblFindText = new QLabel(QStringLiteral("查找内容"), this);
    lblFindText->setObjectName(QStringLiteral("lblFindText"));
    edtFindText = new QLineEdit(this);
    edtFindText->setObjectName(QStringLiteral("edtFindText"));
    edtFindText->setMaxLength(255);
    lblFindText->setBuddy(edtFindText);

    lblRange = new QLabel(QStringLiteral("查找范围"), this);
    lblRange->setObjectName(QStringLiteral("lblRange"));
    cbbRange = new TqvComboBoxValue(this);
    cbbRange->setObjectName(QStringLiteral("cbbRange"));
    cbbRange->SetStyle(csDropDownList);
    cbbRange->setMaxVisibleItems(24);
    lblRange->setBuddy(cbbRange);

    btnFind = new QPushButton(QStringLiteral("查找"), this);
    btnFind->setObjectName(QStringLiteral("btnFind"));
    btnFind->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // Otherwise Cancel would become the default button on getting the focus, and Enter would close
    // the dialog instead of finding.
    btnCancel->setAutoDefault(false);

    connect(btnFind, &QPushButton::clicked, this, &TqvFindDialog::findClicked);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    // Has to come last: it measures the size hints of the controls made above, in the font set
    // above.
    layoutInDialogUnits();
}

TqvFindDialog::~TqvFindDialog() = default;

void TqvFindDialog::layoutInDialogUnits()
{
    static const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    const QFontMetrics fm(font());
    // The average width of the 52 letters. Four horizontal units make one such width and eight
    // vertical units one line height, so the layout grows with the font.
    const int avgWidth = mulDiv(fm.horizontalAdvance(letters), 1, 52);
    const int height = fm.height();
    auto hx = [&](int units) { return mulDiv(units, avgWidth, 4); };
    auto vy = [&](int units) { return mulDiv(units, height, 8); };

    const int labelX = hx(8);
    const int boxX = hx(48);
    const int boxWidth = hx(124);
    const int labelHeight = lblFindText->sizeHint().height();
    const int editHeight = edtFindText->sizeHint().height();
    const int comboHeight = cbbRange->sizeHint().height();

    const int row1 = vy(12);
    lblFindText->setGeometry(labelX, row1, boxX - labelX, labelHeight);
    edtFindText->setGeometry(boxX, row1 - 4, boxWidth, editHeight);
    const int boxBottom = row1 - 4 + editHeight;
    cbbRange->setGeometry(boxX, boxBottom + 12, boxWidth, comboHeight);
    // 4 pixels below the top of its box, the same offset as between the first label and its edit.
    lblRange->setGeometry(labelX, boxBottom + 16, boxX - labelX, labelHeight);

    const int buttonTop = boxBottom + 12 + comboHeight + 15;
    const int buttonWidth = hx(50);
    const int buttonHeight = vy(14);
    btnFind->setGeometry(hx(63), buttonTop, buttonWidth, buttonHeight);
    btnCancel->setGeometry(hx(117), buttonTop, buttonWidth, buttonHeight);

    // The Cancel button ends at 117 + 50 = 167 units, which leaves 13 units at the right edge.
    setFixedSize(hx(180), buttonTop + buttonHeight + 13);
}

void TqvFindDialog::AddRange(const QString &columnIndexText, const QString &caption)
{
    cbbRange->AddItemValue(caption, columnIndexText);
}

void TqvFindDialog::SetFindText(const QString &text)
{
    edtFindText->setText(text);
    edtFindText->selectAll();
}

void TqvFindDialog::SetRange(const QString &value)
{
    // A range that is not in the list falls back to the first one and clears the text, so set the
    // text before the range. With an empty list nothing changes.
    if (cbbRange->IndexOfValue(value) >= 0) {
        cbbRange->SetValue(value);
    } else if (cbbRange->count() > 0) {
        cbbRange->setCurrentIndex(0);
        edtFindText->clear();
    }
}

QString TqvFindDialog::GetRange() const
{
    return cbbRange->GetValue();
}

QString TqvFindDialog::GetFindText() const
{
    // A text of spaces alone comes back empty.
    return edtFindText->text().trimmed();
}

int TqvFindDialog::Execute()
{
    return ShowModalDialog(this);
}

void TqvFindDialog::showEvent(QShowEvent *event)
{
    if (QScreen *screen = this->screen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
    // Selected on every show, so typing replaces the previous text.
    edtFindText->setFocus();
    edtFindText->selectAll();
    QDialog::showEvent(event);
}

void TqvFindDialog::findClicked()
{
    if (!OnFind)
        return;
    // Reached from a button click: nothing may propagate into Qt.
    try {
        OnFind(this);
    } catch (const std::exception &e) {
        ReportApplicationError(e);
    }
}
