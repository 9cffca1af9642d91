/*
 * Runs the entry dialog for a debt's basic data and its floating-rate schedule, filled by hand or
 * from a workbook row. Preparing the dialog settles RecordId, the number that debt and schedule
 * share, and the first show reads the schedule. LoadedRates keeps the host's answer, EditedRates
 * what the rate window returned, and m_ratesChanged whether that must be sent back. On saving an
 * edit, the schedule goes alone if nothing else changed; otherwise it follows once the debt is
 * stored. Imported rows pass through the same controls and the same checks as manual entry.
 */
#include "ZqjbxxSet.h"

#include "qvGqRateFrm.h"

#include <controls/combobook.h>
#include <controls/currencyedit.h>
#include <controls/datetimepicker.h>
#include <controls/qvcontrols.h>
#include <hostintf/dllinterface.h>
#include <hostintf/msgbox.h>
#include <hostintf/xmloperator.h>
#include <services/pubutils.h>
#include <values/datetime.h>
#include <values/format.h>
#include <workbook/workbook.h>

#include <QAbstractItemView>
#include <QFontInfo>

#include <algorithm>
#include <cmath>

namespace {

// The host's request templates, sent exactly as written (spacing included).
// EN_NLL carries the rate as plain decimal text with all its decimals.
const QString kViewParams = QStringLiteral("<Param bh=\"%s\" FBZQZQDMQFHY=\"%s\"/>");
// Filled by position in EntryParams(): the number, eight head values and fourteen tail values make
// the 23 placeholders. A new attribute needs its value at the same place there.
const QString kAddParams = QStringLiteral(
    "<param BH=\"%d\" ztbh =\"%s\" Gqdm=\"%s\" Gqmc=\"%s\" bz=\"%s\"  Fxsj=\"%s\" Fxf=\"%s\" Mz=\"%s\" Verify = \"%d\""
    " C_QJJJ=\"%s\" EN_NLL=\"%s\" D_QXR=\"%s\" D_DQR=\"%s\" D_SCFXR=\"%s\" L_FXPL=\"%s\" L_LXJSFF=\"%s\" FBZQZQDMQFHY=\"%s\""
    " vc_kmxfbm=\"%s\" l_jtbz=\"%s\" en_jtbl=\"%s\" L_ISSPPI=\"%s\" L_JXFS=\"%s\" L_SFDK=\"%s\"/>");
// As the add request, with xgbz between Verify and C_QJJJ, which makes 24 placeholders and is the
// reason EntryParams() keeps head and tail apart.
const QString kEditParams = QStringLiteral(
    "<param bh=\"%d\" ztbh = \"%s\" Gqdm=\"%s\" Gqmc=\"%s\" bz=\"%s\"  Fxsj=\"%s\" Fxf=\"%s\" Mz=\"%s\" Verify=\"%d\""
    " xgbz=\"%d\" C_QJJJ=\"%s\" EN_NLL=\"%s\" D_QXR=\"%s\" D_DQR=\"%s\" D_SCFXR=\"%s\" L_FXPL=\"%s\" L_LXJSFF=\"%s\""
    " FBZQZQDMQFHY=\"%s\" vc_kmxfbm=\"%s\" l_jtbz=\"%s\" en_jtbl=\"%s\" L_ISSPPI=\"%s\" L_JXFS=\"%s\" L_SFDK=\"%s\"/>");
const QString kVerifyParams = QStringLiteral("<Params bh=\"%d\" xgbz=\"%d\" FBZQZQDMQFHY=\"%s\"/>");
const QString kRatesParams = QStringLiteral("<Param mainbh=\"%d\" verify=\"%d\"/>");
const QString kCopyRatesParams = QStringLiteral("<Param mainbh=\"%d\" copyfrom=\"%d\" />");

// These must equal the codes the constructor gives the items of cbbJxfs, since cbbJxfsChange()
// compares the two.
const QString kFixed = QStringLiteral("0");
const QString kFloating = QStringLiteral("2");

// The interest calculation methods, in the order the list offers them.
struct Method
{
    const char *code;
    const char *caption;
};
// The first entry becomes the default after each refill of the list, so it must not be one of the
// two codes (10 and 27) that cbbFxfsChange() leaves out.
const Method kMethods[] = {
    {"20", "按实际天数计息（2.29计息）"},
    {"17", "按实际天数计息（2.29不计息）"},
    {"10", "按付息频率计息（2.29计息）"},
    {"27", "按付息频率计息（2.29不计息）"},
    {"12", "actual/360【French】"},
    {"13", "actual/365【Actual/365 Fixed,English】"},
};

TCategoryDialogDecl decl()
{
    TCategoryDialogDecl d;
    d.BusinessName = QStringLiteral("债权基本信息");
    d.Compare = TCompareStyle::ByRowOrder;
    d.BookGroups = true;
    d.ImportBookGroups = true;
    d.NumberField = QStringLiteral("l_bh");
    d.ViewMethod = QStringLiteral("Zqjbxx_View");
    d.AddMethod = QStringLiteral("Zqjbxx_Add");
    d.EditMethod = QStringLiteral("Zqjbxx_Edit");
    d.VerifyMethod = QStringLiteral("Zqjbxx_Verify");
    return d;
}

// Each pair is caption first, then code, the reverse of the Method struct above.
void addItems(TqvComboBoxValue *box, std::initializer_list<std::pair<const char *, const char *>> items)
{
    box->SetStyle(csDropDownList);
    box->setMaxVisibleItems(16);
    for (const auto &[caption, code] : items)
        box->AddItemValue(QString::fromUtf8(caption), QString::fromLatin1(code));
}

// The rows of a rate document that pass filter, as a document; the rows as
// they are when the document has no state field.
QString rowsOf(const QString &xml, const QString &filter, bool *any = nullptr)
{
    const RecordsetPtr rs = XmlToRecordSet(xml);
    if (any)
        *any = false;
    // A document that cannot be parsed comes back unchanged with any set to false, so callers that
    // need to tell it from an empty one must parse it themselves, as readRates() does.
    if (!rs)
        return xml;
    if (rs->fieldIndex(QStringLiteral("l_xgbz")) >= 0)
        rs->setFilter(filter);
    // Counted after the filter, so it tells whether a row passed, not whether the document had
    // rows.
    if (any)
        *any = rs->recordCount() > 0;
    QString out;
    RecordSetToXml(rs, out);
    return out;
}

// The days of a date, for comparisons by calendar day.
double dayOf(TDateTime date)
{
    // The fraction of a TDateTime is the time of day. 45000.75 and 45000.25 both become 45000, so
    // two times on one day compare as equal.
    return std::floor(date);
}

} // namespace

