/*
 * Exercises TBaseListFrame as a whole: loading, keys, selection, sorting, column layout, the
 * verification workflow, record commands, shortcuts and what the grid model hands out. The fixture
 * plays the host: OnRefresh builds a new recordset from `rows` and `fields`, so a test edits those
 * vectors and then reloads by RefreshList or by a command whose handler returns true. The look
 * field names the key, which the frame uses to find the current row again after a reload or a
 * sort, so tests that depend on this set it before they load. Tests that switch the workflow on
 * put a ScriptedTransport in scope first, since that step asks for the user dictionary. Record
 * numbers count from 1, while grid rows and the `rows` vector count from 0.
 */
#include <controls/gridroles.h>
#include <controls/modalseam.h>
#include <framework/Base_ListFrame.h>
#include <framework/actionupdate.h>
#include <framework/adodataset.h>
#include <framework/qvFindDialog.h>
#include <hostintf/transportscope.h>
#include <support/scriptedtransport.h>

#include <QHeaderView>
#include <QMenu>
#include <QHelpEvent>
#include <QTest>
#include <QToolTip>

namespace {

using Rows = QVector<QVector<Variant>>;

// Quote-like rows: book, market code, date, price, state, maker.
QVector<FieldDef> quoteFields()
{
    return {FieldDef{QStringLiteral("L_ZTBH"), ftInteger}, FieldDef{QStringLiteral("VC_ZQDM"), ftVarWChar, 20},
            FieldDef{QStringLiteral("D_HQRQ"), ftDate},    FieldDef{QStringLiteral("EN_HQJG"), ftDecimal, 0, 18, 4},
            FieldDef{QStringLiteral("L_XGBZ"), ftInteger}, FieldDef{QStringLiteral("VC_MAKER"), ftVarWChar, 20}};
}

RecordsetPtr makeRecordset(const QVector<FieldDef> &fields, const Rows &rows)
{
    // The rows must have as many values as there are fields, in the same order. The cursor is put
    // back on the first row after the appends.
    RecordsetPtr rs = Recordset::create(fields);
    for (const auto &r : rows)
        rs->appendRow(r);
    rs->moveFirst();
    return rs;
}

Variant day(int y, int m, int d)
{
    // Dates are held as a count of days from 1899-12-30, the OLE automation base: 2021-06-30
    // becomes 44377.
    return Variant::fromDate(double(QDate(1899, 12, 30).daysTo(QDate(y, m, d))));
}

Rows quoteRows()
{
    // States 0 to 3 all occur, with 0 twice, so that one load covers settled rows as well as rows
    // with a pending add, change and delete. The codes ascend, so a sort or a lost position shows
    // at once.
    return {
        {1001, "GQ01", day(2021, 6, 30), Variant::fromDecimal("1.2500"), 0, "7"},
        {1001, "GQ02", day(2021, 6, 30), Variant::fromDecimal("2.5000"), 1, "7"},
        {1002, "GQ03", day(2021, 7, 1), Variant::fromDecimal("3.0000"), 2, "8"},
        {1002, "GQ04", day(2021, 7, 1), Variant::fromDecimal("4.0000"), 0, "8"},
        {1003, "GQ05", day(2021, 7, 2), Variant::fromDecimal("5.0000"), 3, "9"},
    };
}

// A frame whose OnRefresh puts a fresh recordset of `rows` on its dataset.
struct Fixture
{
    TBaseListFrame frame;
    TADODataSet dataSet;
    Rows rows = quoteRows();
    QVector<FieldDef> fields = quoteFields();
    // Counts the loads, the first one included: 1 after a command means that it did not reload.
    int refreshes = 0;

    Fixture()
    {
        // Nothing is loaded here. The dataset stays closed until a test calls RefreshList, which
        // leaves time to declare columns and set options first.
        frame.dsData->SetDataSet(&dataSet);
        frame.OnRefresh = [this](TADODataSet *&ds) {
            ++refreshes;
            ds->SetRecordset(makeRecordset(fields, rows));
        };
    }
    int row() const { return dataSet.RecNo(); }
    QString codeAtCurrent() const { return dataSet.FieldByName(QStringLiteral("VC_ZQDM"))->AsString(); }
};

int columnOf(TBaseListFrame &frame, const QString &field)
{
    // Gives -1 for a field without a column. Looking the index up by name is needed because
    // columns move, for example when the workflow puts its own in front.
    TColumnEh *c = frame.FindColumn(field, false);
    return c ? c->Index() : -1;
}

QString describeColumn(const TColumnEh *c)
{
    // Flattens a column into one string, so that each data row can also show that the properties
    // it did not name kept their values.
    QString align = c->Alignment() == Qt::AlignLeft ? "left" : c->Alignment() == Qt::AlignRight ? "right" : "center";
    return QStringLiteral("w%1|%2|%3|wrap%4|check%5|auto%6|at%7")
        .arg(c->Width())
        .arg(c->Title(), align)
        .arg(int(c->WordWrap()))
        .arg(int(c->Checkbox()))
        .arg(int(c->AutoFitColWidth()))
        .arg(c->Index());
}

} // namespace

