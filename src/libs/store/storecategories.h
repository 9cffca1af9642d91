#pragma once

#include "storemethods.h"

#include <QHash>
#include <QString>
#include <QVariant>
#include <QVector>

// The maker/checker business categories, declared in one place. The generic
// engine (storeengine.h) serves each declared category's methods
// <Prefix>_list, _View, _Add, _Edit, _Verify, _Del and _Undo from these
// declarations. Each category's table has one shape: the key columns,
// l_version (0 the verified row, 1 the pending change), the value columns,
// then l_xgbz, vc_maker and vc_fhr.
struct CategoryColumn
{
    const char *column;    // column in the table ("en_hqjg")
    const char *attribute; // request attribute ("hqjg")
    const char *field;     // field of the answer ("EN_HQJG")
    const char *caption;   // name in messages ("行情价格")
    int fieldType;         // FieldType of the answer's field and of the request value
    int size;              // text length, or decimal precision
    int scale;             // decimal scale
};

// A field the answer computes from other tables; expression is our own SQL
// over the category's table aliased t, never a request value.
struct DerivedField
{
    const char *field;
    int fieldType;
    int size;
    int scale;
    const char *expression;
};

// A list filter read from the query document.
struct ListFilter
{
    enum Kind {
        Books,    // comma-separated book codes; none ("''" or empty) gives no rows
        DateFrom, // eight-digit date, inclusive
        DateTo,
        Contains, // case-insensitive part, matched literally
    };
    Kind kind;
    const char *attribute;
    const char *expression; // our SQL over t
};

// The values of one record by column name, as bound to the database.
using RecordValues = QHash<QString, QVariant>;
// A category's own rule for a record about to be added or edited; false
// with a message to refuse it.
using RecordCheck = bool (*)(StoreContext &ctx, const RecordValues &record, QString &error);

struct CategoryMethod
{
    const char *suffix; // "GetGqdm" → method Gqhq_GetGqdm
    MethodHandler handler;
};

struct CategoryDef
{
    int ywlb;                 // category code of the navigation tree (1106)
    const char *methodPrefix; // "Gqhq"
    const char *table;        // "t_gqhq"
    const char *recordName;   // "行情", in messages
    QVector<CategoryColumn> keys;
    QVector<CategoryColumn> values;
    const char *bookColumn;   // the key or value column holding the account book
    QVector<DerivedField> derived;
    // Fields of the list and view answers by name (keys, values, derived);
    // l_xgbz, VC_MAKER and VC_FHR follow. Messages name the keys in this order.
    QVector<const char *> answerOrder;
    QVector<ListFilter> filters;
    RecordCheck check = nullptr;
    QVector<CategoryMethod> methods;
};

const QVector<CategoryDef> &storeCategories();
const CategoryDef *findCategory(const QString &methodPrefix);
