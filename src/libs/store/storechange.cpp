// A change of a record: the steps of an add, edit, delete, verify or undo,
// the statements that write it, and its row in the audit trail.

#include "storeengine_p.h"

#include "storevalues.h"

#include <QScopeGuard>

#include <map>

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
    m_newNumber = 0;
    m_authorsWithCommit = false;
    bool done = false;
    const auto refused = qScopeGuard([&] {
        if (!done && m_newNumber > 0)
            giveBackNumber(m_ctx, m_newNumber);
    });
    StoreTransaction tx(m_ctx);
    bool workflow = false;
    if (!tx.begin(&error) || !workflowOn(workflow, error))
        return -1;
    // A book that is part of the key is checked before the record is
    // looked for, so a user learns nothing of books he may not change.
    const QVariant keyBook = givenBook(kr);
    if (keyBook.isValid() && !checkBook(keyBook, info.right, lit(info.verb), error))
        return -1;
    QVariantList key, values;
    Record before;
    const bool entry = op == CategoryOp::Add || op == CategoryOp::Edit;
    if (!locate(op, p, kr, key, before, error) || !changedValues(op, p, key, before, values, error)
        || (!keyBook.isValid() && !checkValueBook(op, key, values, before.current(), error))
        || !checkNamedParent(op, p, key, before, error) || !checkChanges(op, values, before, error)
        || (entry && !checkRecord(key, values, error)) || !stillAsShown(op, workflow, p, key, before, error)
        || !apply(op, workflow, key, values, before, error))
        return -1;
    // The book code lists a batch read of this table are stale now.
    if (StoreContext::BatchReads *reads = m_ctx.batchReads())
        for (auto it = reads->codes.begin(); it != reads->codes.end();)
            it = it.key().first == table() ? reads->codes.erase(it) : std::next(it);
    // Whoever writes a pending change is one of its authors; a change
    // verified or undone has none left.
    const Record after = written(op, workflow, values, before);
    m_authorsWithCommit = true; // nothing below refuses the change
    if ((after.pending ? !noteAuthor(key, error) : before.pending && !clearAuthors(key, error))
        || !audit(auditKey(key), rowsJson(before), rowsJson(after), error) || !tx.commit(&error))
        return -1;
    done = true;
    if (op == CategoryOp::Add && m_def.numbering != Numbering::None) {
        result = key.first().toString();
        return key.first().toInt();
    }
    result = QStringLiteral("0");
    return 0;
}

bool Engine::locate(CategoryOp op, const ParamDoc &p, const KeyRequest &kr, QVariantList &key, Record &before,
                    QString &error)
{
    if (op != CategoryOp::Add)
        return resolve(op, kr, true, key, before, error);
    key = kr.parts;
    if (m_def.numbering != Numbering::None) {
        QVariant number;
        if (!allocateNumber(p, number, error))
            return false;
        key[0] = number;
    }
    // Not read: the insert itself refuses a record that is there (apply),
    // and one added meanwhile by another connection fails on its key;
    // either way "…已存在".
    return true;
}

