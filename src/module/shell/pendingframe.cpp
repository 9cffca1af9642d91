// 待复核: the pending list's columns, its load and the opening of a row in
// its category's dialog.
#include "pendingframe.h"

#include <controls/repexport.h>
#include <framework/dbgridmodel.h>
#include <framework/reportactions.h>
#include <hostintf/dllinterface.h>
#include <hostintf/msgbox.h>
#include <kit/bulkreview.h>
#include <kit/categorydialog.h>
#include <kit/categoryframe.h>

namespace {

const QString kListMethod = QStringLiteral("Wssgq_PendingList");

struct PendingColumn
{
    const char *field;
    const char *title;
    int width;
};

// In grid order, under the answer's names; l_ywlb shows the registry's captions.
constexpr PendingColumn kColumns[] = {
    {"l_ywlb", "业务类别", 80}, {"vc_ztmc", "账套", 120},   {"vc_code", "代码", 90},
    {"vc_name", "名称", 140},
    // Quotes of one instrument differ by their date, a part of their key.
    {"d_hqrq", "行情日期", 80},   {"vc_kind", "修改类型", 60}, {"vc_makers", "制作人", 90},
    {"vc_time", "修改时间", 145}, {"vc_changes", "修改内容", 300},
};

} // namespace

TPendingFrame::TPendingFrame(QWidget *owner, const TCategoryRegistry &categories, TCategoryFrameLookup categoryFrame,
                             GetParamsCallback getParams)
    : TBaseListFrame(owner)
    , m_categoryFrame(std::move(categoryFrame))
    , m_getParams(std::move(getParams))
{
    setObjectName(QStringLiteral("PendingFrame"));
    ADODataSet1 = new TADODataSet(this);
    ADODataSet1->setObjectName(QStringLiteral("ADODataSet1"));
    ADODataSet1->SetEnableBCD(false);
    dsData->SetDataSet(ADODataSet1);
    addColumns(categories);
    DBGridEh1->dataModel()->setMutedField(QStringLiteral("l_kfh"));

    const TReportActions report = CreateReportActions(this, "actPrint", "actExcel");
    actExcel = report.exportExcel;
    actPrint = report.print;
    report.SetTarget(DBGridEh1, QString::fromUtf8(Title));

    // A row is found again after a reload by its category, book, code and time.
    SetLookField(QStringLiteral("l_ywlb;l_ztbh;vc_code;vc_time"));
    OnRefresh = [this](TADODataSet *&ADataSet) { refreshData(ADataSet); };
    SetOnOpenNode([this](const Variant &) { return OpenCurrent(); });
    OnVerifyNode = [this](const Variant &) { return VerifySelected(); };
    // Nothing is added, changed or deleted here: the records are the categories'.
    for (TAction *a : {acAdd, acEdit, acDel, acUndo})
        a->setVisible(false);
    acVerify->setVisible(true);
    acVerify->OnUpdate = [this](TAction *a) { a->setEnabled(SelectedCount() > 1 || CurrentVerifiable()); };
    SetMultiSelect(true);
    acOpen->OnUpdate = [this](TAction *a) { a->setEnabled(ADODataSet1->Active() && !ADODataSet1->IsEmpty()); };
    SetFindEnabled(true);
    SetSortEnabled(true);
}

TPendingFrame::~TPendingFrame() = default;

QAction *TPendingFrame::acExcel() const
{
    return actExcel;
}

QAction *TPendingFrame::acPrint() const
{
    return actPrint;
}

