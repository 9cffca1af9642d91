// The quote list both kinds share: its declaration, and its frame with 行情走势.
#include "qvHqForm.h"

#include "HqSet.h"
#include "quotechart.h"

#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QToolBar>

namespace {

// The field names of a quote row, as the lists answer them.
const QString kBookField = QStringLiteral("L_ZTBH");
const QString kCodeField = QStringLiteral("vc_zqdm");
const QString kNameField = QStringLiteral("vc_zqjc");
// The lists may spell field names in another case than the chart's answer does, so ChartRequest
// compares this one without regard to case.
const QString kPriceField = QStringLiteral("EN_HQJG");

// A small rising line, the chart command's glyph.
QIcon chartGlyph()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x60, 0x60, 0x60), 1));
    p.drawLine(2, 1, 2, 14);
    p.drawLine(2, 14, 15, 14);
    p.setPen(QPen(QColor(0x1f, 0x5f, 0xbf), 2));
    // Pixmap y counts downward, so going from 11 to 3 draws a rise.
    const QPoint line[] = {{3, 11}, {6, 8}, {9, 10}, {14, 3}};
    p.drawPolyline(line, 4);
    return QIcon(pixmap);
}

// A null dataset and an unknown field both give empty text, so ChartRequest can be called without
// testing for either.
QString fieldText(const TADODataSet *ds, const QString &name)
{
    const TField *field = ds ? ds->FindField(name) : nullptr;
    return field ? field->Value().toString().trimmed() : QString();
}

} // namespace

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
    // The three names stand in the order of the template's ztbh, hqrq and zqdm, and KeyParts is
    // their number. Changing one of the three settings means changing the others, or a date would
    // land in the place of a code.
    d.LookField = QStringLiteral("L_ZTBH;D_HQRQ;VC_ZQDM");
    d.RangeField = QStringLiteral("d_hqrq");
    // Book, market code and market name stay in place while the rest scrolls.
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

THqListFrame::THqListFrame(TListDecl decl, int ywlb, QWidget *owner)
    : TCategoryListFrame(std::move(decl), owner)
    , m_ywlb(ywlb)
{
    // One action object serves both the context menu and the toolbar, so its enabled state is
    // worked out once for the two.
    acChart = new TAction(QStringLiteral("行情走势"), this);
    acChart->setObjectName(QStringLiteral("acChart"));
    acChart->setIcon(chartGlyph());
    acChart->SetHint(QStringLiteral("行情走势"));
    acChart->OnUpdate = [this](TAction *a) {
        const TADODataSet *ds = DataSet();
        // The tests run from the outside in: a dataset must exist and be open before its rows are
        // asked about, and a record number of 0 or less counts as no current row.
        a->setEnabled(ds && ds->Active() && !ds->IsEmpty() && ds->RecNo() > 0);
    };
    // The request is built at the click, so it takes the row and the filter as they are then. The
    // result of Show is not needed here, since Show reports its own failures.
    acChart->OnExecute = [this](TAction *) { QuoteChart::Show(ChartRequest(), window()); };
    PopupMenu1->addSeparator();
    PopupMenu1->addAction(acChart);
    ToolBar1 = AddFrameToolBar({acChart});
}

// Collects the request from three sources: the current row, the book column's captions and the
// window's query. A source that gives nothing leaves its fields empty or invalid, and the request
// is returned all the same.
TQuoteChartRequest THqListFrame::ChartRequest() const
{
    TQuoteChartRequest r;
    r.Ywlb = m_ywlb;
    const TADODataSet *ds = DataSet();
    r.Book = fieldText(ds, kBookField);
    r.Code = fieldText(ds, kCodeField);
    r.Name = fieldText(ds, kNameField);
    if (const TColumnEh *books = FindColumn(kBookField, false)) {
        // Codes and captions are matched by position: a code at index 3 of the key list takes the
        // caption at index 3. An unknown code, or a caption list too short for it, falls back to
        // the code itself.
        const qsizetype at = books->KeyList().indexOf(r.Book);
        r.BookName = at >= 0 && at < books->PickList().size() ? books->PickList().at(at) : r.Book;
    }
    // The mask comes from the column's declaration, so the chart follows when the grid's format is
    // changed there.
    for (const TListColumn &c : Decl().Columns)
        if (c.Field.compare(kPriceField, Qt::CaseInsensitive) == 0)
            r.PriceFormat = c.DisplayFormat;
    QString query;
    // GetParams is tested before the call because an empty std::function throws when called.
    // Without a query both dates stay invalid.
    if (GetParams && GetParams(query))
        QueryDateRange(query, r.Begin, r.End);
    return r;
}
