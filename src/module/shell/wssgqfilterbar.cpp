// The window's filter bar, which every frame reads through GetQueryParams
// (the 待复核 list through GetPendingParams): its controls, the events that
// reload the current list, and the line a print of the list gets from it.
#include "wssgqwindow.h"

#include <controls/combobook.h>
#include <controls/datetimepicker.h>
#include <controls/qvcontrols.h>
#include <controls/repexport.h>
#include <framework/Base_ListFrame.h>
#include <hostintf/xmloperator.h>
#include <services/pubutils.h>
#include <values/datetime.h>

#include <QComboBox>

#include <QToolButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QStatusBar>
#include <QToolButton>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace {

// The bar owns the label as its parent, and the layout only places it. The pointer is returned for
// callers that change the caption later.
TLabel *addLabel(QWidget *bar, QHBoxLayout *line, const QString &text)
{
    auto *label = new TLabel(text, bar);
    line->addWidget(label);
    return label;
}

} // namespace

// Two lines in one panel.
void TWssgq::buildFilterBar(QVBoxLayout *column)
{
    // The panel must exist before the three builders run, because they parent their controls to
    // it.
    pnlFilter = new QWidget(this);
    pnlFilter->setObjectName(QStringLiteral("pnlFilter"));
    auto *filterLines = new QVBoxLayout(pnlFilter);
    filterLines->setContentsMargins(0, 0, 0, 0);
    filterLines->setSpacing(column->spacing());
    filterLines->addLayout(buildFilterLine());
    filterLines->addLayout(buildQuoteLine());
    // This line is a widget rather than a bare layout, so that one call hides or shows all its
    // controls.
    filterLines->addWidget(buildDeskLine());
    column->addWidget(pnlFilter);
}

QHBoxLayout *TWssgq::buildFilterLine()
{
    auto *filter = new QHBoxLayout;
    filter->setContentsMargins(4, 0, 4, 0);
    filter->setSpacing(4);
    addBookSelectors(filter);
    addDateRange(filter);
    addCodeFilters(filter);
    filter->addStretch(1);
    addImportHelp(filter);
    return filter;
}

// 账套: the books' selector and the quotes' one, of which one is shown.
void TWssgq::addBookSelectors(QHBoxLayout *line)
{
    addLabel(pnlFilter, line, QStringLiteral("账套"));
    cbbZT = new TqvComboBook(pnlFilter);
    cbbZT->setObjectName(QStringLiteral("cbbZT"));
    cbbZT->SetMultiSelect(true);
    cbbZT->setFixedWidth(150);
    line->addWidget(cbbZT);
    // Query documents, the print line and the grants read the books through ActiveBookSelector, so
    // they need not know which of the two boxes is in use.
    cbbHQZT = new TqvComboBook(pnlFilter);
    cbbHQZT->setObjectName(QStringLiteral("cbbHQZT"));
    cbbHQZT->SetMultiSelect(true);
    cbbHQZT->setFixedWidth(150);
    line->addWidget(cbbHQZT);
}

void TWssgq::addDateRange(QHBoxLayout *line)
{
    addLabel(pnlFilter, line, QStringLiteral("开始日期"));
    dtpKsrq = new TDateTimePicker(pnlFilter);
    dtpKsrq->setObjectName(QStringLiteral("dtpKsrq"));
    dtpKsrq->setCalendarPopup(true);
    line->addWidget(dtpKsrq);
    addLabel(pnlFilter, line, QStringLiteral("结束日期"));
    dtpJsrq = new TDateTimePicker(pnlFilter);
    dtpJsrq->setObjectName(QStringLiteral("dtpJsrq"));
    dtpJsrq->setCalendarPopup(true);
    line->addWidget(dtpJsrq);
}

