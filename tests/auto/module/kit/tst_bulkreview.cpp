// The bulk review over the real store: equity quotes a maker entered,
// verified or undone many at once from the quote list or from plain
// (dialog unit, key) items, the window's rows, the batch and its summary.
#include <support/recordinghost.h>
#include <support/storehost.h>

#include <equity/GqhqSet.h>
#include <equity/GqjbxxSet.h>
#include <equity/qvGqmmSet.h>
#include <debt/ZqjbxxSet.h>
#include <equity/qvGqhqForm.h>
#include <kit/bulkreview.h>
#include <kit/bulkreviewform.h>
#include <shell/pendingframe.h>
#include <shell/wssgqwindow.h>

#include <support/dialogdriver.h>
#include <support/msgboxrecording.h>
#include <support/windowdriver.h>

#include <controls/modalseam.h>
#include <controls/qvcontrols.h>
#include <hostintf/msgbox.h>
#include <services/pubutils.h>
#include <values/datetime.h>

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTreeWidget>
#include <QtTest>

#include <functional>

namespace {

// The ids pass as plain ints to host->call, to SetCurrentUserID and to the user_rights table. Two
// users are needed throughout, because a pending change is expected to be verified by someone
// other than the person who entered it.
enum User { Maker = 1, Checker = 2 };

using Boxes = MsgBoxSeam::ScopedRecording;

// Counts back from the working date, so 0 is that day and 2 is two days earlier. The date is part
// of a quote's key, so different values give one instrument several separate quotes in the same
// book.
QString dayText(int back)
{
    return qvDateToStr(GetWorkingDate() - back);
}

// Serves both Gqhq_Add and Gqhq_Edit. The values go into the attributes unescaped, so they must
// not hold quotes, ampersands or angle brackets. The price is passed as text: "1.5" is sent
// exactly so, though the window later shows 1.50000000.
QString entry(const QString &book, const QString &code, int back, const QString &price)
{
    return QStringLiteral("<param  ztbh = \"%1\" zqdm=\"%2\" hqrq=\"%3\" hqjg=\"%4\" Verify=\"1\"/>")
        .arg(book, code, dayText(back), price);
}

// Names a quote without its price, for calls that act on an existing record. The placeholders run
// book, date, code, while the parameters run book, code, days back, so keep the arg() order when
// editing. No xgxh stamp is written here.
QString keyParams(const QString &book, const QString &code, int back)
{
    return QStringLiteral("<param  ztbh = \"%1\" hqrq=\"%2\" zqdm=\"%3\"/>").arg(book, dayText(back), code);
}

// A quote's list key: book, date, code.
Variant quoteKey(int book, const QString &code, int back)
{
    // The order matters: verifyIsOfferedWhenAnySelectedRowAllowsIt reads the code from index 2 of
    // the frame's own key. The date goes in as a date variant, not as the text that keyParams
    // sends.
    return Variant(QVector<Variant>{Variant(book), Variant::fromDate(GetWorkingDate() - back), Variant(code)});
}

struct Session : WindowSession<TgqhqForm>
{
    explicit Session(int user) : WindowSession(user, 1106) {}
    // Reads L_XGBZ of the row that locate has just made current, so a call also moves the list.
    // The tests expect 1 while a change is pending and 0 once it is verified or undone. -1 means
    // that the list has no such row.
    int state(const QString &code) const
    {
        return locate(code) < 0 ? -1 : frame->DataSet()->FindField(QStringLiteral("L_XGBZ"))->AsInteger();
    }
};

// What the window showed: one line a record, "caption|kind", then its
// fields, "  field|old|new|red" (red: the new value is drawn red).
QStringList shownRows(const TBulkReviewForm *window)
{
    // Walks the tree two levels deep: a top-level item is a record with its texts in columns 0 and
    // 1, and its children are fields with their texts in columns 2 to 4.
    QStringList lines;
    for (int i = 0; i < window->Rows->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *record = window->Rows->topLevelItem(i);
        lines << record->text(0) + QLatin1Char('|') + record->text(1);
        for (int c = 0; c < record->childCount(); ++c) {
            const QTreeWidgetItem *field = record->child(c);
            // An item with no brush of its own gives a default brush, which is black, so only a
            // field explicitly painted red gets the mark.
            const bool red = field->foreground(4).color() == QColor(Qt::red);
            // The two leading spaces are more than layout: tests filter with the pattern ^\S to
            // keep the record lines and drop the field lines.
            lines << QStringLiteral("  ") + field->text(2) + QLatin1Char('|') + field->text(3) + QLatin1Char('|')
                         + field->text(4) + (red ? QStringLiteral("|red") : QString());
        }
    }
    return lines;
}

// Runs command with the bulk window handed to look, which answers OK or
// Cancel.
bool withWindow(const std::function<bool()> &command, const std::function<int(TBulkReviewForm *)> &look)
{
    // The tests take the returned bool as whether the batch was sent. What they assert on later is
    // copied out of the window inside look, while it is still open.
    return DialogDriver::run<TBulkReviewForm>(command, look);
}

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data supplies the rows for the
// test of the same name. Each test enters its own records, so none depends on what another left in
// the store.
class tst_BulkReview : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test and again before each data row, so every run starts on a
    // newly opened store. If the open fails here, the test body is not run.
    void init()
    {
        host = std::make_unique<StoreHost>();
        QVERIFY2(host->open(), qPrintable(host->error));
        ModalSeam::clearHandler();
    }
    // Runs after failed tests too. The modal handler is static state that would outlive the test,
    // so it is cleared here as well as in init.
    void cleanup()
    {
        host.reset();
        ModalSeam::clearHandler();
    }

