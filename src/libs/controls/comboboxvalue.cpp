/*
 * Shows captions in a combo box while the code stored as the item data of the selected item serves
 * as the control's value. Each selection route, be it SetValue, a typed match or the base class,
 * ends in setCurrentIndex, and the one connection made in the constructor turns the resulting
 * index change into OnChange. Routines that rebuild the box block its signals to stay silent, so
 * Clear has to call OnChange by itself. Typed text goes through matchIndex in both styles: from
 * the line edit's signals when editable, from keyPressEvent when not.
 */
#include "comboboxvalue.h"

#include <QDateTime>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyleOptionComboBox>

TqvComboBoxValue::TqvComboBoxValue(QWidget *parent)
    : QComboBox(parent), LookProperties(this, QPalette::Base, clWhite, false)
{
    setMaxVisibleItems(8);
    // Without NoInsert, text confirmed with Return could be added as an item that has no code.
    setInsertPolicy(QComboBox::NoInsert);
    // OnChange is looked up when the signal arrives, so it may be assigned, replaced or emptied at
    // any time after construction.
    connect(this, &QComboBox::currentIndexChanged, this, [this] {
        if (OnChange)
            OnChange(this);
    });
}

TqvComboBoxValue::~TqvComboBoxValue() = default;

void TqvComboBoxValue::AddItemValue(const QString &caption, const QString &code)
{
    // QComboBox selects the first item added to an empty non-editable box;
    // the original control starts with no selection.
    const bool wasEmpty = count() == 0;
    // Keeps the brief selection of item 0 and its undoing from reaching OnChange.
    QSignalBlocker block(this);
    addItem(caption, code);
    if (wasEmpty)
        setCurrentIndex(-1);
}

void TqvComboBoxValue::Clear()
{
    // Must be read before clearItems, which leaves no selection to ask about.
    const bool hadSelection = currentIndex() >= 0;
    clearItems();
    if (hadSelection && OnChange)
        OnChange(this);
}

void TqvComboBoxValue::clearItems()
{
    QSignalBlocker block(this);
    clear();
    if (isEditable())
        lineEdit()->clear();
}

// Setting the code that is already selected leaves the index alone and so fires nothing. An empty
// code selects the first item whose own code is empty, if there is one, else it clears the
// selection.
void TqvComboBoxValue::SetValue(const QString &code)
{
    setCurrentIndex(IndexOfValue(code));
    if (currentIndex() < 0 && isEditable())
        lineEdit()->clear();
}

QString TqvComboBoxValue::GetValue() const
{
    return GetItemValue(currentIndex());
}

QString TqvComboBoxValue::GetItemValue(int index) const
{
    if (index < 0 || index >= count())
        return QString();
    return itemData(index).toString();
}

int TqvComboBoxValue::IndexOfValue(const QString &code) const
{
    for (int i = 0; i < count(); ++i) {
        if (itemData(i).toString() == code)
            return i;
    }
    return -1;
}

QStringList TqvComboBoxValue::captions() const
{
    QStringList list;
    for (int i = 0; i < count(); ++i)
        list << itemText(i);
    return list;
}

QStringList TqvComboBoxValue::codes() const
{
    QStringList list;
    for (int i = 0; i < count(); ++i)
        list << itemData(i).toString();
    return list;
}

void TqvComboBoxValue::SetStyle(TComboBoxStyle style)
{
    // The index is saved and put back under the blocker, so a change of style keeps the selection
    // and fires no OnChange.
    m_style = style;
    const int index = currentIndex();
    QSignalBlocker block(this);
    setEditable(style == csDropDown);
    if (isEditable()) {
        // The line edit exists only while the box is editable, so a ReadOnly set earlier is
        // applied here.
        lineEdit()->setReadOnly(m_readOnly);
        // Matching is ours: Qt's completer would select by caption prefix on its own.
        setCompleter(nullptr);
        // Setting csDropDown twice keeps the same line edit; UniqueConnection stops a second set
        // of connections that would run the slots twice.
        connect(lineEdit(), &QLineEdit::textEdited, this, &TqvComboBoxValue::typedTextEdited, Qt::UniqueConnection);
        connect(lineEdit(), &QLineEdit::editingFinished, this, &TqvComboBoxValue::typedEditingFinished,
                Qt::UniqueConnection);
    }
    setCurrentIndex(index);
}

void TqvComboBoxValue::SetReadOnly(bool on)
{
    m_readOnly = on;
    if (isEditable())
        lineEdit()->setReadOnly(on);
}

