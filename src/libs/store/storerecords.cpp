// Records and keys: a category's key as a request names it and as SQL
// matches it, the records a request names, their texts in messages, their
// stamps, and the record numbers of the shared sequence.

#include "storeengine_p.h"

#include "storevalues.h"

#include <QCryptographicHash>
#include <QSqlRecord>

#include <algorithm>
#include <limits>

namespace {

// Whether the operation can apply to the record as it is; a request naming
// several records must name exactly one it applies to.
bool applies(CategoryOp op, const Record &r)
{
    switch (op) {
    case CategoryOp::Edit:
        return !(r.pending && r.pending->xgbz == 3);
    case CategoryOp::Del:
        return r.verified && !r.pending;
    case CategoryOp::Verify:
    case CategoryOp::Undo:
        return bool(r.pending);
    default:
        return true;
    }
}

} // namespace

Engine::Engine(StoreContext &ctx, const CategoryDef &def, const QString &method)
    : m_ctx(ctx), m_def(def), m_method(method)
{
    for (const CategoryColumn &c : m_def.columns) {
        if (!isStored(c))
            continue;
        if (c.key)
            m_keys << &c;
        else
            m_values << &c;
    }
    std::stable_sort(m_keys.begin(), m_keys.end(), [](const CategoryColumn *a, const CategoryColumn *b) { return a->key < b->key; });
}

QString Engine::fixedWhere(const QString &prefix, QVariantList &bound) const
{
    QString sql;
    for (const FixedValue &f : m_def.fixed) {
        sql += QStringLiteral(" AND %1%2 = ?").arg(prefix, QLatin1String(f.column));
        bound << f.value;
    }
    return sql;
}

QString Engine::keyWhere(const QString &prefix) const
{
    QStringList parts;
    for (const CategoryColumn *k : m_keys)
        parts << prefix + QString::fromLatin1(k->column) + QStringLiteral(" = ?");
    QVariantList unused;
    QString fixed = fixedWhere(prefix, unused);
    // A record found by its number goes by the primary key: the unary plus
    // keeps SQLite from taking a discriminator's index instead (the flows'
    // l_ywlb), which scans every row of the category for one record.
    if (m_def.numbering != Numbering::None)
        fixed.replace(QStringLiteral(" AND ") + prefix, QStringLiteral(" AND +") + prefix);
    return parts.join(QStringLiteral(" AND ")) + fixed;
}

QVariantList Engine::bindKey(const QVariantList &key) const
{
    QVariantList bound = key;
    fixedWhere(QString(), bound);
    return bound;
}

QString Engine::oneRowPerRecord() const
{
    QStringList same;
    for (const CategoryColumn *k : m_keys)
        same << QStringLiteral("p.%1 = t.%1").arg(QLatin1String(k->column));
    for (const FixedValue &f : m_def.fixed)
        same << QStringLiteral("p.%1 = t.%1").arg(QLatin1String(f.column));
    return QStringLiteral("(t.l_version = 1 OR NOT EXISTS (SELECT 1 FROM %1 p WHERE %2 AND p.l_version = 1))")
        .arg(table(), same.join(QStringLiteral(" AND ")));
}

QVariant Engine::valueOf(const char *column, const QVariantList &key, const QVariantList &values) const
{
    if (!column)
        return QVariant();
    for (int i = 0; i < m_keys.size(); ++i)
        if (qstrcmp(m_keys[i]->column, column) == 0)
            return key.value(i);
    for (int i = 0; i < m_values.size(); ++i)
        if (qstrcmp(m_values[i]->column, column) == 0)
            return values.value(i);
    for (const FixedValue &f : m_def.fixed)
        if (qstrcmp(f.column, column) == 0)
            return f.value;
    return QVariant();
}

QString Engine::recordText(const KeyRequest &kr) const
{
    QStringList parts;
    for (const CategoryColumn &c : m_def.columns) {
        const int i = int(m_keys.indexOf(&c));
        if (i < 0 || !kr.given[i])
            continue;
        const QString v = kr.parts[i].toString();
        // A part left at its default (a hand-entered quote's source) says nothing.
        if (c.defaultValue && v == QString::fromUtf8(c.defaultValue))
            continue;
        parts << QString::fromUtf8(c.caption) + shortValue(v);
    }
    return parts.join(QStringLiteral("、")) + QStringLiteral("的") + QString::fromUtf8(m_def.recordName);
}

