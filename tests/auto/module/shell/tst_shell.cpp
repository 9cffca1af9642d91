/*
 * Runs the window over scripted host answers and test list frames, and checks both what the user
 * sees and what is asked of the host. A Fixture scripts the answers, then builds the window, whose
 * tree selection creates a frame through makeTestFrame. That frame's refresh takes the query
 * document from the window and sends it as Test_list. Tests act on controls, then read the
 * controls, the frame's counters or the transport's call count and last parameters. Answers have
 * to be scripted before the load that is meant to use them. The last tests call the exported entry
 * functions.
 */
#include <contracts/framecommands.h>
#include <controls/combobook.h>
#include <controls/datetimepicker.h>
#include <controls/modalseam.h>
#include <controls/qvcontrols.h>
#include <controls/repexport.h>
#include <framework/Base_ListFrame.h>
#include <framework/dbgrid.h>
#include <hostintf/dllinterface.h>
#include <hostintf/msgbox.h>
#include <hostintf/transportscope.h>
#include <module/wssgqcategories.h>
#include <shell/categoryregistry.h>
#include <shell/wssgqwindow.h>
#include <support/scriptedtransport.h>
#include <values/datetime.h>
#include <values/textutil.h>

#include <QFile>
#include <QHeaderView>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

// Declared by hand with C linkage. Such a symbol carries no parameter types, so the linker would
// not notice a signature that differs from the definition; keep the two in step.
extern "C" QWidget *Wssgq(const char16_t *text, int value, int *result);
// summaryCapacity counts char16_t units including the terminating zero, so 5 leaves room for four
// characters.
extern "C" int WssgqBatchImport(int ywlb, const char16_t *file, int verify, char16_t *summary, int summaryCapacity);

namespace {

// The user the fixture signs in. Several rules depend only on whether a row's maker is this user
// or kOther.
constexpr int kMe = 7;
constexpr int kOther = 8;

// A list frame as the business units make them: its list comes from
// "Test_list" with the window's query document.
class TTestFrame : public TBaseListFrame, public IFrameCommands
{
    Q_OBJECT
    Q_INTERFACES(IFrameCommands)
public:
    // Wires every node callback to a stub that answers false, so that pressing a command is
    // counted but changes no record.
    explicit TTestFrame(QWidget *owner) : TBaseListFrame(owner)
    {
        // Without a callback, or when the window gives no document, nothing is sent and the rows
        // stay as they are, so lists() does not rise.
        OnRefresh = [this](TADODataSet *&ds) {
            QString xml;
            if (!GetParams || !GetParams(xml))
                return;
            Variant result;
            QString error;
            // A negative return means failure and keeps the previous recordset; zero or more
            // replaces it.
            if (BussinessMethod(QStringLiteral("Test_list"), xml, result, error) >= 0)
                ds->SetRecordset(XmlToRecordSet(result.toString()));
        };
        // The false answer also means no reload follows: the key test presses Ins and then F5 and
        // expects a single load.
        OnAddNode = [this](Variant &) { ++adds; return false; };
        OnEditNode = [](const Variant &) { return false; };
        OnDelNode = [this](const Variant &) { ++deletes; return false; };
        OnUndoNode = [](const Variant &) { return false; };
        OnVerifyNode = [](const Variant &) { return false; };
        SetOnOpenNode([](const Variant &) { return false; });
    }

    // Only counts and loads nothing itself, so a Test_list call seen after an import was not made
    // by this method.
    void ImportData() override { ++imports; }
    void ShowImportInstructions() override { ++instructions; }
    // The answer is chosen by the test: true stands for a copy that was accepted, false for one
    // cancelled, and the window reloads only after true.
    bool CopyRecord() override
    {
        ++copies;
        return copyAnswer;
    }

    // Lets a test raise the notice from outside the frame, with the text and the days it wants.
    void announce(const QString &text, const QDate &from, const QDate &to) { emit RangeNotice(text, from, to); }

    // Empty until makeTestFrame moves the window's callback in; OnRefresh checks for that before
    // calling.
    GetParamsCallback GetParams;
    int Ywlb = 0;
    // The flag exactly as the window passed it, so a test can tell 2 from 0 although both leave
    // the workflow off.
    int Verify = 0;
    int imports = 0;
    int instructions = 0;
    int copies = 0;
    int adds = 0;
    int deletes = 0;
    bool copyAnswer = true;

signals:
    // As the kit's frames announce.
    void RangeNotice(const QString &text, const QDate &from, const QDate &to);
};

// Has the signature of TFrameFactory, so the registry can hold it. The frame belongs to Owner in
// the usual Qt way and must not be deleted by a test.
TBaseListFrame *makeTestFrame(QWidget *Owner, int Ywlb, int Verify, GetParamsCallback GetParams)
{
    auto *frame = new TTestFrame(Owner);
    frame->Ywlb = Ywlb;
    frame->Verify = Verify;
    // Only 1 switches the workflow on; 0, 2 and other values leave it off.
    frame->SetVerifyEnabled(Verify == 1);
    frame->setObjectName(QString());
    frame->GetParams = std::move(GetParams);
    frame->SetSortEnabled(true);
    // These fields form the key of the current row. Split at both separators, the debt quote's
    // string gives five: L_ZTBH, D_HQRQ, VC_ZQDM, l_hqly and vc_kxd. Other categories get two.
    frame->SetLookField(Ywlb == 11106 ? QStringLiteral("L_ZTBH;D_HQRQ;VC_ZQDM,l_hqly,vc_kxd")
                                      : QStringLiteral("L_ZTBH;VC_ZQDM"));
    return frame;
}

// The module's categories, with test frames for 股权行情, 买入 and 债权行情
// and no frame for the others.
TCategoryRegistry testCategories()
{
    // Starts from the module's own table and swaps only the frame factories, so captions, groups
    // and flags under test stay the real ones.
    TCategoryRegistry registry;
    RegisterWssgqCategories(registry);
    for (const TCategory &c : registry.Categories()) {
        // Find gives a pointer that can be changed, while the loop sees the entries as const.
        // Nothing is added during the loop, so the iteration stays valid.
        TCategory *category = registry.Find(c.Ywlb);
        // An empty factory keeps a category out of the tree, which is why the tree test sees three
        // of them. Both branches are cast because the conditional needs one common type.
        category->Frame = c.Ywlb == 1106 || c.Ywlb == 1102 || c.Ywlb == 11106 ? TFrameFactory(makeTestFrame) : TFrameFactory();
    }
    return registry;
}

// The mask 7 is 1+2+4 and 3 is 1+2. Book 1009 is offered with no rights at all, which is a
// different case from a number that is not in this answer, such as 5555 or 1002.
QString booksXml()
{
    // Rights masks: 1 add/edit/undo, 2 delete, 4 verify.
    return ScriptedTransport::recordsetXml(
        {FieldDef{QStringLiteral("l_id"), ftVarWChar, 10}, FieldDef{QStringLiteral("vc_name"), ftVarWChar, 50},
         FieldDef{QStringLiteral("l_grant"), ftInteger}},
        {{QStringLiteral("1000"), QStringLiteral("基金一"), 7},
         {QStringLiteral("1001"), QStringLiteral("基金二"), 1},
         {QStringLiteral("1003"), QStringLiteral("基金三"), 3},
         {QStringLiteral("1009"), QStringLiteral("只读基金"), 0}});
}

// One row for the enable rules: xgbz and hqly -1 leave their field out.
QString rowXml(int ztbh, int xgbz, int maker, int hqly)
{
    // Fields and values are matched by position, so each optional block below has to extend both
    // lists together.
    QVector<FieldDef> fields{FieldDef{QStringLiteral("L_ZTBH"), ftInteger}, FieldDef{QStringLiteral("D_HQRQ"), ftDate},
                             FieldDef{QStringLiteral("VC_ZQDM"), ftVarWChar, 20}, FieldDef{QStringLiteral("VC_KXD"), ftVarWChar, 10}};
    QVector<Variant> row{ztbh, Variant::fromDate(EncodeDate(2024, 3, 15)), QStringLiteral("GQ0001"), QStringLiteral("A")};
    // State and maker come or go as a pair: rowXml(1000, 1, 8, -1) gives six fields, while an xgbz
    // of -1 drops the maker as well.
    if (xgbz >= 0) {
        fields << FieldDef{QStringLiteral("L_XGBZ"), ftInteger} << FieldDef{QStringLiteral("VC_MAKER"), ftVarWChar, 20};
        row << xgbz << QString::number(maker);
    }
    if (hqly >= 0) {
        fields << FieldDef{QStringLiteral("L_HQLY"), ftInteger};
        row << hqly;
    }
    return ScriptedTransport::recordsetXml(fields, {row});
}

// The codes stand in neither ascending nor descending order, so the first row tells the sort: B
// unsorted, C descending, A ascending.
QString threeRowsXml()
{
    return ScriptedTransport::recordsetXml(
        {FieldDef{QStringLiteral("L_ZTBH"), ftInteger}, FieldDef{QStringLiteral("VC_ZQDM"), ftVarWChar, 20}},
        {{1000, QStringLiteral("B")}, {1000, QStringLiteral("C")}, {1000, QStringLiteral("A")}});
}

// The window over a scripted host: books 1000 (all rights), 1001 (add),
// 1003 (add, delete), 1009 (none); group 9001; working date 2024-03-15.
struct Fixture
{
    // The three members depend on each other in this order: the scope points to the transport and
    // the window calls through it. Destruction runs backwards, so the window goes first.
    ScriptedTransport transport;
    TransportScope scope{&transport};
    std::unique_ptr<TWssgq> window;

