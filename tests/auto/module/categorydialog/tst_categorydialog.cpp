// The category dialog kit with a small declared dialog of the test's own:
// the control table, the modes, both comparison views, OK per mode, the
// import row contract and the per-run code-list cache.
#include <kit/categorydialog.h>
#include <kit/cellspelling.h>
#include <kit/listrange.h>

#include <controls/combobook.h>
#include <controls/comboboxvalue.h>
#include <controls/currencyedit.h>
#include <controls/datetimepicker.h>
#include <controls/modalseam.h>
#include <controls/qvcontrols.h>
#include <hostintf/dllinterface.h>
#include <hostintf/xmloperator.h>
#include <values/datetime.h>
#include <workbook/workbook.h>

#include <support/dialogdriver.h>
#include <support/msgboxrecording.h>
#include <support/scriptedhost.h>

#include <QTemporaryDir>
#include <QtTest>

#include <support/sheetwriter.h>

namespace {

// "测试信息": a book, a code (the key), a kind from a code list of the book
// and an amount.
class TTestSet : public TCategoryDialog
{
    Q_OBJECT
public:
    // The base class needs its declaration before any member of this class exists, so declOf is
    // static and works from the constructor's arguments alone. The defaults give a dialog that
    // compares by state, has no record number and keeps the kit's own wording for row errors.
    explicit TTestSet(TCompareStyle style = TCompareStyle::ByState, bool verifiedOnly = false, QWidget *parent = nullptr,
                      bool ownRowErrors = false, bool numbered = false)
        : TCategoryDialog(declOf(style, verifiedOnly, ownRowErrors, numbered), parent)
    {
        // In the table below a width of 0 leaves a label at its size hint, while a box takes the
        // width given. The second column becomes the object name, which the focus tests use to
        // tell the controls apart.
        SetClientSize(360, 220);
        //       kind                            name      caption    x    y   width
        Label1 = Place<TLabel>          ("Label1", "账套＊",  20,  60,   0);
        cmbZT  = Place<TqvComboBook>    ("cmbZT",  "",       100,  60, 177);
        Label2 = Place<TLabel>          ("Label2", "代码＊",  20,  90,   0);
        edtDm  = Place<TEdit>           ("edtDm",  "",       100,  90, 177);
        Label3 = Place<TLabel>          ("Label3", "种类",    20, 120,   0);
        cbbZl  = Place<TqvComboBoxValue>("cbbZl",  "",       100, 120, 177);
        Label4 = Place<TLabel>          ("Label4", "金额＊",  20, 150,   0);
        edtJe  = Place<TCurrencyEdit>   ("edtJe",  "",       100, 150, 177);
        // cmbZT is not a field of this class but comes from the base, whose book handling works on
        // it. It has to be assigned before the base can select a book.
        cmbZT->SetMultiSelect(false);
        edtJe->SetDecimalPlaces(2);
    }

    TLabel *Label1, *Label2, *Label3, *Label4;
    TEdit *edtDm;
    TqvComboBoxValue *cbbZl;
    TCurrencyEdit *edtJe;
    // The counters here are raised by the overrides below and read by the tests, which is how a
    // test sees that the kit called an override and how often.
    int bookChanges = 0;
    bool confirms = true;    // ConfirmEntry's answer
    int confirmations = 0;
    int afterSaves = 0;

