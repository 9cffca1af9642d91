#include "storeengine.h"

#include "recordset.h"
#include "sqlrecordset.h"
#include "variant.h"

#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <optional>

namespace {

enum class Op { Add, Edit, Del, Verify, Undo };

struct StoredRow
{
    QVariantList values; // in the order of CategoryDef::values
    int xgbz = 0;
    QString maker;
    QString fhr;
};

struct Record
{
    std::optional<StoredRow> verified; // l_version 0
    std::optional<StoredRow> pending;  // l_version 1
    bool exists() const { return verified || pending; }
};

bool parseDate(const QString &text, QString &iso)
{
    const QString t = text.trimmed();
    QDate d;
    if (t.size() == 8)
        d = QDate::fromString(t, QStringLiteral("yyyyMMdd"));
    else if (t.size() == 10)
        d = QDate::fromString(t, QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid())
        return false;
    iso = d.toString(QStringLiteral("yyyy-MM-dd"));
    return true;
}

// The exact decimal text, rounded never: more digits than the column keeps
// is an error, not a silent change of the value.
bool parseDecimal(const QString &text, int precision, int scale, QString &canonical)
{
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d*)(?:\\.(\\d*))?$"));
    const QString t = text.trimmed();
    const QRegularExpressionMatch m = number.match(t);
    if (!m.hasMatch() || (m.capturedLength(1) == 0 && m.capturedLength(2) == 0))
        return false;
    QString whole = m.captured(1);
    while (whole.size() > 1 && whole.startsWith(QLatin1Char('0')))
        whole.remove(0, 1);
    QString fraction = m.captured(2);
    while (fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    if (fraction.size() > scale || whole.size() > precision - scale)
        return false;
    canonical = Variant::fromDecimal(t.startsWith(QLatin1Char('.')) ? QLatin1Char('0') + t : t, scale).toString();
    return !canonical.isEmpty();
}

bool parseColumn(const ParamDoc &p, const CategoryColumn &c, QVariant &out, QString &error)
{
    const QString name = QString::fromLatin1(c.attribute);
    QString t;
    if (!p.requireText(name, t, &error))
        return false;
    switch (c.fieldType) {
    case ftInteger: {
        int v = 0;
        if (!p.requireInt(name, v, &error))
            return false;
        out = v;
        return true;
    }
    case ftDate: {
        QString iso;
        if (!parseDate(t, iso)) {
            error = QStringLiteral("参数%1不是有效的日期：%2").arg(name, t);
            return false;
        }
        out = iso;
        return true;
    }
    case ftNumeric:
    case ftDecimal: {
        if (t.trimmed().isEmpty()) {
            error = QStringLiteral("参数%1不能为空").arg(name);
            return false;
        }
        QString canonical;
        if (!parseDecimal(t, c.size, c.scale, canonical)) {
            error = QStringLiteral("参数%1不是有效的数值（最多%2位整数、%3位小数）：%4")
                        .arg(name).arg(c.size - c.scale).arg(c.scale).arg(t);
            return false;
        }
        out = canonical;
        return true;
    }
    default: {
        const QString v = t.trimmed();
        if (v.isEmpty()) {
            error = QStringLiteral("参数%1不能为空").arg(name);
            return false;
        }
        if (c.size > 0 && v.size() > c.size) {
            error = QStringLiteral("参数%1超过%2个字符：%3").arg(name).arg(c.size).arg(v);
            return false;
        }
        out = v;
        return true;
    }
    }
}

FieldDef answerField(const char *name, int type, int size, int scale)
{
    const QString n = QString::fromLatin1(name);
    switch (type) {
    case ftInteger:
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

QString opName(Op op)
{
    switch (op) {
    case Op::Add: return QStringLiteral("Add");
    case Op::Edit: return QStringLiteral("Edit");
    case Op::Del: return QStringLiteral("Del");
    case Op::Verify: return QStringLiteral("Verify");
    case Op::Undo: return QStringLiteral("Undo");
    }
    return QString();
}

class Engine
{
public:
    Engine(StoreContext &ctx, const CategoryDef &def) : m_ctx(ctx), m_def(def) {}

    int list(const ParamDoc &p, QString &result, QString &error);
    int view(const ParamDoc &p, QString &result, QString &error);
    int change(Op op, const ParamDoc &p, QString &error);

private:
    QString table() const { return QString::fromLatin1(m_def.table); }
    QString keyWhere(const QString &prefix = QString()) const;
    QString selectAnswer(QVector<FieldDef> &fields) const;
    QString recordText(const QVariantList &key) const;
    QString auditKey(const QVariantList &key) const;
    bool readRecord(const QVariantList &key, bool lock, Record &record, QString &error);
    bool readKey(const ParamDoc &p, QVariantList &key, QString &error) const;
    bool workflowOn(bool &on, QString &error);
    bool checkBook(int book, int right, const QString &what, QString &error);
    bool checkReadable(int book, QString &error);
    QVariant recordBook(const QVariantList &key, const Record &r) const;
    bool run(const QString &sql, const QVariantList &values, int expectedRows, const QVariantList &key, QString &error);
    bool apply(Op op, bool workflow, const QVariantList &key, const QVariantList &values, const Record &before,
               QString &error);
    QString rowsJson(const Record &r) const;
    bool audit(Op op, const QVariantList &key, const Record &before, const Record &after, QString &error);

    StoreContext &m_ctx;
    const CategoryDef &m_def;
};

QString Engine::keyWhere(const QString &prefix) const
{
    QStringList parts;
    for (const CategoryColumn &k : m_def.keys)
        parts << prefix + QString::fromLatin1(k.column) + QStringLiteral(" = ?");
    return parts.join(QStringLiteral(" AND "));
}

QString Engine::selectAnswer(QVector<FieldDef> &fields) const
{
    QStringList exprs;
    for (const char *name : m_def.answerOrder) {
        bool found = false;
        for (const QVector<CategoryColumn> *cols : {&m_def.keys, &m_def.values})
            for (const CategoryColumn &c : *cols)
                if (!found && qstrcmp(c.field, name) == 0) {
                    exprs << QStringLiteral("t.") + QString::fromLatin1(c.column);
                    fields << answerField(c.field, c.fieldType, c.size, c.scale);
                    found = true;
                }
        for (const DerivedField &d : m_def.derived)
            if (!found && qstrcmp(d.field, name) == 0) {
                exprs << QString::fromUtf8(d.expression);
                fields << answerField(d.field, d.fieldType, d.size, d.scale);
                found = true;
            }
        Q_ASSERT(found);
    }
    exprs << QStringLiteral("t.l_xgbz") << QStringLiteral("t.vc_maker") << QStringLiteral("t.vc_fhr");
    fields << intField(QStringLiteral("l_xgbz")) << textField(QStringLiteral("VC_MAKER"), 20)
           << textField(QStringLiteral("VC_FHR"), 20);
    return exprs.join(QStringLiteral(", "));
}

// "账套1000、股权代码GQ0001、日期2019-12-27的行情": the keys in answer order.
QString Engine::recordText(const QVariantList &key) const
{
    QStringList parts;
    for (const char *name : m_def.answerOrder)
        for (int i = 0; i < m_def.keys.size(); ++i)
            if (qstrcmp(m_def.keys[i].field, name) == 0)
                parts << QString::fromUtf8(m_def.keys[i].caption) + key[i].toString();
    return parts.join(QStringLiteral("、")) + QStringLiteral("的") + QString::fromUtf8(m_def.recordName);
}

QString Engine::auditKey(const QVariantList &key) const
{
    QStringList parts;
    for (int i = 0; i < m_def.keys.size(); ++i)
        parts << QString::fromLatin1(m_def.keys[i].attribute) + QLatin1Char('=') + key[i].toString();
    return parts.join(QLatin1Char(','));
}

bool Engine::readKey(const ParamDoc &p, QVariantList &key, QString &error) const
{
    key.clear();
    for (const CategoryColumn &k : m_def.keys) {
        QVariant v;
        if (!parseColumn(p, k, v, error))
            return false;
        key << v;
    }
    return true;
}

// With lock, every row of the record is locked first (a no-op UPDATE), so
// a concurrent change of the same record waits and then reads this one's
// result; on SQLite the transaction already holds the write lock.
bool Engine::readRecord(const QVariantList &key, bool lock, Record &record, QString &error)
{
    record = Record();
    QSqlQuery q(m_ctx.db);
    if (lock
        && !m_ctx.exec(q, QStringLiteral("UPDATE %1 SET l_version = l_version WHERE %2").arg(table(), keyWhere()), key,
                       &error))
        return false;
    QStringList cols;
    for (const CategoryColumn &c : m_def.values)
        cols << QString::fromLatin1(c.column);
    if (!m_ctx.exec(q, QStringLiteral("SELECT l_version, %1, l_xgbz, vc_maker, vc_fhr FROM %2 WHERE %3")
                          .arg(cols.join(QStringLiteral(", ")), table(), keyWhere()),
                    key, &error))
        return false;
    while (q.next()) {
        StoredRow row;
        const int n = int(m_def.values.size());
        for (int i = 0; i < n; ++i)
            row.values << q.value(1 + i);
        row.xgbz = q.value(1 + n).toInt();
        row.maker = q.value(2 + n).toString();
        row.fhr = q.value(3 + n).toString();
        (q.value(0).toInt() == 0 ? record.verified : record.pending) = row;
    }
    return true;
}

bool Engine::workflowOn(bool &on, QString &error)
{
    QSqlQuery q(m_ctx.db);
    if (!m_ctx.exec(q, QStringLiteral("SELECT vc_value FROM sys_params WHERE l_fund = 0 AND vc_name = ?"),
                    {QStringLiteral("JCSZ_WSSGQSFFH")}, &error))
        return false;
    on = q.next() && q.value(0).toString().trimmed() == QLatin1String("1");
    return true;
}

// The user's mask on the record's book: 1 add/edit/undo, 2 delete, 4 verify.
bool Engine::checkBook(int book, int right, const QString &what, QString &error)
{
    QSqlQuery q(m_ctx.db);
    if (!m_ctx.exec(q, QStringLiteral("SELECT COALESCE(r.l_grant, 0) FROM books b"
                                      " LEFT JOIN user_rights r ON r.l_book = b.l_id AND r.l_user = ?"
                                      " WHERE b.l_id = ?"),
                    {m_ctx.userId, book}, &error))
        return false;
    if (!q.next()) {
        error = QStringLiteral("账套%1不存在").arg(book);
        return false;
    }
    if ((q.value(0).toInt() & right) == 0) {
        error = QStringLiteral("没有账套%1的%2权限").arg(book).arg(what);
        return false;
    }
    return true;
}

// Reading needs no right bit: a rights row for the book, even with mask 0
// (a view-only user), lets the user look at its records.
bool Engine::checkReadable(int book, QString &error)
{
    QSqlQuery q(m_ctx.db);
    if (!m_ctx.exec(q, QStringLiteral("SELECT 1 FROM user_rights WHERE l_user = ? AND l_book = ?"), {m_ctx.userId, book},
                    &error))
        return false;
    if (!q.next()) {
        error = QStringLiteral("没有账套%1的查看权限").arg(book);
        return false;
    }
    return true;
}

// The book of a stored record: a key column, else the stored row's value.
QVariant Engine::recordBook(const QVariantList &key, const Record &r) const
{
    const QLatin1String bookColumn(m_def.bookColumn);
    for (int i = 0; i < m_def.keys.size(); ++i)
        if (bookColumn == QLatin1String(m_def.keys[i].column))
            return key[i];
    const std::optional<StoredRow> &row = r.pending ? r.pending : r.verified;
    for (int i = 0; row && i < m_def.values.size(); ++i)
        if (bookColumn == QLatin1String(m_def.values[i].column))
            return row->values[i];
    return QVariant();
}

// A guarded statement: it must touch exactly expectedRows rows, else the
// record changed under us and the whole change is refused.
bool Engine::run(const QString &sql, const QVariantList &values, int expectedRows, const QVariantList &key,
                 QString &error)
{
    QSqlQuery q(m_ctx.db);
    if (!m_ctx.exec(q, sql, values, &error)) {
        if (q.lastError().nativeErrorCode() == QLatin1String("23505"))
            error = recordText(key) + QStringLiteral("已存在");
        return false;
    }
    if (expectedRows >= 0 && q.numRowsAffected() != expectedRows) {
        error = recordText(key) + QStringLiteral("已被其他用户处理，请刷新后重试");
        return false;
    }
    return true;
}

bool Engine::apply(Op op, bool workflow, const QVariantList &key, const QVariantList &values, const Record &before,
                   QString &error)
{
    const QString user = QString::number(m_ctx.userId);
    const QString what = recordText(key);
    QStringList cols, sets;
    for (const CategoryColumn &c : m_def.keys)
        cols << QString::fromLatin1(c.column);
    for (const CategoryColumn &c : m_def.values) {
        cols << QString::fromLatin1(c.column);
        sets << QString::fromLatin1(c.column) + QStringLiteral(" = ?");
    }
    cols << QStringLiteral("l_version") << QStringLiteral("l_xgbz") << QStringLiteral("vc_maker")
         << QStringLiteral("vc_fhr");
    const QString insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                               .arg(table(), cols.join(QStringLiteral(", ")), placeholders(int(cols.size())));
    const QString where = keyWhere();
    auto insertRow = [&](const QVariantList &rowValues, int version, int xgbz) {
        return run(insert, key + rowValues + QVariantList{version, xgbz, user, QVariant(QMetaType(QMetaType::QString))},
                   1, key, error);
    };
    auto guarded = [&](const QString &sqlHead, const QVariantList &head, const QString &cond, const QVariantList &condValues) {
        return run(sqlHead + QStringLiteral(" WHERE ") + where + cond, head + key + condValues, 1, key, error);
    };
    const QString upd = QStringLiteral("UPDATE %1 SET ").arg(table());
    const QString del = QStringLiteral("DELETE FROM %1").arg(table());

    switch (op) {
    case Op::Add:
        if (before.exists()) {
            error = what + QStringLiteral("已存在");
            return false;
        }
        return insertRow(values, workflow ? 1 : 0, workflow ? 1 : 0);
    case Op::Edit:
        if (!before.exists()) {
            error = what + QStringLiteral("不存在");
            return false;
        }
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
            return guarded(upd + sets.join(QStringLiteral(", ")) + QStringLiteral(", vc_maker = ?"), values + QVariantList{user},
                           QStringLiteral(" AND l_version = 1 AND l_xgbz = ?"), {before.pending->xgbz});
        }
        if (workflow)
            return insertRow(values, 1, 2);
        return guarded(upd + sets.join(QStringLiteral(", ")) + QStringLiteral(", vc_maker = ?, vc_fhr = NULL"),
                       values + QVariantList{user}, QStringLiteral(" AND l_version = 0 AND l_xgbz = 0"), {});
    case Op::Del:
        if (!before.exists()) {
            error = what + QStringLiteral("不存在");
            return false;
        }
        if (before.pending) {
            error = what + QStringLiteral("有未复核的修改，不能删除");
            return false;
        }
        if (workflow)
            return insertRow(before.verified->values, 1, 3);
        return guarded(del, {}, QStringLiteral(" AND l_version = 0"), {});
    case Op::Verify:
        if (!before.exists()) {
            error = what + QStringLiteral("不存在");
            return false;
        }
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
                           QStringLiteral(" AND l_version = 1 AND l_xgbz = 1"), {});
        case 2:
            return guarded(del, {}, QStringLiteral(" AND l_version = 0"), {})
                && guarded(upd + QStringLiteral("l_version = 0, l_xgbz = 0, vc_fhr = ?"), {user},
                           QStringLiteral(" AND l_version = 1 AND l_xgbz = 2"), {});
        case 3:
            return guarded(del, {}, QStringLiteral(" AND l_version = 1 AND l_xgbz = 3"), {})
                && guarded(del, {}, QStringLiteral(" AND l_version = 0"), {});
        default:
            error = what + QStringLiteral("的复核状态无效：%1").arg(before.pending->xgbz);
            return false;
        }
    case Op::Undo:
        if (!before.exists()) {
            error = what + QStringLiteral("不存在");
            return false;
        }
        if (!before.pending) {
            error = what + QStringLiteral("没有可撤销的修改");
            return false;
        }
        return guarded(del, {}, QStringLiteral(" AND l_version = 1 AND l_xgbz = ?"), {before.pending->xgbz});
    }
    return false;
}