QString Engine::recordText(const QVariantList &key) const
{
    return recordText(KeyRequest{key, QVector<bool>(key.size(), true)});
}

QString Engine::namedRecordText(const QVariantList &key) const
{
    if (m_def.codeColumn && m_def.numbering != Numbering::None && !key.isEmpty()) {
        for (const CategoryColumn &c : m_def.columns) {
            if (!c.column || qstrcmp(c.column, m_def.codeColumn) != 0)
                continue;
            QSqlQuery q(m_ctx.db);
            QString ignored; // the number names the record then
            if (m_ctx.exec(q, QStringLiteral("SELECT t.%1 FROM %2 t WHERE t.l_bh = ? LIMIT 1").arg(QLatin1String(c.column), table()),
                           {key.first()}, &ignored)
                && q.next() && !q.value(0).toString().isEmpty())
                return QString::fromUtf8(c.caption) + q.value(0).toString() + QStringLiteral("的")
                    + QString::fromUtf8(m_def.recordName);
            break;
        }
    }
    return recordText(key);
}

QString Engine::ambiguousText(const KeyRequest &kr) const
{
    return recordText(kr) + QStringLiteral("对应多条记录，不能确定要处理的是哪一条");
}

QString Engine::auditKey(const QVariantList &key) const
{
    QStringList parts;
    for (int i = 0; i < m_keys.size(); ++i)
        parts << QString::fromLatin1(m_keys[i]->attribute ? m_keys[i]->attribute : m_keys[i]->column) + QLatin1Char('=')
                + key[i].toString();
    return parts.join(QLatin1Char(','));
}

bool Engine::readKeyRequest(CategoryOp op, const ParamDoc &p, KeyRequest &kr, QString &error) const
{
    kr = KeyRequest();
    for (const CategoryColumn *k : m_keys) {
        const bool numbered = m_def.numbering != Numbering::None;
        QVariant v;
        bool given = false;
        if (numbered && op == CategoryOp::Add) {
            // The store gives the number (allocateNumber).
        } else if (numbered) {
            int bh = 0;
            if (!requestInt(p, QString::fromLatin1(k->attribute), bh, error))
                return false;
            v = bh;
            given = true;
        } else if (k->attribute && p.has(QString::fromLatin1(k->attribute)) && !(k->namesOnly && op == CategoryOp::Add)) {
            const QString name = QString::fromLatin1(k->attribute);
            if (!parseColumnValue(*k, name, p.text(name), v, error))
                return false;
            given = true;
        } else if (!k->defaultValue) {
            error = QStringLiteral("缺少参数%1").arg(QString::fromLatin1(k->attribute));
            return false;
        } else if (op == CategoryOp::Add) {
            if (!parseColumnValue(*k, QString::fromLatin1(k->column), QString::fromUtf8(k->defaultValue), v, error))
                return false;
            given = true;
        }
        kr.parts << v;
        kr.given << given;
    }
    return true;
}

bool Engine::readRecord(const QVariantList &key, bool lock, Record &record, QString &error)
{
    record = Record();
    const QVariantList bound = bindKey(key);
    QSqlQuery q(m_ctx.db);
    // On SQLite the transaction's BEGIN IMMEDIATE holds the write lock
    // already: no other connection changes the record before the commit.
    if (lock && m_ctx.postgres
        && !m_ctx.exec(q, QStringLiteral("UPDATE %1 SET l_version = l_version WHERE %2").arg(table(), keyWhere()), bound,
                       &error))
        return false;
    QStringList cols{QStringLiteral("l_version")};
    for (const CategoryColumn *c : m_values)
        cols << QString::fromLatin1(c->column);
    cols << QStringLiteral("l_xgbz") << QStringLiteral("vc_maker") << QStringLiteral("vc_fhr");
    if (!m_ctx.exec(q, QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(cols.join(QStringLiteral(", ")), table(), keyWhere()),
                    bound, &error))
        return false;
    while (q.next()) {
        StoredRow row;
        const int n = int(m_values.size());
        for (int i = 0; i < n; ++i)
            row.values << q.value(1 + i);
        row.xgbz = q.value(1 + n).toInt();
        row.maker = q.value(2 + n).toString();
        row.fhr = q.value(3 + n).toString();
        (q.value(0).toInt() == 0 ? record.verified : record.pending) = row;
    }
    return true;
}

QVariant Engine::givenBook(const KeyRequest &kr) const
{
    for (int i = 0; i < m_keys.size(); ++i)
        if (m_def.bookColumn && qstrcmp(m_keys[i]->column, m_def.bookColumn) == 0 && kr.given[i])
            return kr.parts[i];
    return QVariant();
}

