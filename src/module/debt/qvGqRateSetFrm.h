#pragma once

#include <framework/Base_DlgForm.h>
#include <values/variant.h>

#include <QVector>

class TCurrencyEdit;
class TEdit;
class TLabel;
class TPanel;
class TqvfDateTimePicker;

// One row of a floating-rate schedule: the date from which a pre-tax rate
// per hundred applies. Works on a row of five elements: 0 debt number,
// 1 debt code, 2 debt name, 3 date, 4 rate (decimal text once confirmed).
class TqvGqRateSetForm : public TBaseDialogForm
{
    Q_OBJECT

public:
    enum TRateSetMode { rsmAdd = 1, rsmEdit = 2 };

    // Row is not owned and must outlive the dialog; OK writes into it.
    TqvGqRateSetForm(int Mode, QVector<Variant> &Row, QWidget *parent = nullptr);

    TPanel *Panel1;
    TLabel *Label1;
    TEdit *edtZqdm;
    TLabel *Label3;
    TEdit *edtZqjc;
    TLabel *Label2;
    TqvfDateTimePicker *dtpTXRQ;
    TLabel *Label5;
    TCurrencyEdit *edtLL;

    int Mode() const { return m_mode; }

    void FormCreate(QObject *Sender) override;

protected:
    void BBtnOKClick() override;

private:
    int m_mode;
    QVector<Variant> &m_row;
};

namespace qvGqRateSetFrm {
// Row: 0 debt number, 1 debt code, 2 debt name, 3 date, 4 rate (decimal text). True on OK.
bool AddRateRow(QVector<Variant> &Row);
bool EditRateRow(QVector<Variant> &Row);
} // namespace qvGqRateSetFrm