// The market code and name boxes (their captions follow the category).
void TWssgq::addCodeFilters(QHBoxLayout *line)
{
    lblGqdm = addLabel(pnlFilter, line, QStringLiteral("股权市场代码"));
    lblGqdm->setObjectName(QStringLiteral("lblGqdm"));
    edtGqdm = new TEdit(pnlFilter);
    edtGqdm->setObjectName(QStringLiteral("edtGqdm"));
    edtGqdm->setMinimumWidth(60);
    edtGqdm->setMaximumWidth(100);
    // This sends the box's key presses through eventFilter below before the box itself sees them.
    edtGqdm->installEventFilter(this);
    line->addWidget(edtGqdm, 1);
    lblGqmc = addLabel(pnlFilter, line, QStringLiteral("股权市场名称"));
    lblGqmc->setObjectName(QStringLiteral("lblGqmc"));
    edtGqmc = new TEdit(pnlFilter);
    edtGqmc->setObjectName(QStringLiteral("edtGqmc"));
    edtGqmc->setMinimumWidth(60);
    edtGqmc->setMaximumWidth(120);
    edtGqmc->installEventFilter(this);
    line->addWidget(edtGqmc, 1);
    // Both boxes emptied, the list loaded once.
    btnClearFilter = new QToolButton(pnlFilter);
    btnClearFilter->setObjectName(QStringLiteral("btnClearFilter"));
    btnClearFilter->setText(QStringLiteral("清除"));
    btnClearFilter->setToolTip(QStringLiteral("清除市场代码和市场名称的过滤"));
    btnClearFilter->setAutoRaise(true);
    line->addWidget(btnClearFilter);
    connect(btnClearFilter, &QToolButton::clicked, this, [this] {
        // With nothing to clear, the list on show is already unfiltered by text and is not loaded
        // again.
        if (edtGqdm->text().isEmpty() && edtGqmc->text().isEmpty())
            return;
        // The handlers are set aside so that neither clear runs OnChange while the other box still
        // holds its text. They are put back before the one explicit call, which stores both empty
        // filters in the selected node and reloads.
        const TNotifyEvent code = edtGqdm->OnChange, name = edtGqmc->OnChange;
        edtGqdm->OnChange = nullptr;
        edtGqmc->OnChange = nullptr;
        edtGqdm->clear();
        edtGqmc->clear();
        edtGqdm->OnChange = code;
        edtGqmc->OnChange = name;
        FilterTextChange();
    });
}

void TWssgq::addImportHelp(QHBoxLayout *line)
{
    lblImportHelp = new TLabel(QStringLiteral("<a href=\"#\" style=\"color:#0000FF; text-decoration:underline\">导入说明</a>"), pnlFilter);
    lblImportHelp->setObjectName(QStringLiteral("lblImportHelp"));
    lblImportHelp->setTextFormat(Qt::RichText);
    lblImportHelp->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblImportHelp->setCursor(Qt::PointingHandCursor);
    // The link's target is ignored; it is there only to make the text clickable. The lambda
    // returns true itself because ShowImportInstructions has no result.
    connect(lblImportHelp, &QLabel::linkActivated, this, [this] {
        runFrameCommand([](IFrameCommands *c) { c->ShowImportInstructions(); return true; });
    });
    line->addWidget(lblImportHelp);
}

// The quote check boxes (债权行情 only) have a line of their own: the
// first line is full, and the window keeps its width in every category.
QHBoxLayout *TWssgq::buildQuoteLine()
{
    auto *quotes = new QHBoxLayout;
    quotes->setContentsMargins(4, 0, 4, 0);
    quotes->setSpacing(12);
    // Both start checked: the first list of 债权行情 shows both kinds.
    cbxZddrhq = new TCheckBox(QStringLiteral("显示自动导入行情"), pnlFilter);
    cbxZddrhq->setObjectName(QStringLiteral("cbxZddrhq"));
    cbxZddrhq->setChecked(true);
    // A hidden box still counts: GetQueryParams reads both in every category, so boxes nobody has
    // touched send "1".
    cbxZddrhq->hide();
    quotes->addWidget(cbxZddrhq);
    cbxsghq = new TCheckBox(QStringLiteral("显示手工行情"), pnlFilter);
    cbxsghq->setObjectName(QStringLiteral("cbxsghq"));
    cbxsghq->setChecked(true);
    cbxsghq->hide();
    quotes->addWidget(cbxsghq);
    quotes->addStretch(1);
    return quotes;
}

