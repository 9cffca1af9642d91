/*
 * Runs the list of contracts belonging to one instrument and carries out their commands through
 * the dialog functions it is given. HyListDecl describes the list, and the constructor then puts
 * the frame's own handlers in place of the base ones. A successful change refreshes the parent
 * list while Reloading is set, which makes LoadData here return at once. Setup and SetGlbh provide
 * the verify flag, the query source and the instrument number that the commands send, so they have
 * to run before a command does. acAddUpdate decides each button from the parent's row, the row
 * here and the book's rights.
 */
#include "qvHyForm.h"

#include <controls/combobook.h>
#include <controls/qvcontrols.h>
#include <controls/repexport.h>
#include <framework/reportactions.h>
#include <hostintf/dllinterface.h>
#include <hostintf/msgbox.h>
#include <hostintf/xmloperator.h>
#include <services/pubutils.h>

#include <QMenu>
#include <QRegularExpression>

namespace {

// The values are filled in by position: contract number, verify flag, instrument number. A change
// of order here needs the same change in DeleteContract.
const QString kDelParams = QStringLiteral("<Params bh=\"%s\" Verify=\"%d\" glbh=\"%d\"/>");
const QString kUndoParams = QStringLiteral("<Params bh=\"%s\"/>");

// A field of the current row of a dataset; false when it has none.
bool currentValue(TADODataSet *ds, const char *name, Variant &value)
{
    // On a false result value is left untouched, so a caller has to test the result or start from
    // an empty Variant.
    if (!ds || !ds->Active() || ds->IsEmpty())
        return false;
    TField *f = ds->FindField(QString::fromLatin1(name));
    if (!f)
        return false;
    value = f->Value();
    return true;
}

} // namespace

TListDecl HyListDecl(const THyKind &kind, const THyForm::Dialogs &dialogs)
{
    TListDecl d;
    //           field        title           width  cells
    d.Columns = {
        {"VC_HYDM",   "合约代码",    115},
        {"VC_HYMC",   "合约名称",    185},
        {"VC_KMXFBM", "业务代码",     88},
        TListColumn{"vc_jsbz", "币种",     70, Qt::AlignCenter}.CodeList("Get_Hqbzxx"),
        TListColumn{"L_JTBZ",  "计提标志", 70, Qt::AlignCenter}.Codes({"0", "1"}, {"不计提", "计提"}),
        {"EN_JTBL",   "计提比例(%)",  97, Qt::AlignRight},
        TListColumn{"l_clbz",  "处理标志", 60, Qt::AlignCenter}.Codes({"1", "2"}, {"手工", "自动"}),
    };
    // Contract code and name stay in place while the rest scrolls.
    d.FrozenColumns = 2;
    d.ListMethod = kind.Methods + QStringLiteral("_list");
    d.DeleteMethod = kind.Methods + QStringLiteral("_Del");
    d.UndoMethod = kind.Methods + QStringLiteral("_UnDo");
    d.Title = kind.BusinessName();
    d.VerifyModes = vmUndo | vmUnVerify;
    d.SortEnabled = true;
    // From outside this list (待复核, a history) a contract is named by its
    // number alone: viewing and verifying it need no instrument row, and
    // the list's own commands keep theirs (the handlers below). Its 复核
    // stays one row at a time here.
    d.LookField = QStringLiteral("l_bh");
    d.MultiSelect = false;
    // The lambda holds its own copy of the function, so the declaration does not depend on how
    // long dialogs lives. Without a function OpenRecord is left as it was.
    if (const auto open = dialogs.openRecord)
        d.OpenRecord = [open](int Verify, const Variant &Key, int Mode, Variant &NewKey) {
            // Other modes, such as edit and copy, return false before a dialog opens. Glbh is
            // passed as 0 because no instrument row is known on this path.
            return (Mode == TCategoryDialog::omView || Mode == TCategoryDialog::omVerify)
                && open(Verify, Key, Mode, 0, Key.toString(), NewKey);
        };
    d.ViewRequest = dialogs.viewRequest;
    d.Review = dialogs.review;
    return d;
}

