#pragma once

#include "bulkreview.h"
#include "categorydialog.h"
#include <contracts/framecommands.h>
#include <framework/Base_ListFrame.h>
#include <import/qvDataImportControl.h>
#include <values/variant.h>

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <type_traits>

class QToolBar;
class TRepExportExcel;
class TRepPrintAction;

// How a grid column shows account-book codes.
enum class TBookColumn {
    None,
    Books,           // as captions of the "用户账套" dictionary
    BooksAndGroups,  // the same, plus the public entry and the account-book groups
};

// One column of a category's list, in grid order. Titles are centred.
struct TListColumn
{
    TListColumn(QString field, QString title, int width, Qt::Alignment align = {}, QString displayFormat = {},
                TBookColumn books = TBookColumn::None)
        : Field(std::move(field)), Title(std::move(title)), Width(width), Align(align),
          DisplayFormat(std::move(displayFormat)), Books(books)
    {
    }

    QString Field;
    QString Title;
    int Width = 64;
    Qt::Alignment Align = {};      // the cells'; none: the grid's default
    QString DisplayFormat;         // given to the column after each load
    TBookColumn Books = TBookColumn::None;
    // Codes shown as captions: the code list a host method answers (vc_code,
    // vc_name: "Get_Hqbzxx"), or fixed keys and captions, attached where
    // the column is declared.
    QString CodeListMethod = {};
    QStringList Keys = {};
    QStringList Picks = {};

    TListColumn &Codes(QStringList keyCodes, QStringList captions)
    {
        Keys = std::move(keyCodes);
        Picks = std::move(captions);
        return *this;
    }
    TListColumn &CodeList(QString method)
    {
        CodeListMethod = std::move(method);
        return *this;
    }
};

// A category's list frame as data: its grid, its key, its host methods, its
// report title, its import instructions and its dialog unit.
struct TListDecl
{
    QList<TListColumn> Columns;
    QString LookField;                  // "L_ZTBH;D_HQRQ;VC_ZQDM"
    QString ListMethod;                 // sent the window's query document
    QString DeleteMethod;
    QString UndoMethod;
    // Delete and undo: the template filled with the first KeyParts elements
    // of the key (dates as eight digits) followed by VerifyFlag.
    QString KeyTemplate;
    QString UndoKeyTemplate;            // the undo's, when it differs from the delete's
    int KeyParts = 1;
    int UndoKeyParts = 0;               // the key elements the undo's template takes; 0: KeyParts
    QString Title;                      // export, print and sheet name
    QStringList Instructions;           // the import instructions, line by line
    TVerifyModes VerifyModes = vmUndo;
    bool SortEnabled = true;
    // Several rows selected at once, 复核 and 撤销 of more than one going
    // through the bulk review; off: one row at a time.
    bool MultiSelect = true;
    // The date the filter bar's range applies to, as the list and the
    // dialog's record pairs name it ("d_hqrq"); empty: the list takes no
    // range, and nothing is announced as outside it.
    QString RangeField;
    // The leading columns that stay in view when the grid scrolls right
    // (the book, the code and the name).
    int FrozenColumns = 0;
    // Asked before a delete (flag 289; only OK goes on); no text: no question.
    QString DeleteQuestion = QStringLiteral("请确认是否删除所选的数据");
    QString DeleteQuestionCaption = QStringLiteral("确认删除");
    QString UndoQuestion;
    QString UndoQuestionCaption;

    // The dialog unit. NewKey: the list key of the record an add or a copy
    // made (null: none known); the list then shows that record as current.
    std::function<bool(int Verify, Variant &NewKey)> AddRecord;
    std::function<bool(int Verify, const Variant &Key, int Mode, Variant &NewKey)> OpenRecord;
    TImportDialogFactory ImportDialog;
    // The view request of a record (its history is asked with it); empty:
    // the list offers no history.
    std::function<QString(int Verify, const Variant &Key)> ViewRequest;
    // The loader of the bulk review: the dialog read hidden in verify mode.
    std::shared_ptr<const TReviewUnit> Review;

    // The dialog unit of a category dialog D: its AddRecord, OpenRecord,
    // view request and import dialog.
    // The dialog is made with args (a direction) each time.
    template <class D, class... A>
    void UseDialog(A... args)
    {
        AddRecord = [args...](int Verify, Variant &NewKey) {
            return TCategoryDialog::AddRecordAt<D>(Verify, NewKey, args...);
        };
        OpenRecord = [args...](int Verify, const Variant &Key, int Mode, Variant &NewKey) {
            return TCategoryDialog::OpenRecordAt<D>(Verify, Key, Mode, NewKey, args...);
        };
        ViewRequest = [args...](int Verify, const Variant &Key) {
            return TCategoryDialog::ViewRequestOf<D>(Verify, Key, args...);
        };
        ImportDialog = ImportDialogOf<D>(args...);
        Review = ReviewUnitOf<D>(args...);
    }
};

// The list frame of a maker/checker category, built from its declaration:
// the grid's columns, the events (list load, add, view, edit, verify,
// delete, undo), the frame commands of the window (import, instructions,
// copy), its own export and print, and the key's requests.
//
// Failures: a list load shows the host's text titled "获取数据错误" (16) and
// keeps the rows; a delete "删除失败" (48); an undo untitled (48).
class TCategoryListFrame : public TBaseListFrame, public IFrameCommands
{
    Q_OBJECT
    Q_INTERFACES(IFrameCommands)
    Q_PROPERTY(QAction *acExcel READ acExcel CONSTANT)
    Q_PROPERTY(QAction *acPrint READ acPrint CONSTANT)
    // Whether a list load also counts the pending records outside the
    // range (the window clears it for a user who verifies in none of the
    // books chosen, so that his loads cost one list call).
    Q_PROPERTY(bool CountsPendingOutside MEMBER m_countsPending)

public:
    TCategoryListFrame(TListDecl decl, QWidget *owner);
    ~TCategoryListFrame() override;

