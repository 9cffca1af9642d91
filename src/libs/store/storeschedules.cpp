// Schedules: rows belonging to one numbered record (a debt's rate schedule),
// written whole from one recordset document and following the record's
// maker/checker state. Version 0 rows are the verified schedule; while the
// record has a pending change its pending schedule, when one was written, is
// the version 1 rows and a row of t_pending_schedules (so an emptied
// schedule is a pending change too).

#include "storeengine_p.h"

#include "sqlrecordset.h"
#include "storelog.h"
#include "storevalues.h"
#include <recordset/recordset.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>

#include <pugixml.hpp>

#include <algorithm>
#include <cstring>
#include <numeric>

namespace {

using Rows = QVector<QVariantList>; // each in the order of ScheduleDef::columns

const char *localName(const char *name)
{
    const char *colon = std::strrchr(name, ':');
    return colon ? colon + 1 : name;
}

bool isLocal(const pugi::xml_node &n, const char *local)
{
    return std::strcmp(localName(n.name()), local) == 0;
}

// The rows of a recordset document as written: each row's cells by field
// name (a row attribute, or the field its schema's rs:name gives it), in
// the order of the document's rows. Empty when the text is no document.
QVector<QHash<QString, QString>> writtenRows(const QString &xml)
{
    QVector<QHash<QString, QString>> rows;
    const QByteArray utf8 = xml.toUtf8();
    pugi::xml_document doc;
    if (!doc.load_buffer(utf8.constData(), size_t(utf8.size()), pugi::parse_default, pugi::encoding_utf8))
        return rows;
    const pugi::xml_node root = doc.document_element();
    QHash<QString, QString> fieldOf; // row attribute -> field
    for (const pugi::xml_node &schema : root.children())
        if (isLocal(schema, "Schema"))
            for (const pugi::xml_node &type : schema.children())
                for (const pugi::xml_node &a : type.children())
                    if (isLocal(a, "AttributeType"))
                        if (const pugi::xml_attribute realName = a.attribute("rs:name"))
                            fieldOf.insert(QString::fromUtf8(a.attribute("name").value()), QString::fromUtf8(realName.value()));
    const auto read = [&](const pugi::xml_node &row) {
        QHash<QString, QString> cells;
        for (const pugi::xml_attribute &a : row.attributes()) {
            const QString name = QString::fromUtf8(a.name());
            cells.insert(fieldOf.value(name, name), QString::fromUtf8(a.value()));
        }
        rows << cells;
    };
    for (const pugi::xml_node &data : root.children()) {
        if (!isLocal(data, "data"))
            continue;
        for (const pugi::xml_node &n : data.children()) {
            if (isLocal(n, "row"))
                read(n);
            else if (isLocal(n, "insert"))
                for (const pugi::xml_node &r : n.children())
                    if (isLocal(r, "row"))
                        read(r);
        }
    }
    return rows;
}

// The recordset reader's reason in the system's words; a quoted value by a
// short prefix.
QString rowsetFailureText(const QString &why)
{
    struct Known
    {
        const char *pattern;
        const char *text; // %1, %2, %3: the pattern's captures
    };
    static const Known known[] = {
        {"^row (\\d+): (.*) is not a value of field (\\S+)$", "第%1行：%2不是字段%3的有效值"},
        {"^row (\\d+): attribute (\\S+) is not in the schema$", "第%1行：字段%2不在记录集的结构中"},
        {"^row (\\d+): attribute (\\S+) given twice$", "第%1行：字段%2重复"},
        {"^no rowset schema$", "没有记录集的结构"},
        {"^a rowset schema without columns$", "记录集的结构中没有字段"},
        {"^a schema column without a name$", "记录集的结构中有字段没有名称"},
        {"^schema column (\\S+) given twice$", "记录集的结构中字段%1重复"},
        {"^unknown data type (\\S*) of (\\S+)$", "字段%2的数据类型%1无法识别"},
        {"^empty text$", "文档为空"},
        {"^not XML: ", "不是有效的XML"},
    };
    for (const Known &k : known) {
        const QRegularExpressionMatch m = QRegularExpression(QString::fromLatin1(k.pattern),
                                                             QRegularExpression::DotMatchesEverythingOption).match(why);
        if (!m.hasMatch())
            continue;
        // One pass, so a quoted value holding "%2" stays as it was sent.
        const QString pattern = QString::fromUtf8(k.text);
        QString text;
        for (qsizetype i = 0; i < pattern.size(); ++i) {
            if (pattern[i] == QLatin1Char('%') && i + 1 < pattern.size() && pattern[i + 1].isDigit())
                text += shortValue(m.captured(pattern[++i].digitValue()));
            else
                text += pattern[i];
        }
        return text;
    }
    return QStringLiteral("格式不正确");
}

// Digits with a sign and a point, nothing else (no exponent, no separator).
bool isPlainDecimal(const QString &text)
{
    static const QRegularExpression plain(QStringLiteral("^\\s*[+-]?(\\d+\\.?\\d*|\\.\\d+)\\s*$"));
    return plain.match(text).hasMatch();
}

class Schedule
{
public:
    Schedule(StoreContext &ctx, const ScheduleDef &def) : m_ctx(ctx), m_def(def)
    {
        // Filled in the order of m_def.columns, which read(), write() and json() rely on: position
        // i of a row, of m_names and of the declaration is the same column.
        for (const CategoryColumn &c : m_def.columns)
            m_names << QString::fromLatin1(c.column);
    }