// Estimates the list width from the captions, at half the font's pixel size per byte plus 10. With
// a 12 pixel font, "actual/365【Actual/365 Fixed,English】" has 34 ASCII characters and two
// brackets, so 38 bytes, and needs 38 * 6 + 10 = 238, more than the box's 177. The result is never
// narrower than the box.
int TqvWideComboBox::DropDownWidth() const
{
    const int half = int(std::lround(QFontInfo(font()).pixelSize() / 2.0));
    int widest = width();
    for (const QString &caption : captions()) {
        // Bytes in the host's code page: one for ASCII, two for the rest.
        int bytes = 0;
        for (const QChar ch : caption)
            bytes += ch.unicode() < 128 ? 1 : 2;
        widest = std::max(widest, bytes * half + 10);
    }
    return widest;
}

void TqvWideComboBox::showPopup()
{
    // Worked out on each opening, before the base class shows the list, because the captions
    // change with the payment frequency.
    view()->setMinimumWidth(DropDownWidth());
    TqvComboBoxValue::showPopup();
}

TZqjbxxSet::TZqjbxxSet(QWidget *parent)
    : TInstrumentSet(decl(), {QStringLiteral("FBZQZQDMQFHY"), QStringLiteral("getZqhyCount"), 32}, parent)
{
    setObjectName(QStringLiteral("ZqjbxxSet"));
    SetClientSize(591, 420);

    //          kind                              name         caption            x    y   width
    Label12   = Place<TLabel>            ("Label12",   "账套＊",            13,  60,   0);
    cmbZT     = Place<TqvComboBook>      ("cmbZT",     "",                  98,  60, 177);
    Label1    = Place<TLabel>            ("Label1",    "债权市场代码＊",   296,  60,   0);
    edtGqdm   = Place<TEdit>             ("edtGqdm",   "",                 386,  60, 177);
    Label2    = Place<TLabel>            ("Label2",    "债权市场名称＊",    13,  91,   0);
    edtGqmc   = Place<TEdit>             ("edtGqmc",   "",                  98,  91, 177);
    Label7    = Place<TLabel>            ("Label7",    "每份面值＊",       296,  91,   0);
    edtMz     = Place<TCurrencyEdit>     ("edtMz",     "",                 386,  91, 177);
    Label3    = Place<TLabel>            ("Label3",    "币种＊",            13, 121,   0);
    cbbBz     = Place<TqvComboBoxValue>  ("cbbBz",     "",                  98, 121, 177);
    Label4    = Place<TLabel>            ("Label4",    "发行日期",         296, 121,   0);
    dtpFxsj   = Place<TqvfDateTimePicker>("dtpFxsj",   "",                 386, 121, 177);
    Label5    = Place<TLabel>            ("Label5",    "发行方",            13, 150,   0);
    edtFxf    = Place<TEdit>             ("edtFxf",    "",                  98, 150, 177);
    Label6    = Place<TLabel>            ("Label6",    "全价净价",         296, 150,   0);
    cbbQjjj   = Place<TqvComboBoxValue>  ("cbbQjjj",   "",                 386, 150, 177);
    Label13   = Place<TLabel>            ("Label13",   "计息方式",          13, 182,   0);
    cbbJxfs   = Place<TqvComboBoxValue>  ("cbbJxfs",   "",                  98, 182, 177);
    Label14   = Place<TLabel>            ("Label14",   "年利率＊",         296, 182,   0);
    edtNll    = Place<TCurrencyEdit>     ("edtNll",    "",                 386, 182, 149);
    edtPer1   = Place<TEdit>             ("edtPer1",   "",                 535, 182,  28);
    // Covers exactly the place of the rate box and its percent sign (149 + 28 = 177).
    // cbbJxfsChange() shows one or the other, never both.
    btnFxllsz = Place<TBitBtn>           ("btnFxllsz", "",                 386, 182, 177);
    Label15   = Place<TLabel>            ("Label15",   "起息日＊",          13, 214,   0);
    dtpQXRQ   = Place<TqvfDateTimePicker>("dtpQXRQ",   "",                  98, 214, 177);
    Label16   = Place<TLabel>            ("Label16",   "到期日＊",         296, 214,   0);
    dtpDqrq   = Place<TqvfDateTimePicker>("dtpDqrq",   "",                 386, 214, 177);
    Label17   = Place<TLabel>            ("Label17",   "首次付息日",        13, 246,   0);
    dtpSCFXR  = Place<TDateTimePicker>   ("dtpSCFXR",  "",                  98, 246, 177);
    Label18   = Place<TLabel>            ("Label18",   "付息频率",         296, 246,   0);
    cbbFxfs   = Place<TqvComboBoxValue>  ("cbbFxfs",   "",                 386, 246, 177);
    Label19   = Place<TLabel>            ("Label19",   "利息计算方法",      13, 279,   0);
    cbbLxjsff = Place<TqvWideComboBox>   ("cbbLxjsff", "",                  98, 279, 177);
    Label32   = Place<TLabel>            ("Label32",   "SPPI测试",         296, 279,   0);
    cbsppics  = Place<TqvComboBoxValue>  ("cbsppics",  "",                 386, 279, 177);
    Label20   = Place<TLabel>            ("Label20",   "是否贷款",          13, 311,   0);
    cbbSfdk   = Place<TqvComboBoxValue>  ("cbbSfdk",   "",                  98, 311, 177);
    Label8    = Place<TLabel>            ("Label8",    "业务代码",         296, 311,   0);
    edtywdm   = Place<TQvEdit>           ("edtywdm",   "",                 386, 311, 177);
    Label10   = Place<TLabel>            ("Label10",   "计提标志",          13, 343,   0);
    cbbJsbz   = Place<TqvComboBoxValue>  ("cbbJsbz",   "",                  98, 343, 177);
    Label11   = Place<TLabel>            ("Label11",   "计提比例(%)",      296, 343,   0);
    edtJsbl   = Place<TCurrencyEdit>     ("edtJsbl",   "",                 386, 343, 177);

    SetupSharedControls();
    edtMz->SetDecimalPlaces(2);
    addItems(cbbQjjj, {{"净价", "0"}, {"全价", "1"}});
    addItems(cbbJxfs, {{"固息", "0"}, {"浮息", "2"}});
    // Attached after the items are in, so filling the list cannot run the rule.
    cbbJxfs->OnChange = [this](QObject *sender) { cbbJxfsChange(sender); };
    edtNll->SetDecimalPlaces(8);
    edtNll->SetDisplayFormat(QStringLiteral(",0.########;-,0.########"));
    edtNll->SetMinValue(0);
    edtNll->SetMaxValue(1000000);
    edtPer1->setText(QStringLiteral("%"));
    // Serves as the unit sign behind the rate, not as an input.
    edtPer1->setReadOnly(true);
    btnFxllsz->setText(QStringLiteral("进入浮息利率设置"));
    btnFxllsz->hide();
    connect(btnFxllsz, &QPushButton::clicked, this, [this] { btnFxllszClick(); });
    for (TqvfDateTimePicker *date : {dtpQXRQ, dtpDqrq})
        date->SetKind(dtkDate);
    dtpSCFXR->SetShowCheckbox(true);
    dtpSCFXR->OnChange = [this](QObject *sender) { dtpSCFXRChange(sender); };
    // The items of this list come from a dictionary in FormCreate(); those of cbbLxjsff depend on
    // the frequency and come from cbbFxfsChange().
    cbbFxfs->SetStyle(csDropDownList);
    cbbFxfs->setMaxVisibleItems(16);
    cbbFxfs->OnChange = [this](QObject *sender) { cbbFxfsChange(sender); };
    cbbLxjsff->SetStyle(csDropDownList);
    cbbLxjsff->setMaxVisibleItems(16);
    cbsppics->SetStyle(csDropDownList);
    cbsppics->setMaxVisibleItems(16);
    addItems(cbbSfdk, {{"否", "0"}, {"是", "1"}});
    cbbSfdk->setCurrentIndex(0);
    // The loan flag runs the accrual rule as the accrual flag does.
    cbbSfdk->OnChange = [this](QObject *sender) { cbbJsbzChange(sender); };
    edtJsbl->SetDecimalPlaces(2);
    edtJsbl->SetMinValue(0);
}

