#pragma once

#include <QString>
#include <QVector>

// The maker/checker business categories, declared in one place. The
// generic engine (list, view, add, edit, delete, verify, undo) reads these
// declarations; each category's table has the shape described in migration 2:
// key columns, l_version (0 verified row, 1 pending change), value columns,
// then l_xgbz, vc_maker and vc_fhr.
struct CategoryColumn
{
    const char *column;    // column in the table ("en_hqjg")
    const char *attribute; // request attribute ("hqjg")
    int fieldType;         // FieldType of the answer's field
    int size;              // text length, or decimal precision
    int scale;             // decimal scale
};

struct CategoryDef
{
    int ywlb;                   // category code of the navigation tree (1106)
    const char *methodPrefix;   // "Gqhq": methods Gqhq_list, Gqhq_View, Gqhq_Add ...
    const char *table;          // "t_gqhq"
    QVector<CategoryColumn> keys;
    QVector<CategoryColumn> values;
};

const QVector<CategoryDef> &storeCategories();
const CategoryDef *findCategory(const QString &methodPrefix);
