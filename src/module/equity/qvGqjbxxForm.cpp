/*
 * Sets up the equity list and its embedded contract list for TInstrumentListFrame. The constructor
 * passes equities as a function rather than a finished declaration, so the columns and import
 * instructions can be built for either layout, and adds the maker of the contract list.
 */
#include "qvGqjbxxForm.h"

#include "GqjbxxSet.h"
#include "qvGqhyForm.h"


namespace {

TListDecl equities(bool ownBusinessCode)
{
    TListDecl d;
    //           field       title             width  cells             display format      books
    d.Columns = {
        {"L_ZTBH",  "账套",           146, Qt::AlignLeft,   {},                 TBookColumn::BooksAndGroups},
        {"vc_zqdm", "股权市场代码",    80},
        {"vc_zqjc", "股权市场名称",   137},
        TListColumn{"vc_jsbz", "币种",       70, Qt::AlignCenter}.CodeList("Get_Hqbzxx"),
        TListColumn{"vc_sshy", "发行方行业", 70, Qt::AlignCenter}.CodeList("Get_Hqfxfhyxx"),
        {"en_mgmz", "每份面值",        80, Qt::AlignRight,  "#,##0.########"},
        {"VC_FXJG", "发行方",         100},
        {"d_fxrq",  "发行日期",        60, Qt::AlignCenter},
        TListColumn{"l_clbz",  "处理标志",   64, Qt::AlignCenter}.Codes({"1", "2"}, {"手工", "自动"}),
    };
    // Switch "0" adds these three columns, making 12 instead of 9.
    if (ownBusinessCode) {
        d.Columns << TListColumn{"VC_KMXFBM", "业务代码", 80, Qt::AlignLeft}
                  << TListColumn{"L_JTBZ", "计提标志", 80, Qt::AlignCenter}.Codes({"0", "1"}, {"不计提", "计提"})
                  << TListColumn{"EN_JTBL", "计提比例(%)", 80, Qt::AlignCenter};
    }
    // Counted from the left: book, code and name. Moving a column in front of them changes what
    // stays frozen.
    d.FrozenColumns = 3;
    d.ListMethod = QStringLiteral("Gqjbxx_list");
    d.DeleteMethod = QStringLiteral("Gqjbxx_Del");
    d.UndoMethod = QStringLiteral("Gqjbxx_Undo");
    d.Title = QStringLiteral("股权基本信息");
    // The fields are numbered as TGqjbxxSet::ReadRow reads them: the eighth field is cells(Row,
    // 8). Change both together.
    d.Instructions = {
        QString(),
        QStringLiteral("自动导入功能支持导入股权基本信息"),
        QString(),
        QStringLiteral("EXCEL文件---从第二行开始读取数据"),
        QStringLiteral("第一字段：账套编号，格式如：1000, 不可为空"),
        QStringLiteral("第二字段：股权市场代码，格式如：GQ0001， 不可为空"),
        QStringLiteral("第三字段：股权市场名称，格式如：GQ0001， 不可为空"),
        QStringLiteral("第四字段：币种，格式如：CNY_人民币，不可为空"),
        QStringLiteral("第五字段：发行方行业，格式如：A04_渔业"),
        QStringLiteral("第六字段：每份面值，格式如：1.00，不可为空"),
        QStringLiteral("第七字段：发行方"),
        QStringLiteral("第八字段：发行日期，格式如：20191227"),
    };
    // These two fields are the columns 9 and 10 that ReadRow hands to ReadAccrual.
    if (ownBusinessCode)
        d.Instructions << QStringLiteral("第九字段：计提标志，格式如：计提/不计提，不可为空")
                       << QStringLiteral("第十字段：计提比例%，格式如：34，不可为空");
    d.Instructions << QString();
    d.VerifyModes = vmUndo | vmUnVerify;
    d.SortEnabled = true;
    d.UndoQuestion = QStringLiteral("请确认撤销所做操作");
    d.UndoQuestionCaption = QStringLiteral("确认");
    d.UseDialog<TGqjbxxSet>();
    return d;
}

} // namespace

// MakeContracts creates nothing but a TGqhyForm, which is what makes the static_cast of
// Contracts() valid; a maker of another type would break it. A null pointer stays null through the
// cast.
TqvGqjbxxForm::TqvGqjbxxForm(QWidget *owner)
    : TInstrumentListFrame(
          {
              .LayoutParam = QStringLiteral("FBZQGQDMQFHY"),
              .List = equities,
              .Size = QSize(843, 542),
              .MakeContracts = [](QWidget *o) -> THyForm * { return new TGqhyForm(o); },
              .ContractsName = QStringLiteral("GqhyForm1"),
              .DelParams = QStringLiteral("<Params bh=\"%s\" Verify=\"%d\" FBZQGQDMQFHY=\"%s\"/>"),
              .UndoParams = {},
          },
          owner)
    , GqhyForm1(static_cast<TGqhyForm *>(Contracts()))
{
}

TqvGqjbxxForm::~TqvGqjbxxForm() = default;