TZqjbxxSet::~TZqjbxxSet() = default;

// Fills the lists that need the host and sets the defaults. Each change rule is also called
// directly, so the dependent controls are right whether or not setting an index fired it.
void TZqjbxxSet::FormCreate(QObject *Sender)
{
    TInstrumentSet::FormCreate(Sender);
    // A selection that is already there is kept; the fixed rate is just the fallback.
    if (cbbJxfs->currentIndex() < 0)
        cbbJxfs->setCurrentIndex(0);
    cbbJxfsChange(cbbJxfs);
    addItems(cbsppics, {{"未经测试", "-1"}, {"不通过", "0"}, {"通过", "1"}});
    cbsppics->setCurrentIndex(0);
    QStringList codes;
    QStringList names;
    FillDictionary(QStringLiteral("债券付息方式"), codes, names);
    {
        // Without this, adding an item could select it and rebuild the method list in the middle
        // of the fill. The rule runs once after the list is complete.
        const TNotifyEvent handler = cbbFxfs->changeHandler();
        cbbFxfs->setChangeHandler(nullptr);
        for (qsizetype i = 0; i < codes.size(); ++i)
            cbbFxfs->AddItemValue(names.at(i), codes.at(i));
        cbbFxfs->setChangeHandler(handler);
    }
    if (cbbFxfs->count() > 0)
        cbbFxfs->setCurrentIndex(0);
    // With an empty dictionary the frequency is empty, which counts as neither "1" nor "2", so the
    // full method list is offered. CheckInput() then refuses the missing frequency.
    cbbFxfsChange(cbbFxfs);
    const TDateTime working = GetWorkingDate();
    dtpDqrq->SetDate(working);
    dtpSCFXR->SetDateTime(working);
    // The date is preset but unchecked, so EntryParams() sends an empty first payment day until
    // the user ticks it.
    dtpSCFXR->SetChecked(false);
    dtpSCFXRChange(dtpSCFXR);
}

