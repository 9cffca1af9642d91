/*
 * Implements the account-book selector: a wrapper widget around a combo box whose rows are rebuilt
 * from a book list. The item model holds the state that counts: check marks in multiple mode, the
 * current row in single mode. User input arrives through the inner combo and ends in userToggled
 * or userPicked, which report a change directly. Changes made by code note the codes first, alter
 * the model under m_updating, and then report only if the codes differ.
 */
#include "combobook.h"

#include "modalseam.h"

#include <hostintf/msgbox.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHelpEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStandardItemModel>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QToolButton>

// The inner combo: in multiple mode it paints the selection summary itself
// and keeps its popup open while check boxes are toggled.
class BookComboBox : public QComboBox
{
public:
    explicit BookComboBox(TqvComboBook *owner) : QComboBox(owner), m_owner(owner)
    {
        // Calling view() builds the popup list along with Qt's own filters on it. Qt runs the
        // filter installed last first, so this one sees the clicks before Qt can close the popup.
        view()->viewport()->installEventFilter(this);
        view()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!m_owner->m_multi)
            return QComboBox::eventFilter(watched, event);
        // A row toggles on a press and release on it inside the open list.
        // The release of the click that opened the list (its press went to
        // the box) toggles nothing, however long the user held the button.
        if (watched == view()->viewport() && event->type() == QEvent::MouseButtonPress) {
            const QModelIndex index = view()->indexAt(static_cast<QMouseEvent *>(event)->position().toPoint());
            m_pressedRow = index.isValid() ? index.row() : -1;
            return true;
        }
        if (watched == view()->viewport() && event->type() == QEvent::MouseButtonRelease) {
            const QModelIndex index = view()->indexAt(static_cast<QMouseEvent *>(event)->position().toPoint());
            const int pressed = m_pressedRow;
            m_pressedRow = -1;
            // The validity test is needed: a press and release below the last row both give -1 and
            // would otherwise count as a match. Pressing row 2 and releasing on row 3 toggles
            // nothing.
            if (index.isValid() && index.row() == pressed)
                m_owner->userToggled(index.row());
            return true;
        }
        if (watched == view() && event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            if (key->key() == Qt::Key_Space || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                const QModelIndex index = view()->currentIndex();
                if (index.isValid())
                    m_owner->userToggled(index.row());
                // Swallowed even without a current row, so that these keys do not close the list.
                return true;
            }
        }
        return QComboBox::eventFilter(watched, event);
    }
    void paintEvent(QPaintEvent *) override
    {
        QStyleOptionComboBox option;
        initStyleOption(&option);
        if (m_owner->m_multi)
            option.currentIcon = QIcon();
        // A long name is cut with an ellipsis; the tool tip shows it whole.
        option.currentText = fontMetrics().elidedText(shownText(), Qt::ElideRight, textWidth(option));
        paintFilledComboBox(this, option, TColorToQColor(m_owner->Color()));
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        if (m_owner->m_readOnly) {
            // Ignoring the event passes it to the parent widget, so keys such as Enter and Escape
            // still work in a surrounding dialog.
            event->ignore();
            return;
        }
        QComboBox::keyPressEvent(event);
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        if (!m_owner->m_readOnly)
            QComboBox::mousePressEvent(event);
    }
    void wheelEvent(QWheelEvent *event) override
    {
        // In multiple mode the wheel would move the current row, and the index handler would take
        // that for a toggle.
        if (!m_owner->m_readOnly && !m_owner->m_multi)
            QComboBox::wheelEvent(event);
    }
    void showPopup() override
    {
        if (m_owner->m_readOnly)
            return;
        // No row has the number -1, so a release that arrives without a press inside the list
        // cannot match.
        m_pressedRow = -1;
        QComboBox::showPopup();
    }
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::ToolTip) {
            QStyleOptionComboBox option;
            initStyleOption(&option);
            showFullTextTip(this, static_cast<QHelpEvent *>(event), shownText(), textWidth(option));
            return true;
        }
        return QComboBox::event(event);
    }

