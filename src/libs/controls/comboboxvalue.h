#pragma once

#include "controlstyle.h"

#include <QComboBox>
#include <QStringList>

class Recordset; // code lists loaded from a host method (below)

enum TComboBoxStyle { csDropDown, csDropDownList };
// Where a typed text may stand in a caption it matches: at its start, or
// anywhere in it.
enum TMatchDirection { mdStart, mdPart };

// A list of captions (what the user sees: the items' text) and codes (the
// value: the items' Qt::UserRole data). The selected code is the control's
// value; "" when nothing is selected.
//
// Matching: with SetMatchValue(true) a typed text that equals a code selects
// that item; with SetMatchText(true) a typed text selects the first item
// whose caption starts with it (with SetMatchDirection(mdPart): holds it,
// letter case ignored either way). In csDropDownList style the typed keys are
// collected (reset after a pause) and matched the same way; in csDropDown
// style the edit's text is matched on every edit and when editing ends.
//
// OnChange fires on every change of the selected item, by the user or by
// code (SetValue, Clear, ItemIndex).
//
// Units derive same-named subclasses; the code-list extension (extra
// columns, loading from a host method) builds on the public API below.
class TqvComboBoxValue : public QComboBox, public LookProperties
{
    Q_OBJECT
    Q_PROPERTY(QString Value READ GetValue WRITE SetValue USER true)
    Q_PROPERTY(int ItemIndex READ currentIndex WRITE setCurrentIndex)
    Q_PROPERTY(int DropDownCount READ maxVisibleItems WRITE setMaxVisibleItems)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(int Color READ Color WRITE SetColor)
    Q_PROPERTY(QFont Font READ font WRITE setFont)
    Q_PROPERTY(int FontColor READ FontColor WRITE SetFontColor)
    Q_PROPERTY(bool TabStop READ TabStop WRITE SetTabStop)
public:
    explicit TqvComboBoxValue(QWidget *parent = nullptr);
    ~TqvComboBoxValue() override;

    void AddItemValue(const QString &caption, const QString &code);
    // Removes every item (and the typed text); fires OnChange when an item
    // was selected.
    virtual void Clear();
    // Selects the item with this code (exact); a code not offered clears the
    // selection.
    void SetValue(const QString &code);
    QString GetValue() const;                    // "" when none
    QString GetItemValue(int index) const;       // "" when out of range
    int IndexOfValue(const QString &code) const; // -1 when absent
    void SetMatchValue(bool on) { m_matchValue = on; }
    bool MatchValue() const { return m_matchValue; }
    void SetMatchText(bool on) { m_matchText = on; }
    void SetMatchDirection(TMatchDirection direction) { m_matchDirection = direction; }
    TMatchDirection MatchDirection() const { return m_matchDirection; }
    bool MatchText() const { return m_matchText; }
    void SetStyle(TComboBoxStyle style);
    TComboBoxStyle Style() const { return m_style; }

    // For extensions: the items as lists, parallel by index.
    QStringList captions() const;
    QStringList codes() const;
    // Removes every item without firing OnChange.
    void clearItems();
    const TNotifyEvent &changeHandler() const { return OnChange; }
    void setChangeHandler(TNotifyEvent handler) { OnChange = std::move(handler); }

    // The read-only box shows its selection but cannot be changed by the
    // user (it keeps the focus policy TabStop gives it).
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool on);

    TNotifyEvent OnChange;

    // ---- code lists loaded from a host method --------------------------
    // (comboboxvalue_codelist.cpp; the import layer's extension, kept apart
    // from the control itself)
public:
    struct TExtraColumn
    {
        QString Name;        // upper-cased
        QStringList Values;  // Values[i] belongs to item i
    };
    // Registered columns in order; after a load each list is parallel to
    // the items.
    QList<TExtraColumn> ExtraColumns;

    // Registers a column (names compare without regard to case; no effect
    // when it is registered already).
    void AddExtraColumn(const QString &Name);
    // Reloads captions (vc_name), codes (vc_code) and the extra columns from
    // a host method. OnChange is removed while loading and put back also
    // when the load fails; the box ends with no selection and empty text.
    // False when the host refused or a registered column was missing
    // (reported, flag 48); the rows read before a missing column stay.
    bool LoadItems(const QString &MethodName, const QString &Params);
    // The column's text for the selected item; "" when nothing is selected
    // or the column is not registered.
    QString GetExtraValue(const QString &Name) const;
    // The first item whose column text equals Value ignoring case; -1 when
    // the column is not registered or nothing matches.
    int IndexOfExtraValue(const QString &Name, const QString &Value) const;

    // Called with the recordset on each row after its caption and code were
    // appended; false ends the load (the handler has reported why).
    using TCodeListRowHandler = std::function<bool(Recordset &rs)>;
    // Fills Captions and Codes (cleared first) from the vc_name and vc_code
    // of each row of the method's recordset. A host failure shows its error
    // text, when not empty, untitled with flag 48 and gives false; so does a
    // result without those fields. RowHandler may be empty.
    static bool LoadCodeList(const QString &MethodName, QStringList &Captions, const TCodeListRowHandler &RowHandler,
                             const QString &Params, QStringList &Codes);

private:
    int extraColumnIndex(const QString &Name) const; // -1 when not registered
    bool readExtraColumns(Recordset &rs);
    // ---- end of code lists ---------------------------------------------

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void showPopup() override;
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    int captionWidth() const;   // the room for the caption in the box
    int matchIndex(const QString &typed) const;   // -1 when nothing matches
    void typedTextEdited(const QString &text);
    void typedEditingFinished();

    TComboBoxStyle m_style = csDropDownList;
    bool m_matchValue = false;
    bool m_matchText = false;
    TMatchDirection m_matchDirection = mdStart;
    bool m_readOnly = false;
    QString m_typed;             // keys typed in csDropDownList style
    qint64 m_lastKeyMs = 0;
};