void TZqjbxxSet::cbbJxfsChange(QObject *)
{
    // Code "0" shows the rate box, "2" the schedule button, and with any other value, such as an
    // empty one, neither is shown.
    const QString method = cbbJxfs->GetValue();
    btnFxllsz->setVisible(method == kFloating);
    edtNll->setVisible(method == kFixed);
    edtPer1->setVisible(method == kFixed);
    // A rate typed earlier must not be sent with a debt whose rate is not fixed. It is lost: going
    // back to the fixed rate starts from 0.
    if (method != kFixed)
        edtNll->SetValue(0);
}

void TZqjbxxSet::cbbFxfsChange(QObject *)
{
    const QString frequency = cbbFxfs->GetValue();
    // For the frequencies "1" and "2" the two by-frequency methods (10 and 27) are dropped,
    // leaving 20, 17, 12 and 13.
    const bool byFrequency = frequency != QLatin1String("1") && frequency != QLatin1String("2");
    // Clearing and refilling must not fire change handling for the passing states of the list.
    const TNotifyEvent handler = cbbLxjsff->changeHandler();
    cbbLxjsff->setChangeHandler(nullptr);
    cbbLxjsff->clearItems();
    for (const Method &m : kMethods) {
        const QString code = QString::fromLatin1(m.code);
        if (!byFrequency && (code == QLatin1String("10") || code == QLatin1String("27")))
            continue;
        cbbLxjsff->AddItemValue(QString::fromUtf8(m.caption), code);
    }
    cbbLxjsff->setChangeHandler(handler);
    // Discards any method chosen before, so whoever sets both has to set the frequency first and
    // the method second.
    cbbLxjsff->setCurrentIndex(0);
}

void TZqjbxxSet::dtpSCFXRChange(QObject *)
{
    // Without its check the picker shows no date.
    dtpSCFXR->SetFormat(dtpSCFXR->Checked() ? QString() : QStringLiteral("'"));
}