private:
    QString shownText() const { return m_owner->m_multi ? m_owner->summaryText() : currentText(); }
    // The width available for text, less 2 pixels. Painting and the tool tip both use it, so the
    // tip judges by the same width at which the name is cut.
    int textWidth(const QStyleOptionComboBox &option) const
    {
        return style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this).width() - 2;
    }

    TqvComboBook *m_owner; // Not owned: the parent selector.
    int m_pressedRow = -1; // the row of the last press inside the open list
};

TqvComboBook::TqvComboBook(QWidget *parent)
    : QWidget(parent), LookProperties(this, QPalette::Base, clWhite, false), m_bookType(QStringLiteral("用户账套"))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    m_combo = new BookComboBox(this);
    // A child of the combo, so it is deleted with it.
    m_model = new QStandardItemModel(m_combo);
    m_combo->setModel(m_model);
    m_combo->setMaxVisibleItems(16);
    m_combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_combo->setMinimumContentsLength(4);
    m_combo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    layout->addWidget(m_combo, 1);
    m_editButton = new QToolButton(this);
    m_editButton->setText(QStringLiteral("…"));
    m_editButton->setFocusPolicy(Qt::NoFocus);
    m_editButton->setFixedWidth(20);
    m_editButton->setVisible(false);
    layout->addWidget(m_editButton);
    connect(m_editButton, &QToolButton::clicked, this, [this] {
        if (OnEditButtonClick)
            OnEditButtonClick(this);
        else
            ChooseFromList();
    });
    setFocusPolicy(Qt::StrongFocus);
    setFocusProxy(m_combo);
    connect(m_combo, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Set while code moves the index. Without this check, such moves would count as picks by
        // the user and OnChange could fire twice.
        if (m_updating)
            return;
        if (m_multi) {
            // Enter on a row of the popup selects it in Qt's sense: take it as a toggle.
            if (index >= 0) {
                userToggled(index);
                m_updating = true;
                // The signal comes only when the index changes, so it goes back to -1 to let the
                // same row be chosen again. The flag keeps this reset from being handled as
                // another pick.
                m_combo->setCurrentIndex(-1);
                m_updating = false;
            }
            return;
        }
        userPicked(index);
    });
}

TqvComboBook::~TqvComboBook() = default;

// Defined here because the header only forward-declares BookComboBox, and the conversion to
// QComboBox needs the full type.
QComboBox *TqvComboBook::comboBox() const
{
    return m_combo;
}

bool TqvComboBook::Load()
{
    QString error;
    const bool ok = m_books.load(m_bookType, &error);
    if (!ok && !error.isEmpty())
        qvMsgBox(error, QString(), MB_ICONWARNING);
    // Runs after a failed load too, so the rows match whatever the book list now holds. OnChange
    // fires if a selected book is gone.
    refresh();
    return ok;
}

bool TqvComboBook::isOffered(const BookEntry &entry) const
{
    // With EntryID 1, a grant of 3 passes (3 & 1 = 1) and a grant of 2 does not (2 & 1 = 0). With
    // another EntryID both are offered.
    return m_entryId != 1 || (entry.grant & 1) != 0;
}

QStringList TqvComboBook::OfferedCodes() const
{
    QStringList codes;
    for (int row = 0; row < m_model->rowCount(); ++row)
        codes << m_model->item(row)->data(Qt::UserRole).toString();
    return codes;
}

// Works from the rows alone, in row order. The meaning of a selected row depends on m_multi, so
// callers that switch the mode must read the codes first.
QStringList TqvComboBook::SelectedCodes() const
{
    QStringList codes;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const QStandardItem *item = m_model->item(row);
        const bool selected = m_multi ? item->checkState() == Qt::Checked : row == m_combo->currentIndex();
        if (selected)
            codes << item->data(Qt::UserRole).toString();
    }
    return codes;
}

QString TqvComboBook::GetCodes() const
{
    return SelectedCodes().join(QLatin1Char(','));
}

QString TqvComboBook::summaryText() const
{
    QStringList texts;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const QStandardItem *item = m_model->item(row);
        if (item->checkState() == Qt::Checked)
            texts << item->text();
    }
    return texts.join(QLatin1Char(','));
}

