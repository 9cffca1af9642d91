#include "qvHqForm.h"

#include "HqSet.h"

TListDecl HqListDecl(const THqKind &kind)
{
    const QString &n = kind.Name;
    TListDecl d;
    //           field       title                width  cells             display format      books
    d.Columns = {
        {"L_ZTBH",  "账套",              146, Qt::AlignLeft,   {},                 TBookColumn::BooksAndGroups},
        {"vc_zqdm", n + "市场代码",      101},
        {"vc_zqjc", n + "市场名称",      137},
        {"d_hqrq",  "行情日期",          144, Qt::AlignCenter},
        {"EN_HQJG", "行情价格",           98, {},              "#,##0.########"},
    };
    d.LookField = QStringLiteral("L_ZTBH;D_HQRQ;VC_ZQDM");
    d.RangeField = QStringLiteral("d_hqrq");
    d.FrozenColumns = 3;
    d.ListMethod = kind.Methods + QStringLiteral("_list");
    d.DeleteMethod = kind.Methods + QStringLiteral("_Del");
    d.UndoMethod = kind.Methods + QStringLiteral("_Undo");
    // The double space before Verify is the host's.
    d.KeyTemplate = QStringLiteral("<Param ztbh=\"%s\" hqrq=\"%s\" zqdm=\"%s\"  Verify=\"%d\"/>");
    d.KeyParts = 3;
    d.Title = kind.BusinessName();
    d.Instructions = {
        QString(),
        QStringLiteral("自动导入功能支持导入") + kind.BusinessName(),
        QString(),
        QStringLiteral("EXCEL文件---从第二行开始读取数据"),
        QStringLiteral("第一字段：账套编号，格式如：1000, 不可为空"),
        QStringLiteral("第二字段：") + n + QStringLiteral("代码，格式如：") + kind.SampleCode + QStringLiteral("， 不可为空"),
        QStringLiteral("第三字段：行情日期，格式如：20191227"),
        QStringLiteral("第四字段：行情价格，格式如：1.00，不可为空"),
    };
    d.VerifyModes = vmUndo;
    d.SortEnabled = true;
    return d;
}
