// The sheet part of an .xlsx read token by token: rows and their numbers,
// cells with their positions, types and styles, and each cell's value stored
// as its type says.
#include "xlsxsheet_p.h"

#include <QDateTime>

#include <cstdint>
#include <string_view>

namespace wssgq::workbook::xlsx {

namespace {

using Token = XmlReader::Token;

// A cell's t attribute.
enum class CellType { Number, Shared, InlineString, FormulaString, Boolean, Error, IsoDate };

// Where the reader is in the sheet part, the row and the cell it reads, and
// what the cell holds so far; each cell is stored at its end tag.
class SheetReader
{
public:
    // Keeps dateStyles by reference; the vector must stay unchanged and alive while the sheet is
    // read.
    SheetReader(SheetData &data, const std::vector<bool> &dateStyles, QString &reason)
        : m_data(data), m_dateStyles(dateStyles), m_reason(reason)
    {
    }

    // The handler of Package::parse.
    bool token(XmlReader &x, Token t)
    {
        if (t == Token::Text)
            return text(x);
        const std::string_view name = x.name();
        if (t == Token::EndElement)
            return endElement(name);
        return startElement(x, name);
    }

private:
    bool text(XmlReader &x);
    bool endElement(std::string_view name);
    bool startElement(XmlReader &x, std::string_view name);
    void startCellChild(std::string_view name);
    bool startRow(XmlReader &x);
    bool startCell(XmlReader &x);
    bool readCellPosition(XmlReader &x);
    bool readCellType(XmlReader &x);

    bool finishCell();
    bool storeShared();
    bool storeInlineString();
    bool storeIsoDate();
    bool storeNumber();
    // A cell without a value: a formula gives "", else it is formatting only.
    bool storeNoValue() { return !m_hasF || stored(m_data.addTextIndex(m_cellRow, m_cellColumn, 0)); }
    bool storeText(std::string_view utf8) { return stored(m_data.addText(m_cellRow, m_cellColumn, utf8)); }
    // Passes on the result of an add to m_data and takes a refusal to mean that the budget is used
    // up, which becomes the message.
    bool stored(bool ok)
    {
        if (!ok)
            m_reason = m_data.budgetReason();
        return ok;
    }

    bool fail(const QString &reason)
    {
        m_reason = reason;
        return false;
    }
    QString refText() const { return cellName(m_cellRow, m_cellColumn); }

    SheetData &m_data;
    const std::vector<bool> &m_dateStyles;
    QString &m_reason;