    QString table() const { return QString::fromLatin1(m_def.table); }
    QString parentColumn() const { return QString::fromLatin1(m_def.parentColumn); }

    // Gives the rows of one version in key order. True with empty rows means the version has none,
    // which alone doesn't tell an emptied pending schedule from one never written; hasPending()
    // does that.
    bool read(int parent, int version, Rows &rows, QString &error)
    {
        rows.clear();
        QSqlQuery q(m_ctx.db);
        if (!m_ctx.exec(q, QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? AND l_version = ? ORDER BY %4")
                               .arg(m_names.join(QStringLiteral(", ")), table(), parentColumn(), keyOrder()),
                        {parent, version}, &error))
            return false;
        while (q.next()) {
            QVariantList row;
            for (int i = 0; i < m_names.size(); ++i)
                row << q.value(i);
            rows << row;
        }
        return true;
    }

    // Asks for the mark, not for version 1 rows, since an emptied schedule has the mark and no
    // rows. On failure pending keeps its former value.
    bool hasPending(int parent, bool &pending, QString &error)
    {
        QSqlQuery q(m_ctx.db);
        if (!m_ctx.exec(q, QStringLiteral("SELECT 1 FROM t_pending_schedules WHERE vc_table = ? AND l_parent = ?"),
                        {table(), parent}, &error))
            return false;
        pending = q.next();
        return true;
    }

    bool setPending(int parent, bool pending, QString &error)
    {
        // The old mark goes first even when a new one is to be set: (vc_table, l_parent) is the
        // primary key, so a second change to the same pending schedule would otherwise fail on the
        // insert.
        QSqlQuery q(m_ctx.db);
        if (!m_ctx.exec(q, QStringLiteral("DELETE FROM t_pending_schedules WHERE vc_table = ? AND l_parent = ?"),
                        {table(), parent}, &error))
            return false;
        return !pending
            || m_ctx.exec(q, QStringLiteral("INSERT INTO t_pending_schedules (vc_table, l_parent) VALUES (?, ?)"),
                          {table(), parent}, &error);
    }

    // version -1: every row
    bool drop(int parent, int version, QString &error)
    {
        QSqlQuery q(m_ctx.db);
        if (version < 0)
            return m_ctx.exec(q, QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(table(), parentColumn()), {parent}, &error);
        return m_ctx.exec(q, QStringLiteral("DELETE FROM %1 WHERE %2 = ? AND l_version = ?").arg(table(), parentColumn()),
                          {parent, version}, &error);
    }

