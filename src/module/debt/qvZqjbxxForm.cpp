/*
 * Declares the debt list (columns, import instructions, service methods, dialog) and hands it to
 * TInstrumentListFrame together with a factory for the contract list and the templates for delete
 * and undo. The declaration goes over as the function debts, not as a finished value, so the frame
 * supplies the flag that selects one of two layouts. Once the base is constructed, the contract
 * list is taken back from Contracts() and kept under its own type.
 */
#include "qvZqjbxxForm.h"

#include "ZqjbxxSet.h"
#include "qvZqhyForm.h"

#include <services/pubutils.h>

namespace {

// The flag widens the list and the import text together: three more columns and two more
// instruction lines. Both places test it separately, so a change to the accrual fields has to be
// made in each.
TListDecl debts(bool ownBusinessCode)
{
    TListDecl d;
    QStringList frequencies;
    QStringList frequencyNames;
    // Must run before the columns are set, because the L_FXPL column takes both lists as its codes
    // and names. The two lists are paired by position.
    FillDictionary(QStringLiteral("债券付息方式"), frequencies, frequencyNames);
    //           field       title             width  cells             display format      books
    d.Columns = {
        {"L_ZTBH",   "账套",           146, Qt::AlignLeft,   {},                 TBookColumn::BooksAndGroups},
        {"vc_zqdm",  "债权市场代码",    86},
        {"vc_zqjc",  "债权市场名称",   137},
        TListColumn{"vc_jsbz", "币种",      70, Qt::AlignCenter}.CodeList("Get_Hqbzxx"),
        {"en_mgmz",  "每份面值",        80, Qt::AlignRight,  "#,##0.########"},
        {"VC_FXJG",  "发行方",         100},
        {"d_fxrq",   "发行日期",        80, Qt::AlignCenter},
        TListColumn{"C_QJJJ",  "全价净价",  60, Qt::AlignCenter}.Codes({"0", "1"}, {"净价", "全价"}),
        TListColumn{"L_JXFS",  "计息方式",  80, Qt::AlignCenter}.Codes({"0", "1", "2"}, {"固息", "贴现", "浮息"}),
        {"EN_NLL",   "年利率(%)",      100, {},              "#,##0.########"},
        {"D_QXR",    "起息日",          80, Qt::AlignCenter},
        {"D_DQR",    "到期日",          80, Qt::AlignCenter},
        {"D_SCFXR",  "首次付息日",      80, Qt::AlignCenter},
        TListColumn{"L_FXPL",  "付息频率",  80, Qt::AlignCenter}.Codes(frequencies, frequencyNames),
        TListColumn{"L_LXJSFF", "利息计算方法", 200}.Codes(
            {"20", "10", "17", "27", "12", "13"},
            {"按实际天数计息（2.29计息）", "按付息频率计息（2.29计息）", "按实际天数计息（2.29不计息）",
             "按付息频率计息（2.29不计息）", "actual/360【French】", "actual/365【Actual/365 Fixed,English】"}),
        TListColumn{"L_ISSPPI", "SPPI测试", 64, Qt::AlignCenter}.Codes({"-1", "0", "1"}, {"未经测试", "不通过", "通过"}),
        TListColumn{"l_sfdk",  "是否贷款",  64, Qt::AlignCenter}.Codes({"0", "1"}, {"否", "是"}),
        TListColumn{"l_clbz",  "处理标志",  60, Qt::AlignCenter}.Codes({"1", "2"}, {"手工", "自动"}),
    };
    // Appended after the common columns, so the positions of those stay the same in both layouts.
    if (ownBusinessCode) {
        d.Columns << TListColumn{"VC_KMXFBM", "业务代码", 80, Qt::AlignLeft}
                  << TListColumn("L_JTBZ", "计提标志", 80, Qt::AlignCenter).Codes({"0", "1"}, {"不计提", "计提"})
                  << TListColumn{"EN_JTBL", "计提比例(%)", 80, Qt::AlignCenter};
    }
    // Counts from the left: book, market code and market name. Putting another column among the
    // first three changes what is frozen.
    d.FrozenColumns = 3;
    d.ListMethod = QStringLiteral("Zqjbxx_list");
    d.DeleteMethod = QStringLiteral("Zqjbxx_Del");
    d.UndoMethod = QStringLiteral("Zqjbxx_Undo");
    d.Title = QStringLiteral("债权基本信息");
    // One entry per line of text, with empty strings as blank lines. The fourteenth field runs
    // over two entries, so entry positions and field numbers do not match; the ordinals are plain
    // text and have to be renumbered by hand.
    d.Instructions = {
        QString(),
        QStringLiteral("自动导入功能支持导入债权基本信息"),
        QString(),
        QStringLiteral("EXCEL文件---从第二行开始读取数据"),
        QStringLiteral("第一字段：账套编号，格式如：1000, 不可为空"),
        QStringLiteral("第二字段：债权市场代码，格式如：ZQ0001， 不可为空"),
        QStringLiteral("第三字段：债权市场名称，格式如：ZQ0001， 不可为空"),
        QStringLiteral("第四字段：币种，格式如：CNY_人民币，不可为空"),
        QStringLiteral("第五字段：每份面值，格式如：1.00，不可为空"),
        QStringLiteral("第六字段：发行方"),
        QStringLiteral("第七字段：发行日期，格式如：20191227"),
        QStringLiteral("第八字段：全价净价，格式如：全价（可填：全价、净价），不可为空"),
        QStringLiteral("第九字段：年利率(%)，格式如：3.65"),
        QStringLiteral("第十字段：起息日，格式如：20191227，不可为空"),
        QStringLiteral("第十一字段：到期日，格式如：20191227，不可为空"),
        QStringLiteral("第十二字段：首次付息日，格式如：20191227"),
        QStringLiteral("第十三字段：付息频率，格式如：按年付息（可填：到期付息、按年付息、半年付息、按季付息、按月付息），不可为空"),
        QStringLiteral("第十四字段：利息计算方法，格式如：按实际天数计息（2.29计息）（可填：按实际天数计息（2.29计息）、按付息频率计息（2.29计息）、"
                       "按实际天数计息（2.29不计息）、按付息频率计息（2.29不计息））"),
        QStringLiteral("、actual/360【French】、actual/365【Actual/365 Fixed,English】,不可为空"),
        // The example is a value the import takes.
        QStringLiteral("第十五字段：SPPI测试，格式如：未经测试（可填：未经测试、不通过、通过），不可为空"),
        QStringLiteral("第十六字段：是否贷款，格式如：否（可填：是、否），不可为空"),
    };
    // The whole chained statement belongs to this if, while the closing blank line below is added
    // in both layouts.
    if (ownBusinessCode)
        d.Instructions << QStringLiteral("第十七字段：计提标志，格式如：计提/不计提，不可为空")
                       << QStringLiteral("第十八字段：计提比例%，格式如：34，不可为空");
    d.Instructions << QString();
    d.VerifyModes = vmUndo | vmUnVerify;
    d.SortEnabled = true;
    d.UndoQuestion = QStringLiteral("请确认撤销所做操作");
    d.UndoQuestionCaption = QStringLiteral("确认");
    d.UseDialog<TZqjbxxSet>();
    return d;
}

} // namespace

// The base is initialised before ZqhyForm1, so Contracts() can already be asked here. The
// static_cast is unchecked and holds because MakeContracts builds a TZqhyForm; change both
// together. Both templates take the debt number, Verify and the layout switch in that order.
TqvZqjbxxForm::TqvZqjbxxForm(QWidget *owner)
    : TInstrumentListFrame(
          {
              .LayoutParam = QStringLiteral("FBZQZQDMQFHY"),
              .List = debts,
              .Size = QSize(981, 542),
              .MakeContracts = [](QWidget *o) -> THyForm * { return new TZqhyForm(o); },
              .ContractsName = QStringLiteral("ZqhyForm1"),
              .DelParams = QStringLiteral("<Params bh=\"%s\" Verify=\"%d\" FBZQZQDMQFHY=\"%s\" />"),
              .UndoParams = QStringLiteral("<Params bh=\"%s\" Verify=\"%d\" FBZQZQDMQFHY=\"%s\"/>"),
          },
          owner)
    , ZqhyForm1(static_cast<TZqhyForm *>(Contracts()))
{
}

TqvZqjbxxForm::~TqvZqjbxxForm() = default;
