#pragma once

#include "actionupdate.h"
#include "adodataset.h"
#include "dbgrid.h"
#include <values/variant.h>

#include <QFrame>
#include <QPointer>
#include <QStringList>

#include <functional>

class QMenu;
class TqvFindDialog;

using TRefreshEvent = std::function<void(TADODataSet *&ADataSet)>;
using TAddNodeEvent = std::function<bool(Variant &NodeID)>;
using TEditNodeEvent = std::function<bool(const Variant &NodeID)>;
using TCanSelectEvent = std::function<void(const Variant &NodeID, bool &CanSelect)>;
using TMultiSelectAction = std::function<void(QObject *Sender, QVector<Variant> &ASelects, int act)>;

// The embeddable list every business list derives from: a read-only grid
// over dsData, the standard record commands as actions and menu items, keys
// of one or more fields, the user's sort and current row kept across
// reloads, row colours, and the maker/checker columns. It never talks to the
// host: OnRefresh fills the dataset.
//
// Shortcuts (Ins, Del, Enter, F5, Ctrl+F) are Qt::WidgetWithChildrenShortcut
// actions of the frame: they reach the frame that holds the keyboard focus,
// and BringToFront gives the focus to the frame in front.
class TBaseListFrame : public QFrame
{
    Q_OBJECT
public:
    enum TVerifyMode { vmUndo = 0x1, vmUnVerify = 0x2 };
    Q_DECLARE_FLAGS(TVerifyModes, TVerifyMode)
    Q_FLAG(TVerifyModes)

private:
    Q_PROPERTY(QString LookField READ LookField WRITE SetLookField)
    Q_PROPERTY(bool SortEnabled READ SortEnabled WRITE SetSortEnabled)
    Q_PROPERTY(bool FindEnabled READ FindEnabled WRITE SetFindEnabled)
    Q_PROPERTY(bool ColVisibility READ ColVisibility WRITE SetColVisibility)
    Q_PROPERTY(bool MultiSelect READ MultiSelect WRITE SetMultiSelect)
    Q_PROPERTY(bool MultiSelectEx READ MultiSelectEx WRITE SetMultiSelectEx)
    Q_PROPERTY(bool VerifyEnabled READ VerifyEnabled WRITE SetVerifyEnabled)
    Q_PROPERTY(TVerifyModes VerifyModes READ VerifyModes WRITE SetVerifyModes)
    Q_PROPERTY(QString ID MEMBER ID)
    Q_PROPERTY(TAction *acAdd READ getAcAdd CONSTANT)
    Q_PROPERTY(TAction *acOpen READ getAcOpen CONSTANT)
    Q_PROPERTY(TAction *acEdit READ getAcEdit CONSTANT)
    Q_PROPERTY(TAction *acDel READ getAcDel CONSTANT)
    Q_PROPERTY(TAction *acUndo READ getAcUndo CONSTANT)
    Q_PROPERTY(TAction *acVerify READ getAcVerify CONSTANT)
    Q_PROPERTY(TAction *acUnVerify READ getAcUnVerify CONSTANT)
    Q_PROPERTY(TAction *acRefresh READ getAcRefresh CONSTANT)
    Q_PROPERTY(TAction *acFind READ getAcFind CONSTANT)
    Q_PROPERTY(TAction *acClose READ getAcClose CONSTANT)

public:
    explicit TBaseListFrame(QWidget *parent = nullptr);
    ~TBaseListFrame() override;

    // Components (owned by the frame).
    TDBGridEh *DBGridEh1;
    TDataSource *dsData;
    QMenu *PopupMenu1;
    TAction *acAdd;
    TAction *acOpen;
    TAction *acEdit;
    TAction *acDel;
    TAction *acUndo;
    TAction *acVerify;
    TAction *acUnVerify;
    TAction *acRefresh;
    TAction *acFind;
    TAction *acClose;
    // Menu items, in menu order; each mirrors its action.
    QAction *NacOpen;
    QAction *NacVerify;
    QAction *NacUnVerify;
    QAction *Nac_Sep1;
    QAction *NacAdd;
    QAction *NacEdit;
    QAction *NacDel;
    QAction *NacUndo;
    QAction *Nac_Sep2;
    QAction *NacRefresh;
    QAction *NacFind;

    // Events; empty when unassigned. OnOpenNode is assigned through
    // SetOnOpenNode (it shows acOpen).
    TRefreshEvent OnRefresh;
    TAddNodeEvent OnAddNode;
    TEditNodeEvent OnEditNode;
    TEditNodeEvent OnDelNode;
    TEditNodeEvent OnVerifyNode;
    TEditNodeEvent OnUndoNode;
    TEditNodeEvent OnUnVerifyNode;
    TCanSelectEvent OnCanSelect;        // stored only
    TMultiSelectAction MultiSelectAction; // stored only
    QString ID;                          // stored only

    const TEditNodeEvent &OnOpenNode() const { return m_onOpenNode; }
    void SetOnOpenNode(TEditNodeEvent handler);