QList<TRecordPair> TZqjbxxSet::RecordPairs() const
{
    // L_FXPL stands before L_LXJSFF because a new frequency rebuilds the method list and resets
    // its choice. L_JXFS can follow EN_NLL, as cbbJxfsChange() clears the rate only when it is not
    // fixed.
    return QList<TRecordPair>{{"vc_zqdm", edtGqdm},   {"vc_zqjc", edtGqmc}, {"VC_FXJG", edtFxf},   {"EN_MGMZ", edtMz},
                              {"vc_jsbz", cbbBz},     {"d_fxrq", dtpFxsj},  {"C_QJJJ", cbbQjjj},   {"EN_NLL", edtNll},
                              {"D_QXR", dtpQXRQ},     {"D_DQR", dtpDqrq},   {"D_SCFXR", dtpSCFXR}, {"L_FXPL", cbbFxfs},
                              {"L_LXJSFF", cbbLxjsff}}
        + AccrualPairs() + QList<TRecordPair>{{"L_ISSPPI", cbsppics}, {"L_JXFS", cbbJxfs}, {"L_SFDK", cbbSfdk}};
}

QList<TqvfDateTimePicker *> TZqjbxxSet::WorkingDateControls() const
{
    return {dtpFxsj};
}

bool TZqjbxxSet::takeNewNumber()
{
    Variant result;
    QString error;
    // Only a positive answer is a number; 0 and negative values both count as failure.
    const int number = BussinessMethod(QStringLiteral("Data_Tgqxx_Get_NewID"), QString(), result, error);
    if (number > 0) {
        RecordId = number;
        return true;
    }
    // Without a number the debt and its rates could not be saved under one.
    qvMsgBox(error.isEmpty() ? QStringLiteral("无法取得新的债权编号") : error, windowTitle(), MB_ICONSTOP);
    StopOpening();
    return false;
}

void TZqjbxxSet::PrepareAdd()
{
    // takeNewNumber() has already reported the failure and stopped the opening.
    if (!takeNewNumber())
        return;
    // Makes the start day equal to the issue day, which CheckInput() accepts, instead of leaving
    // the two to disagree from the outset.
    dtpQXRQ->SetDate(dtpFxsj->GetDate());
}

void TZqjbxxSet::PrepareMode(int Mode)
{
    // Holds for view, verify and edit; a copy replaces it below with a number of its own.
    RecordId = RecordKey.toInt();
    switch (Mode) {
    case omView:
    case omVerify:
        // The schedule can still be looked at.
        btnFxllsz->setEnabled(true);
        break;
    case omCopy:
        // Remembered separately because takeNewNumber() overwrites RecordId, while readRates()
        // needs both numbers: the source to copy from and the new one to copy to.
        CopyFrom = RecordKey.toInt();
        takeNewNumber();
        break;
    default:
        break;
    }
}

void TZqjbxxSet::showEvent(QShowEvent *event)
{
    TInstrumentSet::showEvent(event);
    // Show events can come repeatedly, and a second read would overwrite edits not yet saved. An
    // import needs no schedule, as its rows bring none.
    if (!m_ratesRead && !Importing())
        readRates();
}

void TZqjbxxSet::readRates()
{
    // Set before the call, so a failed read is not tried again at the next show event.
    m_ratesRead = true;
    Variant result;
    // A copy asks for the source's schedule under the new number; every other mode reads the
    // schedule of RecordId itself.
    const bool copying = DialogMode == dmCopy;
    const bool read = copying ? CallOrReport(QStringLiteral("TGQLL_List_Copy"), FormatParam(kCopyRatesParams, {RecordId, CopyFrom}),
                                             result, windowTitle(), MB_ICONWARNING)
                              : CallOrReport(QStringLiteral("TGQLL_List"), FormatParam(kRatesParams, {RecordId, VerifyFlag}), result,
                                             windowTitle(), MB_ICONWARNING);
    if (!read || !XmlToRecordSet(result.toString())) {
        // A schedule that could not be read is never overwritten.
        if (read)
            qvMsgBox(QStringLiteral("浮息利率数据格式错误"), windowTitle(), MB_ICONWARNING);
        // Besides locking the window, this makes RatesToSave() false, which is what keeps the
        // unread schedule from being sent.
        btnFxllsz->setEnabled(false);
        return;
    }
    // Kept unfiltered, because versionRates() later cuts both the pending and the verified version
    // out of it.
    LoadedRates = result.toString();
    // A pending record's rows hold both versions: the window edits the
    // pending one.
    EditedRates = DialogMode == dmEdit ? versionRates(pendingRecord()) : LoadedRates;
    // A copy brings the copied debt's rates to the new one.
    bool any = false;
    // Called for the any flag alone; the returned document is not needed.
    rowsOf(LoadedRates, QString(), &any);
    // A copied schedule counts as changed from the start. Otherwise it would reach the new debt
    // only if the user opened and confirmed the rate window.
    m_ratesChanged = copying && any;
    // The comparison view marks the rate button as it marks a changed box.
    if (DialogMode == dmViewOrVerify && RecordXgbz == 2
        && qvGqRateFrm::RatesDiffer(versionRates(true), versionRates(false)))
        btnFxllsz->SetFontColor(ChangedColor);
}

