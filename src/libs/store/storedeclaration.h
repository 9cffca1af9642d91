#pragma once

// What a category declaration is: the vocabulary a maker/checker business
// category is declared in (its table, its columns, its list filters and what
// it says differently), below the generic engine (storeengine.h) that serves
// every declared category from its declaration alone.
//
// A category's table has one shape: the key columns, l_version (0 the
// verified row, 1 the pending change), the value columns, then l_xgbz,
// vc_maker and vc_fhr. A category numbered by the store (numbering below) has
// the key l_bh, from the one sequence all numbered categories share.

#include "storecontext.h"
#include "storeparams.h"
#include <recordset/recordset.h>

#include <QHash>
#include <QString>
#include <QVariant>
#include <QVector>

#include <functional>

// A business method: >= 0 success with result; < 0 failure with error.
using MethodHandler = std::function<int(StoreContext &ctx, const ParamDoc &params, QString &result, QString &error)>;

// A rule a value must keep, with the text the dialog's input check shows.
struct ValueRule
{
    enum Kind {
        NotZero,  // a number other than 0
        Positive, // a number greater than 0
        AtMost,   // a number not above limit
        AtLeast,  // a number not below limit
        OneOf,    // one of the comma-separated values of limit ("0,1")
        Length,   // a text of exactly limit characters
        AsciiAlnum, // a text of ASCII letters and digits only
        NotBefore,  // a date not before limit ('yyyy-MM-dd')
    };
    Kind kind;
    const char *message;
    const char *limit = nullptr; // AtMost, AtLeast: the bound, as decimal text; NotBefore: the first date
};

// The first day the dialogs' date pickers show: a date before it is one no
// user could have seen, nor a checker check.
inline constexpr char kFirstShownDate[] = "1752-09-15";

// A date column's rule that it is one the pickers show, in the words the
// dialogs' import uses for it ("除权日期格式不正确").
inline ValueRule shownDate(const char *message)
{
    return {.kind = ValueRule::NotBefore, .message = message, .limit = kFirstShownDate};
}

struct CategoryColumn
{
    const char *column = nullptr;    // stored column ("en_hqjg"); nullptr for a derived answer field
    const char *attribute = nullptr; // request attribute ("hqjg"); nullptr: never read from a request
    const char *field = nullptr;     // field of the answers ("EN_HQJG")
    const char *caption = nullptr;   // name in messages ("行情价格")
    int fieldType = ftVarWChar;      // FieldType of the answer's field and of the request value
    int size = 0;                    // text length, or decimal precision
    int scale = 0;                   // decimal scale
    // The decimals the dialog's box allows, when fewer than scale (a face
    // value of two, a bonus share count of none): more are refused, never
    // stored for a checker to approve a figure his box rounds. -1: scale.
    int decimals = -1;
    // Position in the key (1, 2, …), 0 for a value. Requests name a record
    // by its key attributes; the order is that of the primary key.
    int key = 0;
    // An empty value is stored as NULL ('' for a key column) instead of refused.
    bool optional = false;
    // Set on add, refused as a change on edit (a book, a market code, a
    // business code, a trade direction, a parent link).
    bool fixedAfterAdd = false;
    // With fixedAfterAdd: a record holding none (NULL, as an instrument made
    // while its layout left the business code to its contracts) takes one
    // on an edit, once.
    bool fillableOnce = false;
    // A code (a market, contract or business code): a text holding an
    // invisible or a direction character (U+200B–U+200F, U+202A–U+202E,
    // U+2060–U+2064, U+FEFF) is refused. Every column a UniqueRule names is one.
    bool code = false;
    // Refused as a change on edit while records of a child category belong
    // to the record (the currency of an equity with contracts).
    bool fixedWithChildren = false;
    // Stored on add when the request does not carry the attribute. A key
    // column with a default may be left out of a request naming a record:
    // it then matches any value, and the request must still name exactly one.
    const char *defaultValue = nullptr;
    // A key attribute that only narrows a request naming records (a debt
    // quote's source): an add stores the default whatever the request sends.
    bool namesOnly = false;
    const char *emptyText = nullptr; // the dialog's text for an empty value ("账套不能为空")
    QVector<ValueRule> rules{};
    // A derived field: our own SQL over the table aliased t; {user} stands
    // for the signed-in user's number (the books he may see).
    const char *expression = nullptr;
    // The expression depends only on the row's book and market code
    // (bookColumn, instrument.column), as an instrument's name: a list
    // computes it once for each pair among its rows, not once a row.
    bool byInstrument = false;
    const char *parentColumn = nullptr; // taken from this column of the parent record, never from a request
    const char *refersTo = nullptr;     // holds the l_bh of a record of that category (method prefix)
    // How answers give a stored column, our SQL over t ("ROUND(t.en_jtbl * 100, 6)": a rate kept as a fraction
    // and shown in percent); nullptr: as stored.
    const char *answer = nullptr;
    // A code that must be a vc_code of this table ("currencies"), with the text naming it ("币种%1不存在").
    const char *knownIn = nullptr;
    const char *knownText = nullptr;
    // Read and stored only while the store's own parameter (fund 0) has this value ("FBZQGQDMQFHY=0");
    // otherwise an add stores NULL and an edit keeps the stored value, whatever a request sends.
    // A missing parameter is an empty value.
    const char *onlyWhen = nullptr;
};