    // Replaces the version's rows as a whole. Empty rows are valid and leave the version empty. A
    // failed insert returns with the old rows already deleted, so the caller must not commit after
    // false.
    bool write(int parent, int version, const Rows &rows, QString &error)
    {
        if (!drop(parent, version, error))
            return false;
        const QString sql = QStringLiteral("INSERT INTO %1 (%2, l_version, %3) VALUES (?, ?, %4)")
                                .arg(table(), parentColumn(), m_names.join(QStringLiteral(", ")),
                                     placeholders(int(m_names.size())));
        for (const QVariantList &row : rows) {
            QSqlQuery q(m_ctx.db);
            // The binds follow the column list above: parent, version, then the row's values in
            // declaration order.
            if (!m_ctx.exec(q, sql, QVariantList{parent, version} + row, &error))
                return false;
        }
        return true;
    }

    // Makes the pending rows the verified ones. Call it only when hasPending() says so: for an
    // emptied schedule the update moves nothing and the verified schedule rightly ends up empty,
    // but without a mark the same steps would wipe a schedule nobody changed.
    bool promote(int parent, QString &error)
    {
        QSqlQuery q(m_ctx.db);
        // The verified rows must go before the update. Where a date stands in both versions, as
        // t_gqll's key (l_mainbh, d_txrq, l_version) allows, renumbering 1 to 0 would otherwise
        // collide with the row still there.
        return drop(parent, 0, error)
            && m_ctx.exec(q, QStringLiteral("UPDATE %1 SET l_version = 0 WHERE %2 = ? AND l_version = 1").arg(table(), parentColumn()),
                          {parent}, &error)
            && setPending(parent, false, error);
    }

    // The rows of a recordset document, checked as the columns declare; a
    // decimal as written (the document's own row, when written holds it),
    // never as the reader rounded it to the scale the document declares.
    bool parse(const RecordsetPtr &rs, const QVector<QHash<QString, QString>> &written, int parent, const QString &owner,
               Rows &rows, QString &error)
    {
        rows.clear();
        const int parentField = rs->fieldIndex(parentColumn());
        const bool asWritten = written.size() == rs->recordCount();
        QSet<QString> seen;
        QStringList keys; // keys[i] is rows[i]'s, for the sort below
        int n = 0;
        for (rs->moveFirst(); !rs->eof(); rs->moveNext()) {
            ++n;
            const QString rowText = QStringLiteral("第%1行").arg(n);
            if (parentField >= 0 && !rs->value(parentField).isNull()
                && rs->value(parentField).toString().trimmed() != QString::number(parent)) {
                error = rowText + QStringLiteral("不属于") + owner;
                return false;
            }
            QVariantList row;
            for (const CategoryColumn &c : m_def.columns) {
                const QString field = QString::fromLatin1(c.field);
                const int f = rs->fieldIndex(field);
                QString text = f < 0 ? QString() : rs->value(f).toString();
                const QString cell = asWritten ? written[n - 1].value(field) : QString();
                if ((c.fieldType == ftNumeric || c.fieldType == ftDecimal) && isPlainDecimal(cell))
                    text = cell;
                QVariant v;
                if (!parseColumnValue(c, field, text, v, error)) {
                    error = rowText + QStringLiteral("：") + error;
                    return false;
                }
                row << v;
            }
            const QString key = keyText(row);
            if (seen.contains(key)) {
                error = rowText + QStringLiteral("：") + key + QStringLiteral("重复");
                return false;
            }
            seen.insert(key);
            keys << key;
            rows << row;
        }
        // The keys are distinct, so the order is the one the row keys give alone.
        QVector<int> order(rows.size());
        std::iota(order.begin(), order.end(), 0);
        std::sort(order.begin(), order.end(), [&keys](int a, int b) { return keys[a] < keys[b]; });
        Rows sorted;
        sorted.reserve(rows.size());
        for (const int i : order)
            sorted << std::move(rows[i]);
        rows = std::move(sorted);
        return true;
    }

