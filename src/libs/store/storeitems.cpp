/*
 * Decides which items an asset class offers a book and checks records against them. One statement,
 * built over the class's contracts or its instruments, serves the full list, the lookup by
 * contract code and the check of a single record, so all three agree on what an item is. A book
 * the user may not use leads to no items rather than an error. Two functions give SQL text for
 * showing an item's values in other lists, and the last two read how a book accounts by investment
 * type and test a record's type against that.
 */
#include "storeitems.h"

#include "sqlrecordset.h"
#include "storebatchreads.h"
#include "storedeclaration.h"
#include "storevalues.h"

namespace {

// An ordinary book (l_kind 1) the signed-in user holds a rights row on.
bool usableBook(StoreContext &ctx, int book, bool &usable, QString &error)
{
    bool found = false;
    QSqlRecord row;
    if (!readOnce(ctx,
                  QStringLiteral("SELECT b.l_kind FROM books b JOIN user_rights r ON r.l_book = b.l_id AND r.l_user = ?"
                                 " WHERE b.l_id = ?"),
                  {ctx.userId, book}, {"books", "user_rights"}, found, row, error))
        return false;
    // A missing rights row, an unknown book and a book of another kind all set usable to false; a
    // false return value is kept for a failed read.
    usable = found && row.value(0).toInt() == 1;
    return true;
}

// The class's switch "0": the instruments are traded themselves.
bool tradesInstruments(StoreContext &ctx, const AssetClass &cls, bool &instrumentsOnly, QString &error)
{
    QString value;
    if (!readTextOnce(ctx, QStringLiteral("SELECT vc_value FROM sys_params WHERE l_fund = 0 AND vc_name = ?"),
                      {QString::fromLatin1(cls.layoutSwitch)}, {"sys_params"}, value, error))
        return false;
    instrumentsOnly = value.trimmed() == QLatin1String("0");
    return true;
}

// The statement of contractItems and its values.
bool itemsStatement(StoreContext &ctx, const AssetClass &cls, int book, int item, QString &sql, QVariantList &bound,
                    QString &error)
{
    bool usable = false;
    if (!usableBook(ctx, book, usable, error))
        return false;
    bool instrumentsOnly = false;
    if (!tradesInstruments(ctx, cls, instrumentsOnly, error))
        return false;
    // The tables are the class's own names, never a request's.
    const QString e = QString::fromLatin1(cls.instruments);
    // Both forms give the same seven columns in the same order, so callers need not know which one
    // ran; for instruments the market code and name fill the contract's columns too. A contract
    // without a currency takes its instrument's, and an empty text if that has none.
    sql = instrumentsOnly
        ? QStringLiteral("SELECT e.vc_zqdm AS vc_name, CAST(e.l_bh AS VARCHAR(20)) AS vc_code, e.vc_zqdm AS vc_hydm,"
                         " e.vc_zqdm AS vc_zqdm, e.vc_zqjc AS vc_hymc, e.vc_zqjc AS vc_zqjc, COALESCE(e.vc_jsbz, '') AS vc_jsbz"
                         " FROM %1 e WHERE e.l_version = 0 AND e.l_ztbh = ?")
              .arg(e)
        : QStringLiteral("SELECT h.vc_hydm AS vc_name, CAST(h.l_bh AS VARCHAR(20)) AS vc_code, h.vc_hydm AS vc_hydm,"
                         " e.vc_zqdm AS vc_zqdm, h.vc_hymc AS vc_hymc, e.vc_zqjc AS vc_zqjc,"
                         " COALESCE(h.vc_jsbz, e.vc_jsbz, '') AS vc_jsbz FROM %2 h JOIN %1 e ON e.l_bh = h.l_glbh"
                         " AND e.l_version = 0 WHERE h.l_version = 0 AND e.l_ztbh = ?")
              .arg(e, QString::fromLatin1(cls.contracts));
    const QString alias = instrumentsOnly ? QStringLiteral("e") : QStringLiteral("h");
    // An unusable book is replaced by -1 instead of stopping here, so the caller still gets a
    // statement with the usual columns.
    bound = {usable ? book : -1};
    if (item > 0) {
        sql += QStringLiteral(" AND %1.l_bh = ?").arg(alias);
        bound << item;
    }
    // Column 3 is the contract code; the number after it settles equal codes, so the same item
    // comes first each time.
    sql += QStringLiteral(" ORDER BY 3, %1.l_bh").arg(alias);
    return true;
}

} // namespace

