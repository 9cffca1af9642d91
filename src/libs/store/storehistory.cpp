// Wssgq_History: a record's changes from the audit trail, newest first,
// each with what it changed and who verified or undid it.

#include "storedesk.h"
#include "storedesk_p.h"

#include "storevalues.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <optional>

namespace {

// One audit row of the record: its own (writer, the category that wrote
// it) or one of its schedule's (schedule, an index of its schedules).
struct AuditRow
{
    qint64 id = 0;
    QString time;
    int user = 0;
    QString method;
    const CategoryDef *writer = nullptr;
    int schedule = -1;
    QString before, after;
};

struct Versions
{
    // The row with l_version 1 goes to pending and any other row to verified; with neither set,
    // the audit text held no row for that side.
    std::optional<ColumnValues> verified, pending;
};

QVariant jsonValue(const QJsonValue &v)
{
    // Values become text whatever their JSON type, so 3 and "3" compare equal, while null and
    // absent both become an invalid QVariant.
    return v.isNull() || v.isUndefined() ? QVariant() : QVariant(v.isString() ? v.toString() : v.toVariant().toString());
}

// The record's rows as Engine::rowsJson wrote them, by stored column.
Versions recordRows(StoreContext &ctx, const CategoryDef &writer, const QString &json)
{
    const Engine e(ctx, writer);
    Versions out;
    // An empty or unreadable text parses to an empty array, which leaves both versions unset
    // instead of failing.
    for (const QJsonValue &item : QJsonDocument::fromJson(json.toUtf8()).array()) {
        const QJsonObject o = item.toObject();
        ColumnValues row;
        // The JSON names a value by its attribute where the column has one, but the result is
        // keyed by column, so bookOf can ask the rows of different writers for the same column.
        for (const CategoryColumn *c : e.valueColumns())
            row.insert(QString::fromLatin1(c->column),
                       jsonValue(o.value(QString::fromLatin1(c->attribute ? c->attribute : c->column))));
        for (const char *state : {"l_xgbz", "vc_maker", "vc_fhr"})
            row.insert(QString::fromLatin1(state), jsonValue(o.value(QString::fromLatin1(state))));
        (o.value(QStringLiteral("l_version")).toInt() == 1 ? out.pending : out.verified) = row;
    }
    return out;
}

ScheduleRows scheduleRows(const ScheduleDef &s, const QString &json)
{
    ScheduleRows rows;
    for (const QJsonValue &item : QJsonDocument::fromJson(json.toUtf8()).array()) {
        const QJsonObject o = item.toObject();
        ColumnValues row;
        for (const CategoryColumn &c : s.columns)
            row.insert(QString::fromLatin1(c.column), jsonValue(o.value(QString::fromLatin1(c.column))));
        rows.insert(scheduleKeyText(s, row), row);
    }
    return rows;
}

// One row of the answer.
struct Entry
{
    QString time; // as the audit holds it
    int user = 0;
    const char *action = "";
    QStringList changes;
    int verifier = 0;
    QString verifyTime;
    bool change = false; // an add, edit or delete
    bool open = false;   // a part of a pending change not verified or undone yet
};

bool endsWith(const QString &method, const char *suffix)
{
    return method.endsWith(QLatin1Char('_') + QLatin1String(suffix), Qt::CaseInsensitive);
}

// Whether the row that ended a pending change verified it (else undid it):
// by the method that wrote it, else by what it left.
bool verifies(const AuditRow &row, const Versions &before, const Versions &after)
{
    if (endsWith(row.method, "Verify"))
        return true;
    if (endsWith(row.method, "Undo"))
        return false;
    // before.pending must be set here, which recordRow ensures by calling this only from its
    // before.pending branch. A pending add (1) was verified if a verified row is left, a pending
    // delete (3) if none is left, and an edit if the verified row changed: with 5 verified and 6
    // pending, 6 verified afterwards is a verification, while 5 still there is an undo.
    switch (before.pending->value(QStringLiteral("l_xgbz")).toInt()) {
    case 1: return after.verified.has_value();
    case 3: return !after.verified;
    default: return after.verified != before.verified;
    }
}

// A schedule written within seconds of the record's add or edit by the
// same user is the same save of the dialog: one change.
bool sameSave(const Entry &last, const AuditRow &row, bool pendingNow)
{
    const auto at = [](const QString &t) { return QDateTime::fromString(t.left(19), QStringLiteral("yyyy-MM-dd hh:mm:ss")); };
    // Entry and schedule must agree on being pending, and a verify or undo entry is ruled out by
    // its change flag. The limit is inclusive: a save at 10:00:02 takes a schedule at 10:00:07 but
    // not one at 10:00:08.
    return last.change && last.user == row.user && last.open == pendingNow && qstrcmp(last.action, "删除") != 0
        && qAbs(at(last.time).secsTo(at(row.time))) <= 5;
}

class History
{
public:
    History(StoreContext &ctx, const CategoryDef &def) : m_ctx(ctx), m_def(def), m_engine(ctx, def), m_texts(ctx)
    {
        for (const CategoryColumn *c : m_engine.valueColumns())
            if (isShownValue(*c))
                m_shown << c;
    }

