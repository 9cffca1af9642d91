/*
 * Fills a combo box and plain string lists from scripted host results and checks captions, codes,
 * extra columns and change events. Extra columns are registered before LoadItems, which collects
 * their values alongside the items. They are then read for the selected item, or searched to find
 * an item's index. Loading must keep OnChange quiet and put it back afterwards, whether the load
 * succeeds or fails. The transport is shared by the tests, so init resets it and installs it anew,
 * and message boxes are recorded instead of shown.
 */
#include <controls/comboboxvalue.h>
#include <hostintf/msgbox.h>
#include <hostintf/transportscope.h>
#include <recordset/recordset.h>
#include <support/scriptedtransport.h>

#include <QtTest>

namespace {

// Two rows whose contract codes differ in case, HY0001 and hy0002, for the searches that ignore
// case. Without VC_ZQJC the result lacks a column that the failure test has registered.
QString contractsXml(bool withZqjc = true)
{
    QVector<FieldDef> fields{{QStringLiteral("vc_name")}, {QStringLiteral("vc_code")}, {QStringLiteral("vc_hydm")}};
    if (withZqjc)
        fields.append({QStringLiteral("VC_ZQJC")});
    QVector<QVector<Variant>> rows{
        {QStringLiteral("甲股权"), QStringLiteral("GQ0001"), QStringLiteral("HY0001"), QStringLiteral("甲公司")},
        {QStringLiteral("乙股权"), QStringLiteral("GQ0002"), QStringLiteral("hy0002"), QStringLiteral("乙公司")},
    };
    if (!withZqjc) {
        // The last cell of each row belongs to the dropped field and goes with it, so that rows
        // and fields stay equally long.
        for (auto &row : rows)
            row.removeLast();
    }
    return ScriptedTransport::recordsetXml(fields, rows);
}

} // namespace

class tst_CodeList : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void loadsCaptionsCodesAndExtraColumns();
    void extraValuesAreFoundIgnoringCase_data();
    void extraValuesAreFoundIgnoringCase();
    void loadingDoesNotFireTheChangeHandler();
    void failedLoadReportsAndPutsTheHandlerBack_data();
    void failedLoadReportsAndPutsTheHandlerBack();
    void loadCodeListFillsAnyPairOfLists();

private:
    ScriptedTransport m_transport;
    // Declared after the transport it points to, so it is destroyed first.
    std::unique_ptr<TransportScope> m_scope;
};

void tst_CodeList::init()
{
    // QTest runs the test functions on one object, so replies and recorded calls of the previous
    // test would otherwise still be there.
    m_transport.reset();
    m_scope = std::make_unique<TransportScope>(&m_transport);
    MsgBoxSeam::clearShown();
    MsgBoxSeam::setRecording(true);
}

void tst_CodeList::cleanup()
{
    MsgBoxSeam::setRecording(false);
    m_scope.reset();
}

void tst_CodeList::loadsCaptionsCodesAndExtraColumns()
{
    m_transport.answer(QStringLiteral("Gqhq_GetGqdm"), contractsXml());
    TqvComboBoxValue box;
    box.AddExtraColumn(QStringLiteral("VC_ZQJC"));
    box.AddExtraColumn(QStringLiteral("vc_hydm"));
    // The same column in another case adds no second entry, but the later spelling wins: two
    // columns remain, and the one at index 1 is now called VC_HYDM.
    box.AddExtraColumn(QStringLiteral("VC_HYDM"));
    QCOMPARE(box.ExtraColumns.size(), 2);
    QCOMPARE(box.ExtraColumns.at(1).Name, QStringLiteral("VC_HYDM"));

    QCOMPARE(box.LoadItems(QStringLiteral("Gqhq_GetGqdm"), QStringLiteral("<Param ztbh=\"1000\" />")), true);
    QCOMPARE(m_transport.lastParams(QStringLiteral("Gqhq_GetGqdm")), QStringLiteral("<Param ztbh=\"1000\" />"));
    QCOMPARE(box.captions(), (QStringList{QStringLiteral("甲股权"), QStringLiteral("乙股权")}));
    QCOMPARE(box.codes(), (QStringList{QStringLiteral("GQ0001"), QStringLiteral("GQ0002")}));
    QCOMPARE(box.ExtraColumns.at(0).Values, (QStringList{QStringLiteral("甲公司"), QStringLiteral("乙公司")}));
    // Loading selects nothing, and without a selection an extra value is empty even though the
    // column has been filled.
    QCOMPARE(box.currentIndex(), -1);
    QCOMPARE(box.GetExtraValue(QStringLiteral("VC_ZQJC")), QString());

    box.SetValue(QStringLiteral("GQ0002"));
    QCOMPARE(box.GetExtraValue(QStringLiteral("vc_zqjc")), QStringLiteral("乙公司"));
    // An unknown column gives an empty string and no message, as the check on recorded boxes below
    // confirms.
    QCOMPARE(box.GetExtraValue(QStringLiteral("VC_NOTHERE")), QString());
    QCOMPARE(MsgBoxSeam::shown().size(), 0);
}

void tst_CodeList::extraValuesAreFoundIgnoringCase_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("index");
    QTest::newRow("contract code") << QStringLiteral("vc_hydm") << QStringLiteral("HY0001") << 0;
    // Column and value both differ in case from what was registered and loaded: HY0002 must find
    // hy0002 at index 1.
    QTest::newRow("value in other case") << QStringLiteral("VC_HYDM") << QStringLiteral("HY0002") << 1;
    QTest::newRow("no item matches") << QStringLiteral("vc_hydm") << QStringLiteral("HY0003") << -1;
    // The host does return VC_ZQJC with this value, but the box registered only vc_hydm, so the
    // search finds nothing.
    QTest::newRow("unregistered column") << QStringLiteral("vc_zqjc") << QStringLiteral("甲公司") << -1;
}