QString Engine::rowsJson(const Record &r) const
{
    QJsonArray rows;
    for (int version : {0, 1}) {
        const std::optional<StoredRow> &row = version == 0 ? r.verified : r.pending;
        if (!row)
            continue;
        QJsonObject o;
        o.insert(QStringLiteral("l_version"), version);
        for (int i = 0; i < m_def.values.size(); ++i) {
            const QVariant &v = row->values[i];
            o.insert(QString::fromLatin1(m_def.values[i].attribute),
                     v.isNull() ? QJsonValue() : QJsonValue(v.toString()));
        }
        o.insert(QStringLiteral("l_xgbz"), row->xgbz);
        o.insert(QStringLiteral("vc_maker"), row->maker);
        o.insert(QStringLiteral("vc_fhr"), row->fhr);
        rows.append(o);
    }
    return QString::fromUtf8(QJsonDocument(rows).toJson(QJsonDocument::Compact));
}

bool Engine::audit(Op op, const QVariantList &key, const Record &before, const Record &after, QString &error)
{
    QSqlQuery q(m_ctx.db);
    return m_ctx.exec(q,
                      QStringLiteral("INSERT INTO t_audit (vc_time, l_user, vc_method, l_ywlb, vc_category, vc_key,"
                                     " vc_before, vc_after) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                      {QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")), m_ctx.userId,
                       QString::fromLatin1(m_def.methodPrefix) + QLatin1Char('_') + opName(op), m_def.ywlb,
                       QString::fromLatin1(m_def.methodPrefix), auditKey(key), rowsJson(before), rowsJson(after)},
                      &error);
}