// A pending edit shown against its verified version, its changed version
// chosen, whose schedule differs from the verified one.
bool TZqjbxxSet::schedulesCompared() const
{
    // isVisibleTo() asks whether the panel would show once the dialog does, so the answer does not
    // depend on the dialog being on screen already.
    return RecordXgbz == 2 && VerifyPanel->isVisibleTo(this) && !RadioButton1->isChecked()
           && qvGqRateFrm::RatesDiffer(versionRates(true), versionRates(false));
}

bool TZqjbxxSet::pendingRecord() const
{
    // A pending add or edit; a pending delete keeps the verified rows.
    return RecordXgbz == 1 || RecordXgbz == 2;
}

// The host gives a pending record's version of the schedule as its l_xgbz 1
// rows (the verified rows when its change left them alone, none when it
// emptied them), the verified version as the l_xgbz 0 rows.
QString TZqjbxxSet::versionRates(bool pending) const
{
    // Without an l_xgbz field rowsOf() does not filter, so both versions are then the entire
    // document and show no difference.
    return rowsOf(LoadedRates, pending ? QStringLiteral("l_xgbz=1") : QStringLiteral("l_xgbz=0"));
}

QString TZqjbxxSet::RatesForWindow() const
{
    // Reopening the rate window while adding, copying or editing continues from the rates last
    // confirmed, not from the host's answer.
    if (DialogMode != dmViewOrVerify)
        return EditedRates;
    // With the panel shown, RadioButton1 chooses the verified version; without it the record's own
    // state decides.
    if (VerifyPanel->isVisibleTo(this))
        return versionRates(!RadioButton1->isChecked());
    return versionRates(pendingRecord());
}

int TZqjbxxSet::RateMode() const
{
    // 1 is the viewing mode, whose result btnFxllszClick() drops; 2 is for editing an existing
    // debt; adding and copying share 0.
    switch (DialogMode) {
    case dmViewOrVerify:
        return 1;
    case dmEdit:
        return 2;
    default:
        return 0;
    }
}

void TZqjbxxSet::btnFxllszClick()
{
    // Both texts are handed to the rate window, so blanks alone do not count as filled in.
    if (edtGqdm->text().trimmed().isEmpty() || edtGqmc->text().trimmed().isEmpty()) {
        qvMsgBox(QStringLiteral("请先填入债权市场代码和债权市场名称"), QStringLiteral("浮息利率设置"), MB_ICONWARNING);
        return;
    }
    // A checker looking at the changed version sees what changed.
    if (DialogMode == dmViewOrVerify && schedulesCompared()) {
        qvGqRateFrm::CompareRates(RecordId, edtGqdm->text(), edtGqmc->text(), versionRates(true), versionRates(false));
        return;
    }
    QString rates = RatesForWindow();
    // rates is passed in and written back. After a false result, or in viewing mode, the local
    // copy is dropped and the dialog's state stays as it was.
    if (!qvGqRateFrm::EditRates(RecordId, edtGqdm->text(), edtGqmc->text(), RateMode(), rates) || RateMode() == 1)
        return;
    // Nothing is sent yet: the rates wait here until the dialog is saved.
    EditedRates = rates;
    m_ratesChanged = true;
}

bool TZqjbxxSet::RatesToSave() const
{
    // The button is visible only for a floating rate and disabled after a failed read. If the user
    // edits the schedule and then switches to a fixed rate, the edited rows are therefore not
    // sent.
    return m_ratesChanged && btnFxllsz->isVisibleTo(this) && btnFxllsz->isEnabled();
}

bool TZqjbxxSet::sendRates(const QString &caption, int flags, QString *error)
{
    // Works on a parsed copy, so EditedRates stays free of the request's attributes and a repeated
    // attempt starts from the same text.
    TXMLOperator doc(EditedRates);
    doc.SetElement(QString(), {QStringLiteral("mainbh"), QStringLiteral("verify")}, {RecordId, VerifyFlag});
    // A change of the rates alone carries the record's stamp as the dialog's
    // view answered it, so the host refuses it over a change made since;
    // after the debt's own edit the stamp is no longer the record's.
    if (m_ratesOnly && !RecordStamp.isEmpty())
        doc.SetElement(QString(), {QStringLiteral("xgxh")}, {Variant(RecordStamp)});
    Variant result;
    // Two ways to report: with an error pointer nothing is shown and the caller gets the text, so
    // it can ask its own question; with null, CallOrReport() shows the message using caption and
    // flags.
    if (error) {
        QString text;
        const bool sent = BussinessMethod(QStringLiteral("TGQLL_Update"), doc.xml(), result, text) >= 0;
        *error = text;
        return sent;
    }
    return CallOrReport(QStringLiteral("TGQLL_Update"), doc.xml(), result, caption, flags);
}