    // Compares two schedules without regard to row order; the parameters are copies because both
    // get sorted. Pairing rows by position works since keys are unique within a schedule: the same
    // two dates sent in reverse order still count as unchanged.
    bool same(Rows a, Rows b) const
    {
        if (a.size() != b.size())
            return false;
        // Both sides are sorted by the same key text here, so the result doesn't hang on how the
        // database ordered the rows it returned.
        auto byKey = [this](const QVariantList &x, const QVariantList &y) { return keyText(x) < keyText(y); };
        std::sort(a.begin(), a.end(), byKey);
        std::sort(b.begin(), b.end(), byKey);
        for (int r = 0; r < a.size(); ++r)
            for (int i = 0; i < m_def.columns.size(); ++i)
                if (!sameColumnValue(m_def.columns[i], a[r][i], b[r][i]))
                    return false;
        return true;
    }

    // The audit's form of a schedule: an array with one object per row, "[]" when empty. Values
    // are written as strings, so a decimal isn't rounded by way of a JSON number; a null stays
    // null.
    QString json(const Rows &rows) const
    {
        QJsonArray out;
        for (const QVariantList &row : rows) {
            QJsonObject o;
            for (int i = 0; i < m_names.size(); ++i)
                o.insert(m_names[i], row[i].isNull() ? QJsonValue() : QJsonValue(row[i].toString()));
            out.append(o);
        }
        return QString::fromUtf8(QJsonDocument(out).toJson(QJsonDocument::Compact));
    }

private:
    // "调息日期2019-12-27": the key columns of a row.
    QString keyText(const QVariantList &row) const
    {
        // This text is the duplicate test, the sort key and part of the error message at once, so
        // changing its form changes all three. Several key columns are joined with "、".
        QStringList parts;
        for (int i = 0; i < m_def.columns.size(); ++i)
            if (m_def.columns[i].key)
                parts << QString::fromUtf8(m_def.columns[i].caption) + row[i].toString();
        return parts.join(QStringLiteral("、"));
    }

    QString keyOrder() const
    {
        QStringList keys;
        for (const CategoryColumn &c : m_def.columns)
            if (c.key)
                keys << QString::fromLatin1(c.column);
        // Without key columns the first column keeps the ORDER BY clause valid; the declaration
        // must therefore have at least one column.
        return keys.isEmpty() ? m_names.first() : keys.join(QStringLiteral(", "));
    }

    // Both are references: the context and the declaration must outlive this object.
    StoreContext &m_ctx;
    const ScheduleDef &m_def;
    QStringList m_names;
};

} // namespace

// Carries a step of the record's workflow over to its schedules, within the caller's transaction.
// Operations not named below, and a deletion that still awaits its check, leave the rows as they
// are. So does verifying a change that wrote no schedule.
bool Engine::cascadeSchedules(CategoryOp op, int xgbz, bool immediate, const QVariantList &key, QString &error)
{
    const int parent = key.value(0).toInt();
    for (const ScheduleDef &def : m_def.schedules) {
        Schedule s(m_ctx, def);
        bool pending = false;
        if (!s.hasPending(parent, pending, error))
            return false;
        bool ok = true;
        // Tested before the pending case: when a deletion is verified (xgbz 3), a marked schedule
        // has to be dropped with the rest, not promoted.
        if ((op == CategoryOp::Verify && xgbz == 3) || (op == CategoryOp::Del && immediate))
            ok = s.drop(parent, -1, error) && s.setPending(parent, false, error);
        else if (op == CategoryOp::Verify && pending)
            ok = s.promote(parent, error);
        else if (op == CategoryOp::Undo)
            ok = s.drop(parent, 1, error) && s.setPending(parent, false, error);
        if (!ok)
            return false;
    }
    return true;
}

