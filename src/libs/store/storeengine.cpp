#include "storeengine_p.h"

#include "sqlrecordset.h"
#include "storevalues.h"
#include <recordset/recordset.h>

#include <QCryptographicHash>
#include <QDateTime>
#include <QSqlRecord>

#include <algorithm>
#include <map>

namespace {

// Longer filter texts are refused in the store's words before the database
// refuses them in its own ("LIKE or GLOB pattern too complex").
constexpr int kMaxFilterLength = 200;
// More distinct book codes than this in one selection are refused before
// the database runs out of bound parameters.
constexpr int kMaxBookCodes = 1000;

QString lit(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

struct OpInfo
{
    CategoryOp op;
    const char *suffix; // of the standard method name
    int right;          // the bit of the user's mask it needs
    const char *verb;   // in messages
};

const OpInfo kOps[] = {
    {CategoryOp::List, "list", 0, "查看"},   {CategoryOp::View, "View", 0, "查看"},
    {CategoryOp::Add, "Add", 1, "新增"},     {CategoryOp::Edit, "Edit", 1, "修改"},
    {CategoryOp::Del, "Del", 2, "删除"},     {CategoryOp::Verify, "Verify", 4, "复核"},
    {CategoryOp::Undo, "Undo", 1, "撤销"},
};

const OpInfo &opInfo(CategoryOp op)
{
    for (const OpInfo &i : kOps)
        if (i.op == op)
            return i;
    return kOps[0];
}

bool isStored(const CategoryColumn &c)
{
    return c.column && !c.expression;
}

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

FieldDef answerField(const char *name, int type, int size, int scale)
{
    const QString n = QString::fromLatin1(name);
    switch (type) {
    case ftInteger:
    case ftSmallInt:
    case ftBigInt:
        return intField(n);
    case ftDate:
        return dateField(n);
    case ftNumeric:
    case ftDecimal:
        return decimalField(n, size, scale);
    default:
        return textField(n, size);
    }
}

const CategoryDef *findCategory(const StoreContext &ctx, const char *methodPrefix)
{
    for (const CategoryDef *c : ctx.categories)
        if (qstricmp(c->methodPrefix, methodPrefix) == 0)
            return c;
    return nullptr;
}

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
    return parts.join(QStringLiteral(" AND ")) + fixedWhere(prefix, unused);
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

bool Engine::workflowOn(bool &on, QString &error)
{
    StoreContext::BatchReads *reads = m_ctx.batchReads();
    if (reads && reads->workflow) {
        on = *reads->workflow;
        return true;
    }
    QSqlQuery q(m_ctx.db);
    if (!m_ctx.exec(q, QStringLiteral("SELECT vc_value FROM sys_params WHERE l_fund = 0 AND vc_name = ?"),
                    {QStringLiteral("JCSZ_WSSGQSFFH")}, &error))
        return false;
    on = q.next() && q.value(0).toString().trimmed() == QLatin1String("1");
    if (reads)
        reads->workflow = on;
    return true;
}

bool Engine::checkBook(const QVariant &book, int right, const QString &what, QString &error)
{
    StoreContext::BatchReads *reads = m_ctx.batchReads();
    const QPair<int, int> userBook(m_ctx.userId, book.toInt());
    int grant = -1;
    if (reads && reads->grants.contains(userBook)) {
        grant = reads->grants.value(userBook);
    } else {
        QSqlQuery q(m_ctx.db);
        if (!m_ctx.exec(q, QStringLiteral("SELECT COALESCE(r.l_grant, 0) FROM books b"
                                          " LEFT JOIN user_rights r ON r.l_book = b.l_id AND r.l_user = ?"
                                          " WHERE b.l_id = ?"),
                        {m_ctx.userId, book.toInt()}, &error))
            return false;
        if (q.next())
            grant = q.value(0).toInt();
        if (reads)
            reads->grants.insert(userBook, grant);
    }
    if (grant < 0) {
        error = QStringLiteral("账套%1不存在").arg(book.toInt());
        return false;
    }
    if ((grant & right) == 0) {
        error = QStringLiteral("没有账套%1的%2权限").arg(book.toInt()).arg(what);
        return false;
    }
    return true;
}

bool Engine::checkReadable(const QVariant &book, QString &error)
{
    QSqlQuery q(m_ctx.db);
    if (!m_ctx.exec(q, QStringLiteral("SELECT 1 FROM user_rights WHERE l_user = ? AND l_book = ?"),
                    {m_ctx.userId, book.toInt()}, &error))
        return false;
    if (!q.next()) {
        error = QStringLiteral("没有账套%1的查看权限").arg(book.toInt());
        return false;
    }
    return true;
}

bool nextRecordNumber(StoreContext &ctx, bool used, int &number, QString &error)
{
    QSqlQuery q(ctx.db);
    // Past the numbers taken without the sequence (the demo's own above it).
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
    return ctx.exec(q,
                    QStringLiteral("INSERT INTO t_record_numbers (l_bh, l_user, l_used, vc_time) VALUES (?, ?, ?, ?)"),
                    {number, ctx.userId, used ? 1 : 0, ctx.timestamp()},
                    &error);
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

bool Engine::readValues(CategoryOp op, const ParamDoc &p, const StoredRow *current, QVariantList &values,
                        QString &error) const
{
    values.clear();
    for (const FixedValue &f : m_def.fixed) {
        const QString attribute = f.attribute ? QString::fromLatin1(f.attribute) : QString();
        if (f.attribute && p.has(attribute) && p.text(attribute).trimmed() != QString::number(f.value)) {
            error = QStringLiteral("参数%1的值%2与业务类别%3不符").arg(attribute, shortValue(p.text(attribute))).arg(f.value);
            return false;
        }
    }
    for (int i = 0; i < m_values.size(); ++i) {
        const CategoryColumn &c = *m_values[i];
        const QString attribute = c.attribute ? QString::fromLatin1(c.attribute) : QString();
        QVariant v;
        bool used = true;
        if (c.onlyWhen && !paramHolds(c.onlyWhen, used, error))
            return false;
        if (!used) {
            // Not read while its parameter says so: an add stores NULL, an
            // edit keeps what an earlier setting stored.
            v = op == CategoryOp::Edit && current ? current->values[i] : nullValue(c);
        } else if (c.parentColumn) {
            v = current ? current->values[i] : nullValue(c); // takeFromParent sets it
        } else if (c.attribute && p.has(attribute)) {
            if (!parseColumnValue(c, attribute, p.text(attribute), v, error))
                return false;
        } else if (op == CategoryOp::Edit && current) {
            v = current->values[i]; // not sent: kept
        } else if (c.defaultValue) {
            if (!parseColumnValue(c, QString::fromLatin1(c.column), QString::fromUtf8(c.defaultValue), v, error))
                return false;
        } else if (c.attribute && !c.optional) {
            error = QStringLiteral("缺少参数%1").arg(attribute);
            return false;
        } else {
            v = nullValue(c);
        }
        values << v;
    }
    return true;
}

// A child's parent must be there and settled; the child takes its book and
// the declared fields from it.
bool Engine::takeFromParent(CategoryOp op, const QVariantList &key, QVariantList &values, QString &error)
{
    const CategoryDef *parentDef = findCategory(m_ctx, m_def.parent.category);
    if (!parentDef) {
        error = QStringLiteral("业务类别%1没有声明").arg(QString::fromLatin1(m_def.parent.category));
        return false;
    }
    Engine parent(m_ctx, *parentDef);
    const QVariant link = valueOf(m_def.parent.column, key, values);
    const QVariantList parentKey{link.toInt()};
    Record r;
    if (!parent.readRecord(parentKey, true, r, error))
        return false;
    if (!r.exists()) {
        error = parent.recordText(parentKey) + QStringLiteral("不存在");
        return false;
    }
    if (r.pending) {
        error = parent.namedRecordText(parentKey) + QStringLiteral("有未复核的修改，暂不能") + lit(opInfo(op).verb)
            + QStringLiteral("其") + QString::fromUtf8(m_def.recordName);
        return false;
    }
    for (int i = 0; i < m_values.size(); ++i)
        if (m_values[i]->parentColumn)
            values[i] = parent.valueOf(m_values[i]->parentColumn, parentKey, r.verified->values);
    return true;
}

// Columns naming a record of another category must name a verified one.
bool Engine::checkReferences(const QVariantList &key, const QVariantList &values, QString &error)
{
    for (const CategoryColumn *c : m_values) {
        if (!c->refersTo)
            continue;
        const QVariant v = valueOf(c->column, key, values);
        if (v.isNull())
            continue;
        const CategoryDef *target = findCategory(m_ctx, c->refersTo);
        if (!target)
            continue;
        Engine other(m_ctx, *target);
        Record r;
        if (!other.readRecord({v.toInt()}, false, r, error))
            return false;
        if (!r.verified) {
            error = other.recordText(QVariantList{v.toInt()}) + QStringLiteral("不存在");
            return false;
        }
    }
    return true;
}

// The verified instruments of the books a selection stands for.
static bool instrumentsOf(StoreContext &ctx, const char *table, const QList<int> &codes, const QString &zqdm,
                          QSqlQuery &q, QString &error)
{
    QList<int> books;
    if (!resolveBooks(ctx, codes, books, error))
        return false;
    QVariantList bound;
    for (int b : books)
        bound << b;
    // table is a declaration's own name, never a request value.
    QString sql = QStringLiteral("SELECT DISTINCT vc_zqjc, vc_zqdm, vc_zqjc FROM %1 WHERE l_version = 0 AND l_ztbh IN (%2)")
                      .arg(QLatin1String(table), books.isEmpty() ? QStringLiteral("NULL") : placeholders(int(books.size())));
    if (!zqdm.isNull()) {
        sql += QStringLiteral(" AND vc_zqdm = ?");
        bound << zqdm;
    }
    sql += QStringLiteral(" ORDER BY vc_zqdm, vc_zqjc");
    if (bound.isEmpty()) // no book: an empty answer of the same shape
        sql = QStringLiteral("SELECT vc_zqjc, vc_zqdm, vc_zqjc FROM %1 WHERE 1 = 0").arg(QLatin1String(table));
    return ctx.exec(q, sql, bound, &error);
}

bool Engine::checkInstrument(const QVariantList &key, const QVariantList &values, QString &error)
{
    const InstrumentRef &ref = m_def.instrument;
    if (!ref.table)
        return true;
    const QString code = valueOf(ref.column, key, values).toString();
    const int book = valueOf(m_def.bookColumn, key, values).toInt();
    bool known = false;
    if (StoreContext::BatchReads *reads = m_ctx.batchReads()) {
        // The book's whole code list once a batch, then looked up.
        const QPair<QString, int> tableBook(QString::fromLatin1(ref.table), book);
        auto codes = reads->codes.find(tableBook);
        if (codes == reads->codes.end()) {
            QSqlQuery q(m_ctx.db);
            if (!instrumentsOf(m_ctx, ref.table, {book}, QString(), q, error))
                return false;
            QSet<QString> list;
            while (q.next())
                list.insert(q.value(1).toString());
            codes = reads->codes.insert(tableBook, list);
        }
        known = codes->contains(code);
    } else {
        QSqlQuery q(m_ctx.db);
        if (!instrumentsOf(m_ctx, ref.table, {book}, code, q, error))
            return false;
        known = q.next();
    }
    if (!known) {
        error = QString::fromUtf8(ref.missingText).arg(shortValue(code));
        return false;
    }
    return true;
}

bool Engine::checkOwn(const QVariantList &key, const QVariantList &values, QString &error)
{
    if (!m_def.check)
        return true;
    QHash<QString, QVariant> record;
    for (int i = 0; i < m_keys.size(); ++i)
        record.insert(QString::fromLatin1(m_keys[i]->column), key.value(i));
    for (int i = 0; i < m_values.size(); ++i)
        record.insert(QString::fromLatin1(m_values[i]->column), values.value(i));
    return m_def.check(m_ctx, record, error);
}

bool Engine::paramHolds(const char *condition, bool &holds, QString &error) const
{
    const QStringList parts = QString::fromLatin1(condition).split(QLatin1Char('='));
    QSqlQuery q(m_ctx.db);
    if (!m_ctx.exec(q, QStringLiteral("SELECT vc_value FROM sys_params WHERE l_fund = 0 AND vc_name = ?"),
                    {parts.value(0)}, &error))
        return false;
    holds = (q.next() ? q.value(0).toString().trimmed() : QString()) == parts.value(1);
    return true;
}

bool Engine::checkKnown(const QVariantList &key, const QVariantList &values, QString &error)
{
    for (const CategoryColumn *c : m_values) {
        if (!c->knownIn)
            continue;
        const QVariant v = valueOf(c->column, key, values);
        if (v.isNull() || v.toString().isEmpty())
            continue;
        QSqlQuery q(m_ctx.db);
        // knownIn is a declaration's own table name, never a request value.
        if (!m_ctx.exec(q, QStringLiteral("SELECT 1 FROM %1 WHERE vc_code = ?").arg(QLatin1String(c->knownIn)), {v}, &error))
            return false;
        if (!q.next()) {
            error = QString::fromUtf8(c->knownText).arg(shortValue(v.toString()));
            return false;
        }
    }
    return true;
}

// Every row of another record counts, pending or verified.
bool Engine::checkUnique(const QVariantList &key, const QVariantList &values, QString &error)
{
    const QVariant book = valueOf(m_def.bookColumn, key, values);
    for (const UniqueRule &u : m_def.unique) {
        const QVariant v = valueOf(u.column, key, values);
        if (v.isNull() || v.toString().isEmpty())
            continue;
        const QString col = QString::fromLatin1(u.column);
        const QString match = u.ignoreCase ? QStringLiteral("LOWER(t.%1) = LOWER(?)").arg(col)
                                           : QStringLiteral("t.%1 = ?").arg(col);
        QStringList sources{QStringLiteral("SELECT t.l_bh FROM %1 t WHERE t.%2 = ? AND %3 AND t.l_bh <> ?")
                                .arg(table(), QLatin1String(m_def.bookColumn), match)};
        QVariantList bound{book, v, key.first()};
        for (const char *other : u.alsoIn) {
            if (qstrcmp(other, m_def.table) == 0)
                continue;
            sources << QStringLiteral("SELECT t.l_bh FROM %1 t WHERE t.l_ztbh = ? AND %2").arg(QLatin1String(other), match);
            bound << book << v;
        }
        QSqlQuery q(m_ctx.db);
        if (!m_ctx.exec(q, QStringLiteral("SELECT COUNT(*) FROM (%1) u").arg(sources.join(QStringLiteral(" UNION ALL "))),
                        bound, &error))
            return false;
        if (q.next() && q.value(0).toInt() > 0) {
            error = QString::fromUtf8(u.text).arg(shortValue(v.toString()));
            return false;
        }
    }
    return true;
}

// The records of other categories whose parent this record is, a pending one too.
bool Engine::countChildren(const QVariantList &key, int &children, QString &error)
{
    children = 0;
    for (const CategoryDef *other : m_ctx.categories) {
        if (!other->parent.category || qstricmp(other->parent.category, m_def.methodPrefix) != 0)
            continue;
        Engine e(m_ctx, *other);
        QVariantList bound{key.first()};
        const QString sql = QStringLiteral("SELECT COUNT(*) FROM %1 t WHERE t.%2 = ?%3 AND %4")
                                .arg(e.table(), QLatin1String(other->parent.column), e.fixedWhere(QStringLiteral("t."), bound),
                                     e.oneRowPerRecord());
        QSqlQuery q(m_ctx.db);
        if (!m_ctx.exec(q, sql, bound, &error))
            return false;
        children += q.next() ? q.value(0).toInt() : 0;
    }
    return true;
}

// A record that children or references point at stays.
bool Engine::checkNotReferenced(const QVariantList &key, QString &error)
{
    if (m_def.numbering == Numbering::None)
        return true;
    // How many rows sql counts; a count above 0 refuses the delete, naming what refers.
    const auto unused = [&](const QString &sql, const QVariantList &bound, const char *what) {
        QSqlQuery q(m_ctx.db);
        if (!m_ctx.exec(q, sql, bound, &error))
            return false;
        const int n = q.next() ? q.value(0).toInt() : 0;
        if (n == 0)
            return true;
        error = namedRecordText(key) + QStringLiteral("仍被%1条%2引用，不能删除").arg(n).arg(QString::fromUtf8(what));
        return false;
    };
    if (!m_def.usedBy.isEmpty()) {
        Record r;
        if (!readRecord(key, false, r, error))
            return false;
        if (const StoredRow *row = r.current()) {
            const QVariant book = valueOf(m_def.bookColumn, key, row->values);
            for (const CodeUse &use : m_def.usedBy) {
                const QString sql = QStringLiteral("SELECT COUNT(*) FROM %1 t WHERE t.%2 = ? AND (t.l_ztbh = ? OR t.l_ztbh = 0"
                                                   " OR t.l_ztbh IN (SELECT m.l_group FROM book_group_members m WHERE m.l_book = ?))")
                                        .arg(QLatin1String(use.table), QLatin1String(use.tableColumn));
                if (!unused(sql, {valueOf(use.column, key, row->values), book, book}, use.what))
                    return false;
            }
        }
    }
    for (const NumberUse &use : m_def.usedByNumber) {
        QVariantList bound{key.first()};
        QString sql = QStringLiteral("SELECT COUNT(DISTINCT t.l_bh) FROM %1 t WHERE t.%2 = ?")
                          .arg(QLatin1String(use.table), QLatin1String(use.column));
        if (use.kindColumn) { // a declaration with no kinds is a declaration problem
            sql += QStringLiteral(" AND t.%1 IN (%2)").arg(QLatin1String(use.kindColumn), placeholders(int(use.kinds.size())));
            for (int kind : use.kinds)
                bound << kind;
        }
        if (!unused(sql, bound, use.what))
            return false;
    }
    for (const CategoryDef *other : m_ctx.categories) {
        for (const CategoryColumn &c : other->columns) {
            const bool isLink = other->parent.category && qstricmp(other->parent.category, m_def.methodPrefix) == 0
                && c.column && qstrcmp(c.column, other->parent.column) == 0;
            const bool refers = c.refersTo && qstricmp(c.refersTo, m_def.methodPrefix) == 0;
            if (!isStored(c) || !(isLink || refers))
                continue;
            Engine e(m_ctx, *other);
            QVariantList bound{key.first()};
            const QString sql = QStringLiteral("SELECT COUNT(*) FROM %1 t WHERE t.%2 = ?%3 AND %4")
                                    .arg(e.table(), QLatin1String(c.column), e.fixedWhere(QStringLiteral("t."), bound),
                                         e.oneRowPerRecord());
            if (!unused(sql, bound, other->recordName))
                return false;
        }
    }
    return true;
}

QString Engine::selectAnswer(QVector<FieldDef> &fields, bool mapped) const
{
    QStringList exprs;
    for (const CategoryColumn &c : m_def.columns) {
        if (mapped && c.byInstrument)
            exprs << QStringLiteral("NULL");
        else
            exprs << (c.expression ? QString::fromUtf8(c.expression)
                      : c.answer   ? QString::fromUtf8(c.answer)
                                   : QStringLiteral("t.") + QString::fromLatin1(c.column));
        fields << answerField(c.field, c.fieldType, c.size, c.scale);
    }
    exprs << QStringLiteral("t.l_xgbz") << QStringLiteral("t.vc_maker") << QStringLiteral("t.vc_fhr");
    fields << intField(QStringLiteral("l_xgbz")) << textField(QStringLiteral("VC_MAKER"), 20)
           << textField(QStringLiteral("VC_FHR"), 20);
    return exprs.join(QStringLiteral(", "));
}

// An edit or a verify sent from a dialog says what it showed of the record:
// its state (xgbz: 0 verified, 1 add, 2 edit, 3 delete pending) and the
// stamp of its rows as its view answered them (xgxh, see recordStamp).
// When the record is no longer what was shown (a checker approving an edit
// the maker has since turned into a delete or changed again, a second
// editor writing over a change they never saw), the request is refused
// rather than applied to something nobody looked at. The state guards only
// with the workflow on and something pending now: a verify then finds
// nothing to verify, and an edit becomes a new pending change for the
// checker. The stamp guards always.
bool Engine::stillAsShown(CategoryOp op, bool workflow, const ParamDoc &p, const QVariantList &key,
                          const Record &record, QString &error) const
{
    if (op != CategoryOp::Edit && op != CategoryOp::Verify)
        return true;
    bool moved = false;
    if (workflow && p.has(QStringLiteral("xgbz"))) {
        bool readable = false;
        const int shown = p.text(QStringLiteral("xgbz")).trimmed().toInt(&readable);
        const int now = record.pending ? record.pending->xgbz : 0;
        moved = readable && now != 0 && shown != now;
    }
    if (!moved && p.has(QStringLiteral("xgxh"))) {
        QString stamp;
        if (!recordStamp(key, stamp, error))
            return false;
        moved = p.text(QStringLiteral("xgxh")).trimmed() != stamp;
    }
    if (!moved)
        return true;
    error = namedRecordText(key) + QStringLiteral("已被其他用户处理，请刷新后重试");
    return false;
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
        while (q.next()) {
            QString row = tag;
            for (int i = 0; i < q.record().count(); ++i)
                row += q.isNull(i) ? QStringLiteral("\x1f\x1e") : QStringLiteral("\x1f") + q.value(i).toString();
            rows << row;
        }
        return true;
    };
    if (!read(QStringLiteral("SELECT * FROM %1 WHERE %2").arg(table(), keyWhere()), bindKey(key), table()))
        return false;
    for (const ScheduleDef &s : m_def.schedules)
        if (!read(QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(QLatin1String(s.table), QLatin1String(s.parentColumn)),
                  {key.value(0)}, QString::fromLatin1(s.table)))
            return false;
    rows.sort();
    stamp = QString::fromLatin1(
        QCryptographicHash::hash(rows.join(QLatin1Char('\n')).toUtf8(), QCryptographicHash::Sha1).toHex());
    return true;
}

// A guarded statement: it must touch exactly expectedRows rows, else the
// record changed under us and the whole change is refused.
bool Engine::run(const QString &sql, const QVariantList &values, int expectedRows, const QVariantList &key,
                 QString &error, const char *otherCount)
{
    QSqlQuery q(m_ctx.db);
    if (!m_ctx.exec(q, sql, values, &error)) {
        if (q.lastError().nativeErrorCode() == QLatin1String("23505"))
            error = recordText(key) + QStringLiteral("已存在");
        return false;
    }
    if (expectedRows >= 0 && q.numRowsAffected() != expectedRows) {
        error = recordText(key) + (otherCount ? lit(otherCount) : QStringLiteral("已被其他用户处理，请刷新后重试"));
        return false;
    }
    return true;
}

bool Engine::apply(CategoryOp op, bool workflow, const QVariantList &key, const QVariantList &values,
                   const Record &before, QString &error)
{
    const QString user = QString::number(m_ctx.userId);
    const QString what = recordText(key);
    QStringList cols, sets;
    QVariantList fixedValues;
    for (const CategoryColumn *c : m_keys)
        cols << QString::fromLatin1(c->column);
    for (const FixedValue &f : m_def.fixed) {
        cols << QString::fromLatin1(f.column);
        fixedValues << f.value;
    }
    for (const CategoryColumn *c : m_values) {
        cols << QString::fromLatin1(c->column);
        sets << QString::fromLatin1(c->column) + QStringLiteral(" = ?");
    }
    cols << QStringLiteral("l_version") << QStringLiteral("l_xgbz") << QStringLiteral("vc_maker")
         << QStringLiteral("vc_fhr");
    const QString insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                               .arg(table(), cols.join(QStringLiteral(", ")), placeholders(int(cols.size())));
    const QString where = keyWhere();
    const QVariantList bound = bindKey(key);
    auto insertRow = [&](const QVariantList &rowValues, int version, int xgbz) {
        return run(insert,
                   key + fixedValues + rowValues + QVariantList{version, xgbz, user, QVariant(QMetaType(QMetaType::QString))},
                   1, key, error);
    };
    auto guarded = [&](const QString &sqlHead, const QVariantList &head, const QString &cond, const QVariantList &condValues) {
        return run(sqlHead + QStringLiteral(" WHERE ") + where + cond, head + bound + condValues, 1, key, error);
    };
    const QString upd = QStringLiteral("UPDATE %1 SET ").arg(table());
    const QString del = QStringLiteral("DELETE FROM %1").arg(table());
    const QString setValues = sets.isEmpty() ? QString() : sets.join(QStringLiteral(", ")) + QStringLiteral(", ");

    switch (op) {
    case CategoryOp::Add:
        // The record must be there in neither version: one statement reads
        // and writes (a round trip less a row on PostgreSQL).
        return run(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 WHERE NOT EXISTS (SELECT 1 FROM %1 WHERE %4)")
                       .arg(table(), cols.join(QStringLiteral(", ")), placeholders(int(cols.size())), where),
                   key + fixedValues + values
                       + QVariantList{workflow ? 1 : 0, workflow ? 1 : 0, user, QVariant(QMetaType(QMetaType::QString))}
                       + bound,
                   1, key, error, "已存在");
    case CategoryOp::Edit:
        if (before.pending) {
            if (before.pending->xgbz == 3) {
                error = what + QStringLiteral("已提交删除，不能修改");
                return false;
            }
            if (!workflow) {
                error = what + QStringLiteral("有未复核的修改，请先复核或撤销");
                return false;
            }
            // A pending add stays an add, a pending edit an edit.
            return guarded(upd + setValues + QStringLiteral("vc_maker = ?"), values + QVariantList{user},
                           QStringLiteral(" AND l_version = 1 AND l_xgbz = ?"), {before.pending->xgbz});
        }
        if (workflow)
            return insertRow(values, 1, 2);
        return guarded(upd + setValues + QStringLiteral("vc_maker = ?, vc_fhr = NULL"), values + QVariantList{user},
                       QStringLiteral(" AND l_version = 0 AND l_xgbz = 0"), {});
    case CategoryOp::Del:
        if (before.pending) {
            error = what + QStringLiteral("有未复核的修改，不能删除");
            return false;
        }
        if (!checkNotReferenced(key, error))
            return false;
        if (workflow)
            return insertRow(before.verified->values, 1, 3);
        return guarded(del, {}, QStringLiteral(" AND l_version = 0"), {})
            && cascadeSchedules(op, 3, true, key, error);
    case CategoryOp::Verify:
        if (!before.pending) {
            error = what + QStringLiteral("没有待复核的修改");
            return false;
        }
        if (before.pending->maker == user) {
            error = QStringLiteral("不能复核自己提交的修改：") + what;
            return false;
        }
        switch (before.pending->xgbz) {
        case 1:
            return guarded(upd + QStringLiteral("l_version = 0, l_xgbz = 0, vc_fhr = ?"), {user},
                           QStringLiteral(" AND l_version = 1 AND l_xgbz = 1"), {})
                && cascadeSchedules(op, 1, false, key, error);
        case 2:
            return guarded(del, {}, QStringLiteral(" AND l_version = 0"), {})
                && guarded(upd + QStringLiteral("l_version = 0, l_xgbz = 0, vc_fhr = ?"), {user},
                           QStringLiteral(" AND l_version = 1 AND l_xgbz = 2"), {})
                && cascadeSchedules(op, 2, false, key, error);
        case 3:
            return checkNotReferenced(key, error)
                && guarded(del, {}, QStringLiteral(" AND l_version = 1 AND l_xgbz = 3"), {})
                && guarded(del, {}, QStringLiteral(" AND l_version = 0"), {})
                && cascadeSchedules(op, 3, false, key, error);
        default:
            error = what + QStringLiteral("的复核状态无效：%1").arg(before.pending->xgbz);
            return false;
        }
    case CategoryOp::Undo:
        if (!before.pending) {
            error = what + QStringLiteral("没有可撤销的修改");
            return false;
        }
        return guarded(del, {}, QStringLiteral(" AND l_version = 1 AND l_xgbz = ?"), {before.pending->xgbz})
            && cascadeSchedules(op, before.pending->xgbz, false, key, error);
    default:
        return false;
    }
}

// The record as apply left it, from the values it wrote.
Record Engine::written(CategoryOp op, bool workflow, const QVariantList &values, const Record &before) const
{
    const QString user = QString::number(m_ctx.userId);
    Record after = before;
    const auto changed = [&](const QVariantList &rowValues, int xgbz, const QString &fhr) {
        return StoredRow{rowValues, xgbz, user, fhr};
    };
    const auto promoted = [&](const StoredRow &pending) { return StoredRow{pending.values, 0, pending.maker, user}; };
    switch (op) {
    case CategoryOp::Add:
        (workflow ? after.pending : after.verified) = changed(values, workflow ? 1 : 0, QString());
        break;
    case CategoryOp::Edit:
        if (before.pending)
            after.pending = changed(values, before.pending->xgbz, before.pending->fhr);
        else if (workflow)
            after.pending = changed(values, 2, QString());
        else
            after.verified = changed(values, 0, QString());
        break;
    case CategoryOp::Del:
        if (workflow)
            after.pending = changed(before.verified->values, 3, QString());
        else
            after.verified.reset();
        break;
    case CategoryOp::Verify:
        after.verified.reset();
        if (before.pending->xgbz != 3)
            after.verified = promoted(*before.pending);
        after.pending.reset();
        break;
    case CategoryOp::Undo:
        after.pending.reset();
        break;
    default:
        break;
    }
    return after;
}

namespace {

// A JSON string as QJsonDocument writes it: ", \ and control characters
// escaped, everything else as UTF-8.
void appendJsonString(QByteArray &out, const QString &text)
{
    static const char hex[] = "0123456789abcdef";
    out += '"';
    qsizetype run = 0; // start of the characters not written yet
    const auto flush = [&](qsizetype upTo) {
        if (upTo > run)
            out += QStringView(text).mid(run, upTo - run).toUtf8();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text.at(i).unicode();
        const bool lone = QChar::isSurrogate(u)
            && !(QChar::isHighSurrogate(u) && i + 1 < text.size() && QChar::isLowSurrogate(text.at(i + 1).unicode()));
        if (u >= 0x20 && u != '"' && u != '\\' && !lone) {
            if (QChar::isHighSurrogate(u))
                ++i;
            continue;
        }
        flush(i);
        run = i + 1;
        out += '\\';
        switch (u) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '\b': out += 'b'; break;
        case '\f': out += 'f'; break;
        case '\n': out += 'n'; break;
        case '\r': out += 'r'; break;
        case '\t': out += 't'; break;
        default:
            out += 'u';
            for (int shift = 12; shift >= 0; shift -= 4)
                out += hex[(u >> shift) & 0xf];
        }
    }
    flush(text.size());
    out += '"';
}

} // namespace

// The record's rows as a JSON array of objects, written by hand (the audit
// writes two a change) exactly as QJsonDocument's compact form: keys in
// order, a later key replacing an earlier one of the same name.
QString Engine::rowsJson(const Record &r) const
{
    QByteArray out("[");
    for (int version : {0, 1}) {
        const std::optional<StoredRow> &row = version == 0 ? r.verified : r.pending;
        if (!row)
            continue;
        std::map<QString, QByteArray> members;
        members[QStringLiteral("l_version")] = QByteArray::number(version);
        for (int i = 0; i < m_values.size(); ++i) {
            const QVariant &v = row->values[i];
            const char *name = m_values[i]->attribute ? m_values[i]->attribute : m_values[i]->column;
            QByteArray value;
            if (v.isNull())
                value = "null";
            else
                appendJsonString(value, v.toString());
            members[QString::fromLatin1(name)] = value;
        }
        members[QStringLiteral("l_xgbz")] = QByteArray::number(row->xgbz);
        for (const auto &[name, text] : {std::pair{"vc_maker", &row->maker}, std::pair{"vc_fhr", &row->fhr}}) {
            QByteArray value;
            appendJsonString(value, *text);
            members[QString::fromLatin1(name)] = value;
        }
        if (out.size() > 1)
            out += ',';
        out += '{';
        bool first = true;
        for (const auto &[name, value] : members) {
            if (!first)
                out += ',';
            first = false;
            appendJsonString(out, name);
            out += ':';
            out += value;
        }
        out += '}';
    }
    out += ']';
    return QString::fromUtf8(out);
}

bool Engine::audit(const QString &key, const QString &before, const QString &after, QString &error)
{
    return m_ctx.writeAudit({m_ctx.timestamp(), m_ctx.userId, m_method, m_def.ywlb,
                             QString::fromLatin1(m_def.methodPrefix), key, before, after},
                            &error);
}

int Engine::change(CategoryOp op, const ParamDoc &p, QString &result, QString &error)
{
    const OpInfo &info = opInfo(op);
    // The request's Verify and xgbz attributes never decide anything: a
    // request cannot switch the four-eyes control off; only the store's own
    // JCSZ_WSSGQSFFH decides, and the stored record says what is pending.
    // The xgbz a dialog sends (the state of the record it showed) only
    // guards an edit or a verify against a record that moved on meanwhile.
    KeyRequest kr;
    if (!readKeyRequest(op, p, kr, error))
        return -1;
    StoreTransaction tx(m_ctx);
    if (!tx.begin(&error))
        return -1;
    bool workflow = false;
    if (!workflowOn(workflow, error))
        return -1;

    // A book that is part of the key is checked before the record is
    // looked for, so a user learns nothing of books he may not change.
    const QVariant keyBook = givenBook(kr);
    if (keyBook.isValid() && !checkBook(keyBook, info.right, lit(info.verb), error))
        return -1;

    QVariantList key;
    Record before;
    if (op == CategoryOp::Add) {
        key = kr.parts;
        if (m_def.numbering != Numbering::None) {
            QVariant number;
            if (!allocateNumber(p, number, error))
                return -1;
            key[0] = number;
        }
        // Not read: the insert itself refuses a record that is there
        // (apply), and one added meanwhile by another connection fails on
        // its key; either way "…已存在".
    } else if (!resolve(op, kr, true, key, before, error)) {
        return -1;
    }

    const StoredRow *current = before.current();
    QVariantList values = current ? current->values : QVariantList();
    if ((op == CategoryOp::Add || op == CategoryOp::Edit) && !readValues(op, p, current, values, error))
        return -1;
    if (op == CategoryOp::Edit)
        for (int i = 0; i < m_values.size(); ++i)
            if (!sameColumnValue(*m_values[i], values[i], current->values[i])) {
                int children = 0;
                if (m_values[i]->fixedWithChildren && !countChildren(key, children, error))
                    return -1;
                if (m_values[i]->fixedAfterAdd || children > 0) {
                    error = children > 0 ? namedRecordText(key) + QStringLiteral("已有%1条下属记录，").arg(children)
                                               + QString::fromUtf8(m_values[i]->caption) + QStringLiteral("不能修改")
                                         : QString::fromUtf8(m_values[i]->caption) + QStringLiteral("不能修改");
                    return -1;
                }
            }
    if (m_def.parent.category && (op == CategoryOp::Add || op == CategoryOp::Edit || op == CategoryOp::Del)
        && !takeFromParent(op, key, values, error))
        return -1;

    if (!keyBook.isValid()) {
        // The book is a value: an edit needs the right on the stored book and on the new one.
        const QVariant book = valueOf(m_def.bookColumn, key, values);
        if (!checkBook(book, info.right, lit(info.verb), error))
            return -1;
        if (op == CategoryOp::Edit) {
            const QVariant stored = valueOf(m_def.bookColumn, key, current->values);
            if (stored.toInt() != book.toInt() && !checkBook(stored, info.right, lit(info.verb), error))
                return -1;
        }
    }
    if (op == CategoryOp::Edit) {
        bool changed = false;
        for (int i = 0; i < m_values.size(); ++i)
            changed = changed || !sameColumnValue(*m_values[i], values[i], current->values[i]);
        if (!changed && !(before.pending && before.pending->xgbz == 3)) {
            error = QStringLiteral("记录没有修改");
            return -1;
        }
    }
    if ((op == CategoryOp::Add || op == CategoryOp::Edit)
        && (!checkReferences(key, values, error) || !checkInstrument(key, values, error)
            || !checkKnown(key, values, error) || !checkUnique(key, values, error) || !checkOwn(key, values, error)))
        return -1;
    if (!stillAsShown(op, workflow, p, key, before, error))
        return -1;
    if (!apply(op, workflow, key, values, before, error))
        return -1;
    if (StoreContext::BatchReads *reads = m_ctx.batchReads())
        for (auto it = reads->codes.begin(); it != reads->codes.end();)
            it = it.key().first == table() ? reads->codes.erase(it) : std::next(it);
    if (!audit(auditKey(key), rowsJson(before), rowsJson(written(op, workflow, values, before)), error)
        || !tx.commit(&error))
        return -1;
    if (op == CategoryOp::Add && m_def.numbering != Numbering::None) {
        result = key.first().toString();
        return key.first().toInt();
    }
    result = QStringLiteral("0");
    return 0;
}

int Engine::list(const ParamDoc &p, QString &result, QString &error)
{
    QStringList where{oneRowPerRecord()};
    QVariantList bound;
    // The rows' books and dates alone: every (book, code) pair the list
    // holds, and perhaps a few more, for the fields computed by instrument.
    QStringList pairsWhere;
    QVariantList pairsBound;
    for (const ListFilter &f : m_def.filters) {
        const QString attribute = QString::fromLatin1(f.attribute);
        const QString expr = QString::fromUtf8(f.expression);
        const QString text = p.text(attribute).trimmed();
        if ((f.kind == ListFilter::Contains || f.kind == ListFilter::Equals) && text.size() > kMaxFilterLength) {
            error = QStringLiteral("参数%1超过%2个字符：%3").arg(attribute).arg(kMaxFilterLength).arg(shortValue(text));
            return -1;
        }
        switch (f.kind) {
        case ListFilter::Books:
        case ListFilter::BooksShared: {
            QList<int> codes;
            if (!parseBookCodes(attribute, text, codes, error))
                return -1;
            if (codes.isEmpty()) {
                where << QStringLiteral("1 = 0");
                break;
            }
            if (f.kind == ListFilter::BooksShared) {
                const QString named = placeholders(int(codes.size()));
                where << QStringLiteral("(%1 IN (%2) OR %1 = 0 OR %1 IN (SELECT m.l_group FROM book_group_members m"
                                        " WHERE m.l_book IN (%2))) AND %1 IN (SELECT l_book FROM user_rights WHERE l_user = ?)")
                             .arg(expr, named);
                for (int round = 0; round < 2; ++round)
                    for (int c : codes)
                        bound << c;
                bound << m_ctx.userId;
                break;
            }
            // Only the books the user may use, whatever the request names.
            where << QStringLiteral("%1 IN (%2) AND %1 IN (SELECT l_book FROM user_rights WHERE l_user = ?)")
                         .arg(expr, placeholders(int(codes.size())));
            for (int c : codes)
                bound << c;
            bound << m_ctx.userId;
            pairsWhere << where.last();
            pairsBound << bound.mid(bound.size() - codes.size() - 1);
            break;
        }
        case ListFilter::DateFrom:
        case ListFilter::DateTo: {
            if (text.isEmpty())
                break;
            QString iso;
            if (!parseDate(text, iso)) {
                error = QStringLiteral("参数%1不是有效的日期：%2").arg(attribute, shortValue(text));
                return -1;
            }
            where << expr + (f.kind == ListFilter::DateFrom ? QStringLiteral(" >= ?") : QStringLiteral(" <= ?"));
            bound << iso;
            pairsWhere << where.last();
            pairsBound << iso;
            break;
        }
        case ListFilter::Contains:
            if (text.isEmpty())
                break;
            where << QStringLiteral("LOWER(%1) LIKE LOWER(?) ESCAPE '\\'").arg(expr);
            bound << containsPattern(text);
            break;
        case ListFilter::Equals: {
            if (text.isEmpty()) {
                if (f.required) {
                    error = QStringLiteral("缺少参数%1").arg(attribute);
                    return -1;
                }
                break;
            }
            CategoryColumn c;
            c.fieldType = f.fieldType;
            QVariant v;
            if (!parseColumnValue(c, attribute, text, v, error))
                return -1;
            where << expr + QStringLiteral(" = ?");
            bound << v;
            break;
        }
        case ListFilter::Shows:
            if (p.has(attribute) && text != QLatin1String("1"))
                where << QStringLiteral("NOT (%1)").arg(expr);
            break;
        }
    }
    QString fixed = fixedWhere(QStringLiteral("t."), bound);
    QStringList order;
    for (const CategoryColumn *k : m_keys)
        order << QStringLiteral("t.") + QString::fromLatin1(k->column);
    QVector<MappedField> mapped;
    if (!mapByInstrument(pairsWhere, pairsBound, mapped, error))
        return -1;
    QVector<FieldDef> fields;
    const QString sql = QStringLiteral("SELECT %1 FROM %2 t WHERE %3%4 ORDER BY %5")
                            .arg(selectAnswer(fields, !mapped.isEmpty()), table(), where.join(QStringLiteral(" AND ")),
                                 fixed, order.join(QStringLiteral(", ")));
    return answerStatement(m_ctx, sql, bound, fields, mapped, result, error) ? 0 : -1;
}

// The fields computed by instrument, each a map from the (book, code)
// pairs of the rows pairsWhere selects; empty when the category has none
// (its expression is then evaluated for every row).
bool Engine::mapByInstrument(const QStringList &pairsWhere, QVariantList pairsBound, QVector<MappedField> &mapped,
                             QString &error)
{
    mapped.clear();
    const auto indexOf = [this](const char *column) {
        for (int i = 0; i < m_def.columns.size(); ++i)
            if (column && m_def.columns[i].column && qstrcmp(m_def.columns[i].column, column) == 0)
                return i;
        return -1;
    };
    const int bookField = indexOf(m_def.bookColumn), codeField = indexOf(m_def.instrument.column);
    for (int i = 0; i < m_def.columns.size(); ++i) {
        const CategoryColumn &c = m_def.columns[i];
        if (!c.byInstrument || !c.expression || bookField < 0 || codeField < 0)
            continue;
        QVariantList bound = pairsBound;
        const QString book = QString::fromLatin1(m_def.bookColumn), code = QString::fromLatin1(m_def.instrument.column);
        QString where = pairsWhere.isEmpty() ? QStringLiteral("1 = 1") : pairsWhere.join(QStringLiteral(" AND "));
        where += fixedWhere(QStringLiteral("t."), bound);
        const QString sql = QStringLiteral("SELECT t.%1, t.%2, %3 FROM (SELECT DISTINCT t.%1, t.%2 FROM %4 t WHERE %5) t")
                                .arg(book, code, QString::fromUtf8(c.expression), table(), where);
        QSqlQuery q(m_ctx.db);
        if (!m_ctx.exec(q, sql, bound, &error))
            return false;
        MappedField m{i, bookField, codeField, {}};
        while (q.next())
            if (!q.value(2).isNull())
                m.values.insert(qMakePair(q.value(0).toLongLong(), q.value(1).toString().toUtf8()),
                                q.value(2).toString().toUtf8());
        mapped << m;
    }
    return true;
}

int Engine::view(const ParamDoc &p, QString &result, QString &error)
{
    KeyRequest kr;
    if (!readKeyRequest(CategoryOp::View, p, kr, error))
        return -1;
    const QVariant keyBook = givenBook(kr);
    if (keyBook.isValid() && !checkReadable(keyBook, error))
        return -1;
    QVariantList key;
    Record r;
    if (!resolve(CategoryOp::View, kr, false, key, r, error))
        return -1;
    if (!keyBook.isValid() && !checkReadable(valueOf(m_def.bookColumn, key, r.current()->values), error))
        return -1;
    const QString action = p.text(QStringLiteral("Action")).trimmed();
    const bool byAction = action.compare(QLatin1String("View"), Qt::CaseInsensitive) == 0
        || action.compare(QLatin1String("Edit"), Qt::CaseInsensitive) == 0;
    const bool bothVersions = r.pending && r.verified && r.pending->xgbz == 2
        && (m_def.viewStyle == ViewStyle::Always || byAction);
    // Each row carries the record's stamp, which the dialog's edit or
    // verify sends back (stillAsShown).
    QString stamp;
    if (!recordStamp(key, stamp, error))
        return -1;
    QVector<FieldDef> fields;
    QString sql = QStringLiteral("SELECT %1, '%2' AS vc_xgxh FROM %3 t WHERE %4")
                      .arg(selectAnswer(fields), stamp, table(), keyWhere(QStringLiteral("t.")));
    fields << textField(QStringLiteral("vc_xgxh"), 40);
    // The changed row first, then the verified one.
    if (!bothVersions)
        sql += r.pending ? QStringLiteral(" AND t.l_version = 1") : QStringLiteral(" AND t.l_version = 0");
    sql += QStringLiteral(" ORDER BY t.l_version DESC");
    QSqlQuery q(m_ctx.db);
    if (!m_ctx.exec(q, sql, bindKey(key), &error))
        return -1;
    result = answerRows(q, fields);
    return 0;
}

int Engine::childCount(const ParamDoc &p, QString &result, QString &error)
{
    int bh = 0;
    if (!requestInt(p, QStringLiteral("bh"), bh, error))
        return -1;
    if (const CategoryDef *parentDef = findCategory(m_ctx, m_def.parent.category)) {
        Engine parent(m_ctx, *parentDef);
        Record r;
        if (!parent.readRecord({bh}, false, r, error))
            return -1;
        if (r.exists() && !checkReadable(parent.valueOf(parentDef->bookColumn, {bh}, r.current()->values), error))
            return -1;
    }
    QVariantList bound{bh};
    const QString sql = QStringLiteral("SELECT COUNT(*) FROM %1 t WHERE t.%2 = ?%3 AND %4")
                            .arg(table(), QLatin1String(m_def.parent.column), fixedWhere(QStringLiteral("t."), bound),
                                 oneRowPerRecord());
    QSqlQuery q(m_ctx.db);
    if (!m_ctx.exec(q, sql, bound, &error))
        return -1;
    const int n = q.next() ? q.value(0).toInt() : 0;
    result = QString::number(n);
    return n;
}

int Engine::codeList(const ParamDoc &p, QString &result, QString &error)
{
    QList<int> codes;
    if (!parseBookCodes(QStringLiteral("ztbh"), p.text(QStringLiteral("ztbh")), codes, error))
        return -1;
    QSqlQuery q(m_ctx.db);
    if (!instrumentsOf(m_ctx, m_def.instrument.table, codes, QString(), q, error))
        return -1;
    result = answerRows(q, {textField(QStringLiteral("vc_name"), 100), textField(QStringLiteral("vc_code"), 20),
                            textField(QStringLiteral("VC_ZQJC"), 100)});
    return 0;
}

QString placeholders(int n)
{
    QStringList marks;
    for (int i = 0; i < n; ++i)
        marks << QStringLiteral("?");
    return marks.join(QStringLiteral(", "));
}

QString containsPattern(const QString &part)
{
    QString escaped;
    for (const QChar c : part) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            escaped += QLatin1Char('\\');
        escaped += c;
    }
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

bool parseBookCodes(const QString &attribute, const QString &text, QList<int> &codes, QString &error)
{
    codes.clear();
    const QString t = text.trimmed();
    if (t.isEmpty() || t == QLatin1String("''"))
        return true;
    for (const QString &part : t.split(QLatin1Char(','))) {
        const QString code = part.trimmed();
        if (code.isEmpty())
            continue;
        bool ok = false;
        const int v = code.toInt(&ok);
        if (!ok) {
            error = QStringLiteral("参数%1不是有效的账套代码：%2").arg(attribute, shortValue(code));
            return false;
        }
        if (!codes.contains(v))
            codes << v;
        if (codes.size() > kMaxBookCodes) {
            error = QStringLiteral("参数%1的账套代码超过%2个").arg(attribute).arg(kMaxBookCodes);
            return false;
        }
    }
    return true;
}

bool resolveBooks(StoreContext &ctx, const QList<int> &codes, QList<int> &books, QString &error)
{
    books.clear();
    auto add = [&](QSqlQuery &q) {
        while (q.next())
            if (!books.contains(q.value(0).toInt()))
                books << q.value(0).toInt();
    };
    for (int code : codes) {
        QSqlQuery q(ctx.db);
        // A book, group or public entry the user may not use (no rights row,
        // not even a view-only mask 0) stands for no book, as an unknown code does.
        if (!ctx.exec(q, QStringLiteral("SELECT b.l_kind FROM books b JOIN user_rights r ON r.l_book = b.l_id"
                                        " WHERE b.l_id = ? AND r.l_user = ?"),
                      {code, ctx.userId}, &error))
            return false;
        if (!q.next())
            continue;
        const int kind = q.value(0).toInt();
        if (kind == 1) {
            if (!books.contains(code))
                books << code;
            continue;
        }
        QSqlQuery m(ctx.db);
        const bool ok = kind == 2
            ? ctx.exec(m, QStringLiteral("SELECT m.l_book FROM book_group_members m"
                                         " JOIN user_rights r ON r.l_book = m.l_book AND r.l_user = ?"
                                         " WHERE m.l_group = ? ORDER BY m.l_book"),
                       {ctx.userId, code}, &error)
            : ctx.exec(m, QStringLiteral("SELECT r.l_book FROM user_rights r JOIN books b ON b.l_id = r.l_book"
                                         " WHERE r.l_user = ? AND b.l_kind = 1 ORDER BY r.l_book"),
                       {ctx.userId}, &error);
        if (!ok)
            return false;
        add(m);
    }
    return true;
}

int reserveRecordNumber(StoreContext &ctx, const ParamDoc &, QString &result, QString &error)
{
    StoreTransaction tx(ctx);
    int number = 0;
    if (!tx.begin(&error) || !nextRecordNumber(ctx, false, number, error) || !tx.commit(&error))
        return -1;
    result = QString::number(number);
    return number;
}

namespace {

// One way a method reaches a category.
struct Served
{
    QString name; // as declared, for the audit trail
    const CategoryDef *def;
    enum Kind { Operation, ChildCount, CodeList, ScheduleList, ScheduleUpdate, ScheduleCopy, Own } kind;
    CategoryOp op = CategoryOp::List;
    int schedule = -1;
    MethodHandler own{};
};

QVector<Served> servedBy(const StoreContext &ctx, const QString &method)
{
    QVector<Served> found;
    auto is = [&](const QString &name) { return method.compare(name, Qt::CaseInsensitive) == 0; };
    auto isName = [&](const char *name) { return name && is(QString::fromLatin1(name)); };
    auto named = [](const char *name) { return QString::fromLatin1(name); };
    for (const CategoryDef *def : ctx.categories) {
        if (def->ops.isEmpty()) {
            for (const OpInfo &i : kOps)
                if (const QString name = QString::fromLatin1(def->methodPrefix) + QLatin1Char('_') + QLatin1String(i.suffix);
                    is(name))
                    found.append({name, def, Served::Operation, i.op});
        } else {
            for (const OpMethod &m : def->ops)
                if (isName(m.method))
                    found.append({named(m.method), def, Served::Operation, m.op});
        }
        if (isName(def->parent.countMethod))
            found.append({named(def->parent.countMethod), def, Served::ChildCount});
        if (isName(def->instrument.codeListMethod))
            found.append({named(def->instrument.codeListMethod), def, Served::CodeList});
        for (int s = 0; s < def->schedules.size(); ++s) {
            if (isName(def->schedules[s].listMethod))
                found.append({named(def->schedules[s].listMethod), def, Served::ScheduleList, CategoryOp::List, s});
            if (isName(def->schedules[s].updateMethod))
                found.append({named(def->schedules[s].updateMethod), def, Served::ScheduleUpdate, CategoryOp::List, s});
            if (isName(def->schedules[s].copyMethod))
                found.append({named(def->schedules[s].copyMethod), def, Served::ScheduleCopy, CategoryOp::List, s});
        }
        for (const CategoryMethod &m : def->methods)
            if (isName(m.method))
                found.append({named(m.method), def, Served::Own, CategoryOp::List, -1, m.handler});
    }
    return found;
}

int serve(StoreContext &ctx, const Served &s, const ParamDoc &p, QString &result, QString &error)
{
    Engine e(ctx, *s.def, s.name);
    switch (s.kind) {
    case Served::Operation:
        switch (s.op) {
        case CategoryOp::List:
            return e.list(p, result, error);
        case CategoryOp::View:
            return e.view(p, result, error);
        default:
            return e.change(s.op, p, result, error);
        }
    case Served::ChildCount:
        return e.childCount(p, result, error);
    case Served::CodeList:
        return e.codeList(p, result, error);
    case Served::ScheduleList:
        return e.scheduleList(s.def->schedules[s.schedule], p, result, error);
    case Served::ScheduleUpdate:
        return e.scheduleUpdate(s.def->schedules[s.schedule], p, result, error);
    case Served::ScheduleCopy:
        return e.scheduleCopy(s.def->schedules[s.schedule], p, result, error);
    case Served::Own:
        return s.own(ctx, p, result, error);
    }
    return -1;
}

// A method several categories serve (the quotes' view and verify): the
// request must name a record of exactly one of them.
int serveShared(StoreContext &ctx, const QVector<Served> &served, const ParamDoc &p, QString &result, QString &error)
{
    int chosen = -1, firstFound = -1, applicableTotal = 0;
    for (int i = 0; i < served.size(); ++i) {
        int all = 0, applicable = 0;
        if (!Engine(ctx, *served[i].def).count(served[i].op, p, all, applicable, error))
            return -1;
        if (all > 0 && firstFound < 0)
            firstFound = i;
        if (applicable > 0)
            chosen = i;
        applicableTotal += applicable;
    }
    if (applicableTotal > 1) {
        const Engine first(ctx, *served[firstFound].def);
        KeyRequest kr;
        first.readKeyRequest(served[firstFound].op, p, kr, error);
        error = first.ambiguousText(kr);
        return -1;
    }
    // One that applies; else the first that names a record, or the first
    // category, gives its own answer or refusal.
    const int index = applicableTotal == 1 ? chosen : firstFound >= 0 ? firstFound : 0;
    return serve(ctx, served[index], p, result, error);
}

} // namespace

MethodHandler categoryMethod(const StoreContext &ctx, const QString &method)
{
    const QVector<Served> served = servedBy(ctx, method);
    if (served.isEmpty())
        return {};
    const bool shared = served.size() > 1 && std::all_of(served.begin(), served.end(), [&](const Served &s) {
                            return s.kind == Served::Operation && s.op == served.first().op && s.op != CategoryOp::List
                                && s.op != CategoryOp::Add;
                        });
    if (shared)
        return [served](StoreContext &c, const ParamDoc &p, QString &result, QString &error) {
            return serveShared(c, served, p, result, error);
        };
    const Served first = served.first();
    return [first](StoreContext &c, const ParamDoc &p, QString &result, QString &error) {
        return serve(c, first, p, result, error);
    };
}
