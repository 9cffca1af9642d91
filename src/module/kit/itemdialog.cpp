/*
 * Builds and runs the dialog of a record tied to a contract item, with layout, figures, checks and
 * import rules taken from a TItemKind. The constructor places the controls, and FormCreate
 * prepares the item list and the layout before the base's FormCreate runs the first book change. A
 * book change refills types and items and ends in ItemChange, which shows the selected item's
 * details. ReadRow puts a spreadsheet row into the same controls and ends with CheckInput, so
 * imported and typed records meet the same check. Figures and FigureBoxes are matched by index
 * throughout and must stay parallel.
 */
#include "itemdialog.h"

#include "Tzlx.h"

#include <controls/combobook.h>
#include <controls/comboboxvalue.h>
#include <controls/currencyedit.h>
#include <controls/datetimepicker.h>
#include <controls/qvcontrols.h>
#include <hostintf/dllinterface.h>
#include <hostintf/xmloperator.h>
#include <services/pubutils.h>
#include <values/datetime.h>
#include <values/format.h>
#include <workbook/workbook.h>

namespace {

// The host's request templates, sent exactly as written (spacing included).
const QString kItemParams = QStringLiteral("<Param ztbh=\"%s\" />");
const QString kItemNumberParams = QStringLiteral("<Params ztbh=\"%s\" hydm=\"%s\"/>");

} // namespace

TCategoryDialogDecl ItemDecl(const QString &businessName, const TItemKind &kind, TCompareStyle compare)
{
    TCategoryDialogDecl d;
    d.BusinessName = businessName;
    d.NumberField = QStringLiteral("l_bh");
    d.Compare = compare;
    d.ViewMethod = kind.Methods + QStringLiteral("_View");
    d.AddMethod = kind.Methods + QStringLiteral("_Add");
    d.EditMethod = kind.Methods + QStringLiteral("_Edit");
    d.VerifyMethod = kind.Methods + QStringLiteral("_Verify");
    return d;
}

// The kind is copied into m_kind, so the caller's object need not outlive the dialog. Qt's default
// tab order follows the creation of the widgets, so the order of the Place calls matters as well
// as their coordinates.
TItemDialog::TItemDialog(const TCategoryDialogDecl &decl, const TItemKind &kind, const TItemControlNames &names,
                         QWidget *parent)
    : TCategoryDialog(decl, parent)
    , m_kind(kind)
{
    SetClientSize(m_kind.Client.width(), m_kind.Client.height());
    const int *y = m_kind.Rows;
    const int l = m_kind.LabelX[0], r = m_kind.LabelX[1];
    const int b = m_kind.BoxX[0], c = m_kind.BoxX[1];
    const QString &n = m_kind.KindName;

    //            kind                            name                 caption            x   y      width
    BookLabel     = Place<TLabel>          ("Label12",           "账套＊",           l,  y[0],   0);
    cmbZT         = Place<TqvComboBook>    ("cmbZT",             "",                 b,  y[0], 177);
    ItemLabel     = Place<TLabel>          (names.ItemLabel,     "合约代码＊",       r,  y[0],   0);
    ItemBox       = Place<TqvComboBoxValue>(names.Item,          "",                 c,  y[0], 177);
    ItemNameLabel = Place<TLabel>          (names.ItemNameLabel, "合约名称",         l,  y[1],   0);
    ItemNameBox   = Place<TEdit>           (names.ItemName,      "",                 b,  y[1], 177);
    CodeLabel     = Place<TLabel>          (names.CodeLabel,     n + "市场代码",     r,  y[1],   0);
    CodeBox       = Place<TEdit>           (names.Code,          "",                 c,  y[1], 177);
    NameLabel     = Place<TLabel>          (names.NameLabel,     n + "市场名称",     l,  y[2],   0);
    NameBox       = Place<TEdit>           (names.Name,          "",                 b,  y[2], 177);
    DateLabel     = Place<TLabel>          (names.DateLabel,     m_kind.DateCaption, r,  y[2],   0);
    DateBox       = Place<TqvfDateTimePicker>(names.Date,        "",                 c,  y[2], 177);
    // Placed between the date and the type so that the figures also come there in the tab order.
    placeFigures();
    TypeLabel     = Place<TLabel>          (names.TypeLabel,     "投资类型",  m_kind.TypeLabelX, m_kind.TypeY,   0);
    cbbTzlx       = Place<TqvComboBoxValue>("cbbTzlx",           "",          m_kind.TypeBoxX,   m_kind.TypeY, 177);

    cmbZT->SetBookType(QStringLiteral("用户账套"));
    cmbZT->SetMultiSelect(false);
    cmbZT->SetShowEditButton(true);
    if (m_kind.ItemDropDownList) {
        ItemBox->SetStyle(csDropDownList);
    } else {
        ItemBox->SetStyle(csDropDown);
        ItemBox->SetMatchDirection(mdPart);
    }
    ItemBox->setMaxVisibleItems(16);
    ItemBox->SetMatchText(true);
    ItemBox->OnChange = [this](QObject *) { ItemChange(); };
    ItemNameBox->setMaxLength(100);
    CodeBox->setMaxLength(20);
    NameBox->setMaxLength(100);
    DateBox->SetKind(dtkDate);
    DateBox->SetFormat(QString()); // the short date format
    DateBox->setCalendarPopup(true);
    cbbTzlx->SetStyle(csDropDownList);
    cbbTzlx->setMaxVisibleItems(16);
}