// 待复核's category, maker and whether the bar's dates bound the changes.
QWidget *TWssgq::buildDeskLine()
{
    pnlDeskFilter = new QWidget(pnlFilter);
    pnlDeskFilter->setObjectName(QStringLiteral("pnlDeskFilter"));
    auto *line = new QHBoxLayout(pnlDeskFilter);
    line->setContentsMargins(4, 0, 4, 0);
    line->setSpacing(4);
    addLabel(pnlDeskFilter, line, QStringLiteral("业务类别"));
    cbbDeskYwlb = new QComboBox(pnlDeskFilter);
    cbbDeskYwlb->setObjectName(QStringLiteral("cbbDeskYwlb"));
    // The item's data, not its caption, goes into the pending list's document. "全部" carries an
    // empty string, so its element is sent empty.
    cbbDeskYwlb->addItem(QStringLiteral("全部"), QString());
    for (const TCategory &c : m_categories.Categories()) {
        if (c.Frame)
            cbbDeskYwlb->addItem(c.Caption, QString::number(c.Ywlb));
    }
    line->addWidget(cbbDeskYwlb);
    addLabel(pnlDeskFilter, line, QStringLiteral("制作人"));
    cbbDeskMaker = new QComboBox(pnlDeskFilter);
    cbbDeskMaker->setObjectName(QStringLiteral("cbbDeskMaker"));
    cbbDeskMaker->addItem(QStringLiteral("全部"), QString());
    QStringList ids;
    QStringList names;
    FillDictionary(QStringLiteral("用户列表"), ids, names);
    // The loop stops at the shorter list, so 3 ids with 2 names give two makers and no index runs
    // past the end. With empty lists "全部" stays the only choice.
    for (qsizetype i = 0; i < ids.size() && i < names.size(); ++i)
        cbbDeskMaker->addItem(names.at(i), ids.at(i));
    line->addWidget(cbbDeskMaker);
    cbxDeskDates = new TCheckBox(QStringLiteral("按修改日期"), pnlDeskFilter);
    cbxDeskDates->setObjectName(QStringLiteral("cbxDeskDates"));
    cbxDeskDates->setToolTip(QStringLiteral("只列出修改时间在开始日期和结束日期之间的修改"));
    line->addWidget(cbxDeskDates);
    line->addStretch(1);
    // Connected only after both boxes are filled: the first addItem moves the current index from
    // -1 to 0 and would otherwise call deskFilterChange while the bar is still being built.
    connect(cbbDeskYwlb, &QComboBox::currentIndexChanged, this, [this] { deskFilterChange(); });
    connect(cbbDeskMaker, &QComboBox::currentIndexChanged, this, [this] { deskFilterChange(); });
    cbxDeskDates->OnClick = [this](QObject *) { deskFilterChange(); };
    pnlDeskFilter->hide();
    return pnlDeskFilter;
}

void TWssgq::deskFilterChange()
{
    // These controls affect the 待复核 list alone, so a change while another node is selected loads
    // nothing. The m_destroying test comes first, so the selected node is not asked for during
    // teardown.
    if (!m_destroying && SelectedNode() == m_deskNode)
        refreshCurrent();
}

// Unlike GetQueryParams this starts from a new document and overwrites whatever Xml held. Names
// and values are two lists matched by position, so an element added to one needs its value at the
// same place in the other. Without the date check box, begin and end are sent empty; with it they
// are written as yyyy-MM-dd.
bool TWssgq::GetPendingParams(QString &Xml)
{
    const bool dated = cbxDeskDates->isChecked();
    const auto isoDate = [](TDateTimePicker *picker) {
        return DateTimeToDate(picker->DateTime()).toString(QStringLiteral("yyyy-MM-dd"));
    };
    TXMLOperator op(QStringLiteral("<param/>"));
    op.SetElement(QString(),
                  {QStringLiteral("FundID"), QStringLiteral("ywlb"), QStringLiteral("maker"), QStringLiteral("begin"),
                   QStringLiteral("end")},
                  {ActiveBookSelector->GetCodes(), cbbDeskYwlb->currentData().toString(), cbbDeskMaker->currentData().toString(),
                   dated ? isoDate(dtpKsrq) : QString(), dated ? isoDate(dtpJsrq) : QString()});
    Xml = op.xml();
    return true;
}

void TWssgq::connectReportLine(TRepPrintAction *print)
{
    // Once an action: the report line names the books and the period the
    // filter bar shows when the user prints.
    if (!print || print->property("wssgqReportLine").toBool())
        return;
    // The mark sits on the action itself, so a second call for the same action adds no second
    // connection, while a new action still gets its own.
    print->setProperty("wssgqReportLine", true);
    connect(print, &TRepPrintAction::aboutToPrint, this, [this, print] {
        print->SetBooks(ActiveBookSelector ? ActiveBookSelector->SelectionText() : QString());
        // 待复核 names a period only when its changes are bounded by one.
        const bool dated = SelectedNode() != m_deskNode || cbxDeskDates->isChecked();
        print->SetBeginDate(dated ? DateTimeToDate(dtpKsrq->DateTime()) : QDate());
        print->SetEndDate(dated ? DateTimeToDate(dtpJsrq->DateTime()) : QDate());
    });
}

