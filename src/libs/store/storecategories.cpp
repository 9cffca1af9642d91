#include "storecategories.h"

#include "recordset.h"

const QVector<CategoryDef> &storeCategories()
{
    static const QVector<CategoryDef> list = {
        {1106, "Gqhq", "t_gqhq",
         {{"l_ztbh", "ztbh", ftInteger, 0, 0},
          {"d_hqrq", "hqrq", ftDate, 0, 0},
          {"vc_zqdm", "zqdm", ftVarWChar, 20, 0}},
         {{"en_hqjg", "hqjg", ftNumeric, 24, 8}}},
    };
    return list;
}

const CategoryDef *findCategory(const QString &methodPrefix)
{
    for (const CategoryDef &c : storeCategories())
        if (methodPrefix.compare(QLatin1String(c.methodPrefix), Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}
