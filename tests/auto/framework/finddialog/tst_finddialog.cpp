/*
 * Drives the find dialog of a list frame and checks where a search leaves the dataset. A shared
 * fixture loads five in-memory rows through the frame's OnRefresh, so a test changes `rows` and
 * calls RefreshList to alter the data. Tests then take one of two paths: `open` goes through
 * ShowFindDialog with a modal handler acting in place of the user, while others fill a
 * TqvFindDialog themselves and pass it to FindNext. Either way the outcome of a search is read
 * back from RecNo, which counts from 1. The text and column of the last search are held by the
 * frame, not by the dialog, which is why they survive from one dialog to the next.
 */
#include <controls/comboboxvalue.h>
#include <controls/modalseam.h>
#include <framework/Base_ListFrame.h>
#include <framework/qvFindDialog.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Columns: 0 state (status captions), 1 code, 2 name, 3 price "#,##0.00",
// 4 a hidden remark, 5 the selection column.
struct Fixture
{
    TBaseListFrame frame;
    TADODataSet dataSet;
    // Read again at each refresh, so a change here reaches the grid only after RefreshList.
    QVector<QVector<Variant>> rows = {
        {0, "GQ01", "甲公司", 1234.5, "secret", 0},
        {1, "GQ02", "乙公司", 10.0, "", 0},
        {0, "GQ03", "Alpha", 20.0, "", 1},
        {2, "GQ04", "alpha", 30.0, "", 0},
        {0, "GQ05", "丙公司", 40.25, "", 0},
    };

    Fixture()
    {
        frame.dsData->SetDataSet(&dataSet);
        // FindColumn with true creates the column. The order of these calls fixes the column
        // indexes 0 to 5, and the dialog uses those indexes as its range codes.
        auto add = [this](const char *field, const char *title) {
            TColumnEh *c = frame.FindColumn(field, true);
            c->SetTitle(QString::fromUtf8(title));
            return c;
        };
        TColumnEh *state = add("L_XGBZ", "状态");
        // Keys and captions pair by position: 1 shows 新增, 2 shows 修改. State 0 has no entry.
        state->SetKeyList({"1", "2", "3"});
        state->SetPickList({"新增", "修改", "删除"});
        add("VC_ZQDM", "代码");
        add("VC_ZQJC", "名称");
        add("EN_JG", "价格")->SetDisplayFormat("#,##0.00");
        add("VC_BZ", "备注")->SetVisible(false);
        add("_Select", "选择")->SetCheckbox(true);
        frame.OnRefresh = [this](TADODataSet *&ds) {
            RecordsetPtr rs = Recordset::create(
                {FieldDef{"L_XGBZ", ftInteger}, FieldDef{"VC_ZQDM", ftVarWChar, 20}, FieldDef{"VC_ZQJC", ftVarWChar, 50},
                 FieldDef{"EN_JG", ftDouble}, FieldDef{"VC_BZ", ftVarWChar, 50}, FieldDef{"_Select", ftInteger}});
            for (const auto &r : rows)
                rs->appendRow(r);
            ds->SetRecordset(rs);
        };
        // The fixture is handed over loaded, with the first row current; the searches below that
        // set no start of their own count on that.
        frame.RefreshList();
    }

    // Opens the find dialog through the modal seam; `drive` acts on it.
    void open(const std::function<void(TqvFindDialog *)> &drive)
    {
        // The handler stands in for the modal loop. Its result is mrCancel whatever `drive` did,
        // so nothing a test observes depends on how the dialog was closed.
        ModalSeam::ScopedHandler handler([&](QDialog *d) {
            auto *dialog = qobject_cast<TqvFindDialog *>(d);
            if (dialog)
                drive(dialog);
            return int(mrCancel);
        });
        frame.ShowFindDialog();
        // Exactly one dialog must have come up. A failing QCOMPARE returns from this helper only,
        // and the calling test runs on.
        QCOMPARE(handler.calls(), 1);
    }
};

QStringList items(const TqvFindDialog *dialog)
{
    // Joins code and caption as "1=代码", so one list comparison checks the offered columns, their
    // codes and their order.
    QStringList out;
    const QStringList captions = dialog->cbbRange->captions();
    const QStringList codes = dialog->cbbRange->codes();
    for (int i = 0; i < captions.size(); ++i)
        out << codes.at(i) + "=" + captions.at(i);
    return out;
}

} // namespace

