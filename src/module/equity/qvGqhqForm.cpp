#include "qvGqhqForm.h"

#include "GqhqSet.h"
#include "ImportInterfaceFrm.h"
#include "datetime.h"
#include "dllinterface.h"
#include "importregistry.h"
#include "modalseam.h"
#include "msgbox.h"
#include "pubutils.h"
#include "qvDataImportControl.h"
#include "repexport.h"
#include "xmloperator.h"

#include <memory>

namespace {

constexpr int kYwlb = 1106;

// Gqhq_Del and Gqhq_Undo; the double space before Verify is the host's.
const QString kDeleteParams = QStringLiteral("<Param ztbh=\"%s\" hqrq=\"%s\" zqdm=\"%s\"  Verify=\"%d\"/>");

const FrameFactoryRegistration kRegistration(kYwlb, CreateGqhqForm, ImportDialogOf<TGqhqSetFrm>());

struct ColumnRow
{
    const char *field;
    const char *title;
    int width;
};

// Titles are centred (the column default).
const ColumnRow kColumns[] = {
    //  field        title             width
    {"L_ZTBH",   "账套",            146},
    {"vc_zqdm",  "股权市场代码",     101},
    {"vc_zqjc",  "股权市场名称",     137},
    {"d_hqrq",   "行情日期",         144},
    {"EN_HQJG",  "行情价格",          98},
};

const QString kPriceFormat = QStringLiteral("#,##0.########");

} // namespace

TgqhqForm::TgqhqForm(QWidget *owner)
    : TBaseListFrame(owner)
{
    ADODataSet1 = new TADODataSet(this);
    ADODataSet1->setObjectName(QStringLiteral("ADODataSet1"));
    ADODataSet1->SetEnableBCD(false);
    dsData->SetDataSet(ADODataSet1);

    for (const ColumnRow &c : kColumns) {
        TColumnEh *column = DBGridEh1->Columns()->Add();
        column->SetFieldName(QString::fromLatin1(c.field));
        column->SetTitle(QString::fromUtf8(c.title));
        column->SetWidth(c.width);
    }
    FindColumn(QStringLiteral("d_hqrq"), false)->SetAlignment(Qt::AlignCenter);

    const QString title = TGqhqSetFrm::BusinessName();
    actExcel = new TRepExportExcel(this);
    actExcel->setObjectName(QStringLiteral("actExcel"));
    actExcel->setText(QStringLiteral("导出"));
    actExcel->setProperty("ImageIndex", 22);
    actExcel->setIcon(FrameImages::icon(22));
    actExcel->SetTarget(DBGridEh1);
    actExcel->SetTitle(title);
    actExcel->SetSheetName(title);
    actExcel->SetShowTitle(true);
    actExcel->SetOpenAfterExport(true);

    actPrint = new TRepPrintAction(this);
    actPrint->setObjectName(QStringLiteral("actPrint"));
    actPrint->setText(QStringLiteral("打印"));
    actPrint->setProperty("ImageIndex", 0);
    actPrint->setIcon(FrameImages::icon(0));
    actPrint->SetTarget(DBGridEh1);
    actPrint->SetTitle(title);
    actPrint->SetShowTitle(true);

    if (TColumnEh *book = FindColumn(QStringLiteral("l_ztbh"), false)) {
        QStringList codes;
        QStringList names;
        FillDictionary(QStringLiteral("用户账套"), codes, names);
        FillBookLists(codes, names);
        book->SetKeyList(codes);
        book->SetPickList(names);
        book->SetAlignment(Qt::AlignLeft);
    }

    SetLookField(QStringLiteral("L_ZTBH;D_HQRQ;VC_ZQDM"));
    OnRefresh = [this](TADODataSet *&ADataSet) { RefreshData(ADataSet); };
    OnAddNode = [this](Variant &) { return AddRecord(VerifyFlag); };
    SetOnOpenNode([this](const Variant &NodeID) { return OpenRecord(VerifyFlag, NodeID, 1); });
    OnEditNode = [this](const Variant &NodeID) { return OpenRecord(VerifyFlag, NodeID, 2); };
    OnVerifyNode = [this](const Variant &) { return OpenRecord(VerifyFlag, GetCurrentKey(), 3); };
    OnDelNode = [this](const Variant &NodeID) { return DeleteRecord(NodeID); };
    OnUndoNode = [this](const Variant &NodeID) { return UndoRecord(NodeID); };
    SetFindEnabled(false);
    SetSortEnabled(true);
}