    // The request's key, its parts left out at their defaults.
    bool readKey(const ParamDoc &p, QVariantList &key, QString &error) const;
    bool readAudit(const QVariantList &key, QVector<AuditRow> &rows, QString &error);
    // The record's book: its key's, its stored row's, or, for a record
    // deleted since, its last audit row's.
    bool bookOf(const QVariantList &key, const QVector<AuditRow> &rows, QVariant &book, QString &error);
    QVector<Entry> entries(const QVector<AuditRow> &rows);

private:
    void recordRow(const AuditRow &row, QVector<Entry> &out, QVector<int> &open, bool &pendingNow);

    StoreContext &m_ctx;
    const CategoryDef &m_def;
    Engine m_engine;
    ValueTexts m_texts;
    QVector<const CategoryColumn *> m_shown;
};

bool History::readKey(const ParamDoc &p, QVariantList &key, QString &error) const
{
    KeyRequest kr;
    if (!m_engine.readKeyRequest(CategoryOp::View, p, kr, error))
        return false;
    // Parts the request gave are already right in kr.parts; the loop fills in the others, so that
    // key is complete before readAudit forms audit keys from it.
    key = kr.parts;
    const QVector<const CategoryColumn *> &keys = m_engine.keyColumns();
    for (int i = 0; i < keys.size(); ++i) {
        if (kr.given.value(i))
            continue;
        const QString attribute = QString::fromLatin1(keys[i]->attribute ? keys[i]->attribute : keys[i]->column);
        if (!keys[i]->defaultValue) {
            error = QStringLiteral("缺少参数%1").arg(attribute);
            return false;
        }
        if (!parseColumnValue(*keys[i], attribute, QString::fromUtf8(keys[i]->defaultValue), key[i], error))
            return false;
    }
    return true;
}

bool History::readAudit(const QVariantList &key, QVector<AuditRow> &rows, QString &error)
{
    const QVector<const CategoryColumn *> &keys = m_engine.keyColumns();
    const auto keyValue = [&](const char *column) -> std::optional<QVariant> {
        for (int i = 0; i < keys.size(); ++i)
            if (qstricmp(keys[i]->column, column) == 0)
                return key[i];
        return std::nullopt;
    };
    const auto read = [&](const QString &category, const QString &auditKey, const CategoryDef *writer, int schedule) {
        QSqlQuery q(m_ctx.db);
        if (!m_ctx.exec(q, QStringLiteral("SELECT l_id, vc_time, l_user, vc_method, vc_before, vc_after FROM t_audit"
                                          " WHERE vc_category = ? AND vc_key = ?"),
                        {category, auditKey}, &error))
            return false;
        while (q.next())
            rows.append({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toInt(), q.value(3).toString(), writer,
                         schedule, q.value(4).toString(), q.value(5).toString()});
        return true;
    };
    for (const AuditName &n : auditNames(m_ctx, m_def)) {
        // A writer whose fixed value the record's key contradicts never wrote it.
        bool possible = true;
        // Only a fixed column that is also in the key can rule a writer out: fixed 2 against a key
        // value of 1 skips it, while a column outside the key changes nothing. Both sides are
        // compared as text.
        for (auto it = n.fixed.constBegin(); it != n.fixed.constEnd(); ++it)
            if (const std::optional<QVariant> v = keyValue(it.key().toLatin1().constData()))
                possible = possible && v->toString() == QString::number(it.value());
        if (!possible)
            continue;
        QVariantList writerKey;
        for (const CategoryColumn *k : n.keys)
            writerKey << keyValue(k->column).value_or(QVariant());
        // The writer's own engine forms the audit key, because the trail is searched under that
        // writer's prefix and key columns, not this category's.
        if (!read(QString::fromLatin1(n.writer->methodPrefix), Engine(m_ctx, *n.writer).auditKey(writerKey), n.writer, -1))
            return false;
    }
    // Schedule rows lie under this category's prefix, with a key made of the schedule's
    // parentAttribute and the first key part: a first part of 12 gives a key ending in =12.
    for (int s = 0; s < m_def.schedules.size(); ++s)
        if (!read(QString::fromLatin1(m_def.methodPrefix),
                  QString::fromLatin1(m_def.schedules[s].parentAttribute) + QLatin1Char('=') + key.value(0).toString(), nullptr,
                  s))
            return false;
    // entries carries pending state from row to row, so it needs the oldest row first. The reads
    // ask for no order, and rows of several writers and schedules have to be interleaved by id.
    std::sort(rows.begin(), rows.end(), [](const AuditRow &a, const AuditRow &b) { return a.id < b.id; });
    return true;
}

bool History::bookOf(const QVariantList &key, const QVector<AuditRow> &rows, QVariant &book, QString &error)
{
    const QString column = QString::fromLatin1(m_def.bookColumn);
    Record r;
    if (!m_engine.readRecord(key, false, r, error))
        return false;
    book = m_engine.valueOf(m_def.bookColumn, key, r.exists() ? r.current()->values : QVariantList());
    // Goes from the newest row back and ends at the first book found. Schedule rows have no writer
    // to read them by and are skipped.
    for (auto it = rows.crbegin(); !book.isValid() && it != rows.crend(); ++it) {
        if (!it->writer)
            continue;
        // The after side is tried first; a row that removed the record has its values only on the
        // before side.
        for (const QString &json : {it->after, it->before}) {
            const Versions v = recordRows(m_ctx, *it->writer, json);
            if (const std::optional<ColumnValues> &row = v.pending ? v.pending : v.verified; row && !book.isValid())
                book = row->value(column);
        }
    }
    return true;
}

void History::recordRow(const AuditRow &row, QVector<Entry> &out, QVector<int> &open, bool &pendingNow)
{
    const Versions before = recordRows(m_ctx, *row.writer, row.before);
    const Versions after = recordRows(m_ctx, *row.writer, row.after);
    Entry e;
    e.time = row.time;
    e.user = row.user;
    const auto of = [](const std::optional<ColumnValues> &v) { return v ? &*v : nullptr; };
    // Tested first because an edit of an already pending change has a pending row on both sides
    // and must count as an edit, not as the end of the change.
    if (after.pending) {
        e.change = e.open = true;
        switch (after.pending->value(QStringLiteral("l_xgbz")).toInt()) {
        case 1:
            e.action = "新增";
            e.changes = fieldChanges(m_texts, m_shown, nullptr, of(after.pending));
            break;
        case 3:
            e.action = "删除";
            e.changes = fieldChanges(m_texts, m_shown, of(before.verified), nullptr);
            break;
        default:
            e.action = "修改";
            // A second edit of a pending change is compared with the first, so each entry shows
            // its own step: 5 verified, then 6, then 7 gives 5 to 6 and 6 to 7.
            e.changes = fieldChanges(m_texts, m_shown, before.pending ? of(before.pending) : of(before.verified),
                                     of(after.pending));
        }
        // The entry is appended at the end of the method, so the current size is the index it will
        // get: with two entries in out, that is 2.
        open << int(out.size());
        pendingNow = true;
    } else if (before.pending) {
        e.action = verifies(row, before, after) ? "复核" : "撤销";
        // One verify or undo closes the add or edit, its later edits and the schedule entries
        // opened meanwhile, so all of them get the same user and time.
        for (int i : open) {
            out[i].verifier = row.user;
            out[i].verifyTime = row.time;
            out[i].open = false;
        }
        open.clear();
        pendingNow = false;
    } else {
        // Written at once, the workflow off: never pending.
        e.change = true;
        e.action = !before.verified ? "新增" : after.verified ? "修改" : "删除";
        e.changes = fieldChanges(m_texts, m_shown, of(before.verified), of(after.verified));
    }
    // The verify or undo is an entry of its own too, with change left false so that sameSave
    // attaches no schedule to it.
    out << e;
}

QVector<Entry> History::entries(const QVector<AuditRow> &rows)
{
    QVector<Entry> out;
    QVector<int> open;
    bool pendingNow = false;
    for (const AuditRow &row : rows) {
        if (row.writer) {
            recordRow(row, out, open, pendingNow);
            continue;
        }
        const ScheduleDef &s = m_def.schedules[row.schedule];
        const QStringList lines =
            scheduleChanges(m_texts, s, scheduleRows(s, row.before), scheduleRows(s, row.after));
        // Only the last entry is looked at, so a schedule joins its save when its audit row
        // follows directly; a second schedule can join the same entry, as the merge leaves it
        // last.
        if (!out.isEmpty() && sameSave(out.last(), row, pendingNow)) {
            out.last().changes << lines;
            continue;
        }
        Entry e;
        e.time = row.time;
        e.user = row.user;
        e.action = "修改";
        e.changes = lines;
        e.change = true;
        e.open = pendingNow;
        if (pendingNow)
            open << int(out.size());
        out << e;
    }
    return out;
}

const QVector<FieldDef> &historyFields()
{
    static const QVector<FieldDef> fields{
        textField(QStringLiteral("vc_time"), 19),     intField(QStringLiteral("l_user")),
        textField(QStringLiteral("vc_user"), 100),    textField(QStringLiteral("vc_action"), 4),
        textField(QStringLiteral("vc_changes"), 0),   textField(QStringLiteral("vc_verifier"), 100),
        textField(QStringLiteral("vc_verify_time"), 19)};
    return fields;
}

} // namespace

