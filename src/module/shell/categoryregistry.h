#pragma once

#include <contracts/framecommands.h>
#include <framework/importtarget.h>

#include <QFlags>
#include <QList>
#include <QString>

// What the navigation window decides per category besides its frame.
enum TCategoryFlag {
    cfQuoteSelector = 0x1,   // the book selector cbbHQZT, which also offers the public entry and the groups
    cfDebtCaptions = 0x2,    // filter captions "债权市场代码" / "债权市场名称"
    cfQuoteChecks = 0x4,     // the check boxes "显示自动导入行情" and "显示手工行情" are shown
    cfAutoQuotesFixed = 0x8, // rows with l_hqly = 1 cannot be edited, deleted or copied
};
Q_DECLARE_FLAGS(TCategoryFlags, TCategoryFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(TCategoryFlags)

// One business category: its node in the tree, the window's switches for
// it, its list frame and the dialog its batch import drives.
struct TCategory
{
    int Ywlb = 0;
    QString Caption = {};
    QString GroupPath = {};                  // "group|sub-group"
    TCategoryFlags Flags = {};
    TFrameFactory Frame = {};                // empty: the category is not in the tree yet
    TImportDialogFactory ImportDialog = {};  // empty: no batch import
};

// The categories of the module in tree order, filled explicitly by the
// module's registration function (RegisterWssgqCategories) and handed to the
// window and to the batch import. No static registration.
class TCategoryRegistry
{
public:
    // Appends a category; a code added again replaces the earlier entry in
    // its place.
    void Add(TCategory category);
    const QList<TCategory> &Categories() const { return m_categories; }
    const TCategory *Find(int Ywlb) const;
    TCategory *Find(int Ywlb);

private:
    QList<TCategory> m_categories;
};

struct BatchImportResult
{
    QString message;    // the summary exactly as the import's message box shows it, then on a
                        // line of its own why the run ended early (errorText);
                        // for a category without import "业务类别%d没有导入功能"
    QString errorText;  // why the run did not complete (unreadable file, a row handler failed,
                        // no dialog or one without the row contract); "" when it did
    int exitCode = 1;   // 0 when every row was imported, else 1
};

// One import of a file for the category, without the file dialog and
// without message boxes (the wait window is shown as in the interactive
// import).
BatchImportResult RunBatchImport(const TCategoryRegistry &registry, int ywlb, const QString &file, int verify);