int Engine::change(Op op, const ParamDoc &p, QString &error)
{
    QVariantList key;
    if (!readKey(p, key, error))
        return -1;
    QVariantList values;
    if (op == Op::Add || op == Op::Edit) {
        for (const CategoryColumn &c : m_def.values) {
            QVariant v;
            if (!parseColumn(p, c, v, error))
                return -1;
            values << v;
        }
    }
    // The request's Verify attribute is deliberately not read: a request
    // cannot switch the four-eyes control off; only the store's own
    // JCSZ_WSSGQSFFH decides.
    RecordValues record;
    for (int i = 0; i < m_def.keys.size(); ++i)
        record.insert(QString::fromLatin1(m_def.keys[i].column), key[i]);
    for (int i = 0; i < values.size(); ++i)
        record.insert(QString::fromLatin1(m_def.values[i].column), values[i]);
    const QString bookColumn = QString::fromLatin1(m_def.bookColumn);

    StoreTransaction tx(m_ctx);
    if (!tx.begin(&error))
        return -1;
    bool workflow = false;
    if (!workflowOn(workflow, error))
        return -1;
    Record before;
    if (!readRecord(key, true, before, error))
        return -1;
    // Delete, verify and undo name only the key: the book of a category whose
    // book is a value comes from the stored record.
    QVariant book = record.value(bookColumn);
    if (!book.isValid()) {
        const std::optional<StoredRow> &row = before.pending ? before.pending : before.verified;
        for (int i = 0; row && i < m_def.values.size(); ++i)
            if (bookColumn == QLatin1String(m_def.values[i].column))
                book = row->values[i];
        if (!book.isValid()) {
            error = recordText(key) + QStringLiteral("不存在");
            return -1;
        }
    }
    static const struct { Op op; int right; const char *name; } kRights[] = {
        {Op::Add, 1, "新增"}, {Op::Edit, 1, "修改"}, {Op::Del, 2, "删除"}, {Op::Verify, 4, "复核"}, {Op::Undo, 1, "撤销"},
    };
    for (const auto &r : kRights)
        if (r.op == op && !checkBook(book.toInt(), r.right, QString::fromUtf8(r.name), error))
            return -1;
    if ((op == Op::Add || op == Op::Edit) && m_def.check && !m_def.check(m_ctx, record, error))
        return -1;
    if (!apply(op, workflow, key, values, before, error))
        return -1;
    Record after;
    if (!readRecord(key, false, after, error) || !audit(op, key, before, after, error) || !tx.commit(&error))
        return -1;
    return 0;
}

