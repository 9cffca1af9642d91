#include "GqhqSet.h"

#include "booklist.h"
#include "combobook.h"
#include "comboboxvalue.h"
#include "currencyedit.h"
#include "datetime.h"
#include "datetimepicker.h"
#include "dllinterface.h"
#include "format.h"
#include "modalseam.h"
#include "msgbox.h"
#include "pubutils.h"
#include "qvcontrols.h"
#include "workbook.h"
#include "xmloperator.h"

#include <QSignalBlocker>

#include <memory>

namespace {

// The host's request templates, sent exactly as written (spacing included).
const QString kGetGqdmParams = QStringLiteral("<Param ztbh=\"%s\" />");
const QString kViewParams = QStringLiteral("<Param ztbh=\"%s\" hqrq=\"%s\" zqdm=\"%s\" Action=\"%s\" Verify=\"%d\"/>");
const QString kEntryParams = QStringLiteral("<param  ztbh = \"%s\" zqdm=\"%s\" hqrq=\"%s\" hqjg=\"%s\" Verify=\"%d\"/>");
const QString kVerifyParams = QStringLiteral("<param  ztbh = \"%s\" hqrq=\"%s\" zqdm=\"%s\"/>");

// One control of the form: created as a direct child of the dialog at its
// pixel position. Labels take their caption and the row's height, so that
// MarkChanges finds each label beside its box.
template <class T>
T *place(QWidget *form, const char *name, const char *caption, int x, int y, int width)
{
    constexpr int kRowHeight = 21;
    T *control = new T(form);
    control->setObjectName(QString::fromLatin1(name));
    if constexpr (std::is_base_of_v<QLabel, T>) {
        control->setText(QString::fromUtf8(caption));
        control->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        control->setGeometry(x, y, control->sizeHint().width(), kRowHeight);
    } else {
        Q_UNUSED(caption);
        control->setGeometry(x, y, width, kRowHeight);
    }
    return control;
}

QString keyDate(const Variant &key)
{
    return qvDateToStr(qvVarToDateTime(key.at(1)));
}

} // namespace

QString TGqhqSetFrm::BusinessName()
{
    return QStringLiteral("股权行情信息");
}

TGqhqSetFrm::TGqhqSetFrm(QWidget *parent)
    : TBaseDialogForm(parent)
{
    setObjectName(QStringLiteral("GqhqSetFrm"));
    SetClientSize(394, 260);

    //        kind                                name       caption           x    y    width
    Label2  = place<TLabel>            (this, "Label2",  "账套＊",          49,  64,   0);
    cmbZT   = place<TqvComboBook>      (this, "cmbZT",   "",               137,  64, 177);
    Label1  = place<TLabel>            (this, "Label1",  "股权市场代码＊",  49,  94,   0);
    cbbGqdm = place<TqvComboBoxValue>  (this, "cbbGqdm", "",               137,  94, 177);
    Label9  = place<TLabel>            (this, "Label9",  "股权市场名称",    49, 121,   0);
    edtGqmc = place<TEdit>             (this, "edtGqmc", "",               137, 121, 177);
    Label3  = place<TLabel>            (this, "Label3",  "行情日期",        49, 149,   0);
    dtpHqrq = place<TqvfDateTimePicker>(this, "dtpHqrq", "",               137, 149, 177);
    Label4  = place<TLabel>            (this, "Label4",  "行情价格＊",      49, 179,   0);
    edtHqjg = place<TCurrencyEdit>     (this, "edtHqjg", "",               137, 179, 177);

    cmbZT->SetBookType(QStringLiteral("用户账套"));
    cmbZT->SetMultiSelect(false);
    cmbZT->SetShowEditButton(true);

    cbbGqdm->SetStyle(csDropDownList);
    cbbGqdm->setMaxVisibleItems(16);

    edtGqmc->setMaxLength(100);

    dtpHqrq->SetKind(dtkDate);
    dtpHqrq->SetFormat(QString());      // the short date format
    dtpHqrq->setCalendarPopup(true);

    edtHqjg->SetDecimalPlaces(8);
    edtHqjg->SetDisplayFormat(QStringLiteral(",0.00000000;-,0.00000000"));
    edtHqjg->SetFormatOnEditing(true);
    edtHqjg->setMaxLength(30);

    CreateVerifyPanel([this] { RadioButton1Click(RadioButton1); });

    cmbZT->OnChange = [this](QObject *sender) { cmbZTChange(sender); };
    cbbGqdm->OnChange = [this](QObject *sender) { cbbGqdmChange(sender); };

    cmbZT->Load();
    FormCreate(this);
}

