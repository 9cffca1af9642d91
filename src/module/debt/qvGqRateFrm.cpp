/*
 * Shows one debt's floating-rate schedule in a modal window and edits it in memory, taking and
 * giving it as recordset text. EditRates loads the text into adoList and writes it back only when
 * a handler set Modified; CompareRates shows a merged read-only list of two versions, and
 * RatesDiffer compares them without a window. The add, edit and delete handlers wrap adoList's
 * recordset in a short-lived keyed helper, change it and hand it back through RatesChanged. MainBh
 * has to be set before CompareRates, and the names and RateMode before the window is shown.
 */
#include "qvGqRateFrm.h"

#include "qvGqRateSetFrm.h"

#include <controls/modalseam.h>
#include <framework/Base_ListFrame.h>
#include <framework/adodataset.h>
#include <framework/dbgrid.h>
#include <hostintf/dllinterface.h>
#include <hostintf/msgbox.h>
#include <kit/categoryframe.h>
#include <recordset/psADODB.h>
#include <recordset/recordset.h>
#include <values/format.h>

#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <QMap>

#include <cmath>
#include <memory>

namespace {

// The order matters: key values are passed to FindKey as debt number first, date second.
const QString kLookField = QStringLiteral("L_MAINBH;D_TXRQ");
const QString kDateField = QStringLiteral("D_TXRQ");
const QString kRateField = QStringLiteral("EN_JXLL");
const QString kDebtField = QStringLiteral("L_MAINBH");

// The schedule the window needs: one of the given text when it has the
// three fields, else an empty one of them (rows added there leave the
// state l_xgbz out).
RecordsetPtr ScheduleOf(const QString &Rates)
{
    // Only rs is tested: null, or a recordset lacking one of the fields, falls through to the
    // empty schedule, so callers use the result without a null check.
    RecordsetPtr rs;
    XmlToRecordSet(Rates, rs);
    if (rs && rs->field(kDebtField) && rs->field(kDateField) && rs->field(kRateField))
        return rs;
    return Recordset::create({
        FieldDef{.name = QStringLiteral("l_mainbh"), .type = ftInteger},
        FieldDef{.name = QStringLiteral("d_txrq"), .type = ftDate},
        FieldDef{.name = QStringLiteral("en_jxll"), .type = ftDouble},
    });
}

// A schedule's rates by day, each as its exact text.
QMap<qint64, QString> RatesByDay(const QString &Rates)
{
    // The floor drops a time of day (45000.75 becomes day 45000), and a later row of the same day
    // replaces the earlier one. The map is ordered by day, so the row order of the text has no
    // effect on a comparison.
    QMap<qint64, QString> byDay;
    const RecordsetPtr rs = ScheduleOf(Rates);
    for (rs->moveFirst(); !rs->eof(); rs->moveNext())
        byDay.insert(qint64(std::floor(rs->field(kDateField)->value().toDate())),
                     rs->field(kRateField)->value().toString());
    return byDay;
}

// The same rate written two ways ("4.2" and "4.20000000") is no change.
bool SameRate(const QString &a, const QString &b)
{
    return VarCompareValue(Variant::fromDecimal(a), Variant::fromDecimal(b)) == 0;
}

// A two-field key arrives as an array; a single value is wrapped, so FindKey gets a list either
// way.
QVector<Variant> KeyValues(const Variant &NodeID)
{
    return NodeID.isArray() ? NodeID.items() : QVector<Variant>{NodeID};
}

} // namespace