    // Reloads the kinds for the book now selected. The parameter text must match the one TestHost
    // answers for, letter by letter: book 1000 sends <Param ztbh="1000"/> and gets A and B, while
    // a text without an answer of its own gets the empty list.
    void cmbZTChange(QObject *) override
    {
        ++bookChanges;
        LoadItems(cbbZl, QStringLiteral("Test_GetZl"), FormatParam(QStringLiteral("<Param ztbh=\"%s\"/>"), {cmbZT->GetCodes()}));
    }
    // Reports the first problem only, the code before the amount, so with both missing the user
    // hears about the code. An empty message means the input is good. A null control, as for the
    // amount, leaves the focus where it is. ReadRow uses the same check, so typed and imported
    // records obey the same rules.
    InputProblem CheckInput() const override
    {
        if (edtDm->text().isEmpty())
            return {edtDm, QStringLiteral("代码不能为空")};
        if (edtJe->Value() == 0.0)
            return {nullptr, QStringLiteral("金额不能为0")};
        return {};
    }
    // Ties the fields of the view's recordset to the boxes that show them. The comparison view
    // marks a pair whose values differ between the two versions, and the subclasses below append
    // to this list to add a field. The book is not listed, yet the kit selects it as well.
    QList<TRecordPair> RecordPairs() const override { return {{"vc_dm", edtDm}, {"vc_zl", cbbZl}, {"en_je", edtJe}}; }
    // The controls that identify the record. Edit mode makes them read-only, so that an edit
    // cannot turn into a change of key; add and copy leave them open.
    QList<QWidget *> KeyControls() const override { return {cmbZT, edtDm}; }
    bool ReadRow(QStringList &Errors, const Workbook &Sheet, int Row) override
    {
        // The book comes first, and a failure ends the row here with the error already added. The
        // code and amount boxes then still hold the values of an earlier row, so the caller must
        // not import after a false result.
        if (!ReadRowBook(Errors, Row, Sheet.cells(Row, 1)))
            return false;
        edtDm->setText(Sheet.cells(Row, 2));
        edtJe->SetValue(Sheet.cells(Row, 3).toDouble());
        const InputProblem problem = CheckInput();
        // An empty message makes the row good. Otherwise RowProblem adds the text with the row
        // number to Errors, and its result becomes the result of the row.
        return problem.message.isEmpty() || RowProblem(Errors, Row, problem.message);
    }

protected:
    // The host tells the two styles apart by their parameters: by state the request names an
    // Action, by row order it has none. The tests compare these texts exactly, so spacing and the
    // order of the attributes matter.
    QString ViewParams() const override
    {
        if (Decl().Compare == TCompareStyle::ByState)
            return FormatParam(QStringLiteral("<Param dm=\"%s\" Action=\"%s\" Verify=\"%d\"/>"), {RecordKey, ViewAction(), VerifyFlag});
        return FormatParam(QStringLiteral("<Param dm=\"%s\" Verify=\"%d\"/>"), {RecordKey, VerifyFlag});
    }
    // Serves add, copy and edit alike; only the method called differs. The amount goes out as the
    // box's text, so a value of 3 is sent as je="3" and not as 3.00.
    QString EntryParams() const override
    {
        return FormatParam(QStringLiteral("<Param ztbh=\"%s\" dm=\"%s\" zl=\"%s\" je=\"%s\" Verify=\"%d\"/>"),
                           {cmbZT->GetCodes(), edtDm->text(), cbbZl->GetValue(), edtJe->Text(), VerifyFlag});
    }
    // Sends the key the dialog was opened with, not what the code box holds, so text put into the
    // box cannot redirect a verification.
    QString VerifyParams() const override { return FormatParam(QStringLiteral("<Param dm=\"%s\"/>"), {RecordKey}); }
    // The answer is set from outside through confirms, and the call is counted in either case, so
    // a test can tell a refusal from a question that was never asked.
    bool ConfirmEntry() override
    {
        ++confirmations;
        return confirms;
    }
    void AfterSave() override { ++afterSaves; }

private:
    static TCategoryDialogDecl declOf(TCompareStyle style, bool verifiedOnly, bool ownRowErrors, bool numbered)
    {
        // Fields not set here keep the defaults of TCategoryDialogDecl. That matters for
        // NumberField: only a dialog built as numbered names a field, and only such a dialog hands
        // back the key of a new record.
        TCategoryDialogDecl d;
        if (numbered)
            d.NumberField = QStringLiteral("l_bh");
        d.VerifiedRowWithoutWorkflow = verifiedOnly;
        // The row number goes between the two parts: prefix, 2, infix and the message 代码不能为空 give
        // 读取失败：导入数据中第2行的代码不能为空.
        if (ownRowErrors) {
            d.RowErrorPrefix = QStringLiteral("读取失败：导入数据中第");
            d.RowErrorInfix = QStringLiteral("行的");
        }
        d.BusinessName = QStringLiteral("测试信息");
        d.Compare = style;
        d.ViewMethod = QStringLiteral("Test_View");
        d.AddMethod = QStringLiteral("Test_Add");
        d.EditMethod = QStringLiteral("Test_Edit");
        d.VerifyMethod = QStringLiteral("Test_Verify");
        return d;
    }
};

// The style is fixed in the constructor, because open<D> and the kit's AddRecord<D> and
// OpenRecord<D> choose a dialog by its type and have no argument for a style.
class TTestSetByRowOrder : public TTestSet
{
    Q_OBJECT
public:
    TTestSetByRowOrder() : TTestSet(TCompareStyle::ByRowOrder) {}
};

// By row order, showing only the verified row without the workflow.
class TVerifiedOnlySet : public TTestSet
{
    Q_OBJECT
public:
    TVerifiedOnlySet() : TTestSet(TCompareStyle::ByRowOrder, true) {}
};

// A numbered record (l_bh) with a date that an add starts at the working
// date; it can refuse to open.
class TNumberedSet : public TTestSet
{
    Q_OBJECT
public:
    // Only the last argument differs from TTestSetByRowOrder: it sets NumberField to l_bh. The
    // three before it are the defaults, written out to reach it.
    TNumberedSet() : TTestSet(TCompareStyle::ByRowOrder, false, nullptr, false, true)
    {
        dtpRq = Place<TqvfDateTimePicker>("dtpRq", "", 100, 180, 177);
    }
    TqvfDateTimePicker *dtpRq;
    // Static, because it has to be set before the kit creates the dialog; the test has no instance
    // to set it on. It outlives a test, so whoever sets it must put it back.
    static inline bool refuse = false;

protected:
    QList<TqvfDateTimePicker *> WorkingDateControls() const override { return {dtpRq}; }
    // An add is stopped here and an opening in another mode in PrepareMode, so both overrides are
    // needed to refuse either way of opening. StopOpening is called before the dialog shows.
    void PrepareAdd() override
    {
        if (refuse)
            StopOpening();
    }
    void PrepareMode(int) override { PrepareAdd(); }
};

// A record with a date, which the list's range applies to.
class TDatedSet : public TTestSet
{
    Q_OBJECT
public:
    TDatedSet() { dtpRq = Place<TqvfDateTimePicker>("dtpRq", "", 100, 180, 177); }
    TqvfDateTimePicker *dtpRq;
    // Extends the base list instead of replacing it, so code, kind and amount are still loaded and
    // compared. The field name is what ties the picker to the TSavedDates scope made for D_RQ.
    QList<TRecordPair> RecordPairs() const override { return TTestSet::RecordPairs() << TRecordPair{"d_rq", dtpRq}; }
};

// A market code labelled longer than the host's messages name it, and a
// contract code whose label is spanned by the same words.
class TMarketSet : public TTestSet
{
    Q_OBJECT
public:
    // Both labels begin with 股权 and end their name with 代码, so the host's shorter 股权代码 fits either
    // one. The focus test depends on this, and a change of the captions would change its outcome.
    TMarketSet()
    {
        Place<TLabel>("Label5", "股权市场代码＊", 20, 180, 0);
        edtGqdm = Place<TEdit>("edtGqdm", "", 100, 180, 177);
        Place<TLabel>("Label6", "股权合约代码", 20, 210, 0);
        edtHydm = Place<TEdit>("edtHydm", "", 100, 210, 177);
    }
    TEdit *edtGqdm, *edtHydm;
    // While false, edtHydm is left out of RecordPairs and 股权代码 can mean only edtGqdm. The list is
    // built anew on each call, so a test may still set this while the dialog is open, before
    // pressing OK.
    bool spanTwo = false;
    QList<TRecordPair> RecordPairs() const override
    {
        QList<TRecordPair> pairs = TTestSet::RecordPairs() << TRecordPair{"vc_zqdm", edtGqdm};
        if (spanTwo)
            pairs << TRecordPair{"vc_hydm", edtHydm};
        return pairs;
    }
};

// Each row needs six values in the order of these fields, with the number first. Otherwise the
// recordset is the one of rowsXml.
QString numberedRowsXml(const QVector<QVector<Variant>> &rows)
{
    return ScriptedTransport::recordsetXml({{"l_bh", ftInteger}, {"l_ztbh", ftInteger}, {"vc_dm", ftVarWChar, 20},
                                            {"vc_zl", ftVarWChar, 20}, {"en_je", ftNumeric, 0, 18, 2}, {"l_xgbz", ftInteger}},
                                           rows);
}

QString rowsXml(const QVector<QVector<Variant>> &rows)
{
    return ScriptedTransport::recordsetXml({{"l_ztbh", ftInteger}, {"vc_dm", ftVarWChar, 20}, {"vc_zl", ftVarWChar, 20},
                                            {"en_je", ftNumeric, 0, 18, 2}, {"l_xgbz", ftInteger}},
                                           rows);
}

// Builds a row for rowsXml, always book 1000 and code T01, so two rows differ only in state,
// amount and kind. States used here are 0 for verified and 1, 2 and 3 for a pending add, edit and
// delete. The amount is given as text and goes through fromDecimal, not through a double.
QVector<Variant> row(int xgbz, const char *je, const char *zl = "A")
{
    return {1000, "T01", zl, Variant::fromDecimal(QString::fromLatin1(je)), xgbz};
}

// Books 1000 and 2001; each book's kinds; one verified record.
struct TestHost : ScriptedHost
{
    // Sets up the answers the tests start from; a test that needs others replaces them after
    // construction. A method answered with an empty text counts as a success.
    TestHost()
    {
        // Each item gives the name first and the code second, so {"甲类", "A"} is shown as 甲类 and
        // sent as A.
        const auto kinds = [](const QVector<QVector<Variant>> &items) {
            return ScriptedTransport::recordsetXml({{"vc_name", ftVarWChar, 20}, {"vc_code", ftVarWChar, 20}}, items);
        };
        // The general answer covers a request without a specific one, such as the empty book at
        // the start of an import, which thereby gets a valid empty list and no error.
        transport.answer("Test_GetZl", kinds({}));
        transport.answerFor("Test_GetZl", "<Param ztbh=\"1000\"/>", kinds({{"甲类", "A"}, {"乙类", "B"}}));
        transport.answerFor("Test_GetZl", "<Param ztbh=\"2001\"/>", kinds({{"丙类", "C"}}));
        transport.answer("Test_View", rowsXml({row(0, "1.5")}));
        for (const char *m : {"Test_Add", "Test_Edit", "Test_Verify"})
            transport.answer(QString::fromLatin1(m), QString());
    }
};

using DialogDriver::pressOK;

// Opens record T01 through the kit and lets fill act as the user. The result is the one OpenRecord
// gives: true after OK, false after a cancel or when the dialog never opened. The default type
// lets plain TTestSet tests leave out the template argument.
template <class D = TTestSet>
bool open(int verify, int mode, const DialogDriver::Fill<D> &fill)
{
    return DialogDriver::run<D>([&] { return TCategoryDialog::OpenRecord<D>(verify, Variant("T01"), mode); }, fill);
}

// One digit for each of cmbZT, edtDm, cbbZl and edtJe, in that order, with 1 for read-only: "1100"
// means book and code are fixed and the rest can be edited. A control without the property reads
// as 0.
QString readOnlyPattern(const TTestSet *d)
{
    QString pattern;
    for (QWidget *w : QList<QWidget *>{d->cmbZT, d->edtDm, d->cbbZl, d->edtJe})
        pattern += w->property("ReadOnly").toBool() ? '1' : '0';
    return pattern;
}

// A workbook of rows (book, code, amount, all text) under a title row.
std::unique_ptr<Workbook> sheetOf(const QTemporaryDir &dir, const QList<QStringList> &rows)
{
    // The name is fixed, so a second call with the same folder writes to the same path. The title
    // row put in front makes the first entry of rows sheet row 2, which is where GetStartRow tells
    // an import to begin.
    const QString path = dir.filePath(QStringLiteral("rows.xlsx"));
    // A failed write gives a null pointer, which callers can check with QVERIFY before using the
    // sheet.
    if (!WriteSheet(path, QList<QStringList>{{"账套"}} + rows))
        return nullptr;
    return Workbook::open(path, nullptr);
}

} // namespace

