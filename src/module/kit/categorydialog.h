#pragma once

#include <framework/Base_DlgForm.h>
#include <framework/importtarget.h>
#include <recordset/recordset.h>
#include <services/pubutils.h>
#include <values/datetime.h>
#include <values/variant.h>

#include <QHash>
#include <QLabel>
#include <QString>
#include <QStringList>

#include <memory>
#include <type_traits>

class QLineEdit;
class QToolButton;
class TqvComboBook;
class TqvComboBoxValue;
class TqvfDateTimePicker;
class TCurrencyEdit;

// How a category dialog shows a record pending an edit against its verified
// version (the comparison view).
enum class TCompareStyle {
    // The view request carries no Action and answers the record, followed by
    // its verified version when it is a pending edit. The verify panel is
    // shown only with the workflow on, in view or verify mode, for a pending
    // edit (l_xgbz 2); the radio buttons filter "l_xgbz=0" / "l_xgbz=2". The
    // caption stays "_复核" whatever the state. A view answer that is not a
    // recordset still shows the dialog.
    ByRowOrder,
    // The view request carries Action ("View" in view and verify mode, else
    // "Edit"). With the workflow on and more than one row only the pending
    // row ("l_xgbz>0") is loaded; for a pending edit the verify panel is
    // shown in every mode and the controls are marked against the verified
    // row ("l_xgbz=0"); the radio buttons filter "l_xgbz>0" / "l_xgbz=0"; in
    // verify mode the caption names the state ("_新增复核", "_修改复核",
    // "_删除复核"). A view answer that is not a recordset shows nothing.
    ByState,
};

// A date of a key (a date value, or a text qvStrToDateTime reads) as
// requests write it: eight digits, year, month, day.
QString KeyDate(const Variant &value);

// A record field and the control that shows it.
struct TRecordPair
{
    QString Field;
    QWidget *Control;
};

// A field a pending change gives another value: its label's caption and
// its values as the dialog shows them (Old empty for an add, New for a
// delete).
struct TChangedField
{
    QString Caption;
    QString Old;
    QString New;
};

// What a category dialog is, besides its controls: its business name (the
// stem of every caption and the import's caption), its comparison view, its
// host methods and whether its book selector offers the public entry and the
// account-book groups.
struct TCategoryDialogDecl
{
    QString BusinessName;           // "股权行情信息"
    TCompareStyle Compare = TCompareStyle::ByState;
    bool BookGroups = false;
    // The import's book selector offers them too (an instrument's master
    // record may belong to the public entry or a group; a quote, a trade or
    // a flow is imported into an ordinary book only).
    bool ImportBookGroups = false;
    QString ViewMethod;             // read by OpenRecord
    QString AddMethod;              // OK in add and copy mode, and every imported row
    QString EditMethod;             // OK in edit mode
    QString VerifyMethod;           // OK in verify mode
    int KeyParts = 1;               // elements a key must hold (1: a single value)
    // A numbered category: the field of the loaded row that is the record's
    // number ("l_bh"), kept as RecordNo for the edit and verify requests.
    QString NumberField;
    // ByRowOrder: with the workflow off (Verify 2) only the verified row is
    // shown ("l_xgbz=0"); when there is none, nothing is loaded.
    bool VerifiedRowWithoutWorkflow = false;
    // How a row the dialog refuses is reported: Prefix + Row + Infix + message.
    QString RowErrorPrefix = QStringLiteral("读取数据第");
    QString RowErrorInfix = QStringLiteral("行出错：");
    // An import row's book cell naming a book the user may not use (%s: the
    // cell), and an empty one (empty: the input check's message, else
    // "账套不能为空").
    QString RowBookRefused = QStringLiteral("账套代码%s不存在或没有权限");
    QString RowBookEmpty;
};

// The category (its Ywlb) of the dialogs made while a scope lives: a list
// opens its records inside one, so a dialog knows whose history it shows.
class TCategoryScope
{
public:
    explicit TCategoryScope(int Ywlb);
    ~TCategoryScope();
    TCategoryScope(const TCategoryScope &) = delete;
    TCategoryScope &operator=(const TCategoryScope &) = delete;
    static int Current();

private:
    int m_previous;
};

