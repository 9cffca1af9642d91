#pragma once

#include <kinds/qvHyForm.h>

// The equity contract list, embedded below the equity list as GqhyForm1.
class TGqhyForm : public THyForm
{
    Q_OBJECT

public:
    explicit TGqhyForm(QWidget *owner);
};