TGqhqSetFrm::~TGqhqSetFrm() = default;

void TGqhqSetFrm::FormCreate(QObject *Sender)
{
    TBaseDialogForm::FormCreate(Sender);
    cbbGqdm->AddExtraColumn(QStringLiteral("VC_ZQJC"));
    SetControlReadOnly(edtGqmc, true);
}

QList<QWidget *> TGqhqSetFrm::RecordControls() const
{
    return {cbbGqdm, dtpHqrq, edtHqjg};
}

QStringList TGqhqSetFrm::RecordFields()
{
    return {QStringLiteral("vc_zqdm"), QStringLiteral("d_hqrq"), QStringLiteral("en_hqjg")};
}

void TGqhqSetFrm::LoadCodeList(const QString &codes)
{
    const auto cached = m_importing ? m_importCodeLists.constFind(codes) : m_importCodeLists.constEnd();
    if (cached == m_importCodeLists.constEnd()) {
        const bool loaded = cbbGqdm->LoadItems(QStringLiteral("Gqhq_GetGqdm"), FormatParam(kGetGqdmParams, {codes}));
        if (m_importing && loaded) {
            CodeList list{cbbGqdm->captions(), cbbGqdm->codes(), {}};
            for (const TqvComboBoxValue::TExtraColumn &column : std::as_const(cbbGqdm->ExtraColumns))
                list.extraValues << column.Values;
            m_importCodeLists.insert(codes, list);
        }
        return;
    }
    // The state LoadItems leaves: the items, the extra columns, no selection,
    // and no OnChange on the way.
    const TNotifyEvent handler = cbbGqdm->changeHandler();
    cbbGqdm->setChangeHandler(nullptr);
    cbbGqdm->clearItems();
    for (qsizetype i = 0; i < cached->codes.size(); ++i)
        cbbGqdm->AddItemValue(cached->captions.at(i), cached->codes.at(i));
    for (qsizetype c = 0; c < cbbGqdm->ExtraColumns.size(); ++c)
        cbbGqdm->ExtraColumns[c].Values = cached->extraValues.value(c);
    {
        const QSignalBlocker block(cbbGqdm);
        cbbGqdm->setCurrentIndex(-1);
    }
    cbbGqdm->setChangeHandler(handler);
}

void TGqhqSetFrm::cmbZTChange(QObject *)
{
    const QString codes = cmbZT->GetCodes();
    LoadCodeList(codes);
    m_codesLoadedFor = codes;
    m_codesLoaded = true;
    cbbGqdm->SetMatchValue(true);
    cbbGqdm->SetMatchText(true);
    if (cbbGqdm->count() > 0)
        cbbGqdm->setCurrentIndex(0);
    cbbGqdmChange(cbbGqdm);
}

void TGqhqSetFrm::cbbGqdmChange(QObject *)
{
    edtGqmc->setText(cbbGqdm->currentIndex() < 0 ? QString() : cbbGqdm->GetExtraValue(QStringLiteral("VC_ZQJC")));
}

void TGqhqSetFrm::SelectBook(const QString &codes)
{
    // The selector's OnChange runs the book change; an unchanged selection
    // does not fire it, and the code list may not have been loaded yet.
    const QString before = cmbZT->GetCodes();
    cmbZT->SelectCodes(codes);
    if (cmbZT->GetCodes() == before)
        cmbZTChange(cmbZT);
}

void TGqhqSetFrm::RadioButton1Click(QObject *)
{
    if (!ViewData)
        return;
    ViewData->setFilter(RadioButton2->isChecked() ? QStringLiteral("l_xgbz>0") : QStringLiteral("l_xgbz=0"));
    if (ViewData->recordCount() == 0)
        return;
    ViewData->moveFirst();
    ShowRecord(ViewData, RecordControls(), RecordFields());
}

