// The category dialog's side of the bulk review: a record read in verify
// mode without being shown, its changed fields and its caption.
#include "categorydialog.h"

#include <controls/combobook.h>
#include <controls/comboboxvalue.h>
#include <controls/currencyedit.h>
#include <controls/datetimepicker.h>
#include <controls/qvcontrols.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <algorithm>

namespace {

// A label's caption without its required mark and colon.
QString captionOf(const QLabel *label)
{
    QString caption = label ? label->text() : QString();
    caption.remove(QChar(u'＊')).remove(QLatin1Char('*'));
    // Required marks go wherever they stand, colons and spaces from the end alone, so "＊代码： "
    // becomes "代码". The loop repeats because a space may follow the colon. A null label gives an
    // empty caption.
    while (caption.endsWith(QChar(u'：')) || caption.endsWith(QLatin1Char(':')) || caption.endsWith(QLatin1Char(' ')))
        caption.chop(1);
    return caption.trimmed();
}

// Dereferences the control, so callers test it for null first.
bool marked(const QWidget *control)
{
    const QVariant color = control->property("FontColor");
    return color.isValid() && color.toInt() == TBaseDialogForm::ChangedColor;
}

// Writes the property just where it already exists; setProperty on a widget without it would add a
// dynamic one.
void unmark(QWidget *w)
{
    if (w && w->property("FontColor").isValid())
        w->setProperty("FontColor", 0);
}

} // namespace

QString TCategoryDialog::ShownText(const QWidget *control)
{
    if (!control)
        return QString();
    // qobject_cast also accepts derived classes, so the kit's own controls are tried before the
    // general QComboBox, QLineEdit and QAbstractButton.
    if (const auto *box = qobject_cast<const TCurrencyEdit *>(control))
        return box->DisplayText();
    if (const auto *date = qobject_cast<const TqvfDateTimePicker *>(control))
        return date->DisplayText();
    if (const auto *date = qobject_cast<const TDateTimePicker *>(control))
        return date->DisplayText();
    if (const auto *books = qobject_cast<const TqvComboBook *>(control))
        return books->SelectionText();
    if (const auto *combo = qobject_cast<const QComboBox *>(control))
        return combo->currentText();
    if (const auto *edit = qobject_cast<const QLineEdit *>(control))
        return edit->text();
    if (const auto *memo = qobject_cast<const QPlainTextEdit *>(control))
        return memo->toPlainText();
    if (const auto *check = qobject_cast<const QAbstractButton *>(control))
        return check->isChecked() ? QStringLiteral("是") : QStringLiteral("否");
    return QString();
}

// A reused dialog keeps the marks of the record before (marks are never
// removed when shown): they go before the next record is read.
void TCategoryDialog::clearReviewMarks()
{
    for (const TRecordPair &pair : RecordPairs()) {
        unmark(pair.Control);
        if (pair.Control)
            unmark(LabelOf(pair.Control));
    }
}

// Fills the dialog with one record without showing it. On false, error holds a text for the user;
// ReviewFields and RecordCaption then work from the state a successful read leaves here.
bool TCategoryDialog::LoadForReview(int Verify, const Variant &Key, QString &error)
{
    error.clear();
    const QString unreadable = m_decl.BusinessName + QStringLiteral("读取失败，请刷新后重试");
    // A composite key needs at least KeyParts elements: with KeyParts 3, a key of two is refused
    // before any state is touched.
    if (Key.isEmptyOrNull() || (m_decl.KeyParts > 1 && Key.count() < m_decl.KeyParts)) {
        error = unreadable;
        return false;
    }
    // The dialog may still hold the previous record, so its view data, stamp, maker, book and
    // marks are dropped before the new key is set.
    ViewData.reset();
    VerifyPanel->hide();
    RadioButton2->setChecked(true);
    RecordXgbz = 0;
    RecordStamp.clear();
    RecordMaker.clear();
    RecordBook.clear();
    m_stopped = false;
    clearReviewMarks();
    VerifyFlag = Verify;
    RecordKey = Key;
    if (!prepareOpenMode(omVerify) || m_stopped) {
        error = unreadable;
        return false;
    }
    // The flag outlives this call, so a dialog reused for many records gets the groups once and
    // not again with each record.
    if (cmbZT && m_decl.BookGroups && !m_reviewBooksAdded) {
        AddBookGroups(cmbZT->books());
        cmbZT->refresh();
        m_reviewBooksAdded = true;
    }
    // m_reviewing is on for the read alone. A text left in m_reviewError by then takes precedence
    // over the general one.
    m_reviewing = true;
    m_reviewError.clear();
    const bool read = ReadRecord();
    m_reviewing = false;
    if (!read)
        error = m_reviewError.isEmpty() ? unreadable : m_reviewError;
    return read;
}

