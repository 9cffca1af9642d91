// The bulk review's plan (each record read by its own dialog), its batch
// and its summary.
#include "bulkreview.h"

#include "bulkreviewform.h"
#include <controls/combobook.h>
#include <controls/modalseam.h>
#include <hostintf/dllinterface.h>
#include <hostintf/msgbox.h>
#include <services/booklist.h>
#include <values/format.h>

#include <QGuiApplication>

#include <algorithm>
#include <map>

namespace {

// Indexed by RecordXgbz; allowed admits only 1 to 3, which keeps the index inside the array.
const char *const kKinds[] = {"", "新增", "修改", "删除"};

// The user's rights on a book as a dialog's selector grants them; a dialog
// without one (a contract, whose book is its instrument's) takes them from
// the user's book list, read once a plan.
class BookGrants
{
public:
    int of(const TCategoryDialog &dialog)
    {
        // A negative grant is raised to 0 because callers test single bits: -1 has every bit set
        // and would pass as holding all rights.
        if (dialog.cmbZT)
            return std::max(0, dialog.cmbZT->GetBookGrant(dialog.RecordBook));
        // Loaded at the first record that needs it, and m_loaded is set beforehand, so a failed
        // load is not repeated for each record.
        if (!m_loaded) {
            m_loaded = true;
            m_books.load(QStringLiteral("用户账套"));
        }
        // A negative answer from the list falls back to the host's grant for that book.
        const int grant = m_books.grant(dialog.RecordBook);
        return std::max(0, grant >= 0 ? grant : m_books.HostGrant(dialog.RecordBook));
    }

private:
    bool m_loaded = false;
    BookList m_books;
};

bool allowed(TReviewAction action, const TCategoryDialog &dialog, BookGrants &grants)
{
    // Checked before the rights, so a record with nothing pending costs no grant lookup.
    if (dialog.RecordXgbz < 1 || dialog.RecordXgbz > 3)
        return false;
    const int grant = grants.of(dialog);
    if (action == TReviewAction::Undo)
        return grant & 1;
    // Verifying needs bit 4 and a maker other than the current user. A grant of 5 (4 + 1) allows
    // both actions, a grant of 1 only undo.
    return (grant & 4) && dialog.RecordMaker != QString::number(CurrentUserID());
}

TReviewRow rowOf(TReviewAction action, const TReviewItem &item, TCategoryDialog &dialog)
{
    // Copies everything out of the dialog, since the next record of the same unit is loaded into
    // that same dialog.
    TReviewRow row;
    row.Caption = dialog.RecordCaption();
    row.Kind = QString::fromUtf8(kKinds[dialog.RecordXgbz]);
    row.Fields = dialog.ReviewFields();
    if (action == TReviewAction::Verify) {
        row.Method = dialog.VerifyMethod();
        row.Params = dialog.VerifyRequest();
    } else {
        row.Method = item.UndoMethod;
        row.Params = dialog.WithStamp(item.UndoParams);
    }
    return row;
}

} // namespace

QString TReviewPlan::LeftOutText() const
{
    if (LeftOut == 0)
        return QString();
    return Format(Action == TReviewAction::Verify ? QStringLiteral("其中%d条不能由您复核") : QStringLiteral("其中%d条不能由您撤销"),
                  {LeftOut});
}