    explicit Fixture(const QString &verifyFlag = QStringLiteral("0"), const QString &list = threeRowsXml())
    {
        SetCurrentUserID(kMe);
        // The verify flag travels as text, which lets a test pass values such as an empty string
        // or x1.
        transport.answer(QStringLiteral("Get_SysParam"), verifyFlag);
        transport.answer(QStringLiteral("Get_UserBooks"), booksXml());
        transport.answer(QStringLiteral("Get_Ztz"),
                         ScriptedTransport::recordsetXml({FieldDef{QStringLiteral("l_id"), ftInteger},
                                                          FieldDef{QStringLiteral("vc_name"), ftVarWChar, 50}},
                                                         {{9001, QStringLiteral("组一")}}));
        // The answer has a time of day, yet the date pickers are expected to hold the bare date
        // 2024-03-15.
        transport.answer(QStringLiteral("Get_DatabaseDate"), QStringLiteral("2024-03-15T09:30:00"));
        transport.answer(QStringLiteral("Get_Dictionary"),
                         ScriptedTransport::recordsetXml({FieldDef{QStringLiteral("vc_code"), ftVarWChar, 20},
                                                          FieldDef{QStringLiteral("vc_name"), ftVarWChar, 50}},
                                                         {{QString::number(kMe), QStringLiteral("我")}}));
        transport.answer(QStringLiteral("Test_list"), list);
        // Built after all the answers above, because opening the first category already loads its
        // list.
        window = std::make_unique<TWssgq>(testCategories());
        window->InitializeTree();
        // Shown because later tests ask isVisible, set the focus and send keys and mouse clicks.
        window->show();
    }

    // Gives null for a category not in the tree. Do not pass 0: group nodes carry 0 as their
    // number, so the first such node would come back.
    TYwlbNode *node(int ywlb) const
    {
        for (QTreeWidgetItemIterator it(window->TreeView1); *it; ++it) {
            auto *n = static_cast<TYwlbNode *>(*it);
            if (n->Ywlb == ywlb)
                return n;
        }
        return nullptr;
    }
    // Selecting runs the whole category change, including making the frame if needed and loading
    // its list. The category must be in the tree, or the current item is set to null.
    void select(int ywlb) { window->TreeView1->setCurrentItem(node(ywlb)); }
    // Null when the frame in front is not one of the test frames.
    TTestFrame *frame() const { return qobject_cast<TTestFrame *>(window->CurrentFrame()); }
    // Counts since the fixture was built or since the last transport.clear(); tests that compare
    // small numbers clear first.
    int lists() const { return transport.callCount(QStringLiteral("Test_list")); }
};

// Writes a node and its children as one line each, two spaces deeper per level, so the tree can be
// compared as a single text. The cast relies on every item being a TYwlbNode.
QString treeText(QTreeWidgetItem *item, int depth)
{
    auto *node = static_cast<TYwlbNode *>(item);
    QString text = QString(depth * 2, QLatin1Char(' ')) + node->text(0);
    // Groups have the number 0 and are written without brackets.
    if (node->Ywlb)
        text += QStringLiteral(" [%1]").arg(node->Ywlb);
    text += QStringLiteral(" img %1/%2").arg(node->data(0, Qt::UserRole + 1).toInt()).arg(node->data(0, Qt::UserRole + 2).toInt());
    text += QLatin1Char('\n');
    for (int i = 0; i < item->childCount(); ++i)
        text += treeText(item->child(i), depth + 1);
    return text;
}

} // namespace

