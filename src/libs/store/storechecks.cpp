// What a change is checked against: the workflow switch, the user's rights
// on a book, the parent, the fixed columns, the references, instruments,
// codes and unique values a record's values name, the records that name it,
// and whether the record is still what the request's dialog showed.

#include "storebatchreads.h"
#include "storeengine_p.h"
#include "storeschema.h"

#include "storevalues.h"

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

bool Engine::paramHolds(const char *condition, bool &holds, QString &error) const
{
    const QStringList parts = QString::fromLatin1(condition).split(QLatin1Char('='));
    QString value;
    if (!readTextOnce(m_ctx, QStringLiteral("SELECT vc_value FROM sys_params WHERE l_fund = 0 AND vc_name = ?"),
                      {parts.value(0)}, {"sys_params"}, value, error))
        return false;
    holds = value.trimmed() == parts.value(1);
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

bool Engine::isReadable(const QVariant &book, bool &readable, QString &error)
{
    QSqlRecord row;
    return readOnce(m_ctx, QStringLiteral("SELECT 1 FROM user_rights WHERE l_user = ? AND l_book = ?"),
                    {m_ctx.userId, book.toInt()}, {"user_rights"}, readable, row, error);
}

bool Engine::checkReadable(const QVariant &book, QString &error)
{
    bool readable = false;
    if (!isReadable(book, readable, error))
        return false;
    if (!readable) {
        error = QStringLiteral("没有账套%1的查看权限").arg(book.toInt());
        return false;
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

bool Engine::checkFixedColumns(const QVariantList &key, const QVariantList &values, const StoredRow &current,
                               QString &error)
{
    for (int i = 0; i < m_values.size(); ++i)
        if (!sameColumnValue(*m_values[i], values[i], current.values[i])) {
            int children = 0;
            if (m_values[i]->fixedWithChildren && !countChildren(key, children, error))
                return false;
            const bool filled = m_values[i]->fillableOnce && current.values[i].toString().isEmpty();
            if ((m_values[i]->fixedAfterAdd && !filled) || children > 0) {
                error = children > 0 ? namedRecordText(key) + QStringLiteral("已有%1条下属记录，").arg(children)
                                           + QString::fromUtf8(m_values[i]->caption) + QStringLiteral("不能修改")
                                     : QString::fromUtf8(m_values[i]->caption) + QStringLiteral("不能修改");
                return false;
            }
        }
    return true;
}

// A request naming a child record beside its parent (a contract's delete
// from its equity's list, with glbh) names the record's own parent, else
// it is refused: it would change a record of another parent than shown.
// An add and an edit read the link as a value (fixedAfterAdd guards it).
bool Engine::checkNamedParent(CategoryOp op, const ParamDoc &p, const QVariantList &key, const Record &record,
                              QString &error)
{
    if (!m_def.parent.category || op == CategoryOp::Add || op == CategoryOp::Edit || !record.exists())
        return true;
    for (const CategoryColumn *c : m_values) {
        if (qstrcmp(c->column, m_def.parent.column) != 0 || !c->attribute)
            continue;
        const QString attribute = QString::fromLatin1(c->attribute);
        if (p.text(attribute).trimmed().isEmpty())
            return true;
        QVariant named;
        if (!parseColumnValue(*c, attribute, p.text(attribute), named, error))
            return false;
        if (sameColumnValue(*c, named, valueOf(c->column, key, record.current()->values)))
            return true;
        const CategoryDef *parentDef = findCategory(m_ctx, m_def.parent.category);
        error = namedRecordText(key) + QStringLiteral("不属于")
            + (parentDef ? Engine(m_ctx, *parentDef).namedRecordText({named}) : named.toString());
        return false;
    }
    return true;
}

// An edit needs the right on the stored book and on the new one.
bool Engine::checkValueBook(CategoryOp op, const QVariantList &key, const QVariantList &values, const StoredRow *current,
                            QString &error)
{
    const OpInfo &info = opInfo(op);
    const QVariant book = valueOf(m_def.bookColumn, key, values);
    if (!checkBook(book, info.right, lit(info.verb), error))
        return false;
    if (op == CategoryOp::Edit) {
        const QVariant stored = valueOf(m_def.bookColumn, key, current->values);
        if (stored.toInt() != book.toInt() && !checkBook(stored, info.right, lit(info.verb), error))
            return false;
    }
    return true;
}

bool Engine::checkChanges(CategoryOp op, const QVariantList &values, const Record &before, QString &error) const
{
    if (op != CategoryOp::Edit)
        return true;
    const StoredRow *current = before.current();
    bool changed = false;
    for (int i = 0; i < m_values.size(); ++i)
        changed = changed || !sameColumnValue(*m_values[i], values[i], current->values[i]);
    if (!changed && !(before.pending && before.pending->xgbz == 3)) {
        error = QStringLiteral("记录没有修改");
        return false;
    }
    return true;
}

bool Engine::checkRecord(const QVariantList &key, const QVariantList &values, QString &error)
{
    return checkReferences(key, values, error) && checkInstrument(key, values, error) && checkKnown(key, values, error)
        && checkUnique(key, values, error) && checkOwn(key, values, error);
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

bool Engine::checkKnown(const QVariantList &key, const QVariantList &values, QString &error)
{
    for (const CategoryColumn *c : m_values) {
        if (!c->knownIn)
            continue;
        const QVariant v = valueOf(c->column, key, values);
        if (v.isNull() || v.toString().isEmpty())
            continue;
        // knownIn is a declaration's own table name, never a request value.
        bool known = false;
        QSqlRecord row;
        if (!readOnce(m_ctx, QStringLiteral("SELECT 1 FROM %1 WHERE vc_code = ?").arg(QLatin1String(c->knownIn)), {v},
                      {c->knownIn}, known, row, error))
            return false;
        if (!known) {
            error = QString::fromUtf8(c->knownText).arg(shortValue(v.toString()));
            return false;
        }
    }
    return true;
}

// Every row of another record counts, pending or verified. Codes compare
// as they read (codeKey), which no index does: the book's codes are read
// and compared here.
bool Engine::checkUnique(const QVariantList &key, const QVariantList &values, QString &error)
{
    const QVariant book = valueOf(m_def.bookColumn, key, values);
    for (const UniqueRule &u : m_def.unique) {
        const QVariant v = valueOf(u.column, key, values);
        if (v.isNull() || v.toString().isEmpty())
            continue;
        const QString col = QString::fromLatin1(u.column);
        const QString sent = codeKey(v.toString());
        // Only the candidates leave the database: a code of plain ASCII has
        // its ASCII lower case as its key, so it is compared there; a code
        // holding anything else (rare) is folded here. The book's other
        // codes are never read, so a check does not grow with the book.
        // Each half goes by an index of its own (migration 12): the lower
        // case, and the partial index of the codes that are not plain.
        const QString wide = portableSql(QStringLiteral("{WIDE(t.%1)}").arg(col), m_ctx.postgres);
        QStringList sources;
        QVariantList bound;
        const auto add = [&](const QString &from, const QString &where, const QVariantList &values) {
            sources << QStringLiteral("SELECT t.%1 FROM %2 t WHERE %3 AND LOWER(t.%1) = ?").arg(col, from, where)
                    << QStringLiteral("SELECT t.%1 FROM %2 t WHERE %3 AND %4").arg(col, from, where, wide);
            bound << values << sent << values;
        };
        if (!u.alsoInOnly)
            add(table(), QStringLiteral("t.%1 = ? AND t.l_bh <> ?").arg(QLatin1String(m_def.bookColumn)), {book, key.first()});
        for (const char *other : u.alsoIn)
            if (qstrcmp(other, m_def.table) != 0)
                add(QLatin1String(other), QStringLiteral("t.l_ztbh = ?"), {book});
        QSqlQuery q(m_ctx.db);
        if (!m_ctx.exec(q, sources.join(QStringLiteral(" UNION ALL ")), bound, &error))
            return false;
        bool taken = false;
        while (!taken && q.next())
            taken = codeKey(q.value(0).toString()) == sent;
        q.finish();
        if (taken) {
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

// An edit or a verify sent from a dialog says what it showed of the record:
// its state (xgbz: 0 verified, 1 add, 2 edit, 3 delete pending) and the
// stamp of its rows as its view answered them (xgxh, see recordStamp); an
// undo, and a schedule's change (scheduleUpdate), its stamp alone.
// When the record is no longer what was shown (a checker approving an edit
// the maker has since turned into a delete or changed again, a second
// editor writing over a change they never saw, a maker undoing a change
// another made since), the request is refused rather than applied to
// something nobody looked at. The state guards only with the workflow on
// and something pending now: a verify then finds nothing to verify, and an
// edit becomes a new pending change for the checker. The stamp guards always.
bool Engine::stillAsShown(CategoryOp op, bool workflow, const ParamDoc &p, const QVariantList &key,
                          const Record &record, QString &error) const
{
    if (op != CategoryOp::Edit && op != CategoryOp::Verify && op != CategoryOp::Undo)
        return true;
    bool moved = false;
    if (op != CategoryOp::Undo && workflow && p.has(QStringLiteral("xgbz"))) {
        bool readable = false;
        const int shown = p.text(QStringLiteral("xgbz")).trimmed().toInt(&readable);
        const int now = record.pending ? record.pending->xgbz : 0;
        moved = readable && now != 0 && shown != now;
    }
    return moved ? refuseMoved(key, error) : stampHolds(p, key, error);
}

bool Engine::stampHolds(const ParamDoc &p, const QVariantList &key, QString &error) const
{
    if (!p.has(QStringLiteral("xgxh")))
        return true;
    QString stamp;
    if (!recordStamp(key, stamp, error))
        return false;
    return p.text(QStringLiteral("xgxh")).trimmed() == stamp || refuseMoved(key, error);
}

bool Engine::refuseMoved(const QVariantList &key, QString &error) const
{
    error = namedRecordText(key) + QStringLiteral("已被其他用户处理，请刷新后重试");
    return false;
}