TReviewPlan PlanReview(TReviewAction action, const QList<TReviewItem> &items)
{
    TReviewPlan plan;
    plan.Action = action;
    plan.Selected = int(items.size());
    // Keyed by the unit's address, which stays valid because the items hold the units during the
    // loop. Items sharing a unit share one dialog.
    std::map<const TReviewUnit *, std::unique_ptr<TCategoryDialog>> dialogs;
    BookGrants grants;
    for (const TReviewItem &item : items) {
        if (!item.Unit || !item.Unit->MakeDialog || (action == TReviewAction::Undo && item.UndoMethod.isEmpty())) {
            ++plan.LeftOut;
            continue;
        }
        std::unique_ptr<TCategoryDialog> &dialog = dialogs[item.Unit.get()];
        if (!dialog)
            dialog = item.Unit->MakeDialog();
        QString error;
        // Loading must come first: allowed reads the state, book and maker that the load puts in
        // the dialog. Either failure only counts the item as left out and the plan goes on.
        if (!dialog->LoadForReview(item.Verify, item.Key, error) || !allowed(action, *dialog, grants)) {
            ++plan.LeftOut;
            continue;
        }
        plan.Rows.append(rowOf(action, item, *dialog));
    }
    return plan;
}

QString TReviewOutcome::Message() const
{
    QString message = Format(QStringLiteral("共%d条，成功%d条"), {Total, Succeeded});
    // A box of hundreds of lines would reach past the screen and its 确定
    // with it: the first refusals, and how many more the list still shows
    // pending.
    const qsizetype shown = std::min<qsizetype>(Refused.size(), kRefusalsShown);
    if (shown > 0)
        message += QStringLiteral("\r\n") + Refused.mid(0, shown).join(QStringLiteral("\r\n"));
    if (Refused.size() > shown)
        message += QStringLiteral("\r\n") + QStringLiteral("另有%1条未成功，仍待复核").arg(Refused.size() - shown);
    return message;
}

TReviewOutcome SendReview(const TReviewPlan &plan)
{
    TReviewOutcome outcome;
    outcome.Total = int(plan.Rows.size());
    BusinessBatch batch;
    // A commit reports its failures as the numbers given to accepted, which are positions in
    // plan.Rows, so each finds its caption again. All rows of one failed commit carry the same
    // error.
    const auto counted = [&](bool force) {
        const BusinessBatch::Committed c = batch.commit(force);
        outcome.Succeeded += c.rows;
        for (const int failed : c.failedRows)
            outcome.Refused << plan.Rows.at(failed).Caption + QStringLiteral("：") + c.error;
    };
    for (qsizetype i = 0; i < plan.Rows.size(); ++i) {
        const TReviewRow &row = plan.Rows.at(i);
        Variant result;
        QString error;
        // Only accepted calls join the batch; a refused one is recorded at once and never counted
        // as succeeded.
        if (BussinessMethod(row.Method, row.Params, result, error) >= 0)
            batch.accepted(int(i));
        else
            outcome.Refused << row.Caption + QStringLiteral("：") + error;
        counted(false);
    }
    // Forces out the rows accepted since the last commit; without it they would appear neither as
    // succeeded nor as refused.
    counted(true);
    return outcome;
}

namespace {

// Reading or sending a thousand records takes a moment.
struct WaitCursor
{
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

TReviewOutcome sendWaiting(const TReviewPlan &plan)
{
    // Lives only for the call, so the normal cursor is back before the review window or a message
    // box opens.
    const WaitCursor wait;
    return SendReview(plan);
}

TReviewPlan planWaiting(TReviewAction action, const QList<TReviewItem> &items)
{
    const WaitCursor wait;
    return PlanReview(action, items);
}

} // namespace

bool RunBulkReview(TReviewAction action, const QList<TReviewItem> &items)
{
    const TReviewPlan plan = planWaiting(action, items);
    if (plan.Rows.isEmpty()) {
        qvMsgBox(Format(QStringLiteral("共%d条，"), {plan.Selected}) + plan.LeftOutText(), QString(), MB_ICONWARNING);
        return false;
    }
    const auto window = MakeDialog<TBulkReviewForm>();
    window->ShowPlan(plan);
    if (ShowModalDialog(window.get()) != mrOk)
        return false;
    const TReviewOutcome outcome = sendWaiting(plan);
    qvMsgBox(outcome.Message(), QString(), MB_ICONINFORMATION);
    // True even if every row was refused: requests went out, so the list must be read again.
    return true;
}