class TestFindDialog : public QObject
{
    Q_OBJECT

private slots:
    void dialogIsBuiltAsDescribed()
    {
        TqvFindDialog dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("查找"));
        QCOMPARE(dialog.lblFindText->text(), QStringLiteral("查找内容"));
        QCOMPARE(dialog.lblRange->text(), QStringLiteral("查找范围"));
        QCOMPARE(dialog.edtFindText->maxLength(), 255);
        QCOMPARE(dialog.cbbRange->maxVisibleItems(), 24);
        QCOMPARE(dialog.cbbRange->Style(), csDropDownList);
        QCOMPARE(dialog.btnFind->text(), QStringLiteral("查找"));
        QVERIFY(dialog.btnFind->isDefault());
        QCOMPARE(dialog.btnCancel->text(), QStringLiteral("取消"));
        // Dialog units: the box 4 px above its label, the buttons side by side below the list.
        QCOMPARE(dialog.edtFindText->y(), dialog.lblFindText->y() - 4);
        // QRect::bottom() is top + height - 1, hence the + 1: a box at y 10 with height 20 has
        // bottom 29 and ends at 30, so the list starts at 42.
        QCOMPARE(dialog.cbbRange->y(), dialog.edtFindText->geometry().bottom() + 1 + 12);
        QCOMPARE(dialog.lblRange->y(), dialog.edtFindText->geometry().bottom() + 1 + 16);
        QCOMPARE(dialog.btnFind->y(), dialog.cbbRange->geometry().bottom() + 1 + 15);
        QCOMPARE(dialog.btnCancel->y(), dialog.btnFind->y());
        QVERIFY(dialog.btnCancel->x() > dialog.btnFind->geometry().right());
        QCOMPARE(dialog.height(), dialog.btnFind->geometry().bottom() + 1 + 13);
        QCOMPARE(dialog.edtFindText->x(), dialog.cbbRange->x());
        QCOMPARE(dialog.edtFindText->width(), dialog.cbbRange->width());
    }

    void openingOffersTheVisibleColumns()
    {
        // The codes are grid column indexes, not positions in the list; columns 0, 4 and 5 are the
        // ones left out.
        Fixture f;
        QStringList offered;
        f.open([&](TqvFindDialog *d) { offered = items(d); });
        // Neither the status, the hidden nor the selection column.
        QCOMPARE(offered, (QStringList{"All=<全部>", "1=代码", "2=名称", "3=价格"}));
    }

    void oneSearchableColumnOffersNoAll()
    {
        // Hiding name and price leaves the code column as the sole choice, where "All" would mean
        // the same thing.
        Fixture f;
        f.frame.FindColumn("VC_ZQJC", false)->SetVisible(false);
        f.frame.FindColumn("EN_JG", false)->SetVisible(false);
        QStringList offered;
        f.open([&](TqvFindDialog *d) { offered = items(d); });
        QCOMPARE(offered, (QStringList{"1=代码"}));
    }

    void reopeningRestoresTextAndColumn()
    {
        Fixture f;
        f.open([](TqvFindDialog *d) {
            QCOMPARE(d->GetRange(), QStringLiteral("All"));   // nothing remembered: the first item
            QCOMPARE(d->edtFindText->text(), QString());
            // The blanks around the text are there to show that it is trimmed before it is
            // searched and remembered.
            d->edtFindText->setText("  公司 ");
            d->cbbRange->SetValue("2");
            d->btnFind->click();
        });
        QCOMPARE(f.frame.LastFindText(), QStringLiteral("公司"));
        QCOMPARE(f.frame.LastFindColumn(), QStringLiteral("2"));
        // The search began on row 1, so the next 公司 in the name column is 乙公司 on row 2.
        QCOMPARE(f.dataSet.RecNo(), 2);

        f.open([](TqvFindDialog *d) {
            QCOMPARE(d->GetFindText(), QStringLiteral("公司"));
            QCOMPARE(d->GetRange(), QStringLiteral("2"));
        });

        // The remembered column is no longer offered: first item, text cleared.
        f.frame.FindColumn("VC_ZQJC", false)->SetVisible(false);
        f.open([](TqvFindDialog *d) {
            QCOMPARE(d->GetRange(), QStringLiteral("All"));
            QCOMPARE(d->GetFindText(), QString());
        });
    }

    void findStaysOpenAndMovesOnEachPress()
    {
        // 公司 occurs in the names of rows 1, 2 and 5. From row 1 the presses reach 2, then 5, wrap
        // to 1, and reach 2 again.
        Fixture f;
        QVector<int> positions;
        f.open([&](TqvFindDialog *d) {
            d->edtFindText->setText("公司");
            for (int i = 0; i < 4; ++i) {
                QTest::mouseClick(d->btnFind, Qt::LeftButton);
                positions << f.dataSet.RecNo();
            }
        });
        QCOMPARE(positions, (QVector<int>{2, 5, 1, 2}));
    }

    void findNext_data()
    {
        // `start` and `expected` are record numbers from 1. An expected value equal to `start`
        // means that the search moved nowhere.
        QTest::addColumn<int>("start");
        QTest::addColumn<QString>("range");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("expected");
        QTest::newRow("the next matching row") << 1 << "All" << "公司" << 2;
        QTest::newRow("wraps to the top") << 5 << "All" << "甲" << 1;
        QTest::newRow("the current row is never tested") << 2 << "All" << "乙" << 2;
        QTest::newRow("no match returns to the start") << 3 << "All" << "丁" << 3;
        // Row 3 holds "Alpha" and is passed over; row 4 holds "alpha".
        QTest::newRow("case-sensitive") << 1 << "All" << "alpha" << 4;
        QTest::newRow("only the chosen column") << 1 << "1" << "公司" << 1;
        QTest::newRow("hidden column not searched") << 2 << "All" << "secret" << 2;
        // Row 4 shows 修改 as its status, yet the search does not stop there.
        QTest::newRow("status column not searched") << 1 << "All" << "修改" << 1;
        // From row 2 the search passes 3, 4 and 5 and wraps to row 1, whose value 1234.5 is shown
        // as "1,234.50". Both spellings have to match.
        QTest::newRow("number by its plain text") << 2 << "3" << "1234.5" << 1;
        QTest::newRow("number by its display text") << 2 << "3" << "1,234.50" << 1;
        QTest::newRow("display text of another number") << 1 << "All" << "40.25" << 5;
        QTest::newRow("blank text searches nothing") << 1 << "All" << "   " << 1;
    }
    void findNext()
    {
        QFETCH(int, start);
        QFETCH(QString, range);
        QFETCH(QString, text);
        QFETCH(int, expected);
        Fixture f;
        f.dataSet.SetRecNo(start);
        TqvFindDialog dialog;
        dialog.AddRange("All", "<全部>");
        // Same codes and titles as the frame offers by itself, so FindNext can map a code back to
        // its column.
        for (int i : {1, 2, 3})
            dialog.AddRange(QString::number(i), f.frame.DBGridEh1->Columns()->Items(i)->Title());
        dialog.SetRange(range);
        dialog.SetFindText(text);
        f.frame.FindNext(&dialog);
        QCOMPARE(f.dataSet.RecNo(), expected);
        // The grid's rows count from 0 and RecNo from 1, and both must point at the same record.
        QCOMPARE(f.frame.DBGridEh1->currentIndex().row(), expected - 1);
        // Holds after a miss and after blank text too: a dataset left with its controls disabled
        // would no longer update the grid.
        QVERIFY(!f.dataSet.ControlsDisabled());
        // The search is remembered even when it found nothing; blank text is remembered as empty.
        QCOMPARE(f.frame.LastFindColumn(), range);
        QCOMPARE(f.frame.LastFindText(), text.trimmed());
    }

    // The texts a find tests are kept between finds: they must follow what
    // the grid shows after a reload, a value set in place, a new format, a
    // sort and a filter.
    void findFollowsWhatTheGridShowsNow()
    {
        Fixture f;
        TqvFindDialog dialog;
        dialog.AddRange("All", "<全部>");
        dialog.SetRange("All");
        // Sets the start row before each search, so that the result does not depend on where the
        // previous one ended.
        const auto find = [&](const char *text, int from) {
            f.dataSet.SetRecNo(from);
            dialog.SetFindText(QString::fromUtf8(text));
            f.frame.FindNext(&dialog);
            return f.dataSet.RecNo();
        };
        QCOMPARE(find("1,234.50", 3), 1);

        f.rows[1][2] = "丁公司";
        f.frame.RefreshList();
        QCOMPARE(find("丁", 1), 2);

        f.dataSet.SetRecNo(5);
        // Field 1 is the code. The value goes straight into the recordset, past the dataset, so
        // Resync is needed to bring the two together.
        f.dataSet.Recordset()->setValue(1, Variant("GQ99"));
        f.dataSet.Resync();
        QCOMPARE(find("GQ99", 1), 5);

        // 1234.5 now shows as "1234.500", so the old text misses and the cursor stays on row 3,
        // while 40.25 shows as "40.250".
        f.frame.FindColumn("EN_JG", false)->SetDisplayFormat("0.000");
        QCOMPARE(find("1,234.50", 3), 3);
        QCOMPARE(find("40.250", 1), 5);

        f.dataSet.SetSort("EN_JG DESC"); // rows by price: 1, 5, 4, 3, 2
        QCOMPARE(find("40.250", 1), 2);
        // Prices 30, 20 and 10 remain, still descending, so 丁公司 with price 10 is the third row.
        QVERIFY(f.dataSet.SetFilter("EN_JG < 35"));
        QCOMPARE(find("丁", 1), 3);
    }

    void oneRecordSearchesNothing()
    {
        // The one row does contain 甲; the search must end without moving or looping.
        Fixture f;
        f.rows.resize(1);
        f.frame.RefreshList();
        TqvFindDialog dialog;
        dialog.AddRange("All", "<全部>");
        dialog.SetRange("All");
        dialog.SetFindText("甲");
        f.frame.FindNext(&dialog);
        QCOMPARE(f.dataSet.RecNo(), 1);
    }

    void nothingOpensWithoutRows()
    {
        Fixture f;
        f.rows.clear();
        f.frame.RefreshList();
        // The handler is installed although no dialog is expected: its count of 0 is the proof,
        // and a dialog that did open would not block the run.
        ModalSeam::ScopedHandler handler([](QDialog *) { return int(mrCancel); });
        f.frame.ShowFindDialog();
        QCOMPARE(handler.calls(), 0);
    }
};

QTEST_MAIN(TestFindDialog)
#include "tst_finddialog.moc"