    void checkerVerifiesTheSelectedRowsSeeingEachChange();
    void refusedRowsAreNamedWithTheStoresWordsAndTheOthersVerified();
    void makerUndoesTheSelectedRows();
    void theDeskVerifiesPendingChangesOfManyCategoriesAtOnce();
    void theSummaryNamesTheFirstRefusalsAndCountsTheRest_data();
    void theSummaryNamesTheFirstRefusalsAndCountsTheRest();
    void aContractRowOfTheDeskOpensInItsOwnDialog();
    void verifyIsOfferedWhenAnySelectedRowAllowsIt();
    void aReusedDialogGivesEachRecordItsOwnChanges_data();
    void aReusedDialogGivesEachRecordItsOwnChanges();
    void aTradeIsNamedByItsContract();
    void oneSelectedRowSendsWhatItAlwaysSent_data();
    void oneSelectedRowSendsWhatItAlwaysSent();

private:
    // Sets a user's rights on a book straight in the store's file.
    void setGrant(int user, int book, int grant);
    // Null between tests, and also during oneSelectedRowSendsWhatItAlwaysSent, which drops it for
    // a recording host. The reset in cleanup is harmless on null.
    std::unique_ptr<StoreHost> host;
};

// The change goes through a second SQLite connection, past the store's own calls. A failed check
// in here marks the test failed but returns only from this helper, so the caller carries on.
void tst_BulkReview::setGrant(int user, int book, int grant)
{
    // A named connection leaves the default one, and any other open in the process, untouched.
    const QString name = QStringLiteral("grant");
    {
        // The inner block ends the lives of db and q before removeDatabase is called. Qt requires
        // that no database or query object still uses a connection when it is removed.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(host->dir.filePath(QStringLiteral("store.db")));
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.prepare(QStringLiteral("UPDATE user_rights SET l_grant = ? WHERE l_user = ? AND l_book = ?")));
        // The values bind by position, so they must follow the order of the question marks: grant,
        // user, book.
        q.addBindValue(grant);
        q.addBindValue(user);
        q.addBindValue(book);
        QVERIFY(q.exec());
        // An UPDATE that matches no row still succeeds. Without this check a wrong user or book
        // would leave the rights as they were, and the test would go on under a false premise.
        QCOMPARE(q.numRowsAffected(), 1);
    }
    QSqlDatabase::removeDatabase(name);
}

// The two quotes have different histories. GQ0001 is verified at 1.5 and then edited to 2.75, so
// it has an old value to show; GQ0002 has only been added, so its old values are empty.
void tst_BulkReview::checkerVerifiesTheSelectedRowsSeeingEachChange()
{
    Boxes boxes;
    QCOMPARE(host->call(Maker, "Gqhq_Add", entry("1000", "GQ0001", 0, "1.5")), 0);
    QCOMPARE(host->call(Checker, "Gqhq_Verify", keyParams("1000", "GQ0001", 0)), 0);
    QCOMPARE(host->call(Maker, "Gqhq_Edit", entry("1000", "GQ0001", 0, "2.75")), 0);
    QCOMPARE(host->call(Maker, "Gqhq_Add", entry("1000", "GQ0002", 0, "1.25")), 0);

    Session checker(Checker);
    QVERIFY(checker.locate(QStringLiteral("GQ0001")) >= 0);
    checker.frame->DBGridEh1->selectAll();
    QCOMPARE(checker.frame->SelectedCount(), 2);
    QStringList rows;
    QString count;
    const bool sent = withWindow([&] { return checker.frame->acVerify->Execute(); }, [&](TBulkReviewForm *w) {
        rows = shownRows(w);
        count = w->LabelCount->text();
        return int(mrOk);
    });
    QVERIFY(sent);
    // The working date is a day count from 30 December 1899, so 43826 gives 2019-12-27. The cast
    // drops any part of a day. The text is built here independently of dayText, in the form the
    // window uses.
    const QString day = QDate(1899, 12, 30).addDays(qint64(GetWorkingDate())).toString(QStringLiteral("yyyy-MM-dd"));
    // The edited quote lists its price alone, the one field that differs, while the added quote
    // lists its filled fields. Joining the lines makes a failure print both texts whole.
    QCOMPARE(rows.join(QLatin1Char('\n')), (QStringList{
                                                QStringLiteral("GQ0001 星河医疗科技股权|修改"),
                                                QStringLiteral("  行情价格|1.50000000|2.75000000|red"),
                                                QStringLiteral("GQ0002 恒远新能源材料股权|新增"),
                                                QStringLiteral("  股权市场代码||恒远新能源材料股权|red"),
                                                QStringLiteral("  行情日期||") + day + QStringLiteral("|red"),
                                                QStringLiteral("  行情价格||1.25000000|red"),
                                            }.join(QLatin1Char('\n'))));
    QCOMPARE(count, QStringLiteral("共2条"));
    QCOMPARE(MsgBoxSeam::last().text, QStringLiteral("共2条，成功2条"));
    QCOMPARE(checker.state(QStringLiteral("GQ0001")), 0);
    QCOMPARE(checker.state(QStringLiteral("GQ0002")), 0);
}