void TPendingFrame::addColumns(const TCategoryRegistry &categories)
{
    QStringList codes;
    QStringList captions;
    for (const TCategory &c : categories.Categories()) {
        codes << QString::number(c.Ywlb);
        captions << c.Caption;
    }
    for (const PendingColumn &c : kColumns) {
        TColumnEh *column = DBGridEh1->Columns()->Add();
        column->SetFieldName(QString::fromLatin1(c.field));
        column->SetTitle(QString::fromUtf8(c.title));
        column->SetWidth(c.width);
        if (qstrcmp(c.field, "l_ywlb") == 0) {
            column->SetAlignment(Qt::AlignLeft);   // a caption, though the field is a number
            column->SetKeyList(codes);
            column->SetPickList(captions);
        }
    }
    // An edit's changes, a line a field, show on one line in the cell (cut
    // with an ellipsis when longer) and whole, line by line, in its tip.
}

void TPendingFrame::refreshData(TADODataSet *&ADataSet)
{
    QString params;
    if (!m_getParams || !m_getParams(params))
        return;
    Variant result;
    if (!CallOrReport(kListMethod, params, result, QStringLiteral("获取数据错误"), MB_ICONSTOP))
        return;
    ADODataSet1->SetRecordset(XmlToRecordSet(result.toString()));
    ADataSet = ADODataSet1;
}

int TPendingFrame::currentYwlb() const
{
    if (!ADODataSet1->Active() || ADODataSet1->IsEmpty())
        return 0;
    const TField *field = ADODataSet1->FindField(QStringLiteral("l_ywlb"));
    return field && !field->Value().isNull() ? field->Value().toInt() : 0;
}

bool TPendingFrame::CurrentVerifiable() const
{
    if (currentYwlb() == 0)
        return false;
    const TField *field = ADODataSet1->FindField(QStringLiteral("l_kfh"));
    return field && field->Value().toInt() == 1;
}

bool TPendingFrame::OpenCurrent()
{
    return openCurrentIn(CurrentVerifiable() ? TCategoryDialog::omVerify : TCategoryDialog::omView);
}

bool TPendingFrame::VerifySelected()
{
    if (SelectedCount() > 1)
        return reviewSelection();
    if (!CurrentVerifiable())
        return false;
    return openCurrentIn(TCategoryDialog::omVerify);
}

TCategoryListFrame *TPendingFrame::frameOf(const TADODataSet *row) const
{
    const TField *ywlb = row->FindField(QStringLiteral("l_ywlb"));
    if (!ywlb || ywlb->Value().isNull() || !m_categoryFrame)
        return nullptr;
    auto *frame = qobject_cast<TCategoryListFrame *>(m_categoryFrame(ywlb->Value().toInt()));
    // One code may stand for an instrument and the contracts listed below
    // it: the row's method prefix names the list whose dialog it opens.
    const TField *prefix = row->FindField(QStringLiteral("vc_category"));
    return frame ? frame->FrameServing(prefix ? prefix->AsString() : QString()) : nullptr;
}

bool TPendingFrame::reviewSelection()
{
    // Every selected row goes to the review, whoever may verify it: the
    // review reads each record and counts those this user may not verify,
    // and those no list here can read (a row without a dialog unit).
    QList<TReviewItem> items;
    ForSelectedRows([&](const TADODataSet *row) {
        TCategoryListFrame *frame = frameOf(row);
        if (frame)
            items << TReviewItem{frame->Decl().Review, frame->GetRecordKey(row), frame->VerifyFlag, QString(), QString()};
        else
            items << TReviewItem{};
        return true;
    });
    const bool sent = RunBulkReview(TReviewAction::Verify, items);
    if (sent)
        RefreshList();
    return sent;
}

bool TPendingFrame::openCurrentIn(int mode)
{
    TCategoryListFrame *category = frameOf(ADODataSet1);
    if (!category)
        return false;
    // The key as the category's list builds it from its own row: the same
    // fields, by the category frame's LookField, read from this row.
    const Variant key = category->GetRecordKey(ADODataSet1);
    if (key.isEmptyOrNull())
        return false;
    category->OpenRecordAt(key, mode);
    // Whatever the dialog ended with, the row may have been verified or
    // changed meanwhile: the list shows the pending changes as they are now.
    RefreshList();
    return false;
}
