// The bulk review: many pending changes verified (or undone) at once, each
// read by its category's own dialog, shown in one window, sent in one batch.
#pragma once

#include "categorydialog.h"
#include <values/variant.h>

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// A category's dialog unit as the review needs it: its dialog, made and
// completed by MakeDialog. The review makes one per unit and reuses it for
// every record of that unit, as the import reuses its one dialog.
struct TReviewUnit
{
    std::function<std::unique_ptr<TCategoryDialog>()> MakeDialog;
};

template <class D, class... A>
std::shared_ptr<const TReviewUnit> ReviewUnitOf(A... args)
{
    auto unit = std::make_shared<TReviewUnit>();
    unit->MakeDialog = [args...]() -> std::unique_ptr<TCategoryDialog> { return ::MakeDialog<D>(args...); };
    return unit;
}

// One record to review: its dialog unit and its key, as its list builds the
// key; with the category's workflow flag. An undo also carries the list's
// undo request of the key (the review adds the stamp the dialog read).
struct TReviewItem
{
    std::shared_ptr<const TReviewUnit> Unit;
    Variant Key;
    int Verify = 1;
    QString UndoMethod;
    QString UndoParams;
};

enum class TReviewAction { Verify, Undo };

// A record the window shows and the request 确定 sends for it.
struct TReviewRow
{
    QString Caption;               // code and name
    QString Kind;                  // "新增", "修改" or "删除"
    QList<TChangedField> Fields;
    QString Method;
    QString Params;
};

struct TReviewPlan
{
    TReviewAction Action = TReviewAction::Verify;
    QList<TReviewRow> Rows;
    int Selected = 0;              // the items asked for
    int LeftOut = 0;               // those this user may not verify (undo), or not pending
    // "其中k条不能由您复核" ("…撤销"); empty when none was left out.
    QString LeftOutText() const;
};

// Reads every item with its unit's dialog in verify mode and keeps those
// whose state allows the action: pending; to verify, the user holds the
// verify right (4) on the record's book and is not its maker; to undo, the
// edit right (1). A record that cannot be read is left out too.
TReviewPlan PlanReview(TReviewAction action, const QList<TReviewItem> &items);

struct TReviewOutcome
{
    int Total = 0;
    int Succeeded = 0;
    QStringList Refused;           // "caption：the store's words", one a refused row
    // "共n条，成功m条", then the refusals one a line, the first
    // kRefusalsShown of them, and "另有k条未成功，仍待复核" for the rest.
    static constexpr int kRefusalsShown = 20;
    QString Message() const;
};

// Sends every row's request in one batch: each call on its own (a refused
// call refuses only its row), committed as the import commits.
TReviewOutcome SendReview(const TReviewPlan &plan);

// The whole command: the plan, the window (through the modal seam), the
// batch and the summary. True when anything was sent (the list reloads).
bool RunBulkReview(TReviewAction action, const QList<TReviewItem> &items);