// Six items go in. Two are left out before the window opens, and of the four shown only the first
// is accepted by the store; the other three are refused for three different reasons.
void tst_BulkReview::refusedRowsAreNamedWithTheStoresWordsAndTheOthersVerified()
{
    Boxes boxes;
    // No Session is opened here, so the current user is set by hand before RunBulkReview. The
    // calls on host name their user themselves.
    SetCurrentUserID(Checker);
    QCOMPARE(host->call(Maker, "Gqhq_Add", entry("1000", "GQ0001", 1, "1.1")), 0);  // verified
    QCOMPARE(host->call(Maker, "Gqhq_Add", entry("1000", "GQ0001", 2, "1.2")), 0);  // changed once shown
    QCOMPARE(host->call(Maker, "Gqhq_Add", entry("1000", "GQ0002", 1, "2.1")), 0);  // co-written by the checker
    QCOMPARE(host->call(Checker, "Gqhq_Edit", entry("1000", "GQ0002", 1, "2.2")), 0);
    // The maker writes last, so the row still reaches the window. It is refused only when it is
    // sent, because the checker also had a hand in the pending change.
    QCOMPARE(host->call(Maker, "Gqhq_Edit", entry("1000", "GQ0002", 1, "2.3")), 0);
    QCOMPARE(host->call(Maker, "Gqhq_Add", entry("2001", "GQ0003", 1, "3.1")), 0);  // the right goes once shown
    QCOMPARE(host->call(Maker, "Gqhq_Add", entry("1000", "GQ0002", 2, "2.5")), 0);  // verified already: left out
    QCOMPARE(host->call(Checker, "Gqhq_Verify", keyParams("1000", "GQ0002", 2)), 0);
    QCOMPARE(host->call(Checker, "Gqhq_Add", entry("1000", "GQ0002", 3, "2.6")), 0); // his own: left out

    // The items as the checker's desk hands them: a dialog unit and keys.
    const auto unit = ReviewUnitOf<TGqhqSetFrm>();
    QList<TReviewItem> items;
    for (const Variant &key : {quoteKey(1000, "GQ0001", 1), quoteKey(1000, "GQ0001", 2), quoteKey(1000, "GQ0002", 1),
                               quoteKey(2001, "GQ0003", 1), quoteKey(1000, "GQ0002", 2), quoteKey(1000, "GQ0002", 3)})
        items << TReviewItem{unit, key, 1, QString(), QString()};

    QStringList captions;
    QString count;
    QVERIFY(withWindow([&] { return RunBulkReview(TReviewAction::Verify, items); }, [&](TBulkReviewForm *w) {
        for (int i = 0; i < w->Rows->topLevelItemCount(); ++i)
            captions << w->Rows->topLevelItem(i)->text(0);
        count = w->LabelCount->text();
        // What changes between the window and 确定.
        host->call(Maker, "Gqhq_Edit", entry("1000", "GQ0001", 2, "1.25"));
        // The edit above and this loss of the right both happen after the rows were read. The plan
        // cannot have foreseen them, so the refusals must come from the store during the batch.
        setGrant(Checker, 2001, 3);
        return int(mrOk);
    }));
    // GQ0001 appears twice because its two quotes differ only in their date, which is not part of
    // the caption.
    QCOMPARE(captions, (QStringList{"GQ0001 星河医疗科技股权", "GQ0001 星河医疗科技股权", "GQ0002 恒远新能源材料股权",
                                    "GQ0003 云岭农业发展股权"}));
    QCOMPARE(count, QStringLiteral("所选6条，其中2条不能由您复核，共4条"));

    const QStringList summary = MsgBoxSeam::last().text.split(QStringLiteral("\r\n"));
    // One heading line plus three refusals makes four.
    QCOMPARE(summary.size(), 4);
    QCOMPARE(summary.at(0), QStringLiteral("共4条，成功1条"));
    // Repeats the call alone to learn the store's wording, then looks for that wording behind the
    // caption in the summary. This works only after the batch and only while the same ground for
    // refusal still holds; a repeat that succeeded would fail the check on the result.
    const auto refusedWith = [&](const QString &caption, const QString &method, const QString &params) {
        QString words;
        QVERIFY(host->call(Checker, method, params, &words) < 0);
        QVERIFY2(summary.contains(caption + QStringLiteral("：") + words), qPrintable(summary.join('\n') + "\nwanted " + words));
    };
    // The store's words for each, as it gives them for the same call now
    // (the stale row's own stamp is the one the window read).
    refusedWith(QStringLiteral("GQ0002 恒远新能源材料股权"), QStringLiteral("Gqhq_Verify"), keyParams("1000", "GQ0002", 1));
    refusedWith(QStringLiteral("GQ0003 云岭农业发展股权"), QStringLiteral("Gqhq_Verify"), keyParams("2001", "GQ0003", 1));
    // The stale row cannot be replayed through refusedWith, since keyParams carries no stamp to be
    // out of date. It was the second item and the first to be refused, so it stands directly below
    // the heading.
    QVERIFY2(summary.at(1).startsWith(QStringLiteral("GQ0001 星河医疗科技股权：")) && summary.at(1).endsWith(QStringLiteral("已被其他用户处理，请刷新后重试")),
             qPrintable(summary.at(1)));

    // The one allowed row went through: nothing of it is pending now.
    QString words;
    // A second verify must now fail for want of anything pending, which shows that the batch's own
    // verify took effect. Only the end of the message is compared.
    QVERIFY(host->call(Checker, "Gqhq_Verify", keyParams("1000", "GQ0001", 1), &words) < 0);
    QVERIFY2(words.endsWith(QStringLiteral("没有待复核的修改")), qPrintable(words));
}