namespace {

// A schedule's rows as the dialogs read them, one typed rowset whatever it
// holds: the record's number (parentExpression), the row's columns and
// l_xgbz (xgbzExpression); select binds first, then where. With
// verifiedAsPending the verified rows are given once more as the pending
// version's (a record pending an edit that left its schedule alone).
int answerSchedule(StoreContext &ctx, const ScheduleDef &def, const QString &parentExpression,
                   const QString &xgbzExpression, const QString &where, const QVariantList &bound, QString &result,
                   QString &error, bool verifiedAsPending = false)
{
    // fields and cols grow in step, because answerRows is given only the query and the field list:
    // the n-th field describes the n-th selected expression.
    QVector<FieldDef> fields{intField(QString::fromLatin1(def.parentColumn))};
    QStringList cols{parentExpression};
    QStringList order{QStringLiteral("l_version")};
    for (const CategoryColumn &c : def.columns) {
        fields << answerField(c.field, c.fieldType, c.size, c.scale);
        cols << QString::fromLatin1(c.column);
        if (c.key)
            order << QString::fromLatin1(c.column);
    }
    fields << intField(QStringLiteral("l_xgbz"));
    cols << xgbzExpression;
    QString source = QLatin1String(def.table);
    // The union repeats each version 0 row as version 1: verified rows A and B come back as A0,
    // B0, A1, B1. Ask for it only when the record has no pending schedule of its own, or its rows
    // would be mixed with the verified ones.
    if (verifiedAsPending) {
        QStringList own{QString::fromLatin1(def.parentColumn)};
        for (const CategoryColumn &c : def.columns)
            own << QString::fromLatin1(c.column);
        const QString names = own.join(QStringLiteral(", "));
        // def.table and the columns are the declaration's own names.
        source = QStringLiteral("(SELECT %1, l_version FROM %2 UNION ALL SELECT %1, 1 FROM %2 WHERE l_version = 0) s")
                     .arg(names, QLatin1String(def.table));
    }
    QSqlQuery q(ctx.db);
    if (!ctx.exec(q, QStringLiteral("SELECT %1 FROM %2 WHERE %3 ORDER BY %4")
                         .arg(cols.join(QStringLiteral(", ")), source, where, order.join(QStringLiteral(", "))),
                  bound, &error))
        return -1;
    result = answerRows(q, fields);
    return 0;
}

} // namespace

int Engine::scheduleList(const ScheduleDef &def, const ParamDoc &p, QString &result, QString &error)
{
    int parent = 0;
    if (!requestInt(p, QString::fromLatin1(def.parentAttribute), parent, error))
        return -1;
    Record r;
    if (!readRecord({parent}, false, r, error))
        return -1;
    // A number reserved for a record not added yet has an empty schedule,
    // and so has a record of a book the user may not see: its number tells
    // nothing of its book.
    if (r.exists()) {
        bool readable = false;
        if (!isReadable(valueOf(m_def.bookColumn, {parent}, r.current()->values), readable, error))
            return -1;
        if (!readable)
            return answerSchedule(m_ctx, def, QString::fromLatin1(def.parentColumn), QStringLiteral("l_version"),
                                  QStringLiteral("1 = 0"), {}, result, error);
    }
    // The pending version of a record always has its rows (l_xgbz 1): its
    // own when its change wrote a schedule (none when it emptied it), else
    // the verified rows it keeps. A dialog comparing the versions then never
    // mistakes an emptied schedule for an unchanged one.
    bool ownPending = false;
    if (r.pending && r.pending->xgbz == 2) {
        Schedule s(m_ctx, def);
        if (!s.hasPending(parent, ownPending, error))
            return -1;
    }
    return answerSchedule(m_ctx, def, QString::fromLatin1(def.parentColumn), QStringLiteral("l_version"),
                          QString::fromLatin1(def.parentColumn) + QStringLiteral(" = ?"), {parent}, result, error,
                          r.pending && r.pending->xgbz == 2 && !ownPending);
}

int Engine::scheduleCopy(const ScheduleDef &def, const ParamDoc &p, QString &result, QString &error)
{
    int parent = 0, from = 0;
    if (!requestInt(p, QString::fromLatin1(def.parentAttribute), parent, error)
        || !requestInt(p, QStringLiteral("copyfrom"), from, error))
        return -1;
    Record r;
    if (!readRecord({from}, false, r, error))
        return -1;
    // A record of a book the user may not see is answered as an unknown one.
    bool readable = false;
    if (r.exists() && !isReadable(valueOf(m_def.bookColumn, {from}, r.current()->values), readable, error))
        return -1;
    if (!r.exists() || !readable) {
        error = recordText({from}) + QStringLiteral("不存在");
        return -1;
    }
    // The copy's rows are saved under its own number once it is added.
    if (!checkReservedNumber(m_ctx, parent, error))
        return -1;
    Schedule s(m_ctx, def);
    bool pending = false;
    if (!s.hasPending(from, pending, error))
        return -1;
    return answerSchedule(m_ctx, def, QStringLiteral("CAST(? AS INTEGER)"), QStringLiteral("CAST(NULL AS INTEGER)"),
                          QString::fromLatin1(def.parentColumn) + QStringLiteral(" = ? AND l_version = ?"),
                          {parent, from, pending ? 1 : 0}, result, error);
}