// Reports nothing itself; callers compare the codes before and after. The old selection must be
// passed in, because clearing the model loses it.
void TqvComboBook::rebuild(const QStringList &keep)
{
    m_updating = true;
    m_model->clear();
    for (const BookEntry &entry : m_books.entries()) {
        if (!isOffered(entry))
            continue;
        auto *item = new QStandardItem(entry.displayText());
        item->setData(entry.id, Qt::UserRole);
        item->setEditable(false);
        if (m_multi) {
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
        }
        m_model->appendRow(item);
    }
    // Qt selects row 0 by itself when rows enter an empty combo, so this undoes it; otherwise the
    // first book would look chosen.
    m_combo->setCurrentIndex(-1);
    // The flag is not a counter: setSelection sets and clears it on its own, so this stretch ends
    // before that call.
    m_updating = false;
    setSelection(keep);
}

void TqvComboBook::refresh()
{
    const QString before = GetCodes();
    rebuild(SelectedCodes());
    fireIfChanged(before);
}

// Moves the selection without calling OnChange. Codes that are not offered are dropped silently.
void TqvComboBook::setSelection(const QStringList &codes)
{
    const QStringList offered = OfferedCodes();
    m_updating = true;
    if (m_multi) {
        for (int row = 0; row < m_model->rowCount(); ++row) {
            QStandardItem *item = m_model->item(row);
            const bool on = codes.contains(item->data(Qt::UserRole).toString());
            item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
        }
        m_combo->setCurrentIndex(-1);
        m_combo->update();
    } else {
        int index = -1;
        // The first offered code wins. With 1000 and 2001 offered and "3000,2001" asked for, 3000
        // gives -1 and 2001 gives index 1. If none matches, the index stays -1 and the selection
        // is cleared.
        for (const QString &code : codes) {
            index = offered.indexOf(code);
            if (index >= 0)
                break;
        }
        m_combo->setCurrentIndex(index);
    }
    m_updating = false;
}

void TqvComboBook::fireIfChanged(const QString &before)
{
    // Codes come in list order, so in multiple mode choosing "2001,1000" when "1000,2001" is
    // already selected counts as no change.
    if (GetCodes() != before && OnChange)
        OnChange(this);
}

void TqvComboBook::SelectCodes(const QString &codes)
{
    QStringList list;
    // Skipping empty parts handles ",,", and the test after trimming handles parts made only of
    // blanks: " 1000, ,2001" gives 1000 and 2001.
    for (const QString &code : codes.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString trimmed = code.trimmed();
        if (!trimmed.isEmpty())
            list << trimmed;
    }
    const QString before = GetCodes();
    setSelection(list);
    fireIfChanged(before);
}

void TqvComboBook::userPicked(int)
{
    // The combo has already moved; the previous codes are gone from it, so
    // every pick by the user is a change.
    if (OnChange)
        OnChange(this);
}

void TqvComboBook::userToggled(int row)
{
    QStandardItem *item = m_model->item(row);
    // The model returns null for a row it does not have. The read-only test belongs here because
    // the open list and the index handler both lead to this method.
    if (!item || m_readOnly)
        return;
    m_updating = true;
    item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    m_updating = false;
    m_combo->update();
    if (OnChange)
        OnChange(this);
}

int TqvComboBook::GetBookGrant(const QString &code) const
{
    const int index = m_books.indexOf(code);
    if (index < 0 || !isOffered(m_books.at(index)))
        return -1;
    return m_books.at(index).grant;
}

bool TqvComboBook::AddRight() const
{
    const QStringList codes = SelectedCodes();
    if (codes.isEmpty())
        return false;
    for (const QString &code : codes) {
        const int grant = GetBookGrant(code);
        // The sign test matters: -1 has all its bits set, so -1 & 1 is 1 and a code that is not
        // offered would pass as having the right.
        if (grant < 0 || (grant & 1) == 0)
            return false;
    }
    return true;
}

void TqvComboBook::SetEntryID(int id)
{
    if (id == m_entryId)
        return;
    // Both are read before rebuild clears the rows. If 1000 (grant 1) and 2001 (grant 2) are
    // checked, switching to EntryID 1 keeps only 1000 and fires OnChange.
    const QString before = GetCodes();
    const QStringList keep = SelectedCodes();
    m_entryId = id;
    rebuild(keep);
    fireIfChanged(before);
}