void tst_BulkReview::verifyIsOfferedWhenAnySelectedRowAllowsIt()
{
    Boxes boxes;
    QCOMPARE(host->call(Checker, "Gqhq_Add", entry("1000", "GQ0001", 0, "1.5")), 0);
    QCOMPARE(host->call(Maker, "Gqhq_Add", entry("1000", "GQ0002", 0, "1.25")), 0);
    Session checker(Checker);
    QVERIFY(checker.locate(QStringLiteral("GQ0001")) >= 0);
    QCOMPARE(checker.enabled(checker.frame->acVerify), false);   // his own
    checker.frame->DBGridEh1->selectAll();
    // GQ0001, which the checker entered himself, is still the current row, as the next check
    // confirms. The action is therefore enabled by the other selected row and not by the current
    // one.
    QCOMPARE(checker.enabled(checker.frame->acVerify), true);
    QCOMPARE(checker.frame->GetCurrentKey().at(2).toString(), QStringLiteral("GQ0001"));

    QString count;
    QVERIFY(withWindow([&] { return checker.frame->acVerify->Execute(); }, [&](TBulkReviewForm *w) {
        count = w->LabelCount->text();
        return int(mrOk);
    }));
    // Two rows selected less one left out gives one. The bulk window still opens for that single
    // row, because the selection held two.
    QCOMPARE(count, QStringLiteral("所选2条，其中1条不能由您复核，共1条"));
    QCOMPARE(MsgBoxSeam::last().text, QStringLiteral("共1条，成功1条"));
    // The row left out keeps its pending state; the batch does not touch it.
    QCOMPARE(checker.state(QStringLiteral("GQ0001")), 1);
    QCOMPARE(checker.state(QStringLiteral("GQ0002")), 0);
}