// The caller may pass a document of its own, and the bar's elements are set in it; only an empty
// text is replaced by a bare param. If the text does not parse, Xml is left as it was, and false
// means that no list should be loaded.
bool TWssgq::GetQueryParams(QString &Xml)
{
    if (Xml.isEmpty())
        Xml = QStringLiteral("<param/>");
    TXMLOperator op(Xml);
    if (!op.isValid())
        return false;
    const QString codes = ActiveBookSelector->GetCodes();
    const auto flag = [](TCheckBox *box) { return box->isChecked() ? QStringLiteral("1") : QStringLiteral("0"); };
    // Names and values are matched by position here too. With no book selected, FundID gets two
    // quote characters while ztbh stays empty; otherwise both carry the same codes.
    op.SetElement(QString(),
                  {QStringLiteral("FundID"), QStringLiteral("ztbh"), QStringLiteral("begin"), QStringLiteral("end"),
                   QStringLiteral("gqdm"), QStringLiteral("gqmc"), QStringLiteral("Verify"), QStringLiteral("showzddrhq"),
                   QStringLiteral("showsghq")},
                  {codes.isEmpty() ? QStringLiteral("''") : codes, codes, qvDateToStr(dtpKsrq->DateTime()),
                   qvDateToStr(dtpJsrq->DateTime()), edtGqdm->text(), edtGqmc->text(), VerifyFlag, flag(cbxZddrhq),
                   flag(cbxsghq)});
    Xml = op.xml();
    return true;
}

// The event handlers of the bar end here. Without a current frame nothing is loaded.
void TWssgq::refreshCurrent()
{
    if (TBaseListFrame *frame = CurrentFrame())
        frame->RefreshList();
}

// The commas around the codes make the test match a whole code: "0,10" becomes ",0,10," and
// contains ",0,", while "10,20" becomes ",10,20," and does not. While the other selector is
// active, PublicSelected keeps its last value.
void TWssgq::updatePublicSelected()
{
    if (ActiveBookSelector == cbbHQZT)
        PublicSelected = (QLatin1Char(',') + cbbHQZT->GetCodes() + QLatin1Char(',')).contains(QLatin1String(",0,"));
}

// A change made while m_switching is set is ignored. Otherwise the public flag and the frame's
// property are brought up to date before the reload, so that anything reading them during the load
// finds the new selection.
void TWssgq::BookSelectorChange()
{
    if (m_destroying || m_switching)
        return;
    updatePublicSelected();
    if (TBaseListFrame *frame = CurrentFrame())
        markChecker(frame);
    refreshCurrent();
}

void TWssgq::markChecker(TBaseListFrame *frame)
{
    // One book with the verify bit is enough; an empty selection leaves this false.
    bool verifies = false;
    for (const QString &code : ActiveBookSelector->GetCodes().split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const int grant = ActiveBookSelector->GetBookGrant(code.trimmed());  // -1: a book not offered
        // The bit test alone would accept -1, whose bits are all set (-1 & 4 is 4), hence the
        // check for a positive grant. A grant of 5 counts (5 & 4 is 4), a grant of 3 does not.
        verifies = verifies || (grant > 0 && (grant & 4));
    }
    frame->setProperty("CountsPendingOutside", verifies);
}

void TWssgq::FilterTextChange()
{
    if (m_destroying)
        return;
    // The texts are stored with the selected node before the reload, so each node has its own code
    // and name filter.
    if (TYwlbNode *node = SelectedNode()) {
        node->CodeFilter = edtGqdm->text();
        node->NameFilter = edtGqmc->text();
    }
    updatePublicSelected();
    refreshCurrent();
}

void TWssgq::StartDateChange()
{
    if (m_destroying || m_syncingDates)
        return;
    // The end date follows a start date moved past it; the list is then
    // loaded once, for the range the filter bar shows.
    if (dtpJsrq->DateTime() < dtpKsrq->DateTime()) {
        // Setting the other picker can call EndDateChange, which returns at once while this flag
        // is up. If the start moves to the 10th with the end on the 5th, the end becomes the 10th
        // and the list loads once.
        m_syncingDates = true;
        dtpJsrq->SetDateTime(dtpKsrq->DateTime());
        m_syncingDates = false;
    }
    refreshCurrent();
}