const char *itemInstrumentName(const AssetClass &cls)
{
    // MIN keeps the subquery to one value even where several verified instruments of the book
    // share the code.
    return declaredText(QStringLiteral("(SELECT MIN(e.vc_zqjc) FROM %1 e WHERE e.l_version = 0 AND e.l_ztbh = t.l_ztbh"
                                       " AND e.vc_zqdm = t.vc_zqdm)")
                            .arg(QLatin1String(cls.instruments)));
}

const char *itemValue(const AssetClass &cls, const char *itemColumn, const char *contractColumn,
                      const char *instrumentColumn)
{
    // The contract is asked first; the instrument with the same number answers when there is no
    // such contract or its column is NULL.
    return declaredText(QStringLiteral("COALESCE((SELECT h.%3 FROM %2 h WHERE h.l_version = 0 AND h.l_bh = t.%5),"
                                       " (SELECT e.%4 FROM %1 e WHERE e.l_version = 0 AND e.l_bh = t.%5))")
                            .arg(QLatin1String(cls.instruments), QLatin1String(cls.contracts),
                                 QLatin1String(contractColumn), QLatin1String(instrumentColumn),
                                 QLatin1String(itemColumn)));
}

bool contractItems(StoreContext &ctx, const AssetClass &cls, int book, int item, QSqlQuery &q, QString &error)
{
    QString sql;
    QVariantList bound;
    return itemsStatement(ctx, cls, book, item, sql, bound, error) && ctx.exec(q, sql, bound, &error);
}

bool itemNumberByCode(StoreContext &ctx, const AssetClass &cls, int book, const QString &code, int &number,
                      QString &error)
{
    QVariant found;
    // Runs through the book's items up to the first match. An empty code matches none, and no
    // match ends as 0, which is a valid result and not a failure.
    const auto search = [&](QVariant &value, QString &why) {
        QSqlQuery q(ctx.db);
        if (!contractItems(ctx, cls, book, 0, q, why))
            return false;
        int n = 0;
        while (n == 0 && q.next())
            if (!code.isEmpty() && q.value(QStringLiteral("vc_hydm")).toString().compare(code, Qt::CaseInsensitive) == 0)
                n = q.value(QStringLiteral("vc_code")).toInt();
        q.finish();
        value = n;
        return true;
    };
    // An import asks for every row's contract: once a batch for each.
    if (!keptValue(ctx, QStringLiteral("item|%1|%2|%3").arg(QLatin1String(cls.instruments)).arg(book).arg(code),
                   {cls.instruments, cls.contracts, "books", "user_rights", "sys_params"}, found, search, error))
        return false;
    number = found.toInt();
    return true;
}

int contractItemList(StoreContext &ctx, const AssetClass &cls, const ParamDoc &p, QString &result, QString &error)
{
    // An empty or unusable book answers no items, never an error: the
    // dialog asks for every book it is shown, the import for every row.
    const QString text = p.text(QStringLiteral("ztbh")).trimmed();
    bool ok = false;
    // Text that is no number converts to 0, so ok and not the value decides, and -1 is passed on
    // instead.
    const int book = text.toInt(&ok);
    QSqlQuery q(ctx.db);
    if (!contractItems(ctx, cls, ok ? book : -1, 0, q, error))
        return -1;
    result = answerRows(q, {textField(QStringLiteral("vc_name"), 20), textField(QStringLiteral("vc_code"), 20),
                            textField(QStringLiteral("vc_hydm"), 20), textField(QStringLiteral("vc_zqdm"), 20),
                            textField(QStringLiteral("vc_hymc"), 100), textField(QStringLiteral("vc_zqjc"), 100),
                            textField(QStringLiteral("vc_jsbz"), 10)});
    return 0;
}

