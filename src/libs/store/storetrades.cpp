/*
 * Refuses a trade record at the first problem found, going from its book through direction and
 * figures to its item and investment type. The last two steps are shared checks that take what
 * they need from the asset class's trade description. A false result comes with the message to
 * show in error.
 */
#include "storetrades.h"

#include "storebatchreads.h"
#include "storeitems.h"
#include "storevalues.h"

namespace {

bool isZero(const QVariant &v)
{
    // A column absent from the record comes back from value() as an invalid QVariant, which is
    // null as well, so a missing price counts as 0. Decimal texts compare by value: "0.00" and
    // "-0" are both zero.
    return v.isNull() || compareDecimal(v.toString(), QStringLiteral("0")) == 0;
}

// A trade names its item by l_zqnm and holds its contract code beside its
// market code and currency.
const ItemNaming kTradeItem{.numberColumn = "l_zqnm", .contractCode = true};

} // namespace

bool checkTrade(StoreContext &ctx, const AssetClass &cls, const QHash<QString, QVariant> &r, QString &error)
{
    const int book = r.value(QStringLiteral("l_ztbh")).toInt();
    QString kind;
    if (!readTextOnce(ctx, QStringLiteral("SELECT l_kind FROM books WHERE l_id = ?"), {book}, {"books"}, kind, error))
        return false;
    if (kind != QLatin1String("1")) {
        error = QStringLiteral("账套%1不是单个账套：买卖记录只能属于一个账套").arg(book);
        return false;
    }
    const int mmfx = r.value(QStringLiteral("l_mmfx")).toInt();
    if (mmfx != 0 && mmfx != 1) {
        error = QStringLiteral("买卖方向%1不正确").arg(mmfx);
        return false;
    }
    // The direction opens the message: l_mmfx 1 with a zero en_jg gives 买入价格不能为0.
    const QString d = mmfx == 1 ? QStringLiteral("买入") : QStringLiteral("卖出");
    const std::pair<const char *, const char *> figures[] = {{"en_jg", "价格"}, {"l_sl", "数量"}, {"en_je", "金额"}};
    for (const auto &[column, caption] : figures)
        if (isZero(r.value(QString::fromLatin1(column)))) {
            error = d + QString::fromUtf8(caption) + QStringLiteral("不能为0");
            return false;
        }

    return checkItem(ctx, cls, cls.trade, kTradeItem, r, error)
        && checkInvestmentType(ctx, book, r.value(QStringLiteral("l_tzlx")), cls.trade.types, error);
}