bool TZqjbxxSet::SendEdit()
{
    // Set on each edit before anything is sent, because sendRates() decides by it whether to add
    // the stamp and AfterSave() whether the rates are still to go.
    m_ratesOnly = RatesToSave() && !RecordChanged();
    if (!m_ratesOnly)
        return TInstrumentSet::SendEdit();
    // Only the schedule changed: the host makes it the debt's change.
    return sendRates(windowTitle(), MB_ICONSTOP, nullptr);
}

// Sends the schedule after an add, a copy or an edit that changed the debt too. By then the debt
// is stored and cannot be held back by a failure here.
void TZqjbxxSet::AfterSave()
{
    if (m_ratesOnly || !RatesToSave())
        return;
    QString error;
    // Repeats until the host accepts the rates or the user declines. Caption and flags are
    // placeholders, as the error pointer turns that reporting off.
    while (!sendRates(QString(), 0, &error)) {
        const QString question = QStringLiteral("债权基本信息已保存，但浮息利率没有保存：\n") + error
            + QStringLiteral("\n是否重新保存浮息利率？");
        if (qvMsgBox(question, QStringLiteral("修改浮息利率"), MB_YESNO | MB_ICONWARNING) != IDYES)
            return;
    }
}

// Returns the first problem found, with the control it belongs to; an empty message means the
// input is accepted. Both manual entry and ReadRow() rely on it, so a rule added here also applies
// to imports.
TCategoryDialog::InputProblem TZqjbxxSet::CheckInput() const
{
    if (cmbZT->GetCodes().isEmpty())
        return {cmbZT, QStringLiteral("账套不能为空")};
    if (edtGqdm->text().isEmpty())
        return {edtGqdm, QStringLiteral("债权代码不能为空")};
    if (edtGqmc->text().isEmpty())
        return {edtGqmc, QStringLiteral("债权名称不能为空")};
    if (cbbBz->currentText().isEmpty())
        return {cbbBz, QStringLiteral("币种不能为空")};
    if (!(edtMz->Value() > 0))
        return {edtMz, QStringLiteral("每份面值必须大于0")};
    if (cbbQjjj->GetValue().isEmpty())
        return {cbbQjjj, QStringLiteral("全价净价不能为空")};
    if (edtNll->Value() < 0)
        return {edtNll, QStringLiteral("年利率不能小于0")};
    // The dates must run issue, start, maturity, and equal days pass: issue and start both on
    // 2020-01-02 are accepted, a start on 2020-01-01 is refused.
    if (dayOf(dtpQXRQ->GetDate()) < dayOf(dtpFxsj->GetDate()))
        return {dtpQXRQ, QStringLiteral("起息日期不能小于发行日期")};
    if (dayOf(dtpDqrq->GetDate()) < dayOf(dtpQXRQ->GetDate()))
        return {dtpDqrq, QStringLiteral("到期日期不能小于起息日期")};
    // An unchecked picker still holds a date, which must not be judged, since it is not sent
    // either.
    if (dtpSCFXR->Checked() && dayOf(dtpSCFXR->DateTime()) < dayOf(dtpQXRQ->GetDate()))
        return {dtpSCFXR, QStringLiteral("首次付息日不能小于起息日期")};
    if (cbbFxfs->GetValue().isEmpty())
        return {cbbFxfs, QStringLiteral("付息频率不能为空")};
    if (cbbLxjsff->GetValue().isEmpty())
        return {cbbLxjsff, QStringLiteral("利息计算方法不能为空")};
    if (cbsppics->GetValue().isEmpty())
        return {cbsppics, QStringLiteral("SPPI测试不能为空")};
    return BusinessCodeInput();
}

QString TZqjbxxSet::ViewParams() const
{
    return FormatParam(kViewParams, {RecordKey, ContractSwitch});
}

QString TZqjbxxSet::EntryParams() const
{
    // The order is that of the placeholders from ztbh to Verify.
    const QVector<Variant> head{cmbZT->GetCodes(), edtGqdm->text(), edtGqmc->text(), cbbBz->GetValue(),
                                qvDateToStr(dtpFxsj->GetDate()), edtFxf->text().trimmed(), edtMz->Number(),
                                VerifyFlag};
    // From C_QJJJ to L_SFDK, again in placeholder order. An unchecked first payment day goes out
    // as an empty string instead of the date the picker holds.
    const QVector<Variant> tail{cbbQjjj->GetValue(),
                                edtNll->Number(),
                                qvDateToStr(dtpQXRQ->GetDate()),
                                qvDateToStr(dtpDqrq->GetDate()),
                                dtpSCFXR->Checked() ? qvDateToStr(dtpSCFXR->DateTime()) : QString(),
                                cbbFxfs->GetValue(),
                                cbbLxjsff->GetValue(),
                                ContractSwitch,
                                edtywdm->text().trimmed(),
                                cbbJsbz->GetValue(),
                                edtJsbl->PercentFraction(),
                                cbsppics->GetValue(),
                                cbbJxfs->GetValue(),
                                cbbSfdk->GetValue()};
    // An edit names the record by RecordNo. Adding and copying both take the add request with the
    // RecordId drawn from the host beforehand.
    if (DialogMode == dmEdit)
        return FormatParam(kEditParams, QVector<Variant>{RecordNo} + head + QVector<Variant>{RecordXgbz} + tail);
    return FormatParam(kAddParams, QVector<Variant>{RecordId} + head + tail);
}