// The base is initialised first and reads dialogs while it is still whole; only afterwards is it
// moved into m_dialogs.
THyForm::THyForm(const THyKind &kind, Dialogs dialogs, QWidget *owner)
    : TCategoryListFrame(HyListDecl(kind, dialogs), owner)
    , m_kind(kind)
    , m_dialogs(std::move(dialogs))
{
    setObjectName(kind.FormName);
    // An owner of another type gives null. ReloadParent then does nothing and acAddUpdate disables
    // the record actions.
    ParentFrame = qobject_cast<TBaseListFrame *>(owner);

    acCopy = new TAction(QStringLiteral("复制"), this);
    acCopy->setObjectName(QStringLiteral("acCopy"));
    acCopy->SetImageIndex(18);
    acImport = new TAction(QStringLiteral("导入"), this);
    acImport->setObjectName(QStringLiteral("acImport"));
    acImport->SetImageIndex(17);
    pmNew = new QMenu(this);
    pmNew->setObjectName(QStringLiteral("pmNew"));
    pmNew->addAction(acCopy);
    // Copy is offered in the drop-down menu of the add button.
    acAdd->setMenu(pmNew);

    ToolBar1 = AddFrameToolBar({acOpen, nullptr, acAdd, acEdit, acDel, acVerify, acUndo, nullptr, actExcel, actPrint, nullptr});

    // The book selector only answers the rights of the instrument row's book.
    Pnl1 = new TPanel(this);
    Pnl1->setObjectName(QStringLiteral("Pnl1"));
    Pnl1->hide();
    cbZT = new TqvComboBook(Pnl1);
    cbZT->setObjectName(QStringLiteral("cbZT"));
    cbZT->SetEntryID(0);
    cbZT->SetMultiSelect(true);
    cbZT->Load();
    AddBookGroups(cbZT->books());
    cbZT->refresh();

    OnAddNode = [this](Variant &NodeID) { return AddContract(NodeID); };
    OnEditNode = [this](const Variant &NodeID) { return EditContract(NodeID); };
    SetOnOpenNode([this](const Variant &NodeID) {
        return openContract(NodeID, TCategoryDialog::omView);
    });
    OnVerifyNode = [this](const Variant &NodeID) {
        return openContract(NodeID, TCategoryDialog::omVerify);
    };
    OnDelNode = [this](const Variant &NodeID) { return DeleteContract(NodeID); };
    OnUndoNode = [this](const Variant &NodeID) { return UndoContract(NodeID); };
    acCopy->OnExecute = [this](TAction *) { CopyContract(); };
    // The actions share one rule function, which tells them apart by the sender's pointer.
    for (TAction *a : {acOpen, acAdd, acEdit, acDel, acVerify, acUndo, acCopy, acImport})
        a->OnUpdate = [this](TAction *sender) { acAddUpdate(sender); };
}

THyForm::~THyForm() = default;

// VerifyFlag is kept for later, as the dialogs and the delete request both send it. Verifying is
// enabled only for the value 1.
void THyForm::Setup(int Verify, TGetQueryParams Params)
{
    VerifyFlag = Verify;
    SetVerifyEnabled(Verify == 1);
    SetVerifyModes(vmUndo | vmUnVerify);
    GetParams = std::move(Params);
}

void THyForm::LoadData(const Variant &LocateKey)
{
    // The rows stay as they are during the parent's refresh; a caller that needs new rows has to
    // load them once the flag is down, as CopyContract does.
    if (Reloading)
        return;
    TCategoryListFrame::LoadData(LocateKey);
}

bool THyForm::PrepareListParams(QString &Xml)
{
    // The book's accrual setting shows or hides the accrual columns.
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("\\bztbh\\s*=\\s*\"([^\"]*)\"")).match(Xml);
    // Only the value "2" hides the two accrual columns. They are set on each request, so they
    // return when a book with another value follows.
    const bool accrues = ReadSysParam(m.captured(1).toInt(), QStringLiteral("JCSZ_WSSGQJSMS"), QStringLiteral("1"))
        != QLatin1String("2");
    for (const char *field : {"L_JTBZ", "EN_JTBL"})
        if (TColumnEh *column = FindColumn(QString::fromLatin1(field), false))
            column->SetVisible(accrues);
    return true;
}

QString THyForm::currentNumber() const
{
    Variant bh;
    // Without a current row the number is empty text.
    return currentValue(DataSet(), "l_bh", bh) ? bh.toString() : QString();
}

void THyForm::ReloadParent()
{
    if (!ParentFrame)
        return;
    Reloading = true;
    // The destructor lowers the flag on every way out, an exception included. If it stayed up,
    // LoadData would skip each later reload of this list.
    struct Reset
    {
        bool &flag;
        ~Reset() { flag = false; }
    } reset{Reloading};
    ParentFrame->RefreshList();
}

bool THyForm::openContract(const Variant &NodeID, int Mode, Variant *NewKey)
{
    Variant made;
    // Without an openRecord function the result is false and made stays null.
    const bool saved = m_dialogs.openRecord && m_dialogs.openRecord(VerifyFlag, NodeID, Mode, Glbh, currentNumber(), made);
    // NewKey is written whether or not the dialog saved, so the caller should look at the result
    // first.
    if (NewKey)
        *NewKey = made;
    return saved;
}

