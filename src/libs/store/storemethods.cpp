/*
 * Answers the store's own methods and turns a method name into its handler. findMethod looks the
 * lower-cased name up in a hash built from the handler table and passes a name it does not find to
 * categoryMethod. A handler runs its SQL through the context's exec, binding the values that come
 * from the request or the user, and leaves a bare value or a recordset in result. It returns 0 on
 * success and -1 on failure, with the failing step's text in error; a missing system parameter
 * returns -1 with error empty.
 */
#include "storemethods.h"

#include "sqlrecordset.h"
#include "storedesk.h"
#include "storeengine.h"
#include "storevalues.h"

#include <QHash>

namespace {

// Expects a query already executed. The fields go with the selected columns by position, not by
// name: getDictionary answers l_id under vc_code. A change to a SELECT list therefore needs the
// same change here in the caller's field list.
int answerRecordset(QSqlQuery &q, const QVector<FieldDef> &fields, QString &result)
{
    result = answerRows(q, fields);
    return 0;
}

int getSysParam(StoreContext &ctx, const ParamDoc &p, QString &result, QString &error)
{
    // For fund 7 with rows for both 7 and 0, the CASE gives them 0 and 1, so the first row is the
    // fund's own. With only a row for fund 0, that one comes first.
    int fund = 0;
    QString name;
    if (!requestInt(p, QStringLiteral("FundID"), fund, error) || !p.requireText(QStringLiteral("Param"), name, &error))
        return -1;
    // The fund's own value first, then fund 0's.
    QSqlQuery q(ctx.db);
    // Ordered by "is it the fund's own row", not by the fund number, which
    // may sort below 0.
    if (!ctx.exec(q, QStringLiteral("SELECT vc_value FROM sys_params WHERE UPPER(vc_name) = UPPER(?)"
                                    " AND l_fund IN (?, 0) ORDER BY CASE WHEN l_fund = ? THEN 0 ELSE 1 END"),
                  {name, fund, fund}, &error))
        return -1;
    if (!q.next()) {
        error.clear(); // a missing parameter is not an error to show
        return -1;
    }
    // A row holding NULL yields an empty text with return 0, which keeps it apart from a missing
    // row, answered with -1.
    result = q.value(0).toString();
    return 0;
}

int getZtz(StoreContext &ctx, const ParamDoc &, QString &result, QString &error)
{
    QSqlQuery q(ctx.db);
    if (!ctx.exec(q, QStringLiteral("SELECT l_id, vc_name FROM books WHERE l_kind = 2 ORDER BY l_id"), {}, &error))
        return -1;
    return answerRecordset(q, {intField(QStringLiteral("l_id")), textField(QStringLiteral("vc_name"), 200)}, result);
}

int getUserBooks(StoreContext &ctx, const ParamDoc &, QString &result, QString &error)
{
    // The ordinary books the signed-in user may use (a rights row, mask 0 for
    // a view-only user) with that mask, then the public entry and every
    // group with the mask the store applies to the user there (0 without a
    // rights row), so the window enables what the store will accept. The
    // three book types list the same.
    QSqlQuery q(ctx.db);
    // The user is matched in the join's ON clause, not in WHERE, so the public entry and the
    // groups survive without a rights row and COALESCE gives them mask 0. Ordinary books then need
    // r.l_user to be present.
    if (!ctx.exec(q, QStringLiteral("SELECT b.l_id, b.vc_name, COALESCE(r.l_grant, 0), b.l_kind FROM books b"
                                    " LEFT JOIN user_rights r ON r.l_book = b.l_id AND r.l_user = ?"
                                    " WHERE (b.l_kind = 1 AND r.l_user IS NOT NULL) OR b.l_kind IN (0, 2)"
                                    " ORDER BY CASE WHEN b.l_kind = 1 THEN 0 ELSE 1 END, b.l_kind, b.l_id"),
                  {ctx.userId}, &error))
        return -1;
    return answerRecordset(q, {intField(QStringLiteral("l_id")), textField(QStringLiteral("vc_name"), 200),
                               intField(QStringLiteral("l_grant")), intField(QStringLiteral("l_kind"))},
                           result);
}

int getDictionary(StoreContext &ctx, const ParamDoc &p, QString &result, QString &error)
{
    const QString name = p.text(QStringLiteral("name"));
    QString sql;
    // Stays invalid unless the chosen SQL has a placeholder; that is what decides below whether a
    // value is bound.
    QVariant bound;
    if (name == QStringLiteral("用户账套")) {
        sql = QStringLiteral("SELECT b.l_id, b.vc_name FROM books b JOIN user_rights r ON r.l_book = b.l_id AND r.l_user = ?"
                             " WHERE b.l_kind = 1 ORDER BY b.l_id");
        bound = ctx.userId;
    } else if (name == QStringLiteral("基金账套") || name == QStringLiteral("管理账套"))
        sql = QStringLiteral("SELECT l_id, vc_name FROM books WHERE l_kind = 1 ORDER BY l_id");
    else if (name == QStringLiteral("用户列表"))
        sql = QStringLiteral("SELECT l_id, vc_name FROM users ORDER BY l_id");
    else if (name == QStringLiteral("债券付息方式"))
        sql = QStringLiteral("SELECT l_code, vc_name FROM pay_frequencies ORDER BY l_code");
    else {
        sql = QStringLiteral("SELECT vc_code, vc_name FROM dictionaries WHERE vc_dict = ? ORDER BY vc_code");
        bound = name;
    }
    QSqlQuery q(ctx.db);
    const bool ok = bound.isValid() ? ctx.exec(q, sql, {bound}, &error) : ctx.exec(q, sql, {}, &error);
    if (!ok)
        return -1;
    // One answer shape serves every dictionary, so numeric ids and codes also go out as text.
    return answerRecordset(q, {textField(QStringLiteral("vc_code"), 64), textField(QStringLiteral("vc_name"), 200)},
                           result);
}

// Reads the database's clock rather than this process's. Both SQL forms give local time as one
// text, date and time joined by "T", to the second and without a zone.
int getDatabaseDate(StoreContext &ctx, const ParamDoc &, QString &result, QString &error)
{
    const QString sql = ctx.postgres
        ? QStringLiteral("SELECT to_char(LOCALTIMESTAMP, 'YYYY-MM-DD\"T\"HH24:MI:SS')")
        : QStringLiteral("SELECT strftime('%Y-%m-%dT%H:%M:%S', 'now', 'localtime')");
    QSqlQuery q(ctx.db);
    if (!ctx.exec(q, sql, {}, &error))
        return -1;
    if (!q.next()) {
        error = QStringLiteral("无法读取数据库日期");
        return -1;
    }
    result = q.value(0).toString();
    return 0;
}

int codeNameList(StoreContext &ctx, const QString &table, QString &result, QString &error)
{
    // table is one of our own names, never a request value.
    QSqlQuery q(ctx.db);
    // A table name cannot be a bound parameter, hence the text substitution.
    if (!ctx.exec(q, QStringLiteral("SELECT vc_code, vc_name FROM %1 ORDER BY vc_code").arg(table), {}, &error))
        return -1;
    return answerRecordset(q, {textField(QStringLiteral("vc_code"), 10), textField(QStringLiteral("vc_name"), 100)},
                           result);
}

int getHqbzxx(StoreContext &ctx, const ParamDoc &, QString &result, QString &error)
{
    return codeNameList(ctx, QStringLiteral("currencies"), result, error);
}

int getHqfxfhyxx(StoreContext &ctx, const ParamDoc &, QString &result, QString &error)
{
    return codeNameList(ctx, QStringLiteral("industries"), result, error);
}

struct MethodEntry
{
    const char *name;
    MethodHandler handler;
};

// Names must stay distinct when lower-cased: the hash keeps only the later of two equal keys.
const MethodEntry kMethods[] = {
    {"Get_SysParam", getSysParam},
    {"Get_Ztz", getZtz},
    {"Get_UserBooks", getUserBooks},
    {"Get_Dictionary", getDictionary},
    {"Get_DatabaseDate", getDatabaseDate},
    {"Get_Hqbzxx", getHqbzxx},
    {"Get_Hqfxfhyxx", getHqfxfhyxx},
    {"Data_Tgqxx_Get_NewID", reserveRecordNumber},
    {"Wssgq_PendingList", pendingList},
    {"Wssgq_History", recordHistory},
    {"Wssgq_QuoteSeries", quoteSeries},
};

} // namespace

MethodHandler findMethod(const StoreContext &ctx, const QString &method)
{
    // Built on the first call, which C++ guards against concurrent initialisation, and only read
    // afterwards, so lookups need no lock.
    static const QHash<QString, MethodHandler> table = [] {
        QHash<QString, MethodHandler> t;
        for (const MethodEntry &m : kMethods)
            t.insert(QString::fromLatin1(m.name).toLower(), m.handler);
        return t;
    }();
    // The table is asked first, so a name it holds takes precedence over a category's method of
    // the same name.
    const auto it = table.constFind(method.toLower());
    return it != table.constEnd() ? *it : categoryMethod(ctx, method);
}