// Values a book may hold once: the column of the category's records (and
// of alsoIn tables, which hold the same column and l_ztbh) in the record's
// book. Every row counts, a pending one too. Codes are the same when they
// read the same: compared after compatibility normalisation (NFKC: a
// full-width "ＧＱ０００１" is GQ0001) and case folding.
struct UniqueRule
{
    const char *column = nullptr;
    const char *text = nullptr; // "%1" the value ("股权代码%1在该账套中已存在")
    QVector<const char *> alsoIn{};
    // Only the alsoIn tables: a second rule on a column that a first one
    // checks in the category's own table already, with words of its own.
    bool alsoInOnly = false;
};

// Rows of another table that name a record by its code in its book (a
// quote's market code): the record cannot be deleted while one does. A row
// of the public entry 0 or of a group holding the book counts as well.
struct CodeUse
{
    const char *column = nullptr; // the record's own code column ("vc_zqdm")
    const char *table = nullptr;  // "t_gqhq"
    const char *tableColumn = nullptr; // the code column there
    const char *what = nullptr;   // "行情", in the message
};

// Rows of another numbered table (its key l_bh) that name a record by its
// number (a trade's or a flow's item: a contract, or an instrument traded
// itself): the record cannot be deleted while one does. Every version of a
// row counts, a pending one too; each referring record counts once.
struct NumberUse
{
    const char *table = nullptr;      // "t_gqmm"
    const char *column = nullptr;     // the column holding the record's number ("l_zqnm")
    // A discriminator of the table's rows and the values that count (a
    // flow's l_ywlb); none: every row.
    const char *kindColumn = nullptr;
    QVector<int> kinds{};
    const char *what = nullptr;       // "买卖记录", in the message
};

// A column every row of the category holds the same value in (a flow's
// business code when several categories share one table).
struct FixedValue
{
    const char *column;
    int value;
    // A request attribute an add or edit may carry: it must then hold the
    // value (a flow's business code "ywlb").
    const char *attribute = nullptr;
};

// A list filter read from the query document.
struct ListFilter
{
    enum Kind {
        Books,    // comma-separated book codes; none ("''" or empty) gives no rows
        DateFrom, // eight-digit date, inclusive; a master-data list declares none
        DateTo,
        Contains, // case-insensitive part, matched literally
        Equals,   // the attribute's value (of fieldType); absent or empty: no filter unless required
        Shows,    // "1" (or absent) shows the rows that expression holds for, anything else hides them
        // As Books, and the rows of the public entry 0 and of the groups a named book belongs to.
        BooksShared,
    };
    Kind kind;
    const char *attribute;
    const char *expression; // our SQL over t, {user} as in a derived field's
    int fieldType = ftInteger; // Equals: the type of the value
    bool required = false;  // Equals: a request without the attribute is refused
};

// The record this category's records belong to (a contract's equity). The
// link column holds the parent's l_bh; columns with parentColumn take their
// value from the parent. A change of a child is refused while the parent has
// a pending change, and a parent cannot be deleted while children point at it.
struct ParentLink
{
    const char *category = nullptr;    // method prefix of the parent's category
    const char *column = nullptr;      // this category's column holding the parent's l_bh
    const char *countMethod = nullptr; // answers the number of a parent's children as its return code
};

// Rows that may be viewed, verified and undone but not edited or deleted
// through the category's methods (the automatic quotes).
struct LockedRows
{
    const char *column = nullptr;
    int value = 0;
    const char *what = nullptr; // "自动导入的", in messages
};

// The instruments a category's market code must name: the verified records
// of table in the record's book selection (a book, a group's members, or the
// user's books for the public entry 0).
struct InstrumentRef
{
    const char *table = nullptr;          // "t_gqjbxx"
    const char *column = nullptr;         // this category's column holding the market code
    const char *missingText = nullptr;    // "没有股权代码%1对应的股权信息"
    const char *codeListMethod = nullptr; // "Gqhq_GetGqdm": vc_name, vc_code, VC_ZQJC of the instruments
};

