#include "storecategories.h"

#include "recordset.h"
#include "sqlrecordset.h"
#include "storeengine.h"

namespace {

// The equity's name for a quote: among the verified equities of the quote's
// book selection (the book, a group's members, or any book for 0).
const char *const kGqhqName =
    "(SELECT MIN(e.vc_zqjc) FROM t_gqjbxx e WHERE e.l_version = 0 AND e.vc_zqdm = t.vc_zqdm"
    " AND (e.l_ztbh = t.l_ztbh OR t.l_ztbh = 0"
    " OR e.l_ztbh IN (SELECT m.l_book FROM book_group_members m WHERE m.l_group = t.l_ztbh)))";

// The verified equities of the books a selection stands for.
bool equitiesOf(StoreContext &ctx, const QList<int> &codes, const QString &zqdm, QSqlQuery &q, QString &error)
{
    QList<int> books;
    if (!resolveBooks(ctx, codes, books, error))
        return false;
    QVariantList bound;
    for (int b : books)
        bound << b;
    QString sql = QStringLiteral("SELECT DISTINCT vc_zqjc, vc_zqdm, vc_zqjc FROM t_gqjbxx WHERE l_version = 0 AND l_ztbh IN (%1)")
                      .arg(books.isEmpty() ? QStringLiteral("NULL") : placeholders(int(books.size())));
    if (!zqdm.isNull()) {
        sql += QStringLiteral(" AND vc_zqdm = ?");
        bound << zqdm;
    }
    sql += QStringLiteral(" ORDER BY vc_zqdm, vc_zqjc");
    if (bound.isEmpty()) // no book: an empty answer of the same shape
        sql = QStringLiteral("SELECT vc_zqjc, vc_zqdm, vc_zqjc FROM t_gqjbxx WHERE 1 = 0");
    return ctx.exec(q, sql, bound, &error);
}

bool gqhqCheck(StoreContext &ctx, const RecordValues &record, QString &error)
{
    const QString zqdm = record.value(QStringLiteral("vc_zqdm")).toString();
    QSqlQuery q(ctx.db);
    if (!equitiesOf(ctx, {record.value(QStringLiteral("l_ztbh")).toInt()}, zqdm, q, error))
        return false;
    if (!q.next()) {
        error = QStringLiteral("没有股权代码%1对应的股权信息").arg(zqdm);
        return false;
    }
    return true;
}

int gqhqGetGqdm(StoreContext &ctx, const ParamDoc &p, QString &result, QString &error)
{
    QList<int> codes;
    if (!parseBookCodes(QStringLiteral("ztbh"), p.text(QStringLiteral("ztbh")), codes, error))
        return -1;
    QSqlQuery q(ctx.db);
    if (!equitiesOf(ctx, codes, QString(), q, error))
        return -1;
    const RecordsetPtr rs = queryToRecordset(q, {textField(QStringLiteral("vc_name"), 100),
                                                 textField(QStringLiteral("vc_code"), 20),
                                                 textField(QStringLiteral("VC_ZQJC"), 100)});
    result = recordsetToXml(*rs);
    return 0;
}

} // namespace

const QVector<CategoryDef> &storeCategories()
{
    static const QVector<CategoryDef> list = {
        {1106, "Gqhq", "t_gqhq", "行情",
         {{"l_ztbh", "ztbh", "L_ZTBH", "账套", ftInteger, 0, 0},
          {"d_hqrq", "hqrq", "d_hqrq", "日期", ftDate, 0, 0},
          {"vc_zqdm", "zqdm", "vc_zqdm", "股权代码", ftVarWChar, 20, 0}},
         {{"en_hqjg", "hqjg", "EN_HQJG", "行情价格", ftNumeric, 18, 8}},
         "l_ztbh",
         {{"vc_zqjc", ftVarWChar, 100, 0, kGqhqName}},
         {"L_ZTBH", "vc_zqdm", "vc_zqjc", "d_hqrq", "EN_HQJG"},
         {{ListFilter::Books, "ztbh", "t.l_ztbh"},
          {ListFilter::DateFrom, "begin", "t.d_hqrq"},
          {ListFilter::DateTo, "end", "t.d_hqrq"},
          {ListFilter::Contains, "gqdm", "t.vc_zqdm"},
          {ListFilter::Contains, "gqmc", kGqhqName}},
         gqhqCheck,
         {{"GetGqdm", gqhqGetGqdm}}},
    };
    return list;
}

const CategoryDef *findCategory(const QString &methodPrefix)
{
    for (const CategoryDef &c : storeCategories())
        if (methodPrefix.compare(QLatin1String(c.methodPrefix), Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}