int Engine::scheduleUpdate(const ScheduleDef &def, const ParamDoc &p, QString &result, QString &error)
{
    int parent = 0;
    if (!requestInt(p, QString::fromLatin1(def.parentAttribute), parent, error))
        return -1;
    QString parseError;
    const RecordsetPtr rs = recordsetFromXml(p.rawText(), &parseError);
    if (!rs) {
        storeLog(QStringLiteral("读取记录集"), parseError);
        error = QStringLiteral("参数文档不是有效的记录集：%1").arg(rowsetFailureText(parseError));
        return -1;
    }
    StoreTransaction tx(m_ctx);
    bool workflow = false;
    if (!tx.begin(&error) || !workflowOn(workflow, error))
        return -1;
    const QVariantList key{parent};
    Record r;
    if (!readRecord(key, true, r, error))
        return -1;
    if (!r.exists()) {
        error = recordText(key) + QStringLiteral("不存在");
        return -1;
    }
    if (!checkBook(valueOf(m_def.bookColumn, key, r.current()->values), 1, QStringLiteral("修改"), error))
        return -1;
    const QString owner = namedRecordText(key);
    if (r.pending && r.pending->xgbz == 3) {
        error = owner + QStringLiteral("已提交删除，不能修改");
        return -1;
    }
    // The rate window's document names the record as the debt's view showed it.
    if (!stampHolds(p, key, error))
        return -1;
    // The schedule goes with the record's pending change. Without one it is
    // a change of its own: written at once with the workflow off; with it
    // on, it makes the record pending (pendsRecord) or is refused.
    const bool pendsRecord = !r.pending && workflow;
    if (pendsRecord && !def.pendsRecord) {
        error = owner + QStringLiteral("没有待复核的修改，不能单独修改") + QString::fromUtf8(def.recordName);
        return -1;
    }
    const int version = r.pending || pendsRecord ? 1 : 0;
    Schedule s(m_ctx, def);
    Rows rows, before;
    bool pending = false;
    if (!s.parse(rs, writtenRows(p.rawText()), parent, owner, rows, error) || !s.hasPending(parent, pending, error)
        || !s.read(parent, pending ? 1 : 0, before, error))
        return -1;
    result = QStringLiteral("0");
    if (s.same(rows, before))
        return 0;
    if (pendsRecord) {
        const QVariantList &values = r.verified->values;
        if (!apply(CategoryOp::Edit, true, key, values, r, error)
            || !audit(auditKey(key), rowsJson(r), rowsJson(written(CategoryOp::Edit, true, values, r)), error))
            return -1;
    } else if (version == 1) {
        // Whoever changed the pending schedule made the pending change (he
        // is its maker now), as did whoever made it before him.
        QSqlQuery q(m_ctx.db);
        QVariantList bound{QString::number(m_ctx.userId)};
        bound << bindKey(key);
        if (!m_ctx.exec(q, QStringLiteral("UPDATE %1 SET vc_maker = ? WHERE %2 AND l_version = 1").arg(table(), keyWhere()),
                        bound, &error))
            return -1;
    }
    if ((version == 1 && !noteAuthor(key, error)) || !s.write(parent, version, rows, error)
        || (version == 1 && !s.setPending(parent, true, error))
        || !audit(QString::fromLatin1(def.parentAttribute) + QLatin1Char('=') + QString::number(parent), s.json(before),
                  s.json(rows), error)
        || !tx.commit(&error))
        return -1;
    return 0;
}