int recordHistory(StoreContext &ctx, const ParamDoc &p, QString &result, QString &error)
{
    int ywlb = 0;
    if (!requestInt(p, QStringLiteral("ywlb"), ywlb, error))
        return -1;
    QVector<QVariantList> answer;
    // One code may stand for several categories (an instrument and its
    // contracts): the one whose record the key names answers. An unknown
    // category, or a record of a book the user may not see, has no history.
    for (const CategoryDef *def : deskCategories(ctx)) {
        if (!categoryCodes(*def).contains(ywlb))
            continue;
        History history(ctx, *def);
        QVariantList key;
        QVector<AuditRow> rows;
        QVariant book;
        if (!history.readKey(p, key, error) || !history.readAudit(key, rows, error))
            return -1;
        // Without audit rows the key names no known record of this category, so the next category
        // with the same code is tried.
        if (rows.isEmpty())
            continue;
        if (!history.bookOf(key, rows, book, error))
            return -1;
        bool readable = false;
        // An invalid book skips the check and leaves readable false, so a record whose book is
        // unknown is not shown.
        if (book.isValid() && !Engine(ctx, *def).isReadable(book, readable, error))
            return -1;
        if (!readable)
            break;
        QHash<int, QString> users;
        if (!userNames(ctx, users, error))
            return -1;
        const QVector<Entry> entries = history.entries(rows);
        // Entries were built oldest first and are given out from the back. A user without a name
        // is shown by number, and a verifier of 0 as empty text.
        for (auto e = entries.crbegin(); e != entries.crend(); ++e)
            answer << QVariantList{shownTime(e->time),
                                   e->user,
                                   users.value(e->user, QString::number(e->user)),
                                   QString::fromUtf8(e->action),
                                   e->changes.join(QLatin1Char('\n')),
                                   e->verifier ? users.value(e->verifier, QString::number(e->verifier)) : QString(),
                                   shownTime(e->verifyTime)};
        break;
    }
    result = answerValues(answer, historyFields());
    return 0;
}