// The instruments compare by row order; one dialog reads the records, the
// last changing less than the first, one between them not pending (or no
// record at all).
void tst_BulkReview::aReusedDialogGivesEachRecordItsOwnChanges_data()
{
    QTest::addColumn<bool>("debt");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("second");
    // This record is placed between the other two. Number 3 is an equity with nothing pending, and
    // 999 matches no debt; either way it must count as one left out.
    QTest::addColumn<int>("leftOut");
    QTest::addColumn<QStringList>("lines");
    // The first record changes name and issuer, the second only the issuer. Had the dialog kept
    // anything from the first, the second would show an extra name line. The caption of a renamed
    // record uses the new name.
    QTest::newRow("equities") << false << 1 << 2 << 3
                              << QStringList{"GQ0001 星河医疗股权|修改|Gqjbxx_Verify", "  股权市场名称|星河医疗科技股权|星河医疗股权",
                                             "  发行方|星河医疗科技有限公司|星河医疗有限公司", "GQ0002 恒远新能源材料股权|修改|Gqjbxx_Verify",
                                             "  发行方|恒远新能源材料股份有限公司|恒远新能源有限公司"};
    QTest::newRow("debts, a number no record has") << true << 4 << 5 << 999
                                                   << QStringList{"ZQ0001 星河医疗股权|修改|Zqjbxx_Verify",
                                                                  "  债权市场名称|滨江城投应收账款债权|星河医疗股权",
                                                                  "  发行方|滨江城市建设投资有限公司|星河医疗有限公司",
                                                                  "ZQ0002 远景置业委托贷款债权|修改|Zqjbxx_Verify",
                                                                  "  发行方|远景置业集团有限公司|恒远新能源有限公司"};
}
void tst_BulkReview::aReusedDialogGivesEachRecordItsOwnChanges()
{
    QFETCH(bool, debt);
    QFETCH(int, first);
    QFETCH(int, second);
    QFETCH(int, leftOut);
    QFETCH(QStringList, lines);
    Boxes boxes;
    SetCurrentUserID(Maker);
    SetCurrentAccountBook(QStringLiteral("1000"));
    // Makes a pending change through the real dialog, as a user would. An empty name leaves the
    // name box alone, which is how the second record comes to change only its issuer.
    const auto edit = [debt](int number, const QString &name, const QString &issuer) {
        const auto open = [&] {
            return debt ? ZqjbxxSet::OpenRecord(1, Variant(number), 2) : GqjbxxSet::OpenRecord(1, Variant(number), 2);
        };
        QVERIFY(DialogDriver::run<TInstrumentSet>(open, DialogDriver::confirm<TInstrumentSet>([&](TInstrumentSet *d) {
                                                      if (!name.isEmpty())
                                                          d->edtGqmc->setText(name);
                                                      d->edtFxf->setText(issuer);
                                                  })));
    };
    edit(first, QStringLiteral("星河医疗股权"), QStringLiteral("星河医疗有限公司"));
    edit(second, QString(), QStringLiteral("恒远新能源有限公司"));

    // The edits were the maker's, so the reading is done as the checker, who may verify them.
    SetCurrentUserID(Checker);
    const auto unit = debt ? ReviewUnitOf<TZqjbxxSet>() : ReviewUnitOf<TGqjbxxSet>();
    // PlanReview only reads the records and builds the rows; no window is opened and nothing is
    // sent. The rows keep the order of the items, with the left-out one missing.
    const TReviewPlan plan = PlanReview(TReviewAction::Verify, {TReviewItem{unit, Variant(first), 1, QString(), QString()},
                                                                TReviewItem{unit, Variant(leftOut), 1, QString(), QString()},
                                                                TReviewItem{unit, Variant(second), 1, QString(), QString()}});
    QCOMPARE(plan.LeftOut, 1);
    QStringList shown;
    for (const TReviewRow &row : plan.Rows) {
        shown << row.Caption + QLatin1Char('|') + row.Kind + QLatin1Char('|') + row.Method;
        for (const TChangedField &f : row.Fields)
            shown << QStringLiteral("  ") + f.Caption + QLatin1Char('|') + f.Old + QLatin1Char('|') + f.New;
    }
    QCOMPARE(shown.join(QLatin1Char('\n')), lines.join(QLatin1Char('\n')));
    // The request carries the stamp read with the record, which lets the store refuse a row that
    // somebody has changed since.
    QVERIFY(plan.Rows.at(0).Params.contains(QStringLiteral(" xgxh=\"")));
    // Nothing was asked or said while the records were read.
    QVERIFY2(MsgBoxSeam::shown().isEmpty(), qPrintable(MsgBoxSeam::last().text));
}

// A trade's item box shows the contract's code (its value is the item's
// number); a quote's instrument box shows the name (its value the code).
void tst_BulkReview::aTradeIsNamedByItsContract()
{
    Boxes boxes;
    // The add answers the trade's number.
    const int number = host->call(Maker, "Gqmm_Add",
                                  QStringLiteral("<Parma ztbh=\"1000\" rq=\"20191227\" zqnm=\"9\" gqdm=\"GQ0001\" hydm=\"HT0002\""
                                                 " jg=\"2.5\" sl=\"100\" je=\"250\" fy=\"0\" tzlx=\"2\" Jsbz=\"CNY\" mmfx=\"1\" Verify=\"1\"/>"));
    // Unlike a quote's add, which answers 0, this one answers the new trade's number. That number
    // alone is the key of the review item.
    QVERIFY(number > 0);
    SetCurrentUserID(Checker);
    const TReviewPlan plan =
        PlanReview(TReviewAction::Verify, {TReviewItem{ReviewUnitOf<TGqmmSet>(true), Variant(number), 1, QString(), QString()}});
    QCOMPARE(plan.Rows.size(), 1);
    // The caption must come from HT0002, the contract in the request, and not from GQ0001, the
    // instrument in the same request.
    QCOMPARE(plan.Rows.at(0).Caption, QStringLiteral("HT0002 星河医疗B轮增资协议"));
    QCOMPARE(plan.Rows.at(0).Kind, QStringLiteral("新增"));
    QCOMPARE(plan.Rows.at(0).Method, QStringLiteral("Gqmm_Verify"));
}

void tst_BulkReview::oneSelectedRowSendsWhatItAlwaysSent_data()
{
    QTest::addColumn<int>("user");
    QTest::addColumn<bool>("verify");
    // Each command needs the user entitled to it: the checker verifies the maker's change, and the
    // maker undoes his own.
    QTest::newRow("verify") << int(Checker) << true;
    QTest::newRow("undo") << int(Maker) << false;
}