void TqvComboBook::SetMultiSelect(bool on)
{
    if (on == m_multi)
        return;
    const QString before = GetCodes();
    // Has to come before m_multi changes, since SelectedCodes would then look at the wrong kind of
    // mark. Going from multiple to single with "1000,2001" keeps 1000, the first one, and fires
    // OnChange.
    QStringList keep = SelectedCodes();
    m_multi = on;
    rebuild(keep);
    fireIfChanged(before);
}

bool TqvComboBook::ShowEditButton() const
{
    // isVisible() would also be false while the parent is not shown yet; isHidden() tells only
    // what was set for the button itself.
    return !m_editButton->isHidden();
}

void TqvComboBook::SetShowEditButton(bool on)
{
    m_editButton->setVisible(on);
}

void TqvComboBook::SetReadOnly(bool on)
{
    m_readOnly = on;
    m_editButton->setEnabled(!on);
}

void TqvComboBook::SetColor(int color)
{
    m_look.setColor(color);
    QPalette pal = m_combo->palette();
    pal.setColor(QPalette::Base, TColorToQColor(color));
    pal.setColor(QPalette::Button, TColorToQColor(color));
    m_combo->setPalette(pal);
}

void TqvComboBook::SetFontColor(int color)
{
    m_look.setFontColor(color);
    QPalette pal = m_combo->palette();
    // The disabled group is left alone, so a disabled control keeps its greyed text.
    for (QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText}) {
        pal.setColor(QPalette::Active, role, TColorToQColor(color));
        pal.setColor(QPalette::Inactive, role, TColorToQColor(color));
    }
    m_combo->setPalette(pal);
}

void TqvComboBook::SetTabStop(bool on)
{
    m_look.setTabStop(on);
    // The inner combo is the one that takes the focus, so it has to follow the outer widget's
    // policy.
    m_combo->setFocusPolicy(focusPolicy());
}

void TqvComboBook::ChooseFromList()
{
    if (m_readOnly)
        return;
    QDialog dialog(window());
    dialog.setObjectName(QStringLiteral("BookListDialog"));
    dialog.setWindowTitle(QStringLiteral("选择账套"));
    auto *layout = new QVBoxLayout(&dialog);
    auto *list = new QListWidget(&dialog);
    list->setObjectName(QStringLiteral("lstBooks"));
    // Long names are cut with an ellipsis (each shows whole as its tool tip).
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setTextElideMode(Qt::ElideRight);
    const QStringList selected = SelectedCodes();
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const QStandardItem *entry = m_model->item(row);
        auto *item = new QListWidgetItem(entry->text(), list);
        item->setData(Qt::UserRole, entry->data(Qt::UserRole));
        item->setToolTip(entry->text());
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(selected.contains(entry->data(Qt::UserRole).toString()) ? Qt::Checked : Qt::Unchecked);
    }
    // Connected after the rows are filled, so setting the initial check marks does not run this
    // handler.
    if (!m_multi) {
        // One book at most: checking one unchecks the others.
        connect(list, &QListWidget::itemChanged, &dialog, [list](QListWidgetItem *changed) {
            if (changed->checkState() != Qt::Checked)
                return;
            // Unchecking the other rows would emit itemChanged for each of them and enter this
            // handler again.
            const QSignalBlocker block(list);
            for (int row = 0; row < list->count(); ++row) {
                if (list->item(row) != changed)
                    list->item(row)->setCheckState(Qt::Unchecked);
            }
        });
    }
    layout->addWidget(list);
    auto *buttons = new QDialogButtonBox(&dialog);
    buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole)->setObjectName(QStringLiteral("btnOK"));
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("btnCancel"));
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    dialog.resize(340, 320);
    // Cancelling leaves the selection untouched, since the dialog works on its own copies of the
    // rows.
    if (ShowModalDialog(&dialog) != mrOk)
        return;
    QStringList codes;
    for (int row = 0; row < list->count(); ++row) {
        if (list->item(row)->checkState() == Qt::Checked)
            codes << list->item(row)->data(Qt::UserRole).toString();
    }
    // Goes through SelectCodes, so OnChange fires at most once, and not at all if OK confirms the
    // same books. With nothing checked the text is empty and the selection is cleared.
    SelectCodes(codes.join(QLatin1Char(',')));
}
