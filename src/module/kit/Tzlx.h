#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class TqvComboBoxValue;

// The investment types (l_tzlx, tzlx) of trades and flows, and the rule that
// chooses the ones a dialog offers.
namespace Tzlx {

// The codes each kind of record accounts by, in the table's order.
inline const QList<int> EquityTrades{2, 3, 9};
inline const QList<int> EquityFlows{2, 3};
inline const QList<int> DebtTrades{1, 2, 3, 4, 8, 9};
inline const QList<int> DebtFlows{1, 2, 3, 4, 8, 9};

// "金融资产" for 0, …; "" for a code not in the table.
QString Caption(int code);

// Whether a book accounts by investment type: JYQS_SFHSTZLX read with the
// book as fund number, default "2" (no).
bool AccountsByType(const QString &book);

// The choice rule, run whenever the dialog's book changes: for a book that
// accounts by type the codes offered, the first selected, editable unless
// readOnly; otherwise 0 "金融资产" alone, selected, read-only. No book: no
// items. Answers whether the selector is read-only, for the dialog to give
// it that state with its look (SetControlReadOnly).
bool FillChoices(TqvComboBoxValue *box, const QString &book, const QList<int> &offered, bool readOnly);

// Selects the item with this caption; none matching clears the selection.
// False when text is not empty and nothing matched.
bool SelectCaption(TqvComboBoxValue *box, const QString &text);

// A list column's codes and captions: 0 and every code of offered.
QStringList ColumnCodes(const QList<int> &offered);
QStringList ColumnCaptions(const QList<int> &offered);

} // namespace Tzlx