bool Engine::isLocked(const QVariantList &key, const Record &r) const
{
    if (!m_def.locked.column || !r.exists())
        return false;
    return valueOf(m_def.locked.column, key, r.current()->values).toInt() == m_def.locked.value;
}

bool Engine::lookup(CategoryOp op, const KeyRequest &kr, bool lock, QVector<Found> &candidates, QVector<int> &applicable,
                    bool &lockedSeen, QString &error)
{
    candidates.clear();
    applicable.clear();
    lockedSeen = false;
    QVector<QVariantList> keys;
    if (kr.complete()) {
        keys << kr.parts;
    } else {
        QStringList where;
        QVariantList bound;
        QStringList cols;
        for (int i = 0; i < m_keys.size(); ++i) {
            cols << QStringLiteral("t.") + QString::fromLatin1(m_keys[i]->column);
            if (kr.given[i]) {
                where << QStringLiteral("t.%1 = ?").arg(QLatin1String(m_keys[i]->column));
                bound << kr.parts[i];
            }
        }
        QString sql = QStringLiteral("SELECT DISTINCT %1 FROM %2 t WHERE %3")
                          .arg(cols.join(QStringLiteral(", ")), table(),
                               where.isEmpty() ? QStringLiteral("1 = 1") : where.join(QStringLiteral(" AND ")));
        sql += fixedWhere(QStringLiteral("t."), bound) + QStringLiteral(" ORDER BY ") + cols.join(QStringLiteral(", "));
        QSqlQuery q(m_ctx.db);
        if (!m_ctx.exec(q, sql, bound, &error))
            return false;
        while (q.next()) {
            QVariantList key;
            for (int i = 0; i < m_keys.size(); ++i)
                key << q.value(i);
            keys << key;
        }
    }
    // Locked rows (automatic quotes) are not the target of a view, an edit
    // or a delete through the category's methods.
    const bool skipLocked = op == CategoryOp::View || op == CategoryOp::Edit || op == CategoryOp::Del;
    for (const QVariantList &key : keys) {
        Found f{key, Record()};
        if (!readRecord(key, lock, f.record, error))
            return false;
        if (!f.record.exists())
            continue;
        if (skipLocked && isLocked(key, f.record)) {
            lockedSeen = true;
            continue;
        }
        if (applies(op, f.record))
            applicable << int(candidates.size());
        candidates << f;
    }
    return true;
}

bool Engine::resolve(CategoryOp op, const KeyRequest &kr, bool lock, QVariantList &key, Record &record, QString &error)
{
    QVector<Found> candidates;
    QVector<int> applicable;
    bool lockedSeen = false;
    if (!lookup(op, kr, lock, candidates, applicable, lockedSeen, error))
        return false;
    if (candidates.isEmpty()) {
        if (lockedSeen) {
            const QString what = recordText(kr) + QStringLiteral("是") + QString::fromUtf8(m_def.locked.what);
            error = what + (op == CategoryOp::View ? QStringLiteral("，不能按此方法查看")
                                                   : QStringLiteral("，不能") + lit(opInfo(op).verb));
        } else {
            error = recordText(kr) + QStringLiteral("不存在");
        }
        return false;
    }
    int chosen = 0;
    if (candidates.size() > 1) {
        if (applicable.size() > 1) {
            error = ambiguousText(kr);
            return false;
        }
        // None applies: the first one's own check gives the reason.
        chosen = applicable.isEmpty() ? 0 : applicable.first();
    }
    key = candidates[chosen].key;
    record = candidates[chosen].record;
    return true;
}

bool Engine::count(CategoryOp op, const ParamDoc &p, int &all, int &applicable, QString &error)
{
    all = applicable = 0;
    KeyRequest kr;
    if (!readKeyRequest(op, p, kr, error))
        return false;
    QVector<Found> candidates;
    QVector<int> usable;
    bool lockedSeen = false;
    if (!lookup(op, kr, false, candidates, usable, lockedSeen, error))
        return false;
    // A locked record counts as named, so its category gives the refusal.
    all = int(candidates.size()) + (lockedSeen ? 1 : 0);
    applicable = int(usable.size());
    return true;
}

