#pragma once

// The engine's inside: the class each engine file defines a part of, and
// what the parts share. storeengine.cpp dispatches a method to it,
// storerecords.cpp finds, names and numbers records, storechecks.cpp holds
// what a change is checked against, storechange.cpp writes and audits a
// change, storelists.cpp answers lists and views, storeschedules.cpp keeps a
// record's schedules and storetablecheck.cpp holds declarations against
// their tables.

#include "sqlrecordset.h"
#include "storeengine.h"

#include <QVariantList>

#include <optional>

struct StoredRow
{
    QVariantList values; // in the order of Engine::valueColumns()
    int xgbz = 0;
    QString maker;
    QString fhr;
};

struct Record
{
    std::optional<StoredRow> verified; // l_version 0
    std::optional<StoredRow> pending;  // l_version 1
    bool exists() const { return verified || pending; }
    const StoredRow *current() const { return pending ? &*pending : verified ? &*verified : nullptr; }
};

// The key parts a request gives; a part not given matches any value.
struct KeyRequest
{
    QVariantList parts; // in key order
    QVector<bool> given;
    bool complete() const { return !given.contains(false); }
};

// What an operation is to the methods and messages (storeengine.cpp).
struct OpInfo
{
    CategoryOp op;
    const char *suffix; // of the standard method name
    int right;          // the bit of the user's mask it needs
    const char *verb;   // in messages
};
const OpInfo &opInfo(CategoryOp op);

