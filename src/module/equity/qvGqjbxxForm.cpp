#include "qvGqjbxxForm.h"

#include "GqjbxxSet.h"
#include "qvGqhyForm.h"

#include "pubutils.h"
#include "xmloperator.h"

namespace {

const QString kKeyParams = QStringLiteral("<Params bh=\"%s\" Verify=\"%d\" FBZQGQDMQFHY=\"%s\"/>");
const QString kContractParams = QStringLiteral("<Param glbh=\"%d\" Verify=\"%d\" ztbh=\"%d\" />");

TListDecl equities(bool ownBusinessCode)
{
    TListDecl d;
    //           field       title             width  cells             display format      books
    d.columns = {
        {"L_ZTBH",  "账套",           146, Qt::AlignLeft,   {},                 TBookColumn::BooksAndGroups},
        {"vc_zqdm", "股权市场代码",    80},
        {"vc_zqjc", "股权市场名称",   137},
        {"vc_jsbz", "币种",            70, Qt::AlignCenter},
        {"vc_sshy", "发行方行业",      70, Qt::AlignCenter},
        {"en_mgmz", "每份面值",        80, Qt::AlignRight,  "#,##0.########"},
        {"VC_FXJG", "发行方",         100},
        {"d_fxrq",  "发行日期",        60, Qt::AlignCenter},
        {"l_clbz",  "处理标志",        64, Qt::AlignCenter},
    };
    d.columns[3].codeListMethod = QStringLiteral("Get_Hqbzxx");
    d.columns[4].codeListMethod = QStringLiteral("Get_Hqfxfhyxx");
    d.columns[8].keys = {QStringLiteral("1"), QStringLiteral("2")};
    d.columns[8].picks = {QStringLiteral("手工"), QStringLiteral("自动")};
    if (ownBusinessCode) {
        d.columns << TListColumn{"VC_KMXFBM", "业务代码", 80, Qt::AlignLeft}
                  << TListColumn{"L_JTBZ", "计提标志", 80, Qt::AlignCenter}
                  << TListColumn{"EN_JTBL", "计提比例(%)", 80, Qt::AlignCenter};
        d.columns[10].keys = {QStringLiteral("0"), QStringLiteral("1")};
        d.columns[10].picks = {QStringLiteral("不计提"), QStringLiteral("计提")};
    }
    d.listMethod = QStringLiteral("Gqjbxx_list");
    d.deleteMethod = QStringLiteral("Gqjbxx_Del");
    d.undoMethod = QStringLiteral("Gqjbxx_Undo");
    d.title = QStringLiteral("股权基本信息");
    d.instructions = {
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
    if (ownBusinessCode)
        d.instructions << QStringLiteral("第九字段：计提标志，格式如：计提/不计提，不可为空")
                       << QStringLiteral("第十字段：计提比例%，格式如：34，不可为空");
    d.instructions << QString();
    d.verifyModes = vmUndo | vmUnVerify;
    d.sortEnabled = true;
    d.undoQuestion = QStringLiteral("请确认撤销所做操作");
    d.undoQuestionCaption = QStringLiteral("确认");
    d.UseDialog<TGqjbxxSet>();
    return d;
}

QString readSwitch()
{
    return ReadSysParam(0, QStringLiteral("FBZQGQDMQFHY"), QString());
}

} // namespace

TqvGqjbxxForm::TqvGqjbxxForm(QWidget *owner)
    : TCategoryListFrame(equities(readSwitch() == QLatin1String("0")), owner)
    , ContractSwitch(readSwitch())
{
    resize(843, 542);
    GqhyForm1 = new TGqhyForm(this);
    GqhyForm1->setObjectName(QStringLiteral("GqhyForm1"));
    PlaceBelowGrid(GqhyForm1, 238);
    if (ContractSwitch == QLatin1String("0")) {
        GqhyForm1->hide();
        return;
    }
    connect(ADODataSet1, &TADODataSet::currentChanged, this, [this] { followSelection(); });
    // The keys (Ins, Del, Enter) reach the list that has the focus: this
    // frame's only from its own grid, so that in the contracts grid they
    // are the contracts frame's alone.
    for (QAction *action : actions()) {
        if (action->shortcuts().isEmpty())
            continue;
        action->setShortcutContext(Qt::WidgetShortcut);
        DBGridEh1->addAction(action);
    }
}

TqvGqjbxxForm::~TqvGqjbxxForm() = default;

bool TqvGqjbxxForm::PrepareListParams(QString &Xml)
{
    TXMLOperator xml(Xml);
    if (!xml.isValid())
        return false;
    xml.SetElement(QString(), {QStringLiteral("FBZQGQDMQFHY")}, {ContractSwitch});
    Xml = xml.xml();
    return true;
}

bool TqvGqjbxxForm::ContractParams(QString &Xml) const
{
    TADODataSet *ds = DataSet();
    if (!ds || !ds->Active() || ds->IsEmpty())
        return false;
    TField *bh = ds->FindField(QStringLiteral("l_bh"));
    TField *book = ds->FindField(QStringLiteral("l_ztbh"));
    if (!bh || !book)
        return false;
    Xml = FormatParam(kContractParams, {bh->Value().toInt(), VerifyFlag, book->Value().toInt()});
    return true;
}

void TqvGqjbxxForm::followSelection()
{
    if (ContractSwitch == QLatin1String("0") || GqhyForm1->Reloading)
        return;
    TADODataSet *ds = DataSet();
    TField *bh = ds && ds->Active() && !ds->IsEmpty() ? ds->FindField(QStringLiteral("l_bh")) : nullptr;
    const int number = bh ? bh->Value().toInt() : 0;
    if (number == GqhyForm1->Glbh)
        return;
    // No equity: no contracts, and no request about equity 0.
    if (!bh)
        GqhyForm1->ADODataSet1->SetRecordset(nullptr);
    GqhyForm1->SetGlbh(number);
    GqhyForm1->RefreshList();
}

void TqvGqjbxxForm::LoadData(const Variant &LocateKey)
{
    TCategoryListFrame::LoadData(LocateKey);
    if (ContractSwitch != QLatin1String("0"))
        GqhyForm1->RefreshList();
}

QString TqvGqjbxxForm::KeyParams(const Variant &key) const
{
    return FormatParam(kKeyParams, {key.isArray() ? key.at(0) : key, VerifyFlag, ContractSwitch});
}

TBaseListFrame *CreateGqjbxxForm(QWidget *Owner, int Ywlb, int Verify, TGetQueryParams GetParams)
{
    auto *frame = static_cast<TqvGqjbxxForm *>(CreateCategoryFrame<TqvGqjbxxForm>(Owner, Ywlb, Verify, std::move(GetParams)));
    frame->SetVerifyModes(vmUndo | vmUnVerify);
    frame->GqhyForm1->Setup(Verify, [frame](QString &Xml) { return frame->ContractParams(Xml); });
    return frame;
}
