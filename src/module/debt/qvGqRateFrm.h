#pragma once

#include <QDialog>
#include <QString>

class QToolBar;
class QToolButton;
class TADODataSet;
class TAction;
class TBaseListFrame;
class TpsADOData;
class Variant;

// The floating-rate schedule of one debt, kept in memory: rows of a rate
// date (d_txrq) and a pre-tax rate per hundred (en_jxll), keyed by debt
// number and date, listed by date. The window never talks to the host: it
// is given the schedule as recordset text and hands the changed schedule
// back (EditRates).
class TqvGqRateForm : public QDialog
{
    Q_OBJECT

public:
    enum TRateMode { rmAdd = 0, rmReadOnly = 1, rmEdit = 2 };

    explicit TqvGqRateForm(QWidget *parent = nullptr);
    ~TqvGqRateForm() override;

    QToolBar *ToolBar1;
    QToolButton *tsAdd;
    QToolButton *tsEdit;
    QToolButton *tsDel;
    QToolButton *ToolButton1;
    QToolButton *tsClose;
    TBaseListFrame *frmRate;
    TADODataSet *adoList;

    int MainBh = 0;
    QString DebtCode;
    QString DebtName;
    int RateMode = rmAdd;
    bool Modified = false;

    // Lists the schedule, sorted by date. Text that is not a schedule (empty,
    // not a recordset, or without l_mainbh, d_txrq and en_jxll) gives an
    // empty schedule of those three fields, to which rows can be added.
    void LoadRates(const QString &Rates);
    // Read-only, the schedule as a checker compares it with the version
    // before its change: each row added (新增, red), changed (修改, red, the
    // rate before in 原利率) or removed (删除, red, its rate as it was), in a
    // column 变动; the rows alike stay black.
    void CompareRates(const QString &Rates, const QString &Before);
    // The schedule as recordset text, in date order.
    QString RatesText() const;

    // The frame's action update handlers.
    void frmAddUpdate(TAction *action);
    void frmEditUpdate(TAction *action);
    void frmDelUpdate(TAction *action);

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool AddRate(Variant &NodeID);
    bool EditRate(const Variant &NodeID);
    bool DelRate(const Variant &NodeID);
    // A record object over adoList's rows, keyed and sorted by the frame's
    // key fields; owned by the window until the caller frees it.
    TpsADOData *KeyedRows();
    // Gives adoList its recordset again after a change, sorted by key.
    void RatesChanged(TpsADOData *rows);

    bool m_positioned = false;
};

namespace qvGqRateFrm {
// Shows the schedule modally; true when it was changed, Rates then holds the changed schedule as recordset XML.
bool EditRates(int MainBh, const QString &DebtCode, const QString &DebtName, int RateMode, QString &Rates);
// Shows the schedule read-only against the version before its change.
void CompareRates(int MainBh, const QString &DebtCode, const QString &DebtName, const QString &Rates,
                  const QString &Before);
// Whether two schedules hold other dates or rates.
bool RatesDiffer(const QString &Rates, const QString &Before);
} // namespace qvGqRateFrm
