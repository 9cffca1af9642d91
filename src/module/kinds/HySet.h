#pragma once

#include <kit/categorydialog.h>

#include <QString>

class TCurrencyEdit;
class TEdit;
class TLabel;
class TqvComboBoxValue;

// The business codes (业务代码) an equity or a contract carries: six ASCII
// letters or digits. The check's text, empty when the code is good.
QString BusinessCodeProblem(const QString &code);
// checkWssgqYwdm with these parameters: true when the host reports the code
// free. A failed call shows the host's text only; a taken code
// "业务代码已经存在！" (both titled caption); box then has the focus.
bool BusinessCodeFree(const QString &params, const QString &caption, QWidget *box);
// Get_ywdm with these parameters: the first row's ywdm into box. A failure
// shows the host's text titled caption (16) and leaves the box as it is.
void ProposeBusinessCode(const QString &params, const QString &caption, TEdit *box);

// The accrual rate follows its flag: 计提 opens it (read-only when viewing),
// 不计提 sets it to 0 and locks it.
void FollowAccrualFlag(TBaseDialogForm *dialog, TqvComboBoxValue *flag, TCurrencyEdit *rate, bool viewing);

// A kind of contract: the equity contracts and the debt contracts are the
// same frame and the same dialog but for these names.
struct THyKind
{
    QString Name;            // "股权" or "债权": in every caption, description and report title
    QString Methods;         // the contract methods' prefix: "Gqhy" (_list, _View, _Add, _Edit, _Verify, _Del, _UnDo)
    QString FormName;        // the frame's component name: "GqhyForm"
    QString DialogName;      // the dialog's component name: "GqhySet"
    QString ParentView;      // the instrument's view: "Gqjbxx_View"
    QString ParentParams;    // its template: "<Param bh=\"%d\" FBZQGQDMQFHY=\"%s\"/>"
    QString LayoutParam;     // the layout switch sent with it: "FBZQGQDMQFHY"

    QString BusinessName() const { return Name + QStringLiteral("合约信息"); }
};

// The contract dialog: adds, shows, edits, copies and verifies one contract
// of the instrument Glbh. The currency is the instrument's and never typed;
// the business code is proposed by the host on add and copy and never
// changed; the accrual fields are hidden for a book that does not accrue
// (JCSZ_WSSGQJSMS "2").
class THySet : public TCategoryDialog
{
    Q_OBJECT

public:
    explicit THySet(const THyKind &kind, QWidget *parent = nullptr);
    ~THySet() override;

    const THyKind &Kind() const { return m_kind; }

    TLabel *Label1;
    TEdit *edtHydm;
    TLabel *Label2;
    TEdit *edtHymc;
    TLabel *Label4;
    TEdit *edtywdm;
    TLabel *Label3;
    TqvComboBoxValue *cbbBz;
    TLabel *Label10;
    TqvComboBoxValue *cbbJsbz;
    TLabel *Label11;
    TCurrencyEdit *edtJsbl;

    int Glbh = 0;
    int BookNo = 0;

    void FormCreate(QObject *Sender) override;
    void cbbJsbzChange(QObject *Sender);

    InputProblem CheckInput() const override;
    QList<TRecordPair> RecordPairs() const override;
    QList<QWidget *> KeyControls() const override;
    bool ReadRow(QStringList &, const Workbook &, int) override { return false; }

    // The entry points of a contract dialog D; the ...At forms also give the
    // number of the contract an add or a copy made (AddedKey).
    template <class D>
    static bool AddRecordAt(int Verify, int Glbh, Variant &NewKey)
    {
        const auto dialog = MakeDialog<D>();
        dialog->Glbh = Glbh;
        const bool saved = dialog->RunAdd(Verify);
        NewKey = saved ? dialog->AddedKey : Variant::null();
        return saved;
    }
    template <class D>
    static bool OpenRecordAt(int Verify, const Variant &NodeID, int Mode, int Glbh, const QString &KeyText, Variant &NewKey)
    {
        Q_UNUSED(NodeID);
        const auto dialog = MakeDialog<D>();
        dialog->Glbh = Glbh;
        const bool saved = dialog->RunOpen(Verify, Variant(KeyText), Mode);
        NewKey = saved ? dialog->AddedKey : Variant::null();
        return saved;
    }
    template <class D>
    static bool AddRecord(int Verify, int Glbh)
    {
        Variant made;
        return AddRecordAt<D>(Verify, Glbh, made);
    }
    template <class D>
    static bool OpenRecord(int Verify, const Variant &NodeID, int Mode, int Glbh, const QString &KeyText)
    {
        Variant made;
        return OpenRecordAt<D>(Verify, NodeID, Mode, Glbh, KeyText, made);
    }

protected:
    QString ViewParams() const override;
    QString EntryParams() const override;
    QString VerifyParams() const override;
    void PrepareAdd() override;
    void LoadRecord(Recordset *rs) override;
    bool ConfirmEntry() override;

private:
    void proposeBusinessCode();
    void applyAccrualSetting();

    THyKind m_kind;
};
