#pragma once

#include "controlstyle.h"

#include <services/booklist.h>

#include <QStringList>
#include <QWidget>

class QComboBox;
class QStandardItemModel;
class QToolButton;
class BookComboBox;

// The account-book selector: a combo box over a BookList, entries shown as
// "code_name" (BookEntry::displayText).
//
// Offered books: while EntryID is 1 (a dialog enters or changes data) only
// the books whose Grant has bit 1 (the add right) are offered, so a book
// without that right cannot be chosen for entry; otherwise every book of
// the list is offered. Changing EntryID redraws the list.
//
// Selection: single (a plain combo, at most one book) or multiple
// (SetMultiSelect(true): a drop-down list with check boxes). Codes() is the
// selected codes, comma-separated in list order ("1000,2001"; "" when none).
// SelectCodes(text) selects the offered books whose codes the text lists
// (comma-separated, blanks around a code ignored); codes not offered are not
// selected, so Codes() then differs from the text given. In single mode the
// first offered code of the text is selected; an empty text clears the
// selection.
//
// A long selection is cut with an ellipsis; its tool tip shows it whole.
//
// OnChange fires once for every change of the selection, by the user or by
// code (SelectCodes, a refresh that drops a selected book).
class TqvComboBook : public QWidget, public LookProperties
{
    Q_OBJECT
    Q_PROPERTY(QString Codes READ GetCodes WRITE SelectCodes USER true)
    Q_PROPERTY(QString BookType READ BookType WRITE SetBookType)
    Q_PROPERTY(int EntryID READ EntryID WRITE SetEntryID)
    Q_PROPERTY(bool MultiSelect READ MultiSelect WRITE SetMultiSelect)
    Q_PROPERTY(bool ShowEditButton READ ShowEditButton WRITE SetShowEditButton)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(int Color READ Color WRITE SetColor)
    Q_PROPERTY(QFont Font READ font WRITE setFont)
    Q_PROPERTY(int FontColor READ FontColor WRITE SetFontColor)
    Q_PROPERTY(bool TabStop READ TabStop WRITE SetTabStop)
public:
    explicit TqvComboBook(QWidget *parent = nullptr);
    ~TqvComboBook() override;

    QString BookType() const { return m_bookType; }     // default "用户账套"
    void SetBookType(const QString &type) { m_bookType = type; }
    // Loads the books of BookType (BookList::load) and redraws. A failure
    // shows the host's text with qvMsgBox (no caption, flag 48) and leaves
    // the list empty.
    bool Load();
    // The book list; callers may insert entries (the public entry, the
    // account-book groups) and then call refresh().
    BookList &books() { return m_books; }
    const BookList &books() const { return m_books; }
    // Redraws from books(), keeping the selected codes that are still offered.
    void refresh();

    int EntryID() const { return m_entryId; }
    void SetEntryID(int id);
    bool MultiSelect() const { return m_multi; }
    void SetMultiSelect(bool on);
    bool ShowEditButton() const;
    void SetShowEditButton(bool on);

    QString GetCodes() const;
    QStringList SelectedCodes() const;
    // The selected entries as shown, "code_name" comma-separated.
    QString SelectionText() const { return summaryText(); }
    void SelectCodes(const QString &codes);
    // The codes offered now, in list order.
    QStringList OfferedCodes() const;
    // The Grant of an offered code; negative (-1) when the code is not offered.
    int GetBookGrant(const QString &code) const;
    // The add right of the selection: at least one book selected and each
    // selected book's Grant has bit 1.
    bool AddRight() const;

    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool on);
    void SetColor(int color);
    void SetFontColor(int color);
    void SetTabStop(bool on);

    QComboBox *comboBox() const;          // the inner combo (tests, focus)
    QToolButton *editButton() const { return m_editButton; }

    // The "…" button: the offered entries (books, and the public entry and
    // the groups when the list holds them) as a checked list in a small
    // dialog, for when the drop-down is too narrow; OK selects the checked
    // ones (one at most in single mode). Nothing while read-only.
    void ChooseFromList();

    TNotifyEvent OnChange;
    TNotifyEvent OnEditButtonClick;       // the "…" button; ChooseFromList when unassigned

private:
    friend class BookComboBox;
    bool isOffered(const BookEntry &entry) const;
    void rebuild(const QStringList &keep);
    void setSelection(const QStringList &codes);   // offered codes only; fires OnChange on change
    void userToggled(int row);
    void userPicked(int index);
    void fireIfChanged(const QString &before);
    QString summaryText() const;

    BookList m_books;
    QString m_bookType;
    int m_entryId = 0;
    bool m_multi = false;
    bool m_readOnly = false;
    bool m_updating = false;
    BookComboBox *m_combo = nullptr;          // Owned (child widget).
    QStandardItemModel *m_model = nullptr;    // Owned by m_combo.
    QToolButton *m_editButton = nullptr;      // Owned (child widget).
};