bool checkItem(StoreContext &ctx, const AssetClass &cls, const ItemUse &use, const ItemNaming &naming,
               const QHash<QString, QVariant> &record, QString &error)
{
    // Numbers start at 1: 0 or below names no item (contractItems would
    // take it for "every item" and the book's first would pass).
    const int number = record.value(QLatin1String(naming.numberColumn)).toInt();
    QString sql;
    QVariantList bound;
    bool found = false;
    QSqlRecord item;
    // A number of 0 or below skips both calls and leaves found false, so it ends in the same
    // missing text as an unknown item; a failed statement or read returns its own error.
    if (number > 0
        && (!itemsStatement(ctx, cls, record.value(QStringLiteral("l_ztbh")).toInt(), number, sql, bound, error)
            || !readOnce(ctx, sql, bound, {cls.instruments, cls.contracts}, found, item, error)))
        return false;
    if (!found) {
        error = QString::fromUtf8(use.missingText);
        return false;
    }
    const struct
    {
        const char *column;
        QString caption;
        bool compared;
    } agree[] = {
        {"vc_zqdm", QString::fromUtf8(cls.name) + QStringLiteral("市场代码"), true},
        {"vc_hydm", QStringLiteral("合约代码"), naming.contractCode},
        {"vc_jsbz", QStringLiteral("结算币种"),
         !(naming.currencyOptional && record.value(QStringLiteral("vc_jsbz")).isNull())},
    };
    for (const auto &a : agree) {
        if (!a.compared)
            continue;
        // Texts must match exactly, letter case included, unlike in itemNumberByCode: usd against
        // USD is refused. A NULL currency that is compared reads as empty text and so agrees with
        // an item that has none.
        const QString sent = record.value(QLatin1String(a.column)).toString();
        if (sent != item.value(QLatin1String(a.column)).toString()) {
            error = a.caption + shortValue(sent) + QStringLiteral("与所选合约不一致");
            return false;
        }
    }
    return true;
}

bool accountsByType(StoreContext &ctx, int book, bool &byType, QString &error)
{
    bool found = false;
    QSqlRecord row;
    // The book's own row sorts before that of fund 0: for book 7 the two get 0 and 1, so the
    // common setting comes second.
    if (!readOnce(ctx, QStringLiteral("SELECT vc_value FROM sys_params WHERE vc_name = 'JYQS_SFHSTZLX' AND l_fund IN (?, 0)"
                                      " ORDER BY CASE WHEN l_fund = ? THEN 0 ELSE 1 END"),
                  {book, book}, {"sys_params"}, found, row, error))
        return false;
    // No row counts as "2"; any other stored value, an empty one included, means yes.
    byType = (found ? row.value(0).toString().trimmed() : QStringLiteral("2")) != QLatin1String("2");
    return true;
}

bool checkInvestmentType(StoreContext &ctx, int book, const QVariant &type, const QVector<int> &offered, QString &error)
{
    bool byType = false;
    if (!accountsByType(ctx, book, byType, error))
        return false;
    const int code = type.toInt();
    // With 1 and 2 offered, a book accounting by type takes those and refuses 0; other books take
    // 0 alone, which is also what a NULL type converts to.
    if (byType ? !offered.contains(code) : code != 0) {
        error = byType ? QStringLiteral("投资类型%1不正确").arg(code)
                       : QStringLiteral("账套%1不核算投资类型，投资类型只能是金融资产").arg(book);
        return false;
    }
    return true;
}