TqvGqRateForm::TqvGqRateForm(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("qvGqRateForm"));
    setWindowTitle(QStringLiteral("浮息利率设置"));
    setFixedSize(347, 416);

    adoList = new TADODataSet(this);
    adoList->setObjectName(QStringLiteral("adoList"));

    frmRate = new TBaseListFrame(this);
    frmRate->setObjectName(QStringLiteral("frmRate"));
    frmRate->dsData->SetDataSet(adoList);

    ToolBar1 = MakeFrameToolBar(this, {frmRate->acAdd, frmRate->acEdit, frmRate->acDel, nullptr, frmRate->acRefresh,
                                       nullptr, frmRate->acClose});
    const auto button = [this](TAction *action, const char *name) {
        auto *b = qobject_cast<QToolButton *>(ToolBar1->widgetForAction(action));
        b->setObjectName(QLatin1String(name));
        return b;
    };
    tsAdd = button(frmRate->acAdd, "tsAdd");
    tsEdit = button(frmRate->acEdit, "tsEdit");
    tsDel = button(frmRate->acDel, "tsDel");
    ToolButton1 = button(frmRate->acRefresh, "ToolButton1");
    tsClose = button(frmRate->acClose, "tsClose");

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar1);
    layout->addWidget(frmRate);

    // Both columns 120 wide, titles centred; the date right-aligned, the
    // rate as the grid aligns numbers.
    const struct {
        const char *field;
        const char *title;
    } columns[] = {
        {"d_txrq", "调息日期"},
        {"en_jxll", "税前百元利率"},
    };
    for (const auto &c : columns) {
        TColumnEh *column = frmRate->FindColumn(QLatin1String(c.field), true);
        column->SetTitle(QString::fromUtf8(c.title));
        column->SetTitleAlignment(Qt::AlignCenter);
        column->SetWidth(120);
    }
    frmRate->FindColumn(QStringLiteral("d_txrq"), false)->SetAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Two decimals are always shown and up to six more when present: 4.2 reads 4.20, while
    // 4.12345678 keeps all eight.
    frmRate->FindColumn(QStringLiteral("en_jxll"), false)->SetDisplayFormat(QStringLiteral(",##0.00######"));

    // Create: the frame's key fields, events and sorting.
    frmRate->SetLookField(kLookField);
    frmRate->OnAddNode = [this](Variant &NodeID) { return AddRate(NodeID); };
    frmRate->OnEditNode = [this](const Variant &NodeID) { return EditRate(NodeID); };
    frmRate->OnDelNode = [this](const Variant &NodeID) { return DelRate(NodeID); };
    // Edits exist only in adoList until EditRates returns them, so a refresh that reread the rows
    // would lose them.
    frmRate->OnRefresh = [](TADODataSet *&) {}; // the rows stay as they are
    frmRate->SetSortEnabled(true);
    frmRate->acAdd->OnUpdate = [this](TAction *action) { frmAddUpdate(action); };
    frmRate->acEdit->OnUpdate = [this](TAction *action) { frmEditUpdate(action); };
    frmRate->acDel->OnUpdate = [this](TAction *action) { frmDelUpdate(action); };
    Modified = false;
}

TqvGqRateForm::~TqvGqRateForm() = default;

void TqvGqRateForm::LoadRates(const QString &Rates)
{
    RecordsetPtr rs = ScheduleOf(Rates);
    rs->setSort(kDateField);
    adoList->SetRecordset(rs);
}