// A digest of everything stored of a record: each of its rows (both
// versions, every column of the table, whichever category reads it) and the
// rows of its schedules. Any change of the record (an edit, an undo, a
// delete, a verify, a new pending schedule) gives another stamp.
bool Engine::recordStamp(const QVariantList &key, QString &stamp, QString &error) const
{
    QStringList rows;
    const auto read = [&](const QString &sql, const QVariantList &bound, const QString &tag) {
        QSqlQuery q(m_ctx.db);
        if (!m_ctx.exec(q, sql, bound, &error))
            return false;
        while (q.next())
            rows << stampRow(tag, q);
        return true;
    };
    if (!read(QStringLiteral("SELECT * FROM %1 WHERE %2").arg(table(), keyWhere()), bindKey(key), table()))
        return false;
    for (const ScheduleDef &s : m_def.schedules)
        if (!read(QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(QLatin1String(s.table), QLatin1String(s.parentColumn)),
                  {key.value(0)}, QString::fromLatin1(s.table)))
            return false;
    stamp = stampOf(std::move(rows));
    return true;
}

QString stampRow(const QString &tag, const QSqlQuery &q)
{
    QString row = tag;
    // The record is built anew each time it is asked for.
    const int columns = q.record().count();
    for (int i = 0; i < columns; ++i)
        row += q.isNull(i) ? QStringLiteral("\x1f\x1e") : QStringLiteral("\x1f") + q.value(i).toString();
    return row;
}

QString stampOf(QStringList rows)
{
    rows.sort();
    return QString::fromLatin1(
        QCryptographicHash::hash(rows.join(QLatin1Char('\n')).toUtf8(), QCryptographicHash::Sha1).toHex());
}

namespace {

// The sequence's next number, past the numbers taken without it (the
// demo's own above it); its row stays locked until the transaction ends.
bool sequenceNumber(StoreContext &ctx, int &number, QString &error)
{
    QSqlQuery q(ctx.db);
    if (!ctx.exec(q, QStringLiteral("UPDATE t_record_sequence SET l_last = l_last + 1 WHERE l_id = ?"), {1}, &error)
        || !ctx.exec(q, QStringLiteral("UPDATE t_record_sequence SET l_last = (SELECT MIN(n.l_bh) FROM t_record_numbers n"
                                       " WHERE n.l_bh >= t_record_sequence.l_last AND NOT EXISTS (SELECT 1 FROM"
                                       " t_record_numbers m WHERE m.l_bh = n.l_bh + 1)) + 1 WHERE l_id = ? AND EXISTS"
                                       " (SELECT 1 FROM t_record_numbers k WHERE k.l_bh = t_record_sequence.l_last)"),
                     {1}, &error)
        || !ctx.exec(q, QStringLiteral("SELECT l_last FROM t_record_sequence WHERE l_id = ?"), {1}, &error))
        return false;
    if (!q.next()) {
        error = QStringLiteral("无法取得新的编号");
        return false;
    }
    number = q.value(0).toInt();
    return true;
}

// A batch's block: the free numbers from the sequence's next one up to the
// first number taken above it. The numbers issued before in the
// transaction are not written yet: the sequence is first moved past them.
bool startBlock(StoreContext &ctx, StoreContext::BatchReads &reads, QString &error)
{
    QSqlQuery q(ctx.db);
    int first = 0;
    if ((reads.lastNumber > 0
         && !ctx.exec(q, QStringLiteral("UPDATE t_record_sequence SET l_last = ? WHERE l_id = ? AND l_last < ?"),
                      {reads.lastNumber, 1, reads.lastNumber}, &error))
        || !sequenceNumber(ctx, first, error)
        || !ctx.exec(q, QStringLiteral("SELECT MIN(l_bh) FROM t_record_numbers WHERE l_bh > ?"), {first}, &error))
        return false;
    const QVariant taken = q.next() ? q.value(0) : QVariant();
    q.finish();
    reads.blockStart = first;
    reads.nextNumber = first;
    reads.endNumber = taken.isNull() ? std::numeric_limits<int>::max() : taken.toInt();
    reads.lastBeforeBlock = reads.lastNumber;
    return true;
}

} // namespace