TItemDialog::~TItemDialog() = default;

// Adds exactly one box to FigureBoxes for each figure, in the kind's order, which CheckInput and
// readFigures rely on. CurrencyBoxes gets an entry only for a figure with a currency, so its
// indexes do not match the figures'.
void TItemDialog::placeFigures()
{
    for (const TItemFigure &f : std::as_const(m_kind.Figures)) {
        Place<TLabel>(f.Label, f.Caption, f.LabelX, f.Y, 0);
        TCurrencyEdit *box = Place<TCurrencyEdit>(f.Box, "", f.BoxX, f.Y, f.Width);
        box->SetDecimalPlaces(f.Decimals);
        box->SetDisplayFormat(QString::fromLatin1(f.Display));
        box->setMaxLength(f.MaxLength);
        // The lower limit 0 comes only together with Max; a figure without Max keeps the range the
        // box has by itself.
        if (f.Max) {
            box->SetMinValue(0);
            box->SetMaxValueText(QString::fromLatin1(f.Max));
        }
        if (f.FormatOnEditing)
            box->SetFormatOnEditing(true);
        FigureBoxes << box;
        if (f.Currency) {
            // The currency box starts after the figure's box and the gap: BoxX 100, Width 135 and
            // CurrencyGap 2 put it at x 237.
            TEdit *currency = Place<TEdit>(f.Currency, "", f.BoxX + f.Width + f.CurrencyGap, f.Y, f.CurrencyWidth);
            currency->setFocusPolicy(Qt::NoFocus);
            CurrencyBoxes << currency;
        }
    }
}

// Looks a box up by its object name, letter case included; nullptr when no figure has that name,
// so a caller must pass a name from the kind's figures.
TCurrencyEdit *TItemDialog::Figure(const char *box) const
{
    for (TCurrencyEdit *e : FigureBoxes)
        if (e->objectName() == QLatin1String(box))
            return e;
    return nullptr;
}

