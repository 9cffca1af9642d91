/*
 * Joins the general contract list to the debt kind and dialog.
 */
#include "qvZqhyForm.h"

#include "qvZqhySet.h"

TZqhyForm::TZqhyForm(QWidget *owner)
    : THyForm(TZqhySet::DebtContracts(), THyForm::Dialogs::Of<TZqhySet>(), owner)
{
}