// Qt Test calls a slot ending in _data to fill the table for the slot of the same name, and then
// runs that slot once per table row. The dialogs run in-process against a scripted host, so a test
// can read both what the dialog shows and what it sent.
class tst_CategoryDialog : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test and every data row. A handler left behind by an earlier test would
    // answer the next dialog, and the current book decides which book an add starts with: the
    // tests expect 1000.
    void init()
    {
        ModalSeam::clearHandler();
        SetCurrentAccountBook(QStringLiteral("1000"));
    }

    void controlTablePlacesEachControlWithItsLabelBeside()
    {
        // The host is created before the dialog, so it is also destroyed after it and can still
        // answer while the dialog exists.
        TestHost host;
        TTestSet d;
        // Called by hand because this dialog is not opened through AddRecord or OpenRecord. The
        // book list is only expected after it.
        d.FormCreate(&d);
        QCOMPARE(d.edtDm->geometry(), QRect(100, 90, 177, 21));
        QCOMPARE(d.Label2->text(), QStringLiteral("代码＊"));
        QCOMPARE(d.Label2->geometry().topLeft(), QPoint(20, 90));
        QCOMPARE(d.Label2->width(), d.Label2->sizeHint().width());
        QCOMPARE(d.edtDm->parentWidget(), &d);
        QCOMPARE(d.edtDm->objectName(), QStringLiteral("edtDm"));
        // The book selector has its books and runs the book change.
        QCOMPARE(d.cmbZT->books().count(), 2);
        // The count of 1 shows that FormCreate itself does not run the book change; only this
        // selection does. The kind list then holds C alone, the code of book 2001.
        d.cmbZT->SelectCodes(QStringLiteral("2001"));
        QCOMPARE(d.bookChanges, 1);
        QCOMPARE(d.cbbZl->codes(), QStringList{"C"});
    }

    // An import cell's text as a number or a date: a blank cell gives 0 or
    // the default (or "…不能为空" where the column must be filled); text that
    // is neither, or a number outside the box's range, is the row's problem,
    // never a 0, a default or a clamped value in the record.
    void cellsAreReadAsNumbersAndDates_data()
    {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<bool>("required");
        QTest::addColumn<QString>("number");  // the box's value, or the row's problem
        QTest::addColumn<QString>("date");
        // The 5 in the messages is the row number the test passes to CellNumber and CellDate, and
        // 金额 and 日期 are the titles it passes. No sheet is involved.
        const QString bad = QStringLiteral("读取数据第5行出错：金额格式不正确");
        const QString badDate = QStringLiteral("读取数据第5行出错：日期格式不正确");
        // Each cell is read twice, once as a number and once as a date, so a row holds two
        // independent outcomes. Only the date reading takes the required flag: "  " gives 0 as a
        // number but 日期不能为空 as a date.
        QTest::newRow("blank") << "" << false << "0" << "20191227";
        QTest::newRow("blank, must be filled") << "  " << true << "0" << "读取数据第5行出错：日期不能为空";
        QTest::newRow("decimal") << " 3.65 " << false << "3.65" << badDate;
        QTest::newRow("the maximum") << "1000" << false << "1000" << badDate;
        QTest::newRow("past the maximum") << "1000.01" << false << "读取数据第5行出错：金额不能大于1000" << badDate;
        QTest::newRow("below the minimum") << "-1" << false << "读取数据第5行出错：金额不能小于0" << badDate;
        // The same eight digits are a valid date and a number of about twenty million, so the
        // number reading fails on the maximum of 1000 and not on its format.
        QTest::newRow("eight digits") << "20200131" << true << "读取数据第5行出错：金额不能大于1000" << "20200131";
        QTest::newRow("separated date") << "2020-1-31" << false << bad << "20200131";
        QTest::newRow("no such day") << "20200230" << false << "读取数据第5行出错：金额不能大于1000" << badDate;
        QTest::newRow("percent") << "3.5%" << false << bad << badDate;
        // The separator stands before a group of three, so the cell is read as 1234.5 and fails
        // only on the range. The next rows show groupings that are not accepted as numbers at all.
        QTest::newRow("grouped digits") << "1,234.50" << false << "读取数据第5行出错：金额不能大于1000" << badDate;
        QTest::newRow("grouped thousand") << "1,000" << false << "1000" << badDate;
        QTest::newRow("a group of two") << "2,00" << false << bad << badDate;
        QTest::newRow("a group of four") << "1,2345" << false << bad << badDate;
        QTest::newRow("a separator after the point") << "1.000,5" << false << bad << badDate;
        QTest::newRow("a leading separator") << ",100" << false << bad << badDate;
        QTest::newRow("dotted date") << "31.01.2020" << false << bad << badDate;
        QTest::newRow("a day no picker holds") << "0001-01-01" << false << bad << badDate;
        QTest::newRow("the last day") << "9999-12-31" << false << bad << "99991231";
    }

    void cellsAreReadAsNumbersAndDates()
    {
        QFETCH(QString, cell);
        QFETCH(bool, required);
        QFETCH(QString, number);
        QFETCH(QString, date);
        TestHost host;
        TTestSet d;
        d.FormCreate(&d);
        // Gives the range messages their upper bound of 1000; the expected lower bound is 0.
        d.edtJe->SetMaxValue(1000);
        // Any value but 0 will do: a blank cell must then write 0 into the box, which would go
        // unnoticed had the box started at 0.
        d.edtJe->SetValue(7);
        QStringList errors;
        const bool readNumber = d.CellNumber(errors, 5, cell, QStringLiteral("金额"), d.edtJe);
        // Folds both outcomes into one text: the box's value on success, the error on failure.
        // value(0) gives an empty text if no error was added, so a missing message fails the
        // comparison and does not crash.
        QCOMPARE(readNumber ? QString::number(d.edtJe->Value(), 'g', 12) : errors.value(0), number);
        QCOMPARE(errors.size(), readNumber ? 0 : 1);
        errors.clear();
        TDateTime day = -1;
        // 2019-12-27 is the default a blank cell takes when the column may be empty. With required
        // set, the same blank cell is an error and the default is not used.
        const bool readDate = d.CellDate(errors, 5, cell, QStringLiteral("日期"), day, EncodeDate(2019, 12, 27), required);
        QCOMPARE(readDate ? qvDateToStr(day) : errors.value(0), date);
        QCOMPARE(errors.size(), readDate ? 0 : 1);
    }

    // A figure goes into its box with the digits of its cell, or is the
    // row's problem: never rounded to the box's decimals, never clamped.
    // A choice cell names the caption it spells, or the only one it spells
    // but for full-width against ASCII punctuation; letters and digits are
    // never folded, and a spelling two captions share names neither.
    void aChoiceCellMayUseASCIIPunctuation_data()
    {
        // The index counts from 0 in captions, and -1 means the cell names no caption or more than
        // one.
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<QString>("cell");
        QTest::addColumn<int>("index");
        const QStringList methods{"按实际天数计息（2.29计息）", "按付息频率计息（2.29计息）", "按实际天数计息（2.29不计息）",
                                  "actual/360【French】"};
        QTest::newRow("as written") << methods << "按付息频率计息（2.29计息）" << 1;
        QTest::newRow("ASCII brackets") << methods << "按实际天数计息(2.29计息)" << 0;
        // The opening bracket is full-width and the closing one ASCII, so the match cannot depend
        // on a cell using one kind of punctuation throughout.
        QTest::newRow("one bracket ASCII") << methods << "按实际天数计息（2.29不计息)" << 2;
        QTest::newRow("full-width for ASCII") << QStringList{"A/B", "C"} << "A／B" << 0;
        QTest::newRow("full-width digits are other text") << methods << "按实际天数计息（２.29计息）" << -1;
        QTest::newRow("another caption") << methods << "按月计息(2.29计息)" << -1;
        QTest::newRow("empty") << methods << "" << -1;
        // The cell mixes both brackets and so equals neither caption exactly. Once punctuation is
        // folded it equals both, and the result is -1, not the first match.
        QTest::newRow("two captions spelled alike") << QStringList{"甲（一）", "甲(一)", "乙"} << "甲（一)" << -1;
        // Folding would match both captions here too, but an exact match is preferred, so the
        // answer is 1.
        QTest::newRow("the exact one of two alike") << QStringList{"甲（一）", "甲(一)"} << "甲(一)" << 1;
    }

    void aChoiceCellMayUseASCIIPunctuation()
    {
        QFETCH(QStringList, captions);
        QFETCH(QString, cell);
        QFETCH(int, index);
        QCOMPARE(ChoiceIndex(captions, cell), index);
    }

    void aFigureCellIsTakenAsWrittenOrRefused_data()
    {
        // The number of decimals set on the box decides whether a figure fits; the title appears
        // only in the message.
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("outcome");   // what the box sends, or the row's problem
        QTest::newRow("a share count with a fraction") << 0 << "送股数量" << "200.5" << "读取数据第5行出错：送股数量只能是整数";
        // Zeros after the point carry no value, so 200.00 passes a box without decimals, whereas
        // 200.5 would lose something and is refused.
        QTest::newRow("a whole share count with zeros") << 0 << "送股数量" << "200.00" << "200";
        QTest::newRow("an amount with three decimals") << 2 << "金额" << "1.234" << "读取数据第5行出错：金额最多2位小数";
        QTest::newRow("trailing zeros are no decimals") << 2 << "金额" << "3.6500" << "3.65";
        // Eight digits before and eight after the point must come back unchanged, which also
        // checks that no digit is lost between the cell and the text sent.
        QTest::newRow("sixteen digits") << 8 << "价格" << "12345678.12345678" << "12345678.12345678";
        QTest::newRow("an exponent") << 2 << "金额" << "1.5E3" << "1500";
        // The decimals are counted on the written-out value: 2.5E-5 is 0.000025, six decimals, and
        // fits into eight. The text sent has no exponent.
        QTest::newRow("a small exponent") << 8 << "价格" << "2.5E-5" << "0.000025";
        // With two decimals the limit has sixteen digits before the point. 1E20 has twenty-one, so
        // it is refused and not set to the limit.
        QTest::newRow("past the capacity") << 2 << "金额" << "1E20" << "读取数据第5行出错：金额不能大于9999999999999999.99";
    }
    void aFigureCellIsTakenAsWrittenOrRefused()
    {
        QFETCH(int, decimals);
        QFETCH(QString, title);
        QFETCH(QString, cell);
        QFETCH(QString, outcome);
        TestHost host;
        TTestSet d;
        d.FormCreate(&d);
        d.edtJe->SetDecimalPlaces(decimals);
        // Gives the box a known earlier value, so the test can tell a cell that was refused from
        // one that was partly written.
        d.edtJe->SetValue(7);
        QStringList errors;
        const bool read = d.CellNumber(errors, 5, cell, title, d.edtJe);
        QCOMPARE(read ? d.edtJe->Text() : errors.value(0), outcome);
        // A refused cell leaves the box as it was.
        if (!read)
            QCOMPARE(d.edtJe->Text(), QStringLiteral("7"));
    }

    // A text is taken whole or refused: never cut to what its box holds.
    void aTextCellIsTakenWholeOrRefused()
    {
        TestHost host;
        TTestSet d;
        d.FormCreate(&d);
        // Four characters fit exactly and five do not. The limit counts characters, not bytes, so
        // 代码代码 is four.
        d.edtDm->setMaxLength(4);
        QStringList errors;
        QVERIFY(d.CellText(errors, 5, QStringLiteral("代码代码"), QStringLiteral("代码"), d.edtDm));
        QCOMPARE(d.edtDm->text(), QStringLiteral("代码代码"));
        QVERIFY(!d.CellText(errors, 6, QStringLiteral("代码代码1"), QStringLiteral("代码"), d.edtDm));
        QCOMPARE(errors, QStringList{QStringLiteral("读取数据第6行出错：代码不能超过4个字符")});
        // Still the text of the first cell: the refused one was neither cut to four characters nor
        // written.
        QCOMPARE(d.edtDm->text(), QStringLiteral("代码代码"));
    }

    void modesArePrepared_data()
    {
        // The mode asked for and the DialogMode it leads to are different numbers: add gives 1,
        // edit 2, copy 4, and both view and verify give 3. View and verify therefore differ only
        // in captions, buttons and what OK does.
        QTest::addColumn<int>("mode");          // 0: AddRecord
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("description");
        QTest::addColumn<int>("dialogMode");
        QTest::addColumn<QString>("okText");    // "" = OK hidden
        QTest::addColumn<QString>("cancelText");
        QTest::addColumn<QString>("readOnly");  // cmbZT, edtDm, cbbZl, edtJe
        QTest::addColumn<int>("entryId");

        QTest::newRow("add") << 0 << "测试信息_新建" << "维护测试信息" << 1 << "确定" << "取消" << "0000" << 1;
        QTest::newRow("view: all read-only, OK hidden") << 1 << "测试信息_查看" << "维护测试信息" << 3 << "" << "关闭" << "1111" << 0;
        QTest::newRow("edit: the key fixed") << 2 << "测试信息_编辑" << "维护测试信息" << 2 << "确定" << "取消" << "1100" << 1;
        QTest::newRow("verify: nothing to type") << 3 << "测试信息_复核" << "复核测试信息" << 3 << "复核" << "取消" << "1111" << 0;
        QTest::newRow("copy") << 4 << "测试信息_复制" << "复制测试信息" << 4 << "确定" << "取消" << "0000" << 1;
    }

    void modesArePrepared()
    {
        QFETCH(int, mode);
        QFETCH(QString, caption);
        QFETCH(QString, description);
        QFETCH(int, dialogMode);
        QFETCH(QString, okText);
        QFETCH(QString, cancelText);
        QFETCH(QString, readOnly);
        QFETCH(int, entryId);

        TestHost host;
        MsgBoxSeam::ScopedRecording boxes;
        // The checks sit inside the handler and would be skipped without a trace if the dialog
        // never opened, so the count is verified afterwards.
        int shown = 0;
        // A QCOMPARE that fails in here returns from the lambda only. The test is marked as
        // failed, but the dialog still closes and the code below still runs.
        const DialogDriver::Fill<TTestSet> look = DialogDriver::inspect<TTestSet>([&](TTestSet *d) {
            ++shown;
            QCOMPARE(d->windowTitle(), caption);
            QCOMPARE(d->LabelTitle->text(), caption);
            QCOMPARE(d->LabelDesc->text(), description);
            QCOMPARE(d->DialogMode, dialogMode);
            // A hidden button is reported as an empty text, so one column covers both whether OK
            // is there and what it says.
            QCOMPARE(d->BBtnOK->isVisible() ? d->BBtnOK->text() : QString(), okText);
            QCOMPARE(d->BBtnCancel->text(), cancelText);
            QCOMPARE(readOnlyPattern(d), readOnly);
            QCOMPARE(d->cmbZT->EntryID(), entryId);
            QCOMPARE(d->VerifyFlag, 1);
            // The book is selected and its code list loaded.
            QCOMPARE(d->cmbZT->GetCodes(), QStringLiteral("1000"));
            QCOMPARE(d->cbbZl->codes(), (QStringList{"A", "B"}));
            // An add has no record to load; in the other modes the boxes must show T01 and the 1.5
            // of TestHost's view answer.
            if (mode != 0) {
                QCOMPARE(d->edtDm->text(), QStringLiteral("T01"));
                QCOMPARE(d->edtJe->Value(), 1.5);
            }
        });
        if (mode == 0)
            DialogDriver::run<TTestSet>([] { return TCategoryDialog::AddRecord<TTestSet>(1); }, look);
        else
            open(1, mode, look);
        QCOMPARE(shown, 1);
        QVERIFY(MsgBoxSeam::shown().isEmpty());
        // The request says View when the dialog only shows the record, in view and verify mode,
        // and Edit for both edit and copy. An add never asks for a record.
        if (mode != 0)
            QCOMPARE(host.transport.lastParams("Test_View"),
                     QStringLiteral("<Param dm=\"T01\" Action=\"%1\" Verify=\"1\"/>").arg(dialogMode == 3 ? "View" : "Edit"));
    }

    void verifyCaptionNamesTheStateOnlyByState_data()
    {
        QTest::addColumn<bool>("byState");
        QTest::addColumn<int>("verify");
        // The state is named only if three things hold: the style is by state, verify is 1 and the
        // row is pending. Each row that expects the plain 复核 breaks one of them at least.
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("caption");

        QTest::newRow("by state, pending add") << true << 1 << 1 << "测试信息_新增复核";
        QTest::newRow("by state, pending edit") << true << 1 << 2 << "测试信息_修改复核";
        QTest::newRow("by state, pending delete") << true << 1 << 3 << "测试信息_删除复核";
        QTest::newRow("by state, verified") << true << 1 << 0 << "测试信息_复核";
        QTest::newRow("by state, workflow off") << true << 0 << 1 << "测试信息_复核";
        QTest::newRow("by row order, pending add") << false << 1 << 1 << "测试信息_复核";
        QTest::newRow("by row order, pending delete") << false << 1 << 3 << "测试信息_复核";
    }

    void verifyCaptionNamesTheStateOnlyByState()
    {
        QFETCH(bool, byState);
        QFETCH(int, verify);
        QFETCH(int, state);
        QFETCH(QString, caption);

        TestHost host;
        MsgBoxSeam::ScopedRecording boxes;
        // Replaces the verified row TestHost answers by default with one in the state under test.
        host.transport.answer("Test_View", rowsXml({row(state, "1.5")}));
        QString shown;
        // Written for TTestSet, it serves both dialogs, because TTestSetByRowOrder derives from
        // it. Only the wrapper needs the exact type.
        const auto look = [&](TTestSet *d) { shown = d->windowTitle(); };
        if (byState)
            open<TTestSet>(verify, 3, DialogDriver::inspect<TTestSet>(look));
        else
            open<TTestSetByRowOrder>(verify, 3, DialogDriver::inspect<TTestSetByRowOrder>(look));
        QCOMPARE(shown, caption);
    }

    // A pending edit against its verified version: which row is loaded,
    // whether the panel shows, what is marked, and what the radio buttons
    // load.
    void comparisonView_data()
    {
        QTest::addColumn<bool>("byState");
        QTest::addColumn<int>("verify");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("panel");
        // The amount tells which row is loaded: 1.5 is the verified version and 2 the pending one.
        QTest::addColumn<double>("loaded");
        QTest::addColumn<QString>("afterOriginal");   // amounts after RadioButton1, then RadioButton2

        // ByState: the host answers the verified row first; the pending one is shown.
        QTest::newRow("by state, verify") << true << 1 << 3 << true << 2.0 << "1.5 2";
        QTest::newRow("by state, edit") << true << 1 << 2 << true << 2.0 << "1.5 2";
        QTest::newRow("by state, copy") << true << 1 << 4 << true << 2.0 << "1.5 2";
        // With the workflow off the first row of the answer is loaded, which by state is the
        // verified one. The pending row is never shown, so both radio buttons give 1.5.
        QTest::newRow("by state, workflow off: no filter, no panel") << true << 0 << 3 << false << 1.5 << "1.5 1.5";
        // ByRowOrder: the record first, then its verified version.
        QTest::newRow("by row order, verify") << false << 1 << 3 << true << 2.0 << "1.5 2";
        QTest::newRow("by row order, view") << false << 1 << 1 << true << 2.0 << "1.5 2";
        // An edit by row order works on the record itself, the first row, so nothing is marked and
        // both buttons leave 2 in the box.
        QTest::newRow("by row order, edit: no panel") << false << 1 << 2 << false << 2.0 << "2 2";
        QTest::newRow("by row order, workflow off: no panel") << false << 0 << 3 << false << 2.0 << "2 2";
    }

    void comparisonView()
    {
        QFETCH(bool, byState);
        QFETCH(int, verify);
        QFETCH(int, mode);
        QFETCH(bool, panel);
        QFETCH(double, loaded);
        QFETCH(QString, afterOriginal);

        TestHost host;
        MsgBoxSeam::ScopedRecording boxes;
        // The two rows differ in amount and kind but share the code. This is what lets the test
        // expect marks on two fields and none on the third.
        host.transport.answer("Test_View", byState ? rowsXml({row(0, "1.5"), row(2, "2", "B")})
                                                   : rowsXml({row(2, "2", "B"), row(0, "1.5")}));
        // Gathers what the dialog showed, for comparison after it has closed, when the controls
        // may no longer exist.
        struct Seen { bool panel = false; double loaded = 0; int amountColor = 0; int amountLabel = 0; int codeColor = 0;
                      int kindColor = 0; QString switched; } seen;
        const auto look = [&](TTestSet *d) {
            seen.panel = d->VerifyPanel->isVisible();
            seen.loaded = d->edtJe->Value();
            seen.amountColor = d->edtJe->FontColor();
            seen.amountLabel = d->Label4->FontColor();
            seen.codeColor = d->edtDm->FontColor();
            seen.kindColor = d->cbbZl->FontColor();
            // The colours are read before this click, so they are those of the dialog as it
            // opened. The order of the clicks gives the order of the two amounts in switched.
            d->RadioButton1->click();
            seen.switched = QString::number(d->edtJe->Value());
            d->RadioButton2->click();
            seen.switched += QLatin1Char(' ') + QString::number(d->edtJe->Value());
            // Marks stay on both versions.
            if (seen.panel)
                QCOMPARE(d->edtJe->FontColor(), 255);
        };
        if (byState)
            open<TTestSet>(verify, mode, DialogDriver::inspect<TTestSet>(look));
        else
            open<TTestSetByRowOrder>(verify, mode, DialogDriver::inspect<TTestSetByRowOrder>(look));
        QCOMPARE(seen.panel, panel);
        QCOMPARE(seen.loaded, loaded);
        // 255 is the font colour of a marked field. Comparing the result with panel checks both
        // directions: marked if the panel shows, unmarked if it does not.
        QCOMPARE(seen.amountColor == 255, panel);
        QCOMPARE(seen.amountLabel == 255, panel);
        QCOMPARE(seen.kindColor == 255, panel);
        // T01 is the same in both versions, so the code is not marked even while the panel shows.
        QVERIFY(seen.codeColor != 255);
        QCOMPARE(seen.switched, afterOriginal);
    }

    void viewAnswers_data()
    {
        // The styles differ on an answer that is not a recordset: by state the dialog does not
        // open, by row order it opens with defaults. A host failure stops both, and a recordset
        // without rows by state still opens.
        QTest::addColumn<bool>("byState");
        QTest::addColumn<QString>("answer");   // "fail" or the answer's text
        QTest::addColumn<bool>("shown");

        // A record that cannot be read is never shown as a dialog of defaults.
        QTest::newRow("by state, failure: the host's words") << true << "fail" << false;
        QTest::newRow("by state, not a recordset: not shown") << true << "not a recordset" << false;
        QTest::newRow("by state, no rows: defaults") << true << rowsXml({}) << true;
        QTest::newRow("by row order, failure: the host's words") << false << "fail" << false;
        QTest::newRow("by row order, not a recordset: defaults") << false << "not a recordset" << true;
    }

    void viewAnswers()
    {
        QFETCH(bool, byState);
        QFETCH(QString, answer);
        QFETCH(bool, shown);

        TestHost host;
        MsgBoxSeam::ScopedRecording boxes;
        // "fail" is a token of this test, not an answer: it makes the host return -1 with a
        // message.
        if (answer == QLatin1String("fail"))
            host.transport.fail("Test_View", -1, QStringLiteral("读取失败"));
        else
            host.transport.answer("Test_View", answer);
        int seen = 0;
        double amount = -1;
        const auto look = [&](TTestSet *d) { ++seen; amount = d->edtJe->Value(); };
        // The handlers return mrOk without pressing the button, so nothing is checked or sent. The
        // result is then true exactly if the dialog was shown.
        const bool result = byState ? open<TTestSet>(1, 2, [&](TTestSet *d) { look(d); return int(mrOk); })
                                    : open<TTestSetByRowOrder>(1, 2, [&](TTestSetByRowOrder *d) { look(d); return int(mrOk); });
        QCOMPARE(seen, shown ? 1 : 0);
        QCOMPARE(result, shown);
        // The amount starts at -1, so 0 proves that the handler read a box holding its default.
        if (shown)
            QCOMPARE(amount, 0.0);
        if (answer == QLatin1String("fail")) {
            QCOMPARE(MsgBoxSeam::shown().size(), 1);
            QCOMPARE(MsgBoxSeam::last().text, QStringLiteral("读取失败"));
            QCOMPARE(MsgBoxSeam::last().flags, 48);
        } else {
            // Only a host failure brings up a message box; an unreadable answer by state stops the
            // opening without one.
            QVERIFY(MsgBoxSeam::shown().isEmpty());
        }
    }

    // An entry confirmation runs in add and copy mode only, after the
    // input check, and a refusal keeps the dialog open with nothing sent.
    void anEntryConfirmationCanKeepTheDialogOpen()
    {
        // Each pass has its own host, so the call count of the first pass does not add to that of
        // the second.
        for (const bool confirms : {true, false}) {
            TestHost host;
            MsgBoxSeam::ScopedRecording boxes;
            int asked = 0;
            int result = -1;
            const auto fill = DialogDriver::confirm<TTestSet>(
                [&](TTestSet *d) {
                    d->confirms = confirms;
                    d->edtDm->setText(QStringLiteral("T01"));
                    d->edtJe->SetValue(3);
                    d->BBtnOK->click();
                    asked = d->confirmations;
                },
                &result);
            DialogDriver::run<TTestSet>([] { return TCategoryDialog::AddRecord<TTestSet>(1); }, fill);
            // The question is asked once whatever the answer. With a yes the record is sent and
            // the dialog ends with mrOk; with a no nothing is sent and the result stays mrNone,
            // which means the dialog is still open.
            QCOMPARE(asked, 1);
            QCOMPARE(host.transport.callCount("Test_Add"), confirms ? 1 : 0);
            QCOMPARE(result, confirms ? int(mrOk) : int(mrNone));
        }
        TestHost host;
        // Starts at -1, so the 0 expected below also proves that the handler ran and that the edit
        // did not ask.
        int asked = -1;
        open(1, 2, DialogDriver::confirm<TTestSet>([&](TTestSet *d) {
                 d->edtJe->SetValue(4);
                 d->BBtnOK->click();
                 asked = d->confirmations;
             }));
        QCOMPARE(asked, 0);
    }

    // Without the workflow only the verified row is loaded; a record with
    // none loads nothing.
    void withoutTheWorkflowOnlyTheVerifiedRowIsShown_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<double>("amount");
        // The pending row stands first, so a dialog that simply took the first row would show 9.
        // It must pass over it to the row with state 0.
        QTest::newRow("pending edit") << rowsXml({row(2, "9"), row(0, "1.5")}) << 1.5;
        // A record that was only added and not yet verified has no row to show, so the amount
        // stays at 0.
        QTest::newRow("pending add only") << rowsXml({row(1, "9")}) << 0.0;
    }

    void withoutTheWorkflowOnlyTheVerifiedRowIsShown()
    {
        QFETCH(QString, answer);
        QFETCH(double, amount);
        TestHost host;
        host.transport.answer("Test_View", answer);
        double shown = -1;
        open<TVerifiedOnlySet>(2, 1, DialogDriver::inspect<TVerifiedOnlySet>([&](TVerifiedOnlySet *d) { shown = d->edtJe->Value(); }));
        QCOMPARE(shown, amount);
    }

    void okSendsByModeAndReportsFailures_data()
    {
        QTest::addColumn<int>("mode");          // 0: AddRecord
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("params");
        QTest::addColumn<QString>("caption");   // of the failure
        QTest::addColumn<int>("flags");
        QTest::addColumn<bool>("saves");        // AfterSave follows success

        // Add, copy and edit send the same text built by EntryParams, with the 3 typed below and
        // the book selected by the dialog.
        const QString entry = QStringLiteral("<Param ztbh=\"1000\" dm=\"T01\" zl=\"A\" je=\"3\" Verify=\"1\"/>");
        QTest::newRow("add") << 0 << "Test_Add" << entry << "" << 48 << true;
        QTest::newRow("copy adds") << 4 << "Test_Add" << entry << "" << 48 << true;
        // A refused edit is reported under the dialog's own caption and with flags 16, unlike add
        // and copy, which use no caption and 48.
        QTest::newRow("edit") << 2 << "Test_Edit" << entry << "测试信息_编辑" << 16 << true;
        QTest::newRow("verify sends the key") << 3 << "Test_Verify" << "<Param dm=\"T01\"/>" << "复核失败" << 48 << false;
    }

    void okSendsByModeAndReportsFailures()
    {
        QFETCH(int, mode);
        QFETCH(QString, method);
        QFETCH(QString, params);
        QFETCH(QString, caption);
        QFETCH(int, flags);
        QFETCH(bool, saves);

        // Runs each mode once accepted and once refused, with a host of its own each time. The
        // parameters must be the same in both passes, since the refusal comes only after they are
        // sent.
        for (const bool fails : {false, true}) {
            TestHost host;
            MsgBoxSeam::ScopedRecording boxes;
            if (fails)
                host.transport.fail(method, -1, QStringLiteral("主机拒绝"));
            int result = -1;
            int afterSaves = -1;
            // Fills the same values in verify mode as well, where they must have no effect: the
            // parameters expected there hold only the key.
            const DialogDriver::Fill<TTestSet> fill = [&](TTestSet *d) {
                d->edtDm->setText(QStringLiteral("T01"));
                d->cbbZl->SetValue(QStringLiteral("A"));
                d->edtJe->SetValue(3);
                result = DialogDriver::pressOK(d);
                afterSaves = d->afterSaves;
                // mrNone means that OK left the dialog open. A handler has to return a result that
                // closes it, so it answers with a cancel, which makes the opening return false.
                return result == mrNone ? int(mrCancel) : result;
            };
            const bool ok = mode == 0 ? DialogDriver::run<TTestSet>([] { return TCategoryDialog::AddRecord<TTestSet>(1); }, fill)
                                      : open(1, mode, fill);
            QCOMPARE(host.transport.lastParams(method), params);
            QCOMPARE(ok, !fails);
            QCOMPARE(result, fails ? int(mrNone) : int(mrOk));
            QCOMPARE(afterSaves, saves && !fails ? 1 : 0);
            QCOMPARE(MsgBoxSeam::shown().size(), fails ? 1 : 0);
            if (fails) {
                QCOMPARE(MsgBoxSeam::last().text, QStringLiteral("主机拒绝"));
                QCOMPARE(MsgBoxSeam::last().caption, caption);
                QCOMPARE(MsgBoxSeam::last().flags, flags);
            }
        }
    }

    // The date of a record saved goes to the list's scope: after OK in add,
    // copy and edit mode and for each row an import added; a verify, a
    // refused save and a refused row give none.
    void aSavedRecordsDateGoesToTheListsScope_data()
    {
        // dates is how many dates the scope must have collected: 1 for a record saved, 0
        // otherwise.
        QTest::addColumn<int>("mode");   // 0: AddRecord, -1: an import row
        QTest::addColumn<bool>("fails");
        QTest::addColumn<int>("dates");
        QTest::newRow("add") << 0 << false << 1;
        QTest::newRow("refused add") << 0 << true << 0;
        QTest::newRow("copy") << 4 << false << 1;
        QTest::newRow("edit") << 2 << false << 1;
        QTest::newRow("verify") << 3 << false << 0;
        QTest::newRow("import row") << -1 << false << 1;
        QTest::newRow("refused import row") << -1 << true << 0;
    }

    void aSavedRecordsDateGoesToTheListsScope()
    {
        QFETCH(int, mode);
        QFETCH(bool, fails);
        QFETCH(int, dates);
        TestHost host;
        MsgBoxSeam::ScopedRecording boxes;
        for (const char *m : {"Test_Add", "Test_Edit", "Test_Verify"})
            if (fails)
                host.transport.fail(QString::fromLatin1(m), -1, QStringLiteral("主机拒绝"));
        // Has to exist before the record is saved, as it collects the dates while it is in scope.
        // The name is in capitals although the record pair says d_rq, so the match does not depend
        // on case.
        TSavedDates saved(QStringLiteral("D_RQ"));
        const auto fill = [](TDatedSet *d) {
            d->edtDm->setText(QStringLiteral("T01"));
            d->edtJe->SetValue(3);
            d->dtpRq->SetDate(EncodeDate(2024, 2, 10));
        };
        // An import row is added without opening the dialog: the boxes are filled directly and
        // ImportRow is called without ReadRow. The sheet is there because ImportRow takes one as
        // an argument.
        if (mode == -1) {
            TDatedSet d;
            d.FormCreate(&d);
            d.SetImportMode(1);
            fill(&d);
            QStringList errors;
            QTemporaryDir dir;
            const auto sheet = sheetOf(dir, {{"1000"}});
            QCOMPARE(d.ImportRow(errors, *sheet, 2), !fails);
        } else {
            const DialogDriver::Fill<TDatedSet> press = [&](TDatedSet *d) {
                // A verification leaves the boxes as loaded; the other modes get the code, the
                // amount and the date the test looks for.
                if (d->DialogMode != TCategoryDialog::dmViewOrVerify)
                    fill(d);
                const int result = DialogDriver::pressOK(d);
                return result == mrNone ? int(mrCancel) : result;
            };
            if (mode == 0)
                DialogDriver::run<TDatedSet>([] { return TCategoryDialog::AddRecord<TDatedSet>(1); }, press);
            else
                open<TDatedSet>(1, mode, press);
        }
        QCOMPARE(saved.Dates().size(), dates);
        if (dates)
            QCOMPARE(saved.Dates().first(), QDate(2024, 2, 10));
    }

    // A host error on OK puts the focus on the control whose label names
    // the field it begins with; one that names none leaves the focus.
    void aHostErrorFocusesTheFieldItNames_data()
    {
        // Focus starts on cbbZl in every case, so cbbZl as the expected name means that the focus
        // did not move.
        QTest::addColumn<int>("mode");       // 0: AddRecord, 2: edit
        QTest::addColumn<bool>("spanTwo");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("focused");
        QTest::newRow("add, the caption itself") << 0 << false << "代码T01在该账套中已存在" << "edtDm";
        QTest::newRow("edit, another caption") << 2 << false << "金额不能大于100" << "edtJe";
        // The message begins with the whole caption of Label5 without its mark, so that control is
        // chosen and not edtDm, whose shorter caption 代码 is also part of the text.
        QTest::newRow("the longer caption wins") << 0 << false << "股权市场代码GQ01不存在" << "edtGqdm";
        // No label reads 股权代码, but 股权市场代码＊ holds its two halves with 市场 between them, and it is
        // the only listed one that does.
        QTest::newRow("words the label spans") << 0 << false << "股权代码GQ0001在该账套中已存在" << "edtGqdm";
        // With edtHydm listed as well, 股权合约代码 spans the same words. Two candidates count as none,
        // so the focus stays.
        QTest::newRow("words two labels span") << 0 << true << "股权代码GQ0001在该账套中已存在" << "cbbZl";
        QTest::newRow("no field named") << 0 << false << "数据库连接已断开" << "cbbZl";
    }

    void aHostErrorFocusesTheFieldItNames()
    {
        QFETCH(int, mode);
        QFETCH(bool, spanTwo);
        QFETCH(QString, error);
        QFETCH(QString, focused);
        TestHost host;
        MsgBoxSeam::ScopedRecording boxes;
        host.transport.fail(mode == 0 ? QStringLiteral("Test_Add") : QStringLiteral("Test_Edit"), -1, error);
        QString focus;
        const auto fill = DialogDriver::inspect<TMarketSet>([&](TMarketSet *d) {
            // Set before OK is pressed, because the field is looked for among the record pairs
            // only after the host has refused.
            d->spanTwo = spanTwo;
            d->activateWindow();
            d->edtDm->setText(QStringLiteral("T01"));
            d->edtJe->SetValue(3);
            d->cbbZl->setFocus();
            QCOMPARE(pressOK(d), int(mrNone));
            // focusWidget names the child that has the dialog's focus, even if the test's window
            // never becomes the active one. The null check covers a dialog in which no child has
            // it.
            focus = d->focusWidget() ? d->focusWidget()->objectName() : QString();
        });
        if (mode == 0)
            DialogDriver::run<TMarketSet>([] { return TCategoryDialog::AddRecord<TMarketSet>(1); }, fill);
        else
            open<TMarketSet>(1, mode, fill);
        QCOMPARE(MsgBoxSeam::last().text, error);
        QCOMPARE(focus, focused);
    }

    void inputCheckStopsOkUntitledWithTheFocusOnItsControl_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focused");   // "" = the focus stays
        // The amount is 0 in both rows, so this one has two problems and also shows that the code
        // is reported first.
        QTest::newRow("no code") << "" << "代码不能为空" << "edtDm";
        QTest::newRow("no amount, no control to focus") << "T01" << "金额不能为0" << "";
    }

    void inputCheckStopsOkUntitledWithTheFocusOnItsControl()
    {
        QFETCH(QString, code);
        QFETCH(QString, message);
        QFETCH(QString, focused);

        TestHost host;
        MsgBoxSeam::ScopedRecording boxes;
        QString focus;
        DialogDriver::run<TTestSet>([] { return TCategoryDialog::AddRecord<TTestSet>(1); },
                                    DialogDriver::inspect<TTestSet>([&](TTestSet *d) {
                                        d->activateWindow();
                                        d->edtDm->setText(code);
                                        d->cbbZl->setFocus();
                                        QCOMPARE(pressOK(d), int(mrNone));
                                        focus = d->focusWidget() ? d->focusWidget()->objectName() : QString();
                                    }));
        // The check runs before anything is sent, so a failed one must leave the host without a
        // call.
        QCOMPARE(host.transport.callCount("Test_Add"), 0);
        QCOMPARE(MsgBoxSeam::last().text, message);
        QCOMPARE(MsgBoxSeam::last().caption, QString());
        QCOMPARE(MsgBoxSeam::last().flags, 48);
        QCOMPARE(focus, focused.isEmpty() ? QStringLiteral("cbbZl") : focused);
    }

    void importRowsAddAndReportWithTheirPrefixes()
    {
        TestHost host;
        MsgBoxSeam::ScopedRecording boxes;
        // Refuses one particular record only. The text must be exactly what EntryParams makes of
        // the third data row: no kind, because ReadRow reads none, and je="4".
        host.transport.failFor("Test_Add", "<Param ztbh=\"1000\" dm=\"T03\" zl=\"\" je=\"4\" Verify=\"1\"/>", -1,
                               QStringLiteral("重复"));
        TTestSet d;
        d.FormCreate(&d);
        // Works through the interface an import uses, so the test covers the calls an import makes
        // in their order: SetImportMode first, then ReadRow and ImportRow for each row.
        IImportTarget *target = &d;
        target->SetImportMode(1);
        // Import mode makes the dialog behave like an add. It also runs the book change once,
        // before any row has been read.
        QCOMPARE(d.DialogMode, 1);
        QCOMPARE(d.VerifyFlag, 1);
        QCOMPARE(d.cmbZT->EntryID(), 1);
        QCOMPARE(d.bookChanges, 1);
        QVERIFY(d.Importing());
        QCOMPARE(target->GetStartRow(), 2);
        QCOMPARE(target->GetCaption(), QStringLiteral("测试信息"));

        QTemporaryDir dir;
        // Five rows with one outcome each, in sheet rows 2 to 6: accepted, no code, refused by the
        // host, unknown book and no book.
        const auto sheet = sheetOf(dir, {{"1000", "T01", "2"}, {"1000", "", "2"}, {"1000", "T03", "4"},
                                         {"9999", "T05", "1"}, {"", "T06", "1"}});
        QVERIFY(sheet);
        QStringList errors;
        QList<bool> outcomes;
        // ImportRow runs only if ReadRow succeeded, which is the contract between the two. A
        // failed row does not end the loop, so the later rows still get their turn.
        for (int r = 2; r <= sheet->usedRangeRowCount(); ++r)
            outcomes << (target->ReadRow(errors, *sheet, r) && target->ImportRow(errors, *sheet, r));
        QCOMPARE(outcomes, (QList<bool>{true, false, false, false, false}));
        QCOMPARE(errors, (QStringList{"读取数据第3行出错：代码不能为空", "导入第4行数据失败：重复",
                                      "读取数据第5行出错：账套代码9999不存在或没有权限",
                                      "读取数据第6行出错：账套不能为空"}));
        // Only T01 and T03 reached the host; the other three rows were turned down while being
        // read.
        QCOMPARE(host.transport.callCount("Test_Add"), 2);
    }

    // A declaration may word its row errors its own way.
    void rowErrorsTakeTheDeclarationsWording()
    {
        TestHost host;
        MsgBoxSeam::ScopedRecording boxes;
        // The fourth argument switches on the wording of declOf; the others are the defaults.
        TTestSet d(TCompareStyle::ByState, false, nullptr, true);
        d.FormCreate(&d);
        IImportTarget *target = &d;
        target->SetImportMode(1);
        QTemporaryDir dir;
        const auto sheet = sheetOf(dir, {{"1000", "", "2"}});
        QVERIFY(sheet);
        QStringList errors;
        QVERIFY(!target->ReadRow(errors, *sheet, 2));
        QCOMPARE(errors, QStringList{"读取失败：导入数据中第2行的代码不能为空"});
    }

    // During an import each book's code list is read once; outside one
    // every book change asks the host again.
    void aNumberedRecordKeepsTheNumberOfItsFirstRow()
    {
        TestHost host;
        // A pending edit: the changed row first, then the verified one.
        host.transport.answer("Test_View", numberedRowsXml({{7, 1000, "T01", "A", Variant::fromDecimal("2"), 2},
                                                            {3, 1000, "T01", "A", Variant::fromDecimal("1.5"), 0}}));
        int number = -1;
        // RadioButton1 loads the verified row, whose number is 3. RecordNo must still be 7 from
        // the first row, or a save after looking at the original would go to another record.
        open<TNumberedSet>(1, TCategoryDialog::omVerify, DialogDriver::inspect<TNumberedSet>([&](TNumberedSet *d) {
            d->RadioButton1->click();
            number = d->RecordNo;
        }));
        QCOMPARE(number, 7);
    }

    // An add or a copy gives the list the key of the record made: a
    // numbered category's number as the add answered it; an edit, a refused
    // add or a category without a number gives none.
    void anAddOrACopyGivesTheKeyOfTheRecordMade_data()
    {
        QTest::addColumn<bool>("numbered");
        QTest::addColumn<int>("mode");   // 0: AddRecordAt
        QTest::addColumn<QString>("answer");
        // A null key stands for no key given. It is expected for an edit, a refused add, a dialog
        // without NumberField and an answer of 0.
        QTest::addColumn<Variant>("key");
        QTest::newRow("numbered add") << true << 0 << "12" << Variant(12);
        QTest::newRow("numbered copy") << true << int(TCategoryDialog::omCopy) << "13" << Variant(13);
        QTest::newRow("numbered edit") << true << int(TCategoryDialog::omEdit) << "7" << Variant::null();
        QTest::newRow("an answer that is no number") << true << 0 << "0" << Variant::null();
        // The empty answer is a token of this test and makes the host refuse the add.
        QTest::newRow("refused add") << true << 0 << "" << Variant::null();
        QTest::newRow("without a number") << false << 0 << "0" << Variant::null();
    }

    void anAddOrACopyGivesTheKeyOfTheRecordMade()
    {
        QFETCH(bool, numbered);
        QFETCH(int, mode);
        QFETCH(QString, answer);
        QFETCH(Variant, key);
        TestHost host;
        MsgBoxSeam::ScopedRecording boxes;
        // Gives copy and edit a record to open. Its number is 7, so a copy must give back the 13
        // of its own add and not the number it was copied from.
        host.transport.answer("Test_View", numberedRowsXml({{7, 1000, "T01", "A", Variant::fromDecimal("2"), 0}}));
        if (answer.isEmpty())
            host.transport.fail("Test_Add", -1, QStringLiteral("主机拒绝"));
        else
            host.transport.answer("Test_Add", answer);
        host.transport.answer("Test_Edit", answer);
        const auto fill = [](TTestSet *d) {
            d->edtDm->setText(QStringLiteral("T01"));
            d->cbbZl->SetValue(QStringLiteral("A"));
            d->edtJe->SetValue(3);
            const int result = DialogDriver::pressOK(d);
            return result == mrNone ? int(mrCancel) : result;
        };
        // Starts as a value that is not null, so a null at the end proves that the call cleared
        // it.
        Variant made = Variant(-1);
        // The argument only carries the dialog type into the lambda, through decltype. It is a
        // null pointer and must not be dereferenced.
        const auto run = [&](auto *typed) {
            using D = std::remove_pointer_t<decltype(typed)>;
            return DialogDriver::run<D>(
                [&] {
                    return mode == 0 ? TCategoryDialog::AddRecordAt<D>(1, made)
                                     : TCategoryDialog::OpenRecordAt<D>(1, Variant("T01"), mode, made);
                },
                DialogDriver::Fill<D>([&](D *d) { return fill(d); }));
        };
        const bool saved = numbered ? run(static_cast<TNumberedSet *>(nullptr)) : run(static_cast<TTestSet *>(nullptr));
        // The key and the save are separate results: an answer of 0 gives no key, yet the record
        // counts as saved.
        QCOMPARE(saved, !answer.isEmpty());
        QCOMPARE(made.isNull(), key.isNull());
        if (!key.isNull())
            QCOMPARE(made.toInt(), key.toInt());
    }

    void anAddStartsAtTheWorkingDateAndAnOpeningCanBeStopped()
    {
        TestHost host;
        MsgBoxSeam::ScopedRecording boxes;
        TDateTime date = 0;
        // The result is false because the inspecting handler does not confirm the dialog; the
        // point is the date it reads on the way.
        QVERIFY(!DialogDriver::run<TNumberedSet>([] { return TCategoryDialog::AddRecord<TNumberedSet>(1); },
                                                 DialogDriver::inspect<TNumberedSet>([&](TNumberedSet *d) {
                                                     date = d->dtpRq->GetDate();
                                                 })));
        QCOMPARE(qvDateToStr(date), QStringLiteral("20191227"));

        TNumberedSet::refuse = true;
        // Puts the static flag back on the way out, also when a QCOMPARE below fails and returns
        // early. Otherwise no later TNumberedSet would open.
        const struct Reset { ~Reset() { TNumberedSet::refuse = false; } } reset;
        int shown = 0;
        const DialogDriver::Fill<TNumberedSet> count = [&](TNumberedSet *) { ++shown; return int(mrOk); };
        QCOMPARE(DialogDriver::run<TNumberedSet>([] { return TCategoryDialog::AddRecord<TNumberedSet>(1); }, count), false);
        // The copy covers PrepareMode, as the add before it covers PrepareAdd.
        QCOMPARE(open<TNumberedSet>(1, TCategoryDialog::omCopy, count), false);
        QCOMPARE(shown, 0);
        // The refusal takes effect before the record is asked for, so a stopped copy costs no call
        // to the host.
        QCOMPARE(host.transport.callCount("Test_View"), 0);
    }

    void recordChangedComparesWithTheRecordAsShown_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("typed");     // the amount typed; empty: nothing typed
        QTest::addColumn<bool>("changed");
        QTest::newRow("edit, nothing typed") << int(TCategoryDialog::omEdit) << QString() << false;
        QTest::newRow("edit, the amount changed") << int(TCategoryDialog::omEdit) << "2.5" << true;
        // The comparison is by value: typing 1.5 over a loaded 1.5 is no change, even though the
        // box was written to.
        QTest::newRow("edit, the amount typed as it was") << int(TCategoryDialog::omEdit) << "1.5" << false;
        // An add has no record to compare with and counts as changed even if nothing was typed.
        QTest::newRow("add") << 0 << QString() << true;
    }

    void recordChangedComparesWithTheRecordAsShown()
    {
        QFETCH(int, mode);
        QFETCH(QString, typed);
        QFETCH(bool, changed);
        TestHost host;
        MsgBoxSeam::ScopedRecording boxes;
        // Starts as the opposite of what is expected, so a handler that never ran fails the test.
        bool answer = !changed;
        const DialogDriver::Fill<TTestSet> look = DialogDriver::inspect<TTestSet>([&](TTestSet *d) {
            if (!typed.isEmpty())
                d->edtJe->SetValue(typed.toDouble());
            answer = d->RecordChanged();
        });
        if (mode == 0)
            DialogDriver::run<TTestSet>([] { return TCategoryDialog::AddRecord<TTestSet>(1); }, look);
        else
            open(1, mode, look);
        QCOMPARE(answer, changed);
    }

    void codeListsAreReadOncePerBookDuringAnImport()
    {
        TestHost host;
        MsgBoxSeam::ScopedRecording boxes;
        {
            TTestSet d;
            d.FormCreate(&d);
            d.SetImportMode(0);
            QTemporaryDir dir;
            // The book goes from 1000 to 2001 and back. The second row repeats a book, which must
            // not cause a change, and the last one returns to a book already read, which must not
            // cause a call.
            const auto sheet = sheetOf(dir, {{"1000", "T01", "1"}, {"1000", "T02", "1"}, {"2001", "T03", "1"}, {"1000", "T04", "1"}});
            QVERIFY(sheet);
            QStringList errors;
            for (int r = 2; r <= sheet->usedRangeRowCount(); ++r)
                QVERIFY(d.ReadRow(errors, *sheet, r));
            // "" at import mode, then 1000 and 2001 once each; row 3 repeats no change.
            QCOMPARE(d.bookChanges, 4);
            // One call each for the empty book, 1000 and 2001. The fourth book change is served
            // from the list kept for 1000.
            QCOMPARE(host.transport.callCount("Test_GetZl"), 3);
            // The list put back from memory is the book's, with no selection.
            QCOMPARE(d.cbbZl->codes(), (QStringList{"A", "B"}));
            // No selection may come back with the list, or a row would take over the kind of an
            // earlier one.
            QCOMPARE(d.cbbZl->currentIndex(), -1);
        }
        // The call count starts again from zero for the dialog below, which is not importing.
        host.transport.clear();
        TTestSet d;
        d.FormCreate(&d);
        d.SelectBook(QStringLiteral("1000"));
        d.SelectBook(QStringLiteral("1000"));
        // SelectBook runs the book change even if the book is already selected, and without an
        // import nothing is kept, so both selections reach the host.
        QCOMPARE(d.bookChanges, 2);   // also when the selection did not change
        QCOMPARE(host.transport.callCount("Test_GetZl"), 2);
    }
};

QTEST_MAIN(tst_CategoryDialog)
#include "tst_categorydialog.moc"