// Rows that belong to one numbered record and follow its maker/checker
// state (a debt's rate schedule): written whole from one document, promoted
// when the record is verified, dropped when it is undone or deleted.
struct ScheduleDef
{
    const char *table = nullptr;           // "t_gqll"
    const char *parentColumn = nullptr;    // the column holding the record's l_bh ("l_mainbh")
    const char *parentAttribute = nullptr; // the request attribute naming the record ("mainbh")
    const char *recordName = nullptr;      // "利率", in messages
    // The schedule's name where a record's changes are listed ("浮息利率 2025-01-05 4.20 → 4.30").
    const char *caption = nullptr;
    QVector<CategoryColumn> columns{};       // the row's own columns, key positions among them
    const char *listMethod = nullptr;      // rows of a record; l_xgbz 0 verified, 1 pending
    const char *updateMethod = nullptr;    // the whole schedule as a recordset document
    // The rows of the record copyfrom names (its pending schedule when it
    // has one) under mainbh, a number reserved for the copy and not yet used.
    const char *copyMethod = nullptr;
    // With the workflow on, a change of the schedule of a verified record
    // without a pending change makes one: a pending edit whose values are the
    // verified ones, verified or undone with the schedule. Without it such a
    // change is refused.
    bool pendsRecord = false;
};

// What names a record where records of every category are listed
// together (the pending changes): the answer fields of its code and name
// as its list shows them; none: the codeColumn's field and no name.
struct RecordTitle
{
    const char *codeField = nullptr; // "vc_zqdm"
    const char *nameField = nullptr; // "vc_zqjc"
};

// Rows of the category that the navigation tree shows under another code
// (a sell trade, l_mmfx 0, is 1103 beside the buys' 1102).
struct CodeByValue
{
    const char *column = nullptr;
    int value = 0;
    int ywlb = 0;
};

enum class CategoryOp { List, View, Add, Edit, Del, Verify, Undo };

struct OpMethod
{
    const char *method; // "Gqhq_View"
    CategoryOp op;
};

struct CategoryMethod
{
    const char *method; // the full name ("Get_ywdm")
    MethodHandler handler;
};

enum class Numbering {
    None,     // the key comes from the request
    Assigned, // the store gives every add its number; a bh sent with an add (a copy's) is ignored
    Reserved, // an add's BH is a number Data_Tgqxx_Get_NewID reserved, or 0 to assign one
};

// How a view answers for a record pending an edit: the changed row, then
// the verified one. ByAction (the quote dialogs) gives both only when the
// request's Action is "View" or "Edit"; Always (the dialogs that send no
// Action) gives both whenever there are two.
enum class ViewStyle { ByAction, Always };

// A category's own check of a record about to be added or edited, run after
// the declared ones inside the change's transaction: the record's stored
// columns (key and values) by column name. false refuses the change with error.
using RecordCheck = std::function<bool(StoreContext &ctx, const QHash<QString, QVariant> &record, QString &error)>;

// A text a declaration composes (a caption from an asset class's name, SQL
// over its tables) where the vocabulary holds a literal: kept, one copy of
// each, as long as the program runs.
const char *declaredText(const QString &text);

struct CategoryDef
{
    int ywlb = 0;                     // category code of the navigation tree (1106)
    const char *methodPrefix = nullptr; // "Gqhq": its methods' prefix, its name in the audit trail
    const char *table = nullptr;      // "t_gqhq"
    const char *recordName = nullptr; // "行情", in messages
    // Stored and derived fields in the order of the list and view answers;
    // l_xgbz, VC_MAKER and VC_FHR follow. Messages name the keys in this order.
    QVector<CategoryColumn> columns{};
    const char *bookColumn = nullptr; // the column holding the account book
    Numbering numbering = Numbering::None;
    // A numbered record's code ("vc_zqdm"): a refusal about the record
    // names it by its code, which the user sees, rather than its number.
    const char *codeColumn = nullptr;
    ViewStyle viewStyle = ViewStyle::ByAction;
    QVector<FixedValue> fixed{};
    QVector<ListFilter> filters{};
    ParentLink parent{};
    LockedRows locked{};
    InstrumentRef instrument{};
    QVector<ScheduleDef> schedules{};
    // The methods serving the operations; empty: <Prefix>_list, _View, _Add,
    // _Edit, _Del, _Verify and _Undo. One method may be served by several
    // categories: the request must then name a record of exactly one.
    QVector<OpMethod> ops{};
    QVector<CategoryMethod> methods{};
    RecordCheck check = nullptr;
    RecordTitle title{};
    QVector<CodeByValue> codesByValue{};
    QVector<UniqueRule> unique{};
    QVector<CodeUse> usedBy{};
    QVector<NumberUse> usedByNumber{};
};
