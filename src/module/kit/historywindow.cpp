// 修改历史: the window listing a record's audit trail, and its request.
#include "historywindow.h"

#include <controls/modalseam.h>
#include <controls/qvcontrols.h>
#include <controls/repexport.h>
#include <framework/adodataset.h>
#include <framework/dbgrid.h>
#include <framework/dbgridcolumns.h>
#include <framework/reportactions.h>
#include <hostintf/dllinterface.h>
#include <hostintf/msgbox.h>
#include <hostintf/xmloperator.h>

#include <QResizeEvent>
#include <QToolButton>
#include <QXmlStreamReader>

#include <memory>

namespace {

const QString kHistoryMethod = QStringLiteral("Wssgq_History");

// The attributes a view request carries for its mode, never part of a key.
bool isModeAttribute(QStringView name)
{
    return name.compare(u"Action", Qt::CaseInsensitive) == 0 || name.compare(u"Verify", Qt::CaseInsensitive) == 0;
}

struct HistoryColumn
{
    const char *field;
    const char *title;
    int width;
};

// The window's columns, in the store's answer names.
constexpr HistoryColumn kColumns[] = {
    {"vc_time", "修改时间", 140},   {"vc_user", "操作人", 70},       {"vc_action", "操作", 50},
    {"vc_changes", "修改内容", 320}, {"vc_verifier", "复核人", 70}, {"vc_verify_time", "复核时间", 140},
};

} // namespace

// Copies the attributes of the first element only, whatever its name, and keeps their order. With
// Ywlb 3, a view element holding l_bh="7", Action="2" and YWLB="1" gives a param element with
// ywlb="3" and l_bh="7".
QString HistoryParams(int Ywlb, const QString &viewParams)
{
    QXmlStreamReader reader(viewParams);
    while (!reader.atEnd() && !reader.isStartElement())
        reader.readNext();
    if (!reader.isStartElement())
        return QString();
    QString params = QStringLiteral("<param ywlb=\"%1\"").arg(Ywlb);
    for (const QXmlStreamAttribute &a : reader.attributes()) {
        // The view's own ywlb is dropped in any letter case: ywlb already stands first, and XML
        // forbids the same attribute twice in one element.
        if (isModeAttribute(a.name()) || a.name().compare(u"ywlb", Qt::CaseInsensitive) == 0)
            continue;
        // The reader hands values over unescaped, so they are escaped again here. Name and value
        // go into one arg call, so a name or value containing %1 is not taken for a placeholder.
        params += QStringLiteral(" %1=\"%2\"").arg(a.name().toString(), XmlEscape(a.value().toString()));
    }
    return params + QStringLiteral("/>");
}

THistoryWindow::THistoryWindow(QWidget *parent)
    : TBaseDialogForm(parent)
{
    setObjectName(QStringLiteral("HistoryWindow"));
    setWindowTitle(QStringLiteral("修改历史"));
    SetClientSize(820, 420);
    // Dataset, source and grid are children of the window, so Qt deletes them with it. The grid
    // gets its rows through dsData, once LoadHistory has filled ADODataSet1.
    ADODataSet1 = new TADODataSet(this);
    ADODataSet1->setObjectName(QStringLiteral("ADODataSet1"));
    dsData = new TDataSource(this);
    dsData->SetDataSet(ADODataSet1);
    DBGridEh1 = new TDBGridEh(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->SetDataSource(dsData);
    for (const HistoryColumn &c : kColumns) {
        TColumnEh *column = DBGridEh1->Columns()->Add();
        column->SetFieldName(QString::fromLatin1(c.field));
        column->SetTitle(QString::fromUtf8(c.title));
        column->SetWidth(c.width);
    }
    // The changes, a line a field, show on one line in the cell and whole,
    // line by line, in the tip of a cell too narrow for them.

    const TReportActions report = CreateReportActions(this, "actPrint", "actExcel");
    // Kept as a member because LoadHistory switches it by the row count; btnExport follows it as
    // its default action.
    actExcel = report.exportExcel;
    report.SetTarget(DBGridEh1, QStringLiteral("修改历史"));
    btnExport = new QToolButton(PanelFoot);
    btnExport->setObjectName(QStringLiteral("btnExport"));
    btnExport->setDefaultAction(actExcel);
    btnExport->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    btnExport->setGeometry(8, 8, 80, 25);

    BBtnOK->hide();
    BBtnCancel->setText(QStringLiteral("关闭"));
    placeGrid();
}

THistoryWindow::~THistoryWindow() = default;

void THistoryWindow::placeGrid()
{
    // QRect::bottom() is the last row inside the panel, so a header at y 0 of height 40 gives 39 +
    // 6 = 45. The height below never falls under 60, however small the window.
    const int top = PanelHead->geometry().bottom() + 6;
    const int bottom = PanelFoot->geometry().top() - 6;
    DBGridEh1->setGeometry(8, top, width() - 16, std::max(60, bottom - top));
}

void THistoryWindow::resizeEvent(QResizeEvent *event)
{
    TBaseDialogForm::resizeEvent(event);
    placeGrid();
}

bool THistoryWindow::LoadHistory(int Ywlb, const QString &viewParams, const QString &recordCaption)
{
    SetHeader(QStringLiteral("修改历史"), recordCaption);
    Variant result;
    // CallOrReport has already shown the failure, so nothing more is said here.
    if (!CallOrReport(kHistoryMethod, HistoryParams(Ywlb, viewParams), result, QStringLiteral("获取数据错误"),
                      MB_ICONSTOP))
        return false;
    ADODataSet1->SetRecordset(XmlToRecordSet(result.toString()));
    // The call succeeded but its answer opened no dataset, which needs a message of its own.
    if (!ADODataSet1->Active()) {
        qvMsgBox(QStringLiteral("修改历史读取失败，请刷新后重试"), QStringLiteral("获取数据错误"), MB_ICONSTOP);
        return false;
    }
    // A record without changes is no failure: the window opens with an empty grid and the export
    // disabled.
    actExcel->setEnabled(ADODataSet1->RecordCount() > 0);
    placeGrid();
    return true;
}

void THistoryWindow::ShowFor(int Ywlb, const QString &viewParams, const QString &recordCaption)
{
    const auto window = MakeDialog<THistoryWindow>();
    if (window->LoadHistory(Ywlb, viewParams, recordCaption))
        ShowModalDialog(window.get());
}