// The frame's command on one selected row against the single-record path
// it always took (the dialog in verify mode, the frame's undo), on two
// records alike; the calls compared with the second record's code and the
// stamps written alike.
void tst_BulkReview::oneSelectedRowSendsWhatItAlwaysSent()
{
    QFETCH(int, user);
    QFETCH(bool, verify);
    // The usual store is closed first, since this test opens another that records its calls.
    host.reset();
    RecordingStoreHost recording;
    QVERIFY(recording.open());
    StoreHost &store = recording.store;
    // Both quotes get the same history: added at 1.5, verified, then edited to 2.75 and left
    // pending. Any difference between the recorded calls can then come only from the path taken.
    for (const QString &code : {QStringLiteral("GQ0001"), QStringLiteral("GQ0002")}) {
        QCOMPARE(store.call(Maker, "Gqhq_Add", entry("1000", code, 0, "1.5")), 0);
        QCOMPARE(store.call(Checker, "Gqhq_Verify", keyParams("1000", code, 0)), 0);
        QCOMPARE(store.call(Maker, "Gqhq_Edit", entry("1000", code, 0, "2.75")), 0);
    }
    Boxes boxes;
    Session session(user);
    // Runs a command on one quote and appends to calls what it sent, in a form that can be
    // compared. The check on SelectedCount makes sure that the frame takes its path for a single
    // row.
    const auto callsOf = [&](const QString &code, const std::function<bool()> &command, QStringList &calls) {
        QVERIFY(session.locate(code) >= 0);
        QCOMPARE(session.frame->SelectedCount(), 1);
        // The recorder also holds the calls made during setup and by earlier commands, so only
        // those from this position on belong to the command.
        const qsizetype from = recording.recorder.calls.size();
        if (verify)
            QVERIFY(DialogDriver::run<TGqhqSetFrm>(command, DialogDriver::confirm<TGqhqSetFrm>(nullptr)));
        else
            QVERIFY(DialogDriver::run<TGqhqSetFrm>(command, [](TGqhqSetFrm *) { return int(mrCancel); }));
        // Each kept call becomes one line of method and parameters. GQ0002 is rewritten as GQ0001
        // and any stamp of 40 hex digits as #, because these differ between two records that are
        // otherwise alike. The replacing works on a copy, leaving the recording as it was.
        for (qsizetype i = from; i < recording.recorder.calls.size(); ++i) {
            const auto &[method, params] = recording.recorder.calls.at(i);
            // The reloads' lists (and the pending count a checker's list asks) aside.
            if (!method.endsWith(QLatin1String("_list"), Qt::CaseInsensitive)
                && !method.endsWith(QLatin1String("PendingList")))
                calls << method + QLatin1Char(' ')
                             + QString(params).replace(QStringLiteral("GQ0002"), QStringLiteral("GQ0001"))
                                   .replace(QRegularExpression(QStringLiteral(" xgxh=\"[0-9a-f]{40}\"")), QStringLiteral(" xgxh=\"#\""));
        }
    };
    QStringList byFrame, alone;
    callsOf(QStringLiteral("GQ0001"), [&] { return (verify ? session.frame->acVerify : session.frame->acUndo)->Execute(); }, byFrame);
    const Variant key = quoteKey(1000, QStringLiteral("GQ0002"), 0);
    // The direct path: the record opened by its key in the dialog, or the frame's undo called with
    // the key, without going through the action.
    callsOf(QStringLiteral("GQ0002"), [&] { return verify ? GqhqSet::OpenRecord(1, key, 3) : session.frame->UndoRecord(key); }, alone);
    // Two empty lists would compare equal, so this check keeps the next one meaningful.
    QVERIFY(!byFrame.isEmpty());
    QCOMPARE(byFrame, alone);
    QCOMPARE(byFrame.last().section(QLatin1Char(' '), 0, 0), verify ? QStringLiteral("Gqhq_Verify") : QStringLiteral("Gqhq_Undo"));
    // Both commands end at 0: verifying accepts 2.75, while undoing returns to the verified 1.5.
    QCOMPARE(session.state(QStringLiteral("GQ0001")), 0);
    // A single row gets no batch summary.
    QVERIFY(MsgBoxSeam::shown().isEmpty());
}

