/*
 * Runs a list of instruments with a contracts frame below it that follows the selected record. The
 * layout switch is read first, because it decides both the list's columns and whether the
 * contracts are shown. A selection change passes through followSelection, which hands the new
 * number to the contracts frame and refreshes it; that frame asks ContractParams for its request.
 */
#include "InstrumentForm.h"

#include "qvHyForm.h"

#include <hostintf/xmloperator.h>
#include <services/pubutils.h>

namespace {

const QString kContractParams = QStringLiteral("<Param glbh=\"%d\" Verify=\"%d\" ztbh=\"%d\" />");

TListDecl listOf(const TInstrumentFrameKind &kind, bool ownBusinessCode)
{
    TListDecl d = kind.List(ownBusinessCode);
    d.KeyTemplate = kind.DelParams;
    d.UndoKeyTemplate = kind.UndoParams;
    return d;
}

} // namespace

// Delegates so that one reading of the switch serves both the base class's list and
// ContractSwitch.
TInstrumentListFrame::TInstrumentListFrame(const TInstrumentFrameKind &kind, QWidget *owner)
    : TInstrumentListFrame(kind, ReadSysParam(0, kind.LayoutParam, QString()), owner)
{
}

TInstrumentListFrame::TInstrumentListFrame(const TInstrumentFrameKind &kind, const QString &contractSwitch, QWidget *owner)
    : TCategoryListFrame(listOf(kind, contractSwitch == QLatin1String("0")), owner)
    , ContractSwitch(contractSwitch)
    , m_layoutParam(kind.LayoutParam)
{
    resize(kind.Size);
    m_contracts = kind.MakeContracts(this);
    m_contracts->setObjectName(kind.ContractsName);
    PlaceBelowGrid(m_contracts, 238);
    // The contracts frame is made in both layouts, so Contracts() can be used in either; without
    // contracts it is hidden and not connected.
    if (!HasContracts()) {
        m_contracts->hide();
        return;
    }
    connect(ADODataSet1, &TADODataSet::currentChanged, this, [this] { followSelection(); });
    // The keys (Ins, Del, Enter) reach the list that has the focus: this
    // frame's only from its own grid, so that in the contracts grid they
    // are the contracts frame's alone.
    for (QAction *action : actions()) {
        if (action->shortcuts().isEmpty())
            continue;
        action->setShortcutContext(Qt::WidgetShortcut);
        // A widget shortcut works only on a focused widget that owns the action, so the grid needs
        // the action too.
        DBGridEh1->addAction(action);
    }
}

TInstrumentListFrame::~TInstrumentListFrame() = default;

bool TInstrumentListFrame::PrepareListParams(QString &Xml)
{
    TXMLOperator xml(Xml);
    if (!xml.isValid())
        return false;
    xml.SetElement(QString(), {m_layoutParam}, {ContractSwitch});
    Xml = xml.xml();
    return true;
}

bool TInstrumentListFrame::ContractParams(QString &Xml) const
{
    TADODataSet *ds = DataSet();
    if (!ds || !ds->Active() || ds->IsEmpty())
        return false;
    TField *bh = ds->FindField(QStringLiteral("l_bh"));
    TField *book = ds->FindField(QStringLiteral("l_ztbh"));
    if (!bh || !book)
        return false;
    // Record 15 of book 3 with verify flag 0 gives <Param glbh="15" Verify="0" ztbh="3" />.
    Xml = FormatParam(kContractParams, {bh->Value().toInt(), VerifyFlag, book->Value().toInt()});
    return true;
}

void TInstrumentListFrame::followSelection()
{
    if (!HasContracts() || m_contracts->Reloading)
        return;
    TADODataSet *ds = DataSet();
    TField *bh = ds && ds->Active() && !ds->IsEmpty() ? ds->FindField(QStringLiteral("l_bh")) : nullptr;
    const int number = bh ? bh->Value().toInt() : 0;
    // Moving within the same record causes no new request. No selection counts as number 0.
    if (number == m_contracts->Glbh)
        return;
    // No record: no contracts, and no request about record 0.
    if (!bh)
        m_contracts->ADODataSet1->SetRecordset(nullptr);
    m_contracts->SetGlbh(number);
    m_contracts->RefreshList();
}

void TInstrumentListFrame::LoadData(const Variant &LocateKey)
{
    TCategoryListFrame::LoadData(LocateKey);
    // followSelection ignores a reload that lands on the same record, so the contracts are
    // refreshed here.
    if (HasContracts())
        m_contracts->RefreshList();
}

QString TInstrumentListFrame::KeyParamsWith(const QString &templ, const Variant &key, int parts) const
{
    Q_UNUSED(parts); // the number alone
    // The number, flag and switch fill the template in this order, so delete and undo templates
    // must keep it.
    return FormatParam(templ, {key.isArray() ? key.at(0) : key, VerifyFlag, ContractSwitch});
}

TBaseListFrame *SetupInstrumentFrame(TBaseListFrame *base, int Verify)
{
    // The cast is unchecked: the frame passed in must be a TInstrumentListFrame.
    auto *frame = static_cast<TInstrumentListFrame *>(base);
    frame->SetVerifyModes(vmUndo | vmUnVerify);
    frame->Contracts()->Setup(Verify, [frame](QString &Xml) { return frame->ContractParams(Xml); });
    return frame;
}
