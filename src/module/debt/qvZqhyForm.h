#pragma once

#include <kinds/qvHyForm.h>

// The debt contract list, embedded below the debt list as ZqhyForm1.
class TZqhyForm : public THyForm
{
    Q_OBJECT

public:
    explicit TZqhyForm(QWidget *owner);
};