TgqhqForm::~TgqhqForm() = default;

QAction *TgqhqForm::acExcel() const
{
    return actExcel;
}

QAction *TgqhqForm::acPrint() const
{
    return actPrint;
}

void TgqhqForm::RefreshData(TADODataSet *&ADataSet)
{
    QString params;
    if (!GetParams || !GetParams(params))
        return;
    Variant result;
    QString error;
    if (BussinessMethod(QStringLiteral("Gqhq_list"), params, result, error) < 0) {
        if (!error.isEmpty())
            qvMsgBox(error, QStringLiteral("获取数据错误"), MB_ICONSTOP);
        return;
    }
    ADODataSet1->SetRecordset(XmlToRecordSet(result.toString()));
    if (TColumnEh *price = FindColumn(QStringLiteral("EN_HQJG"), false))
        price->SetDisplayFormat(kPriceFormat);
    ADataSet = ADODataSet1;
}

static QString keyParams(const Variant &key, int verify)
{
    return FormatParam(kDeleteParams, {key.at(0), qvDateToStr(qvVarToDateTime(key.at(1))), key.at(2), verify});
}

bool TgqhqForm::DeleteRecord(const Variant &NodeID)
{
    if (qvMsgBox(QStringLiteral("请确认是否删除所选的数据"), QStringLiteral("确认删除"), 289) != IDOK)
        return false;
    Variant result;
    QString error;
    if (BussinessMethod(QStringLiteral("Gqhq_Del"), keyParams(NodeID, VerifyFlag), result, error) >= 0)
        return true;
    if (!error.isEmpty())
        qvMsgBox(error, QStringLiteral("删除失败"), MB_ICONWARNING);
    return false;
}

bool TgqhqForm::UndoRecord(const Variant &NodeID)
{
    Variant result;
    QString error;
    if (BussinessMethod(QStringLiteral("Gqhq_Undo"), keyParams(NodeID, VerifyFlag), result, error) >= 0)
        return true;
    if (!error.isEmpty())
        qvMsgBox(error, QString(), MB_ICONWARNING);
    return false;
}

void TgqhqForm::ImportData()
{
    TImportControl::Import(ImportDialogOf<TGqhqSetFrm>(), VerifyFlag);
}

QStringList TgqhqForm::ImportInstructions()
{
    return {
        QString(),
        QStringLiteral("自动导入功能支持导入股权行情信息"),
        QString(),
        QStringLiteral("EXCEL文件---从第二行开始读取数据"),
        QStringLiteral("第一字段：账套编号，格式如：1000, 不可为空"),
        QStringLiteral("第二字段：股权代码，格式如：GQ0001， 不可为空"),
        QStringLiteral("第三字段：行情日期，格式如：20191227"),
        QStringLiteral("第四字段：行情价格，格式如：1.00，不可为空"),
    };
}

void TgqhqForm::ShowImportInstructions()
{
    const auto window = std::make_unique<TInterfaceFrom>();
    window->RichEdit1->Lines()->Clear();
    for (const QString &line : ImportInstructions())
        window->RichEdit1->Lines()->Add(line);
    ShowModalDialog(window.get());
}

bool TgqhqForm::CopyRecord()
{
    return OpenRecord(VerifyFlag, GetCurrentKey(), 4);
}

TBaseListFrame *CreateGqhqForm(QWidget *Owner, int Ywlb, int Verify, TGetQueryParams GetParams)
{
    Q_UNUSED(Ywlb);
    auto *frame = new TgqhqForm(Owner);
    frame->VerifyFlag = Verify;
    frame->SetVerifyEnabled(Verify == 1);
    frame->setObjectName(QString());
    frame->GetParams = std::move(GetParams);
    frame->setParent(Owner);
    if (Owner) {
        frame->setGeometry(Owner->contentsRect());
        frame->show();
    }
    return frame;
}