inline QString lit(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// A column the table holds (not a derived answer field).
inline bool isStored(const CategoryColumn &c)
{
    return c.column && !c.expression;
}

class Engine
{
public:
    // method: the method the request named, for the audit trail.
    Engine(StoreContext &ctx, const CategoryDef &def, const QString &method = QString());

    // Lists and views (storelists.cpp).
    int list(const ParamDoc &p, QString &result, QString &error);
    int view(const ParamDoc &p, QString &result, QString &error);
    int childCount(const ParamDoc &p, QString &result, QString &error);
    int codeList(const ParamDoc &p, QString &result, QString &error);
    // A change: add, edit, delete, verify, undo (storechange.cpp).
    int change(CategoryOp op, const ParamDoc &p, QString &result, QString &error);
    // Schedules (storeschedules.cpp).
    int scheduleList(const ScheduleDef &s, const ParamDoc &p, QString &result, QString &error);
    int scheduleUpdate(const ScheduleDef &s, const ParamDoc &p, QString &result, QString &error);
    int scheduleCopy(const ScheduleDef &s, const ParamDoc &p, QString &result, QString &error);

    // Records and keys (storerecords.cpp).

    // For a method several categories serve: the records of this category
    // the request names (all), and those the operation applies to.
    bool count(CategoryOp op, const ParamDoc &p, int &all, int &applicable, QString &error);
    QString ambiguousText(const KeyRequest &kr) const;
    bool readKeyRequest(CategoryOp op, const ParamDoc &p, KeyRequest &kr, QString &error) const;

    const CategoryDef &def() const { return m_def; }
    const QVector<const CategoryColumn *> &keyColumns() const { return m_keys; }
    const QVector<const CategoryColumn *> &valueColumns() const { return m_values; }

    // A record by its full key; with lock, its rows are locked first (a
    // no-op UPDATE), so a concurrent change of the same record waits and then
    // reads this one's result; on SQLite the transaction holds the write lock.
    bool readRecord(const QVariantList &key, bool lock, Record &record, QString &error);
    // "账套1000、股权代码GQ0001、日期2019-12-27的行情", "编号5的股权信息".
    QString recordText(const QVariantList &key) const;
    // A numbered record as a refusal names it: by its code (codeColumn)
    // where it has one, else as recordText.
    QString namedRecordText(const QVariantList &key) const;
    // The stamp of everything stored of a record, as its view answers it (vc_xgxh).
    bool recordStamp(const QVariantList &key, QString &stamp, QString &error) const;
    // The record in the audit trail: the key as this category writes it ("bh=5").
    QString auditKey(const QVariantList &key) const;
    // The record as every category reading its table names it: its table's
    // key and fixed columns by name, whichever category wrote it.
    QString authorKey(const QVariantList &key) const;
    QString recordText(const KeyRequest &kr) const;
    // A column's value in a record (a key part or a stored value), invalid when the category has no such column.
    QVariant valueOf(const char *column, const QVariantList &key, const QVariantList &values) const;

    // SQL pieces: the key (and fixed values) as a condition, and the
    // condition keeping one row a record (its pending version when it has one).
    QString keyWhere(const QString &prefix = QString()) const;
    QVariantList bindKey(const QVariantList &key) const;
    QString fixedWhere(const QString &prefix, QVariantList &bound) const;
    QString oneRowPerRecord() const;
    QString table() const { return QString::fromLatin1(m_def.table); }

    // Checks (storechecks.cpp).

    // false (with the refusal) when an edit or a verify names a state of
    // the record (xgbz), or one of them or an undo a stamp of it (xgxh),
    // that it no longer has.
    bool stillAsShown(CategoryOp op, bool workflow, const ParamDoc &p, const QVariantList &key, const Record &record,
                      QString &error) const;
    // false (with the refusal) when the request names a stamp (xgxh) the record no longer has.
    bool stampHolds(const ParamDoc &p, const QVariantList &key, QString &error) const;
    bool workflowOn(bool &on, QString &error);
    // The user's mask on a book: 1 add/edit/undo, 2 delete, 4 verify.
    bool checkBook(const QVariant &book, int right, const QString &what, QString &error);
    // Reading needs no right bit, only a rights row (a view-only user's mask 0).
    bool checkReadable(const QVariant &book, QString &error);
    bool isReadable(const QVariant &book, bool &readable, QString &error);

    // The audit trail (storechange.cpp).
    bool audit(const QString &auditKey, const QString &before, const QString &after, QString &error);

    // The authors of a record's pending change: every user who wrote part of
    // it (its edits, its schedules), none of whom may verify it (storechange.cpp).
    bool noteAuthor(const QVariantList &key, QString &error);
    bool clearAuthors(const QVariantList &key, QString &error);
    bool isAuthor(const QVariantList &key, bool &author, QString &error) const;

private:
    // Records and keys (storerecords.cpp).
    struct Found
    {
        QVariantList key;
        Record record;
    };
    bool lookup(CategoryOp op, const KeyRequest &kr, bool lock, QVector<Found> &candidates, QVector<int> &applicable,
                bool &lockedSeen, QString &error);
    bool resolve(CategoryOp op, const KeyRequest &kr, bool lock, QVariantList &key, Record &record, QString &error);
    bool isLocked(const QVariantList &key, const Record &r) const;
    // The book a request names as a key part; invalid when the book is a value.
    QVariant givenBook(const KeyRequest &kr) const;
    bool allocateNumber(const ParamDoc &p, QVariant &number, QString &error);

    // Checks (storechecks.cpp).
    bool takeFromParent(CategoryOp op, const QVariantList &key, QVariantList &values, QString &error);
    // An edit's change of a column fixed after the add, or fixed while the record has children.
    bool checkFixedColumns(const QVariantList &key, const QVariantList &values, const StoredRow &current,
                           QString &error);
    // The book a value (not a key part) names: the right on it, and on an edit's stored one.
    bool checkValueBook(CategoryOp op, const QVariantList &key, const QVariantList &values, const StoredRow *current,
                        QString &error);
    // A delete, verify or undo that names a parent (glbh) other than the record's own.
    bool checkNamedParent(CategoryOp op, const ParamDoc &p, const QVariantList &key, const Record &record,
                          QString &error);
    bool refuseMoved(const QVariantList &key, QString &error) const;
    // An edit that changes nothing (unless it edits a pending delete).
    bool checkChanges(CategoryOp op, const QVariantList &values, const Record &before, QString &error) const;
    // The declared checks of an added or edited record's values, then the category's own.
    bool checkRecord(const QVariantList &key, const QVariantList &values, QString &error);
    bool checkReferences(const QVariantList &key, const QVariantList &values, QString &error);
    bool checkInstrument(const QVariantList &key, const QVariantList &values, QString &error);
    bool checkNotReferenced(const QVariantList &key, QString &error);
    bool checkOwn(const QVariantList &key, const QVariantList &values, QString &error);
    bool countChildren(const QVariantList &key, int &children, QString &error);
    bool checkKnown(const QVariantList &key, const QVariantList &values, QString &error);
    bool checkUnique(const QVariantList &key, const QVariantList &values, QString &error);
    // Whether the store's parameter of fund 0 holds a value ("FBZQGQDMQFHY=0").
    bool paramHolds(const char *condition, bool &holds, QString &error) const;

    // Lists and views (storelists.cpp).
    bool checkBookOfFound(const KeyRequest &kr, const QVariantList &key, const Record &r, QString &error);
    // mapped: fields computed by instrument are left NULL (mapByInstrument gives them).
    QString selectAnswer(QVector<FieldDef> &fields, bool mapped = false) const;
    bool mapByInstrument(const QStringList &pairsWhere, QVariantList pairsBound, QVector<MappedField> &mapped,
                         QString &error);

    // A change and its audit (storechange.cpp).
    struct Writes;
    // The record a change applies to: a new key for an add (its number
    // assigned), else the one the request names, locked.
    bool locate(CategoryOp op, const ParamDoc &p, const KeyRequest &kr, QVariantList &key, Record &before,
                QString &error);
    // The values an add or edit stores (the request's, the parent's), else
    // those of the record as it is.
    bool changedValues(CategoryOp op, const ParamDoc &p, const QVariantList &key, const Record &before,
                       QVariantList &values, QString &error);
    bool readValues(CategoryOp op, const ParamDoc &p, const StoredRow *current, QVariantList &values, QString &error) const;
    // otherCount: what the record is when another number of rows is touched
    // ("已存在"); by default it changed under us.
    bool run(const QString &sql, const QVariantList &values, int expectedRows, const QVariantList &key, QString &error,
             const char *otherCount = nullptr);
    bool apply(CategoryOp op, bool workflow, const QVariantList &key, const QVariantList &values, const Record &before,
               QString &error);
    Record written(CategoryOp op, bool workflow, const QVariantList &values, const Record &before) const;
    QString rowsJson(const Record &r) const;

    // Schedules following a record's verify, undo and delete (storeschedules.cpp).
    bool cascadeSchedules(CategoryOp op, int xgbz, bool immediate, const QVariantList &key, QString &error);

    StoreContext &m_ctx;
    const CategoryDef &m_def;
    QString m_method;
    int m_newNumber = 0; // the number the sequence gave this add (allocateNumber)
    bool m_authorsWithCommit = false; // noteAuthor within a batch keeps its row for the commit
    QVector<const CategoryColumn *> m_keys;   // in key order
    QVector<const CategoryColumn *> m_values; // stored non-key columns, in declaration order
};

// The category of ctx with this method prefix, or nullptr (storeengine.cpp).
const CategoryDef *findCategory(const StoreContext &ctx, const char *methodPrefix);
// The answer field of a declared column (storelists.cpp).
FieldDef answerField(const char *name, int type, int size, int scale);
// A declaration's SQL (a derived field's, a filter's) for the signed-in
// user: {user} his number, a number and never a request's text (storelists.cpp).
QString declaredSql(const char *sql, int userId);
// The verified instruments of table in the books a selection stands for:
// vc_zqjc, vc_zqdm, vc_zqjc; with zqdm not null, only that code (storelists.cpp).
bool instrumentsOf(StoreContext &ctx, const char *table, const QList<int> &codes, const QString &zqdm, QSqlQuery &q,
                   QString &error);
// A record's stamp (Engine::recordStamp) from its rows: each row of the
// table's SELECT * (and of its schedules'), tagged by its table, in any order.
QString stampRow(const QString &tag, const QSqlQuery &q);
QString stampOf(QStringList rows);
// The record number of the shared sequence, recorded as issued to the user
// (used: taken by an add at once) (storerecords.cpp).
bool nextRecordNumber(StoreContext &ctx, bool used, int &number, QString &error);
// A refused add's new number, its savepoint rolled back: within a batch the
// next add takes it again (storerecords.cpp).
void giveBackNumber(StoreContext &ctx, int number);
// Whether number was issued to the context's user and no record took it yet.
bool checkReservedNumber(StoreContext &ctx, int number, QString &error);
