/*
 * Binds the shared contract list to the equity contract kind and dialog.
 */
#include "qvGqhyForm.h"

#include "qvGqhySet.h"

TGqhyForm::TGqhyForm(QWidget *owner)
    : THyForm(TGqhySet::EquityContracts(), THyForm::Dialogs::Of<TGqhySet>(), owner)
{
}