    const TListDecl &Decl() const { return m_decl; }

    // Components, owned by the frame.
    TADODataSet *ADODataSet1;
    TRepExportExcel *actExcel;
    TRepPrintAction *actPrint;

    int Ywlb = 0;                 // the category the factory made the frame for; 0: an embedded list
    int VerifyFlag = 0;
    TGetQueryParams GetParams;
    TAction *acHistory;           // "修改历史" of the current row, in the context menu

    QAction *acExcel() const;
    QAction *acPrint() const;

    // IFrameCommands
    void ImportData() override;
    void ShowImportInstructions() override;
    bool CopyRecord() override;

    // The frame's event handlers.
    void RefreshData(TADODataSet *&ADataSet);
    bool DeleteRecord(const Variant &NodeID);
    bool UndoRecord(const Variant &NodeID);
    // 复核 and 撤销 of the selected rows, more than one, in the bulk review.
    bool ReviewSelected(TReviewAction action);
    // The selected rows as review items (an undo's with its request).
    QList<TReviewItem> ReviewItems(TReviewAction action) const;

    // The category's dialog on the record with Key in an OpenRecord mode,
    // as the list's own commands open it; true when it ended with OK.
    bool OpenRecordAt(const Variant &Key, int Mode) { return openRecord(Key, Mode); }
    // The current row's history window.
    void ShowHistory();

    // The category code of the frame's records: its own, or for an embedded
    // list (the contracts below an instrument) the code of the frame it sits
    // in, which the store shares with it.
    int CategoryCode() const;
    // The frame whose list methods carry Prefix ("Gqhy"): this one or a
    // list embedded in it; nullptr when none.
    TCategoryListFrame *FrameServing(const QString &Prefix);

    // A reload without a key to find goes to the record a copy made, once.
    void LoadData(const Variant &LocateKey) override;

    // The delete parameters of a key, and those of a template (the undo's)
    // filled with the first parts elements of the key.
    QString KeyParams(const Variant &key) const { return KeyParamsWith(m_decl.KeyTemplate, key, m_decl.KeyParts); }
    virtual QString KeyParamsWith(const QString &templ, const Variant &key, int parts) const;

    // Widgets of the frame above and below the grid: a toolbar of the
    // frame's own, an embedded frame of fixed height.
    void PlaceAboveGrid(QWidget *widget);
    void PlaceBelowGrid(QWidget *widget, int height);
    // A toolbar of this frame's own above the grid (MakeFrameToolBar).
    QToolBar *AddFrameToolBar(const QList<QAction *> &items);

signals:
    // What the list in front does not show of the work at hand, for the
    // status line: the records just saved or imported, or (for a checker)
    // the pending ones outside the range; from and to are the days 显示
    // widens the range to. An empty text: nothing to say.
    void RangeNotice(const QString &text, const QDate &from, const QDate &to);

protected:
    // A category's own attributes on the list document; false stops the load.
    virtual bool PrepareListParams(QString &Xml);

private:
    void addHistoryCommand();
    // "：code name" of the current row, for the history window; empty when
    // the list shows neither.
    QString currentCaption() const;
    // The notices (categoryframenotice.cpp): a command that saves records,
    // run inside a TSavedDates scope; its notice goes out after the reload
    // that follows it.
    bool collectingSaves(const std::function<bool()> &command, bool imported);
    void announceSaved(const QList<QDate> &days, bool imported);
    // After a list load with the workflow on: the pending records of
    // others outside the range, counted over the list without its range.
    void countPendingOutside(const QString &params);
    struct Notice
    {
        QString text;
        QDate from, to;
    };
    std::optional<Notice> m_notice;  // said after the next reload
    bool m_countsPending = true;

    bool askFirst(const QString &question, const QString &caption) const;
    QString undoParams(const Variant &key) const;
    // The rows selected go to the bulk review (more than one, a loader).
    bool reviewsSelection() const;
    // The dialog unit's OpenRecord in a mode; newKey, when given, receives
    // the key of the record a copy made.
    bool openRecord(const Variant &key, int mode, Variant *newKey = nullptr);

    TListDecl m_decl;
    Variant m_copiedKey;  // the record the last copy made, until the next reload
};

// The factory every category frame has: the frame with the window as owner
// and parent, the verify flag, the workflow on for 1, the callback, the
// whole client area. A frame class serving several categories is made with
// the category's Ywlb.
template <class F>
TBaseListFrame *CreateCategoryFrame(QWidget *Owner, int Ywlb, int Verify, TGetQueryParams GetParams)
{
    F *frame = nullptr;
    if constexpr (std::is_constructible_v<F, QWidget *, int>)
        frame = new F(Owner, Ywlb);
    else
        frame = new F(Owner);
    static_cast<TCategoryListFrame *>(frame)->Ywlb = Ywlb;  // a frame class may keep a Ywlb of its own
    InstallCategoryFrame(frame, Owner, Verify, std::move(GetParams));
    return frame;
}

// A frame's toolbar "ToolBar1" (flat, captions under the glyphs, buttons
// 31 x 36, a line below), not yet placed: the actions in order, nullptr a
// separator; an action with a menu gets a drop-down button.
QToolBar *MakeFrameToolBar(QWidget *parent, const QList<QAction *> &items);

void InstallCategoryFrame(TCategoryListFrame *frame, QWidget *Owner, int Verify, TGetQueryParams GetParams);
