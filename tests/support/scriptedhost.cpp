/*
 * Fills a ScriptedTransport with the answers that windows and dialogs ask for. The constructor
 * sets the defaults through the same setters a test uses, and each setter replaces its earlier
 * answer, so a test can change one at any time. Dictionary answers are bound to exact parameters,
 * while the others answer their method whatever the parameters are.
 */
#include "scriptedhost.h"

#include <hostintf/xmloperator.h>

namespace {

// The transport compares parameters as whole strings, so this text has to equal what the caller
// sends, character for character.
QString dictionaryParams(const char *name)
{
    return FormatParam(QStringLiteral("<Param name=\"%s\"/>"), {QString::fromUtf8(name)});
}

} // namespace

ScriptedHost::ScriptedHost()
{
    setBooks({{QStringLiteral("1000"), QStringLiteral("测试账套一")}, {QStringLiteral("2001"), QStringLiteral("测试")}});
    // An empty list still scripts a recordset without rows; with no answer at all, Get_Ztz would
    // fail with -1.
    setGroups({});
    setUsers({{1, QStringLiteral("制单人")}, {2, QStringLiteral("复核人")}});
    setVerifyFlag(QStringLiteral("1"));
    setDatabaseDate(QStringLiteral("2019-12-27T09:30:00"));
    const QVector<FieldDef> codes{{QStringLiteral("vc_code"), ftVarWChar, 10}, {QStringLiteral("vc_name"), ftVarWChar, 100}};
    transport.answer(QStringLiteral("Get_Hqbzxx"),
                     ScriptedTransport::recordsetXml(codes, {{"CNY", "CNY_人民币"}, {"USD", "USD_美元"}}));
    transport.answer(QStringLiteral("Get_Hqfxfhyxx"),
                     ScriptedTransport::recordsetXml(codes, {{"A04", "A04_渔业"}, {"C13", "C13_农副食品加工业"}}));
}

QString ScriptedHost::booksXml(const QList<Book> &books)
{
    // One book with a kind is enough to add the l_kind column for all; kinds -1 and 1 then give
    // null and 1.
    bool kinds = false;
    for (const Book &b : books)
        kinds = kinds || b.kind >= 0;
    QVector<FieldDef> fields{{QStringLiteral("l_id"), ftInteger},
                             {QStringLiteral("vc_name"), ftVarWChar, 100},
                             {QStringLiteral("l_grant"), ftInteger}};
    if (kinds)
        fields.append({QStringLiteral("l_kind"), ftInteger});
    QVector<QVector<Variant>> rows;
    for (const Book &b : books) {
        // Values follow the order of fields. The id becomes a number here but stays text in the
        // dictionary of setBooks.
        QVector<Variant> row{b.id.toInt(), b.name, b.grant};
        if (kinds)
            row.append(b.kind < 0 ? Variant::null() : Variant(b.kind));
        rows.append(row);
    }
    return ScriptedTransport::recordsetXml(fields, rows);
}

void ScriptedHost::setBooks(const QList<Book> &books)
{
    transport.answer(QStringLiteral("Get_UserBooks"), booksXml(books));
    QVector<QVector<Variant>> rows;
    for (const Book &b : books) {
        // The dictionary lists fewer books than Get_UserBooks: of kinds -1, 0 and 1, the book of
        // kind 0 is left out.
        if (b.kind < 0 || b.kind == 1)
            rows.append({b.id, b.name});
    }
    transport.answerFor(QStringLiteral("Get_Dictionary"), dictionaryParams("用户账套"),
                        ScriptedTransport::recordsetXml({{QStringLiteral("vc_code"), ftVarWChar, 20},
                                                         {QStringLiteral("vc_name"), ftVarWChar, 100}},
                                                        rows));
}

void ScriptedHost::setGroups(const QList<Group> &groups)
{
    QVector<QVector<Variant>> rows;
    for (const Group &g : groups)
        rows.append({g.first, g.second});
    transport.answer(QStringLiteral("Get_Ztz"),
                     ScriptedTransport::recordsetXml({{QStringLiteral("l_id"), ftInteger},
                                                      {QStringLiteral("vc_name"), ftVarWChar, 100}},
                                                     rows));
}

void ScriptedHost::setUsers(const QList<User> &users)
{
    QVector<QVector<Variant>> rows;
    for (const User &u : users)
        rows.append({QString::number(u.first), u.second});
    transport.answerFor(QStringLiteral("Get_Dictionary"), dictionaryParams("用户列表"),
                        ScriptedTransport::recordsetXml({{QStringLiteral("vc_code"), ftVarWChar, 20},
                                                         {QStringLiteral("vc_name"), ftVarWChar, 100}},
                                                        rows));
}

void ScriptedHost::setVerifyFlag(const QString &value)
{
    // Every parameter asked for through Get_SysParam gets this same value.
    transport.answer(QStringLiteral("Get_SysParam"), value);
}

void ScriptedHost::setDatabaseDate(const QString &isoDateTime)
{
    // The text is passed on as given, without a check that it is a date.
    transport.answer(QStringLiteral("Get_DatabaseDate"), isoDateTime);
}