int Engine::list(const ParamDoc &p, QString &result, QString &error)
{
    QStringList where;
    QVariantList bound;
    QStringList same;
    for (const CategoryColumn &k : m_def.keys)
        same << QStringLiteral("p.%1 = t.%1").arg(QLatin1String(k.column));
    // One row a record: the pending version when there is one.
    where << QStringLiteral("(t.l_version = 1 OR NOT EXISTS (SELECT 1 FROM %1 p WHERE %2 AND p.l_version = 1))")
                 .arg(table(), same.join(QStringLiteral(" AND ")));
    for (const ListFilter &f : m_def.filters) {
        const QString attribute = QString::fromLatin1(f.attribute);
        const QString expr = QString::fromUtf8(f.expression);
        const QString text = p.text(attribute).trimmed();
        switch (f.kind) {
        case ListFilter::Books: {
            QList<int> codes;
            if (!parseBookCodes(attribute, text, codes, error))
                return -1;
            if (codes.isEmpty()) {
                where << QStringLiteral("1 = 0");
                break;
            }
            // Only the books the user may use, whatever the request names.
            where << QStringLiteral("%1 IN (%2) AND %1 IN (SELECT l_book FROM user_rights WHERE l_user = ?)")
                         .arg(expr, placeholders(int(codes.size())));
            for (int c : codes)
                bound << c;
            bound << m_ctx.userId;
            break;
        }
        case ListFilter::DateFrom:
        case ListFilter::DateTo: {
            if (text.isEmpty())
                break;
            QString iso;
            if (!parseDate(text, iso)) {
                error = QStringLiteral("参数%1不是有效的日期：%2").arg(attribute, text);
                return -1;
            }
            where << expr + (f.kind == ListFilter::DateFrom ? QStringLiteral(" >= ?") : QStringLiteral(" <= ?"));
            bound << iso;
            break;
        }
        case ListFilter::Contains:
            if (text.isEmpty())
                break;
            where << QStringLiteral("LOWER(%1) LIKE LOWER(?) ESCAPE '\\'").arg(expr);
            bound << containsPattern(text);
            break;
        }
    }
    QStringList order;
    for (const CategoryColumn &k : m_def.keys)
        order << QStringLiteral("t.") + QString::fromLatin1(k.column);
    QVector<FieldDef> fields;
    const QString sql = QStringLiteral("SELECT %1 FROM %2 t WHERE %3 ORDER BY %4")
                            .arg(selectAnswer(fields), table(), where.join(QStringLiteral(" AND ")),
                                 order.join(QStringLiteral(", ")));
    QSqlQuery q(m_ctx.db);
    if (!m_ctx.exec(q, sql, bound, &error))
        return -1;
    result = recordsetToXml(*queryToRecordset(q, fields));
    return 0;
}