class TestListFrame : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Done once before the first test, so the variable is already set when frames are built.
        // The path comes from a macro set by the build.
        qputenv("WSSGQ_HOST_LIB_DIR", QByteArray(WSSGQ_TEST_HOST_LIB_DIR));
    }

    void lookFieldSplitsIntoKeyNames_data()
    {
        QTest::addColumn<QString>("lookField");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("mixed separators give five names")
            << "L_ZTBH;D_HQRQ;VC_ZQDM,l_hqly,vc_kxd" << QStringList{"L_ZTBH", "D_HQRQ", "VC_ZQDM", "l_hqly", "vc_kxd"};
        QTest::newRow("bars, one leading and one trailing separator dropped")
            << " ;L_ZTBH|VC_ZQDM; " << QStringList{"L_ZTBH", "VC_ZQDM"};
        QTest::newRow("one field") << "VC_ZQDM" << QStringList{"VC_ZQDM"};
    }
    void lookFieldSplitsIntoKeyNames()
    {
        QFETCH(QString, lookField);
        QFETCH(QStringList, names);
        TBaseListFrame frame;
        // KeyFieldNames drops the empty pieces, but LookField keeps the text itself apart from
        // outer blanks: " ;L_ZTBH|VC_ZQDM; " is read back as ";L_ZTBH|VC_ZQDM;".
        frame.SetLookField(lookField);
        QCOMPARE(frame.KeyFieldNames(), names);
        QCOMPARE(frame.LookField(), lookField.trimmed());
    }

    void keyHasOneValuePerLookField()
    {
        Fixture f;
        // Fields and rows are extended together, since each row needs a value for each field.
        f.fields.append({FieldDef{QStringLiteral("L_HQLY"), ftInteger}, FieldDef{QStringLiteral("VC_KXD"), ftVarWChar, 10}});
        for (auto &r : f.rows)
            r << 2 << "A";
        // The last two names are in lower case while the fields are in upper case; the key must
        // still find them.
        f.frame.SetLookField(QStringLiteral("L_ZTBH;D_HQRQ;VC_ZQDM,l_hqly,vc_kxd"));
        f.frame.RefreshList();
        f.dataSet.SetRecNo(3);
        const Variant key = f.frame.GetCurrentKey();
        QCOMPARE(key.count(), 5);
        QCOMPARE(key.at(0).toInt(), 1002);
        QCOMPARE(key.at(1), day(2021, 7, 1));
        QCOMPARE(key.at(2).toString(), QStringLiteral("GQ03"));
        QCOMPARE(key.at(3).toInt(), 2);
        QCOMPARE(key.at(4).toString(), QStringLiteral("A"));

        // With one name the key is the plain value, not an array of one. The change takes effect
        // at once, without a reload.
        f.frame.SetLookField(QStringLiteral("VC_ZQDM"));
        QCOMPARE(f.frame.GetCurrentKey().toString(), QStringLiteral("GQ03"));
    }

    void keyIsNullWithoutRows()
    {
        // Two different cases, a dataset that was never opened and one that is open without rows.
        // Both give a null key, which the commands take as nothing to act on.
        Fixture f;
        f.frame.SetLookField(QStringLiteral("VC_ZQDM"));
        QVERIFY(f.frame.GetCurrentKey().isNull());   // dataset closed
        f.rows.clear();
        f.frame.RefreshList();
        QVERIFY(f.frame.GetCurrentKey().isNull());   // empty
    }

    void emptyLookFieldTakesTheFirstField()
    {
        // The default is filled in from the loaded data: the first field is L_ZTBH, whose value on
        // the first row is 1001.
        Fixture f;
        f.frame.RefreshList();
        QCOMPARE(f.frame.LookField(), QStringLiteral("L_ZTBH"));
        QCOMPARE(f.frame.GetCurrentKey().toInt(), 1001);
    }

    // Gestures, separated by spaces: "click2" "ctrl3" "shift4" (a row,
    // from 0, clicked plain, with Ctrl or with Shift), "down" "up" (an
    // arrow with Shift), "all" (Ctrl+A). Codes in the list's key order.
    void selectionFollowsMouseAndKeysAndKeysComeInGridOrder_data()
    {
        // `selected` is what SelectedKeys returns, which with fewer than two rows selected is the
        // current row and not necessarily the marked one.
        QTest::addColumn<bool>("multi");
        QTest::addColumn<bool>("descending");
        QTest::addColumn<QString>("gestures");
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<QString>("current");
        QTest::newRow("one click: the current row alone") << true << false << "click1" << QStringList{"GQ02"} << "GQ02";
        QTest::newRow("ctrl-clicks add rows, grid order whatever the click order")
            << true << false << "click3 ctrl0 ctrl2" << QStringList{"GQ01", "GQ03", "GQ04"} << "GQ03";
        // The last ctrl1 removes GQ02, leaving GQ01 and GQ03 as the selection, but the current row
        // stays on GQ02.
        QTest::newRow("ctrl-click takes a row out again; the current row stays the one clicked")
            << true << false << "click0 ctrl1 ctrl2 ctrl1" << QStringList{"GQ01", "GQ03"} << "GQ02";
        // Fewer than two rows selected: the current row, as every
        // single-row command takes it, selected or not.
        QTest::newRow("one row left selected, the current one taken out")
            << true << false << "click0 ctrl1 ctrl0" << QStringList{"GQ01"} << "GQ01";
        // The second ctrl1 unmarks GQ02, so GQ01 alone is marked, yet the key returned is that of
        // the current row, GQ02.
        QTest::newRow("one row left selected, another one current")
            << true << false << "click0 ctrl1 ctrl1" << QStringList{"GQ02"} << "GQ02";
        QTest::newRow("shift-click selects the run") << true << false << "click1 shift3" << QStringList{"GQ02", "GQ03", "GQ04"} << "GQ04";
        QTest::newRow("shift with arrows") << true << false << "click3 up up" << QStringList{"GQ02", "GQ03", "GQ04"} << "GQ02";
        QTest::newRow("ctrl+a selects every row") << true << false << "click2 all"
                                                  << QStringList{"GQ01", "GQ02", "GQ03", "GQ04", "GQ05"} << "GQ03";
        // Sorted descending, row 0 is GQ05, row 4 is GQ01 and row 2 is GQ03. The keys follow those
        // rows from the top, not the clicks.
        QTest::newRow("grid order of a sorted list")
            << true << true << "click0 ctrl4 ctrl2" << QStringList{"GQ05", "GQ03", "GQ01"} << "GQ03";
        // Each gesture replaces the row before it: GQ01, GQ03, GQ05. Ctrl+A then adds nothing.
        QTest::newRow("a single-selection frame keeps one row") << false << false << "click0 ctrl2 shift4 all"
                                                                << QStringList{"GQ05"} << "GQ05";
    }
    void selectionFollowsMouseAndKeysAndKeysComeInGridOrder()
    {
        QFETCH(bool, multi);
        QFETCH(bool, descending);
        QFETCH(QString, gestures);
        QFETCH(QStringList, selected);
        QFETCH(QString, current);
        Fixture f;
        f.frame.SetSortEnabled(true);
        f.frame.SetMultiSelect(multi);
        f.frame.SetLookField(QStringLiteral("L_ZTBH;D_HQRQ;VC_ZQDM"));
        f.frame.RefreshList();
        if (descending)
            QVERIFY(f.dataSet.SetSort(QStringLiteral("VC_ZQDM DESC")));
        // The clicks are aimed at cell rectangles, so the grid needs a real size with the rows in
        // view.
        f.frame.resize(600, 300);
        f.frame.show();
        TDBGridEh *grid = f.frame.DBGridEh1;
        const int code = columnOf(f.frame, "VC_ZQDM");
        for (const QString &g : gestures.split(QLatin1Char(' '))) {
            // `prefix` is the length of the gesture's word, so "click3" with 5 and "ctrl3" with 4
            // both leave "3". The point is the centre of that row's code cell.
            const auto at = [&](int prefix) { return grid->visualRect(grid->dataModel()->index(g.mid(prefix).toInt(), code)).center(); };
            if (g.startsWith(QLatin1String("click")))
                QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, at(5));
            else if (g.startsWith(QLatin1String("ctrl")))
                QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ControlModifier, at(4));
            else if (g.startsWith(QLatin1String("shift")))
                QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ShiftModifier, at(5));
            else if (g == QLatin1String("down") || g == QLatin1String("up"))
                QTest::keyClick(grid, g == QLatin1String("up") ? Qt::Key_Up : Qt::Key_Down, Qt::ShiftModifier);
            else if (g == QLatin1String("all"))
                QTest::keyClick(grid, Qt::Key_A, Qt::ControlModifier);
        }
        QStringList codes;
        for (const Variant &key : f.frame.SelectedKeys()) {
            // Three look fields give three parts; the code is the last of them.
            QCOMPARE(key.count(), 3);
            codes << key.at(2).toString();
        }
        QCOMPARE(codes, selected);
        QCOMPARE(f.frame.SelectedCount(), int(selected.size()));
        QCOMPARE(f.codeAtCurrent(), current);
        QCOMPARE(f.frame.GetCurrentKey().at(2).toString(), current);
        // A reload keeps the current row and leaves it alone selected.
        f.frame.RefreshList();
        QCOMPARE(f.codeAtCurrent(), current);
        QCOMPARE(f.frame.SelectedCount(), 1);
    }

    void reloadKeepsSortAndCurrentRow()
    {
        Fixture f;
        f.frame.SetSortEnabled(true);
        f.frame.SetLookField(QStringLiteral("L_ZTBH;D_HQRQ;VC_ZQDM"));
        f.frame.RefreshList();
        // Two clicks' worth of sorting on one column: the first call ascends, the second turns it
        // to descending.
        f.frame.SortByColumn(columnOf(f.frame, "VC_ZQDM"));
        f.frame.SortByColumn(columnOf(f.frame, "VC_ZQDM"));
        QCOMPARE(f.dataSet.Sort(), QStringLiteral("VC_ZQDM DESC"));
        // In descending order row 2 is GQ04. This is the row that the reload has to find again.
        f.dataSet.SetRecNo(2);
        QCOMPARE(f.codeAtCurrent(), QStringLiteral("GQ04"));

        // The host answers in another order, with one more row.
        std::reverse(f.rows.begin(), f.rows.end());
        f.rows.append({1004, "GQ00", day(2021, 1, 1), Variant::fromDecimal("1"), 0, "7"});
        f.frame.RefreshList();
        // One for each RefreshList: sorting works on the loaded rows and does not ask the host
        // again.
        QCOMPARE(f.refreshes, 2);
        QCOMPARE(f.dataSet.Sort(), QStringLiteral("VC_ZQDM DESC"));
        QCOMPARE(f.codeAtCurrent(), QStringLiteral("GQ04"));
        QCOMPARE(f.row(), 2);
        QCOMPARE(f.frame.DBGridEh1->currentIndex().row(), 1);
        // The grid must show the restored order as well, not just the dataset.
        QCOMPARE(f.frame.DBGridEh1->dataModel()->displayText(0, columnOf(f.frame, "VC_ZQDM")), QStringLiteral("GQ05"));
    }

    void reloadAfterEditRelocates_data()
    {
        QTest::addColumn<int>("startRow");
        QTest::addColumn<QString>("newCode");     // the edited row's code after the edit
        QTest::addColumn<int>("keepRows");        // rows the host still returns (-1: all)
        QTest::addColumn<QString>("expectedCode");
        QTest::addColumn<int>("expectedRow");
        // The host returns the edited row last.
        QTest::newRow("key unchanged: the edited row") << 2 << "GQ02" << -1 << "GQ02" << 5;
        // The host now returns GQ01, GQ03, GQ04, GQ05, GQ09. GQ02 cannot be found, so the cursor
        // goes to position 2 again, which is GQ03.
        QTest::newRow("key gone: the previous position") << 2 << "GQ09" << -1 << "GQ03" << 2;
        // Taking out GQ04 and appending GQ09 leaves GQ01, GQ02, GQ03, GQ05, GQ09, cut to the first
        // three. Position 4 no longer exists, so the last row is taken.
        QTest::newRow("key gone, fewer rows: the last row") << 4 << "GQ09" << 3 << "GQ03" << 3;
    }
    void reloadAfterEditRelocates()
    {
        QFETCH(int, startRow);
        QFETCH(QString, newCode);
        QFETCH(int, keepRows);
        QFETCH(QString, expectedCode);
        QFETCH(int, expectedRow);
        Fixture f;
        f.frame.SetLookField(QStringLiteral("VC_ZQDM"));
        f.frame.RefreshList();
        f.dataSet.SetRecNo(startRow);
        const QString oldCode = f.codeAtCurrent();
        Variant given;
        // Stands in for an edit form that saves to the host: it changes `rows`, not the loaded
        // recordset, so the change becomes visible only through the reload that returning true
        // asks for.
        f.frame.OnEditNode = [&](const Variant &key) {
            given = key;
            // `startRow` is a record number from 1, the vector index starts at 0.
            QVector<Variant> edited = f.rows.takeAt(startRow - 1);
            edited[1] = newCode;
            f.rows.append(edited);
            if (keepRows >= 0)
                f.rows.resize(keepRows);
            return true;
        };
        QVERIFY(f.frame.acEdit->Execute());
        // The handler gets the key as it was before the edit.
        QCOMPARE(given.toString(), oldCode);
        QCOMPARE(f.refreshes, 2);
        QCOMPARE(f.row(), expectedRow);
        QCOMPARE(f.codeAtCurrent(), expectedCode);
        QCOMPARE(f.frame.DBGridEh1->currentIndex().row(), expectedRow - 1);
    }

    void reloadRestoresWhenRefreshThrows()
    {
        Fixture f;
        f.frame.RefreshList();
        // The exception has to reach the caller, but what RefreshList set up for the load must be
        // undone on the way out: the disabled controls and the wait cursor.
        f.frame.OnRefresh = [](TADODataSet *&) { throw std::runtime_error("host down"); };
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, f.frame.RefreshList());
        QVERIFY(!f.dataSet.ControlsDisabled());
        QVERIFY(!QGuiApplication::overrideCursor());
        // Moving the record and seeing the grid follow shows that the two are still connected
        // after the failure.
        f.dataSet.SetRecNo(3);
        QCOMPARE(f.frame.DBGridEh1->currentIndex().row(), 2);
    }

    void refreshMayReplaceTheDataSet()
    {
        Fixture f;
        TADODataSet other;
        f.frame.RefreshList();
        // The dataset pointer is passed by reference. A handler may point it at another dataset,
        // which the frame then takes over as its own.
        f.frame.OnRefresh = [&](TADODataSet *&ds) {
            other.SetRecordset(makeRecordset(f.fields, f.rows.mid(0, 2)));
            ds = &other;
        };
        f.frame.RefreshList();
        QCOMPARE(f.frame.DataSet(), &other);
        QCOMPARE(f.frame.DBGridEh1->model()->rowCount(), 2);
        // The controls were disabled on the old dataset, so they must be enabled on that one, even
        // though the frame has moved on to another.
        QVERIFY(!f.dataSet.ControlsDisabled());
    }

    void titleClicksSetTheSortText_data()
    {
        QTest::addColumn<QStringList>("clicks");
        QTest::addColumn<QString>("sort");
        QTest::addColumn<QString>("firstCode");
        QTest::newRow("one click ascends") << QStringList{"VC_ZQDM"} << "VC_ZQDM ASC" << "GQ01";
        QTest::newRow("same title twice descends") << QStringList{"VC_ZQDM", "VC_ZQDM"} << "VC_ZQDM DESC" << "GQ05";
        QTest::newRow("three times ascends again") << QStringList{"VC_ZQDM", "VC_ZQDM", "VC_ZQDM"} << "VC_ZQDM ASC" << "GQ01";
        QTest::newRow("another title after ascending ascends") << QStringList{"EN_HQJG", "VC_ZQDM"} << "VC_ZQDM ASC" << "GQ01";
        // A new title takes over the direction in force, and only a repeated title flips it: price
        // ascending, price descending, then code descending.
        QTest::newRow("another title after descending descends")
            << QStringList{"EN_HQJG", "EN_HQJG", "VC_ZQDM"} << "VC_ZQDM DESC" << "GQ05";
    }
    void titleClicksSetTheSortText()
    {
        QFETCH(QStringList, clicks);
        QFETCH(QString, sort);
        QFETCH(QString, firstCode);
        Fixture f;
        f.frame.SetSortEnabled(true);
        f.frame.SetLookField(QStringLiteral("VC_ZQDM"));
        f.frame.RefreshList();
        // GQ03 is the middle of five rows and has the same position in both directions, so the
        // cursor is expected on its code rather than on a row number.
        f.dataSet.SetRecNo(3);
        // The header's signal is emitted directly, so no window has to be shown and no title has
        // to be hit with the mouse.
        for (const QString &field : clicks)
            emit f.frame.DBGridEh1->horizontalHeader()->sectionClicked(columnOf(f.frame, field));
        QCOMPARE(f.dataSet.Sort(), sort);
        QCOMPARE(f.codeAtCurrent(), QStringLiteral("GQ03"));   // the key is located again
        QCOMPARE(f.frame.DBGridEh1->dataModel()->displayText(0, columnOf(f.frame, "VC_ZQDM")), firstCode);
        TColumnsEh *columns = f.frame.DBGridEh1->Columns();
        // Adds one for each column that carries a marker. Exactly one may remain, so the marker of
        // a previously sorted title must have been cleared.
        int marked = 0;
        for (int i = 0; i < columns->Count(); ++i)
            marked += columns->Items(i)->SortMarker() != smNoneEh;
        QCOMPARE(marked, 1);
        QCOMPARE(f.frame.FindColumn("VC_ZQDM", false)->SortMarker(), sort.endsWith("ASC") ? smUpEh : smDownEh);
    }

    void titleClickDoesNothingWhenSortIsOff()
    {
        // Sorting is off unless SetSortEnabled(true) was called, and the header signal must then
        // leave the sort text empty.
        Fixture f;
        f.frame.RefreshList();
        emit f.frame.DBGridEh1->horizontalHeader()->sectionClicked(1);
        QCOMPARE(f.dataSet.Sort(), QString());
    }

    void columnSpecAppliesEachKey_data()
    {
        QTest::addColumn<QString>("spec");
        QTest::addColumn<QString>("expected");
        // Computed as the frame is expected to do it, with the fraction cut off: 30 at 96 dpi, 37
        // at 120 dpi where the product is 37.5.
        const int w30 = int(30.0 * TBaseListFrame::ScreenPixelsPerInch() / 96);
        // The column starts as: width 64, title "T", left, at index 2 of 3.
        QTest::newRow("width scaled by the screen") << "Width=30" << QStringLiteral("w%1|T|left|wrap0|check0|auto0|at2").arg(w30);
        // The value ends in the letter O, not a zero, so it is not a number and the width stays
        // 64.
        QTest::newRow("unparsable width kept") << "Width=3O" << "w64|T|left|wrap0|check0|auto0|at2";
        QTest::newRow("title upper-cased") << "Title=Abc状态" << "w64|ABC状态|left|wrap0|check0|auto0|at2";
        QTest::newRow("align right") << "align=Right" << "w64|T|right|wrap0|check0|auto0|at2";
        QTest::newRow("alignment left wins over right") << "Alignment=LeftRight" << "w64|T|left|wrap0|check0|auto0|at2";
        QTest::newRow("alignment other is centre") << "ALIGN=middle" << "w64|T|center|wrap0|check0|auto0|at2";
        // The three flags are given as a word, as 1 and as 2; a number other than 0 counts as set.
        QTest::newRow("flags by word and number")
            << "WordWrap=true;CheckBox=1;AutoWidth=2" << "w64|T|left|wrap1|check1|auto1|at2";
        QTest::newRow("CHECKBOXS is CHECKBOX") << "checkboxs=TRUE" << "w64|T|left|wrap0|check1|auto0|at2";
        QTest::newRow("unreadable flag ignored") << "WordWrap=yes" << "w64|T|left|wrap0|check0|auto0|at2";
        QTest::newRow("index moves the column") << "Index=0" << "w64|T|left|wrap0|check0|auto0|at0";
        // With three columns the valid indexes are 0 to 2, so 3 is one past the end.
        QTest::newRow("index out of range ignored") << "Index=3" << "w64|T|left|wrap0|check0|auto0|at2";
        QTest::newRow("commas separate without semicolons") << "Title=X,Index=1" << "w64|X|left|wrap0|check0|auto0|at1";
        // Once the text has a semicolon, a comma is part of the value, so the title becomes "X,Y".
        QTest::newRow("semicolons win over commas") << "Title=X,Y;Index=1" << "w64|X,Y|left|wrap0|check0|auto0|at1";
        QTest::newRow("blanks separate items") << "Title=X Index=1" << "w64|X|left|wrap0|check0|auto0|at1";
        QTest::newRow("empty values and unknown keys ignored") << "Title= ;Colour=red;Index=" << "w64|T|left|wrap0|check0|auto0|at2";
    }
    void columnSpecAppliesEachKey()
    {
        QFETCH(QString, spec);
        QFETCH(QString, expected);
        TBaseListFrame frame;
        // Two columns in front put the tested one at index 2, which leaves room to move it to 0 or
        // 1.
        frame.FindColumn("A", true);
        frame.FindColumn("B", true);
        TColumnEh *c = frame.FindColumn("C", true);
        c->SetTitle("T");
        TBaseListFrame::ApplyColumnSpec(c, spec);
        QCOMPARE(describeColumn(c), expected);
    }

    void findColumnIgnoresCaseAndCreatesOnRequest()
    {
        // Without the create flag a missing column gives null. The later lookup in another case
        // must return the same object, and the count of 1 shows that no second column was made.
        TBaseListFrame frame;
        QVERIFY(!frame.FindColumn("vc_zqdm", false));
        TColumnEh *c = frame.FindColumn("vc_zqdm", true);
        QCOMPARE(frame.FindColumn("VC_ZQDM", false), c);
        QCOMPARE(c->TitleAlignment(), Qt::AlignCenter);
        QCOMPARE(frame.DBGridEh1->Columns()->Count(), 1);
    }

    // What export reads of a date cell: a time within half a millisecond of
    // midnight is the next day, as the grid shows it, never the same day's
    // 00:00.
    // A load that leaves no row says so across the grid; rows, or no load
    // yet, leave it silent.
    void anEmptyListSaysSoInTheGrid()
    {
        // Three states in order: not loaded yet, loaded with rows, loaded without rows. Only the
        // last one sets the message.
        Fixture f;
        QCOMPARE(f.frame.DBGridEh1->EmptyMessage(), QString());
        f.frame.RefreshList();
        QCOMPARE(f.frame.DBGridEh1->EmptyMessage(), QString());
        f.rows.clear();
        f.frame.RefreshList();
        QCOMPARE(f.frame.DBGridEh1->EmptyMessage(), QStringLiteral("没有符合条件的记录"));
    }

    void rawDateValueCarriesToTheNextDay()
    {
        Fixture f;
        // One day less 1e-9 of a day is about 0.09 ms before midnight on 2021-06-30, which is
        // within the half millisecond that rounds up to July 1.
        f.rows = {{1001, "GQ01", Variant::fromDate(double(QDate(1899, 12, 30).daysTo(QDate(2021, 6, 30))) + 1.0 - 1e-9),
                   Variant::fromDecimal("1.2500"), 0, "7"}};
        f.frame.RefreshList();
        const DataSetModel *model = f.frame.DBGridEh1->dataModel();
        // No column was declared here; the date column is there because the load supplied it.
        const int date = columnOf(f.frame, "D_HQRQ");
        QCOMPARE(model->displayText(0, date), QStringLiteral("2021-07-01"));
        // The raw value has to agree with the text and come as a plain date. Cutting off the time
        // instead of rounding it would give June 30.
        QCOMPARE(model->index(0, date).data(RawValueRole), QVariant(QDate(2021, 7, 1)));
    }

    void rowColoursAndPendingRows()
    {
        Fixture f;
        f.frame.RefreshList();
        const DataSetModel *model = f.frame.DBGridEh1->dataModel();
        // Rows 0 and 1 are enough to see the alternating background. Column 1 is arbitrary, as the
        // colour belongs to the row.
        const QModelIndex first = model->index(0, 1);
        const QModelIndex second = model->index(1, 1);
        QCOMPARE(TGridCellDelegate::backgroundColor(first, false), QColor(Qt::white));
        QCOMPARE(TGridCellDelegate::backgroundColor(second, false), QColor(0xF5, 0xFF, 0xF0));
        QCOMPARE(TGridCellDelegate::backgroundColor(second, true), QColor(0xDF, 0xE8, 0xF6));
        QCOMPARE(second.data(Qt::BackgroundRole).value<QColor>(), QColor(0xF5, 0xFF, 0xF0));
        // Without the workflow every row is black.
        QCOMPARE(TGridCellDelegate::textColor(second), QColor(Qt::black));

        // The transport has to be in place before the workflow is switched on, because
        // SetVerifyEnabled requests the user list.
        ScriptedTransport transport;
        TransportScope scope(&transport);
        f.frame.SetVerifyEnabled(true);
        // The indexes are taken anew from here on, since switching the workflow on has put a
        // column in front and shifted the others.
        QCOMPARE(TGridCellDelegate::textColor(model->index(0, 1)), QColor(Qt::black));  // verified
        QCOMPARE(TGridCellDelegate::textColor(model->index(1, 1)), QColor(255, 0, 0));  // pending add
        QCOMPARE(TGridCellDelegate::textColor(model->index(4, 1)), QColor(255, 0, 0));  // pending delete
        const int state = columnOf(f.frame, "L_XGBZ");
        // The field is the fifth one in the recordset, but the workflow shows its status column
        // first.
        QCOMPARE(state, 0);
        // State 0 is a settled row and has an empty caption, unlike states 1 to 3 below.
        QCOMPARE(model->displayText(0, state), QString());
        QCOMPARE(model->displayText(1, state), QStringLiteral("新增"));
        QCOMPARE(model->displayText(2, state), QStringLiteral("修改"));
        QCOMPARE(model->displayText(4, state), QStringLiteral("删除"));

        // An emptied dataset shows no highlight.
        f.rows.clear();
        f.frame.RefreshList();
        // Row 1 is tinted as long as the list has rows; with the flag false it falls back to
        // white.
        QCOMPARE(DataSetModel::rowBackground(false, 1), QColor(Qt::white));
    }

    void modelServesExportRoles()
    {
        Fixture f;
        TColumnEh *price = f.frame.FindColumn("EN_HQJG", true);
        price->SetDisplayFormat("#,##0.00");
        TColumnEh *date = f.frame.FindColumn("D_HQRQ", true);
        TColumnEh *book = f.frame.FindColumn("L_ZTBH", true);
        // Only 1001 has a caption. The column therefore shows text for the first two rows and
        // nothing for the others.
        book->SetKeyList({"1001"});
        book->SetPickList({"1001_测试"});
        f.frame.RefreshList();
        const DataSetModel *m = f.frame.DBGridEh1->dataModel();
        const QModelIndex p = m->index(0, price->Index());
        // The stored 1.2500 goes through the column's format and loses the trailing zeros.
        QCOMPARE(p.data().toString(), QStringLiteral("1.25"));
        QCOMPARE(p.data(Qt::TextAlignmentRole).value<Qt::Alignment>(), Qt::AlignRight | Qt::AlignVCenter);
        // UserRole + 2 hands out the column's number format and UserRole + 1 the value itself, so
        // an export can keep a number as a number.
        QCOMPARE(p.data(Qt::UserRole + 2).toString(), QStringLiteral("#,##0.00"));
        QCOMPARE(p.data(Qt::UserRole + 1).value<Variant>(), Variant::fromDecimal("1.25"));
        QCOMPARE(m->index(0, date->Index()).data().toString(), QStringLiteral("2021-06-30"));
        QCOMPARE(m->index(0, date->Index()).data(Qt::UserRole + 1).toDate(), QDate(2021, 6, 30));
        QCOMPARE(m->index(0, book->Index()).data().toString(), QStringLiteral("1001_测试"));
        // For a column with a pick list, the value role gives the caption too and not the stored
        // key 1001.
        QCOMPARE(m->index(0, book->Index()).data(Qt::UserRole + 1).toString(), QStringLiteral("1001_测试"));
        QCOMPARE(m->index(2, book->Index()).data().toString(), QString());   // not in the key list
        QCOMPARE(m->headerData(price->Index(), Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>(),
                 Qt::AlignCenter | Qt::AlignVCenter);

        // EnableBCD off: the quote frame's decimals are doubles.
        f.dataSet.SetEnableBCD(false);
        QCOMPARE(f.dataSet.FieldByName("EN_HQJG")->Value().type(), Variant::Double);
        QCOMPARE(m->index(0, price->Index()).data(Qt::UserRole + 1).value<Variant>(), Variant(1.25));
    }

    void verifyColumnsComeAndGo()
    {
        ScriptedTransport transport;
        // Scripted before the workflow is switched on, as that is when the question is asked. The
        // code column supplies the keys and the name column the captions of the maker column.
        transport.answer(QStringLiteral("Get_Dictionary"),
                         ScriptedTransport::recordsetXml(
                             {FieldDef{QStringLiteral("vc_code"), ftVarWChar, 20}, FieldDef{QStringLiteral("vc_name"), ftVarWChar, 50}},
                             {{QStringLiteral("7"), QStringLiteral("张三")}, {QStringLiteral("8"), QStringLiteral("李四")}}));
        TransportScope scope(&transport);
        Fixture f;
        // Two declared columns and one frozen are the state that must come back once the workflow
        // is off again.
        f.frame.FindColumn("VC_ZQDM", true);
        f.frame.FindColumn("EN_HQJG", true);
        f.frame.DBGridEh1->SetFrozenCols(1);
        f.frame.RefreshList();

        f.frame.SetVerifyEnabled(true);
        QCOMPARE(transport.lastParams(QStringLiteral("Get_Dictionary")), QStringLiteral("<Param name=\"用户列表\"/>"));
        TColumnsEh *columns = f.frame.DBGridEh1->Columns();
        QStringList layout;
        for (int i = 0; i < columns->Count(); ++i)
            layout << columns->Items(i)->FieldName() + "/" + columns->Items(i)->Title();
        // The status column goes in front, maker and checker at the end. VC_FHR gets a column
        // although the recordset has no such field.
        QCOMPARE(layout, (QStringList{"L_XGBZ/状态", "VC_ZQDM/", "EN_HQJG/", "VC_MAKER/修改人", "VC_FHR/复核人"}));
        const int dpi = TBaseListFrame::ScreenPixelsPerInch();
        QCOMPARE(f.frame.FindColumn("L_XGBZ", false)->Width(), 30 * dpi / 96);
        QCOMPARE(f.frame.FindColumn("L_XGBZ", false)->Alignment(), Qt::AlignLeft);
        QCOMPARE(f.frame.FindColumn("VC_FHR", false)->Width(), 60 * dpi / 96);
        QCOMPARE(f.frame.FindColumn("VC_MAKER", false)->PickList(), (QStringList{"张三", "李四"}));
        // Row 2 has maker "8", which the dictionary answer maps to 李四.
        QCOMPARE(f.frame.DBGridEh1->dataModel()->displayText(2, columnOf(f.frame, "VC_MAKER")), QStringLiteral("李四"));
        // One more than was set: the status column in front is frozen as well, so that the code
        // column stays frozen behind it.
        QCOMPARE(f.frame.DBGridEh1->FrozenCols(), 2);
        // With no modes chosen, verify and undo are offered and cancelling a verification is not.
        QVERIFY(f.frame.acVerify->isVisible());
        QVERIFY(f.frame.acUndo->isVisible());
        QVERIFY(!f.frame.acUnVerify->isVisible());

        // Setting the modes replaces the whole set, so a mode that is not named, as undo two lines
        // on, disappears.
        f.frame.SetVerifyModes(TVerifyModes(vmUndo) | vmUnVerify);
        QVERIFY(f.frame.acUnVerify->isVisible());
        f.frame.SetVerifyModes(TVerifyModes(vmUnVerify));
        QVERIFY(!f.frame.acUndo->isVisible());

        // No mode left switches the workflow off.
        f.frame.SetVerifyModes(TVerifyModes());
        QVERIFY(!f.frame.VerifyEnabled());
        QCOMPARE(columns->Count(), 2);
        QCOMPARE(f.frame.DBGridEh1->FrozenCols(), 1);
        QVERIFY(!f.frame.acVerify->isVisible());
        QVERIFY(!f.frame.acUnVerify->isVisible());
        // Switching on again with no modes changes nothing.
        f.frame.SetVerifyEnabled(true);
        QCOMPARE(columns->Count(), 2);
        QCOMPARE(f.frame.DBGridEh1->FrozenCols(), 1);
    }

    void recordCommandsPassTheKeyAndReload_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("handlerResult");
        // Includes the load made by the test itself: 2 means that the command reloaded, 1 that it
        // did not.
        QTest::addColumn<int>("refreshes");
        QTest::newRow("edit, changed") << "acEdit" << true << 2;
        QTest::newRow("edit, unchanged") << "acEdit" << false << 1;
        QTest::newRow("delete") << "acDel" << true << 2;
        QTest::newRow("verify") << "acVerify" << true << 2;
        QTest::newRow("undo") << "acUndo" << true << 2;
        QTest::newRow("cancel verification") << "acUnVerify" << true << 2;
        // The handler returns true here as well, but viewing changes no data, so its result must
        // not cause a reload.
        QTest::newRow("open never reloads") << "acOpen" << true << 1;
    }
    void recordCommandsPassTheKeyAndReload()
    {
        QFETCH(QString, action);
        QFETCH(bool, handlerResult);
        QFETCH(int, refreshes);
        ScriptedTransport transport;
        TransportScope scope(&transport);
        Fixture f;
        f.frame.SetLookField(QStringLiteral("L_ZTBH;VC_ZQDM"));
        // Needed for the verify and undo rows; the modes set next also bring in the cancel
        // command.
        f.frame.SetVerifyEnabled(true);
        f.frame.SetVerifyModes(TVerifyModes(vmUndo) | vmUnVerify);
        f.frame.RefreshList();
        f.dataSet.SetRecNo(3);
        QVector<Variant> keys;
        auto handler = [&](const Variant &key) {
            keys.append(key);
            return handlerResult;
        };
        // One handler serves all the commands, so the same check on the key covers whichever
        // action the data row names.
        f.frame.OnEditNode = f.frame.OnDelNode = f.frame.OnVerifyNode = f.frame.OnUndoNode = f.frame.OnUnVerifyNode = handler;
        f.frame.SetOnOpenNode(handler);
        auto *a = f.frame.property(action.toLatin1()).value<TAction *>();
        QVERIFY(a);
        a->setEnabled(true);   // the owner's rule (verify, undo) or the frame's own
        QVERIFY(a->Execute());
        QCOMPARE(keys.size(), 1);
        // Two look fields give a key of two parts, in the order of the look field. Row 3 is book
        // 1002 with GQ03.
        QCOMPARE(keys.first(), (Variant{1002, "GQ03"}));
        QCOMPARE(f.refreshes, refreshes);
        QCOMPARE(f.codeAtCurrent(), QStringLiteral("GQ03"));
    }

    void addLocatesTheKeyTheHandlerLeft_data()
    {
        QTest::addColumn<QString>("newKey");
        QTest::addColumn<QString>("expectedCode");
        QTest::newRow("new key located") << "GQ06" << "GQ06";
        QTest::newRow("null key keeps the current row") << QString() << "GQ02";
    }
    void addLocatesTheKeyTheHandlerLeft()
    {
        QFETCH(QString, newKey);
        QFETCH(QString, expectedCode);
        Fixture f;
        f.frame.SetLookField(QStringLiteral("VC_ZQDM"));
        f.frame.RefreshList();
        f.dataSet.SetRecNo(2);
        // Starts as a value that is not null, so the later check proves that the frame passed a
        // null key in rather than that the handler never wrote here.
        Variant given = 1;
        f.frame.OnAddNode = [&](Variant &key) {
            given = key;
            // The row is added in both cases. What differs is whether the handler reports its key,
            // and only then does the cursor go to GQ06.
            f.rows.append({1009, "GQ06", day(2021, 8, 1), Variant::fromDecimal("6"), 1, "7"});
            if (!newKey.isNull())
                key = newKey;
            return true;
        };
        QVERIFY(f.frame.acAdd->Execute());
        QVERIFY(given.isNull());
        QCOMPARE(f.refreshes, 2);
        QCOMPARE(f.codeAtCurrent(), expectedCode);
    }

    void commandsWithoutKeyOrHandlerDoNothing()
    {
        Fixture f;
        f.frame.SetLookField(QStringLiteral("VC_ZQDM"));
        f.rows.clear();
        f.frame.RefreshList();
        int calls = 0;
        // The comma expression counts the call and returns true, so a call that did happen would
        // also cause a reload.
        f.frame.OnDelNode = [&](const Variant &) { return ++calls, true; };
        f.frame.acDel->OnExecute(f.frame.acDel);   // bypass the enable rule: no key, no call
        QCOMPARE(calls, 0);
        // A command without a handler must return quietly: calling an empty std::function would
        // throw std::bad_function_call. The count stays at the one load made above.
        f.frame.OnEditNode = nullptr;
        f.frame.acEdit->OnExecute(f.frame.acEdit);
        QCOMPARE(f.refreshes, 1);
    }

    void openNodeMakesViewTheDefault()
    {
        TBaseListFrame frame;
        // Without a view handler neither the command nor its separator shows, and the menu's
        // default item is edit.
        QVERIFY(!frame.acOpen->isVisible());
        QVERIFY(!frame.Nac_Sep1->isVisible());
        QCOMPARE(frame.PopupMenu1->defaultAction(), frame.NacEdit);
        // Installing the handler through the setter is what reveals the item, the separator and
        // the new default; the handler itself is never run here.
        frame.SetOnOpenNode([](const Variant &) { return false; });
        QVERIFY(frame.acOpen->isVisible());
        QVERIFY(frame.Nac_Sep1->isVisible());
        QVERIFY(frame.NacOpen->isVisible());
        QCOMPARE(frame.PopupMenu1->defaultAction(), frame.NacOpen);
        QStringList names;
        for (QAction *a : frame.PopupMenu1->actions())
            names << a->objectName();
        // The menu holds all its items from the start, hidden ones included, so the order does not
        // depend on what is visible.
        QCOMPARE(names, (QStringList{"NacOpen", "NacVerify", "NacUnVerify", "Nac_Sep1", "NacAdd", "NacEdit", "NacDel",
                                     "NacUndo", "Nac_Sep2", "NacRefresh", "NacFind"}));
    }

    void actionsAsPublished()
    {
        TBaseListFrame frame;
        struct Expect { const char *name; const char *caption; int image; QKeySequence key; bool visible; bool enabled; };
        const Expect expected[] = {
            {"acAdd", "新建", 2, QKeySequence(Qt::Key_Insert), true, true},
            {"acOpen", "查看", 19, QKeySequence(Qt::Key_Return), false, true},
            {"acEdit", "编辑", 3, QKeySequence(), true, true},
            {"acDel", "删除", 4, QKeySequence(Qt::Key_Delete), true, true},
            {"acUndo", "撤销", 6, QKeySequence(), false, false},
            {"acVerify", "复核", 25, QKeySequence(), false, false},
            {"acUnVerify", "取消复核", 29, QKeySequence(), false, false},
            {"acRefresh", "刷新", 11, QKeySequence(Qt::Key_F5), true, true},
            {"acFind", "查找", 21, QKeySequence(Qt::CTRL | Qt::Key_F), true, true},
            {"acClose", "关闭", 12, QKeySequence(), true, true},
        };
        for (const Expect &e : expected) {
            // The actions are reached as properties of the frame, so the test also fails if one is
            // no longer published under its name.
            auto *a = frame.property(e.name).value<QAction *>();
            QVERIFY2(a, e.name);
            auto *t = qobject_cast<TAction *>(a);
            QCOMPARE(a->objectName(), QString::fromLatin1(e.name));
            QCOMPARE(t->Caption(), QString::fromUtf8(e.caption));
            QCOMPARE(t->Hint(), QString::fromUtf8(e.caption));
            QCOMPARE(t->ImageIndex(), e.image);
            QCOMPARE(a->shortcut(), e.key);
            // The shortcut counts only while the focus is in the frame or its children. Several
            // frames in one window share the same keys, and a window-wide context would make them
            // ambiguous.
            QCOMPARE(a->shortcutContext(), Qt::WidgetWithChildrenShortcut);
            QCOMPARE(a->isVisible(), e.visible);
            // For a hidden action the enabled state is not compared, so the last column of those
            // table rows has no effect.
            if (!e.visible)
                continue;
            QCOMPARE(a->isEnabled(), e.enabled);
        }
        QVERIFY(!frame.property("acExcel").isValid());
    }

    void enableRulesFollowTheDataSet_data()
    {
        QTest::addColumn<int>("rowCount");   // -1: closed
        QTest::addColumn<bool>("findEnabled");
        QTest::addColumn<bool>("rowCommands");
        QTest::addColumn<bool>("find");
        QTest::newRow("closed") << -1 << true << false << false;
        QTest::newRow("empty") << 0 << true << false << false;
        QTest::newRow("rows") << 5 << true << true << true;
        QTest::newRow("rows, find switched off") << 5 << false << true << false;
    }
    void enableRulesFollowTheDataSet()
    {
        QFETCH(int, rowCount);
        QFETCH(bool, findEnabled);
        QFETCH(bool, rowCommands);
        QFETCH(bool, find);
        Fixture f;
        f.frame.SetFindEnabled(findEnabled);
        // A view handler is needed to make acOpen visible, as its enabled state is checked below.
        f.frame.SetOnOpenNode([](const Variant &) { return false; });
        f.frame.show();
        // -1 skips the load and leaves the dataset closed, while 0 loads an open but empty one.
        // The rules treat both alike.
        if (rowCount >= 0) {
            f.rows.resize(rowCount);
            f.frame.RefreshList();
        }
        // Runs the actions' update rules now, so the test need not wait for the application to
        // become idle.
        RunActionUpdates();
        QCOMPARE(f.frame.acOpen->isEnabled(), rowCommands);
        QCOMPARE(f.frame.acEdit->isEnabled(), rowCommands);
        QCOMPARE(f.frame.acDel->isEnabled(), rowCommands);
        QCOMPARE(f.frame.acFind->isEnabled(), find);
        // Adding needs no current row, so it stays enabled even on a closed dataset. Undo and
        // verify stay disabled because the workflow is off.
        QVERIFY(f.frame.acAdd->isEnabled());
        QVERIFY(!f.frame.acUndo->isEnabled());
        QVERIFY(!f.frame.acVerify->isEnabled());

        // An owner's rule replaces the frame's own.
        f.frame.acEdit->OnUpdate = [](TAction *a) { a->setEnabled(false); };
        RunActionUpdates();
        QVERIFY(!f.frame.acEdit->isEnabled());
    }

    void doubleClickRunsTheDefaultItem_data()
    {
        QTest::addColumn<bool>("withOpen");
        QTest::addColumn<bool>("onTitle");
        QTest::addColumn<QString>("expected");
        QTest::newRow("edits without a view handler") << false << false << "edit";
        QTest::newRow("views with a view handler") << true << false << "open";
        QTest::newRow("title row does nothing") << false << true << "";
    }
    void doubleClickRunsTheDefaultItem()
    {
        QFETCH(bool, withOpen);
        QFETCH(bool, onTitle);
        QFETCH(QString, expected);
        Fixture f;
        f.frame.SetLookField(QStringLiteral("VC_ZQDM"));
        QString ran;
        // Both handlers note their name in `ran` and return false, so no reload follows, and
        // running both would show as a joined text.
        f.frame.OnEditNode = [&](const Variant &) { ran += "edit"; return false; };
        if (withOpen)
            f.frame.SetOnOpenNode([&](const Variant &) { ran += "open"; return false; });
        f.frame.resize(600, 300);
        f.frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.frame));
        f.frame.RefreshList();
        TDBGridEh *grid = f.frame.DBGridEh1;
        if (onTitle) {
            // The title belongs to the header's own viewport, so the double-click must go there
            // and not to the grid's cells.
            QTest::mouseDClick(grid->horizontalHeader()->viewport(), Qt::LeftButton, {}, QPoint(20, 5));
        } else {
            const QRect cell = grid->visualRect(grid->model()->index(1, 1));
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        }
        QCOMPARE(ran, expected);
    }

    void doubleClickOnDisabledActionDoesNothing()
    {
        Fixture f;
        f.frame.SetLookField(QStringLiteral("VC_ZQDM"));
        int calls = 0;
        f.frame.OnEditNode = [&](const Variant &) { return ++calls, false; };
        f.frame.show();
        f.frame.RefreshList();
        // The test runs no action updates after setting this rule, so the double-click path itself
        // has to respect it before it executes the default item.
        f.frame.acEdit->OnUpdate = [](TAction *a) { a->setEnabled(false); };
        f.frame.DataRowDoubleClicked();
        QCOMPARE(calls, 0);
    }

    void frozenColumnsOverlayTheGrid()
    {
        Fixture f;
        // Equal widths make the width of the overlay easy to state: two frozen columns are 200.
        for (const char *name : {"L_ZTBH", "VC_ZQDM", "D_HQRQ", "EN_HQJG"})
            f.frame.FindColumn(name, true)->SetWidth(100);
        f.frame.DBGridEh1->SetFrozenCols(2);
        f.frame.resize(300, 200);
        f.frame.show();
        f.frame.RefreshList();
        QTableView *frozen = f.frame.DBGridEh1->frozenView();
        QVERIFY(frozen->isVisible());
        QVERIFY(!frozen->isColumnHidden(1));
        // The overlay shows columns 0 and 1 and hides the rest, so the third column is the first
        // one hidden.
        QVERIFY(frozen->isColumnHidden(2));
        // The overlay also covers the row header, so that its width is added to that of the
        // columns.
        QCOMPARE(frozen->width(), f.frame.DBGridEh1->verticalHeader()->width() + 200);
        f.frame.DBGridEh1->SetFrozenCols(0);
        QVERIFY(!frozen->isVisible());
    }

    // A column is at least as wide as its title and, by its type, a whole
    // date or the widest figure of its rows as shown; a text column is not
    // widened for its values; a width the user dragged is his, also
    // narrower, and survives the next load.
    void columnsFitTheirTitleAndValuesUnlessTheUserSizedThem()
    {
        Fixture f;
        // The widest figure is put on the fourth row, so measuring just the first row would not be
        // enough.
        f.rows[3][3] = Variant::fromDecimal("12345678.9");
        f.rows[1][1] = Variant(QStringLiteral("一个很长很长的市场代码"));
        const struct { const char *field, *title; } columns[] = {
            {"L_ZTBH", "账套"}, {"VC_ZQDM", "股权市场代码"}, {"D_HQRQ", "日"}, {"EN_HQJG", "价"}};
        for (const auto &c : columns) {
            TColumnEh *column = f.frame.FindColumn(c.field, true);
            column->SetTitle(QString::fromUtf8(c.title));
            // Too narrow for any title or value here, so whatever is wider on screen was widened
            // by the grid.
            column->SetWidth(20);
        }
        f.frame.FindColumn("EN_HQJG", false)->SetDisplayFormat(QStringLiteral("#,##0.00"));
        f.frame.resize(600, 200);
        f.frame.show();
        f.frame.RefreshList();
        TDBGridEh *grid = f.frame.DBGridEh1;
        const QFontMetrics cells = grid->viewport()->fontMetrics();
        const auto shown = [&](const char *field) { return grid->columnWidth(columnOf(f.frame, field)); };
        QVERIFY(shown("D_HQRQ") > cells.horizontalAdvance(QStringLiteral("2021-07-01")));
        // The figure is measured as formatted, with separators and two decimals, which is wider
        // than the stored 12345678.9.
        QVERIFY(shown("EN_HQJG") > cells.horizontalAdvance(QStringLiteral("12,345,678.90")));
        QVERIFY(shown("VC_ZQDM") > grid->horizontalHeader()->fontMetrics().horizontalAdvance(QStringLiteral("股权市场代码")));
        // The title alone sets the width of a text column; the long code may be cut off.
        QVERIFY(shown("VC_ZQDM") < cells.horizontalAdvance(QStringLiteral("一个很长很长的市场代码")));
        QCOMPARE(f.frame.FindColumn("D_HQRQ", false)->Width(), 20);  // the declared width stays

        const int price = columnOf(f.frame, "EN_HQJG");
        // Resizing the section has the same effect on the column as a drag by the user: it marks
        // it as sized by him.
        grid->horizontalHeader()->resizeSection(price, 30);
        QVERIFY(f.frame.FindColumn("EN_HQJG", false)->UserSized());
        f.frame.RefreshList();
        // 30 is narrower than the figures need, so a reload that fitted the column again would
        // show here.
        QCOMPARE(grid->columnWidth(price), 30);
    }

    void longCellTextIsCutAndShownWholeAsToolTip()
    {
        Fixture f;
        const QString longName = QStringLiteral("远航未上市股权投资长期稳健增长一号私募基金");
        f.rows[0][1] = Variant(longName);
        // Both columns are 80 wide: too little for the long name, enough for "GQ02" and for the
        // book number.
        f.frame.FindColumn(QStringLiteral("L_ZTBH"), true)->SetWidth(80);
        f.frame.FindColumn(QStringLiteral("VC_ZQDM"), true)->SetWidth(80);
        f.frame.resize(400, 200);
        f.frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.frame));
        f.frame.RefreshList();
        TDBGridEh *grid = f.frame.DBGridEh1;
        auto tipAt = [grid](int row, int column) {
            // A tip goes away after a short delay; the next one starts clean.
            QToolTip::hideText();
            if (!QTest::qWaitFor([] { return !QToolTip::isVisible(); }))
                return QStringLiteral("(a tip stayed up)");
            const QRect cell = grid->visualRect(grid->model()->index(row, column));
            // The help event is sent to the viewport directly, which avoids waiting for the hover
            // delay. It needs the position twice, within the viewport and on the screen.
            QHelpEvent help(QEvent::ToolTip, cell.center(), grid->viewport()->mapToGlobal(cell.center()));
            QApplication::sendEvent(grid->viewport(), &help);
            return QToolTip::isVisible() ? QToolTip::text() : QString();
        };
        QCOMPARE(tipAt(0, 1), longName);
        QCOMPARE(tipAt(1, 1), QString());   // "GQ02" fits
        // A neighbour in the same row as the long text has no tip: the decision is made for each
        // cell.
        QCOMPARE(tipAt(0, 0), QString());
    }

    void bringToFrontFocusesTheGrid()
    {
        QWidget window;
        // The window owns both frames and deletes them.
        auto *a = new TBaseListFrame(&window);
        auto *b = new TBaseListFrame(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Keyboard focus can be read reliably only in a window that is shown and active.
        window.activateWindow();
        a->BringToFront();
        QVERIFY(a->DBGridEh1->hasFocus() || QApplication::focusWidget() == a->DBGridEh1);
        b->BringToFront();
        QCOMPARE(QApplication::focusWidget(), b->DBGridEh1);
    }

    void shortcutsReachTheFrameInFront_data()
    {
        QTest::addColumn<QKeySequence>("key");
        QTest::addColumn<QString>("command");
        QTest::newRow("F5 refreshes") << QKeySequence(Qt::Key_F5) << "refresh";
        QTest::newRow("Ins adds") << QKeySequence(Qt::Key_Insert) << "add";
        QTest::newRow("Del deletes") << QKeySequence(Qt::Key_Delete) << "delete";
        QTest::newRow("Enter views") << QKeySequence(Qt::Key_Return) << "open";
        QTest::newRow("Ctrl+F finds") << QKeySequence(Qt::CTRL | Qt::Key_F) << "find";
    }
    void shortcutsReachTheFrameInFront()
    {
        // Two frames in one window, as the navigation window keeps them:
        // the same keys on both, and only the one in front may answer.
        QFETCH(QKeySequence, key);
        QFETCH(QString, command);
        QStringList heard;
        QWidget window;
        // Declared after the window, so they are destroyed before it and have left it by then. The
        // other way round, the window would delete frames that belong to the fixtures.
        Fixture back;
        Fixture front;
        for (auto [f, name] : {std::pair{&back, QStringLiteral("back")}, std::pair{&front, QStringLiteral("front")}}) {
            f->frame.setParent(&window);
            f->frame.SetLookField(QStringLiteral("VC_ZQDM"));
            // Loaded before OnRefresh is wrapped, so this first load leaves no entry in `heard`.
            f->frame.RefreshList();
            f->frame.setProperty("who", name);
            // A plain copy for the lambdas: structured bindings cannot be captured before C++20,
            // and the loop variable ends with each pass while the handlers live on.
            const QString who = name;
            // Keeps the fixture's own loader, so F5 still delivers data after the entry is made.
            auto inner = f->frame.OnRefresh;
            f->frame.OnRefresh = [&heard, who, inner](TADODataSet *&ds) {
                heard << who + QStringLiteral(":refresh");
                inner(ds);
            };
            // The handlers return false; with true the command would reload and add a ":refresh"
            // entry to the list.
            f->frame.OnAddNode = [&heard, who](Variant &) { heard << who + QStringLiteral(":add"); return false; };
            f->frame.OnDelNode = [&heard, who](const Variant &) { heard << who + QStringLiteral(":delete"); return false; };
            // Also makes the view command visible, without which Enter would have nothing to
            // trigger.
            f->frame.SetOnOpenNode([&heard, who](const Variant &) { heard << who + QStringLiteral(":open"); return false; });
        }
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // The order decides which frame answers: the last one brought forward holds the focus.
        back.frame.BringToFront();
        front.frame.BringToFront();
        QCOMPARE(QApplication::focusWidget(), front.frame.DBGridEh1);

        // The find command opens a dialog instead of calling a handler, so the frame is identified
        // through the dialog's parent and its "who" property.
        ModalSeam::ScopedHandler finder([&heard](QDialog *d) {
            if (qobject_cast<TqvFindDialog *>(d) && d->parentWidget())
                heard << d->parentWidget()->property("who").toString() + QStringLiteral(":find");
            return int(mrCancel);
        });
        // Sent to the window and not to a frame, so the choice between the two is left to the
        // shortcut handling.
        QTest::keySequence(&window, key);
        // One entry exactly: it fails if the back frame answers, if both do, or if the key is
        // ambiguous and neither does.
        QCOMPARE(heard, QStringList{QStringLiteral("front:") + command});
    }
};

QTEST_MAIN(TestListFrame)
#include "tst_listframe.moc"
