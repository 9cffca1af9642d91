// The floating-rate window and its row dialog, driven as a user drives them:
// the toolbar, the row dialog's boxes and OK, the questions and messages.
#include <debt/qvGqRateFrm.h>
#include <debt/qvGqRateSetFrm.h>

#include <controls/currencyedit.h>
#include <controls/datetimepicker.h>
#include <controls/qvcontrols.h>
#include <framework/Base_ListFrame.h>
#include <framework/adodataset.h>
#include <framework/dbgrid.h>
#include <framework/qvFindDialog.h>
#include <hostintf/dllinterface.h>
#include <recordset/recordset.h>
#include <values/datetime.h>

#include <support/dialogdriver.h>
#include <support/framedriver.h>
#include <support/msgboxrecording.h>

#include <QToolBar>
#include <QToolButton>
#include <QtTest>

namespace {

const QString kCode = QStringLiteral("ZQ001");
const QString kName = QStringLiteral("测试债权");
// Fixed debt number that Schedule puts in front of every row and that EditRates receives, so the
// texts RowsOf builds for these schedules start each row with "7|".
constexpr int kMainBh = 7;

// One row of a test schedule. The rate and the state are Variants, so a row can carry an integer,
// a double or a decimal, as aGivenScheduleKeepsItsFields needs. The date must be ISO text, because
// Schedule parses it with Qt::ISODate.
struct RateRow
{
    QString date; // yyyy-MM-dd
    Variant rate;
    Variant xgbz;
};

// A schedule as the debt dialog reads it from the host.
QString Schedule(const QList<RateRow> &rows, int rateType = ftDouble)
{
    // The four fields stand in the order in which the initialiser list below fills them, so a new
    // field must be added in both places. rateType changes only en_jxll: with ftNumeric the scale
    // of 8 shows when the rate is read back, 3.5 giving "3.50000000", while ftDouble gives "3.5".
    RecordsetPtr rs = Recordset::create({
        FieldDef{.name = QStringLiteral("l_mainbh"), .type = ftInteger},
        FieldDef{.name = QStringLiteral("d_txrq"), .type = ftDate},
        FieldDef{.name = QStringLiteral("en_jxll"), .type = rateType, .precision = 18, .numericScale = 8},
        FieldDef{.name = QStringLiteral("l_xgbz"), .type = ftInteger},
    });
    for (const RateRow &r : rows)
        rs->appendRow({kMainBh, Variant::fromDate(DateToDateTime(QDate::fromString(r.date, Qt::ISODate))), r.rate,
                       r.xgbz});
    return recordsetToXml(*rs);
}

// Built during static initialisation, before the main of QTEST_MAIN runs, so Schedule has to work
// without an application object. Tests also compare against this exact text to show that the
// caller's string was left alone.
const QString kTwoRows = Schedule({{"2024-01-01", 3.5, 0}, {"2024-07-01", 4.5, 0}});

// The rows of a schedule text in its order: "debt|date|rate|state", joined by ";".
QString RowsOf(const QString &xml)
{
    // Text that is no recordset gives a marker instead of a null dereference, so a comparison
    // fails with a readable value. A recordset without rows gives the empty string, which keeps
    // the two cases apart.
    RecordsetPtr rs = XmlToRecordSet(xml);
    if (!rs)
        return QStringLiteral("<no recordset>");
    QStringList rows;
    for (rs->moveFirst(); !rs->eof(); rs->moveNext()) {
        QStringList cells;
        // The state cell is written even when the schedule has no l_xgbz field: a three-field row
        // reads "7|2024-05-20|2.5|", just like a null state. Tests that care about the difference
        // check fieldCount as well.
        for (const char *f : {"l_mainbh", "d_txrq", "en_jxll", "l_xgbz"})
            cells << rs->value(QLatin1String(f)).toString();
        rows << cells.join(QLatin1Char('|'));
    }
    return rows.join(QLatin1Char(';'));
}

// What the grid shows, row by row: "date rate", joined by "|".
QString GridRows(const TqvGqRateForm *window)
{
    // Goes through the grid's model and so returns display text, not stored values: a rate of 4.5
    // reads "4.50" here and "4.5" in RowsOf, while 3.655 keeps its third decimal.
    const DataSetModel *model = window->frmRate->DBGridEh1->dataModel();
    QStringList rows;
    for (int r = 0; r < model->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < model->columnCount(); ++c)
            cells << model->data(model->index(r, c)).toString();
        rows << cells.join(QLatin1Char(' '));
    }
    return rows.join(QLatin1Char('|'));
}

