#pragma once

#include <QHash>
#include <QString>
#include <QVector>

// The book list behind an account-book selector: one entry a node "Book"
// with L_ID (the code), VC_NAME (the name) and Grant (the user's rights mask
// on it: 1 add, edit, copy, undo, import; 2 delete; 4 verify). Entries come
// from the "用户账套" books of the signed-in user; callers may insert more
// (the public entry "<公共>" and the account-book groups).
//
// The host's answer may also carry, after the ordinary books (l_kind 1), a
// row for the public entry 0 (l_kind 0) and one for every group (l_kind 2),
// each with the mask the host applies for that code. Those rows are not
// entries; their masks are kept (HostGrant) for AddBookGroups, so a button
// is enabled only where the host will accept the change. Rows without
// l_kind (older hosts) are ordinary books.
struct BookEntry
{
    QString id;      // L_ID
    QString name;    // VC_NAME
    int grant = 0;   // Grant
    QString displayText() const { return id + QLatin1Char('_') + name; } // code_name
};

class BookList
{
public:
    // Replaces the entries with the books of bookType for the signed-in user
    // (business method "Get_UserBooks"). On failure the list is left empty
    // and error (when given) holds the host's text.
    bool load(const QString &bookType, QString *error = nullptr);

    int count() const { return int(m_entries.size()); }
    const BookEntry &at(int index) const { return m_entries.at(index); }
    void insert(int position, const BookEntry &entry);  // position clamped to 0..count
    void append(const BookEntry &entry) { insert(count(), entry); }
    void clear() { m_entries.clear(); }
    int indexOf(const QString &code) const;   // exact code; -1 when absent
    // The rights mask of a code; negative (-1) when the code is not offered.
    int grant(const QString &code) const;
    const QVector<BookEntry> &entries() const { return m_entries; }
    // The mask the host gave for the public entry or a group; -1 when it
    // gave none.
    int HostGrant(const QString &code) const { return m_hostGrants.value(code, -1); }

private:
    QVector<BookEntry> m_entries;
    QHash<QString, int> m_hostGrants;  // by code: the public entry and the groups
};