void TWssgq::EndDateChange()
{
    if (m_destroying || m_syncingDates)
        return;
    // The mirror of StartDateChange: an end moved before the start pulls the start back. With the
    // start on the 10th and the end moved to the 5th, both show the 5th, so the range is never
    // sent reversed.
    if (dtpKsrq->DateTime() > dtpJsrq->DateTime()) {
        m_syncingDates = true;
        dtpKsrq->SetDateTime(dtpJsrq->DateTime());
        m_syncingDates = false;
    }
    refreshCurrent();
}

void TWssgq::QuoteCheckClick()
{
    if (!m_destroying)
        refreshCurrent();
}

void TWssgq::addRangeNotice(QStatusBar *bar)
{
    lblNotice = new QLabel(bar);
    lblNotice->setObjectName(QStringLiteral("lblNotice"));
    // Rich text is needed for the link in the notice, which is why frameRangeNotice escapes the
    // text a frame sends.
    lblNotice->setTextFormat(Qt::RichText);
    lblNotice->hide();
    bar->addWidget(lblNotice, 1);
    connect(lblNotice, &QLabel::linkActivated, this, [this] { ShowNoticedDates(); });
}

// The signal is looked up by name at run time, so its text must be in normalized form, without
// spaces or const references. A changed signature makes the lookup fail silently, and the notices
// then stop without a compile error.
void TWssgq::listenToNotices(TBaseListFrame *frame)
{
    // The kit's frames announce; a frame of another make has no such signal.
    if (frame->metaObject()->indexOfSignal("RangeNotice(QString,QDate,QDate)") >= 0)
        connect(frame, SIGNAL(RangeNotice(QString,QDate,QDate)), this, SLOT(frameRangeNotice(QString,QDate,QDate)));
}

void TWssgq::frameRangeNotice(const QString &text, const QDate &from, const QDate &to)
{
    // sender() is set only when this runs through a signal connection, so a direct call would be
    // ignored. A notice from a frame that is no longer the current one is dropped, as its dates
    // would belong to another list.
    if (m_destroying || sender() != CurrentFrame())
        return;
    if (text.isEmpty()) {
        clearRangeNotice();
        return;
    }
    m_noticeFrom = from;
    m_noticeTo = to;
    // One valid date is enough for the link; with neither there is nothing to widen and the text
    // stands alone.
    const bool widens = from.isValid() || to.isValid();
    lblNotice->setText(text.toHtmlEscaped()
                       + (widens ? QStringLiteral(" <a href=\"show\">显示</a>") : QString()));
    lblNotice->show();
}

// The dates go with the text, so that no later call can widen the range from a notice no longer
// shown.
void TWssgq::clearRangeNotice()
{
    lblNotice->clear();
    lblNotice->hide();
    m_noticeFrom = m_noticeTo = QDate();
}

void TWssgq::ShowNoticedDates()
{
    // Copied first, because clearRangeNotice resets both members.
    const QDate from = m_noticeFrom, to = m_noticeTo;
    clearRangeNotice();
    // The flag keeps the two date handlers quiet, so moving both ends costs one reload, the one at
    // the end.
    m_syncingDates = true;
    // The range is only ever widened. With the bar at the 10th to the 20th and a notice for the
    // 5th to the 15th, the start moves to the 5th and the end stays on the 20th. A null date
    // leaves its side alone.
    if (from.isValid() && from < DateTimeToDate(dtpKsrq->DateTime()))
        dtpKsrq->SetDateTime(DateToDateTime(from));
    if (to.isValid() && to > DateTimeToDate(dtpJsrq->DateTime()))
        dtpJsrq->SetDateTime(DateToDateTime(to));
    m_syncingDates = false;
    refreshCurrent();
}

bool TWssgq::eventFilter(QObject *watched, QEvent *e)
{
    // A line feed (Ctrl+Enter) never reaches the filter boxes.
    if ((watched == edtGqdm || watched == edtGqmc) && e->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(e);
        const bool ctrlEnter = (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
                               && (key->modifiers() & Qt::ControlModifier);
        // Returning true swallows the key. The text test also catches a line feed produced by some
        // other key combination; a plain Enter carries a carriage return and passes through to the
        // box.
        if (ctrlEnter || key->text() == QLatin1String("\n"))
            return true;
    }
    return QWidget::eventFilter(watched, e);
}