// Each test that needs the window builds a fresh one. Qt Test pairs a slot ending in _data with
// the slot of the same name and runs that once per row.
class tst_Shell : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        qputenv("WSSGQ_HOST_LIB_DIR", QByteArray(WSSGQ_TEST_HOST_LIB_DIR));
        MsgBoxSeam::setRecording(true);
    }

    void treeGroupsRegisteredCategoriesAndSelectsTheFirst()
    {
        Fixture f;
        QString text;
        for (int i = 0; i < f.window->TreeView1->topLevelItemCount(); ++i)
            text += treeText(f.window->TreeView1->topLevelItem(i), 0);
        // The registry holds fifteen categories, but only the three with a frame appear, and no
        // group is left standing empty.
        QCOMPARE(text, QStringLiteral("待复核 img 2/3\n"
                                      "未上市股权投资 img 1/1\n"
                                      "  股权行情 img 1/1\n"
                                      "    股权行情 [1106] img 2/3\n"
                                      "  股权流水 img 1/1\n"
                                      "    买入 [1102] img 2/3\n"
                                      "债权投资 img 1/1\n"
                                      "  债权行情 img 1/1\n"
                                      "    债权行情 [11106] img 2/3\n"));
        // The window opens on the first category although 待复核 stands above it in the tree.
        QCOMPARE(f.window->SelectedNode(), f.node(1106));
        QVERIFY(f.frame());
        QCOMPARE(f.window->pnlClient->currentWidget(), f.frame());
        // Setting up the filter bar must not cost extra loads: opening the window asks for the
        // list once.
        QCOMPARE(f.lists(), 1);
    }

    void registryKeepsTreeOrderAndReplacesAnEntryInPlace()
    {
        TCategoryRegistry registry;
        registry.Add({.Ywlb = 1, .Caption = QStringLiteral("一")});
        registry.Add({.Ywlb = 2, .Caption = QStringLiteral("二")});
        // Adding a number again overwrites that entry where it stands: the size stays 2 and the
        // new caption is found at index 0.
        registry.Add({.Ywlb = 1, .Caption = QStringLiteral("壹"), .Flags = cfDebtCaptions});
        QCOMPARE(registry.Categories().size(), 2);
        QCOMPARE(registry.Categories().at(0).Caption, QStringLiteral("壹"));
        QCOMPARE(registry.Find(1)->Flags, TCategoryFlags(cfDebtCaptions));
        // An unknown number gives null, so callers have to check before using the result.
        QVERIFY(!registry.Find(3));
    }

    // The module's table against the window's rules per category.
    void moduleTableGivesEachCategoryItsWindowSwitches_data()
    {
        QTest::addColumn<int>("ywlb");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("group");
        QTest::addColumn<int>("flags");
        QTest::addColumn<int>("position");   // in tree order
        const int q = cfQuoteSelector, d = cfDebtCaptions;
        // The order of these rows matters, since each row's index is compared with its place in
        // the registry: 1101 is expected at 0 and 2325 at 14.
        const struct { int ywlb; const char *caption; const char *group; int flags; } rows[] = {
            {1101, "股权信息", "未上市股权投资|股权信息", q},
            {1106, "股权行情", "未上市股权投资|股权行情", q},
            {1102, "买入", "未上市股权投资|股权流水", 0},
            {1103, "卖出", "未上市股权投资|股权流水", 0},
            {2312, "红利除权", "未上市股权投资|分红流水", 0},
            {2313, "红利到账", "未上市股权投资|分红流水", 0},
            {2314, "送股", "未上市股权投资|分红流水", 0},
            {11101, "债权信息", "债权投资|债权信息", q | d},
            {11106, "债权行情", "债权投资|债权行情", q | d | cfQuoteChecks | cfAutoQuotesFixed},
            {11102, "买入", "债权投资|债权流水", d},
            {11103, "卖出", "债权投资|债权流水", d},
            {2322, "收益转出", "债权投资|债权流水", d},
            {2323, "收益到账", "债权投资|债权流水", d},
            {2324, "到期转出", "债权投资|债权流水", d},
            {2325, "到期", "债权投资|债权流水", d},
        };
        int position = 0;
        for (const auto &r : rows)
            QTest::addRow("%d", r.ywlb) << r.ywlb << QString::fromUtf8(r.caption) << QString::fromUtf8(r.group) << r.flags
                                        << position++;
    }

    void moduleTableGivesEachCategoryItsWindowSwitches()
    {
        QFETCH(int, ywlb);
        QFETCH(QString, caption);
        QFETCH(QString, group);
        QFETCH(int, flags);
        QFETCH(int, position);
        // Takes the module's table itself; testCategories would have replaced the factories
        // checked below.
        const TCategoryRegistry registry = WssgqCategories();
        QCOMPARE(registry.Categories().size(), 15);
        const TCategory *category = registry.Find(ywlb);
        QVERIFY(category);
        QCOMPARE(category->Caption, caption);
        QCOMPARE(category->GroupPath, group);
        QCOMPARE(int(category->Flags), flags);
        // The equities, debts, quotes, trades and flows are built: a frame and an import dialog.
        const bool built = QList<int>{1101, 11101, 1106, 11106, 1102, 1103, 11102, 11103, 2312, 2313, 2314, 2322, 2323, 2324,
                                      2325}
                               .contains(ywlb);
        // Converting to bool tells only whether a factory is set; neither the frame nor the dialog
        // is created here.
        QCOMPARE(bool(category->Frame), built);
        QCOMPARE(bool(category->ImportDialog), built);
        QCOMPARE(registry.Categories().at(position).Ywlb, ywlb);
    }

    // The status line counts the rows of the list in front.
    void theStatusLineCountsTheCurrentList()
    {
        Fixture f;
        QCOMPARE(f.window->SelectedNode(), f.node(1106));
        QCOMPARE(f.window->lblCount->text(), QStringLiteral("共3条"));
        // The new answer shows only with the next load, which the category change on the following
        // line causes; the count then drops from 3 to 1.
        f.transport.answer(QStringLiteral("Test_list"), rowXml(1000, 0, kMe, -1));
        f.window->TreeView1->setCurrentItem(f.node(1102));
        QCOMPARE(f.window->lblCount->text(), QStringLiteral("共1条"));
    }

    // A code typed in one category filters that one only: another category
    // lists without it, and the first gets it back.
    void codeAndNameFiltersBelongToTheirCategory()
    {
        Fixture f;
        QCOMPARE(f.window->SelectedNode(), f.node(1106));
        QTest::keyClicks(f.window->edtGqdm, QStringLiteral("ZQ01"));
        QTest::keyClicks(f.window->edtGqmc, QStringLiteral("AB"));
        f.window->TreeView1->setCurrentItem(f.node(1102));
        QCOMPARE(f.window->edtGqdm->text(), QString());
        QCOMPARE(f.window->edtGqmc->text(), QString());
        // The request is checked besides the boxes, as boxes emptied only after the load would
        // look right while the list was still filtered.
        QVERIFY(f.transport.lastParams(QStringLiteral("Test_list")).contains(QStringLiteral("gqdm=\"\" gqmc=\"\"")));
        f.window->TreeView1->setCurrentItem(f.node(1106));
        QCOMPARE(f.window->edtGqdm->text(), QStringLiteral("ZQ01"));
        QCOMPARE(f.window->edtGqmc->text(), QStringLiteral("AB"));
        QVERIFY(f.transport.lastParams(QStringLiteral("Test_list")).contains(QStringLiteral("gqdm=\"ZQ01\" gqmc=\"AB\"")));
    }

    // 清除 empties both boxes with one reload.
    void theClearButtonEmptiesBothFilters()
    {
        Fixture f;
        QTest::keyClicks(f.window->edtGqdm, QStringLiteral("ZQ"));
        QTest::keyClicks(f.window->edtGqmc, QStringLiteral("A"));
        // Taken after the typing, because each key already reloads. Emptying two boxes one by one
        // would add two loads where one is expected.
        const int loads = f.transport.callCount(QStringLiteral("Test_list"));
        f.window->btnClearFilter->click();
        QCOMPARE(f.window->edtGqdm->text(), QString());
        QCOMPARE(f.window->edtGqmc->text(), QString());
        QCOMPARE(f.transport.callCount(QStringLiteral("Test_list")), loads + 1);
        QVERIFY(f.transport.lastParams(QStringLiteral("Test_list")).contains(QStringLiteral("gqdm=\"\" gqmc=\"\"")));
    }

    void groupNodesAreRefusedAndNothingCollapses()
    {
        Fixture f;
        QTreeWidget *tree = f.window->TreeView1;
        QTreeWidgetItem *group = tree->topLevelItem(1);  // below 待复核
        // Making a group current is undone by the window, so the category selected before remains.
        tree->setCurrentItem(group);
        QCOMPARE(f.window->SelectedNode(), f.node(1106));
        // The same refusal for the mouse, on the group 股权流水, whose selection goes through other
        // events than a call in code.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(group->child(1)).center());
        QCOMPARE(f.window->SelectedNode(), f.node(1106));
        // Down from 股权行情 steps over the group 股权流水 to 买入, and on
        // (the keyboard stays in the tree) to the fixture's next category.
        tree->setFocus();
        QTest::keyClick(tree, Qt::Key_Down);
        QCOMPARE(f.window->SelectedNode(), f.node(1102));
        QVERIFY(tree->hasFocus());
        QTest::keyClick(tree, Qt::Key_Down);
        QCOMPARE(f.window->SelectedNode(), f.node(11106));
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(f.node(11106)).center());
        QCOMPARE(f.window->SelectedNode(), f.node(11106));

        // Collapsing in code, by double click and by key are tried separately, since each reaches
        // the tree in its own way and the group has to be open after all of them.
        tree->collapseItem(group);
        QVERIFY(group->isExpanded());
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(group).center());
        QVERIFY(group->isExpanded());
        tree->setCurrentItem(f.node(1106));
        // In a Qt tree Left folds an open node or else moves to the parent. Pressed twice it would
        // climb out of the category if groups could be selected; Minus would fold a node.
        QTest::keyClick(tree, Qt::Key_Left);
        QTest::keyClick(tree, Qt::Key_Left);
        QTest::keyClick(tree, Qt::Key_Minus);
        QCOMPARE(f.window->SelectedNode(), f.node(1106));
        QVERIFY(group->isExpanded());
        QVERIFY(group->child(0)->isExpanded());
    }

    void queryDocument_data()
    {
        QTest::addColumn<int>("ywlb");
        QTest::addColumn<QString>("codes");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("automatic");
        QTest::addColumn<bool>("manual");
        QTest::addColumn<QString>("verify");
        QTest::addColumn<QString>("expected");

        // With no book chosen the two attributes differ: FundID carries two escaped apostrophes
        // while ztbh is empty. In the other rows both carry the same codes.
        QTest::newRow("empty selection: FundID two apostrophes, ztbh empty")
            << 1102 << "" << "" << "" << false << false << "0"
            << "<param FundID=\"&apos;&apos;\" ztbh=\"\" begin=\"20240315\" end=\"20240315\" gqdm=\"\" gqmc=\"\" "
               "Verify=\"0\" showzddrhq=\"0\" showsghq=\"0\"/>";
        QTest::newRow("two books")
            << 1102 << "1000,1003" << "" << "" << false << false << "0"
            << "<param FundID=\"1000,1003\" ztbh=\"1000,1003\" begin=\"20240315\" end=\"20240315\" gqdm=\"\" gqmc=\"\" "
               "Verify=\"0\" showzddrhq=\"0\" showsghq=\"0\"/>";
        // Uses 1106 because the public entry 0 is offered by the quote selector; the group number
        // is sent along unchanged and not replaced by its books.
        QTest::newRow("public entry and a group in the quote selector")
            << 1106 << "0,9001" << "" << "" << false << false << "0"
            << "<param FundID=\"0,9001\" ztbh=\"0,9001\" begin=\"20240315\" end=\"20240315\" gqdm=\"\" gqmc=\"\" "
               "Verify=\"0\" showzddrhq=\"0\" showsghq=\"0\"/>";
        // Both boxes hold characters that XML reserves, among them an apostrophe, which is written
        // as &apos; although the attribute is quoted with double quotes.
        QTest::newRow("code and name escaped")
            << 1102 << "1000" << "A\"&<" << "甲&乙'" << false << false << "0"
            << "<param FundID=\"1000\" ztbh=\"1000\" begin=\"20240315\" end=\"20240315\" gqdm=\"A&quot;&amp;&lt;\" "
               "gqmc=\"甲&amp;乙&apos;\" Verify=\"0\" showzddrhq=\"0\" showsghq=\"0\"/>";
        QTest::newRow("workflow on")
            << 1102 << "1000" << "" << "" << false << false << "1"
            << "<param FundID=\"1000\" ztbh=\"1000\" begin=\"20240315\" end=\"20240315\" gqdm=\"\" gqmc=\"\" "
               "Verify=\"1\" showzddrhq=\"0\" showsghq=\"0\"/>";
        QTest::newRow("verify flag not a number gives 0")
            << 1102 << "1000" << "" << "" << false << false << "x1"
            << "<param FundID=\"1000\" ztbh=\"1000\" begin=\"20240315\" end=\"20240315\" gqdm=\"\" gqmc=\"\" "
               "Verify=\"0\" showzddrhq=\"0\" showsghq=\"0\"/>";
        // showzddrhq follows the first check box and showsghq the second; this row and the next
        // set one each, so a mix-up of the two would be noticed.
        QTest::newRow("debt quote check boxes")
            << 11106 << "1000" << "" << "" << true << false << "0"
            << "<param FundID=\"1000\" ztbh=\"1000\" begin=\"20240315\" end=\"20240315\" gqdm=\"\" gqmc=\"\" "
               "Verify=\"0\" showzddrhq=\"1\" showsghq=\"0\"/>";
        QTest::newRow("check boxes sent also where hidden")
            << 1102 << "1000" << "" << "" << false << true << "0"
            << "<param FundID=\"1000\" ztbh=\"1000\" begin=\"20240315\" end=\"20240315\" gqdm=\"\" gqmc=\"\" "
               "Verify=\"0\" showzddrhq=\"0\" showsghq=\"1\"/>";
    }

    void queryDocument()
    {
        QFETCH(int, ywlb);
        QFETCH(QString, codes);
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(bool, automatic);
        QFETCH(bool, manual);
        QFETCH(QString, verify);
        QFETCH(QString, expected);

        // The flag goes in through the constructor, because it has to be scripted before the
        // window is built.
        Fixture f(verify);
        f.select(ywlb);
        // The category must be selected before this, since it decides which selector is the active
        // one and keeps its own code and name filters.
        f.window->ActiveBookSelector->SelectCodes(codes);
        f.window->edtGqdm->setText(code);
        f.window->edtGqmc->setText(name);
        // Both boxes are set explicitly because they start out checked.
        f.window->cbxZddrhq->setChecked(automatic);
        f.window->cbxsghq->setChecked(manual);
        QString xml;
        QVERIFY(f.window->GetQueryParams(xml));
        QCOMPARE(xml, expected);
        // What the frame sent on the last reload is the same document.
        f.frame()->RefreshList();
        // Ties the two ends together: the document asked of the window directly and the one that
        // reached the host must be identical.
        QCOMPARE(f.transport.lastParams(QStringLiteral("Test_list")), expected);
    }

    // The expected text lists the enabled commands in the order of the actions array in the test,
    // so a new row has to keep that order.
    void enableRules_data()
    {
        QTest::addColumn<int>("ywlb");
        QTest::addColumn<int>("ztbh");
        QTest::addColumn<int>("xgbz");   // -1: no l_xgbz field
        QTest::addColumn<int>("maker");
        QTest::addColumn<int>("hqly");   // -1: no l_hqly field
        QTest::addColumn<QString>("enabled");

        QTest::newRow("verified, all rights") << 1102 << 1000 << 0 << kOther << -1 << "open,add,edit,del,copy,import";
        // A pending row trades delete and copy for undo and verify. Here the book's mask is 7, the
        // state 1 and the maker 8 while user 7 is signed in, so verifying is allowed.
        QTest::newRow("pending add by another, all rights") << 1102 << 1000 << 1 << kOther << -1 << "open,add,edit,undo,verify,import";
        QTest::newRow("pending add by me: no verify") << 1102 << 1000 << 1 << kMe << -1 << "open,add,edit,undo,import";
        QTest::newRow("pending edit by another") << 1102 << 1000 << 2 << kOther << -1 << "open,add,edit,undo,verify,import";
        // State 3 is a pending delete: editing is refused on top of delete and copy, while undo
        // and verify remain.
        QTest::newRow("pending delete: no edit") << 1102 << 1000 << 3 << kOther << -1 << "open,add,undo,verify,import";
        // Mask 1 lacks the delete right, so del drops out; copy needs only the add right and a
        // verified row.
        QTest::newRow("verified, rights 1") << 1102 << 1001 << 0 << kOther << -1 << "open,add,edit,copy,import";
        QTest::newRow("pending add, rights 1: no verify") << 1102 << 1001 << 1 << kOther << -1 << "open,add,edit,undo,import";
        QTest::newRow("verified, rights 3") << 1102 << 1003 << 0 << kOther << -1 << "open,add,edit,del,copy,import";
        QTest::newRow("pending delete, rights 3") << 1102 << 1003 << 3 << kOther << -1 << "open,add,undo,import";
        QTest::newRow("verified, rights 0") << 1102 << 1009 << 0 << kOther << -1 << "open";
        QTest::newRow("pending edit, rights 0") << 1102 << 1009 << 2 << kOther << -1 << "open";
        // A list without the field cannot tell the state, so neither the verified nor the pending
        // commands are held back and both sets appear.
        QTest::newRow("no state field: allowed") << 1102 << 1000 << -1 << kOther << -1 << "open,add,edit,del,undo,verify,copy,import";
        // Book 5555 is not in the user's list, so it counts like a mask of 0: even add and import,
        // which do not look at the row, are off.
        QTest::newRow("book not offered: no rights") << 1102 << 5555 << 0 << kOther << -1 << "open";
        // For debt quotes an l_hqly of 1 takes away edit, delete and copy even on a verified row
        // with all rights.
        QTest::newRow("debt quote imported automatically") << 11106 << 1000 << 0 << kOther << 1 << "open,add,import";
        // The source blocks changing the record but not deciding on it: undo and verify stay
        // available.
        QTest::newRow("debt quote pending, imported automatically") << 11106 << 1000 << 1 << kOther << 1 << "open,add,undo,verify,import";
        QTest::newRow("debt quote entered by hand") << 11106 << 1000 << 0 << kOther << 0 << "open,add,edit,del,copy,import";
        QTest::newRow("equity quote ignores l_hqly") << 1106 << 1000 << 0 << kOther << 1 << "open,add,edit,del,copy,import";
    }

    void enableRules()
    {
        QFETCH(int, ywlb);
        QFETCH(int, ztbh);
        QFETCH(int, xgbz);
        QFETCH(int, maker);
        QFETCH(int, hqly);
        QFETCH(QString, enabled);

        // The workflow is on for every row here, so visibility plays no part and only the enable
        // rules decide.
        Fixture f(QStringLiteral("1"), rowXml(ztbh, xgbz, maker, hqly));
        f.select(ywlb);
        // The selection is the row's book: the add right is the selection's.
        f.window->ActiveBookSelector->SelectCodes(QString::number(ztbh));
        // Makes sure the row is there, because an empty list would disable the row commands for
        // another reason.
        QCOMPARE(f.frame()->DataSet()->RecordCount(), 1);
        // Works out the enabled states now; they would otherwise be refreshed only when the
        // application updates its actions.
        RunActionUpdates();
        TTestFrame *frame = f.frame();
        // Copy and import are the window's own actions, the others belong to the frame in front.
        const std::pair<const char *, QAction *> actions[] = {
            {"open", frame->acOpen}, {"add", frame->acAdd}, {"edit", frame->acEdit}, {"del", frame->acDel},
            {"undo", frame->acUndo}, {"verify", frame->acVerify}, {"copy", f.window->actCopy}, {"import", f.window->acImport},
        };
        QStringList on;
        for (const auto &[name, action] : actions) {
            if (action->isEnabled())
                on << QString::fromLatin1(name);
        }
        QCOMPARE(on.join(QLatin1Char(',')), enabled);
    }

    void emptyListDisablesRowCommandsAndReports()
    {
        // The answer has its fields but no record, so the load succeeds and the list is simply
        // empty.
        Fixture f(QStringLiteral("1"), ScriptedTransport::recordsetXml({FieldDef{QStringLiteral("L_ZTBH"), ftInteger}}, {}));
        f.select(1102);
        f.window->ActiveBookSelector->SelectCodes(QStringLiteral("1000"));
        RunActionUpdates();
        QStringList on;
        // The casts give the list one element type, since the actions come from different classes.
        for (QAction *a : {static_cast<QAction *>(f.frame()->acOpen), static_cast<QAction *>(f.frame()->acEdit),
                           static_cast<QAction *>(f.window->actCopy), static_cast<QAction *>(f.window->actReportPrint),
                           static_cast<QAction *>(f.window->actExportExcel)})
            if (a->isEnabled())
                on << a->text();
        // Comparing a list of texts and not a flag makes a failure name the command that was left
        // on.
        QCOMPARE(on, QStringList());
        QVERIFY(f.frame()->acAdd->isEnabled());
    }

    void publicEntryRestoredAfterAnotherCategory()
    {
        Fixture f;
        QCOMPARE(f.window->ActiveBookSelector, f.window->cbbHQZT);
        // Choosing 0 together with a book sets PublicSelected, which remembers the entry while a
        // category without it is open.
        f.window->cbbHQZT->SelectCodes(QStringLiteral("0,1000"));
        QVERIFY(f.window->PublicSelected);

        f.select(1102);
        QCOMPARE(f.window->ActiveBookSelector, f.window->cbbZT);
        QVERIFY(f.window->cbbHQZT->isHidden());
        QVERIFY(!f.window->cbbZT->isHidden());
        // The selection moves over to the other selector, but 0 has no place there: "0,1000"
        // becomes "1000" and gets its 0 back on return.
        QCOMPARE(f.window->cbbZT->GetCodes(), QStringLiteral("1000"));

        f.select(1106);
        QCOMPARE(f.window->ActiveBookSelector, f.window->cbbHQZT);
        QCOMPARE(f.window->cbbHQZT->GetCodes(), QStringLiteral("0,1000"));

        // Without the public entry chosen nothing is added.
        f.window->cbbHQZT->SelectCodes(QStringLiteral("1003"));
        QVERIFY(!f.window->PublicSelected);
        f.select(1102);
        f.select(1106);
        // The same round trip with PublicSelected off, to show that the 0 is restored only if it
        // had been chosen.
        QCOMPARE(f.window->cbbHQZT->GetCodes(), QStringLiteral("1003"));
    }

    void categoryChangeRebindsToolbarAndFilterBar()
    {
        Fixture f;
        f.select(1102);
        // Kept to see later that another category has a different frame and that coming back gives
        // this very one.
        TTestFrame *buy = f.frame();
        QCOMPARE(f.window->lblGqdm->text(), QStringLiteral("股权市场代码"));
        QCOMPARE(f.window->lblGqmc->text(), QStringLiteral("股权市场名称"));
        QVERIFY(f.window->cbxZddrhq->isHidden());

        f.select(11106);
        TTestFrame *debt = f.frame();
        QVERIFY(debt != buy);
        QCOMPARE(f.window->pnlClient->currentWidget(), debt);
        QCOMPARE(f.window->lblGqdm->text(), QStringLiteral("债权市场代码"));
        QCOMPARE(f.window->lblGqmc->text(), QStringLiteral("债权市场名称"));
        QVERIFY(!f.window->cbxZddrhq->isHidden());
        QVERIFY(!f.window->cbxsghq->isHidden());
        QCOMPARE(f.window->size(), QSize(1069, 535));   // nothing pushes the window wider
        const std::pair<QToolButton *, QAction *> bindings[] = {
            {f.window->btnOpen, debt->acOpen}, {f.window->btnAdd, debt->acAdd}, {f.window->btnEdit, debt->acEdit},
            {f.window->btnDel, debt->acDel}, {f.window->btnRefresh, debt->acRefresh}, {f.window->btnClose, debt->acClose},
            {f.window->btnVerify, debt->acVerify}, {f.window->btnUndo, debt->acUndo},
            {f.window->btnPrint, f.window->actReportPrint}, {f.window->btnExport, f.window->actExportExcel},
        };
        for (const auto &[button, action] : bindings) {
            QCOMPARE(button->defaultAction(), action);
            QCOMPARE(button->actions().size(), 1);   // no leftover binding, no menu
        }
        // The print action belongs to the window, so it has to be pointed at the new frame on each
        // change, or it would go on reporting the old list.
        QCOMPARE(f.window->actReportPrint->Target(), debt);
        QCOMPARE(debt->acVerify->ImageIndex(), 25);

        // Back to a frame made before: the frame is kept, not made again.
        f.select(1102);
        // The same pointer means the frame and whatever it holds survived the change; its toolbar
        // bindings are set again.
        QCOMPARE(f.frame(), buy);
        QCOMPARE(f.window->btnEdit->defaultAction(), buy->acEdit);
    }

    void workflowButtonsFollowTheVerifyFlag_data()
    {
        QTest::addColumn<QString>("flag");
        QTest::addColumn<bool>("shown");
        QTest::newRow("0 hides") << "0" << false;
        QTest::newRow("1 shows") << "1" << true;
        QTest::newRow("2 hides") << "2" << false;
        QTest::newRow("empty hides") << "" << false;
    }

    void workflowButtonsFollowTheVerifyFlag()
    {
        QFETCH(QString, flag);
        QFETCH(bool, shown);
        Fixture f(flag);
        for (int ywlb : {1106, 1102, 11106}) {
            f.select(ywlb);
            // The frame is given the number itself: 2 arrives as 2 and an empty flag as 0, and
            // neither shows the buttons.
            QCOMPARE(f.frame()->Verify, shown ? 1 : flag.toInt());
            // The fixture's rows have no state field, so the exception for pending rows cannot
            // bring the buttons up here.
            QCOMPARE(f.window->btnVerify->isVisible(), shown);
            QCOMPARE(f.window->btnUndo->isVisible(), shown);
        }
    }

    void eachKeystrokeInTheCodeBoxReloads()
    {
        Fixture f;
        f.select(1102);
        // Drops the loads made while opening, so the counts below start from zero.
        f.transport.clear();
        QTest::keyClicks(f.window->edtGqdm, QStringLiteral("GQ"));
        QCOMPARE(f.lists(), 2);
        QVERIFY(f.transport.lastParams(QStringLiteral("Test_list")).contains(QStringLiteral("gqdm=\"GQ\"")));
        // The key helpers work with ASCII characters, so this one is sent as an event that carries
        // only text, as an input method would deliver it.
        QTest::sendKeyEvent(QTest::Click, f.window->edtGqmc, Qt::Key_unknown, QStringLiteral("甲"), Qt::NoModifier);
        QCOMPARE(f.lists(), 3);
        // Ctrl+Enter types nothing and so loads nothing.
        QTest::keyClick(f.window->edtGqdm, Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(f.window->edtGqdm->text(), QStringLiteral("GQ"));
        QCOMPARE(f.lists(), 3);
        // A change of the selector and a click on a check box reload too.
        f.window->cbbZT->SelectCodes(QStringLiteral("1003"));
        // One change of the selection, one load; the count runs on from the three typed
        // characters.
        QCOMPARE(f.lists(), 4);
        f.window->cbxsghq->click();
        QCOMPARE(f.lists(), 5);
    }

    void dateRange_data()
    {
        QTest::addColumn<bool>("changeStart");
        QTest::addColumn<int>("days");          // from the working date
        QTest::addColumn<int>("startExpected"); // days from the working date
        QTest::addColumn<int>("endExpected");
        QTest::addColumn<int>("reloads");

        // The list is loaded once, for the range the filter bar then shows.
        QTest::newRow("start after end moves the end and reloads once") << true << 5 << 5 << 5 << 1;
        // Start at 10 March and end at 15 March are in order, so only the start moves.
        QTest::newRow("start before end reloads") << true << -5 << -5 << 0 << 1;
        // An end of 12 March lies before the start of 15 March, so the start is pulled to 12 March
        // as well.
        QTest::newRow("end before start moves the start and reloads once") << false << -3 << -3 << -3 << 1;
        QTest::newRow("end after start reloads") << false << 4 << 0 << 4 << 1;
    }

    void dateRange()
    {
        QFETCH(bool, changeStart);
        QFETCH(int, days);
        QFETCH(int, startExpected);
        QFETCH(int, endExpected);
        QFETCH(int, reloads);

        Fixture f;
        const TDateTime working = EncodeDate(2024, 3, 15);
        QCOMPARE(f.window->dtpKsrq->DateTime(), working);
        QCOMPARE(f.window->dtpJsrq->DateTime(), working);
        f.transport.clear();
        (changeStart ? f.window->dtpKsrq : f.window->dtpJsrq)->SetDateTime(working + days);
        QCOMPARE(f.window->dtpKsrq->DateTime(), working + startExpected);
        QCOMPARE(f.window->dtpJsrq->DateTime(), working + endExpected);
        // Both pickers change when one pushes the other, yet the second change must not load the
        // list a second time.
        QCOMPARE(f.lists(), reloads);
        // The reload asked for the range the filter bar shows.
        const QString range = QStringLiteral("begin=\"%1\" end=\"%2\"")
                                  .arg(qvDateToStr(working + startExpected), qvDateToStr(working + endExpected));
        QVERIFY2(f.transport.lastParams(QStringLiteral("Test_list")).contains(range),
                 qPrintable(f.transport.lastParams(QStringLiteral("Test_list"))));
    }

    // The front frame's notice is shown in the status line with 显示, which
    // widens the range to the days it names with one reload; another
    // category's frame is not heard, and a category change clears it.
    void aNoticeOffersTheRangeThatShowsItsRecords()
    {
        Fixture f;
        auto *quotes = f.frame();
        const QString text = QStringLiteral("已保存1条，日期不在当前查询范围内");
        // The range runs from 10 February to the working date, so only the start lies outside what
        // the filter bar shows.
        quotes->announce(text, QDate(2024, 2, 10), QDate(2024, 3, 15));
        QVERIFY(f.window->lblNotice->isVisible());
        QCOMPARE(f.window->lblNotice->text(), text + QStringLiteral(" <a href=\"show\">显示</a>"));
        f.transport.clear();
        // Emitting the link's signal does what a click on 显示 would, without having to find its
        // place in the label.
        emit f.window->lblNotice->linkActivated(QStringLiteral("show"));
        QCOMPARE(f.window->dtpKsrq->DateTime(), EncodeDate(2024, 2, 10));
        QCOMPARE(f.window->dtpJsrq->DateTime(), EncodeDate(2024, 3, 15));
        QCOMPARE(f.lists(), 1);
        QVERIFY(f.transport.lastParams(QStringLiteral("Test_list")).contains(QStringLiteral("begin=\"20240210\" end=\"20240315\"")));
        // Once the range covers the days, the notice has done its work and goes away.
        QVERIFY(!f.window->lblNotice->isVisible());

        quotes->announce(text, QDate(2024, 1, 1), QDate(2024, 3, 15));
        f.select(1102);
        QVERIFY(!f.window->lblNotice->isVisible());
        // The frame still exists behind the new one, so its signal really is sent; the window must
        // ignore it because another frame is in front.
        quotes->announce(text, QDate(2024, 1, 1), QDate(2024, 3, 15));
        QVERIFY(!f.window->lblNotice->isVisible());
    }

    // Only a user who verifies in a book chosen has his loads count the
    // pending records outside the range.
    void theFrameCountsPendingRecordsForACheckerOnly_data()
    {
        QTest::addColumn<QString>("books");
        QTest::addColumn<bool>("counts");
        // Book 1000 has the mask 7, which includes 4, the right to verify; 1001 has only 1. One
        // such book among those chosen is enough.
        QTest::newRow("verifies there") << "1000" << true;
        QTest::newRow("adds only") << "1001" << false;
        QTest::newRow("one of two") << "1001,1000" << true;
        QTest::newRow("a book not offered") << "1002" << false;
    }

    void theFrameCountsPendingRecordsForACheckerOnly()
    {
        QFETCH(QString, books);
        QFETCH(bool, counts);
        Fixture f;
        f.select(1102);
        f.window->cbbZT->SelectCodes(books);
        // The value is set on the frame as a dynamic property, and one never set reads as false.
        // The fixture's verify flag is 0 here, so counting does not depend on the workflow being
        // on.
        QCOMPARE(f.frame()->property("CountsPendingOutside").toBool(), counts);
    }

    void sortAndCurrentRowKeptAcrossReloads()
    {
        Fixture f;
        f.select(1102);
        TADODataSet *ds = f.frame()->DataSet();
        // Descending order is C, B, A, so First and Next stop on B, a row that is neither the
        // first nor where an unsorted list would have it.
        QVERIFY(ds->SetSort(QStringLiteral("VC_ZQDM DESC")));
        ds->First();
        ds->Next();
        QCOMPARE(ds->FieldByName(QStringLiteral("VC_ZQDM"))->AsString(), QStringLiteral("B"));
        QTest::keyClicks(f.window->edtGqmc, QStringLiteral("x"));
        // Fetched again because the refresh callback receives the data set by reference and could
        // exchange it, leaving the old pointer stale.
        ds = f.frame()->DataSet();
        QCOMPARE(ds->Sort(), QStringLiteral("VC_ZQDM DESC"));
        QCOMPARE(ds->FieldByName(QStringLiteral("VC_ZQDM"))->AsString(), QStringLiteral("B"));
        // Reading C as the first row proves that the new records were really sorted and not only
        // that the sort text was kept.
        ds->First();
        QCOMPARE(ds->FieldByName(QStringLiteral("VC_ZQDM"))->AsString(), QStringLiteral("C"));
    }

    // A category opens with the range, the widths the user gave and the
    // sort he left it with, as the host's settings file keeps them for him;
    // what cannot be read is ignored.
    void aCategoryOpensAsTheUserLeftIt_data()
    {
        QTest::addColumn<QString>("kept");
        QTest::addColumn<QString>("range");
        QTest::addColumn<int>("width");     // VC_ZQDM's, -1: none of the user's
        QTest::addColumn<QString>("sort");
        QTest::addColumn<QString>("first");
        // The settings names hold the user and the category: Range7_1102 belongs to user 7, who is
        // kMe, and category 1102.
        QTest::newRow("kept") << "[Lists]\nRange7_1102=20240101,20240131\nWidths7_1102=VC_ZQDM=150\nSort7_1102=VC_ZQDM DESC\n"
                              << "begin=\"20240101\" end=\"20240131\"" << 150 << "VC_ZQDM DESC" << "C";
        // Entries of user 8 must not be picked up, so the range is the working date and the rows
        // keep the order they arrived in, B first.
        QTest::newRow("another user's") << "[Lists]\nRange8_1102=20240101,20240131\nWidths8_1102=VC_ZQDM=150\n"
                                        << "begin=\"20240315\" end=\"20240315\"" << -1 << "" << "B";
        // 31 February does not exist, the width is no number and the sort direction is unknown;
        // each falls back to its default and none stops the category from opening.
        QTest::newRow("unreadable")
            << "[Lists]\nRange7_1102=20240231,2024\nWidths7_1102=VC_ZQDM=wide;L_ZTBH=2\nSort7_1102=VC_ZQDM SIDEWAYS\n"
            << "begin=\"20240315\" end=\"20240315\"" << -1 << "" << "B";
        // A range whose start lies after its end is dropped as a whole and not turned round.
        QTest::newRow("range backwards") << "[Lists]\nRange7_1102=20240131,20240101\n"
                                         << "begin=\"20240315\" end=\"20240315\"" << -1 << "" << "B";
    }

    void aCategoryOpensAsTheUserLeftIt()
    {
        QFETCH(QString, kept);
        QFETCH(QString, range);
        QFETCH(int, width);
        QFETCH(QString, sort);
        QFETCH(QString, first);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("host.ini"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(kept.toUtf8());
        file.close();
        const QString previous = IniFilename();
        // The file is written, closed and made current before the fixture builds the window, since
        // the settings are read as a category opens.
        SetIniFilename(path);
        // A failed check returns from the test at once, so a destructor puts the old path back. It
        // is declared before the fixture and therefore runs after the window is gone.
        const struct Restore { QString ini; ~Restore() { SetIniFilename(ini); } } restore{previous};

        Fixture f;
        f.select(1102);
        const QString params = f.transport.lastParams(QStringLiteral("Test_list"));
        QVERIFY2(params.contains(range), qPrintable(params));
        TColumnEh *code = f.frame()->FindColumn(QStringLiteral("VC_ZQDM"), false);
        QVERIFY(code);
        // A column the user never sized counts as -1 whatever width it happens to have.
        QCOMPARE(code->UserSized() ? code->Width() : -1, width);
        QCOMPARE(f.frame()->DataSet()->Sort(), sort);
        f.frame()->DataSet()->First();
        QCOMPARE(f.frame()->DataSet()->FieldByName(QStringLiteral("VC_ZQDM"))->AsString(), first);
    }

    // Each category keeps its own range while the window is open, and the
    // window gives the host what to keep of every category opened.
    void eachCategoryKeepsItsRangeWidthsAndSort()
    {
        Fixture f;
        f.select(1102);
        f.window->dtpKsrq->SetDateTime(EncodeDate(2024, 3, 1));
        TDBGridEh *grid = f.frame()->DBGridEh1;
        // Resizing the header section is what dragging the column's edge amounts to, so the width
        // counts as the user's.
        grid->horizontalHeader()->resizeSection(f.frame()->FindColumn(QStringLiteral("VC_ZQDM"), false)->Index(), 140);
        f.frame()->SortByColumn(f.frame()->FindColumn(QStringLiteral("VC_ZQDM"), false)->Index());
        f.select(1106);
        // Changes the other end of the range than for 1102, so a range shared between the two
        // would be noticed in either check that follows.
        f.window->dtpJsrq->SetDateTime(EncodeDate(2024, 4, 30));
        f.select(1102);
        QCOMPARE(f.window->dtpKsrq->DateTime(), EncodeDate(2024, 3, 1));
        QCOMPARE(f.window->dtpJsrq->DateTime(), EncodeDate(2024, 3, 15));
        f.select(1106);
        QCOMPARE(f.window->dtpJsrq->DateTime(), EncodeDate(2024, 4, 30));

        // The property returns a copy of the map as it is now; changes made later need a fresh
        // read.
        const QVariantMap kept = f.window->property("KeptSettings").toMap();
        QCOMPARE(kept.value(QStringLiteral("Range7_1102")).toString(), QStringLiteral("20240301,20240315"));
        QCOMPARE(kept.value(QStringLiteral("Range7_1106")).toString(), QStringLiteral("20240315,20240430"));
        // Only the column that was resized is written, not the width of each column.
        QCOMPARE(kept.value(QStringLiteral("Widths7_1102")).toString(), QStringLiteral("VC_ZQDM=140"));
        QCOMPARE(kept.value(QStringLiteral("Sort7_1102")).toString(), QStringLiteral("VC_ZQDM ASC"));
        // The list was never sorted here, so an empty text is kept and no default order.
        QCOMPARE(kept.value(QStringLiteral("Sort7_1106")).toString(), QString());
        // The working day alone is no range the user chose.
        f.window->dtpJsrq->SetDateTime(EncodeDate(2024, 3, 15));
        // With the end back on 15 March both dates equal the working day, and the entry becomes
        // empty again.
        QCOMPARE(f.window->property("KeptSettings").toMap().value(QStringLiteral("Range7_1106")).toString(), QString());
        QVERIFY(!kept.contains(QStringLiteral("Range7_11106")));  // never opened
    }

    void debtQuoteKeyHasFiveElements()
    {
        // The row is given both optional blocks, because the debt quote's key needs l_hqly as
        // well.
        Fixture f(QStringLiteral("0"), rowXml(1000, 0, kOther, 0));
        f.select(11106);
        const Variant key = f.frame()->GetCurrentKey();
        QVERIFY(key.isArray());
        QCOMPARE(key.count(), 5);
        QCOMPARE(key.at(0).toInt(), 1000);
        QCOMPARE(key.at(2).toString(), QStringLiteral("GQ0001"));
        // Elements follow the order of the look field string: book, date, code, l_hqly, vc_kxd.
        // The code therefore sits at index 2.
        QCOMPARE(key.at(3).toInt(), 0);
        QCOMPARE(key.at(4).toString(), QStringLiteral("A"));
    }

    void windowCommandsReachTheFrame_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("copyAnswer");
        QTest::addColumn<int>("reloads");
        QTest::newRow("copy accepted reloads") << "copy" << true << 1;
        QTest::newRow("copy cancelled does not reload") << "copy" << false << 0;
        QTest::newRow("import reloads") << "import" << true << 1;
        QTest::newRow("import instructions reload") << "instructions" << true << 1;
    }

    void windowCommandsReachTheFrame()
    {
        QFETCH(QString, command);
        QFETCH(bool, copyAnswer);
        QFETCH(int, reloads);
        // A verified row in a book with all rights, so that copy and import are enabled and can be
        // executed.
        Fixture f(QStringLiteral("0"), rowXml(1000, 0, kOther, -1));
        f.select(1102);
        f.window->cbbZT->SelectCodes(QStringLiteral("1000"));
        f.frame()->copyAnswer = copyAnswer;
        // Selecting the category and the book has loaded the list already; only loads caused by
        // the command are to count.
        f.transport.clear();
        if (command == QLatin1String("copy"))
            QVERIFY(f.window->actCopy->Execute());
        else if (command == QLatin1String("import"))
            QVERIFY(f.window->acImport->Execute());
        else
            emit f.window->lblImportHelp->linkActivated(QStringLiteral("#"));
        QCOMPARE(f.frame()->copies, command == QLatin1String("copy") ? 1 : 0);
        QCOMPARE(f.frame()->imports, command == QLatin1String("import") ? 1 : 0);
        QCOMPARE(f.frame()->instructions, command == QLatin1String("instructions") ? 1 : 0);
        QCOMPARE(f.lists(), reloads);
    }

    // Where the focus is on the tree or in the filter bar, Ins, F5 and Ctrl+F
    // still reach the current frame; Del never does from there.
    void frameKeysReachTheFrameFromTreeAndFilterBar_data()
    {
        // Holds the object name of the widget that gets the focus. The word grid is handled apart,
        // as the grid belongs to the frame in front.
        QTest::addColumn<QString>("focus");
        QTest::newRow("tree") << "TreeView1";
        QTest::newRow("code box") << "edtGqdm";
        QTest::newRow("start date") << "dtpKsrq";
        QTest::newRow("grid") << "grid";
    }

    void frameKeysReachTheFrameFromTreeAndFilterBar()
    {
        QFETCH(QString, focus);
        Fixture f(QStringLiteral("0"), rowXml(1000, 0, kOther, -1));
        f.select(1102);
        f.window->cbbZT->SelectCodes(QStringLiteral("1000"));
        f.window->activateWindow();
        // Focus and shortcuts work only in an active window, and the window system may take a
        // while to grant that.
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        QWidget *target = focus == QLatin1String("grid") ? static_cast<QWidget *>(f.frame()->DBGridEh1)
                                                          : f.window->findChild<QWidget *>(focus);
        QVERIFY(target);
        target->setFocus();
        // Stops here if the focus did not arrive, because the keys below would then prove nothing
        // about this widget.
        QVERIFY(target->hasFocus());
        f.transport.clear();

        QTest::keyClick(target, Qt::Key_Insert);
        QCOMPARE(f.frame()->adds, 1);
        QTest::keyClick(target, Qt::Key_F5);
        QCOMPARE(f.lists(), 1);
        int finds = 0;
        {
            // Answers the find dialog with cancel and counts it. The inner block ends the handler
            // before the delete key is tried.
            ModalSeam::ScopedHandler seam([&](QDialog *) { ++finds; return int(mrCancel); });
            QTest::keyClick(target, Qt::Key_F, Qt::ControlModifier);
        }
        QCOMPARE(finds, 1);
        // The find dialog took the focus (the seam shows it without a modal
        // loop that would give it back).
        f.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        target->setFocus();
        // Confirms the deletion that the grid asks about. For the other widgets no question comes
        // up and the answer stays unused, so it is cleared at the end to keep it from the next
        // test.
        MsgBoxSeam::setNextAnswer(IDOK);
        QTest::keyClick(target, Qt::Key_Delete);
        QCOMPARE(f.frame()->deletes, focus == QLatin1String("grid") ? 1 : 0);
        MsgBoxSeam::clearAnswers();
    }

    // A record left pending when the workflow went off can still be
    // verified or undone: 复核 and 撤销 appear on such rows only.
    void pendingRowsOfferVerifyAndUndoWithTheWorkflowOff_data()
    {
        QTest::addColumn<QString>("flag");
        QTest::addColumn<int>("xgbz");     // -1: no l_xgbz field
        QTest::addColumn<int>("maker");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("enabled");

        QTest::newRow("off, verified row: neither") << "0" << 0 << kOther << "" << "";
        QTest::newRow("off, no state field: neither") << "0" << -1 << kOther << "" << "";
        QTest::newRow("off, pending add by another: both") << "0" << 1 << kOther << "undo,verify" << "undo,verify";
        // The maker may withdraw his own change but not verify it, so 复核 is shown and stays
        // disabled.
        QTest::newRow("off, pending edit by me: undo only enabled") << "0" << 2 << kMe << "undo,verify" << "undo";
        // Combines the flag 2 with a pending delete: the workflow is off, yet the pending row
        // still brings up both commands.
        QTest::newRow("2 counts as off") << "2" << 3 << kOther << "undo,verify" << "undo,verify";
        // With the workflow on, visibility no longer depends on the row; nothing is pending, so
        // both are disabled.
        QTest::newRow("on, verified row: shown, off") << "1" << 0 << kOther << "undo,verify" << "";
    }

    void pendingRowsOfferVerifyAndUndoWithTheWorkflowOff()
    {
        QFETCH(QString, flag);
        QFETCH(int, xgbz);
        QFETCH(int, maker);
        QFETCH(QString, shown);
        QFETCH(QString, enabled);

        Fixture f(flag, rowXml(1000, xgbz, maker, -1));
        f.select(1102);
        f.window->cbbZT->SelectCodes(QStringLiteral("1000"));
        RunActionUpdates();
        QStringList visible, on;
        for (const auto &[name, action, button] :
             {std::tuple{"undo", f.frame()->acUndo, f.window->btnUndo}, std::tuple{"verify", f.frame()->acVerify, f.window->btnVerify}}) {
            // The toolbar button has to follow its action; a button left behind would offer a
            // command the frame has hidden.
            QCOMPARE(button->isVisible(), action->isVisible());
            if (action->isVisible())
                visible << QString::fromLatin1(name);
            if (action->isEnabled())
                on << QString::fromLatin1(name);
        }
        QCOMPARE(visible.join(QLatin1Char(',')), shown);
        QCOMPARE(on.join(QLatin1Char(',')), enabled);
    }

    void quoteCheckBoxesStartChecked()
    {
        Fixture f;
        f.select(11106);
        QVERIFY(f.window->cbxZddrhq->isChecked());
        QVERIFY(f.window->cbxsghq->isChecked());
        // The checked state has to be part of the very request made on opening, not only appear on
        // the boxes.
        QVERIFY(f.transport.lastParams(QStringLiteral("Test_list")).contains(QStringLiteral("showzddrhq=\"1\" showsghq=\"1\"")));
    }

    void bookChangedMessageSelectsTheSettingsBook_data()
    {
        QTest::addColumn<QString>("ini");
        QTest::addColumn<int>("parameter");
        QTest::addColumn<QString>("codes");
        // Only the parameter 9999 makes the window read FundID from the settings file; in the
        // other rows book 1000 stays selected.
        QTest::newRow("9999 reads FundID") << "[SysInfo]\nFundID=1003\n" << 9999 << "1003";
        QTest::newRow("other parameters ignored") << "[SysInfo]\nFundID=1003\n" << 1 << "1000";
        QTest::newRow("no FundID keeps the selection") << "[SysInfo]\nOther=1\n" << 9999 << "1000";
    }

    void bookChangedMessageSelectsTheSettingsBook()
    {
        QFETCH(QString, ini);
        QFETCH(int, parameter);
        QFETCH(QString, codes);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("host.ini"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(ini.toUtf8());
        file.close();
        const QString previous = IniFilename();
        // Set before the window is built and still in force when the message is handled below.
        SetIniFilename(path);

        Fixture f;
        f.select(1102);
        f.window->cbbZT->SelectCodes(QStringLiteral("1000"));
        f.transport.clear();
        // The event is allocated with new because postEvent takes it over and deletes it after
        // delivery; sendPostedEvents then delivers it at once, without an event loop.
        QCoreApplication::postEvent(f.window.get(), new TWssgqMessageEvent(parameter));
        QCoreApplication::sendPostedEvents(f.window.get());
        // The old path is put back before the comparisons, since a failed one would leave the test
        // at once.
        SetIniFilename(previous);
        QCOMPARE(f.window->cbbZT->GetCodes(), codes);
        // A selection that stays the same costs no load; a changed one costs exactly one.
        QCOMPARE(f.lists(), codes == QLatin1String("1000") ? 0 : 1);
    }

    void entryCreatesTheWindow()
    {
        ScriptedTransport transport;
        TransportScope scope(&transport);
        transport.answer(QStringLiteral("Get_SysParam"), QStringLiteral("0"));
        // Starts at -1, so the 0 expected below shows that the call wrote it.
        int result = -1;
        // The window comes back without a parent, so the caller owns it. The pointer is declared
        // after the transport and its scope and is therefore destroyed before them.
        std::unique_ptr<QWidget> window(Wssgq(u"ignored", 5, &result));
        QCOMPARE(result, 0);
        QVERIFY(qobject_cast<TWssgq *>(window.get()));
        // The title is the module's own, whatever text the caller passed in.
        QCOMPARE(window->windowTitle(), QStringLiteral("非标证券化投资"));
        QCOMPARE(window->size(), QSize(1069, 535));
        QVERIFY(!window->parent());
        auto *module = qobject_cast<IModuleWindow *>(window.get());
        QVERIFY(module);
        QCOMPARE(module->GetNavigationPanel()->objectName(), QStringLiteral("Panel1"));
        QCOMPARE(module->GetNavigationPanel()->width(), 169);
        // Neither the text nor the result pointer is required: a call with null for both still
        // gives a window.
        std::unique_ptr<QWidget> second(Wssgq(nullptr, 0, nullptr));
        QVERIFY(second);
    }

    void batchImportWithoutImportDialog()
    {
        char16_t summary[64];
        // The number is not registered, so the return value is 1 and the message names the
        // category; nothing is said about the file, which does not exist either.
        QCOMPARE(WssgqBatchImport(9999, u"/nonexistent.xlsx", 0, summary, 64), 1);
        QCOMPARE(QString::fromUtf16(summary), QStringLiteral("业务类别9999没有导入功能"));
        // Five units hold the first four characters and the terminating zero, so the message is
        // cut short but still ends properly.
        char16_t small[5];
        QCOMPARE(WssgqBatchImport(9999, u"/nonexistent.xlsx", 0, small, 5), 1);
        QCOMPARE(QString::fromUtf16(small), QStringLiteral("业务类别"));
    }
};

// The moc file covers both TTestFrame and tst_Shell, since both declare Q_OBJECT in this source
// file.
QTEST_MAIN(tst_Shell)
#include "tst_shell.moc"