void tst_CodeList::extraValuesAreFoundIgnoringCase()
{
    QFETCH(QString, column);
    QFETCH(QString, value);
    QFETCH(int, index);
    m_transport.answer(QStringLiteral("Hydm_Wss_List"), contractsXml());
    TqvComboBoxValue box;
    box.AddExtraColumn(QStringLiteral("vc_hydm"));
    QVERIFY(box.LoadItems(QStringLiteral("Hydm_Wss_List"), QStringLiteral("<param/>")));
    QCOMPARE(box.IndexOfExtraValue(column, value), index);
}

void tst_CodeList::loadingDoesNotFireTheChangeHandler()
{
    m_transport.answer(QStringLiteral("Gqhq_GetGqdm"), contractsXml());
    TqvComboBoxValue box;
    box.AddExtraColumn(QStringLiteral("VC_ZQJC"));
    int changes = 0;
    box.OnChange = [&changes](QObject *) { ++changes; };
    QVERIFY(box.LoadItems(QStringLiteral("Gqhq_GetGqdm"), QString()));
    // Selecting by code does count as a change, which shows that the handler is active again after
    // the load.
    box.SetValue(QStringLiteral("GQ0001"));
    QCOMPARE(changes, 1);

    // Reloading a box with a selection clears it without a change event.
    QVERIFY(box.LoadItems(QStringLiteral("Gqhq_GetGqdm"), QString()));
    QCOMPARE(changes, 1);
    QCOMPARE(box.currentIndex(), -1);
    QCOMPARE(box.count(), 2);
    // The count moves from 1 to 2, so the second load has put the handler back as well.
    box.SetValue(QStringLiteral("GQ0002"));
    QCOMPARE(changes, 2);
}

void tst_CodeList::failedLoadReportsAndPutsTheHandlerBack_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("shown");

    QTest::newRow("host refuses with a message") << -1 << QStringLiteral("没有账套1000的权限")
                                                 << QStringLiteral("没有账套1000的权限");
    // A refusal without text still makes the load fail, but there is nothing to show and no box
    // appears.
    QTest::newRow("host refuses silently") << -1 << QString() << QString();
    // Code 0 marks the case where the host answers properly and the load fails afterwards, because
    // the result lacks a registered column.
    QTest::newRow("registered column missing from the result") << 0 << QString()
                                                               << QStringLiteral("未找到字段『VC_ZQJC』");
}

void tst_CodeList::failedLoadReportsAndPutsTheHandlerBack()
{
    QFETCH(int, code);
    QFETCH(QString, error);
    QFETCH(QString, shown);
    if (code < 0)
        m_transport.fail(QStringLiteral("Gqhq_GetGqdm"), code, error);
    else
        m_transport.answer(QStringLiteral("Gqhq_GetGqdm"), contractsXml(false));

    TqvComboBoxValue box;
    box.AddExtraColumn(QStringLiteral("VC_ZQJC"));
    // The old item is selected before the counter is attached, so only changes made by the load or
    // after it are counted.
    box.AddItemValue(QStringLiteral("旧"), QStringLiteral("OLD"));
    box.SetValue(QStringLiteral("OLD"));
    int changes = 0;
    box.OnChange = [&changes](QObject *) { ++changes; };

    QCOMPARE(box.LoadItems(QStringLiteral("Gqhq_GetGqdm"), QString()), false);
    QCOMPARE(changes, 0);
    // A failed load does not bring the old items back: the box ends up empty, and so do the values
    // of its extra column.
    QCOMPARE(box.count(), 0);
    QCOMPARE(box.ExtraColumns.at(0).Values, QStringList());
    const QList<MsgBoxSeam::Shown> boxes = MsgBoxSeam::shown();
    QCOMPARE(boxes.size(), shown.isEmpty() ? 0 : 1);
    if (!shown.isEmpty()) {
        QCOMPARE(boxes.at(0).text, shown);
        QCOMPARE(boxes.at(0).caption, QString());
        QCOMPARE(boxes.at(0).flags, 48);
    }

    // Selecting a fresh item is the proof that the handler survived the failure; had it stayed
    // detached, the count would still be 0.
    box.AddItemValue(QStringLiteral("新"), QStringLiteral("NEW"));
    box.SetValue(QStringLiteral("NEW"));
    QCOMPARE(changes, 1);
}

void tst_CodeList::loadCodeListFillsAnyPairOfLists()
{
    m_transport.answer(QStringLiteral("Get_ywdm"), contractsXml());
    // The stale entries show that both lists are replaced, not extended. No box object is
    // involved, since LoadCodeList is called on the class.
    QStringList picks{QStringLiteral("stale")};
    QStringList keys{QStringLiteral("stale")};
    QCOMPARE(TqvComboBoxValue::LoadCodeList(QStringLiteral("Get_ywdm"), picks, {}, QStringLiteral("<param/>"), keys), true);
    QCOMPARE(picks, (QStringList{QStringLiteral("甲股权"), QStringLiteral("乙股权")}));
    QCOMPARE(keys, (QStringList{QStringLiteral("GQ0001"), QStringLiteral("GQ0002")}));
}

QTEST_MAIN(tst_CodeList)
#include "tst_codelist.moc"
