// The "sample dialog" page: a quote dialog on the edit-dialog base as the
// business forms lay one out (394 x 260, labels at x 49, boxes at x 137,
// 177 wide), in the maker/checker comparison view: header, read-only key
// fields, the changed price marked red, the verify panel shown. Also the
// wait window with three lines and the import progress line.

#include <controls/combobook.h>
#include <controls/comboboxvalue.h>
#include <controls/currencyedit.h>
#include <controls/datetimepicker.h>
#include <controls/qvcontrols.h>
#include <framework/Base_DlgForm.h>
#include <framework/qvWaitForm.h>

#include <recordset/recordset.h>
#include <values/datetime.h>

#include <QApplication>
#include <QDir>

// Needs a running QApplication, as it builds widgets and pumps events. Returns the dialog image's
// path and the wait window image's path, separated by a newline.
QString renderSampleDialog(const QString &folder)
{
    // The dialog lives on the stack and is the parent of every control created below, so they are
    // all freed when the function returns.
    TBaseDialogForm dlg;
    dlg.SetClientSize(394, 260);
    auto *cmbZT = new TqvComboBook(&dlg);
    cmbZT->books().append({QStringLiteral("1000"), QStringLiteral("远航成长基金"), 1});
    cmbZT->refresh();
    auto *cbbGqdm = new TqvComboBoxValue(&dlg);
    cbbGqdm->AddItemValue(QStringLiteral("股权一号"), QStringLiteral("GQ001"));
    auto *edtGqmc = new TEdit(&dlg);
    auto *dtpHqrq = new TqvfDateTimePicker(&dlg);
    auto *edtHqjg = new TCurrencyEdit(&dlg);
    edtHqjg->SetDecimalPlaces(8);
    edtHqjg->SetDisplayFormat(QStringLiteral(",0.00000000;-,0.00000000"));

    struct Row
    {
        int y;
        const char *caption;
        QWidget *box;
    };
    const Row rows[] = {{64, "账套＊", cmbZT}, {94, "股权市场代码＊", cbbGqdm}, {121, "股权市场名称", edtGqmc},
                        {149, "行情日期", dtpHqrq}, {179, "行情价格＊", edtHqjg}};
    for (const Row &r : rows) {
        // A row's y is the top of its label; the box starts 4 higher to line up with the text. For
        // y 64 the box spans 60 to 81 and the label 64 to 78.
        r.box->setGeometry(137, r.y - 4, 177, 21);
        auto *label = new TLabel(QString::fromUtf8(r.caption), &dlg);
        label->setGeometry(49, r.y, 84, 14);
    }
    dlg.FormCreate(&dlg);
    dlg.SetHeader(QStringLiteral("股权行情信息_修改复核"), QStringLiteral("复核股权行情信息"));
    dlg.CreateVerifyPanel(nullptr)->show();
    dlg.BBtnOK->setText(QStringLiteral("复核"));

    FieldDef price{QStringLiteral("EN_HQJG"), ftNumeric, 0, 18, 8, true};
    RecordsetPtr rs = Recordset::create({{QStringLiteral("L_ZTBH"), ftInteger},
                                         {QStringLiteral("VC_ZQDM"), ftVarWChar},
                                         {QStringLiteral("VC_ZQJC"), ftVarWChar},
                                         {QStringLiteral("D_HQRQ"), ftDate},
                                         price});
    const Variant day = Variant::fromDate(EncodeDate(2021, 6, 30));
    rs->appendRow({1000, "GQ001", "股权一号有限合伙", day, Variant::fromDecimal("1234.25")});
    // Same as the first row except for the price, so that is the one field with a difference to
    // mark. Prices are built from text because 1234.2 has no exact binary form.
    rs->appendRow({1000, "GQ001", "股权一号有限合伙", day, Variant::fromDecimal("1234.2")});
    const QList<QWidget *> controls{cmbZT, cbbGqdm, edtGqmc, dtpHqrq, edtHqjg};
    // Runs parallel to controls: the entry at each index names the field for the control at that
    // index, so both lists must change together.
    const QStringList fields{"L_ZTBH", "VC_ZQDM", "VC_ZQJC", "D_HQRQ", "EN_HQJG"};
    rs->moveFirst();
    dlg.ShowRecord(rs, controls, fields);
    // The boxes were filled from the first row; moving on makes the second row current for
    // MarkChanges. Without this step it would be given the very row already on display.
    rs->moveNext();
    dlg.MarkChanges(rs, controls, fields);
    dlg.SetControlReadOnly(edtGqmc, true);
    // The price box is left out of both read-only calls, so it keeps its editable look beside the
    // locked fields.
    dlg.SetControlsReadOnly({cmbZT, cbbGqdm, dtpHqrq}, true);

    dlg.show();
    dlg.activateWindow();
    QApplication::processEvents();
    // Focus goes to the button once the window is up, which keeps a text caret or selection out of
    // the captured fields. The second processEvents lets the repaint happen.
    dlg.BBtnCancel->setFocus();
    QApplication::processEvents();
    const QString file = QDir(folder).filePath(QStringLiteral("sample-dialog.png"));
    dlg.grab().save(file);

    for (const char *line : {"正在打开文件……", "正在读取工作表", "正在导入股权行情信息", "正在导入第 2 行"})
        ShowWait(QString::fromUtf8(line));
    // 300 of 1200 puts the progress at a quarter.
    SetWaitProgress(300, 1200);
    const QString waitFile = QDir(folder).filePath(QStringLiteral("wait-window.png"));
    // The grab has to come before HideWait, while the window still carries its lines and progress.
    WaitWindow()->grab().save(waitFile);
    HideWait();
    return file + QLatin1Char('\n') + waitFile;
}