// The mechanics every category dialog shares, on top of TBaseDialogForm:
//  - the control table of the base dialog (Place<T>());
//  - the entry points' drivers AddRecord<D> and OpenRecord<D> and the
//    preparation of each mode (captions, read-only sets, button texts);
//  - reading the record and the comparison view in either style;
//  - OK per mode, with each failure's title and flag;
//  - the import row contract: import mode, ImportRow, the row-error prefix,
//    and a code list read from the host once per book during one run.
//
// A category dialog derives from it, places its controls in its constructor
// (cmbZT, the book selector, when it has one; the entry points complete it
// with FormCreate), and
// supplies its requests (ViewParams, EntryParams, VerifyParams), its record
// pairs (RecordPairs), CheckInput and ReadRow, plus whatever its business says differently.
class TCategoryDialog : public TBaseDialogForm, public IImportTarget
{
    Q_OBJECT
    Q_INTERFACES(IImportTarget)

public:
    // DialogMode values; OpenRecord's modes are 1 view, 2 edit, 3 verify, 4 copy.
    enum : int { dmAdd = 1, dmEdit = 2, dmViewOrVerify = 3, dmCopy = 4 };
    enum : int { omView = 1, omEdit = 2, omVerify = 3, omCopy = 4 };

    explicit TCategoryDialog(const TCategoryDialogDecl &decl, QWidget *parent = nullptr);
    ~TCategoryDialog() override;

    const TCategoryDialogDecl &Decl() const { return m_decl; }

    TqvComboBook *cmbZT = nullptr;   // the book selector; placed by the category, when it has one

    int Ywlb = 0;                    // the category, from the scope it was made in; 0: unknown
    int VerifyFlag = 0;
    int DialogMode = dmAdd;
    int OpenMode = 0;                // OpenRecord's mode; 0 in add mode and during an import
    RecordsetPtr ViewData;           // the rows read, while the versions are compared
    Variant RecordKey;               // the key the dialog was opened with
    int RecordXgbz = 0;              // the state of the record shown
    // The stamp of the record as its view answered it (vc_xgxh), sent back
    // with an edit or a verify (Stamped) so that the host refuses one made
    // on a record that changed since it was shown; empty when none came.
    QString RecordStamp;
    // The maker and the book of the record as its view answered them
    // (vc_maker, l_ztbh of the first row); empty when none came.
    QString RecordMaker;
    QString RecordBook;
    int RecordNo = 0;                // a numbered category's number (NumberField of the first row read); 0 when adding
    // After OK in add or copy mode: the list key of the record made, a
    // numbered category's number as the add answered it (NewRecordKey);
    // null otherwise.
    Variant AddedKey = Variant::null();

    // Whether the record's own values were changed since it was loaded: the
    // entry parameters now against those built just before the dialog was
    // shown. Always true in add mode.
    bool RecordChanged() const;

    struct InputProblem
    {
        QWidget *control = nullptr;  // focused when the problem is shown; may be null
        QString message;             // empty: the input is complete
    };
    virtual InputProblem CheckInput() const = 0;

    // The fields of a record, each with the control it is shown in and
    // compared with.
    virtual QList<TRecordPair> RecordPairs() const = 0;
    // Read-only in edit mode: the key's controls.
    virtual QList<QWidget *> KeyControls() const { return {}; }
    // The control of a record pair or the key whose label names the field
    // an error begins with (categorydialogfocus.cpp); null when none does.
    QWidget *ControlNamedBy(const QString &error) const;

    // The book change (cmbZT's OnChange; the kit also runs it where the
    // selection did not change but the dialog must follow the book).
    virtual void cmbZTChange(QObject *Sender);
    // Selects books and runs the book change, also when the selection was
    // already these books.
    void SelectBook(const QString &codes);

    // Loads the books of cmbZT and makes it run the book change; then the
    // base's icon and tab order.
    void FormCreate(QObject *Sender) override;

    // The entry points of a dialog unit: create the dialog, prepare it, show
    // it through the modal seam; true when it ended with OK.
    // A dialog class serving several categories is made with args (its
    // direction).
    // The ...At forms also give the key of the record an add or a copy made
    // (AddedKey), for the list to show it as its current row.
    template <class D, class... A>
    static bool AddRecordAt(int Verify, Variant &NewKey, A... args)
    {
        static_assert(std::is_base_of_v<TCategoryDialog, D>);
        const auto dialog = MakeDialog<D>(args...);
        const bool saved = dialog->RunAdd(Verify);
        NewKey = saved ? dialog->AddedKey : Variant::null();
        return saved;
    }
    template <class D, class... A>
    static bool OpenRecordAt(int Verify, const Variant &Key, int Mode, Variant &NewKey, A... args)
    {
        static_assert(std::is_base_of_v<TCategoryDialog, D>);
        const auto dialog = MakeDialog<D>(args...);
        const bool saved = dialog->RunOpen(Verify, Key, Mode);
        NewKey = saved ? dialog->AddedKey : Variant::null();
        return saved;
    }
    template <class D, class... A>
    static bool AddRecord(int Verify, A... args)
    {
        Variant added;
        return AddRecordAt<D>(Verify, added, args...);
    }
    template <class D, class... A>
    static bool OpenRecord(int Verify, const Variant &Key, int Mode, A... args)
    {
        Variant added;
        return OpenRecordAt<D>(Verify, Key, Mode, added, args...);
    }
    bool RunAdd(int Verify);
    bool RunOpen(int Verify, const Variant &Key, int Mode);

