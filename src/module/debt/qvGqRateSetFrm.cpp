#include "qvGqRateSetFrm.h"

#include <controls/currencyedit.h>
#include <controls/datetimepicker.h>
#include <controls/modalseam.h>
#include <controls/qvcontrols.h>
#include <values/datetime.h>
#include <values/decimalmath.h>

#include <memory>

namespace {

// Positions in the row, shared with the callers that build it. The dialog does not touch
// RowMainBh; RowSize is the least length a row needs.
enum RowIndex { RowMainBh = 0, RowCode = 1, RowName = 2, RowDate = 3, RowRate = 4, RowSize = 5 };

// The row's rate exactly: the schedule's field, or the text a row dialog
// wrote back; anything that is no number is 0.
Variant exactRate(const Variant &rate)
{
    Variant exact;
    if (rate.type() == Variant::String)
        return TryStrToDecimal(rate.toString(), exact) ? exact : Variant(0);
    return rate;
}

bool RunRateRow(int Mode, QVector<Variant> &Row)
{
    if (Row.size() < RowSize)
        Row.resize(RowSize);
    const auto dialog = MakeDialog<TqvGqRateSetForm>(Mode, Row);
    return ShowModalDialog(dialog.get()) == mrOk;
}

} // namespace

TqvGqRateSetForm::TqvGqRateSetForm(int Mode, QVector<Variant> &Row, QWidget *parent)
    : TBaseDialogForm(parent)
    , m_mode(Mode)
    , m_row(Row)
{
    setObjectName(QStringLiteral("qvGqRateSetForm"));
    SetClientSize(329, 226);

    Panel1 = new TPanel(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->SetBevel(false);
    Panel1->setGeometry(0, 48, 329, 226 - 48 - 41);

    //       kind                              name       caption         x    y   width
    Label1 = Place<TLabel>                    ("Label1",  "债权代码",      18,  14,    0);
    edtZqdm = Place<TEdit>                    ("edtZqdm", "",             94,  14,  196);
    Label3 = Place<TLabel>                    ("Label3",  "债权名称",      18,  44,    0);
    edtZqjc = Place<TEdit>                    ("edtZqjc", "",             94,  44,  196);
    Label2 = Place<TLabel>                    ("Label2",  "调息日期",      18,  74,    0);
    dtpTXRQ = Place<TqvfDateTimePicker>       ("dtpTXRQ", "",             94,  74,  196);
    Label5 = Place<TLabel>                    ("Label5",  "税前百元利率",  18, 104,    0);
    edtLL = Place<TCurrencyEdit>              ("edtLL",   "",             94, 104,  196);
    // The rows stand in Panel1 at the positions above, in this tab order.
    for (QWidget *w : {static_cast<QWidget *>(Label1), static_cast<QWidget *>(edtZqdm),
                       static_cast<QWidget *>(Label3), static_cast<QWidget *>(edtZqjc),
                       static_cast<QWidget *>(Label2), static_cast<QWidget *>(dtpTXRQ),
                       static_cast<QWidget *>(Label5), static_cast<QWidget *>(edtLL)}) {
        w->setParent(Panel1);
        w->show();
    }

    edtLL->SetDecimalPlaces(8);
    edtLL->SetDisplayFormat(QStringLiteral(",0.00######"));
    edtLL->SetMinValue(0);
    edtLL->SetMaxValue(100);
}

// The read-only look and the row's values go on the completed dialog.
void TqvGqRateSetForm::FormCreate(QObject *Sender)
{
    TBaseDialogForm::FormCreate(Sender);
    edtZqdm->setEnabled(false);
    edtZqjc->setEnabled(false);
    SetControlsReadOnly({edtZqdm, edtZqjc}, true);
    if (m_mode == rsmEdit)
        SetControlReadOnly(dtpTXRQ, true);

    const QString caption = m_mode == rsmEdit ? QStringLiteral("浮息税前利率_修改") : QStringLiteral("浮息税前利率_新增");
    SetHeader(caption, QStringLiteral("维护浮息税前利率信息"));

    edtZqdm->setText(m_row.at(RowCode).toString());
    edtZqjc->setText(m_row.at(RowName).toString());
    edtLL->SetDecimal(exactRate(m_row.at(RowRate)));
    // A new row starts at today's date; offered again after its date was
    // refused (a day the schedule holds already), it keeps the day typed,
    // selected for typing over, never a day the user did not type.
    const bool typedBefore = m_mode != rsmEdit && !m_row.at(RowDate).isNull() && !m_row.at(RowDate).isEmpty();
    dtpTXRQ->SetDate(m_mode == rsmEdit || typedBefore ? m_row.at(RowDate).toDate() : Date());
    if (typedBefore)
        dtpTXRQ->selectAll();
}

// The row is filled before the base handler runs. In edit mode the date element is left as it
// came. The rate is stored as text, and an emptied box gives "0", so the caller does not receive
// an empty rate.
void TqvGqRateSetForm::BBtnOKClick()
{
    if (m_mode != rsmEdit)
        m_row[RowDate] = Variant::fromDate(dtpTXRQ->GetDate());
    const QString rate = edtLL->Text();
    m_row[RowRate] = rate.isEmpty() ? QStringLiteral("0") : rate;
    TBaseDialogForm::BBtnOKClick();
}

namespace qvGqRateSetFrm {

bool AddRateRow(QVector<Variant> &Row)
{
    return RunRateRow(TqvGqRateSetForm::rsmAdd, Row);
}

// Element 3 must already hold the row's date, since this mode shows it and does not let it be
// changed.
bool EditRateRow(QVector<Variant> &Row)
{
    return RunRateRow(TqvGqRateSetForm::rsmEdit, Row);
}

} // namespace qvGqRateSetFrm