void TItemDialog::FormCreate(QObject *Sender)
{
    // The columns must be declared before the base's FormCreate below: the first book change loads
    // the items in there, and ItemChange and readItemCode read these columns by name.
    for (const char *column : {"vc_hydm", "vc_zqdm", "vc_hymc", "vc_zqjc", "vc_jsbz"})
        ItemBox->AddExtraColumn(QString::fromLatin1(column));
    // Only the exact text "0" changes the layout; an empty or any other value leaves it as the
    // constructor placed it.
    if (ReadSysParam(0, m_kind.LayoutSwitch, QString()) == QLatin1String("0")) {
        // The instruments are the items: their code and name take the
        // item's boxes, and the rows below close up.
        for (const auto &[label, caption] : {std::pair{ItemLabel, QStringLiteral("市场代码＊")},
                                             std::pair{ItemNameLabel, QStringLiteral("市场名称")}}) {
            label->setText(m_kind.KindName + caption);
            // The new caption differs in length from the old one, so the label is fitted to it
            // again.
            label->resize(label->sizeHint().width(), label->height());
        }
        const QList<QWidget *> hidden{CodeLabel, CodeBox, NameLabel, NameBox};
        for (QWidget *w : hidden)
            w->hide();
        // Read before the client area shrinks, so that the loop compares all controls with the
        // footer of the old layout.
        const int footer = PanelFoot->y();
        // Moves what lies between the market-name row and the footer. The date shares that row and
        // so moves too: with Rows[2] at 110 and Shift 30 it goes to y 80. Header, footer and the
        // hidden boxes stay where they are.
        for (QWidget *w : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            if (!hidden.contains(w) && w != PanelHead && w->y() >= m_kind.Rows[2] && w->y() < footer)
                w->move(w->x(), w->y() - m_kind.Shift);
        SetClientSize(m_kind.Client.width(), m_kind.Client.height() - m_kind.Shrink);
    }
    // The book selector's first book change runs in here (the kit's).
    TCategoryDialog::FormCreate(Sender);
    QList<QWidget *> fixed{ItemNameBox, CodeBox, NameBox};
    for (TEdit *box : std::as_const(CurrencyBoxes))
        fixed << box;
    SetControlsReadOnly(fixed, true);
}

// Controls are looked up by object name at each call, so the names given to SetPairs must match
// those the controls were placed with; a name that matches none yields a null control.
QList<TRecordPair> TItemDialog::RecordPairs() const
{
    QList<TRecordPair> pairs;
    for (const auto &[field, control] : m_pairs)
        pairs << TRecordPair{field, control == QLatin1String("cmbZT") ? static_cast<QWidget *>(cmbZT)
                                                                     : findChild<QWidget *>(control)};
    return pairs;
}

void TItemDialog::cmbZTChange(QObject *)
{
    const QString book = cmbZT->GetCodes();
    // Without a book the types, the items and the boxes stay as they were.
    if (book.isEmpty())
        return;
    // FillChoices both fills the type box for the book and answers whether the user may change it.
    SetControlReadOnly(cbbTzlx, Tzlx::FillChoices(cbbTzlx, book, m_kind.Types, DialogMode == dmViewOrVerify));
    LoadItems(ItemBox, m_kind.ItemMethod, FormatParam(kItemParams, {book}));
    ItemBox->SetMatchValue(true);
    ItemBox->SetMatchText(true);
    // The first item is selected, or none (-1) when the book has no items.
    ItemBox->setCurrentIndex(ItemBox->count() > 0 ? 0 : -1);
    // Called directly, so the boxes show the new list's item whether or not setting the index
    // raised OnChange.
    ItemChange();
}

void TItemDialog::ItemChange()
{
    const auto extra = [this](const char *column) { return ItemBox->GetExtraValue(QString::fromLatin1(column)); };
    CodeBox->setText(extra("vc_zqdm"));
    NameBox->setText(extra("vc_zqjc"));
    ItemNameBox->setText(extra("vc_hymc"));
    // All currency boxes show the one settlement currency of the item.
    for (TEdit *box : std::as_const(CurrencyBoxes))
        box->setText(extra("vc_jsbz"));
}

QList<TqvfDateTimePicker *> TItemDialog::WorkingDateControls() const
{
    return {DateBox};
}

// Answers the first problem found, or one with an empty message when the input passes. The control
// is null when the kind does not focus problems, so callers must judge by the message, as ReadRow
// does.
TCategoryDialog::InputProblem TItemDialog::CheckInput() const
{
    const auto problem = [this](QWidget *control, const QString &message) {
        return InputProblem{m_kind.FocusProblems ? control : nullptr, message};
    };
    if (cmbZT->GetCodes().isEmpty())
        return problem(cmbZT, QStringLiteral("账套不能为空"));
    if (ItemBox->GetValue().isEmpty())
        return problem(ItemBox, QStringLiteral("合约代码不能为空"));
    // A figure without a ZeroMessage may be 0. With two figures both at 0, of which only the
    // second has a message, the second one is refused.
    for (int i = 0; i < m_kind.Figures.size(); ++i)
        if (!m_kind.Figures[i].ZeroMessage.isEmpty() && FigureBoxes[i]->Value() == 0.0)
            return problem(FigureBoxes[i], m_kind.Figures[i].ZeroMessage);
    if (!m_kind.TypeRequired.isEmpty() && cbbTzlx->GetValue().isEmpty())
        return problem(cbbTzlx, m_kind.TypeRequired);
    return {};
}

// The one reader of every item record: book, item, date, figures, type, in
// this order, each refusal the row's problem in the design's words; the
// input check has the last word.
bool TItemDialog::ReadRow(QStringList &Errors, const Workbook &Sheet, int Row)
{
    const TItemRowRules &rules = m_kind.Import;
    const QString book = Sheet.cells(Row, 1).trimmed();
    // The book comes first because the item and the type are looked up in lists that depend on it.
    if (!ReadRowBook(Errors, Row, book))
        return false;
    const QString code = Sheet.cells(Row, 2);
    if (!rules.ItemEmpty.isEmpty() && code.isEmpty())
        return RowProblem(Errors, Row, rules.ItemEmpty);
    // A code found in the loaded list is settled here; a kind with ItemNumberMethod waits until
    // the other cells have passed, so a row refused for them costs no host call.
    if (rules.ItemNumberMethod.isEmpty() && !readItemCode(Errors, Row, code))
        return false;

    const TBlankDate blank = rules.BlankDate;
    TDateTime date = 0;
    if (!CellDate(Errors, Row, Sheet.cells(Row, 3), m_kind.DateTitle, date, GetWorkingDate(), blank == TBlankDate::Required))
        return false;
    // CellDate was told that a blank is allowed and was given the working date, so the cell itself
    // is tested here as well as the date.
    if (blank == TBlankDate::Malformed && (Sheet.cells(Row, 3).trimmed().isEmpty() || date == 0))
        return RowProblem(Errors, Row, m_kind.DateTitle + QStringLiteral("格式不正确"));
    DateBox->SetDate(date);
    if (!readFigures(Errors, Sheet, Row) || !readType(Errors, Row, Sheet.cells(Row, rules.TypeColumn)))
        return false;
    if (!rules.ItemNumberMethod.isEmpty() && !readItemNumber(Errors, Row, book, code))
        return false;

    // Catches what the cell readers let through, such as a zero figure when ZeroFigureMalformed is
    // off, or an empty type the kind requires.
    const InputProblem check = CheckInput();
    if (!check.message.isEmpty())
        return RowProblem(Errors, Row, check.message);
    return true;
}

bool TItemDialog::readItemCode(QStringList &Errors, int Row, const QString &code)
{
    const int item = ItemBox->IndexOfExtraValue(QStringLiteral("vc_hydm"), code);
    if (item < 0)
        return RowProblem(Errors, Row, m_kind.Import.ItemUnknown);
    // ItemChange follows explicitly, so the name, code and currency boxes match the item of this
    // row.
    ItemBox->setCurrentIndex(item);
    ItemChange();
    return true;
}

bool TItemDialog::readItemNumber(QStringList &Errors, int Row, const QString &book, const QString &code)
{
    Variant result;
    QString error;
    const int answer = BussinessMethod(m_kind.Import.ItemNumberMethod, FormatParam(kItemNumberParams, {book, code}),
                                       result, error);
    // The number is the call's result, or its code when the result is no number.
    bool isNumber = false;
    const int answered = result.toString().trimmed().toInt(&isNumber);
    // An answer of 1 with result "205" gives 205; an answer of 205 with a result that is no number
    // also gives 205; a negative answer gives 0, whatever the result holds. A numeric result of
    // "0" wins over a positive answer and is refused below.
    const int number = answer < 0 ? 0 : isNumber ? answered : answer;
    // The number must be an item of the book's list, selected.
    if (number > 0)
        ItemBox->SetValue(QString::number(number));
    // Reading the value back shows whether the list took the number. A failed call, a number of 0
    // or less and a number outside the list all end in the same row problem.
    if (number <= 0 || ItemBox->GetValue() != QString::number(number))
        return RowProblem(Errors, Row, m_kind.Import.ItemUnknown);
    return true;
}

bool TItemDialog::readFigures(QStringList &Errors, const Workbook &Sheet, int Row)
{
    for (int i = 0; i < m_kind.Figures.size(); ++i) {
        const TItemFigure &f = m_kind.Figures[i];
        // The box of a figure that is not read from the sheet is left untouched.
        if (f.SheetColumn <= 0)
            continue;
        if (!CellNumber(Errors, Row, Sheet.cells(Row, f.SheetColumn), f.Title, FigureBoxes[i]))
            return false;
        // CellNumber was handed the box, so the zero test reads the figure from there.
        if (m_kind.Import.ZeroFigureMalformed && !f.ZeroMessage.isEmpty() && FigureBoxes[i]->Value() == 0.0)
            return RowProblem(Errors, Row, f.Title + QStringLiteral("格式不正确"));
    }
    return true;
}

bool TItemDialog::readType(QStringList &Errors, int Row, const QString &type)
{
    const bool known = Tzlx::SelectCaption(cbbTzlx, type);
    const QString &malformed = m_kind.Import.TypeMalformed;
    // With TypeMalformed set, an unknown caption and a choice without a value are refused alike.
    // Without it, "ABC" as an unknown type gives "投资类型ABC不正确", while a known choice with an empty
    // value passes and is left to CheckInput.
    if (!malformed.isEmpty() && (!known || cbbTzlx->GetValue().isEmpty()))
        return RowProblem(Errors, Row, malformed);
    if (!known)
        return RowProblem(Errors, Row, Format(QStringLiteral("投资类型%s不正确"), {type}));
    return true;
}