    // "View" in view and verify mode, else "Edit": the Action of a ByState
    // view request.
    QString ViewAction() const;

    // The view request of the record with Key as view mode sends it (the
    // request a history is asked with); the dialog is not shown.
    QString ViewRequestFor(int Verify, const Variant &Key);
    template <class D, class... A>
    static QString ViewRequestOf(int Verify, const Variant &Key, A... args)
    {
        static_assert(std::is_base_of_v<TCategoryDialog, D>);
        return MakeDialog<D>(args...)->ViewRequestFor(Verify, Key);
    }

    // 修改历史 in the header, in every mode that shows a stored record of a
    // known category; it opens the record's history window.
    QToolButton *btnHistory = nullptr;
    void ShowHistory();
    // The bulk review (bulkreview.h, categoryreview.cpp): the record read in
    // verify mode as RunOpen reads it, never shown, the one dialog reused
    // from record to record. False with the host's words (or
    // "<name>读取失败，请刷新后重试") when the record cannot be read.
    bool LoadForReview(int Verify, const Variant &Key, QString &error);
    // What the loaded record's pending change gives: for an edit the pairs
    // the comparison marks (old as the verified version shows, new as the
    // pending one shows); for an add every pair shown with a value as new,
    // for a delete as old.
    QList<TChangedField> ReviewFields();
    // The record as a row of the review names it: the shown code and name
    // (the first controls labelled "…代码" and "…名称" / "…简称"; a code list
    // showing the name gives its code); a category may say it otherwise.
    virtual QString RecordCaption() const;
    // The verify OK sends: the method and the parameters with the stamp.
    QString VerifyMethod() const { return m_decl.VerifyMethod; }
    QString VerifyRequest() const { return Stamped(VerifyParams()); }
    // Any request with the shown record's stamp as xgxh (an undo's).
    QString WithStamp(const QString &params) const { return Stamped(params); }
    // What a control shows, as a user reads it.
    static QString ShownText(const QWidget *control);
    // How a record is named by what its dialog labels or its list titles:
    // the first caption ending in "代码" gives its code, the first ending in
    // "名称" or "简称" its name.
    static bool NamesCode(const QString &caption) { return caption.endsWith(QStringLiteral("代码")); }
    static bool NamesName(const QString &caption)
    {
        return caption.endsWith(QStringLiteral("名称")) || caption.endsWith(QStringLiteral("简称"));
    }

    // IImportTarget: ReadRow is the category's.
    void SetImportMode(int Verify) override;
    int GetStartRow() override { return 2; }
    QString GetCaption() override { return m_decl.BusinessName; }
    bool ImportRow(QStringList &Errors, const Workbook &Sheet, int Row) override;
    bool Importing() const { return m_importing; }

    // The declaration's prefix + Row + infix + message ("读取数据第3行出错：…")
    // appended to Errors; false.
    bool RowProblem(QStringList &Errors, int Row, const QString &message) const;
    // A sheet cell's text read as a number into Box, or as a date. A blank
    // cell gives 0 or Default, or the problem Title + "不能为空" when the
    // column must be filled; text that is no number or no date is the
    // problem Title + "格式不正确". A number is read exactly (an exponent
    // too: "1E15") and goes in as CellFigure puts it: never a silent 0,
    // default, rounded or clamped value in the record.
    bool CellNumber(QStringList &Errors, int Row, const QString &Cell, const QString &Title, TCurrencyEdit *Box) const;
    // An exact number into Box as written: outside the box's range or its
    // capacity the problem Title + "不能大于…" / "不能小于…", with more
    // decimals than the box Title + "只能是整数" / "最多N位小数".
    bool CellFigure(QStringList &Errors, int Row, const Variant &Value, const QString &Title, TCurrencyEdit *Box) const;
    // A text cell into its box; longer than the box takes: the row's
    // problem Title + "不能超过N个字符", never a cut text in the record.
    bool CellText(QStringList &Errors, int Row, const QString &Cell, const QString &Title, QLineEdit *Box) const;
    bool CellDate(QStringList &Errors, int Row, const QString &Cell, const QString &Title, TDateTime &Value,
                  TDateTime Default, bool Required = false) const;

protected:
    // The parts of a record's requests that are the category's own.
    virtual QString ViewParams() const = 0;      // from RecordKey (and ViewAction)
    virtual QString EntryParams() const = 0;     // add and edit, from the controls
    virtual QString VerifyParams() const = 0;    // from RecordKey

