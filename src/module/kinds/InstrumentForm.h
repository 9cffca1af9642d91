#pragma once

#include <kit/categoryframe.h>

#include <QSize>

#include <functional>

class THyForm;

// What tells the equity and the debt lists apart: the layout switch, the
// list for each layout, the resource size and the contracts frame below.
struct TInstrumentFrameKind
{
    QString LayoutParam;                                   // "FBZQGQDMQFHY"
    std::function<TListDecl(bool ownBusinessCode)> List;   // the columns, methods, texts and dialog unit
    QSize Size;                                            // the frame in its resource
    std::function<THyForm *(QWidget *owner)> MakeContracts;
    QString ContractsName;                                 // "GqhyForm1"
    QString DelParams;                                     // "<Params bh=\"%s\" Verify=\"%d\" FBZQGQDMQFHY=\"%s\"/>"
    QString UndoParams;                                    // the same for an undo
};

// The list of an instrument's master records (equities, debts). In the
// contracts layout (the switch not "0", read once when the frame is made
// and sent on every list document) the contracts of the selected record
// are listed below the grid and follow the selection and every reload; in
// the other layout the list shows each record's business code and accrual
// and no contracts.
class TInstrumentListFrame : public TCategoryListFrame
{
    Q_OBJECT

public:
    TInstrumentListFrame(const TInstrumentFrameKind &kind, QWidget *owner);
    ~TInstrumentListFrame() override;

    QString ContractSwitch;
    bool HasContracts() const { return ContractSwitch != QLatin1String("0"); }
    THyForm *Contracts() const { return m_contracts; }

    // The contract-parameter callback the contracts frame loads its list
    // with; false (nothing is sent) when no record is selected.
    bool ContractParams(QString &Xml) const;

    void LoadData(const Variant &LocateKey) override;
    QString KeyParamsWith(const QString &templ, const Variant &key, int parts) const override;

protected:
    bool PrepareListParams(QString &Xml) override;

private:
    TInstrumentListFrame(const TInstrumentFrameKind &kind, const QString &contractSwitch, QWidget *owner);
    void followSelection();

    QString m_layoutParam;
    THyForm *m_contracts;
};

// The frame factory of an instrument category: the frame, and its embedded
// contracts frame set up with the verify flag and the contract callback.
TBaseListFrame *SetupInstrumentFrame(TBaseListFrame *frame, int Verify);

template <class F>
TBaseListFrame *CreateInstrumentFrame(QWidget *Owner, int Ywlb, int Verify, TGetQueryParams GetParams)
{
    return SetupInstrumentFrame(CreateCategoryFrame<F>(Owner, Ywlb, Verify, std::move(GetParams)), Verify);
}
