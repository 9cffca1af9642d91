#pragma once

// The store's public face: BusinessStore, the host's business methods and
// their storage, as the host, the transport and the tests use them.

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

struct CategoryDef;

// The host's business methods and their storage: one schema on SQLite (a
// file path) or PostgreSQL (a postgresql://user:pass@host:port/dbname URL).
// Each instance owns its own database connection; an instance is used from
// one thread at a time.
class BusinessStore
{
public:
    // How a SQLite file is opened: as its file and folder allow (read-only
    // when either cannot be written, as on read-only media), or read-only
    // whatever they allow. A read-only store answers every read and refuses
    // every change with "数据库是只读的"; nothing is written to it or beside it.
    enum class Access { AsAllowed, ReadOnly };
    // nullptr and *error (Chinese, naming the store without its password)
    // when the store cannot be opened. Opening writes nothing to a file
    // without the store's schema (another program's database), so it can
    // be refused as no store untouched; migrate() makes the schema.
    static std::unique_ptr<BusinessStore> open(const QString &location, QString *error, Access access = Access::AsAllowed);
    // The file where every store of the process appends the database's and
    // the parsers' own texts behind its refusals, one line each (the
    // answers say them in the system's words); empty: none is kept.
    static void setLogFile(const QString &path);
    // Whether location names a PostgreSQL database (else a SQLite file).
    static bool isPostgresLocation(const QString &location);
    ~BusinessStore();
    BusinessStore(const BusinessStore &) = delete;
    BusinessStore &operator=(const BusinessStore &) = delete;

    // Applies the numbered schema migrations not applied yet, each in its own
    // transaction; running it again changes nothing.
    bool migrate(QString *error);
    // Writes the demo users, books, rights, dictionaries, parameters,
    // instruments and quotes, the quotes on the anchor day (today when not
    // given); rows already present are left as they are.
    bool writeDemoData(QString *error, const QDate &anchor = QDate());
    // The schema version applied (0 for an empty store, -1 on error).
    int schemaVersion() const;
    bool isPostgres() const;
    // The store's name for messages: the file path, or the URL without password.
    QString displayName() const;

    // How long a change waits for a record another connection is changing
    // before it is refused with "数据正被其他用户修改，请稍后重试" (10 s
    // unless set).
    bool setLockTimeout(int milliseconds, QString *error);

    // Serves a category besides the production ones (a test's own); the
    // declaration is not owned and must outlive the store.
    void addCategory(const CategoryDef *def);
    // Where a served category's declaration does not match its table; empty
    // when every declaration holds.
    QStringList declarationProblems() const;

    // Administration, not business methods: set one system parameter or one
    // item of a stored dictionary (insert or replace).
    bool setSysParam(int fundId, const QString &name, const QString &value, QString *error);
    bool setDictionaryItem(const QString &dictionary, const QString &code, const QString &name, QString *error);

    // The audit trail of the maker/checker changes, oldest first; category
    // is a category code ("1106") or method prefix ("Gqhq"), empty for all.
    struct AuditEntry
    {
        QString time;
        int userId = 0;
        QString method;
        int ywlb = 0;
        QString key;
        QString before; // the record's rows as a JSON array, "[]" when absent
        QString after;
    };
    bool auditTrail(const QString &category, QList<AuditEntry> &entries, QString *error) const;
    // The same trail handed to each entry by entry as it is read, never held
    // whole; each returning false stops it there (and the answer is true).
    bool auditTrail(const QString &category, const std::function<bool(const AuditEntry &)> &each, QString *error) const;

    // Whether userId names a user of the store; *error holds the reason when
    // the answer is no (an unknown user, or the store could not be read).
    bool hasUser(int userId, QString *error) const;

    // One business method as user userId: >= 0 success with result (an XML
    // recordset or a value); < 0 failure with error (may be empty).
    int call(int userId, const QString &method, const QString &params, QString &result, QString &error);
    // The same call with its answer handed to sink as UTF-8 bytes: a list's
    // piece by piece while its rows are read (never held whole), any other
    // answer whole at the end; the bytes are those of result's toUtf8().
    // Once a piece went out, a lost connection no longer repeats the call,
    // and a failure after it leaves what went out as no answer.
    using AnswerSink = std::function<bool(const char *utf8, qsizetype n)>;
    int call(int userId, const QString &method, const QString &params, const AnswerSink &sink, QString &error);

    // A batch of calls (an import): until endBatch the calls share one
    // write transaction, each call a savepoint of its own, so a refused call
    // changes nothing and the others stay. commitBatch makes the calls since
    // the last commit durable (synchronous=FULL as ever); when it fails,
    // none of them is stored and *error says why. endBatch rolls back what
    // was not committed, so a crash or a kill loses at most the calls since
    // the last commit, never a part of one. The workflow switch, the user's
    // rights and the instruments a code is checked against are read once
    // per committed part. On SQLite the write lock is held from the first
    // call to the commit: commit every few tens of milliseconds; the next
    // batch takes it again only after a pause that lets a waiting change in.
    void beginBatch();
    bool commitBatch(QString *error);
    void endBatch();

private:
    int callWith(int userId, const QString &method, const QString &params, QString &result, QString &error,
                 const AnswerSink *sink);
    struct Private;
    explicit BusinessStore(std::unique_ptr<Private> d);
    std::unique_ptr<Private> d;
};