QList<TChangedField> TCategoryDialog::ReviewFields()
{
    QList<TChangedField> fields;
    const QList<TRecordPair> pairs = RecordPairs();
    // These two states have one side only: for a shown text "100", 1 gives an empty old and "100"
    // as new, 3 gives "100" as old and an empty new. Empty controls are left out.
    if (RecordXgbz == 1 || RecordXgbz == 3) {
        for (const TRecordPair &pair : pairs) {
            const QString shown = ShownText(pair.Control);
            if (shown.isEmpty())
                continue;
            const QString caption = captionOf(LabelOf(pair.Control));
            fields.append(RecordXgbz == 1 ? TChangedField{caption, QString(), shown} : TChangedField{caption, shown, QString()});
        }
        return fields;
    }
    // isVisibleTo asks whether the panel would show if the dialog did; isVisible would be false
    // throughout for a dialog that is not shown.
    if (!ViewData || !VerifyPanel->isVisibleTo(this))
        return fields;
    for (const TRecordPair &pair : pairs) {
        if (pair.Control && marked(pair.Control))
            fields.append({captionOf(LabelOf(pair.Control)), QString(), ShownText(pair.Control)});
    }
    if (fields.isEmpty())
        return fields;
    // The verified version as the radio button shows it, then back.
    RadioButton1->setChecked(true);
    // Checking a radio button in code emits no clicked signal, so the handler is called directly.
    RadioButtonClick();
    // i counts marked pairs in the same order as the first pass, so both passes must meet the same
    // marks for each old text to land beside its new one.
    qsizetype i = 0;
    for (const TRecordPair &pair : pairs) {
        if (pair.Control && marked(pair.Control))
            fields[i++].Old = ShownText(pair.Control);
    }
    // Leaves the dialog on the version it was loaded with, which RecordCaption reads if called
    // afterwards.
    RadioButton2->setChecked(true);
    RadioButtonClick();
    return fields;
}

QString TCategoryDialog::RecordCaption() const
{
    QList<QWidget *> controls;
    for (QObject *o : children()) {
        auto *w = qobject_cast<QWidget *>(o);
        // isHidden reflects the control's own state, so it also works while the dialog itself is
        // not shown.
        if (w && !qobject_cast<QLabel *>(w) && w != PanelHead && w != PanelFoot && !w->isHidden())
            controls << w;
    }
    std::sort(controls.begin(), controls.end(), [](const QWidget *a, const QWidget *b) {
        // Reading order, top to bottom and then left to right, decides which control counts as
        // first below.
        return a->y() != b->y() ? a->y() < b->y() : a->x() < b->x();
    });
    const QWidget *codeControl = nullptr;
    QString code, name;
    for (const QWidget *w : std::as_const(controls)) {
        const QString caption = captionOf(LabelOf(w));
        // The first code caption wins even if its text is empty, whereas a name control with no
        // text leaves the place to a later one.
        if (!codeControl && NamesCode(caption)) {
            codeControl = w;
            code = ShownText(w);
        } else if (name.isEmpty() && NamesName(caption)) {
            name = ShownText(w);
        }
    }
    // A code list that shows the name (a quote's instrument) is named by
    // its code; one that shows the code (a trade's item) by what it shows.
    if (const auto *codes = qobject_cast<const TqvComboBoxValue *>(codeControl); codes && code == name)
        code = codes->GetValue();
    // Trimming removes the separator left when either part is empty.
    const QString caption = QStringList{code, name}.join(QLatin1Char(' ')).trimmed();
    if (!caption.isEmpty())
        return caption;
    if (!RecordKey.isArray())
        return RecordKey.toString();
    // With neither code nor name the key itself is the caption: elements 12 and "A" give "12 A".
    QStringList parts;
    for (int i = 0; i < RecordKey.count(); ++i)
        parts << RecordKey.at(i).toString();
    return parts.join(QLatin1Char(' '));
}
