// The bulk review's window: one row per record with its changed fields,
// the new values red as the comparison marks them; 确定 and 取消.
#pragma once

#include <framework/Base_DlgForm.h>

class QTreeWidget;
struct TReviewPlan;

class TBulkReviewForm : public TBaseDialogForm
{
    Q_OBJECT
public:
    explicit TBulkReviewForm(QWidget *parent = nullptr);
    ~TBulkReviewForm() override;

    // A record a top-level row (caption, kind), its fields its children
    // (field, old, new: columns 2 to 4).
    QTreeWidget *Rows;
    TLabel *LabelCount;

    void ShowPlan(const TReviewPlan &plan);
};
