#include "storebusinesscodes.h"

#include "sqlrecordset.h"
#include "storeassetclass.h"
#include <recordset/recordset.h>

#include <QSqlQuery>

namespace {

// The book a business-code request is about: its ztbh (l_ztbh), or the book
// of the equity or debt its glbh names. The user must be able to use it.
bool requestBook(StoreContext &ctx, const ParamDoc &p, int &book, QString &error)
{
    book = -1;
    for (const char *name : {"ztbh", "l_ztbh"}) {
        const QString attribute = QString::fromLatin1(name);
        if (p.has(attribute) && !p.text(attribute).trimmed().isEmpty()) {
            if (!p.requireInt(attribute, book, &error))
                return false;
            break;
        }
    }
    if (book < 0) {
        int glbh = 0;
        if (!p.requireInt(QStringLiteral("glbh"), glbh, &error))
            return false;
        QSqlQuery q(ctx.db);
        if (!ctx.exec(q, QStringLiteral("SELECT l_ztbh FROM %1 WHERE l_bh = ? UNION ALL SELECT l_ztbh FROM %2 WHERE l_bh = ?")
                             .arg(QLatin1String(equityClass().instruments), QLatin1String(debtClass().instruments)),
                      {glbh, glbh}, &error))
            return false;
        if (!q.next()) {
            error = QStringLiteral("编号%1的股权或债权信息不存在").arg(glbh);
            return false;
        }
        book = q.value(0).toInt();
    }
    QSqlQuery r(ctx.db);
    if (!ctx.exec(r, QStringLiteral("SELECT 1 FROM user_rights WHERE l_user = ? AND l_book = ?"), {ctx.userId, book}, &error))
        return false;
    if (!r.next()) {
        error = QStringLiteral("没有账套%1的查看权限").arg(book);
        return false;
    }
    return true;
}

// Every business code of a book, from every table holding one; pending rows count.
QString codesOfBook(const QString &match)
{
    QStringList parts;
    for (const char *table : businessCodeTables())
        parts << QStringLiteral("SELECT vc_kmxfbm FROM %1 WHERE l_ztbh = ? AND vc_kmxfbm IS NOT NULL%2")
                     .arg(QLatin1String(table), match);
    return parts.join(QStringLiteral(" UNION ALL "));
}

// Each SELECT of codesOfBook has its own placeholders, so the values are bound once per table, in
// the same order: {book, code} over four tables gives eight values.
QVariantList repeated(const QVariantList &values)
{
    QVariantList all;
    for (qsizetype i = 0; i < businessCodeTables().size(); ++i)
        all << values;
    return all;
}

} // namespace

const QVector<const char *> &businessCodeTables()
{
    static const QVector<const char *> tables = [] {
        QVector<const char *> all;
        for (const AssetClass *cls : assetClasses())
            all << cls->instruments << cls->contracts;
        return all;
    }();
    return tables;
}

// The next code after the largest all-digit one of the book, six digits.
// Each table gives its largest by walking its book's codes down from
// "999999" on their index (a business code is six letters or digits, so
// the first six-digit one met is the largest), not by reading every code.
int proposeBusinessCode(StoreContext &ctx, const ParamDoc &p, QString &result, QString &error)
{
    int book = 0;
    if (!requestBook(ctx, p, book, error))
        return -1;
    const QString digits = ctx.postgres ? QStringLiteral("vc_kmxfbm ~ '^[0-9]{6}$'")
                                        : QStringLiteral("vc_kmxfbm GLOB '[0-9][0-9][0-9][0-9][0-9][0-9]'");
    QStringList largestOf;
    for (const char *table : businessCodeTables())
        largestOf << QStringLiteral("SELECT (SELECT vc_kmxfbm FROM %1 WHERE l_ztbh = ? AND vc_kmxfbm BETWEEN '000000' AND"
                                    " '999999' AND %2 ORDER BY vc_kmxfbm DESC LIMIT 1) AS c")
                         .arg(QLatin1String(table), digits);
    QSqlQuery q(ctx.db);
    if (!ctx.exec(q, QStringLiteral("SELECT MAX(c) FROM (%1) largest").arg(largestOf.join(QStringLiteral(" UNION ALL "))),
                  repeated({book}), &error))
        return -1;
    const qint64 largest = q.next() && !q.value(0).isNull() ? q.value(0).toString().toLongLong() : 0;
    q.finish();
    if (largest >= 999999) {
        error = QStringLiteral("账套%1的业务代码已用完").arg(book);
        return -1;
    }
    RecordsetPtr rs = Recordset::create({textField(QStringLiteral("ywdm"), 6)});
    rs->appendRow({Variant(QStringLiteral("%1").arg(largest + 1, 6, 10, QLatin1Char('0')))});
    rs->moveFirst();
    result = recordsetToXml(*rs);
    return 0;
}

int countBusinessCode(StoreContext &ctx, const ParamDoc &p, QString &result, QString &error)
{
    int book = 0;
    if (!requestBook(ctx, p, book, error))
        return -1;
    const QString code = p.text(QStringLiteral("vc_ywdm")).trimmed();
    QSqlQuery q(ctx.db);
    // UNION ALL keeps duplicates, so a code held in two tables counts as 2.
    if (!ctx.exec(q, QStringLiteral("SELECT COUNT(*) FROM (%1) c").arg(codesOfBook(QStringLiteral(" AND vc_kmxfbm = ?"))),
                  repeated({book, code}), &error))
        return -1;
    const int n = q.next() ? q.value(0).toInt() : 0;
    RecordsetPtr rs = Recordset::create({intField(QStringLiteral("Count"))});
    rs->appendRow({Variant(qint64(n))});
    rs->moveFirst();
    result = recordsetToXml(*rs);
    return 0;
}
