#pragma once

// What the store benches share: a demo store in a file, rows filled by the
// sqlite3 command line, and the statements a call runs, caught with
// SQLite's trace (bound values written in) for sqlite3 to run as the peer.

#include <store/businessstore.h>

#include <QProcess>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QStringList>

#include <sqlite3.h>

#include <cstdio>

// A store at db with the schema and the demo data; false, said, when not.
inline bool makeDemoStore(const QString &db)
{
    QString error;
    auto store = BusinessStore::open(db, &error);
    if (!store || !store->migrate(&error) || !store->writeDemoData(&error)) {
        std::printf("store: %s\n", qPrintable(error));
        return false;
    }
    return true;
}

// script run by `sqlite3 -bail` on db; its standard output in out. False,
// said, when sqlite3 fails.
inline bool fillWithSqlite(const QString &db, const QByteArray &script, QByteArray *out = nullptr)
{
    QProcess fill;
    fill.start("sqlite3", {"-bail", db});
    fill.write(script);
    fill.closeWriteChannel();
    fill.waitForFinished(-1);
    const QByteArray printed = fill.readAllStandardOutput().trimmed();
    if (out)
        *out = printed;
    if (fill.exitStatus() == QProcess::NormalExit && fill.exitCode() == 0)
        return true;
    std::printf("fill: %s\n", fill.readAllStandardError().constData());
    return false;
}

// The statements the store's SQLite connections run while a capture is on.
class StatementTrace
{
public:
    // Traces every SQLite connection open now (the store's).
    static void attach()
    {
        for (const QString &name : QSqlDatabase::connectionNames()) {
            const QVariant h = QSqlDatabase::database(name, false).driver()->handle();
            if (qstrcmp(h.typeName(), "sqlite3*") == 0)
                sqlite3_trace_v2(*static_cast<sqlite3 *const *>(h.constData()), SQLITE_TRACE_STMT, traced, nullptr);
        }
    }
    // Starts a capture afresh; stop() ends it.
    static void start()
    {
        statements().clear();
        capturing() = true;
    }
    static void stop() { capturing() = false; }
    static const QStringList &captured() { return statements(); }
    // The captured statements as one script for sqlite3.
    static QByteArray script() { return statements().join(QStringLiteral(";\n")).toUtf8() + ";\n"; }

private:
    static QStringList &statements()
    {
        static QStringList s;
        return s;
    }
    static bool &capturing()
    {
        static bool on = false;
        return on;
    }
    static int traced(unsigned, void *, void *p, void *)
    {
        if (capturing()) {
            char *sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt *>(p));
            statements() << QString::fromUtf8(sql);
            sqlite3_free(sql);
        }
        return 0;
    }
};
