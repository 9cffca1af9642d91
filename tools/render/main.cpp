// Renders each control editable, read-only and marked as changed (red) to
// one PNG a kind in the folder given on the command line.

#include <controls/combobook.h>
#include <controls/comboboxvalue.h>
#include <controls/currencyedit.h>
#include <controls/datetimepicker.h>
#include <controls/qvcontrols.h>
#include <controls/widgetmsgbox.h>

#include <values/datetime.h>

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QTextStream>
#include <functional>

namespace {

using Factory = std::function<QWidget *(QWidget *parent)>;

// What the base dialog does to a control, by property name.
void makeReadOnly(QWidget *control)
{
    // TabStop is set without a lookup, because setProperty on a name the class doesn't declare
    // just stores a dynamic property on the object. ReadOnly and Color below are looked up first,
    // so a control lacking either one skips that step.
    control->setProperty("TabStop", false);
    if (control->metaObject()->indexOfProperty("ReadOnly") >= 0)
        control->setProperty("ReadOnly", true);
    // A panel keeps its own colour even though it may declare Color; the read-only fill is meant
    // for boxes that hold a value.
    if (!qobject_cast<TPanel *>(control) && control->metaObject()->indexOfProperty("Color") >= 0)
        control->setProperty("Color", int(clReadOnlyFill));
    // These two button classes are disabled outright, which blocks clicks as well as focus. Other
    // controls stay enabled and depend on the properties set above.
    if (qobject_cast<TBitBtn *>(control) || qobject_cast<TSpeedButton *>(control))
        control->setEnabled(false);
}

void markChanged(QWidget *control)
{
    if (control->metaObject()->indexOfProperty("Font") >= 0)
        control->setProperty("FontColor", int(clRed));
}

// Three rows: editable, read-only, marked; labels at x 49, boxes at x 137,
// 177 wide, as the edit dialogs place them.
QWidget *sheet(const QString &caption, const Factory &make, int rowHeight)
{
    // The sheet has no parent, so the caller owns it. Labels and controls are its children and are
    // destroyed with it.
    auto *form = new QWidget;
    form->setAutoFillBackground(true);
    // The height is three rows plus a margin of 8 above and below: rowHeight 30 gives 106, with
    // rows starting at 8, 38 and 68.
    form->resize(392, 16 + 3 * rowHeight);
    const QStringList states{QStringLiteral("（可编辑）"), QStringLiteral("（只读）"), QStringLiteral("（已修改）")};
    for (int i = 0; i < 3; ++i) {
        const int y = 8 + i * rowHeight;
        auto *label = new TLabel(caption + states[i], form);
        label->move(8, y + 4);
        label->adjustSize();
        // The factory runs once per row, so the read-only and marked states each land on a fresh
        // control and can't leak into another row.
        QWidget *control = make(form);
        // The height follows the size hint, but is at least 21 and at most rowHeight - 6, which
        // leaves a gap between rows; the cap wins if they conflict. With rowHeight 30 it lies
        // between 21 and 24. A factory that calls setFixedHeight overrides this, since Qt clamps
        // the geometry to the fixed size. The box ends at x 384, 8 short of the sheet's edge.
        control->setGeometry(137, y, 177 + 70, qMin(rowHeight - 6, qMax(21, control->sizeHint().height())));
        if (i == 1)
            makeReadOnly(control);
        if (i == 2) {
            markChanged(control);
            label->SetFontColor(clRed);
        }
    }
    return form;
}

} // namespace