    QString LookField() const { return m_lookField; }
    void SetLookField(const QString &text);
    QStringList KeyFieldNames() const { return m_keyNames; }
    bool SortEnabled() const { return m_sortEnabled; }
    void SetSortEnabled(bool on);
    bool FindEnabled() const { return m_findEnabled; }
    void SetFindEnabled(bool on);
    bool ColVisibility() const { return m_colVisibility; }
    void SetColVisibility(bool on) { m_colVisibility = on; }
    // Off by default: one row at a time (a list where several rows make no
    // sense, such as a schedule's); the business lists turn it on.
    bool MultiSelect() const { return m_multiSelect; }
    virtual void SetMultiSelect(bool on);
    bool MultiSelectEx() const { return m_multiSelectEx; }
    void SetMultiSelectEx(bool on) { m_multiSelectEx = on; }
    bool VerifyEnabled() const { return m_verifyEnabled; }
    virtual void SetVerifyEnabled(bool on);
    TVerifyModes VerifyModes() const { return m_verifyModes; }
    virtual void SetVerifyModes(TVerifyModes modes);

    // Reloads through OnRefresh and repositions: on the row with LocateKey,
    // or with a null LocateKey on the row that was current.
    virtual void LoadData(const Variant &LocateKey);
    void RefreshList() { LoadData(Variant::null()); }

    Variant GetCurrentKey() const;
    // The keys of the selected rows in grid order, each as GetCurrentKey
    // builds it; with MultiSelect off or fewer than two rows selected, the
    // current row's key alone (none without rows).
    QVector<Variant> SelectedKeys() const;
    int SelectedCount() const;   // 0 without rows, else at least 1
    // Runs visit on each of those rows in grid order, the row being the
    // current record of a read-only dataset of its own (the frame's
    // cursor never moves), until visit answers false; false then.
    bool ForSelectedRows(const std::function<bool(const TADODataSet *row)> &visit) const;
    Variant GetRecordKey(const TADODataSet *dataSet) const;
    Variant GetRecordKey(Recordset *recordset) const;
    bool KeyFromRecordset() const { return m_keyFromRecordset; }

    TADODataSet *DataSet() const { return dsData->DataSet(); }

    TColumnEh *FindColumn(const QString &fieldName, bool createIfMissing) const;
    static void ApplyColumnSpec(TColumnEh *column, const QString &spec);

    // Raises the frame, gives the grid the keyboard focus and so makes the
    // frame's shortcuts the ones that fire.
    void BringToFront();

    // The find command (acFind) and its search; FindNext is the dialog's OnFind.
    void ShowFindDialog();
    void FindNext(TqvFindDialog *dialog);
    QString LastFindColumn() const { return m_lastFindColumn; }
    QString LastFindText() const { return m_lastFindText; }

    // The title-click sort of a grid column (SortEnabled).
    void SortByColumn(int column);
    // A double click on a data row: runs the default menu item's action.
    void DataRowDoubleClicked();

    static int ScreenPixelsPerInch();

protected:
    // Opens the dialog; tests and subclasses may prepare it further.
    virtual void prepareFindDialog(TqvFindDialog *dialog);

private:
    TAction *getAcAdd() const { return acAdd; }
    TAction *getAcOpen() const { return acOpen; }
    TAction *getAcEdit() const { return acEdit; }
    TAction *getAcDel() const { return acDel; }
    TAction *getAcUndo() const { return acUndo; }
    TAction *getAcVerify() const { return acVerify; }
    TAction *getAcUnVerify() const { return acUnVerify; }
    TAction *getAcRefresh() const { return acRefresh; }
    TAction *getAcFind() const { return acFind; }
    TAction *getAcClose() const { return acClose; }

    TAction *makeAction(const char *name, const QString &caption, int image, const QKeySequence &key);
    QAction *makeMenuItem(const char *name, TAction *action);
    void runNodeCommand(const TEditNodeEvent &event, bool reload);
    void updateRowCommand(TAction *action);
    void computeKeyFromRecordset();
    Variant keyOf(const std::function<Variant(const QString &)> &valueOf) const;

    TADODataSet *m_ownDataSet;  // The default dataset dsData starts on (child).
    TEditNodeEvent m_onOpenNode;
    QString m_lookField;
    QStringList m_keyNames;
    bool m_keyFromRecordset = false;
    bool m_sortEnabled = false;
    bool m_findEnabled = true;
    bool m_colVisibility = false;
    bool m_multiSelect = false;
    bool m_multiSelectEx = false;
    bool m_verifyEnabled = false;
    TVerifyModes m_verifyModes = vmUndo;
    QString m_lastFindColumn;
    QString m_lastFindText;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(TBaseListFrame::TVerifyModes)

using TVerifyModes = TBaseListFrame::TVerifyModes;
inline constexpr TBaseListFrame::TVerifyMode vmUndo = TBaseListFrame::vmUndo;
inline constexpr TBaseListFrame::TVerifyMode vmUnVerify = TBaseListFrame::vmUnVerify;