int Engine::view(const ParamDoc &p, QString &result, QString &error)
{
    QVariantList key;
    if (!readKey(p, key, error))
        return -1;
    Record r;
    if (!readRecord(key, false, r, error))
        return -1;
    if (!r.exists()) {
        error = recordText(key) + QStringLiteral("不存在");
        return -1;
    }
    if (!checkReadable(recordBook(key, r).toInt(), error))
        return -1;
    const QString action = p.text(QStringLiteral("Action")).trimmed();
    const bool bothVersions = r.pending && r.verified && r.pending->xgbz == 2
        && (action.compare(QLatin1String("View"), Qt::CaseInsensitive) == 0
            || action.compare(QLatin1String("Edit"), Qt::CaseInsensitive) == 0);
    QString sql = QStringLiteral("SELECT %1 FROM %2 t WHERE %3");
    QVector<FieldDef> fields;
    sql = sql.arg(selectAnswer(fields), table(), keyWhere(QStringLiteral("t.")));
    // The changed row first, then the verified one.
    if (!bothVersions)
        sql += r.pending ? QStringLiteral(" AND t.l_version = 1") : QStringLiteral(" AND t.l_version = 0");
    sql += QStringLiteral(" ORDER BY t.l_version DESC");
    QSqlQuery q(m_ctx.db);
    if (!m_ctx.exec(q, sql, key, &error))
        return -1;
    result = recordsetToXml(*queryToRecordset(q, fields));
    return 0;
}

} // namespace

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
            error = QStringLiteral("参数%1不是有效的账套代码：%2").arg(attribute, code);
            return false;
        }
        if (!codes.contains(v))
            codes << v;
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