// Merges two versions by day; l_xgbz says what happened: 0 same, 1 added, 2 changed, 3 removed.
// With day 100 at 4.15 and day 200 at 4.2 before, and day 100 at 4.3 and day 300 at 4.2 now, day
// 100 gets state 2 with 4.15 in vc_yll, day 300 state 1 and day 200 state 3. A removed row carries
// its old rate in en_jxll and leaves vc_yll null.
void TqvGqRateForm::CompareRates(const QString &Rates, const QString &Before)
{
    const QMap<qint64, QString> now = RatesByDay(Rates);
    const QMap<qint64, QString> before = RatesByDay(Before);
    RecordsetPtr rs = Recordset::create({
        FieldDef{.name = QStringLiteral("l_mainbh"), .type = ftInteger},
        FieldDef{.name = QStringLiteral("d_txrq"), .type = ftDate},
        FieldDef{.name = QStringLiteral("en_jxll"), .type = ftNumeric, .precision = 24, .numericScale = 8},
        FieldDef{.name = QStringLiteral("l_xgbz"), .type = ftInteger},
        FieldDef{.name = QStringLiteral("vc_yll"), .type = ftVarWChar, .maxLength = 30},
    });
    // The rate before as the rate column shows its figures: "4.15", not
    // "4.15000000".
    const auto plain = [](QString text) {
        // Without this test a whole number would lose its own zeros, 100 becoming 1. With it, 4.00
        // is cut to "4." and then to 4.
        if (text.contains(QLatin1Char('.'))) {
            while (text.endsWith(QLatin1Char('0')))
                text.chop(1);
            if (text.endsWith(QLatin1Char('.')))
                text.chop(1);
        }
        return text;
    };
    const auto append = [&](qint64 day, const QString &rate, int state, const QString &was) {
        rs->appendRow({MainBh, Variant::fromDate(double(day)), Variant::fromDecimal(rate), state,
                       was.isEmpty() ? Variant::null() : Variant(plain(was))});
    };
    for (auto it = now.cbegin(); it != now.cend(); ++it) {
        const auto was = before.constFind(it.key());
        if (was == before.cend())
            append(it.key(), it.value(), 1, QString());
        else if (!SameRate(*was, it.value()))
            append(it.key(), it.value(), 2, *was);
        else
            append(it.key(), it.value(), 0, QString());
    }
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        if (!now.contains(it.key()))
            append(it.key(), it.value(), 3, QString());
    rs->setSort(kDateField);
    adoList->SetRecordset(rs);

    // The merged list also holds removed rows, so it must not be edited or given back as a
    // schedule. This mode makes the update handlers disable add, edit and delete.
    RateMode = rmReadOnly;
    TColumnEh *state = frmRate->FindColumn(QStringLiteral("l_xgbz"), true);
    state->SetTitle(QStringLiteral("变动"));
    state->SetTitleAlignment(Qt::AlignCenter);
    state->SetWidth(40);
    // Keys and captions pair by position, so both lists have to change together; state 0 is in
    // neither.
    state->SetKeyList({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    state->SetPickList({QStringLiteral("新增"), QStringLiteral("修改"), QStringLiteral("删除")});
    TColumnEh *was = frmRate->FindColumn(QStringLiteral("vc_yll"), true);
    was->SetTitle(QStringLiteral("原利率"));
    was->SetTitleAlignment(Qt::AlignCenter);
    was->SetWidth(90);
    was->SetAlignment(Qt::AlignRight | Qt::AlignVCenter);
    frmRate->DBGridEh1->dataModel()->setHighlightPending(true);
    // Room for the two added columns, 40 + 90. Each call widens the window again, so one window is
    // meant for one comparison.
    setFixedWidth(width() + 130);
}

QString TqvGqRateForm::RatesText() const
{
    QString xml;
    RecordSetToXml(adoList->Recordset(), xml);
    return xml;
}

void TqvGqRateForm::frmAddUpdate(TAction *action)
{
    action->setEnabled(RateMode != rmReadOnly);
}

void TqvGqRateForm::frmEditUpdate(TAction *action)
{
    const TADODataSet *ds = frmRate->DataSet();
    action->setEnabled(RateMode != rmReadOnly && ds && ds->Active() && !ds->IsEmpty() && action->HasExecuteHandler());
}

void TqvGqRateForm::frmDelUpdate(TAction *action)
{
    frmEditUpdate(action);
}

void TqvGqRateForm::showEvent(QShowEvent *event)
{
    setWindowTitle(Format(QStringLiteral("浮息产品[%s %s]利率维护"), {DebtCode, DebtName}));
    // Centred on the first show only, so a window shown again stays where the user moved it.
    if (!m_positioned) {
        m_positioned = true;
        CentreOnMainForm(this);
    }
    // RateMode is set after the constructor has run, so the action states are worked out here,
    // before the window appears.
    for (TAction *action : {frmRate->acAdd, frmRate->acEdit, frmRate->acDel})
        action->Update();
    frmRate->BringToFront();
    QDialog::showEvent(event);
}

// The caller owns the result and deletes it through a unique_ptr when its handler ends. It is
// given adoList's own recordset, not a clone like the probe in AddRate. The key names are joined
// with commas here, although kLookField separates them with semicolons.
TpsADOData *TqvGqRateForm::KeyedRows()
{
    auto *rows = new TpsADOData(this);
    rows->SetRecordset(adoList->Recordset());
    rows->SetKeyFields(frmRate->KeyFieldNames().join(QLatin1Char(',')));
    return rows;
}

// The last data step of each handler. The helper must still be alive, because its key fields give
// the sort order.
void TqvGqRateForm::RatesChanged(TpsADOData *rows)
{
    RecordsetPtr rs = rows->Recordset();
    rs->setSort(rows->KeyFieldsText()); // an appended row takes its place by date
    adoList->SetRecordset(rs);
}

bool TqvGqRateForm::AddRate(Variant &NodeID)
{
    // The slots are debt number, code, name, date and rate. EditRate builds the same order, and
    // the results are read back from slots 3 and 4, so the row dialogs and both handlers depend on
    // it.
    QVector<Variant> Row{MainBh, DebtCode, DebtName, Variant::null(), 0};
    // Row lives outside the loop, so after a duplicate date is refused AddRateRow gets the values
    // just entered. The loop ends with an unused date or when AddRateRow returns false, which
    // leaves the schedule and Modified untouched.
    for (;;) {
        if (!qvGqRateSetFrm::AddRateRow(Row))
            return false;
        // Looked up on a clone: the grid's current row stays the one the
        // user highlighted, whatever the dialog ends with.
        const RecordsetPtr clone = adoList->Recordset()->clone();
        TpsADOData probe;
        probe.SetRecordset(clone);
        probe.SetKeyFields(frmRate->KeyFieldNames().join(QLatin1Char(',')));
        clone->setSort(probe.KeyFieldsText()); // the binary search's order
        if (!probe.FindKey({Row.at(0), Row.at(3)}, true))
            break;
        qvMsgBox(QStringLiteral("已经存在该调息日的利率信息"), QStringLiteral("浮息利率新增条目"), MB_ICONWARNING);
    }
    Modified = true;
    const std::unique_ptr<TpsADOData> rows(KeyedRows());
    Recordset &rs = *rows->Recordset();
    rs.addNew();
    TpsADOData::SetFieldValue(rs.field(kDebtField), Row.at(0));
    TpsADOData::SetFieldValue(rs.field(kDateField), Row.at(3));
    TpsADOData::SetFieldValue(rs.field(kRateField), Row.at(4));
    RatesChanged(rows.get());
    // Hands the frame the new row's key in kLookField order, as an array that KeyValues can
    // unpack.
    NodeID = Variant({Row.at(0), Row.at(3)});
    return true;
}

// Only the rate is written back. The date, part of the key, stays as it was whatever Row holds
// afterwards, so no duplicate check is needed here. A key that is not found ends the edit before
// the dialog opens.
bool TqvGqRateForm::EditRate(const Variant &NodeID)
{
    const std::unique_ptr<TpsADOData> rows(KeyedRows());
    if (!rows->FindKey(KeyValues(NodeID), true))
        return false;
    Recordset &rs = *rows->Recordset();
    // The rate as the schedule holds it: a decimal keeps its digits.
    QVector<Variant> Row{MainBh, DebtCode, DebtName, TpsADOData::GetFieldValue(rs.field(kDateField)),
                         rs.field(kRateField)->value()};
    if (!qvGqRateSetFrm::EditRateRow(Row))
        return false;
    Modified = true;
    TpsADOData::SetFieldValue(rs.field(kRateField), Row.at(4));
    RatesChanged(rows.get());
    return true;
}

bool TqvGqRateForm::DelRate(const Variant &NodeID)
{
    if (qvMsgBox(QStringLiteral("请确认是否删除所选的利率记录"), QStringLiteral("确认删除"), 289) != IDOK)
        return false;
    Modified = true;
    const std::unique_ptr<TpsADOData> rows(KeyedRows());
    Recordset &rs = *rows->Recordset();
    rs.moveFirst();
    // The delete acts on the current row, so it has to depend on the key being found; otherwise
    // the first row would go.
    if (rows->FindKey(KeyValues(NodeID), true))
        rs.deleteCurrent();
    RatesChanged(rows.get());
    return false; // the grid shows the remaining rows without a reload
}

namespace qvGqRateFrm {

// Rates is replaced only when the result is true. True means that a change was confirmed, not that
// the schedule differs: adding a row and deleting it again also gives true. RatesDiffer compares
// the contents.
bool EditRates(int MainBh, const QString &DebtCode, const QString &DebtName, int RateMode, QString &Rates)
{
    const auto window = std::make_unique<TqvGqRateForm>();
    window->MainBh = MainBh;
    window->DebtCode = DebtCode;
    window->DebtName = DebtName;
    window->RateMode = RateMode;
    window->LoadRates(Rates);
    ShowModalDialog(window.get());
    if (!window->Modified)
        return false;
    Rates = window->RatesText();
    return true;
}

void CompareRates(int MainBh, const QString &DebtCode, const QString &DebtName, const QString &Rates,
                  const QString &Before)
{
    const auto window = std::make_unique<TqvGqRateForm>();
    window->MainBh = MainBh;
    window->DebtCode = DebtCode;
    window->DebtName = DebtName;
    window->CompareRates(Rates, Before);
    ShowModalDialog(window.get());
}

// Days are compared first, so a moved date counts as a difference even at the same rate. After
// that both maps hold the same days, and each lookup in the loop finds its entry. Two texts
// without usable rows do not differ.
bool RatesDiffer(const QString &Rates, const QString &Before)
{
    const QMap<qint64, QString> now = RatesByDay(Rates);
    const QMap<qint64, QString> before = RatesByDay(Before);
    if (now.keys() != before.keys())
        return true;
    for (auto it = now.cbegin(); it != now.cend(); ++it)
        if (!SameRate(before.value(it.key()), it.value()))
            return true;
    return false;
}

} // namespace qvGqRateFrm
