// The reads a batch makes once (readOnce) and what forgets them: every
// write a batch call makes names its table (StoreContext::noteWrite).

#include "storebatchreads.h"

#include <QSqlQuery>

namespace {

QString memoKey(const QString &sql, const QVariantList &values)
{
    QString key = sql;
    for (const QVariant &v : values) {
        key += QChar(0x1f);
        key += v.isNull() ? QStringLiteral("\x1e") : v.toString();
    }
    return key;
}

// The batch's reads when what tables holds may be kept: none of them written.
StoreContext::BatchReads *keeping(StoreContext &ctx, std::initializer_list<const char *> tables)
{
    StoreContext::BatchReads *reads = ctx.batchReads();
    for (const char *t : tables)
        if (reads && reads->written.contains(QLatin1String(t)))
            return nullptr;
    return reads;
}

} // namespace

bool readOnce(StoreContext &ctx, const QString &sql, const QVariantList &values,
              std::initializer_list<const char *> tables, bool &found, QSqlRecord &row, QString &error)
{
    StoreContext::BatchReads *reads = keeping(ctx, tables);
    const bool keep = reads != nullptr;
    const QString key = keep ? memoKey(sql, values) : QString();
    if (keep) {
        const auto kept = reads->memo.constFind(key);
        if (kept != reads->memo.constEnd()) {
            found = kept->found;
            row = kept->row;
            return true;
        }
    }
    QSqlQuery q(ctx.db);
    if (!ctx.exec(q, sql, values, &error))
        return false;
    found = q.next();
    row = found ? q.record() : QSqlRecord();
    // Read whole before the caller's next statement (PostgreSQL reads one
    // query's rows at a time).
    q.finish();
    if (keep)
        reads->memo.insert(key, {found, row, QVariant()});
    return true;
}

bool readTextOnce(StoreContext &ctx, const QString &sql, const QVariantList &values,
                  std::initializer_list<const char *> tables, QString &text, QString &error)
{
    bool found = false;
    QSqlRecord row;
    if (!readOnce(ctx, sql, values, tables, found, row, error))
        return false;
    text = found ? row.value(0).toString() : QString();
    return true;
}

bool keptValue(StoreContext &ctx, const QString &key, std::initializer_list<const char *> tables, QVariant &value,
               const std::function<bool(QVariant &value, QString &error)> &compute, QString &error)
{
    StoreContext::BatchReads *reads = keeping(ctx, tables);
    const QString memo = QStringLiteral("\x1d") + key;
    if (reads) {
        const auto kept = reads->memo.constFind(memo);
        if (kept != reads->memo.constEnd()) {
            value = kept->value;
            return true;
        }
    }
    if (!compute(value, error))
        return false;
    if (reads)
        reads->memo.insert(memo, {false, QSqlRecord(), value});
    return true;
}
