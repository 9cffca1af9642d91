#pragma once

#include "booklist.h"
#include <values/variant.h>

#include <QString>
#include <QStringList>

// Host settings as every part of the module reads them.

// A system parameter for an account book (0 = not book-specific), through
// "Get_SysParam". Failures show the host's text titled "获取参数" (flag 48)
// and give defaultValue; an empty value gives empty text.
QString ReadSysParam(int fundId, const QString &name, const QString &defaultValue);

// Fills codes and names in parallel from a host dictionary, through the
// host library's FillDictionaryToItems; 0 when that function is missing.
// Book dictionaries ("用户账套", "基金账套", "管理账套") get captions
// code + "_" + caption.
int FillDictionary(const QString &dictionaryName, QStringList &codes, QStringList &names);

// The date part of DatabaseDate() plus AccountDateStep days (section
// SysInfo of the host executable's ".ini"; missing is 0).
TDateTime GetWorkingDate();
// While one lives (an import run), GetWorkingDate reads the settings file
// and the database's date once: every row of the run takes the day the run
// began with, at no cost a row. Scopes nest.
class TWorkingDateScope
{
public:
    TWorkingDateScope();
    ~TWorkingDateScope();
    TWorkingDateScope(const TWorkingDateScope &) = delete;
    TWorkingDateScope &operator=(const TWorkingDateScope &) = delete;
};
// The database server's clock through the host library's GetDatabaseDate;
// the local clock when that function is missing.
TDateTime DatabaseDate();

// Puts the public entry "<公共>" (code 0) and the account-book groups of
// "Get_Ztz" at the head of a selector's book list. Each gets the mask the
// host gave for it in the book list's answer (BookList::HostGrant); without
// one the public entry has all rights (63) and a group the public entry's.
void AddBookGroups(BookList &books);
// Appends "0" / "0_<公共>" and every group (l_id, l_id + "_" + vc_name) to a
// grid column's key and pick lists.
void FillBookLists(QStringList &codes, QStringList &names);