// Declared by hand, not through a header, so a change to the parameters in sampledialog.cpp must
// be repeated here or the link fails.
QString renderSampleDialog(const QString &folder); // sampledialog.cpp

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("非标证券化投资"));
    InstallCjkFontSubstitutes();
    QFont font(QStringLiteral("宋体"));
    // A pixel size keeps the text the same height whatever the screen's DPI, so it goes on fitting
    // the fixed pixel rows.
    font.setPixelSize(12);
    QApplication::setFont(font);

    // Without an argument the images go to "render" under the current directory.
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("render");
    QDir().mkpath(folder);
    QTextStream out(stdout);

    const TDateTime day = EncodeDate(2019, 12, 27);
    // Each entry holds the file name stem, the label caption, the factory and the row height.
    // Stems must be unique, or a later image overwrites an earlier one. A control with a fixed
    // height needs a row at least 6 taller: the memo is 44 high, and its row of 52 allows 46.
    const QList<std::tuple<QString, QString, Factory, int>> kinds{
        {"edit", "股权市场名称", [](QWidget *p) { auto *e = new TEdit(p); e->setText(QStringLiteral("远航未上市股权投资一号")); return e; }, 30},
        {"currencyedit", "行情价格＊", [](QWidget *p) {
             auto *e = new TCurrencyEdit(p);
             e->SetDecimalPlaces(8);
             e->SetDisplayFormat(QStringLiteral(",0.00000000;-,0.00000000"));
             // This value is exact in binary and long enough to need both the thousands separators
             // and the padding zeros of the format.
             e->SetValue(1234567.125);
             return e; }, 30},
        {"memo", "备注", [](QWidget *p) { auto *m = new TMemo(p); m->SetText(QStringLiteral("第一行说明\n第二行说明")); m->setFixedHeight(44); return m; }, 52},
        {"comboboxvalue", "投资类型", [](QWidget *p) {
             auto *c = new TqvComboBoxValue(p);
             c->AddItemValue(QStringLiteral("交易性金融资产"), QStringLiteral("2"));
             c->AddItemValue(QStringLiteral("可供出售金融资产"), QStringLiteral("3"));
             c->SetValue(QStringLiteral("3"));
             return c; }, 30},
        {"combobook", "账套＊", [](QWidget *p) {
             auto *b = new TqvComboBook(p);
             b->books().append({QStringLiteral("1000"), QStringLiteral("远航成长基金"), 7});
             b->books().append({QStringLiteral("2001"), QStringLiteral("稳健收益基金"), 1});
             // The books are appended straight to the control's list, so refresh comes after them
             // and before a code is selected.
             b->refresh();
             b->SetShowEditButton(true);
             b->SelectCodes(QStringLiteral("1000"));
             return b; }, 30},
        {"combobook-multi", "账套", [](QWidget *p) {
             auto *b = new TqvComboBook(p);
             b->SetMultiSelect(true);
             b->books().append({QStringLiteral("1000"), QStringLiteral("远航成长基金"), 7});
             b->books().append({QStringLiteral("2001"), QStringLiteral("稳健收益基金"), 1});
             b->refresh();
             // Several codes are passed as one comma-separated string.
             b->SelectCodes(QStringLiteral("1000,2001"));
             return b; }, 30},
        {"qvfdatetimepicker", "行情日期", [day](QWidget *p) { auto *d = new TqvfDateTimePicker(p); d->SetDate(day); return d; }, 30},
        {"qvfdatetimepicker-null", "到期日期", [](QWidget *p) { auto *d = new TqvfDateTimePicker(p); d->SetValue(Variant::null()); return d; }, 30},
        {"datetimepicker", "起息日期", [day](QWidget *p) {
             auto *d = new TDateTimePicker(p);
             d->SetShowCheckbox(true);
             d->SetDateTime(day);
             return d; }, 30},
        {"datetimepicker-empty", "付息日期", [day](QWidget *p) {
             auto *d = new TDateTimePicker(p);
             d->SetShowCheckbox(true);
             d->SetDateTime(day);
             d->SetChecked(false);
             d->SetFormat(QStringLiteral("'"));
             return d; }, 30},
        {"checkbox", "标志", [](QWidget *p) { auto *c = new TCheckBox(QStringLiteral("是否手工处理"), p); c->setChecked(true); return c; }, 30},
        {"radiobutton", "查看", [](QWidget *p) { auto *r = new TRadioButton(QStringLiteral("查看修改数据"), p); r->setChecked(true); return r; }, 30},
        {"bitbtn", "按钮", [](QWidget *p) { return new TBitBtn(QStringLiteral("确定"), p); }, 34},
        {"groupbox", "分组", [](QWidget *p) { auto *g = new TGroupBox(QStringLiteral("利息条款"), p); g->setFixedHeight(40); return g; }, 48},
        {"panel", "面板", [](QWidget *p) { auto *g = new TPanel(p); g->SetCaption(QStringLiteral("查看原始数据")); g->setFixedHeight(25); return g; }, 34},
    };
    for (const auto &[name, caption, make, rowHeight] : kinds) {
        QWidget *form = sheet(caption, make, rowHeight);
        form->show();
        // Lets the pending show, layout and paint events run before the grab.
        QApplication::processEvents();
        const QString file = QDir(folder).filePath(name + QStringLiteral(".png"));
        form->grab().save(file);
        out << file << Qt::endl;
        delete form;
    }

    // The box is shown with show and not exec, which would wait for a click and stall the run.
    QMessageBox *box = buildMessageBox(QStringLiteral("请确认是否删除所选的数据"), QStringLiteral("确认删除"), 289);
    box->show();
    QApplication::processEvents();
    const QString file = QDir(folder).filePath(QStringLiteral("msgbox-289.png"));
    box->grab().save(file);
    out << file << Qt::endl;
    delete box;
    // The returned string holds two paths with a newline between them, so this prints two lines.
    out << renderSampleDialog(folder) << Qt::endl;
    return 0;
}
