#include "qvZqhyForm.h"

#include "qvZqhySet.h"

TZqhyForm::TZqhyForm(QWidget *owner)
    : THyForm(TZqhySet::DebtContracts(), {qvZqhySet::AddRecord, qvZqhySet::OpenRecord}, owner)
{
}