bool nextRecordNumber(StoreContext &ctx, bool used, int &number, QString &error)
{
    StoreContext::BatchReads *reads = ctx.batchReads();
    if (!reads) {
        QSqlQuery q(ctx.db);
        return sequenceNumber(ctx, number, error)
            && ctx.exec(q, QStringLiteral("INSERT INTO t_record_numbers (l_bh, l_user, l_used, vc_time) VALUES (?, ?, ?, ?)"),
                        {number, ctx.userId, used ? 1 : 0, ctx.timestamp()}, &error);
    }
    // Within a batch the numbers come from a block: an add's number is
    // written with the commit (StoreContext::flushNumbers), the sequence
    // then set to the last one issued, as though each add had stepped it.
    if (reads->endNumber == 0 || reads->nextNumber >= reads->endNumber) {
        if (!startBlock(ctx, *reads, error))
            return false;
    }
    number = reads->nextNumber++;
    reads->lastNumber = number;
    const QVariantList row{number, ctx.userId, used ? 1 : 0, ctx.timestamp()};
    if (used) {
        reads->numbers << row;
        return true;
    }
    // A number reserved for a later add is checked by that add: in the table now.
    QSqlQuery q(ctx.db);
    return ctx.exec(q, QStringLiteral("INSERT INTO t_record_numbers (l_bh, l_user, l_used, vc_time) VALUES (?, ?, ?, ?)"),
                    row, &error);
}

void giveBackNumber(StoreContext &ctx, int number)
{
    StoreContext::BatchReads *reads = ctx.batchReads();
    if (!reads || reads->endNumber == 0 || number != reads->nextNumber - 1 || reads->numbers.isEmpty()
        || reads->numbers.last().value(0).toInt() != number)
        return;
    // The refused call's savepoint took back what it wrote; the next add
    // takes its number, as it would have from the sequence.
    reads->numbers.removeLast();
    reads->nextNumber = number;
    reads->lastNumber = number - 1;
    if (number == reads->blockStart) {
        // The sequence's step went with the savepoint: the next add steps it again.
        reads->endNumber = 0;
        reads->lastNumber = reads->lastBeforeBlock;
    }
}

bool checkReservedNumber(StoreContext &ctx, int number, QString &error)
{
    QSqlQuery q(ctx.db);
    if (number > 0
        && !ctx.exec(q, QStringLiteral("SELECT l_user, l_used FROM t_record_numbers WHERE l_bh = ?"), {number}, &error))
        return false;
    if (number <= 0 || !q.next() || q.value(0).toInt() != ctx.userId) {
        error = QStringLiteral("编号%1不是系统为您分配的编号").arg(number);
        return false;
    }
    if (q.value(1).toInt() != 0) {
        error = QStringLiteral("编号%1已被使用").arg(number);
        return false;
    }
    return true;
}

// An add's number: the store's next one, or for a category whose adds
// bring a reserved number (BH), that number when the store issued it to
// this user and no record took it yet; 0 asks for a new one.
bool Engine::allocateNumber(const ParamDoc &p, QVariant &number, QString &error)
{
    int bh = 0;
    if (m_def.numbering == Numbering::Reserved && p.has(QStringLiteral("BH"))
        && !requestInt(p, QStringLiteral("BH"), bh, error))
        return false;
    if (bh == 0) {
        int n = 0;
        if (!nextRecordNumber(m_ctx, true, n, error))
            return false;
        number = n;
        m_newNumber = n;
        return true;
    }
    if (!checkReservedNumber(m_ctx, bh, error))
        return false;
    QSqlQuery q(m_ctx.db);
    if (!m_ctx.exec(q, QStringLiteral("UPDATE t_record_numbers SET l_used = 1 WHERE l_bh = ? AND l_used = 0"), {bh},
                    &error))
        return false;
    if (q.numRowsAffected() != 1) {
        error = QStringLiteral("编号%1已被使用").arg(bh);
        return false;
    }
    number = bh;
    return true;
}

// A number is reserved for an add, before the dialog names its book: the
// user must hold the add right (bit 1) on some book, group or the public entry.
static bool mayAddSomewhere(StoreContext &ctx, QString &error)
{
    QSqlQuery q(ctx.db);
    if (!ctx.exec(q, QStringLiteral("SELECT 1 FROM user_rights WHERE l_user = ? AND (l_grant & 1) <> 0"), {ctx.userId},
                  &error))
        return false;
    if (!q.next()) {
        error = QStringLiteral("没有任何账套的新增权限");
        return false;
    }
    return true;
}

int reserveRecordNumber(StoreContext &ctx, const ParamDoc &, QString &result, QString &error)
{
    if (!mayAddSomewhere(ctx, error))
        return -1;
    StoreTransaction tx(ctx);
    int number = 0;
    if (!tx.begin(&error) || !nextRecordNumber(ctx, false, number, error) || !tx.commit(&error))
        return -1;
    result = QString::number(number);
    return number;
}