QDate CurrentDate(const TqvGqRateForm *window)
{
    // Reads the dataset's current row, not a grid selection, so the result depends on the last
    // move, sort, add or search in the window.
    return DateTimeToDate(window->frmRate->DataSet()->FindField(QStringLiteral("d_txrq"))->Value().toDate());
}

using RowStep = std::function<int(TqvGqRateSetForm *)>;

// Picks a date (when valid), types the rate as a user does and presses OK.
RowStep Enter(const QDate &date, const QString &typedRate)
{
    // Captures by value because the step runs long after Enter has returned, when RateRun takes it
    // from rowSteps.
    return [date, typedRate](TqvGqRateSetForm *d) {
        if (date.isValid())
            d->dtpTXRQ->SetDate(DateToDateTime(date));
        d->edtLL->setFocus();
        // Selecting everything makes the first key replace the rate on offer; otherwise 5.125
        // would be typed into the 4.5 already there. An empty typedRate sends no key at all, so
        // the box keeps its rate.
        d->edtLL->selectAll();
        QTest::keyClicks(d->edtLL, typedRate);
        return DialogDriver::pressOK(d);
    };
}

RowStep Cancel()
{
    return [](TqvGqRateSetForm *) { return int(mrCancel); };
}

// One run of EditRates: the window handed to inWindow (which then closes it
// with 关闭), every row dialog to the next step.
struct RateRun
{
    // Read when run() calls EditRates, so it has to be set before that. commandsFollowTheMode
    // passes the plain numbers 0, 1 and 2.
    int mode = TqvGqRateForm::rmEdit;
    std::function<void(TqvGqRateForm *)> inWindow;
    // Consumed from the front, one step for each row dialog. A single click on 新建 can use up
    // several, since a refused date opens the dialog again within the same click.
    QList<RowStep> rowSteps;
    QList<QString> rowCaptions;   // every row dialog shown
    QList<QDate> rowDates;        // its date when shown
    QList<QString> rowRates;      // its rate box when shown
    QString shownCaption;

    bool run(QString &rates)
    {
        // The handler is entered again while it is still running: inWindow clicks a button, the
        // window opens a row dialog, and that dialog arrives here as well. The row steps therefore
        // run inside inWindow, and what they changed can be read right after the click.
        ModalSeam::ScopedHandler seam([this](QDialog *d) {
            if (auto *w = qobject_cast<TqvGqRateForm *>(d)) {
                shownCaption = w->windowTitle();
                // Brings the enabled states of the actions up to date before inWindow looks at
                // them or clicks; commandsFollowTheMode reads them without any further step.
                RunActionUpdates();
                if (inWindow)
                    inWindow(w);
                // Only a window that has no result yet is closed here, so an inWindow that closed
                // it keeps its own result.
                if (ModalSeam::dialogResult(w) == mrNone)
                    w->tsClose->click();
                return ModalSeam::dialogResult(w);
            }
            if (auto *r = qobject_cast<TqvGqRateSetForm *>(d)) {
                // Caption, date and rate are recorded before the step runs, so the lists hold what
                // the dialog offered and not what the step typed.
                rowCaptions << r->windowTitle();
                rowDates << DateTimeToDate(r->dtpTXRQ->GetDate());
                rowRates << r->edtLL->Text();
                // qFail records the failure but does not leave the handler. Returning mrCancel
                // ends the dialog, and it keeps takeFirst from running on an empty list.
                if (rowSteps.isEmpty()) {
                    QTest::qFail("a row dialog nobody expected", __FILE__, __LINE__);
                    return int(mrCancel);
                }
                return rowSteps.takeFirst()(r);
            }
            QTest::qFail("a dialog of another class", __FILE__, __LINE__);
            return int(mrCancel);
        });
        // rates goes in and out by reference. The tests expect true with a new text after a
        // change, and false with the text untouched otherwise.
        return qvGqRateFrm::EditRates(kMainBh, kCode, kName, mode, rates);
    }
};

