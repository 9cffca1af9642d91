#pragma once

#include "HySet.h"
#include <kit/bulkreview.h>
#include <kit/categoryframe.h>

#include <functional>

class QMenu;
class TPanel;
class TqvComboBook;

// The contract list of a kind, embedded below its instrument's list: its
// own toolbar, the contracts of the instrument row selected there (Glbh),
// the parent's reload after each change (under Reloading, so the parent
// does not reload this frame meanwhile), and the button rules of the
// instrument row's book through the hidden book selector cbZT: nothing can
// be changed while the instrument itself is pending.
class THyForm : public TCategoryListFrame
{
    Q_OBJECT

public:
    // The dialog unit: AddRecord (Verify, Glbh), OpenRecord (Verify, NodeID,
    // Mode, Glbh, KeyText); NewKey receives the number of the contract an
    // add or a copy made (null: none known).
    struct Dialogs
    {
        std::function<bool(int Verify, int Glbh, Variant &NewKey)> addRecord;
        std::function<bool(int Verify, const Variant &NodeID, int Mode, int Glbh, const QString &KeyText, Variant &NewKey)>
            openRecord;
        // A contract's view request (its history is asked with it) and the
        // dialog the bulk review reads a contract with.
        std::function<QString(int Verify, const Variant &Key)> viewRequest = {};
        std::shared_ptr<const TReviewUnit> review = {};

        // The entry points of the contract dialog D.
        template <class D>
        static Dialogs Of()
        {
            return {&THySet::AddRecordAt<D>, &THySet::OpenRecordAt<D>,
                    [](int Verify, const Variant &Key) { return TCategoryDialog::ViewRequestOf<D>(Verify, Key); },
                    ReviewUnitOf<D>()};
        }
    };

    THyForm(const THyKind &kind, Dialogs dialogs, QWidget *owner);
    ~THyForm() override;

    const THyKind &Kind() const { return m_kind; }

    QToolBar *ToolBar1;
    QMenu *pmNew;
    TAction *acCopy;
    TAction *acImport;
    TPanel *Pnl1;
    TqvComboBook *cbZT;

    int Glbh = 0;
    TBaseListFrame *ParentFrame = nullptr;
    bool Reloading = false;

    // Called by the instrument frame's factory.
    void Setup(int Verify, TGetQueryParams Params);
    void SetGlbh(int Number) { Glbh = Number; }

    // Skipped while this frame reloads its parent.
    void LoadData(const Variant &LocateKey) override;

    // The record commands; an add or a copy makes the new contract current.
    bool AddContract(Variant &NewKey);
    bool EditContract(const Variant &NodeID);
    bool DeleteContract(const Variant &NodeID);
    bool UndoContract(const Variant &NodeID);
    bool CopyContract();
    void ReloadParent();

    // The rules of the six record actions and the copy (acAddUpdate).
    void acAddUpdate(TAction *Sender);

protected:
    bool PrepareListParams(QString &Xml) override;

private:
    QString currentNumber() const;
    // The dialog unit's OpenRecord in a mode; NewKey, when given, receives
    // the number of the contract a copy made.
    bool openContract(const Variant &NodeID, int Mode, Variant *NewKey = nullptr);

    THyKind m_kind;
    Dialogs m_dialogs;
};

// The list declaration of a contract kind.
TListDecl HyListDecl(const THyKind &kind, const THyForm::Dialogs &dialogs);