bool THyForm::AddContract(Variant &NewKey)
{
    // The base frame reloads this list after an add, at NewKey.
    const bool added = m_dialogs.addRecord && m_dialogs.addRecord(VerifyFlag, Glbh, NewKey);
    // Only the parent is refreshed here, and only after success; a cancelled dialog leaves both
    // lists alone.
    if (added)
        ReloadParent();
    return added;
}

bool THyForm::EditContract(const Variant &NodeID)
{
    const bool saved = openContract(NodeID, TCategoryDialog::omEdit);
    if (saved)
        ReloadParent();
    return saved;
}

// The key passed in is not used: the contract deleted is the current row's, by currentNumber.
bool THyForm::DeleteContract(const Variant &)
{
    // Cancel is the default button, so pressing Enter by habit does not delete. An answer other
    // than OK ends the command before the store is called.
    if (qvMsgBox(QStringLiteral("请确认是否删除所选的数据"), QStringLiteral("确认删除"), MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2)
        != IDOK)
        return false;
    Variant result;
    // A failed call returns before the parent is refreshed, as nothing has changed.
    if (!CallOrReport(Decl().DeleteMethod, FormatParam(kDelParams, {currentNumber(), VerifyFlag, Glbh}), result,
                      QStringLiteral("删除失败"), MB_ICONWARNING))
        return false;
    ReloadParent();
    return true;
}

bool THyForm::UndoContract(const Variant &)
{
    if (qvMsgBox(QStringLiteral("请确认撤销所做操作"), QStringLiteral("确认"), MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2)
        != IDOK)
        return false;
    Variant result;
    // The undo request carries the contract number alone, without the verify flag or the
    // instrument number.
    if (!CallOrReport(Decl().UndoMethod, FormatParam(kUndoParams, {currentNumber()}), result, QStringLiteral("删除失败"),
                      MB_ICONWARNING))
        return false;
    ReloadParent();
    return true;
}

bool THyForm::CopyContract()
{
    Variant made;
    // The copy starts from the current row's key, and made receives the number of the new
    // contract.
    const bool copied = openContract(GetCurrentKey(), TCategoryDialog::omCopy, &made);
    if (copied) {
        // The order matters: ReloadParent has lowered Reloading again when it returns, so the
        // LoadData after it is not skipped and can place the list on the new contract.
        ReloadParent();
        LoadData(made);
    }
    return copied;
}

void THyForm::acAddUpdate(TAction *Sender)
{
    Variant book;
    Variant parentState;
    TADODataSet *parentData = ParentFrame ? ParentFrame->DataSet() : nullptr;
    // Without an instrument row there is no book to take rights from, so the seven actions are
    // disabled together, whichever one asked.
    if (!currentValue(parentData, "l_ztbh", book)) {
        for (TAction *a : {acOpen, acAdd, acEdit, acDel, acVerify, acUndo, acCopy})
            a->setEnabled(false);
        return;
    }
    // The rights are bits: 1 allows add, edit, copy and undo, 2 delete, 4 verify. A negative grant
    // must become 0, because -1 has all bits set and would pass each test.
    const int rights = std::max(0, cbZT->GetBookGrant(book.toString().trimmed()));
    // A parent without the field L_XGBZ counts as settled, the same as one whose value is 0.
    const bool settled = !currentValue(parentData, "L_XGBZ", parentState) || parentState.toInt() == 0;
    Variant state;
    Variant maker;
    // This call only tells whether a row exists; the number it puts in state is replaced by the
    // next call.
    const bool rows = currentValue(DataSet(), "l_bh", state);
    // When the list has no l_xgbz the state conditions below are waived, and rights and the
    // parent's state alone decide.
    const bool hasState = currentValue(DataSet(), "l_xgbz", state);
    const int xgbz = hasState ? state.toInt() : 0;
    currentValue(DataSet(), "VC_MAKER", maker);
    const bool add = settled && (rights & 1);
    // With a settled parent, rights 5 (1 + 4) and l_xgbz 1, edit and undo are on, delete is off
    // for want of bit 2, and verify is on unless the current user is the maker.
    const bool on = [&] {
        if (Sender == acOpen)
            return rows;
        if (Sender == acAdd)
            return add;
        if (Sender == acEdit)
            return rows && (rights & 1) && settled && (!hasState || xgbz < 3);
        if (Sender == acDel)
            return rows && (rights & 2) && settled && (!hasState || xgbz == 0);
        // The maker cannot verify their own change. The ids are compared as text, and a row with
        // no maker passes this test.
        if (Sender == acVerify)
            return rows && (rights & 4) && settled && maker.toString() != QString::number(CurrentUserID())
                && (!hasState || xgbz != 0);
        if (Sender == acUndo)
            return rows && (rights & 1) && settled && (!hasState || xgbz != 0);
        if (Sender == acCopy)
            return add && rows;
        return false;
    }();
    Sender->setEnabled(on);
}