MethodHandler categoryMethod(const QString &method)
{
    const qsizetype sep = method.indexOf(QLatin1Char('_'));
    if (sep <= 0)
        return {};
    const CategoryDef *def = findCategory(method.left(sep));
    if (!def)
        return {};
    const QString op = method.mid(sep + 1).toLower();
    for (const CategoryMethod &m : def->methods)
        if (op == QString::fromLatin1(m.suffix).toLower())
            return m.handler;
    if (op == QLatin1String("list"))
        return [def](StoreContext &ctx, const ParamDoc &p, QString &result, QString &error) {
            return Engine(ctx, *def).list(p, result, error);
        };
    if (op == QLatin1String("view"))
        return [def](StoreContext &ctx, const ParamDoc &p, QString &result, QString &error) {
            return Engine(ctx, *def).view(p, result, error);
        };
    static const struct { const char *name; Op op; } kChanges[] = {
        {"add", Op::Add}, {"edit", Op::Edit}, {"del", Op::Del}, {"verify", Op::Verify}, {"undo", Op::Undo},
    };
    for (const auto &c : kChanges)
        if (op == QLatin1String(c.name)) {
            const Op o = c.op;
            return [def, o](StoreContext &ctx, const ParamDoc &p, QString &result, QString &error) {
                result = QStringLiteral("0");
                return Engine(ctx, *def).change(o, p, error);
            };
        }
    return {};
}