void tst_BulkReview::makerUndoesTheSelectedRows()
{
    Boxes boxes;
    QCOMPARE(host->call(Maker, "Gqhq_Add", entry("1000", "GQ0001", 0, "1.5")), 0);
    QCOMPARE(host->call(Checker, "Gqhq_Verify", keyParams("1000", "GQ0001", 0)), 0);
    QCOMPARE(host->call(Maker, "Gqhq_Edit", entry("1000", "GQ0001", 0, "2.75")), 0);
    QCOMPARE(host->call(Maker, "Gqhq_Add", entry("1000", "GQ0002", 0, "1.25")), 0);

    Session maker(Maker);
    maker.frame->DBGridEh1->selectAll();
    // 取消 sends nothing.
    withWindow([&] { return maker.frame->acUndo->Execute(); }, [](TBulkReviewForm *) { return int(mrCancel); });
    // A batch that ran would have reported its summary in a box, so an empty record shows that
    // cancelling stopped it. The state below confirms that the change is still pending.
    QVERIFY(MsgBoxSeam::shown().isEmpty());
    QCOMPARE(maker.state(QStringLiteral("GQ0002")), 1);
    // state has moved the list to one row, so the full selection is made again before the second
    // run.
    maker.frame->DBGridEh1->selectAll();
    QStringList rows;
    QString caption;
    QVERIFY(withWindow([&] { return maker.frame->acUndo->Execute(); }, [&](TBulkReviewForm *w) {
        rows = shownRows(w);
        caption = w->windowTitle();
        return int(mrOk);
    }));
    QCOMPARE(caption, QStringLiteral("批量撤销"));
    // Only the record lines are compared here; the pattern drops the indented field lines.
    QCOMPARE(rows.filter(QRegularExpression(QStringLiteral("^\\S"))),
             (QStringList{"GQ0001 星河医疗科技股权|修改", "GQ0002 恒远新能源材料股权|新增"}));
    QCOMPARE(MsgBoxSeam::last().text, QStringLiteral("共2条，成功2条"));
    QCOMPARE(maker.state(QStringLiteral("GQ0001")), 0);
    // Reads the row that the state call just above made current, so it has to come before the next
    // state call. The price is back at the value verified earlier.
    QCOMPARE(maker.frame->DataSet()->FindField(QStringLiteral("EN_HQJG"))->AsFloat(), 1.5);
    // GQ0002 had never been verified, so undoing its add leaves nothing to return to and the row
    // is gone.
    QCOMPARE(maker.state(QStringLiteral("GQ0002")), -1);
}

namespace {

// The window on 待复核 for a user, its rows loaded.
struct DeskSession
{
    std::unique_ptr<TWssgq> window;
    // The user and the book are set before the window is built, so that it loads its rows for
    // them. Choosing the desk's node last brings up the pending frame.
    explicit DeskSession(int user)
    {
        SetCurrentUserID(user);
        SetCurrentAccountBook(QStringLiteral("1000"));
        window = std::make_unique<TWssgq>(WssgqCategories());
        window->InitializeTree();
        window->TreeView1->setCurrentItem(window->DeskNode());
    }
    // The cast gives null if the current node shows another kind of frame, so the desk's node must
    // stay current while this is used.
    TPendingFrame *frame() const { return qobject_cast<TPendingFrame *>(window->CurrentFrame()); }
    // "category prefix:code:kind" of every row, in list order.
    QStringList rows() const
    {
        // Reading moves the list's own cursor and leaves it past the last row. Anything that needs
        // a current row must position it again afterwards.
        QStringList out;
        TADODataSet *ds = frame()->DataSet();
        for (ds->First(); !ds->Eof(); ds->Next())
            out << ds->FindField(QStringLiteral("vc_category"))->AsString() + QLatin1Char(':')
                       + ds->FindField(QStringLiteral("vc_code"))->AsString() + QLatin1Char(':')
                       + ds->FindField(QStringLiteral("vc_kind"))->AsString();
        return out;
    }
    // Stops on the first row of the category and leaves it current, which is what OpenCurrent then
    // acts on. On a miss the cursor ends past the last row.
    bool goTo(const QString &prefix) const
    {
        TADODataSet *ds = frame()->DataSet();
        for (ds->First(); !ds->Eof(); ds->Next())
            if (ds->FindField(QStringLiteral("vc_category"))->AsString() == prefix)
                return true;
        return false;
    }
};

} // namespace