bool Engine::changedValues(CategoryOp op, const ParamDoc &p, const QVariantList &key, const Record &before,
                           QVariantList &values, QString &error)
{
    const StoredRow *current = before.current();
    values = current ? current->values : QVariantList();
    if ((op == CategoryOp::Add || op == CategoryOp::Edit) && !readValues(op, p, current, values, error))
        return false;
    if (op == CategoryOp::Edit && !checkFixedColumns(key, values, *current, error))
        return false;
    return !m_def.parent.category || !(op == CategoryOp::Add || op == CategoryOp::Edit || op == CategoryOp::Del)
        || takeFromParent(op, key, values, error);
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
            if (!parseColumnValue(c, attribute, p.text(attribute), v, error) || !checkShownDate(c, v, error))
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

// A guarded statement: it must touch exactly expectedRows rows, else the
// record changed under us and the whole change is refused.
bool Engine::run(const QString &sql, const QVariantList &values, int expectedRows, const QVariantList &key,
                 QString &error, const char *otherCount)
{
    QSqlQuery q(m_ctx.db);
    if (!m_ctx.exec(q, sql, values, &error)) {
        // Named by its key: the failed statement leaves PostgreSQL's
        // transaction unable to read the record's code.
        if (q.lastError().nativeErrorCode() == QLatin1String("23505"))
            error = recordText(key) + QStringLiteral("已存在");
        return false;
    }
    if (expectedRows >= 0 && q.numRowsAffected() != expectedRows) {
        error = namedRecordText(key) + (otherCount ? lit(otherCount) : QStringLiteral("已被其他用户处理，请刷新后重试"));
        return false;
    }
    return true;
}

// The statements of one change of one record. Each is guarded (run): it
// must touch exactly the row it names, in the state the change read.
struct Engine::Writes
{
    Writes(Engine &engine, const QVariantList &key, QString &error);

    bool add(bool workflow, const QVariantList &values);
    bool edit(bool workflow, const QVariantList &values, const Record &before);
    bool remove(bool workflow, const Record &before);
    bool verify(const Record &before);
    bool undo(const Record &before);

private:
    bool insertRow(const QVariantList &rowValues, int version, int xgbz);
    // sqlHead (an UPDATE's SET or a DELETE) for the record's row that cond names.
    bool guarded(const QString &sqlHead, const QVariantList &head, const QString &cond,
                 const QVariantList &condValues = {});
    QString update() const { return QStringLiteral("UPDATE %1 SET ").arg(e.table()); }
    QString deleteRow() const { return QStringLiteral("DELETE FROM %1").arg(e.table()); }
    QVariantList stateValues(int version, int xgbz) const
    {
        return {version, xgbz, user, QVariant(QMetaType(QMetaType::QString))};
    }
    // The record in a refusal, read only for one.
    QString named() const { return e.namedRecordText(key); }

    Engine &e;
    const QVariantList &key;
    QString &error;
    const QString user;
    QStringList cols;   // key, fixed and value columns, then l_version, l_xgbz, vc_maker, vc_fhr
    QVariantList fixedValues;
    QString setValues;  // "column = ?, " for each value column
    const QString where;
    const QVariantList bound; // of where
};

Engine::Writes::Writes(Engine &engine, const QVariantList &key, QString &error)
    : e(engine), key(key), error(error), user(QString::number(engine.m_ctx.userId)), where(engine.keyWhere()),
      bound(engine.bindKey(key))
{
    QStringList sets;
    for (const CategoryColumn *c : e.m_keys)
        cols << QString::fromLatin1(c->column);
    for (const FixedValue &f : e.m_def.fixed) {
        cols << QString::fromLatin1(f.column);
        fixedValues << f.value;
    }
    for (const CategoryColumn *c : e.m_values) {
        cols << QString::fromLatin1(c->column);
        sets << QString::fromLatin1(c->column) + QStringLiteral(" = ?");
    }
    cols << QStringLiteral("l_version") << QStringLiteral("l_xgbz") << QStringLiteral("vc_maker")
         << QStringLiteral("vc_fhr");
    setValues = sets.isEmpty() ? QString() : sets.join(QStringLiteral(", ")) + QStringLiteral(", ");
}

bool Engine::Writes::insertRow(const QVariantList &rowValues, int version, int xgbz)
{
    return e.run(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                     .arg(e.table(), cols.join(QStringLiteral(", ")), placeholders(int(cols.size()))),
                 key + fixedValues + rowValues + stateValues(version, xgbz), 1, key, error);
}

bool Engine::Writes::guarded(const QString &sqlHead, const QVariantList &head, const QString &cond,
                             const QVariantList &condValues)
{
    return e.run(sqlHead + QStringLiteral(" WHERE ") + where + cond, head + bound + condValues, 1, key, error);
}

bool Engine::Writes::add(bool workflow, const QVariantList &values)
{
    // The record must be there in neither version: one statement reads
    // and writes (a round trip less a row on PostgreSQL).
    const int state = workflow ? 1 : 0;
    return e.run(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 WHERE NOT EXISTS (SELECT 1 FROM %1 WHERE %4)")
                     .arg(e.table(), cols.join(QStringLiteral(", ")), placeholders(int(cols.size())), where),
                 key + fixedValues + values + stateValues(state, state) + bound, 1, key, error, "已存在");
}

bool Engine::Writes::edit(bool workflow, const QVariantList &values, const Record &before)
{
    if (before.pending) {
        if (before.pending->xgbz == 3) {
            error = named() + QStringLiteral("已提交删除，不能修改");
            return false;
        }
        if (!workflow) {
            error = named() + QStringLiteral("有未复核的修改，请先复核或撤销");
            return false;
        }
        // A pending add stays an add, a pending edit an edit.
        return guarded(update() + setValues + QStringLiteral("vc_maker = ?"), values + QVariantList{user},
                       QStringLiteral(" AND l_version = 1 AND l_xgbz = ?"), {before.pending->xgbz});
    }
    if (workflow)
        return insertRow(values, 1, 2);
    return guarded(update() + setValues + QStringLiteral("vc_maker = ?, vc_fhr = NULL"), values + QVariantList{user},
                   QStringLiteral(" AND l_version = 0 AND l_xgbz = 0"));
}

bool Engine::Writes::remove(bool workflow, const Record &before)
{
    if (before.pending) {
        error = named() + QStringLiteral("有未复核的修改，不能删除");
        return false;
    }
    if (!e.checkNotReferenced(key, error))
        return false;
    if (workflow)
        return insertRow(before.verified->values, 1, 3);
    return guarded(deleteRow(), {}, QStringLiteral(" AND l_version = 0"))
        && e.cascadeSchedules(CategoryOp::Del, 3, true, key, error);
}

bool Engine::Writes::verify(const Record &before)
{
    if (!before.pending) {
        error = named() + QStringLiteral("没有待复核的修改");
        return false;
    }
    // Its maker as the row says (a change made before authors were kept
    // has only him), and whoever else wrote part of it.
    bool author = before.pending->maker == user;
    if (!author && !e.isAuthor(key, author, error))
        return false;
    if (author) {
        error = QStringLiteral("不能复核自己提交的修改：") + named();
        return false;
    }
    const QString promote = update() + QStringLiteral("l_version = 0, l_xgbz = 0, vc_fhr = ?");
    switch (before.pending->xgbz) {
    case 1:
        return guarded(promote, {user}, QStringLiteral(" AND l_version = 1 AND l_xgbz = 1"))
            && e.cascadeSchedules(CategoryOp::Verify, 1, false, key, error);
    case 2:
        return guarded(deleteRow(), {}, QStringLiteral(" AND l_version = 0"))
            && guarded(promote, {user}, QStringLiteral(" AND l_version = 1 AND l_xgbz = 2"))
            && e.cascadeSchedules(CategoryOp::Verify, 2, false, key, error);
    case 3:
        return e.checkNotReferenced(key, error)
            && guarded(deleteRow(), {}, QStringLiteral(" AND l_version = 1 AND l_xgbz = 3"))
            && guarded(deleteRow(), {}, QStringLiteral(" AND l_version = 0"))
            && e.cascadeSchedules(CategoryOp::Verify, 3, false, key, error);
    default:
        error = named() + QStringLiteral("的复核状态无效：%1").arg(before.pending->xgbz);
        return false;
    }
}

bool Engine::Writes::undo(const Record &before)
{
    if (!before.pending) {
        error = named() + QStringLiteral("没有可撤销的修改");
        return false;
    }
    return guarded(deleteRow(), {}, QStringLiteral(" AND l_version = 1 AND l_xgbz = ?"), {before.pending->xgbz})
        && e.cascadeSchedules(CategoryOp::Undo, before.pending->xgbz, false, key, error);
}

bool Engine::apply(CategoryOp op, bool workflow, const QVariantList &key, const QVariantList &values,
                   const Record &before, QString &error)
{
    Writes w(*this, key, error);
    switch (op) {
    case CategoryOp::Add:
        return w.add(workflow, values);
    case CategoryOp::Edit:
        return w.edit(workflow, values, before);
    case CategoryOp::Del:
        return w.remove(workflow, before);
    case CategoryOp::Verify:
        return w.verify(before);
    case CategoryOp::Undo:
        return w.undo(before);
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

// Kept apart from the audit trail, whose rows a batch writes only at its
// commit and which names a record by the key of the category that wrote it
// (a feed's automatic quote, verified as a debt quote) or of its schedule.
QString Engine::authorKey(const QVariantList &key) const
{
    std::map<QString, QString> parts;
    for (int i = 0; i < m_keys.size(); ++i)
        parts[QString::fromLatin1(m_keys[i]->column)] = key.value(i).toString();
    for (const FixedValue &f : m_def.fixed)
        parts[QString::fromLatin1(f.column)] = QString::number(f.value);
    QStringList text;
    for (const auto &[column, value] : parts)
        text << column + QLatin1Char('=') + value;
    // A request's value holds no control character (ParamDoc), so none
    // splits one part in two.
    return text.join(QLatin1Char('\x1f'));
}

namespace {

QString authorRowKey(const QVariantList &row)
{
    return row.value(0).toString() + QChar(0x1e) + row.value(1).toString() + QChar(0x1e) + row.value(2).toString();
}

} // namespace

// Within a batch a change's author rows wait for the commit
// (StoreContext::flushAudit): nothing the change does after noting them can
// refuse it (m_authorsWithCommit), so a refused call never leaves its rows
// there. Another writer of authors (a schedule's) writes them at once.
bool Engine::noteAuthor(const QVariantList &key, QString &error)
{
    const QVariantList row{table(), authorKey(key), m_ctx.userId};
    StoreContext::BatchReads *reads = m_authorsWithCommit ? m_ctx.batchReads() : nullptr;
    if (reads) {
        if (!reads->authorKeys.contains(authorRowKey(row))) {
            reads->authorKeys.insert(authorRowKey(row));
            reads->authors << row;
        }
        return true;
    }
    QSqlQuery q(m_ctx.db);
    return m_ctx.exec(q, QStringLiteral("INSERT INTO t_change_authors (vc_table, vc_record, l_user) SELECT ?, ?, ?"
                                        " WHERE NOT EXISTS (SELECT 1 FROM t_change_authors"
                                        " WHERE vc_table = ? AND vc_record = ? AND l_user = ?)"),
                      row + row, &error);
}

bool Engine::clearAuthors(const QVariantList &key, QString &error)
{
    if (StoreContext::BatchReads *reads = m_ctx.batchReads()) {
        const QString record = authorKey(key);
        for (qsizetype i = reads->authors.size() - 1; i >= 0; --i)
            if (reads->authors.at(i).value(0).toString() == table() && reads->authors.at(i).value(1).toString() == record) {
                reads->authorKeys.remove(authorRowKey(reads->authors.at(i)));
                reads->authors.removeAt(i);
            }
    }
    QSqlQuery q(m_ctx.db);
    return m_ctx.exec(q, QStringLiteral("DELETE FROM t_change_authors WHERE vc_table = ? AND vc_record = ?"),
                      {table(), authorKey(key)}, &error);
}

bool Engine::isAuthor(const QVariantList &key, bool &author, QString &error) const
{
    if (StoreContext::BatchReads *reads = m_ctx.batchReads();
        reads && reads->authorKeys.contains(authorRowKey({table(), authorKey(key), m_ctx.userId}))) {
        author = true;
        return true;
    }
    QSqlQuery q(m_ctx.db);
    if (!m_ctx.exec(q, QStringLiteral("SELECT 1 FROM t_change_authors WHERE vc_table = ? AND vc_record = ? AND l_user = ?"),
                    {table(), authorKey(key), m_ctx.userId}, &error))
        return false;
    author = q.next();
    return true;
}

bool Engine::audit(const QString &key, const QString &before, const QString &after, QString &error)
{
    return m_ctx.writeAudit({m_ctx.timestamp(), m_ctx.userId, m_method, m_def.ywlb,
                             QString::fromLatin1(m_def.methodPrefix), key, before, after},
                            &error);
}
