#include "qvGqhyForm.h"

#include "qvGqhySet.h"

TGqhyForm::TGqhyForm(QWidget *owner)
    : THyForm(TGqhySet::EquityContracts(), {qvGqhySet::AddRecord, qvGqhySet::OpenRecord}, owner)
{
}