// The checker selects every row of 待复核: quotes, a contract (listed below
// its instrument), the demo's pending equity and automatic debt quote are
// each read by their own categories' dialogs and verified in one batch.
void tst_BulkReview::theDeskVerifiesPendingChangesOfManyCategoriesAtOnce()
{
    Boxes boxes;
    QCOMPARE(host->call(Maker, "Gqhq_Add", entry("1000", "GQ0001", 0, "1.5")), 0);
    QCOMPARE(host->call(Maker, "Gqhq_Add", entry("1000", "GQ0002", 0, "1.25")), 0);
    QCOMPARE(host->call(Maker, "Gqhy_Edit", QStringLiteral("<param bh=\"9\" glbh=\"1\" hymc=\"星河医疗B轮协议\"/>")), 0);

    DeskSession desk(Checker);
    // The demo data brings pending records of its own, so later checks compare with the size of
    // this list and not with a fixed number.
    const QStringList before = desk.rows();
    QVERIFY2(before.contains(QStringLiteral("Gqhq:GQ0001:新增")) && before.contains(QStringLiteral("Gqhy:HT0002:修改"))
                 && before.contains(QStringLiteral("Gqjbxx:GQ0005:新增")) && before.contains(QStringLiteral("Zqhq:ZQ0001:新增")),
             qPrintable(before.join(QLatin1Char(','))));
    desk.frame()->DBGridEh1->selectAll();
    QCOMPARE(desk.frame()->SelectedCount(), int(before.size()));
    // Refreshes the action by hand, so that the next line sees the state for the selection just
    // made.
    desk.frame()->acVerify->Update();
    QVERIFY(desk.frame()->acVerify->isEnabled());
    QStringList shown;
    QString count;
    const bool sent = withWindow([&] { return desk.frame()->VerifySelected(); }, [&](TBulkReviewForm *w) {
        shown = shownRows(w);
        count = w->LabelCount->text();
        return int(mrOk);
    });
    QVERIFY(sent);
    // As many record lines as there were rows in the list means that none was left out, whatever
    // its category.
    QCOMPARE(shown.filter(QRegularExpression(QStringLiteral("^\\S"))).size(), before.size());
    QVERIFY2(shown.contains(QStringLiteral("  合约名称|星河医疗B轮增资协议|星河医疗B轮协议|red")), qPrintable(shown.join(QLatin1Char('\n'))));
    QCOMPARE(count, QStringLiteral("共%1条").arg(before.size()));
    // A single arg call fills both places marked %1, so six rows would give 共6条，成功6条.
    QCOMPARE(MsgBoxSeam::last().text, QStringLiteral("共%1条，成功%1条").arg(before.size()));
    // The list is read anew here, and with every change verified nothing may remain pending.
    QVERIFY(desk.rows().isEmpty());
}

// A contract of 待复核 opens in the contract's own dialog, in verify mode,
// with the view its list below the instrument sends.
void tst_BulkReview::aContractRowOfTheDeskOpensInItsOwnDialog()
{
    Boxes boxes;
    QCOMPARE(host->call(Maker, "Gqhy_Edit", QStringLiteral("<param bh=\"9\" glbh=\"1\" hymc=\"星河医疗B轮协议\"/>")), 0);
    DeskSession desk(Checker);
    QVERIFY(desk.goTo(QStringLiteral("Gqhy")));
    int mode = 0;
    QString name;
    // Answers each dialog with cancel, so nothing is verified, and notes the mode and caption only
    // of a category dialog. If none opened, the name would stay empty and the last check would
    // fail. The handler goes with the end of the scope.
    ModalSeam::ScopedHandler seam([&](QDialog *d) {
        if (auto *dialog = qobject_cast<TCategoryDialog *>(d)) {
            mode = dialog->OpenMode;
            name = dialog->RecordCaption();
        }
        return int(mrCancel);
    });
    desk.frame()->OpenCurrent();
    QCOMPARE(mode, int(TCategoryDialog::omVerify));
    QVERIFY2(name.startsWith(QStringLiteral("HT0002")), qPrintable(name));
}

void tst_BulkReview::theSummaryNamesTheFirstRefusalsAndCountsTheRest_data()
{
    QTest::addColumn<int>("refused");
    QTest::addColumn<int>("lines");
    QTest::addColumn<QString>("last");
    QTest::newRow("a few: each named") << 3 << 4 << QStringLiteral("GQ0003：已被其他用户处理");
    // At the limit there is no counting line yet: one heading and 20 names give 21 lines.
    QTest::newRow("as many as are shown") << 20 << 21 << QStringLiteral("GQ0020：已被其他用户处理");
    // A box of hundreds of lines would reach past the screen.
    QTest::newRow("more: the rest counted") << 25 << 22 << QStringLiteral("另有5条未成功，仍待复核");
}

void tst_BulkReview::theSummaryNamesTheFirstRefusalsAndCountsTheRest()
{
    QFETCH(int, refused);
    QFETCH(int, lines);
    QFETCH(QString, last);
    // The outcome is filled in by hand, so the wording is tested without a store or a window.
    TReviewOutcome outcome;
    outcome.Total = 30;
    outcome.Succeeded = 30 - refused;
    // The number is padded with zeros to four digits, so 3 gives GQ0003 and 20 gives GQ0020,
    // matching the last lines in the data.
    for (int i = 1; i <= refused; ++i)
        outcome.Refused << QStringLiteral("GQ%1：已被其他用户处理").arg(i, 4, 10, QLatin1Char('0'));
    const QStringList shown = outcome.Message().split(QStringLiteral("\r\n"));
    QCOMPARE(shown.first(), QStringLiteral("共30条，成功%1条").arg(30 - refused));
    QCOMPARE(shown.size(), lines);
    QCOMPARE(shown.last(), last);
}

// Supplies main with an application object, which the widgets need. The class is declared in a
// source file, so its generated moc code has to be included below it.
QTEST_MAIN(tst_BulkReview)
#include "tst_bulkreview.moc"