TGqhqSetFrm::InputProblem TGqhqSetFrm::CheckInput() const
{
    if (cmbZT->GetCodes().isEmpty())
        return {cmbZT, QStringLiteral("账套不能为空")};
    if (cbbGqdm->currentIndex() < 0)
        return {cbbGqdm, QStringLiteral("股权代码不能为空")};
    if (edtHqjg->Value() == 0.0)
        return {edtHqjg, QStringLiteral("行情价格不能为0")};
    return {};
}

QString TGqhqSetFrm::EntryParams() const
{
    return FormatParam(kEntryParams, {cmbZT->GetCodes(), cbbGqdm->GetValue(), qvDateToStr(dtpHqrq->GetDate()),
                                      edtHqjg->Text(), VerifyFlag});
}

int TGqhqSetFrm::SendEntry(const QString &method, QString &error) const
{
    Variant result;
    return BussinessMethod(method, EntryParams(), result, error);
}

void TGqhqSetFrm::BBtnOKClick()
{
    setResult(mrNone);
    const InputProblem problem = CheckInput();
    if (!problem.message.isEmpty()) {
        qvMsgBox(problem.message, QString(), MB_ICONWARNING);
        problem.control->setFocus();
        return;
    }

    QString error;
    Variant result;
    switch (DialogMode) {
    case 1:
    case 4:
        if (SendEntry(QStringLiteral("Gqhq_Add"), error) >= 0)
            done(mrOk);
        else if (!error.isEmpty())
            qvMsgBox(error, QString(), MB_ICONWARNING);
        break;
    case 2:
        if (SendEntry(QStringLiteral("Gqhq_Edit"), error) >= 0)
            done(mrOk);
        else if (!error.isEmpty())
            qvMsgBox(error, windowTitle(), MB_ICONSTOP);
        break;
    case 3:
        if (BussinessMethod(QStringLiteral("Gqhq_Verify"),
                            FormatParam(kVerifyParams, {RecordKey.at(0), keyDate(RecordKey), RecordKey.at(2)}),
                            result, error) >= 0)
            done(mrOk);
        else if (!error.isEmpty())
            qvMsgBox(error, QStringLiteral("复核失败"), MB_ICONWARNING);
        break;
    default:
        break;
    }
}

void TGqhqSetFrm::SetImportMode(int Verify)
{
    VerifyFlag = Verify;
    DialogMode = 1;
    m_importing = true;
    cmbZT->SetEntryID(1);
    cmbZTChange(cmbZT);
}

bool TGqhqSetFrm::ReadRow(QStringList &Errors, const Workbook &Sheet, int Row)
{
    const auto problem = [&](const QString &message) {
        Errors << QStringLiteral("读取数据第") + QString::number(Row) + QStringLiteral("行出错：") + message;
        return false;
    };

    const QString book = Sheet.cells(Row, 1);
    cmbZT->SelectCodes(book);
    if (cmbZT->GetCodes() != book && !book.isEmpty())
        return problem(Format(QStringLiteral("账套代码%s不存在或没有权限"), {book}));
    // Without a book the code list is empty and every code would be
    // reported unknown; the missing book is the row's real fault.
    if (cmbZT->GetCodes().isEmpty())
        return problem(CheckInput().message);
    // The selector's change has loaded the code list when the book changed;
    // rows of the same book reuse the list.
    if (!m_codesLoaded || m_codesLoadedFor != cmbZT->GetCodes())
        cmbZTChange(cmbZT);

    const QString code = Sheet.cells(Row, 2);
    cbbGqdm->SetValue(code);
    if (cbbGqdm->GetValue() != code)
        return problem(Format(QStringLiteral("没有股权代码%s对应的股权信息"), {code}));

    dtpHqrq->SetDate(qvStrToDateTime(Sheet.cells(Row, 3), 0));

    QString priceText = Sheet.cells(Row, 4);
    if (priceText.isEmpty())
        priceText = QStringLiteral("0");
    double price = 0;
    if (!TryStrToFloat(priceText, price))
        return problem(NotANumberMessage(priceText));
    edtHqjg->SetValue(price);

    const InputProblem check = CheckInput();
    if (!check.message.isEmpty())
        return problem(check.message);
    return true;
}

bool TGqhqSetFrm::ImportRow(QStringList &Errors, const Workbook &, int Row)
{
    QString error;
    if (SendEntry(QStringLiteral("Gqhq_Add"), error) >= 0)
        return true;
    Errors << QStringLiteral("导入第") + QString::number(Row) + QStringLiteral("行数据失败：") + error;
    return false;
}