// Tries the strictest match first: code, whole caption, start of caption, then any part of it.
// With captions "AB" and "A", typing "A" picks the second item, because the whole-caption pass
// runs before the prefix pass could stop at "AB". Among equals the lowest index wins.
int TqvComboBoxValue::matchIndex(const QString &typed) const
{
    if (typed.isEmpty())
        return -1;
    if (m_matchValue) {
        const int i = IndexOfValue(typed);
        if (i >= 0)
            return i;
    }
    if (m_matchText) {
        for (int i = 0; i < count(); ++i) {
            if (itemText(i) == typed)
                return i;
        }
        for (int i = 0; i < count(); ++i) {
            if (itemText(i).startsWith(typed, Qt::CaseInsensitive))
                return i;
        }
        if (m_matchDirection == mdPart) {
            for (int i = 0; i < count(); ++i) {
                if (itemText(i).contains(typed, Qt::CaseInsensitive))
                    return i;
            }
        }
    }
    return -1;
}

void TqvComboBoxValue::typedTextEdited(const QString &text)
{
    const int i = matchIndex(text);
    // Text that matches nothing leaves the old selection in place until editing ends.
    if (i < 0 || i == currentIndex())
        return;
    // Keep what the user is typing; only the selection follows it.
    const int cursor = lineEdit()->cursorPosition();
    // This writes the full caption into the edit, hence the cursor saved before and the text
    // restored after. Typing "Ab" for "Abc" shows "Ab" again with the cursor at 2. setText emits
    // no textEdited, so the slot does not call itself.
    setCurrentIndex(i);
    lineEdit()->setText(text);
    lineEdit()->setCursorPosition(cursor);
}

void TqvComboBoxValue::typedEditingFinished()
{
    const QString text = lineEdit()->text();
    if (text.isEmpty()) {
        setCurrentIndex(-1);
        return;
    }
    // Text without a match gives way to the caption of the item still selected; with none selected
    // it stays in the edit while the value is "".
    const int i = matchIndex(text);
    if (i >= 0)
        setCurrentIndex(i);
    if (currentIndex() >= 0)
        lineEdit()->setText(itemText(currentIndex()));
}

void TqvComboBoxValue::keyPressEvent(QKeyEvent *event)
{
    if (m_readOnly) {
        const int key = event->key();
        // These keys are ignored so that the parent, such as a dialog, can act on them; other keys
        // are swallowed here.
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Return || key == Qt::Key_Enter
            || key == Qt::Key_Escape)
            event->ignore();
        return;
    }
    if (!isEditable() && (m_matchValue || m_matchText) && !event->text().isEmpty()
        && event->text().at(0).isPrint()) {
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        // The pause counts from the previous key: "a" at 0 ms and "b" at 800 ms give "ab", and a
        // key at 1900 ms starts afresh. A key that matches nothing stays in m_typed until such a
        // pause.
        if (now - m_lastKeyMs > 1000)
            m_typed.clear();
        m_lastKeyMs = now;
        m_typed += event->text();
        const int i = matchIndex(m_typed);
        if (i >= 0)
            setCurrentIndex(i);
        event->accept();
        return;
    }
    QComboBox::keyPressEvent(event);
}

void TqvComboBoxValue::wheelEvent(QWheelEvent *event)
{
    if (m_readOnly)
        return;
    QComboBox::wheelEvent(event);
}

void TqvComboBoxValue::mousePressEvent(QMouseEvent *event)
{
    if (m_readOnly)
        return;
    QComboBox::mousePressEvent(event);
}

void TqvComboBoxValue::showPopup()
{
    if (m_readOnly)
        return;
    QComboBox::showPopup();
}

int TqvComboBoxValue::captionWidth() const
{
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // Painting and the tool tip share this width, so both judge by the same measure whether a
    // caption is cut.
    return style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this).width() - 2;
}

void TqvComboBoxValue::paintEvent(QPaintEvent *event)
{
    if (isEditable()) {
        QComboBox::paintEvent(event);
        return;
    }
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // A long caption is cut with an ellipsis; the tool tip shows it whole.
    option.currentText = fontMetrics().elidedText(currentText(), Qt::ElideRight, captionWidth());
    paintFilledComboBox(this, option, TColorToQColor(m_look.color()));
}

bool TqvComboBoxValue::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        const int width = isEditable() ? lineEdit()->width() - 4 : captionWidth();
        showFullTextTip(this, static_cast<QHelpEvent *>(event), currentText(), width);
        // Returning true keeps QComboBox from handling the tool tip request as well.
        return true;
    }
    return QComboBox::event(event);
}
