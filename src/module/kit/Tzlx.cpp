/*
 * Maps investment type codes to captions and fills selectors and list columns from them. Code 0
 * stands for a book that does not account by type, so it is the sole choice for such a book and
 * comes first in the column lists.
 */
#include "Tzlx.h"

#include "cellspelling.h"
#include <controls/comboboxvalue.h>
#include <services/pubutils.h>

namespace Tzlx {

QString Caption(int code)
{
    switch (code) {
    case 0: return QStringLiteral("金融资产");
    case 1: return QStringLiteral("持有至到期投资");
    case 2: return QStringLiteral("交易性金融资产");
    case 3: return QStringLiteral("可供出售金融资产");
    case 4: return QStringLiteral("贷款和应收款项");
    case 8: return QStringLiteral("持有金融资产");
    case 9: return QStringLiteral("持有待售金融资产");
    default: return QString();
    }
}

bool AccountsByType(const QString &book)
{
    return ReadSysParam(book.toInt(), QStringLiteral("JYQS_SFHSTZLX"), QStringLiteral("2")) != QLatin1String("2");
}

bool FillChoices(TqvComboBoxValue *box, const QString &book, const QList<int> &offered, bool readOnly)
{
    box->Clear();
    if (book.isEmpty())
        return readOnly;
    const bool byType = AccountsByType(book);
    // With {2, 3, 9} offered, a book that accounts by type gets three items; another gets only
    // code 0, and the result is then read-only whatever the caller asked.
    for (int code : byType ? offered : QList<int>{0})
        box->AddItemValue(Caption(code), QString::number(code));
    box->setCurrentIndex(0);
    return readOnly || !byType;
}

bool SelectCaption(TqvComboBoxValue *box, const QString &text)
{
    const int i = ChoiceIndex(box->captions(), text);
    box->setCurrentIndex(i);
    return i >= 0 || text.isEmpty();
}

QStringList ColumnCodes(const QList<int> &offered)
{
    // Code 0 leads here and in ColumnCaptions, so equal positions match: {2, 3} gives 0, 2, 3.
    QStringList codes{QStringLiteral("0")};
    for (int code : offered)
        codes << QString::number(code);
    return codes;
}

QStringList ColumnCaptions(const QList<int> &offered)
{
    QStringList captions{Caption(0)};
    for (int code : offered)
        captions << Caption(code);
    return captions;
}

} // namespace Tzlx