QString TZqjbxxSet::VerifyParams() const
{
    return FormatParam(kVerifyParams, {RecordNo, RecordXgbz, ContractSwitch});
}

// Fills the dialog's controls from one sheet row and stops at the first cell that fails, so later
// columns are not looked at. The order of the reads matters where one control depends on another.
bool TZqjbxxSet::ReadRow(QStringList &Errors, const Workbook &Sheet, int Row)
{
    if (!ReadBook(Errors, Sheet, Row))
        return false;
    if (!CellText(Errors, Row, Sheet.cells(Row, 2), QStringLiteral("债权市场代码"), edtGqdm)
        || !CellText(Errors, Row, Sheet.cells(Row, 3), QStringLiteral("债权市场名称"), edtGqmc))
        return false;
    // A caption names an item; the selection runs no change rule (the
    // frequency's runs after it).
    const auto select = [&](TqvComboBoxValue *box, int column, const char *message) {
        // An empty cell is not reported here; CheckInput() at the end judges whatever value the
        // box then has.
        const QString text = Sheet.cells(Row, column);
        const TNotifyEvent handler = box->changeHandler();
        box->setChangeHandler(nullptr);
        const bool found = SelectCaption(box, text);
        box->setChangeHandler(handler);
        if (found || text.isEmpty())
            return true;
        return RowProblem(Errors, Row, Format(QString::fromUtf8(message), {text}));
    };
    if (!select(cbbBz, 4, "没有币种%s对应的[币种]信息"))
        return false;
    // Numbers and dates the cells do not hold are refused, not stored as 0
    // or as the working date: a debt's rate and dates feed its valuation.
    if (!CellNumber(Errors, Row, Sheet.cells(Row, 5), QStringLiteral("每份面值"), edtMz))
        return false;
    if (!CellText(Errors, Row, Sheet.cells(Row, 6), QStringLiteral("发行方"), edtFxf))
        return false;
    // Handed to each CellDate() call below as the fallback date.
    const TDateTime working = GetWorkingDate();
    TDateTime date = working;
    if (!CellDate(Errors, Row, Sheet.cells(Row, 7), QStringLiteral("发行日期"), date, working))
        return false;
    dtpFxsj->SetDate(date);
    if (!select(cbbQjjj, 8, "没有全价净价%s对应的[全价净价]信息"))
        return false;
    // The rate has a column but the interest mode has none, so cbbJxfs keeps the mode it already
    // has.
    if (!CellNumber(Errors, Row, Sheet.cells(Row, 9), QStringLiteral("年利率(%)"), edtNll))
        return false;
    if (!CellDate(Errors, Row, Sheet.cells(Row, 10), QStringLiteral("起息日"), date, working, true))
        return false;
    dtpQXRQ->SetDate(date);
    if (!CellDate(Errors, Row, Sheet.cells(Row, 11), QStringLiteral("到期日"), date, working, true))
        return false;
    dtpDqrq->SetDate(date);
    // Taken from the cell itself, because after CellDate() the variable date no longer shows
    // whether the cell was blank.
    const bool firstPayment = !Sheet.cells(Row, 12).trimmed().isEmpty();
    if (!CellDate(Errors, Row, Sheet.cells(Row, 12), QStringLiteral("首次付息日"), date, working))
        return false;
    // Set in both directions, so the check mark depends on this row and not on an earlier state of
    // the picker.
    dtpSCFXR->SetChecked(firstPayment);
    if (firstPayment)
        dtpSCFXR->SetDateTime(date);
    if (!select(cbbFxfs, 13, "没有付息频率%s对应的[付息频率]信息"))
        return false;
    // select() silenced the change rule, so the method list must be rebuilt here before column 14
    // is matched. With frequency code "1", for example, "按付息频率计息（2.29计息）" is then no longer listed
    // and the row is refused.
    cbbFxfsChange(cbbFxfs);
    if (!select(cbbLxjsff, 14, "没有利息计算方法%s对应的[利息计算方法]信息")
        || !select(cbsppics, 15, "没有SPPI测试%s对应的[SPPI测试]信息")
        || !select(cbbSfdk, 16, "没有是否贷款%s对应的[是否贷款]信息"))
        return false;
    if (!ReadAccrual(Errors, Sheet, Row, 17, 18))
        return false;
    // Catches what single cells cannot show, such as a maturity before the start day or a required
    // box left empty.
    const InputProblem check = CheckInput();
    if (!check.message.isEmpty())
        return RowProblem(Errors, Row, check.message);
    return true;
}