// Has the signature of inWindow, so tests can assign it directly. The click returns only when the
// row dialogs it opened are finished.
void ClickAdd(TqvGqRateForm *w) { w->tsAdd->click(); }

} // namespace

// Most tests fill a RateRun, let EditRates run against it and compare the returned text through
// RowsOf. theRateBoxKeepsToItsRange goes straight to the row dialog instead, because it needs no
// schedule around it.
class tst_DebtRates : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before every test function and every data row, so a handler left behind
    // by one test cannot answer the dialogs of the next.
    void init() { ModalSeam::clearHandler(); }

    void windowShowsTheScheduleOfTheNamedDebt()
    {
        // A window made on its own still has its default caption. The one opened by EditRates
        // below names the debt's code and name instead.
        TqvGqRateForm window;
        QCOMPARE(window.windowTitle(), QStringLiteral("浮息利率设置"));
        QCOMPARE(window.size(), QSize(347, 416));

        // The later date comes first on purpose: the grid has to show January before July, so the
        // order comes from the window and not from the text.
        QString rates = Schedule({{"2024-07-01", 4.5, 0}, {"2024-01-01", 3.25, 0}});
        QString toolbar;
        RateRun run;
        run.inWindow = [&](TqvGqRateForm *w) {
            QStringList buttons;
            for (QAction *a : w->ToolBar1->actions())
                buttons << (a->isSeparator() ? QStringLiteral("-") : a->text());
            toolbar = buttons.join(QLatin1Char(','));
            // A failing QCOMPARE leaves only this lambda; RateRun still closes the window and the
            // test goes on. The toolbar text is collected first and compared after the run.
            QCOMPARE(FrameDriver::ColumnTitles(w->frmRate), QStringLiteral("调息日期|税前百元利率"));
            QCOMPARE(GridRows(w), QStringLiteral("2024-01-01 3.25|2024-07-01 4.50"));
            QCOMPARE(w->frmRate->LookField(), QStringLiteral("L_MAINBH;D_TXRQ"));
        };
        // Showing the rows in another order than the text gave them does not count as a change, so
        // EditRates answers false.
        QVERIFY(!run.run(rates));
        QCOMPARE(run.shownCaption, QStringLiteral("浮息产品[ZQ001 测试债权]利率维护"));
        QCOMPARE(toolbar, QStringLiteral("新建,编辑,删除,-,刷新,-,关闭"));
    }

    void addedRowsTakeTheirPlaceByDate()
    {
        MsgBoxSeam::ScopedRecording boxes;
        QString rates;
        QString grid;
        QDate current;
        bool codeBoxesLocked = false;
        QString description;
        RateRun run;
        run.inWindow = [&](TqvGqRateForm *w) {
            // Each click takes one entry of rowSteps. The dates are entered in falling order, 30
            // June and then 15 January, so rows merely appended would show up in the wrong order.
            ClickAdd(w);
            ClickAdd(w);
            grid = GridRows(w);
            current = CurrentDate(w);
        };
        run.rowSteps = {
            [&](TqvGqRateSetForm *d) {
                description = d->LabelDesc->text();
                codeBoxesLocked = !d->edtZqdm->isEnabled() && d->edtZqdm->isReadOnly() && !d->edtZqjc->isEnabled()
                                  && d->edtZqjc->isReadOnly() && d->edtZqdm->text() == kCode
                                  && d->edtZqjc->text() == kName && !d->dtpTXRQ->isReadOnly();
                return Enter(QDate(2024, 6, 30), QStringLiteral("3.655"))(d);
            },
            Enter(QDate(2024, 1, 15), QStringLiteral("0")),
        };
        QVERIFY(run.run(rates));
        QCOMPARE(run.rowCaptions, QList<QString>({QStringLiteral("浮息税前利率_新增"), QStringLiteral("浮息税前利率_新增")}));
        QCOMPARE(description, QStringLiteral("维护浮息税前利率信息"));
        QVERIFY(codeBoxesLocked);
        // Both dialogs offer today's date; the second does not start from the 2024-06-30 entered
        // in the first.
        QCOMPARE(run.rowDates, QList<QDate>({DateTimeToDate(Date()), DateTimeToDate(Date())}));
        QCOMPARE(grid, QStringLiteral("2024-01-15 0.00|2024-06-30 3.655"));
        // The row added last becomes the current one although it sorts first.
        QCOMPARE(current, QDate(2024, 1, 15));
        // A typed rate of 0 is stored as 0 and not as null. The empty cell at the end of each row
        // is the state, which an added row does not get.
        QCOMPARE(RowsOf(rates), QStringLiteral("7|2024-01-15|0|;7|2024-06-30|3.655|"));
        QCOMPARE(MsgBoxSeam::shown().size(), 0);
    }

    void aDateTakenAlreadyReopensTheRowDialog_data()
    {
        QTest::addColumn<bool>("cancelSecond");
        QTest::addColumn<bool>("changed");
        QTest::addColumn<QString>("rows");
        // The second dialog changes only the date, so the new row carries the 4.2 typed in the
        // first one and lands between January and July.
        QTest::newRow("another date then")
            << false << true << QStringLiteral("7|2024-01-01|3.5|0;7|2024-02-01|4.2|;7|2024-07-01|4.5|0");
        QTest::newRow("cancelled then") << true << false << QString();
    }
    void aDateTakenAlreadyReopensTheRowDialog()
    {
        QFETCH(bool, cancelSecond);
        QFETCH(bool, changed);
        QFETCH(QString, rows);
        MsgBoxSeam::ScopedRecording boxes;
        QString rates = kTwoRows;
        RateRun run;
        run.inWindow = ClickAdd;
        // Both steps belong to the one click of ClickAdd: 2024-01-01 is already in kTwoRows, so
        // the first OK is refused and the dialog comes back for the second step.
        run.rowSteps = {Enter(QDate(2024, 1, 1), QStringLiteral("4.2")),
                        cancelSecond ? Cancel() : Enter(QDate(2024, 2, 1), QString())};
        QCOMPARE(run.run(rates), changed);
        QCOMPARE(MsgBoxSeam::shown().size(), 1);
        QCOMPARE(MsgBoxSeam::last().text, QStringLiteral("已经存在该调息日的利率信息"));
        QCOMPARE(MsgBoxSeam::last().caption, QStringLiteral("浮息利率新增条目"));
        QCOMPARE(MsgBoxSeam::last().flags, 48);
        // Offered again: the date and the rate typed last, never a day the
        // user did not type.
        QCOMPARE(run.rowDates.value(1), QDate(2024, 1, 1));
        QCOMPARE(run.rowRates.value(1), QStringLiteral("4.2"));
        QCOMPARE(RowsOf(rates), changed ? rows : RowsOf(kTwoRows));
        // Stricter than the comparison of rows above: after the cancel the text itself must be
        // identical, not just read the same.
        if (!changed)
            QCOMPARE(rates, kTwoRows);
    }

    // The duplicate-date check leaves the highlighted row current: after it
    // and a cancel, 删除 removes the row the user highlighted.
    void aRefusedDateLeavesTheHighlightedRowCurrent()
    {
        QString rates = kTwoRows;
        QDate currentAfter;
        RateRun run;
        run.inWindow = [&](TqvGqRateForm *w) {
            // Record numbers start at 1, so this makes the July row current. The add below then
            // tries January's date, which would move the current row if the check left it on the
            // match it found.
            w->frmRate->DataSet()->SetRecNo(2);
            w->tsAdd->click();
            currentAfter = DateTimeToDate(w->frmRate->DataSet()->FieldByName(QStringLiteral("d_txrq"))->AsFloat());
            // Set only after the add, because the duplicate-date message of the add is a message
            // box too.
            MsgBoxSeam::setNextAnswer(IDOK);
            w->tsDel->click();
        };
        run.rowSteps = {Enter(QDate(2024, 1, 1), QStringLiteral("4.2")), Cancel()};
        // Declared after the lambda but before run(), which is when the lambda is called, so the
        // recording already covers its message boxes.
        MsgBoxSeam::ScopedRecording boxes;
        QVERIFY(run.run(rates));
        QCOMPARE(currentAfter, QDate(2024, 7, 1));
        QCOMPARE(RowsOf(rates), QStringLiteral("7|2024-01-01|3.5|0"));
    }

    void aChangeKeepsTheRowsDate()
    {
        QString rates = kTwoRows;
        bool dateLocked = false;
        RateRun run;
        run.inWindow = [](TqvGqRateForm *w) {
            w->frmRate->DataSet()->SetRecNo(2);
            w->tsEdit->click();
        };
        run.rowSteps = {[&](TqvGqRateSetForm *d) {
            dateLocked = d->dtpTXRQ->isReadOnly();
            // Even a date put into the locked box is not taken.
            return Enter(QDate(2030, 1, 1), QStringLiteral("5.125"))(d);
        }};
        QVERIFY(run.run(rates));
        QCOMPARE(run.rowCaptions, QList<QString>({QStringLiteral("浮息税前利率_修改")}));
        QCOMPARE(run.rowDates, QList<QDate>({QDate(2024, 7, 1)}));
        // The box offers "4.5" where the grid shows "4.50": it does not pad the rate to two
        // decimals.
        QCOMPARE(run.rowRates, QList<QString>({QStringLiteral("4.5")}));
        QVERIFY(dateLocked);
        // The changed row keeps its July date although 2030-01-01 was put into the box, and it
        // keeps its state 0, unlike an added row, whose state is empty.
        QCOMPARE(RowsOf(rates), QStringLiteral("7|2024-01-01|3.5|0;7|2024-07-01|5.125|0"));
    }

    void aDeleteAsksFirst_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("changed");
        QTest::addColumn<QString>("grid");
        QTest::newRow("confirmed") << int(IDOK) << true << QStringLiteral("2024-07-01 4.50");
        QTest::newRow("declined") << int(IDCANCEL) << false << QStringLiteral("2024-01-01 3.50|2024-07-01 4.50");
    }
    void aDeleteAsksFirst()
    {
        QFETCH(int, answer);
        QFETCH(bool, changed);
        QFETCH(QString, grid);
        MsgBoxSeam::ScopedRecording boxes;
        MsgBoxSeam::setNextAnswer(answer);
        QString rates = kTwoRows;
        QString shown;
        RateRun run;
        run.inWindow = [&](TqvGqRateForm *w) {
            w->frmRate->DataSet()->SetRecNo(1);
            w->tsDel->click();
            // Read while the window is still open, since it is gone once run() returns.
            shown = GridRows(w);
        };
        QCOMPARE(run.run(rates), changed);
        QCOMPARE(MsgBoxSeam::shown().size(), 1);
        QCOMPARE(MsgBoxSeam::last().text, QStringLiteral("请确认是否删除所选的利率记录"));
        QCOMPARE(MsgBoxSeam::last().caption, QStringLiteral("确认删除"));
        QCOMPARE(MsgBoxSeam::last().flags, 289);
        QCOMPARE(shown, grid);
        if (changed)
            QCOMPARE(RowsOf(rates), QStringLiteral("7|2024-07-01|4.5|0"));
        else
            QCOMPARE(rates, kTwoRows);
    }

    void commandsFollowTheMode_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("rates");
        QTest::addColumn<QString>("enabled");
        QTest::newRow("add, rows") << 0 << kTwoRows << QStringLiteral("add,edit,del,refresh,find,close");
        QTest::newRow("view or verify") << 1 << kTwoRows << QStringLiteral("refresh,find,close");
        QTest::newRow("edit, rows") << 2 << kTwoRows << QStringLiteral("add,edit,del,refresh,find,close");
        // Without rows there is nothing to edit, delete or find, so those three actions are off
        // even though the mode allows changes.
        QTest::newRow("edit, no rows") << 2 << QString() << QStringLiteral("add,refresh,close");
    }
    void commandsFollowTheMode()
    {
        QFETCH(int, mode);
        QFETCH(QString, rates);
        QFETCH(QString, enabled);
        QString on;
        RateRun run;
        run.mode = mode;
        run.inWindow = [&](TqvGqRateForm *w) {
            const std::pair<const char *, TAction *> actions[] = {
                {"add", w->frmRate->acAdd},   {"edit", w->frmRate->acEdit}, {"del", w->frmRate->acDel},
                {"refresh", w->frmRate->acRefresh}, {"find", w->frmRate->acFind}, {"close", w->frmRate->acClose},
            };
            QStringList names;
            // The names are joined in the order of the table above, so the expected texts of the
            // data rows have to follow that order.
            for (const auto &[name, action] : actions)
                if (action->isEnabled())
                    names << QString::fromLatin1(name);
            on = names.join(QLatin1Char(','));
        };
        QVERIFY(!run.run(rates));
        QCOMPARE(on, enabled);
    }

    void readOnlyScheduleIsListedSortedAndSearchedOnly()
    {
        MsgBoxSeam::ScopedRecording boxes;
        // The rates are not in date order, so sorting by rate gives 3.50, 3.75, 4.50 and visibly
        // moves the first row to the end.
        QString rates = Schedule({{"2024-01-01", 4.5, 0}, {"2024-07-01", 3.5, 0}, {"2025-01-01", 3.75, 0}});
        const QString given = rates;
        QString sorted;
        QDate found;
        int dialogsFromKeys = -1;
        RateRun run;
        run.mode = TqvGqRateForm::rmReadOnly;
        run.inWindow = [&](TqvGqRateForm *w) {
            // Ins and Del, the double click and the buttons change nothing.
            {
                // Takes the place of RateRun's handler for this block, so that a dialog opened by
                // mistake is cancelled and counted. The count is copied out before the handler
                // goes out of scope.
                ModalSeam::ScopedHandler none([](QDialog *) { return int(mrCancel); });
                QTest::keyClick(w->frmRate->DBGridEh1, Qt::Key_Delete);
                QTest::keyClick(w->frmRate->DBGridEh1, Qt::Key_Insert);
                w->frmRate->DataRowDoubleClicked();
                w->tsAdd->click();
                w->tsEdit->click();
                w->tsDel->click();
                dialogsFromKeys = none.calls();
            }
            // Columns count from 0, so 1 is the rate column.
            w->frmRate->SortByColumn(1);
            sorted = GridRows(w);
            ModalSeam::ScopedHandler find([&](QDialog *d) {
                auto *dialog = qobject_cast<TqvFindDialog *>(d);
                dialog->edtFindText->setText(QStringLiteral("3.75"));
                dialog->btnFind->click();
                // The search moves the dataset's current row while the find dialog is still open.
                // 3.75 occurs in one row only, the one of 2025-01-01.
                found = CurrentDate(w);
                return int(mrCancel);
            });
            w->frmRate->acFind->trigger();
        };
        QVERIFY(!run.run(rates));
        QCOMPARE(dialogsFromKeys, 0);
        QCOMPARE(MsgBoxSeam::shown().size(), 0);
        QCOMPARE(sorted, QStringLiteral("2024-07-01 3.50|2025-01-01 3.75|2024-01-01 4.50"));
        QCOMPARE(found, QDate(2025, 1, 1));
        // Sorting affects the window only; the caller's text keeps its rows in date order.
        QCOMPARE(rates, given);
    }

    void withoutAChangeTheCallersTextStays_data()
    {
        QTest::addColumn<QString>("rates");
        QTest::addColumn<bool>("addCancelled");
        QTest::newRow("schedule, closed at once") << kTwoRows << false;
        QTest::newRow("schedule, add cancelled") << kTwoRows << true;
        // The window works with an empty schedule of its own for such a text, but without a change
        // it must not write that back over what the caller passed.
        QTest::newRow("not a recordset, closed at once") << QStringLiteral("<z:row/>") << false;
        QTest::newRow("empty, add cancelled") << QString() << true;
    }
    void withoutAChangeTheCallersTextStays()
    {
        QFETCH(QString, rates);
        QFETCH(bool, addCancelled);
        const QString given = rates;
        RateRun run;
        if (addCancelled) {
            run.inWindow = ClickAdd;
            run.rowSteps = {Cancel()};
        }
        QVERIFY(!run.run(rates));
        QCOMPARE(rates, given);
    }

    void aGivenScheduleKeepsItsFields_data()
    {
        QTest::addColumn<int>("rateType");
        QTest::newRow("float rates") << int(ftDouble);
        QTest::newRow("decimal rates") << int(ftNumeric);
    }
    void aGivenScheduleKeepsItsFields()
    {
        QFETCH(int, rateType);
        // Decimal values are given for both field types, so the same rows test both. The state 1
        // of the July row shows that a state survives when a row is inserted before it.
        QString rates = Schedule({{"2024-01-01", Variant::fromDecimal(QStringLiteral("3.5")), 0},
                                  {"2024-07-01", Variant::fromDecimal(QStringLiteral("4.25")), 1}},
                                 rateType);
        RateRun run;
        run.inWindow = ClickAdd;
        run.rowSteps = {Enter(QDate(2024, 3, 1), QStringLiteral("3.875"))};
        QVERIFY(run.run(rates));
        RecordsetPtr rs = XmlToRecordSet(rates);
        QVERIFY(rs);
        // All four given fields stay, l_xgbz included; a schedule the window creates itself has
        // three.
        QCOMPARE(rs->fieldCount(), 4);
        QCOMPARE(rs->fieldDef(2).type, rateType);
        QCOMPARE(rs->fieldDef(3).name, QStringLiteral("l_xgbz"));
        // With ftNumeric the added 3.875 also takes the scale of 8 and reads "3.87500000", so the
        // new row follows the field's type and not the form of what was typed.
        const QString expected = rateType == ftNumeric
            ? QStringLiteral("7|2024-01-01|3.50000000|0;7|2024-03-01|3.87500000|;7|2024-07-01|4.25000000|1")
            : QStringLiteral("7|2024-01-01|3.5|0;7|2024-03-01|3.875|;7|2024-07-01|4.25|1");
        QCOMPARE(RowsOf(rates), expected);
    }

    void textThatIsNoScheduleGivesAnEmptyTypedOne_data()
    {
        QTest::addColumn<QString>("rates");
        QTest::newRow("empty") << QString();
        QTest::newRow("not xml") << QStringLiteral("没有利率");
        QTest::newRow("xml, not a recordset") << QStringLiteral("<Param mainbh=\"7\"/>");
        // This one parses as a recordset, so parsing alone is not enough for a schedule: the
        // fields have to match too.
        RecordsetPtr other = Recordset::create({FieldDef{.name = QStringLiteral("vc_code"), .type = ftVarWChar}});
        other->appendRow({QStringLiteral("x")});
        QTest::newRow("a recordset of other fields") << recordsetToXml(*other);
    }
    void textThatIsNoScheduleGivesAnEmptyTypedOne()
    {
        QFETCH(QString, rates);
        // A start value no grid gives, so the comparison with the empty text also proves that
        // inWindow ran.
        QString grid = QStringLiteral("?");
        RateRun run;
        run.inWindow = [&](TqvGqRateForm *w) {
            grid = GridRows(w);
            ClickAdd(w);
        };
        run.rowSteps = {Enter(QDate(2024, 5, 20), QStringLiteral("2.5"))};
        QVERIFY(run.run(rates));
        QCOMPARE(grid, QString());
        RecordsetPtr rs = XmlToRecordSet(rates);
        QVERIFY(rs);
        // The created schedule has no l_xgbz, and RowsOf cannot show that, so the fields are
        // counted and compared one by one.
        QCOMPARE(rs->fieldCount(), 3);
        const QList<std::pair<QString, int>> fields = {
            {QStringLiteral("l_mainbh"), int(ftInteger)},
            {QStringLiteral("d_txrq"), int(ftDate)},
            {QStringLiteral("en_jxll"), int(ftDouble)},
        };
        for (int i = 0; i < fields.size(); ++i) {
            QCOMPARE(rs->fieldDef(i).name, fields[i].first);
            QCOMPARE(rs->fieldDef(i).type, fields[i].second);
        }
        QCOMPARE(RowsOf(rates), QStringLiteral("7|2024-05-20|2.5|"));
    }

    void theRateBoxKeepsToItsRange_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");    // "": OK refused
        QTest::addColumn<QString>("message");
        QTest::newRow("100 accepted") << QStringLiteral("100") << QStringLiteral("100") << QString();
        // The key that would pass 100 is refused, and so is the row: never 15.
        QTest::newRow("150 refused") << QStringLiteral("150") << QString() << QStringLiteral("税前百元利率不能大于100");
        QTest::newRow("0 accepted") << QStringLiteral("0") << QStringLiteral("0") << QString();
        QTest::newRow("eight decimals") << QStringLiteral("3.12345678") << QStringLiteral("3.12345678") << QString();
        QTest::newRow("nine decimals refused") << QStringLiteral("3.123456789") << QString()
                                               << QStringLiteral("税前百元利率最多8位小数");
    }
    void theRateBoxKeepsToItsRange()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(QString, message);
        MsgBoxSeam::ScopedRecording boxes;
        // The row holds debt number, code, name, date and rate in that order. AddRateRow reads it
        // and writes the accepted values back, so the date is found at index 3 and the rate at
        // index 4 afterwards.
        QVector<Variant> row{kMainBh, kCode, kName, Variant::null(), 0};
        const bool ok = DialogDriver::run<TqvGqRateSetForm>([&] { return qvGqRateSetFrm::AddRateRow(row); },
                                                            Enter(QDate(2024, 9, 1), typed));
        // OK succeeds exactly when no message is expected. For a refused rate the stored column is
        // not compared, because the test ends below.
        QCOMPARE(ok, message.isEmpty());
        QCOMPARE(MsgBoxSeam::shown().isEmpty() ? QString() : MsgBoxSeam::last().text, message);
        if (!ok)
            return;
        QCOMPARE(row.at(4).toString(), stored);
        QCOMPARE(DateTimeToDate(row.at(3).toDate()), QDate(2024, 9, 1));
    }
};

QTEST_MAIN(tst_DebtRates)
#include "tst_rates.moc"