    // Reads the record with ViewMethod and loads it in the compare style;
    // false when the dialog is not to be shown.
    virtual bool ReadRecord();
    // The read failed: the host's words (or "<name>读取失败，请刷新后重试"); false.
    bool RecordUnreadable(const QString &error) const;
    // RecordStamp from the first row of a view's answer.
    void KeepStamp(Recordset *rs);
    // params (a request ending in "/>") with RecordStamp as xgxh, when there is one.
    QString Stamped(const QString &params) const;
    // Loads the controls from the current row: the book from l_ztbh (with
    // its book change), then the record pairs.
    virtual void LoadRecord(Recordset *rs);
    // Loads the version the radio buttons chose: the record pairs.
    virtual void ShowVersion(Recordset *rs);
    // ShowRecord and MarkChanges of the base dialog over record pairs.
    void ShowPairs(Recordset *rs, const QList<TRecordPair> &pairs);
    void MarkPairs(Recordset *rs, const QList<TRecordPair> &pairs);
    // Before the add dialog selects the host's current book and shows; the
    // working-date controls are set already.
    virtual void PrepareAdd() {}
    // The date controls an add starts at the working date.
    virtual QList<TqvfDateTimePicker *> WorkingDateControls() const { return {}; }
    // From PrepareAdd or PrepareMode: the dialog is not shown and its entry
    // point answers false (the category has said why).
    void StopOpening() { m_stopped = true; }
    // OK in add and copy mode, after CheckInput, before the add is sent:
    // false keeps the dialog open (the category has said why).
    virtual bool ConfirmEntry() { return true; }
    // OK in edit mode after CheckInput: sends the edit (failure: the host's
    // text titled with the caption, 16); true when the record was saved.
    virtual bool SendEdit();
    // A host method of OK: a failure shown as CallOrReport shows it, and
    // then the focus on the control the error names.
    bool CallOrFocus(const QString &Method, const QString &Params, Variant &Result, const QString &Caption, int Flags);
    // After an add or an edit was saved, before the dialog closes with OK.
    virtual void AfterSave() {}
    // The list key of the record an add or a copy made, from the add's
    // answer: a numbered category's number (a positive answer), else null.
    virtual Variant NewRecordKey(const Variant &AddResult) const;
    // After the kit has prepared OpenRecord's mode (RecordKey is set).
    virtual void PrepareMode(int Mode) { Q_UNUSED(Mode); }

    void BBtnOKClick() override;
    // The radio buttons of the comparison view.
    void RadioButtonClick();


    // Loads a code list as TqvComboBoxValue::LoadItems does; during an
    // import run or a bulk review each (box, method, parameters) is read
    // from the host once and put back from memory afterwards, in the state
    // LoadItems leaves.
    bool LoadItems(TqvComboBoxValue *box, const QString &method, const QString &params);
    // During an import: selects the row's books and runs the book change
    // unless it last ran for these very books.
    void SelectRowBook(const QString &codes);
    // During an import: the row's book cell. A book the user may not use
    // fails with RowBookRefused, an empty cell with RowBookEmpty (without a
    // book every code would be reported unknown; the missing book is the
    // row's real fault); else the book is selected as SelectRowBook does. False with the problem added to Errors.
    bool ReadRowBook(QStringList &Errors, int Row, const QString &book);

private:
    bool prepareOpenMode(int Mode);
    void placeHistoryButton();
    void clearReviewMarks();
    // The saved record's date to the TSavedDates scope a list command opened.
    void noteSavedDate() const;
    void runBookChange();
    bool readByRowOrder(const RecordsetPtr &rs);
    bool readByState(const RecordsetPtr &rs);

    TCategoryDialogDecl m_decl;
    bool m_importing = false;
    std::unique_ptr<TWorkingDateScope> m_runDay; // the working date once a run
    bool m_stopped = false;
    bool m_shownParamsKept = false;
    QString m_shownParams;          // EntryParams() just before an opened record was shown
    bool m_bookChangeRan = false;
    QString m_bookChangedFor;       // the books the book change last ran for
    bool m_reviewing = false;       // LoadForReview: an unreadable record is told, not shown
    mutable QString m_reviewError;  // why LoadForReview could not read the record
    bool m_reviewBooksAdded = false;

    struct CodeList
    {
        QStringList captions;
        QStringList codes;
        QList<QStringList> extraValues; // parallel to the box's ExtraColumns
    };
    QHash<QString, CodeList> m_codeLists; // by box, method and parameters, during an import
};
