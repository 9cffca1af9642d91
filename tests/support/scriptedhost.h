#pragma once

#include "scriptedtransport.h"
#include <hostintf/transportscope.h>

#include <QList>
#include <QString>

#include <utility>

// A host over a ScriptedTransport, installed for the fixture's lifetime, with
// the answers every window and dialog asks for: the user's books
// ("Get_UserBooks" and the "用户账套" dictionary), the book groups
// ("Get_Ztz"), the user names ("用户列表"), JCSZ_WSSGQSFFH ("Get_SysParam"),
// the database date, and the currencies and industries (CNY, USD; A04, C13). A test adds its category's answers to transport.
struct ScriptedHost
{
    struct Book
    {
        QString id;
        QString name;
        int grant = 7;
        int kind = -1;  // l_kind of the answer; -1: an older host, no l_kind field
    };
    using Group = std::pair<int, QString>;
    using User = std::pair<int, QString>;

    ScriptedTransport transport;
    TransportScope scope{&transport};

    // Books 1000 "测试账套一" and 2001 "测试", all rights; no groups; users 1
    // and 2; workflow on; 2019-12-27.
    ScriptedHost();

    void setBooks(const QList<Book> &books);
    void setGroups(const QList<Group> &groups);
    void setUsers(const QList<User> &users);
    void setVerifyFlag(const QString &value);     // the text Get_SysParam answers
    void setDatabaseDate(const QString &isoDateTime);

    // The answer texts, for tests that script a transport of their own.
    static QString booksXml(const QList<Book> &books);
};