    bool m_inSheetData = false;
    // Rows and columns count from 1. Row 0 means that no row has started, and previous column 0
    // puts a first cell without a position into column 1.
    int m_currentRow = 0, m_previousColumn = 0;
    // The cell being read.
    bool m_inCell = false;
    // Style -1 stands for a missing or unreadable s attribute.
    int m_cellRow = 0, m_cellColumn = 0, m_style = -1;
    CellType m_type = CellType::Number;
    // m_hasV and m_hasIs record that the element was there even if it was empty, which the
    // collected text alone could not tell.
    bool m_inV = false, m_hasV = false, m_hasF = false, m_inIs = false, m_hasIs = false;
    int m_tDepth = 0, m_rPhDepth = 0;
    std::string m_value, m_inlineText;
    std::string m_decoded;   // room for the decoded escapes of a text
};

bool SheetReader::text(XmlReader &x)
{
    // The value, or the inline string's runs without their phonetic guides.
    if (m_inV || (m_inIs && m_tDepth > 0 && m_rPhDepth == 0)) {
        std::string_view s;
        if (!x.text(s))
            return false;
        // Value and inline text are gathered apart, since a cell may hold both and
        // storeInlineString() chooses between them. The limit applies to the joined length,
        // because a text may arrive in pieces.
        std::string &into = m_inV ? m_value : m_inlineText;
        into += s;
        if (into.size() > MaxTextBytes)
            return fail(tooLong(QStringLiteral("单元格%1").arg(refText())));
    }
    return true;
}

bool SheetReader::endElement(std::string_view name)
{
    // Outside a cell just the end of sheetData matters. The end of a row needs no handling:
    // m_currentRow must keep its value so that a following row without a number can count on from
    // it.
    if (!m_inCell) {
        if (name == "sheetData")
            m_inSheetData = false;
        return true;
    }
    if (name == "c") {
        m_inCell = false;
        return finishCell();
    }
    if (name == "v")
        m_inV = false;
    else if (name == "is")
        m_inIs = false;
    else if (name == "t")
        --m_tDepth;
    else if (name == "rPh")
        --m_rPhDepth;
    return true;
}

bool SheetReader::startElement(XmlReader &x, std::string_view name)
{
    // Inside a cell, start tags go to startCellChild() alone, so a nested element that happens to
    // be called "row" or "c" cannot begin a new row or cell.
    if (m_inCell) {
        startCellChild(name);
        return true;
    }
    if (name == "sheetData")
        m_inSheetData = true;
    else if (name == "row" && m_inSheetData)
        return startRow(x);
    else if (name == "c" && m_inSheetData)
        return startCell(x);
    return true;
}

void SheetReader::startCellChild(std::string_view name)
{
    // A second v replaces the text of the first instead of being added to it.
    if (name == "v" && !m_inIs) {
        m_inV = true;
        m_hasV = true;
        m_value.clear();
    } else if (name == "f") {
        // The formula's text is not kept. That there is one decides whether a cell without a value
        // is stored as "" or skipped.
        m_hasF = true;
    } else if (name == "is") {
        m_inIs = true;
        m_hasIs = true;
    } else if (name == "t") {
        // Counted wherever t occurs in the cell; text() takes t into account just inside an inline
        // string.
        ++m_tDepth;
    } else if (name == "rPh") {
        ++m_rPhDepth;
    }
}

// A row's number is its r attribute, else the one after the row before.
bool SheetReader::startRow(XmlReader &x)
{
    std::string_view v;
    if (x.attribute("r", v)) {
        // Parsed as long long so that a number too large for int is still read and reported as out
        // of range: "3000000000" would fail an int parse and be called invalid instead.
        long long r = 0;
        if (!parseInt(v, r) || r < 1)
            return fail(corruptReason(QStringLiteral("行号“%1”无效").arg(fromUtf8(v))));
        if (r > MaxRows)
            return fail(outOfRange(QStringLiteral("第%1行").arg(r).toStdString()));
        m_currentRow = int(r);
    } else {
        // Checked before the increment, so m_currentRow stays within MaxRows. After a row numbered
        // 5, a row without a number becomes 6.
        if (m_currentRow >= MaxRows)
            return fail(outOfRange(QStringLiteral("第%1行").arg(m_currentRow + 1).toStdString()));
        ++m_currentRow;
    }
    m_previousColumn = 0;
    return true;
}

// One reader serves the whole sheet, so what the last cell left behind must be cleared here. The
// position is read before the type because the message about an invalid type names the cell
// through refText().
bool SheetReader::startCell(XmlReader &x)
{
    m_inCell = true;
    m_inV = m_hasV = m_hasF = m_inIs = m_hasIs = false;
    m_tDepth = m_rPhDepth = 0;
    m_value.clear();
    m_inlineText.clear();
    if (!readCellPosition(x))
        return false;
    // Also set from an explicit position: after a cell at C5, a cell without a position lands in
    // column 4.
    m_previousColumn = m_cellColumn;
    std::string_view v;
    m_style = -1;
    // A failed parse may already have written leading digits into m_style, hence the reset.
    if (x.attribute("s", v) && !parseInt(v, m_style))
        m_style = -1;
    return readCellType(x);
}

// A cell's position is its r attribute, else the column after the cell
// before in its row.
bool SheetReader::readCellPosition(XmlReader &x)
{
    std::string_view v;
    if (x.attribute("r", v)) {
        // The row is taken from the reference itself and not from m_currentRow.
        const RefResult res = parseCellRef(v, m_cellRow, m_cellColumn);
        if (res == RefResult::OutOfRange)
            return fail(outOfRange(v));
        if (res == RefResult::Bad)
            return fail(corruptReason(QStringLiteral("单元格位置“%1”无效").arg(fromUtf8(v))));
        return true;
    }
    // Reached by a cell that stands directly in sheetData before the first row and gives no
    // position, so there is no row to place it in.
    if (m_currentRow == 0)
        return fail(corruptReason(QStringLiteral("单元格不在任何行中")));
    m_cellRow = m_currentRow;
    m_cellColumn = m_previousColumn + 1;
    if (m_cellColumn > MaxColumns)
        return fail(outOfRange(QStringLiteral("第%1行第%2列").arg(m_cellRow).arg(m_cellColumn).toStdString()));
    return true;
}

bool SheetReader::readCellType(XmlReader &x)
{
    std::string_view v;
    // A missing t attribute means a number, as does "n". Other unknown types are refused rather
    // than guessed.
    m_type = CellType::Number;
    if (!x.attribute("t", v))
        return true;
    if (v == "s")
        m_type = CellType::Shared;
    else if (v == "inlineStr")
        m_type = CellType::InlineString;
    else if (v == "str")
        m_type = CellType::FormulaString;
    else if (v == "b")
        m_type = CellType::Boolean;
    else if (v == "e")
        m_type = CellType::Error;
    else if (v == "d")
        m_type = CellType::IsoDate;
    else if (v != "n")
        return fail(corruptReason(QStringLiteral("单元格%1的类型“%2”无效").arg(refText(), fromUtf8(v))));
    return true;
}

// Runs at the cell's end tag, when its children have been seen, so their order within the cell
// does not affect the choice.
bool SheetReader::finishCell()
{
    switch (m_type) {
    case CellType::Shared:
        return storeShared();
    case CellType::InlineString:
        return storeInlineString();
    case CellType::FormulaString:
        // With neither a value nor a formula nothing is stored. With a formula alone m_value is
        // still empty, so the cell becomes "".
        if (!m_hasV && !m_hasF)
            return true;
        return storeText(decodeOoxmlEscapes(m_value, m_decoded));
    case CellType::Error:
        if (!m_hasV && !m_hasF)
            return true;
        // Error texts such as "#DIV/0!" are stored as written, without decoding escapes.
        return storeText(m_value);
    case CellType::Boolean:
        if (!m_hasV)
            return storeNoValue();
        return stored(m_data.addBoolean(m_cellRow, m_cellColumn, isTrue(m_value)));
    case CellType::IsoDate:
        return storeIsoDate();
    case CellType::Number:
        return storeNumber();
    }
    return true;
}

bool SheetReader::storeShared()
{
    if (!m_hasV)
        return true;
    // The index is not compared with the table's size, because another thread may still be filling
    // the table. The unsigned parse refuses "-1", the bound keeps the index within a signed 32-bit
    // integer, and an empty v fails as well.
    std::uint32_t index = 0;
    if (!parseInt(m_value, index) || index >= 0x7FFFFFFFu)
        return fail(corruptReason(QStringLiteral("单元格%1引用了不存在的共享字符串").arg(refText())));
    return stored(m_data.addShared(m_cellRow, m_cellColumn, index));
}

bool SheetReader::storeInlineString()
{
    // The is element goes before v, even when its text is empty; v is the fallback for an inline
    // string written that way.
    if (m_hasIs)
        return storeText(decodeOoxmlEscapes(m_inlineText, m_decoded));
    if (m_hasV)
        return storeText(decodeOoxmlEscapes(m_value, m_decoded));
    return storeNoValue();
}

// An ISO 8601 date, time or both, shown as a date cell would be.
bool SheetReader::storeIsoDate()
{
    if (!m_hasV)
        return storeNoValue();
    const QString iso = fromUtf8(m_value).trimmed();
    QString shown;
    // The forms are tried from the fullest to the barest. A time of midnight is dropped, so a
    // value ending in T00:00:00 shows its date alone, while T08:30:00 adds "08:30:00".
    // Milliseconds are accepted but not shown, and text that fits no form is stored trimmed.
    if (const QDateTime dt = QDateTime::fromString(iso, Qt::ISODateWithMs); dt.isValid())
        shown = dt.time() == QTime(0, 0) ? dt.date().toString(QStringLiteral("yyyy-MM-dd"))
                                         : dt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    else if (const QDate d = QDate::fromString(iso, Qt::ISODate); d.isValid())
        shown = d.toString(QStringLiteral("yyyy-MM-dd"));
    else if (const QTime tm = QTime::fromString(iso, Qt::ISODateWithMs); tm.isValid())
        shown = tm.toString(QStringLiteral("hh:mm:ss"));
    else
        shown = iso;
    // The view passed on points into this array, so it has to be a named local that lives until
    // storeText() returns.
    const QByteArray utf8 = shown.toUtf8();
    return storeText(std::string_view(utf8.constData(), std::size_t(utf8.size())));
}

// A number, a date's when its style's number format is one.
bool SheetReader::storeNumber()
{
    // An empty v counts as no value here, where parsing it would fail the whole sheet.
    if (!m_hasV || m_value.empty())
        return storeNoValue();
    double number = 0;
    if (!parseDouble(m_value, number))
        return fail(corruptReason(QStringLiteral("单元格%1的数值无效").arg(refText())));
    // A style index past the table, or any index when the table is empty, makes the cell a plain
    // number instead of an error.
    const bool date = m_style >= 0 && std::size_t(m_style) < m_dateStyles.size() && m_dateStyles[std::size_t(m_style)];
    return stored(m_data.addNumber(m_cellRow, m_cellColumn, number, date));
}

} // namespace

// The SheetReader lives for this one parse and receives the tokens through the lambda. Cells
// already stored stay in data when a later token fails.
bool readSheetPart(Package &package, const std::string &part, const std::vector<bool> &dateStyles, SheetData &data,
                   QString &reason)
{
    SheetReader sheet(data, dateStyles, reason);
    return package.parse(part, nullptr, reason, [&sheet](XmlReader &x, Token t) { return sheet.token(x, t); });
}

} // namespace wssgq::workbook::xlsx