bool AddRecord(int Verify)
{
    const auto dialog = std::make_unique<TGqhqSetFrm>();
    const QString name = TGqhqSetFrm::BusinessName();
    dialog->DialogMode = 1;
    dialog->cmbZT->SetEntryID(1);
    AddBookGroups(dialog->cmbZT->books());
    dialog->cmbZT->refresh();
    dialog->VerifyFlag = Verify;
    dialog->SetHeader(name + QStringLiteral("_新建"), QStringLiteral("维护") + name);
    dialog->dtpHqrq->SetDate(GetWorkingDate());
    dialog->SelectBook(CurrentAccountBook());
    return ShowModalDialog(dialog.get()) == mrOk;
}

bool OpenRecord(int Verify, const Variant &Key, int Mode)
{
    if (Key.count() < 3)
        return false;
    const auto dialog = std::make_unique<TGqhqSetFrm>();
    TGqhqSetFrm &d = *dialog;
    const QString name = TGqhqSetFrm::BusinessName();
    d.VerifyFlag = Verify;
    switch (Mode) {
    case 1:
        d.DialogMode = 3;
        d.cmbZT->SetEntryID(0);
        d.SetHeader(name + QStringLiteral("_查看"), QStringLiteral("维护") + name);
        d.SetAllReadOnly();
        d.BBtnOK->hide();
        d.BBtnCancel->setText(QStringLiteral("关闭"));
        d.BBtnCancel->setFocus();
        break;
    case 2:
        d.DialogMode = 2;
        d.cmbZT->SetEntryID(1);
        d.SetHeader(name + QStringLiteral("_编辑"), QStringLiteral("维护") + name);
        d.SetControlsReadOnly({d.cmbZT, d.cbbGqdm, d.dtpHqrq}, true);
        break;
    case 3:
        d.DialogMode = 3;
        d.cmbZT->SetEntryID(0);
        d.SetHeader(name + QStringLiteral("_复核"), QStringLiteral("复核") + name);
        d.SetAllReadOnly();
        d.BBtnOK->setText(QStringLiteral("复核"));
        break;
    case 4:
        d.DialogMode = 4;
        d.cmbZT->SetEntryID(1);
        d.SetHeader(name + QStringLiteral("_复制"), QStringLiteral("复制") + name);
        break;
    default:
        return false;
    }

    AddBookGroups(d.cmbZT->books());
    d.cmbZT->refresh();
    d.RecordKey = Key;

    Variant result;
    QString error;
    const QString params = FormatParam(kViewParams, {Key.at(0), keyDate(Key), Key.at(2),
                                                     d.DialogMode == 3 ? "View" : "Edit", Verify});
    if (BussinessMethod(QStringLiteral("Gqhq_View"), params, result, error) >= 0) {
        const RecordsetPtr rs = XmlToRecordSet(result.toString());
        if (!rs)
            return false;
        const int n = rs->recordCount();
        if (Verify == 1 && n > 1)
            rs->setFilter(QStringLiteral("l_xgbz>0"));
        int state = 0;
        if (rs->recordCount() > 0) {
            rs->moveFirst();
            d.SelectBook(rs->value(QStringLiteral("l_ztbh")).toString());
            d.ShowRecord(rs, d.RecordControls(), TGqhqSetFrm::RecordFields());
            if (rs->fieldIndex(QStringLiteral("l_xgbz")) >= 0)
                state = rs->value(QStringLiteral("l_xgbz")).toInt();
            if (Verify == 1 && Mode == 3) {
                static const char *const kVerifyCaptions[] = {"_复核", "_新增复核", "_修改复核", "_删除复核"};
                if (state >= 1 && state <= 3)
                    d.SetHeader(name + QString::fromUtf8(kVerifyCaptions[state]), d.LabelDesc->text());
            }
        }
        if (Verify == 1 && n > 1 && state == 2) {
            rs->setFilter(QStringLiteral("l_xgbz=0"));
            if (rs->recordCount() > 0) {
                rs->moveFirst();
                d.ViewData = rs;
                d.VerifyPanel->show();
                d.MarkChanges(rs, d.RecordControls(), TGqhqSetFrm::RecordFields());
            }
        }
    }
    return ShowModalDialog(dialog.get()) == mrOk;
}
