/*
 * Checks the workbook reader from outside: it writes spreadsheets into a temporary directory,
 * opens them through Workbook::open and compares cell texts, used ranges and refusal messages with
 * tables. Most files are made once in initTestCase, before any test runs, and the data-driven
 * tests then name them by file name; deliberately bad or very large files are made inside the test
 * that needs them. The .xls copies and the suite's own .xlsx depend on a conversion by the office
 * suite, and a failed conversion is remembered so that the rows needing it are skipped, not
 * failed. Excel 95 files involve a separate helper program, which some tests replace with a shell
 * script through Excel95HelperSeam, a setting shared by the process and reset after each test.
 */
#include "../workbookfixtures.h"
#include <workbook/excel95helper.h>
#include <workbook/workbook.h>

#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <fcntl.h>
#include <tuple>
#include <signal.h>
#include <unistd.h>

#include <xlsxwriter.h>

using namespace fixtures;

namespace {

// Cells of every kind as the office application's own writer library writes
// them (0-based row and column here, 1-based in the tables below).
bool writeWriterFixture(const QString &path)
{
    // The library gathers everything in memory and writes the file in workbook_close, so a null
    // here means there is nothing to close.
    lxw_workbook *wb = workbook_new(path.toUtf8().constData());
    if (!wb)
        return false;
    lxw_worksheet *ws = workbook_add_worksheet(wb, "数据");
    // Each call adds a separate format that the workbook owns and frees on close, so nothing here
    // is released by hand.
    auto fmt = [wb](const char *code) {
        lxw_format *f = workbook_add_format(wb);
        format_set_num_format(f, code);
        return f;
    };
    // Sets the format by its built-in number and gives no format code, so the reader has to know
    // by itself that 14 is a date. The rows made with fmt() carry their code in the file instead.
    lxw_format *builtinDate = workbook_add_format(wb);
    format_set_num_format_index(builtinDate, 14);
    lxw_format *bold = workbook_add_format(wb);
    format_set_bold(bold);
    lxw_format *fill = workbook_add_format(wb);
    format_set_bg_color(fill, LXW_COLOR_YELLOW);

    worksheet_write_string(ws, 0, 0, "代码", nullptr);
    worksheet_write_string(ws, 0, 1, "名称", nullptr);

    worksheet_write_string(ws, 1, 0, "000123", nullptr);
    // Written to B2:K2, so entry i appears in column i + 2 of the tables, where A2 is the text
    // 000123. The sum 0.1 + 0.2 is stored as 0.30000000000000004 and is expected back as 0.3,
    // which fixes the rounding to 15 significant digits.
    const double numbers[] = {1.5, 20191227, 0.1, 100, -3, 0.1 + 0.2, 123456789012345, 1e20, 0.00001, -0.00012345};
    // The bound repeats the length of the array above; change both together, along with the rows
    // of cellTexts_data and the 11 columns expected in usedRange_data.
    for (int i = 0; i < 10; ++i)
        worksheet_write_number(ws, 1, lxw_col_t(i + 1), numbers[i], nullptr);

    // Serial 43826 is 2019-12-27 when days count from 1900, and the fraction 0.4375 is 0.4375 × 24
    // = 10.5 hours, or 10:30:00. The same serial comes back below under formats that are not
    // dates, so the format alone decides between a date text and a plain number.
    worksheet_write_number(ws, 2, 0, 43826, fmt("yyyy-mm-dd"));
    worksheet_write_number(ws, 2, 1, 43826.4375, fmt("yyyy-mm-dd hh:mm:ss"));
    worksheet_write_number(ws, 2, 2, 0.4375, fmt("hh:mm:ss"));
    worksheet_write_number(ws, 2, 3, 43826, builtinDate);
    worksheet_write_number(ws, 2, 4, 43826, fmt("[$-804]yyyy\"年\"m\"月\"d\"日\""));
    // The d in [Red] belongs to a colour name. A search for date letters that does not leave out
    // bracketed sections would turn this number into a date.
    worksheet_write_number(ws, 2, 5, 43826, fmt("[Red]0.00"));
    worksheet_write_number(ws, 2, 6, 43826.5, fmt("0.00"));
    worksheet_write_number(ws, 2, 7, 1234567.891, fmt("#,##0.00"));
    // The d stands inside quotes and is literal text, so the value must stay 12.
    worksheet_write_number(ws, 2, 8, 12, fmt("#,##0\" d\""));
    // Serials 1 and 61 lie on both sides of 60, which Excel's 1900 calendar gives to a 29 February
    // that never existed. Serial 1 is 1900-01-01 and 61 is 1900-03-01; one fixed offset for both
    // would put one of them a day out.
    worksheet_write_number(ws, 2, 9, 1, fmt("yyyy-mm-dd"));
    worksheet_write_number(ws, 2, 10, 61, fmt("yyyy-mm-dd"));

    worksheet_write_boolean(ws, 3, 0, 1, nullptr);
    worksheet_write_boolean(ws, 3, 1, 0, nullptr);
    // The library does not calculate: the last argument is stored as the cached result, and that
    // is what the reader is expected to return.
    worksheet_write_formula_num(ws, 3, 2, "=1+1", nullptr, 2);
    worksheet_write_formula_str(ws, 3, 3, "=\"a\"&\"b\"", nullptr, "ab");
    worksheet_write_formula_num(ws, 3, 4, "=1/3", nullptr, 1.0 / 3);

    worksheet_write_string(ws, 4, 0, "中国平安股权", nullptr);
    worksheet_write_string(ws, 4, 1, "第一行\n第二行", nullptr);
    worksheet_write_string(ws, 4, 2, "  x  ", nullptr);
    worksheet_write_string(ws, 4, 3, "a<b&c>\"'", nullptr);

    // Runs of a rich string: a null format means plain text, and the array must end with a null
    // pointer, by which the library finds the last run. The casts are there because the struct
    // holds a non-const char pointer.
    lxw_rich_string_tuple first = {bold, const_cast<char *>("粗体")};
    lxw_rich_string_tuple second = {nullptr, const_cast<char *>("普通")};
    lxw_rich_string_tuple *runs[] = {&first, &second, nullptr};
    worksheet_write_rich_string(ws, 5, 0, runs, nullptr);

    // Formatting only: outside the used range.
    worksheet_write_blank(ws, 9, 12, fill);

    // Reading this sheet by mistake would show in the used range: it has 20 rows in one column,
    // where the tables expect 6 rows and 11 columns.
    lxw_worksheet *other = workbook_add_worksheet(wb, "其他");
    worksheet_write_string(other, 0, 0, "不应读取", nullptr);
    for (int r = 0; r < 20; ++r)
        worksheet_write_number(other, lxw_row_t(r), 0, r, nullptr);
    // Closing writes the file and frees the workbook with its sheets and formats, so wb, ws and
    // the formats must not be used after this.
    return workbook_close(wb) == LXW_NO_ERROR;
}

// What the writer library cannot make: inline strings, cells and rows
// without a position, a wrong dimension, error cells, formulas without a
// cached value, phonetic guides, character references.
QByteArray rawSheetData()
{
    // Elements without r take the next position. B3 is followed by C3, D3 and E3, the row without
    // a number is row 4, and its cells run from B4 to G4. Values and formulas fill B3:G7; E5, H7
    // and row 20 carry only a style. The expected used range is therefore 5 rows from row 3 and 6
    // columns from column 2.
    return "<row r=\"3\" spans=\"2:5\"><c r=\"B3\" t=\"inlineStr\"><is><t>甲</t></is></c>"
           "<c t=\"inlineStr\"><is><r><t>富</t></r><r><rPr><b/></rPr><t xml:space=\"preserve\">文本 </t></r>"
           "<rPh sb=\"0\" eb=\"1\"><t>フ</t></rPh></is></c>"
           "<c t=\"e\"><v>#N/A</v></c><c t=\"e\"><f>1/0</f><v>#DIV/0!</v></c></row>"
           "<row><c r=\"B4\" t=\"s\"><v>0</v></c><c t=\"s\"><v>1</v></c>"
           "<c t=\"str\"><f>B3&amp;\"x\"</f><v>公式文本</v></c><c><f>SUM(A1:A2)</f></c>"
           "<c t=\"b\"><v>1</v></c><c t=\"b\"><v>0</v></c></row>"
           "<row r=\"5\"><c r=\"B5\" t=\"s\"><v>2</v></c><c r=\"C5\"><v>1.0E-3</v></c>"
           "<c r=\"D5\" t=\"inlineStr\"><is><t>&#20013;&#x56FD;&amp;&lt;&gt;&quot;&apos;</t></is></c>"
           "<c r=\"E5\" s=\"1\"/></row>"
           "<row r=\"7\"><c r=\"F7\"><v>42</v></c>"
           "<c r=\"G7\" t=\"str\"><f>\"x\"</f><v>甲_x000D__x000A_乙_x005F_x0041__xD83D__xDE00__xD800_</v></c><c r=\"H7\" s=\"1\"/></row>"
           "<row r=\"20\" s=\"1\" customFormat=\"1\"/>";
}

QByteArray rawSharedStrings()
{
    // Cells refer to these entries by position from 0, so B4, C4 and B5 of rawSheetData() depend
    // on the order. The third keeps its phonetic guide outside the text run, and its "ruby" must
    // not reach the cell text.
    return sharedStringsXml({"<t xml:space=\"preserve\"> 前后空格 </t>", "<t>行一\r\n行二</t>",
                             "<r><t>A_x0009_B</t></r><rPh sb=\"0\" eb=\"1\"><t>ruby</t></rPh>"});
}

// Sheet 1 is the first <sheet> of the workbook, here the part sheet2.xml;
// the workbook counts dates from 1904.
Package orderPackage()
{
    Package p;
    // Serial 0 is then 1904-01-01, and the calendar lies 1462 days after the 1900 one: 43826 reads
    // as 2023-12-28 here but as 2019-12-27 in the writer fixture.
    p.workbookPr = "date1904=\"1\"";
    // The last list maps a cell's s attribute to a number format by position from 0: s="1" is
    // format 14, s="2" is 164 and s="7" is 169. Inserting an entry in the middle shifts the
    // meaning of every later s value in the sheet below.
    p.styles = stylesXml({{164, "[$-804]yyyy&quot;年&quot;m&quot;月&quot;d&quot;日&quot;;@"},
                          {165, "[Red]#,##0.00"},
                          {166, "&quot;h&quot;0"},
                          {167, "0.00\\h"},
                          {168, "[hh]:mm"},
                          {169, "yyyy/m/d h:mm"}},
                         {0, 14, 164, 165, 166, 167, 168, 169});
    // Rows 2 to 4 and 8 to 9 have date or time formats. Rows 5 to 7 have formats with a d or h in
    // a colour name, in quotes or behind a backslash, and must stay numbers. Row 8 uses s="7" and
    // row 9 uses s="6", so the two last formats are used in swapped order.
    const QByteArray first = "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>第一张</t></is></c></row>"
                             "<row r=\"2\"><c r=\"A2\" s=\"1\"><v>0</v></c></row>"
                             "<row r=\"3\"><c r=\"A3\" s=\"1\"><v>43826</v></c></row>"
                             "<row r=\"4\"><c r=\"A4\" s=\"2\"><v>43826</v></c></row>"
                             "<row r=\"5\"><c r=\"A5\" s=\"3\"><v>43826</v></c></row>"
                             "<row r=\"6\"><c r=\"A6\" s=\"4\"><v>5</v></c></row>"
                             "<row r=\"7\"><c r=\"A7\" s=\"5\"><v>5</v></c></row>"
                             "<row r=\"8\"><c r=\"A8\" s=\"7\"><v>43826.4375</v></c></row>"
                             "<row r=\"9\"><c r=\"A9\" s=\"6\"><v>0.5</v></c></row>";
    // The cell at C30 makes a wrong choice of sheet visible: this one spans 30 rows and 3 columns,
    // while the first has 9 rows and 1 column.
    const QByteArray second = "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>第二张</t></is></c></row>"
                              "<row r=\"30\"><c r=\"C30\"><v>1</v></c></row>";
    // The part names run against the sheet order on purpose. A reader that opens sheet1.xml by
    // name, without following the workbook's list, would return 第二张 for A1.
    p.sheets = {{QStringLiteral("第一"), sheetXml(first), QStringLiteral("worksheets/sheet2.xml")},
                {QStringLiteral("第二"), sheetXml(second), QStringLiteral("worksheets/sheet1.xml")}};
    return p;
}

// "A1" style reference.
QByteArray cellRef(int row, int column)
{
    // Column letters have no zero digit, hence the c - 1 in both places. For column 79, 78 % 26 is
    // 0 and gives A, then 78 / 26 is 3 and gives C, so the result is CA. Rows and columns count
    // from 1; a column of 0 would give no letters.
    QByteArray letters;
    for (int c = column; c > 0; c = (c - 1) / 26)
        letters.prepend(char('A' + (c - 1) % 26));
    return letters + QByteArray::number(row);
}

// A record that readers skip, to give a stream its minimum size.
QByteArray padding(int size)
{
    // The size is that of the payload alone, so a stream padded with 4096 is longer than 4096
    // bytes whatever its other records are.
    return biffRecord(0x00EF, QByteArray(size, '\0'));
}

QByteArray biff8PasswordStream()
{
    // A BIFF8 stream whose FILEPASS record (0x002F) comes right after the opening record. No sheet
    // follows, so the password message has to be decided from that record before any cell is
    // looked for.
    return biffRecord(0x0809, le16(0x0600) + le16(0x0005) + QByteArray(12, '\0'))
        + biffRecord(0x002F, le16(1) + QByteArray(52, '\0')) + padding(4096) + biffRecord(0x000A, {});
}

// An Excel 95 workbook (BIFF5, text in the GBK code page): 代码 at A1, 1.5 at
// B2, TRUE at C1, FALSE at C2, #DIV/0! at D1, and in row 3 formulas whose
// cached results are a boolean, an error value and a number.
QByteArray biff5Stream()
{
    // The cell records below all name format index 15, so 16 of these records must exist for that
    // index to be valid.
    QByteArray xfs;
    for (int i = 0; i < 16; ++i)
        xfs += biffRecord(0x00E0, le16(0) + le16(0) + QByteArray(12, '\0'));
    // Builds the workbook part of the stream. The sheet entry holds the position of the sheet's
    // first record, counted from the start of the stream, which is known only once this part has
    // been measured. The name is stored as a length byte and 6 letters, 7 bytes together.
    auto globals = [&](quint32 sheetOffset) {
        return biffRecord(0x0809, le16(0x0500) + le16(0x0005) + le16(0) + le16(0))
            + biffRecord(0x0042, le16(936)) + xfs
            + biffRecord(0x0085, le32(sheetOffset) + le16(0) + QByteArray("\x06Sheet1", 7))
            + biffRecord(0x000A, {});
    };
    // One record type serves both kinds of value, and the last byte tells them apart: with 0 the
    // value is a boolean, with 1 it is an error code, such as 0x07 for #DIV/0!.
    auto boolErr = [](quint16 row, quint16 column, char value, char isError) {
        return biffRecord(0x0205, le16(row) + le16(column) + le16(15) + QByteArray(1, value) + QByteArray(1, isError));
    };
    // The result field is always 8 bytes: either a double or the pattern made by special(). The
    // le16(3) near the end is the length of the formula body that follows, and that body is given
    // an explicit size because it contains a zero byte.
    auto formula = [](quint16 row, quint16 column, const QByteArray &result) {
        return biffRecord(0x0006, le16(row) + le16(column) + le16(15) + result + le16(0) + le32(0) + le16(3)
                                      + QByteArray("\x1e\x01\x00", 3));
    };
    // Fills the 8 bytes of a cached result that is not a number: 1 + 1 + 1 + 3 + 2. The closing
    // 0xFFFF is what distinguishes it from a double; type 1 carries a boolean and type 2 an error
    // code, here 0x2A for #N/A.
    auto special = [](char type, char value) {
        return QByteArray(1, type) + QByteArray(1, '\0') + QByteArray(1, value) + QByteArray(3, '\0') + le16(0xFFFF);
    };
    // Built with a dummy offset only to be measured. The offset is a fixed 4 bytes, so the size is
    // the same in the final call, which passes it as the place where the sheet begins.
    const QByteArray head = globals(0);
    const double value = 1.5, result = 2.5;
    // Rows and columns count from 0 here and from 1 in the tests, so boolErr(0, 2, …) is C1. The
    // length before the text counts GBK bytes, 4 for the two characters. The doubles are copied as
    // they lie in memory, which matches the format on a little-endian host.
    const QByteArray sheet = biffRecord(0x0809, le16(0x0500) + le16(0x0010) + le16(0) + le16(0))
        + biffRecord(0x0200, le16(0) + le16(3) + le16(0) + le16(4) + le16(0))
        + biffRecord(0x0204, le16(0) + le16(0) + le16(15) + le16(4) + QByteArray("\xb4\xfa\xc2\xeb", 4))
        + boolErr(0, 2, 1, 0) + boolErr(0, 3, 0x07, 1)
        + biffRecord(0x0203, le16(1) + le16(1) + le16(15) + QByteArray(reinterpret_cast<const char *>(&value), 8))
        + boolErr(1, 2, 0, 0)
        + formula(2, 0, special(1, 1)) + formula(2, 1, special(2, 0x2A))
        + formula(2, 2, QByteArray(reinterpret_cast<const char *>(&result), 8))
        + padding(4096) + biffRecord(0x000A, {});
    return globals(quint32(head.size())) + sheet;
}

// A workbook as the office suite saves it when a user types the cells:
// written as its flat XML document and converted by the suite itself.
const char *const officeSuiteDocument =
    R"__(<?xml version="1.0" encoding="UTF-8"?>
)__"
    R"__(<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2" office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
)__"
    R"__(<office:styles>
)__"
    R"__( <number:date-style style:name="D1"><number:year number:style="long"/><number:text>-</number:text><number:month number:style="long"/><number:text>-</number:text><number:day number:style="long"/></number:date-style>
)__"
    R"__( <number:date-style style:name="D2"><number:year number:style="long"/><number:text>/</number:text><number:month/><number:text>/</number:text><number:day/><number:text> </number:text><number:hours number:style="long"/><number:text>:</number:text><number:minutes number:style="long"/></number:date-style>
)__"
    R"__( <number:time-style style:name="T1"><number:hours number:style="long"/><number:text>:</number:text><number:minutes number:style="long"/><number:text>:</number:text><number:seconds number:style="long"/></number:time-style>
)__"
    R"__( <number:number-style style:name="N2"><number:number number:decimal-places="2" number:min-integer-digits="1" number:grouping="true"/></number:number-style>
)__"
    R"__( <number:percentage-style style:name="P1"><number:number number:decimal-places="2" number:min-integer-digits="1"/><number:text>%</number:text></number:percentage-style>
)__"
    R"__( <number:date-style style:name="D3"><number:year number:style="long"/><number:text>年</number:text><number:month/><number:text>月</number:text><number:day/><number:text>日</number:text></number:date-style>
)__"
    R"__( <number:boolean-style style:name="B1"><number:boolean/></number:boolean-style>
)__"
    R"__( <style:style style:name="cB1" style:family="table-cell" style:data-style-name="B1"/>
)__"
    R"__( <number:text-style style:name="TX"><number:text-content/></number:text-style>
)__"
    R"__( <style:style style:name="cD1" style:family="table-cell" style:data-style-name="D1"/>
)__"
    R"__( <style:style style:name="cD2" style:family="table-cell" style:data-style-name="D2"/>
)__"
    R"__( <style:style style:name="cD3" style:family="table-cell" style:data-style-name="D3"/>
)__"
    R"__( <style:style style:name="cT1" style:family="table-cell" style:data-style-name="T1"/>
)__"
    R"__( <style:style style:name="cN2" style:family="table-cell" style:data-style-name="N2"/>
)__"
    R"__( <style:style style:name="cP1" style:family="table-cell" style:data-style-name="P1"/>
)__"
    R"__( <style:style style:name="cTX" style:family="table-cell" style:data-style-name="TX"/>
)__"
    R"__(</office:styles>
)__"
    R"__(<office:body><office:spreadsheet>
)__"
    R"__(<table:table table:name="数据">
)__"
    R"__(<table:table-row>
)__"
    R"__( <table:table-cell office:value-type="string"><text:p>日期</text:p></table:table-cell>
)__"
    R"__( <table:table-cell office:value-type="string"><text:p>数</text:p></table:table-cell>
)__"
    R"__( <table:table-cell office:value-type="string"><text:p>代码</text:p></table:table-cell>
)__"
    R"__( <table:table-cell office:value-type="string"><text:p>布尔</text:p></table:table-cell>
)__"
    R"__( <table:table-cell office:value-type="string"><text:p>其他</text:p></table:table-cell>
)__"
    R"__(</table:table-row>
)__"
    R"__(<table:table-row>
)__"
    R"__( <table:table-cell table:style-name="cD1" office:value-type="date" office:date-value="2019-12-27"><text:p>2019-12-27</text:p></table:table-cell>
)__"
    R"__( <table:table-cell office:value-type="float" office:value="0.1"><text:p>0.1</text:p></table:table-cell>
)__"
    R"__( <table:table-cell table:style-name="cTX" office:value-type="string"><text:p>00123</text:p></table:table-cell>
)__"
    R"__( <table:table-cell table:style-name="cB1" office:value-type="boolean" office:boolean-value="true"><text:p>TRUE</text:p></table:table-cell>
)__"
    R"__( <table:table-cell table:style-name="cN2" office:value-type="float" office:value="1234.5"><text:p>1,234.50</text:p></table:table-cell>
)__"
    R"__(</table:table-row>
)__"
    R"__(<table:table-row>
)__"
    R"__( <table:table-cell table:style-name="cD2" office:value-type="date" office:date-value="2020-06-18T10:30:00"><text:p>2020/6/18 10:30</text:p></table:table-cell>
)__"
    R"__( <table:table-cell office:value-type="float" office:value="20191227"><text:p>20191227</text:p></table:table-cell>
)__"
    R"__( <table:table-cell office:value-type="string"><text:p>0001</text:p></table:table-cell>
)__"
    R"__( <table:table-cell table:style-name="cB1" office:value-type="boolean" office:boolean-value="false"><text:p>FALSE</text:p></table:table-cell>
)__"
    R"__( <table:table-cell table:style-name="cP1" office:value-type="percentage" office:value="0.0525"><text:p>5.25%</text:p></table:table-cell>
)__"
    R"__(</table:table-row>
)__"
    R"__(<table:table-row>
)__"
    R"__( <table:table-cell table:style-name="cD3" office:value-type="date" office:date-value="1900-03-01"><text:p>1900年3月1日</text:p></table:table-cell>
)__"
    R"__( <table:table-cell office:value-type="float" office:value="1.5"><text:p>1.5</text:p></table:table-cell>
)__"
    R"__( <table:table-cell table:formula="of:=1/3" office:value-type="float" office:value="0.333333333333333"><text:p>0.333333</text:p></table:table-cell>
)__"
    R"__( <table:table-cell table:formula="of:=1/0" office:value-type="float" office:value="0"><text:p>#DIV/0!</text:p></table:table-cell>
)__"
    R"__( <table:table-cell table:style-name="cT1" office:value-type="time" office:time-value="PT14H05M09S"><text:p>14:05:09</text:p></table:table-cell>
)__"
    R"__(</table:table-row>
)__"
    R"__(<table:table-row>
)__"
    R"__( <table:table-cell office:value-type="string"><text:p>x</text:p></table:table-cell>
)__"
    R"__( <table:table-cell office:value-type="float" office:value="-0.000012"><text:p>-1.2E-05</text:p></table:table-cell>
)__"
    R"__( <table:table-cell table:formula="of:=&quot;a&quot;&amp;&quot;b&quot;" office:value-type="string" office:string-value="ab"><text:p>ab</text:p></table:table-cell>
)__"
    R"__( <table:table-cell office:value-type="float" office:value="123456789012345678"><text:p>1.23456789012346E+017</text:p></table:table-cell>
)__"
    R"__( <table:table-cell office:value-type="string"><text:p>行一</text:p><text:p>行二</text:p></table:table-cell>
)__"
    R"__(</table:table-row>
)__"
    R"__(</table:table>
)__"
    R"__(<table:table table:name="二"><table:table-row><table:table-cell office:value-type="string"><text:p>second</text:p></table:table-cell></table:table-row></table:table>
)__"
    R"__(</office:spreadsheet></office:body></office:document>
)__";

} // namespace

// Qt Test runs the private slots in order of declaration, after initTestCase, and calls a test
// once for each row of its _data slot. The tests share the files in m_dir, so a test that writes
// there uses a file name of its own.
class tst_WorkbookReader : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void cellTexts_data();
    void cellTexts();
    void usedRange_data();
    void usedRange();
    void badInputIsRefusedWithReason_data();
    void badInputIsRefusedWithReason();
    void kindIsDecidedByContentNotExtension();
    void longTextsSurviveTheTokenizersPieces();
    void aFullHeightSheetOfAFewColumnsOpens();
    void excel95WorkbookIsRead();
    void excel95HelperGetsNoDescriptorOfOursAndItsLimits();
    void excel95HelperFailureRefusesTheFile_data();
    void excel95HelperFailureRefusesTheFile();

private:
    // Joins a path and creates nothing. The subdirectories "xls" and "bad" have to be made with
    // mkpath before a file can be written into them.
    QString file(const QString &name) const { return m_dir.filePath(name); }
    // Meaningful only when a conversion has failed. Any name other than suite.xlsx gets the .xls
    // problem, so the test of truncated.xls can pass its own name although the file it lacks is
    // writer.xls.
    QString missingReason(const QString &name) const
    {
        return name == QLatin1String("suite.xlsx") ? m_suiteProblem : m_xlsProblem;
    }
    // Tells whether a file is absent because its conversion failed. It goes by the ending alone,
    // so it must not be asked about old.xls, which is built byte by byte and exists without the
    // office suite.
    bool xlsMissing(const QString &name) const
    {
        return (name.endsWith(QLatin1String(".xls")) && !m_xlsProblem.isEmpty())
               || (name == QLatin1String("suite.xlsx") && !m_suiteProblem.isEmpty());
    }

    // Writes an executable stand-in for the Excel 95 helper and installs it.
    void useHelperStandIn(const QByteArray &script);

    // Removes the directory and all fixtures when the test object is destroyed.
    QTemporaryDir m_dir;
    int m_standIns = 0;
    // Empty when the conversion to .xls worked; otherwise it holds the text shown as the reason
    // for skipping.
    QString m_xlsProblem;
    QString m_suiteProblem;   // why suite.xlsx could not be made
};

void tst_WorkbookReader::initTestCase()
{
    // A failed check in initTestCase keeps Qt Test from running the test functions, so the tests
    // can rely on the fixtures checked here.
    QVERIFY(m_dir.isValid());
    QVERIFY(writeWriterFixture(file("writer.xlsx")));
    QVERIFY(writeSingleSheet(file("raw.xlsx"), rawSheetData(), rawSharedStrings()));
    // Overwrite the sheet with one whose dimension claims far more than it holds.
    {
        // The dimension names all 1048576 rows and 16384 columns, while the cells with content lie
        // in B3:G7. The used range must come from the cells.
        Package p;
        p.sheets = {{QStringLiteral("Sheet1"),
                     sheetXml(rawSheetData(), "<dimension ref=\"A1:XFD1048576\"/>"),
                     QStringLiteral("worksheets/sheet1.xml")}};
        p.sharedStrings = rawSharedStrings();
        QVERIFY(writeXlsx(file("raw.xlsx"), p));
    }
    QVERIFY(writeXlsx(file("order.xlsx"), orderPackage()));
    // Excel 95 names its stream "Book"; the later format, used for locked.xls below, calls it
    // "Workbook".
    QVERIFY(writeFile(file("old.xls"), compoundFile({{QStringLiteral("Book"), biff5Stream()}})));
    // A9 holds a formula without a cached result. It reads as empty text but still counts, so 9
    // rows are expected and not 1.
    QVERIFY(writeSingleSheet(file("formula-last.xlsx"),
                             "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row><row r=\"9\"><c r=\"A9\"><f>1+1</f></c></row>"));
    // A50 and Z50 carry a style and no value. The used range must stay at the single cell A1, not
    // grow to 50 rows and 26 columns.
    QVERIFY(writeSingleSheet(file("styled-tail.xlsx"),
                             "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row><row r=\"50\"><c r=\"A50\" s=\"0\"/><c r=\"Z50\" s=\"0\"/></row>"));
    QVERIFY(writeSingleSheet(file("empty-sheet.xlsx"), QByteArray()));
    // Row 4 comes before row 2, C2 comes before A2, and row 2 appears twice with different values
    // for C2. The later value 3 is expected to win, and the range is A2:C4, 3 rows by 3 columns.
    QVERIFY(writeSingleSheet(file("unsorted.xlsx"),
                             "<row r=\"4\"><c r=\"B4\"><v>4</v></c></row><row r=\"2\"><c r=\"C2\"><v>2</v></c>"
                             "<c r=\"A2\"><v>1</v></c></row><row r=\"2\"><c r=\"C2\"><v>3</v></c></row>"));

    {
        QByteArray numbers;
        int row = 1;
        // Entry n lands in row n and is compared with entry n of numberTexts in cellTexts_data, so
        // the two lists must keep the same length and order.
        for (const char *v : {"1E15", "999999999999999", "0.0001", "1.23456789012345678", "-1E-7",
                              "123456.7890123456", "9.99999999999999999E5", "2.5E-5", "1E308", "0.30000000000000004"}) {
            numbers += "<row r=\"" + QByteArray::number(row) + "\"><c r=\"A" + QByteArray::number(row) + "\"><v>" + v + "</v></c></row>";
            ++row;
        }
        QVERIFY(writeSingleSheet(file("numbers.xlsx"), numbers));
    }
    // Long rows: 40 cells at the odd columns and one at the last column; the
    // same 40 written right to left, then one of them again.
    {
        // Row 1 has odd columns 1 to 79, then a jump to XFD, column 16384, the last a sheet can
        // have. This makes the used range 16384 columns wide with only 41 cells in the row.
        QByteArray wide = "<row r=\"1\">";
        for (int c = 1; c < 80; c += 2)
            wide += "<c r=\"" + cellRef(1, c) + "\"><v>" + QByteArray::number(c) + "</v></c>";
        wide += "<c r=\"XFD1\" t=\"inlineStr\"><is><t>末</t></is></c></row><row r=\"2\">";
        for (int c = 79; c >= 1; c -= 2)
            wide += "<c r=\"" + cellRef(2, c) + "\"><v>" + QByteArray::number(c) + "</v></c>";
        // AA is column 27, which the loop has already written as 27. The expected -27 shows that a
        // repeated cell replaces the earlier one in a long row as well.
        wide += "<c r=\"AA2\"><v>-27</v></c></row>";
        QVERIFY(writeSingleSheet(file("wide.xlsx"), wide));
    }
    // Formula results the office suite computes itself on conversion.
    QVERIFY(writeSingleSheet(file("formulas.xlsx"),
                             "<row r=\"1\"><c r=\"A1\" t=\"str\"><f>\"a\"&amp;\"b\"</f><v>ab</v></c>"
                             "<c r=\"B1\" t=\"e\"><f>1/0</f><v>#DIV/0!</v></c>"
                             "<c r=\"C1\" t=\"b\"><f>1&gt;0</f><v>1</v></c>"
                             "<c r=\"D1\"><f>2/8</f><v>0.25</v></c></row>"
                             "<row r=\"3\"><c r=\"A3\" t=\"str\"><f>\"\"</f><v></v></c></row>"));

    // .xls made from the same content, in one conversion.
    QDir().mkpath(file("xls"));
    // Only these fixtures, plus the suite document, have an .xls twin. A new name here also needs
    // its .xlsx written above, because it is copied from there.
    const QStringList sources{QStringLiteral("writer"), QStringLiteral("formulas"), QStringLiteral("order")};
    QStringList copies;
    for (const QString &name : sources) {
        QFile::copy(file(name + ".xlsx"), file("xls/" + name + ".xlsx"));
        copies << file("xls/" + name + ".xlsx");
    }
    QVERIFY(writeFile(file("xls/suite.fods"), officeSuiteDocument));
    copies << file("xls/suite.fods");
    // An empty return means success. A failure is not checked with QVERIFY, so a machine without a
    // working office suite still runs the .xlsx tests and skips the rows that need .xls.
    m_xlsProblem = convertToXls(copies, file("xls"));
    if (m_xlsProblem.isEmpty()) {
        // The converted files are copied next to the other fixtures, where the tables look for
        // them under plain names such as writer.xls.
        for (const QString &name : sources + QStringList{QStringLiteral("suite")})
            QFile::copy(file("xls/" + name + ".xls"), file(name + ".xls"));
    }
    // The same document goes through a second conversion to .xlsx. It can fail independently of
    // the first, which is why it has its own problem text.
    m_suiteProblem = convertWithOffice({file("xls/suite.fods")}, file("xls"), QStringLiteral("xlsx"));
    if (m_suiteProblem.isEmpty())
        QFile::copy(file("xls/suite.xlsx"), file("suite.xlsx"));
}

void tst_WorkbookReader::cellTexts_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("expected");

    // Both formats go through one list of expectations, so the reader must give the same text
    // whichever file the content came from. Rows and columns count from 1 here: the fixture's (1,
    // 0) is row 2, column 1.
    for (const char *ext : {"xlsx", "xls"}) {
        const QString f = QStringLiteral("writer.") + QLatin1String(ext);
        auto row = [&](const char *name, int r, int c, const QString &text) {
            QTest::newRow(qPrintable(QStringLiteral("%1: %2").arg(f, QLatin1String(name)))) << f << r << c << text;
        };
        row("title", 1, 1, QStringLiteral("代码"));
        row("leading zeros kept", 2, 1, QStringLiteral("000123"));
        row("decimal", 2, 2, QStringLiteral("1.5"));
        row("eight-digit integer", 2, 3, QStringLiteral("20191227"));
        row("0.1 in shortest form", 2, 4, QStringLiteral("0.1"));
        row("integer without decimals", 2, 5, QStringLiteral("100"));
        row("negative integer", 2, 6, QStringLiteral("-3"));
        row("15 significant digits", 2, 7, QStringLiteral("0.3"));
        row("15-digit integer", 2, 8, QStringLiteral("123456789012345"));
        // Exponents are written with a capital E, no plus sign and no padding: 1E20 rather than
        // 1e+20.
        row("huge number with exponent", 2, 9, QStringLiteral("1E20"));
        row("tiny number with exponent", 2, 10, QStringLiteral("1E-5"));
        // Small numbers stay in plain notation down to 0.0001; this one is just above that limit,
        // while 0.00001 in the row before already takes an exponent.
        row("small negative fraction", 2, 11, QStringLiteral("-0.00012345"));
        row("custom date format", 3, 1, QStringLiteral("2019-12-27"));
        // Date texts have one fixed form whatever the cell's format looks like. A whole serial
        // gives the date alone, one with a fraction gives date and time, and in the 1900 calendar
        // a serial below 1 gives the time alone.
        row("date and time", 3, 2, QStringLiteral("2019-12-27 10:30:00"));
        row("time only", 3, 3, QStringLiteral("10:30:00"));
        row("built-in date format 14", 3, 4, QStringLiteral("2019-12-27"));
        // The cell would show 2019年12月27日 in Excel, yet the same fixed form is expected. Prefix
        // and quoted characters must neither hide the date nor appear in the text.
        row("date format with locale and quoted text", 3, 5, QStringLiteral("2019-12-27"));
        row("colour section is not a date", 3, 6, QStringLiteral("43826"));
        row("0.00 is not a date", 3, 7, QStringLiteral("43826.5"));
        // The thousands separators belong to the display format and are left out: the text follows
        // the stored value and shows 1234567.891, not 1,234,567.89.
        row("no thousands separators", 3, 8, QStringLiteral("1234567.891"));
        row("quoted d is not a date", 3, 9, QStringLiteral("12"));
        row("first day of 1900", 3, 10, QStringLiteral("1900-01-01"));
        row("after the false leap day", 3, 11, QStringLiteral("1900-03-01"));
        row("boolean true", 4, 1, QStringLiteral("True"));
        row("boolean false", 4, 2, QStringLiteral("False"));
        row("formula number", 4, 3, QStringLiteral("2"));
        // The office suite drops this cached text on conversion; formulas.xls has its own.
        if (f.endsWith(QLatin1String(".xlsx")))
            row("formula text", 4, 4, QStringLiteral("ab"));
        row("formula fraction", 4, 5, QStringLiteral("0.333333333333333"));
        row("chinese", 5, 1, QStringLiteral("中国平安股权"));
        row("newline kept", 5, 2, QStringLiteral("第一行\n第二行"));
        row("blanks kept", 5, 3, QStringLiteral("  x  "));
        row("markup characters", 5, 4, QStringLiteral("a<b&c>\"'"));
        row("rich text runs joined", 6, 1, QStringLiteral("粗体普通"));
        row("empty cell", 6, 2, QString());
        // This is the styled cell the writer put at (9, 12), outside the used range.
        row("formatted blank", 10, 13, QString());
        // Row 0, a negative column and a cell far beyond the data all give an empty text, so a
        // caller may ask for any position without checking the range first.
        row("row zero", 0, 1, QString());
        row("negative column", 1, -1, QString());
        row("far outside", 100000, 300, QString());
    }

    auto raw = [](const char *name, int r, int c, const QString &text) {
        QTest::newRow(qPrintable(QStringLiteral("raw.xlsx: %1").arg(QLatin1String(name)))) << QStringLiteral("raw.xlsx") << r << c << text;
    };
    raw("inline string", 3, 2, QStringLiteral("甲"));
    // Both runs are joined with the trailing blank kept, and the phonetic text フ is left out.
    raw("inline rich text without phonetic guide", 3, 3, QStringLiteral("富文本 "));
    raw("error value", 3, 4, QStringLiteral("#N/A"));
    raw("error from formula", 3, 5, QStringLiteral("#DIV/0!"));
    raw("row without r follows previous row", 4, 2, QStringLiteral(" 前后空格 "));
    // XML itself turns a literal CR LF into a single LF. The escaped pair in G7 further down is
    // decoded after parsing and keeps both characters.
    raw("CRLF in text read as newline", 4, 3, QStringLiteral("行一\n行二"));
    raw("cached formula text", 4, 4, QStringLiteral("公式文本"));
    raw("formula without cached value", 4, 5, QString());
    raw("boolean 1", 4, 6, QStringLiteral("True"));
    raw("boolean 0", 4, 7, QStringLiteral("False"));
    raw("escaped tab in shared string", 5, 2, QStringLiteral("A\tB"));
    raw("number with exponent in file", 5, 3, QStringLiteral("0.001"));
    raw("character references and entities", 5, 4, QStringLiteral("中国&<>\"'"));
    raw("styled cell without value", 5, 5, QString());
    raw("cell after gap", 7, 6, QStringLiteral("42"));
    // _x005F_ stands for an underscore, so _x005F_x0041_ gives the literal text _x0041_ and must
    // not be decoded a second time into A. The escapes D83D and DE00 form one surrogate pair and
    // become U+1F600, while the lone D800 becomes the replacement character.
    raw("cached formula text decodes escapes as shared strings do", 7, 7,
        QStringLiteral("甲\r\n乙_x0041_") + QString::fromUcs4(U"\U0001F600\uFFFD"));

    // Rounded to 15 significant digits: 9.99999999999999999E5 becomes 1000000, and
    // 1.23456789012345678 ends in 346. Plain notation reaches up to 999999999999999; from 1E15 on
    // an exponent is used, as it is below 0.0001.
    const QStringList numberTexts{"1E15", "999999999999999", "0.0001", "1.23456789012346", "-1E-7",
                                  "123456.789012346", "1000000", "2.5E-5", "1E308", "0.3"};
    for (int i = 0; i < numberTexts.size(); ++i) {
        QTest::newRow(qPrintable(QStringLiteral("numbers.xlsx: %1").arg(numberTexts[i])))
            << QStringLiteral("numbers.xlsx") << i + 1 << 1 << numberTexts[i];
    }

    for (const char *f : {"formulas.xlsx", "formulas.xls"}) {
        auto row = [f](const char *name, int r, int c, const QString &text) {
            QTest::newRow(qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(f), QLatin1String(name))))
                << QString::fromLatin1(f) << r << c << text;
        };
        row("text result", 1, 1, QStringLiteral("ab"));
        row("error result", 1, 2, QStringLiteral("#DIV/0!"));
        row("boolean result", 1, 3, QStringLiteral("True"));
        row("number result", 1, 4, QStringLiteral("0.25"));
        // The cached result is an empty string. It reads like an absent cell here, but
        // usedRange_data expects it to extend the range to row 3.
        row("empty text result", 3, 1, QString());
    }

    // Adds each expectation twice, because the .xls made from order.xlsx must keep the sheet order
    // and the 1904 calendar.
    auto order = [](const char *name, int r, int c, const QString &text) {
        QTest::newRow(qPrintable(QStringLiteral("order.xlsx: %1").arg(QLatin1String(name)))) << QStringLiteral("order.xlsx") << r << c << text;
        QTest::newRow(qPrintable(QStringLiteral("order.xls: %1").arg(QLatin1String(name)))) << QStringLiteral("order.xls") << r << c << text;
    };
    order("first sheet in workbook order", 1, 1, QStringLiteral("第一张"));
    // In the 1904 calendar serial 0 is a real day, so it gives a date.
    order("1904 day zero", 2, 1, QStringLiteral("1904-01-01"));
    order("1904 date", 3, 1, QStringLiteral("2023-12-28"));
    order("1904 custom chinese date", 4, 1, QStringLiteral("2023-12-28"));
    order("red thousands not a date", 5, 1, QStringLiteral("43826"));
    order("quoted h not a date", 6, 1, QStringLiteral("5"));
    order("escaped h not a date", 7, 1, QStringLiteral("5"));
    order("1904 date and time", 8, 1, QStringLiteral("2023-12-28 10:30:00"));
    // The value is 0.5, half a day. In this calendar a serial below 1 keeps its date part, whereas
    // 0.4375 in the 1900 fixture gives only 10:30:00.
    order("elapsed hours format is a time", 9, 1, QStringLiteral("1904-01-01 12:00:00"));

    // What the user sees in the suite is what the engine gets.
    for (const char *f : {"suite.xlsx", "suite.xls"}) {
        // Rows and columns follow officeSuiteDocument, whose first table has a title row and four
        // data rows of five cells. The second table holds the text "second" and must not be read.
        auto row = [f](const char *name, int r, int c, const QString &text) {
            QTest::newRow(qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(f), QLatin1String(name))))
                << QString::fromLatin1(f) << r << c << text;
        };
        row("first sheet's title", 1, 1, QStringLiteral("日期"));
        row("date", 2, 1, QStringLiteral("2019-12-27"));
        row("date and time", 3, 1, QStringLiteral("2020-06-18 10:30:00"));
        row("chinese date format", 4, 1, QStringLiteral("1900-03-01"));
        row("time", 4, 5, QStringLiteral("14:05:09"));
        row("0.1", 2, 2, QStringLiteral("0.1"));
        row("eight-digit integer", 3, 2, QStringLiteral("20191227"));
        row("decimal", 4, 2, QStringLiteral("1.5"));
        row("small negative with exponent", 5, 2, QStringLiteral("-1.2E-5"));
        // The document gives 18 digits, 123456789012345678; 15 of them remain, so the text is
        // rounded and takes an exponent.
        row("large number", 5, 4, QStringLiteral("1.23456789012346E17"));
        row("leading zeros in a text cell", 2, 3, QStringLiteral("00123"));
        row("leading zeros typed as text", 3, 3, QStringLiteral("0001"));
        row("formula fraction", 4, 3, QStringLiteral("0.333333333333333"));
        row("boolean true", 2, 4, QStringLiteral("True"));
        row("boolean false", 3, 4, QStringLiteral("False"));
        row("error from formula", 4, 4, QStringLiteral("#DIV/0!"));
        row("thousands format", 2, 5, QStringLiteral("1234.5"));
        // A percentage is returned as the stored fraction, not as the displayed 5.25%.
        row("percentage", 3, 5, QStringLiteral("0.0525"));
        // The cell has two paragraph elements in the document, which arrive as one text with a
        // newline between them.
        row("two paragraphs", 5, 5, QStringLiteral("行一\n行二"));
        // The suite's .xls keeps no cached text of a text formula.
        if (QByteArray(f).endsWith(".xlsx"))
            row("text formula", 5, 3, QStringLiteral("ab"));
    }

    // Filled columns alternate with their empty neighbours: 33 holds a value and 34 none, 16384
    // holds a text and 16383 none. Row 2 checks the cells that were written from right to left.
    // The first entry is spelled as a tuple so that the element type of the list can be deduced.
    for (const auto &[r, c, text] : {std::tuple{1, 1, "1"}, {1, 31, "31"}, {1, 33, "33"}, {1, 34, ""}, {1, 79, "79"},
                                     {1, 80, ""}, {1, 16384, "末"}, {1, 16383, ""}, {2, 1, "1"}, {2, 17, "17"},
                                     {2, 27, "-27"}, {2, 28, ""}, {2, 79, "79"}}) {
        QTest::newRow(qPrintable(QStringLiteral("wide.xlsx: row %1 column %2").arg(r).arg(c)))
            << QStringLiteral("wide.xlsx") << r << c << QString::fromUtf8(text);
    }
    QTest::newRow("unsorted.xlsx: rows out of order") << QStringLiteral("unsorted.xlsx") << 2 << 1 << QStringLiteral("1");
    QTest::newRow("unsorted.xlsx: last of a repeated cell wins") << QStringLiteral("unsorted.xlsx") << 2 << 3 << QStringLiteral("3");
    QTest::newRow("unsorted.xlsx: later row") << QStringLiteral("unsorted.xlsx") << 4 << 2 << QStringLiteral("4");
}

void tst_WorkbookReader::cellTexts()
{
    QFETCH(QString, fileName);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, expected);
    // Must come before the open, since a file whose conversion failed does not exist and would be
    // reported as a failure of the reader.
    if (xlsMissing(fileName))
        QSKIP(qPrintable(missingReason(fileName)));

    QString error;
    const auto book = Workbook::open(file(fileName), &error);
    // Ends the test if there is no book, which keeps the next line from using a null pointer.
    QVERIFY2(book, qPrintable(error));
    QCOMPARE(book->cells(row, column), expected);
}

void tst_WorkbookReader::usedRange_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<int>("firstRow");
    QTest::addColumn<int>("rowCount");
    QTest::addColumn<int>("firstColumn");
    QTest::addColumn<int>("columnCount");

    // The styled blank at row 10, column 13 is not counted: the last content is in row 6 and the
    // widest row is row 2 with 11 cells.
    QTest::newRow("written by the writer library") << "writer.xlsx" << 1 << 6 << 1 << 11;
    QTest::newRow("same content as .xls") << "writer.xls" << 1 << 6 << 1 << 11;
    QTest::newRow("range from row 3 counts rows, not the last row; wrong dimension ignored")
        << "raw.xlsx" << 3 << 5 << 2 << 6;
    QTest::newRow("sheet 1 is the first in the workbook") << "order.xlsx" << 1 << 9 << 1 << 1;
    QTest::newRow("same sheet order as .xls") << "order.xls" << 1 << 9 << 1 << 1;
    QTest::newRow("empty text formula result counts") << "formulas.xlsx" << 1 << 3 << 1 << 4;
    QTest::newRow("empty text formula result counts in .xls") << "formulas.xls" << 1 << 3 << 1 << 4;
    QTest::newRow("formula without value counts") << "formula-last.xlsx" << 1 << 9 << 1 << 1;
    QTest::newRow("formatting alone does not count") << "styled-tail.xlsx" << 1 << 1 << 1 << 1;
    // An empty sheet still starts at row 1 and column 1; only the counts are 0.
    QTest::newRow("empty sheet") << "empty-sheet.xlsx" << 1 << 0 << 1 << 0;
    QTest::newRow("cells out of order") << "unsorted.xlsx" << 2 << 3 << 1 << 3;
    QTest::newRow("long rows") << "wide.xlsx" << 1 << 2 << 1 << 16384;
    QTest::newRow("saved by the office suite") << "suite.xlsx" << 1 << 5 << 1 << 5;
    QTest::newRow("saved by the office suite as .xls") << "suite.xls" << 1 << 5 << 1 << 5;
}

void tst_WorkbookReader::usedRange()
{
    QFETCH(QString, fileName);
    QFETCH(int, firstRow);
    QFETCH(int, rowCount);
    QFETCH(int, firstColumn);
    QFETCH(int, columnCount);
    if (xlsMissing(fileName))
        QSKIP(qPrintable(missingReason(fileName)));

    QString error;
    const auto book = Workbook::open(file(fileName), &error);
    QVERIFY2(book, qPrintable(error));
    QCOMPARE(book->usedRangeFirstRow(), firstRow);
    QCOMPARE(book->usedRangeRowCount(), rowCount);
    QCOMPARE(book->usedRangeFirstColumn(), firstColumn);
    QCOMPARE(book->usedRangeColumnCount(), columnCount);
    // The book reports the bare file name, although it was opened with a full path.
    QCOMPARE(book->fileName(), fileName);
}

void tst_WorkbookReader::badInputIsRefusedWithReason_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("content");   // written as the file; "@zip" rows are built below
    QTest::addColumn<QString>("reason");

    const QString corrupt = QStringLiteral("文件已损坏或不是有效的Excel文件");
    // Read while the table is built, which works because initTestCase has already written the
    // file.
    QFile writer(file("writer.xlsx"));
    QVERIFY(writer.open(QIODevice::ReadOnly));
    const QByteArray xlsx = writer.readAll();

    QTest::newRow("missing file") << "missing.xlsx" << QByteArray("@none") << QStringLiteral("文件不存在");
    QTest::newRow("empty file") << "empty.xlsx" << QByteArray() << QStringLiteral("文件为空");
    QTest::newRow("text file") << "text.xlsx" << QByteArray("代码,名称\n1,2\n") << corrupt;
    // The explicit length of 16 keeps the zero bytes that would otherwise end the string. The .xls
    // ending must not make the reader take the file for a workbook.
    QTest::newRow("png image") << "image.xls" << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) << corrupt;
    // Half of the file still begins as a zip archive but has lost the directory that stands at its
    // end, so the message speaks of a damaged archive and not of an unknown file.
    QTest::newRow("truncated zip") << "truncated.xlsx" << xlsx.left(xlsx.size() / 2) << QStringLiteral("压缩包已损坏");
    // The first 8 bytes are the genuine compound file signature and the rest is filler, so the
    // refusal has to come from the structure behind the signature.
    QTest::newRow("compound file that is no workbook")
        << "garbage.xls" << (QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(1024, '\x07')) << corrupt;
    // An encrypted .xlsx is not a zip: it is a compound file with these two streams. The reader
    // should recognise it by their names and report the password, not damage.
    QTest::newRow("encrypted workbook") << "locked.xlsx"
        << compoundFile({{QStringLiteral("EncryptionInfo"), QByteArray(4096, '\x01')},
                         {QStringLiteral("EncryptedPackage"), QByteArray(8192, '\x02')}})
        << QStringLiteral("文件受密码保护");
    QTest::newRow("password-protected .xls") << "locked.xls"
        << compoundFile({{QStringLiteral("Workbook"), biff8PasswordStream()}}) << QStringLiteral("文件受密码保护");
    QTest::newRow("compound file without workbook stream") << "nostream.xls"
        << compoundFile({{QStringLiteral("Other"), QByteArray(4096, '\0')}}) << QStringLiteral("文件中没有工作簿");
    // Only a marker, because the bytes come from writer.xls, which may be absent. The test can
    // then skip this one row instead of failing the whole table.
    QTest::newRow("truncated .xls") << "truncated.xls" << QByteArray("@xls-half") << corrupt;
    QTest::newRow("zip without workbook part") << "noworkbook.xlsx" << QByteArray("@zip") << QStringLiteral("缺少工作簿部件xl/workbook.xml");
    QTest::newRow("sheet XML cut off") << "cutoff.xlsx" << QByteArray("@zip") << QStringLiteral("XML内容不完整");
    QTest::newRow("sheet XML with crossed tags") << "crossed.xlsx" << QByteArray("@zip") << QStringLiteral("标签不匹配");
    QTest::newRow("document type declaration") << "doctype.xlsx" << QByteArray("@zip") << QStringLiteral("DTD");
    QTest::newRow("unknown entity") << "entity.xlsx" << QByteArray("@zip") << QStringLiteral("未知的实体");
    QTest::newRow("shared string index beyond table") << "badsst.xlsx" << QByteArray("@zip") << QStringLiteral("不存在的共享字符串");
    QTest::newRow("number that is not a number") << "badnumber.xlsx" << QByteArray("@zip") << QStringLiteral("单元格A1的数值无效");
    QTest::newRow("row beyond the sheet") << "farrow.xlsx" << QByteArray("@zip") << QStringLiteral("超出Excel工作表的范围");
    QTest::newRow("column beyond the sheet") << "farcolumn.xlsx" << QByteArray("@zip") << QStringLiteral("超出Excel工作表的范围");
    QTest::newRow("row number beyond the sheet") << "farrowelement.xlsx" << QByteArray("@zip") << QStringLiteral("超出Excel工作表的范围");
    QTest::newRow("zip bomb") << "bomb.xlsx" << QByteArray("@zip") << QStringLiteral("文件解压后过大");
    // Three rows approach the size limits in different ways: bomb.xlsx by its total size, this one
    // by the compression ratio of a part, and sstbomb.xlsx by the number of strings while staying
    // under the ratio limit. Each needs its own content in the test below.
    QTest::newRow("ratio bomb refused while it inflates, far below the total")
        << "ratiobomb.xlsx" << QByteArray("@zip") << QStringLiteral("文件解压后过大");
    QTest::newRow("shared strings beyond the sheet's budget, below the ratio limit")
        << "sstbomb.xlsx" << QByteArray("@zip") << QStringLiteral("工作表的单元格和共享字符串过");
    QTest::newRow("shared string longer than any cell holds")
        << "longsst.xlsx" << QByteArray("@zip") << QStringLiteral("第1个共享字符串的文字过长");
    QTest::newRow("workbook without sheets") << "nosheets.xlsx" << QByteArray("@zip") << QStringLiteral("工作簿中没有工作表");
}

// The content column either holds the bytes of the file or a marker: "@zip" builds the file by
// name, "@xls-half" cuts writer.xls, and "@none" writes nothing. The file must then be refused
// with a message that begins with its name and contains the reason.
void tst_WorkbookReader::badInputIsRefusedWithReason()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);

    const QString path = file(QStringLiteral("bad/") + fileName);
    QDir().mkpath(file("bad"));
    const QByteArray sheet1 = QByteArray("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>");
    if (content == "@zip") {
        // Stays false when no branch matches, so a new "@zip" row without its own branch fails at
        // QVERIFY(ok) and does not go on to test a file that was never written.
        bool ok = false;
        if (fileName == "noworkbook.xlsx") {
            // The archive is sound and holds a sheet, but no workbook part that would lead to it.
            ok = writeZip(path, {{"xl/worksheets/sheet1.xml", sheetXml(sheet1)}});
        } else if (fileName == "cutoff.xlsx") {
            // The zip is complete; only the sheet's XML stops after at most 120 bytes. The error
            // has to come from the XML reader, not from the archive.
            Parts parts = xlsxParts({{{QStringLiteral("S"), sheetXml(sheet1).left(120), QStringLiteral("worksheets/sheet1.xml")}}, {}, {}, {}});
            ok = writeZip(path, parts);
        } else if (fileName == "crossed.xlsx") {
            ok = writeSingleSheet(path, "<row r=\"1\"><c r=\"A1\"><v>1</c></v></row>");
        } else if (fileName == "doctype.xlsx") {
            // The declared entity is never used. The declaration alone must be enough for the
            // refusal.
            Parts parts = xlsxParts({{{QStringLiteral("S"),
                                       "<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY lol \"lol\">]><worksheet><sheetData/></worksheet>",
                                       QStringLiteral("worksheets/sheet1.xml")}}, {}, {}, {}});
            ok = writeZip(path, parts);
        } else if (fileName == "entity.xlsx") {
            ok = writeSingleSheet(path, "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>&lol;</t></is></c></row>");
        } else if (fileName == "badsst.xlsx") {
            // The table has one entry, so index 0 is the only valid one and index 1 is the first
            // beyond it.
            ok = writeSingleSheet(path, "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>1</v></c></row>", sharedStringsXml({"<t>only</t>"}));
        } else if (fileName == "badnumber.xlsx") {
            ok = writeSingleSheet(path, "<row r=\"1\"><c r=\"A1\"><v>12abc</v></c></row>");
        } else if (fileName == "farrow.xlsx") {
            // One row past the last, 1048576. The row element has no number, so the position has
            // to be checked on the cell's own reference.
            ok = writeSingleSheet(path, "<row><c r=\"A1048577\"><v>1</v></c></row>");
        } else if (fileName == "farcolumn.xlsx") {
            // XFD is column 16384, the last one, which makes XFE the first column outside.
            ok = writeSingleSheet(path, "<row r=\"1\"><c r=\"XFE1\"><v>1</v></c></row>");
        } else if (fileName == "farrowelement.xlsx") {
            // The number does not fit into 32 bits either, so it must be refused without first
            // wrapping round to a row that looks valid.
            ok = writeSingleSheet(path, "<row r=\"99999999999\"><c><v>1</v></c></row>");
        } else if (fileName == "bomb.xlsx") {
            // 65 MiB of blanks deflate to well under 1/200 of that.
            QByteArray filler(65 * 1024 * 1024, ' ');
            ok = writeSingleSheet(path, sheet1 + filler);
        } else if (fileName == "ratiobomb.xlsx") {
            // 16 MiB of blanks deflate about 1000:1.
            ok = writeSingleSheet(path, sheet1 + QByteArray(16 * 1024 * 1024, ' '));
        } else if (fileName == "sstbomb.xlsx") {
            // 21 million empty entries, varied just enough to stay below
            // 200:1 (a million entries costing almost nothing on disk).
            QByteArray sst = QByteArray("<?xml version=\"1.0\"?><sst xmlns=\"") + mainNs() + "\">";
            // The entries come to about 21 million × 5 bytes plus 4 more for one in 32, some 108
            // million bytes. Reserving 120 MiB up front avoids repeated copying while the text
            // grows.
            sst.reserve(120 * 1024 * 1024);
            quint32 state = 12345;
            for (int i = 0; i < 21'000'000; ++i) {
                // A fixed seed and unsigned wrap-around give the same sequence on each run. The
                // top byte is below 8 in about 8 of 256 cases, so roughly one entry in 32 takes
                // the longer spelling and breaks up the repetition.
                state = state * 1103515245u + 12345u;
                sst += (state >> 24) < 8 ? "<si></si>" : "<si/>";
            }
            ok = writeSingleSheet(path, "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>", sst + "</sst>");
        } else if (fileName == "longsst.xlsx") {
            // The digits of 0 to 149999 make 788890 characters, and the entry joins two such runs
            // into 1577780. The sheet refers to the entry as index 0, while the expected message
            // counts from 1 and calls it the first.
            QByteArray text;
            for (int i = 0; i < 150'000; ++i)
                text += QByteArray::number(i);   // about 800 KB, in two <t> runs
            ok = writeSingleSheet(path, "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>",
                                  sharedStringsXml({"<r><t>" + text + "</t></r><r><t>" + text + "</t></r>"}));
        } else if (fileName == "nosheets.xlsx") {
            // A package without any sheet, so the workbook part exists but its sheet list is
            // empty.
            ok = writeXlsx(path, {});
        }
        QVERIFY(ok);
    } else if (content == "@xls-half") {
        if (xlsMissing(QStringLiteral("writer.xls")))
            QSKIP(qPrintable(missingReason(fileName)));
        QFile xls(file("writer.xls"));
        QVERIFY(xls.open(QIODevice::ReadOnly));
        const QByteArray bytes = xls.readAll();
        QVERIFY(writeFile(path, bytes.left(bytes.size() / 2)));
    } else if (content != "@none") {
        QVERIFY(writeFile(path, content));
    }

    QString error;
    const auto book = Workbook::open(path, &error);
    QVERIFY(!book);
    // The message must name the file without its directory; the reason is then looked for anywhere
    // in the text, so the rows need to give only a telling part of it.
    QVERIFY2(error.startsWith(QStringLiteral("无法读取文件“%1”：").arg(fileName)), qPrintable(error));
    QVERIFY2(error.contains(reason), qPrintable(error));
}

void tst_WorkbookReader::kindIsDecidedByContentNotExtension()
{
    // The file is a zip archive under an .xls name. Opening it proves that the leading bytes
    // select the reader, and the new name must still be the one reported.
    QVERIFY(QFile::copy(file("writer.xlsx"), file("renamed.xls")));
    QString error;
    const auto book = Workbook::open(file("renamed.xls"), &error);
    QVERIFY2(book, qPrintable(error));
    QCOMPARE(book->cells(1, 1), QStringLiteral("代码"));
    QCOMPARE(book->fileName(), QStringLiteral("renamed.xls"));
}

// A text longer than the tokenizer's buffer comes in pieces; whatever
// offset a cut falls on (inside a reference, between CR and LF, inside a
// character), the text is whole. Each unit is 13 bytes of XML, two random
// letters keeping the part below the compression ratio limit.
void tst_WorkbookReader::longTextsSurviveTheTokenizersPieces()
{
    // 23000 units of 13 bytes are 299000 bytes of XML, or 138000 characters once decoded. The
    // reader must accept this, while longsst.xlsx with over 1.5 million characters in one string
    // is refused.
    constexpr int Units = 23000;   // about 300 KB a text
    quint32 state = 1;
    QByteArray rows;
    QStringList expected;
    // Shifting the text by 0 to 12 bytes moves each position of the 13-byte unit across a given
    // offset once, so the buffer size need not be known. A change to the unit's length needs the
    // same change in both loops over pad.
    for (int pad = 0; pad < 13; ++pad) {
        QByteArray xml(pad, 'x');
        QString text(pad, QLatin1Char('x'));
        for (int i = 0; i < Units; ++i) {
            char letters[2];
            for (char &c : letters) {
                // The same generator as in the bad-input test, again with a fixed seed, so a
                // failure can be repeated. The letters are taken from the upper bits, because the
                // low bits of such a generator repeat after short periods.
                state = state * 1103515245u + 12345u;
                c = char('a' + (state >> 16) % 26);
            }
            xml += QByteArray(letters, 2) + "&amp;c\r\n中";
            // What the reader should deliver for the unit above: the reference becomes &, and CR
            // LF becomes a single newline.
            text += QLatin1String(letters, 2) + QStringLiteral("&c\n中");
        }
        const QByteArray r = QByteArray::number(pad + 1);
        rows += "<row r=\"" + r + "\"><c r=\"A" + r + "\" t=\"inlineStr\"><is><t>" + xml + "</t></is></c></row>";
        expected << text;
    }
    QVERIFY(writeSingleSheet(file("long-texts.xlsx"), rows));
    QString error;
    const auto book = Workbook::open(file("long-texts.xlsx"), &error);
    QVERIFY2(book, qPrintable(error));
    for (int pad = 0; pad < 13; ++pad)
        QCOMPARE(book->cells(pad + 1, 1), expected.at(pad));
}

// An honest sheet of every row a sheet holds and ten columns, written as an
// office suite writes it (row and cell attributes in full), inflates past
// 512 MiB at about 16:1: the bomb defences (the ratio per part, the budget of
// cells and strings) refuse bombs, never such a file.
void tst_WorkbookReader::aFullHeightSheetOfAFewColumnsOpens()
{
    constexpr int Rows = 1048576;
    constexpr int Columns = 10;
    int row = 0;
    qint64 written = 0;
    // Cuts the sheet's XML frame into the part before and the part after its rows. This relies on
    // '@' not occurring in the frame itself.
    const QByteArray head = sheetXml("@").split('@').first();
    const QByteArray tail = sheetXml("@").split('@').last();
    bool headDone = false, tailDone = false;
    // Hands out the sheet piece by piece, so the full text of more than 512 MiB is never held in
    // memory. The variables captured by reference carry the position from call to call; once the
    // tail has gone out, further calls return an empty piece.
    const auto next = [&]() -> QByteArray {
        QByteArray piece;
        if (!headDone) {
            headDone = true;
            piece = head;
        }
        // At most 2000 rows a call. 1048576 is 524 × 2000 + 576, so the last piece with rows holds
        // 576 of them.
        for (int n = 0; n < 2000 && row < Rows; ++n) {
            ++row;
            const QByteArray r = QByteArray::number(row);
            piece += "<row r=\"" + r + "\" spans=\"1:10\" s=\"0\" customFormat=\"false\" ht=\"12.8\" hidden=\"false\""
                     " customHeight=\"false\" outlineLevel=\"0\" collapsed=\"false\">";
            for (int c = 0; c < Columns; ++c)
                piece += "<c r=\"" + QByteArray(1, char('A' + c)) + r + "\" s=\"0\" t=\"n\"><v>"
                         + QByteArray::number(row * 10 + c) + ".25</v></c>";
            piece += "</row>";
        }
        // The tail goes out once, after the last row. Should the piece already have reached 1 MiB,
        // the tail waits for the next call, which then has no rows to add.
        if (row == Rows && !tailDone && piece.size() < 1024 * 1024) {
            tailDone = true;
            piece += tail;
        }
        written += piece.size();
        return piece;
    };
    QVERIFY(writeStreamedSheet(file("full-height.xlsx"), next));
    // Guards the point of the test: if the row markup were shortened, the sheet could fall below
    // 512 MiB and the test would pass without reaching the size it is about.
    QVERIFY2(written > 512LL * 1024 * 1024, qPrintable(QString::number(written)));
    QString error;
    const auto book = Workbook::open(file("full-height.xlsx"), &error);
    QVERIFY2(book, qPrintable(error));
    QCOMPARE(book->usedRangeRowCount(), Rows);
    QCOMPARE(book->usedRangeColumnCount(), Columns);
    QCOMPARE(book->cells(1, 1), QStringLiteral("10.25"));
    // The fixture writes row × 10 + column index, then .25, so the last cell is 10485760 + 9 and
    // reads 10485769.25.
    QCOMPARE(book->cells(Rows, Columns), QString::number(qint64(Rows) * 10 + Columns - 1) + QStringLiteral(".25"));
    // Frees the disk space now rather than when the temporary directory goes at the end of the
    // run.
    QFile::remove(file("full-height.xlsx"));
}

// Qt Test calls this after each test function and each data row, also after a failed one, so a
// script or short timeout set by one test does not carry over into the next.
void tst_WorkbookReader::cleanup()
{
    Excel95HelperSeam::setProgram(QString());
    Excel95HelperSeam::setTimeout(0);
}

void tst_WorkbookReader::useHelperStandIn(const QByteArray &script)
{
    // The counter gives each call a new path, so an earlier script is never overwritten. The
    // execute permission is needed because the script is started as a program in its own right.
    const QString path = file(QStringLiteral("helper-%1.sh").arg(++m_standIns));
    QVERIFY(writeFile(path, "#!/bin/sh\n" + script + "\n"));
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    Excel95HelperSeam::setProgram(path);
}

// Its texts come from the helper, everything else from our own reader:
// booleans and error values as the automation gives them, and formulas by
// their cached results, which the helper's library drops.
void tst_WorkbookReader::excel95WorkbookIsRead()
{
    QString error;
    const auto book = Workbook::open(file("old.xls"), &error);
    QVERIFY2(book, qPrintable(error));
    // The three rows and four columns are A1:D3 of biff5Stream(), where row 3 holds nothing but
    // formulas.
    QCOMPARE(book->usedRangeRowCount(), 3);
    QCOMPARE(book->usedRangeColumnCount(), 4);
    QCOMPARE(book->cells(1, 1), QStringLiteral("代码"));
    QCOMPARE(book->cells(2, 2), QStringLiteral("1.5"));
    QCOMPARE(book->cells(1, 3), QStringLiteral("True"));
    QCOMPARE(book->cells(2, 3), QStringLiteral("False"));
    QCOMPARE(book->cells(1, 4), QStringLiteral("#DIV/0!"));
    // Row 3 checks the cached results in order: a boolean, the error code 0x2A and a plain double.
    QCOMPARE(book->cells(3, 1), QStringLiteral("True"));
    QCOMPARE(book->cells(3, 2), QStringLiteral("#N/A"));
    QCOMPARE(book->cells(3, 3), QStringLiteral("2.5"));
}

void tst_WorkbookReader::excel95HelperGetsNoDescriptorOfOursAndItsLimits()
{
    const QString secret = file("secret.txt");
    QVERIFY(writeFile(secret, "not for the helper"));
    // Opened without O_CLOEXEC, so a child process would inherit it unless the code that starts
    // the helper prevents that. It has to stay open until Workbook::open has returned, or the
    // check below would prove nothing.
    const int fd = ::open(QFile::encodeName(secret).constData(), O_RDONLY);   // inheritable
    QVERIFY(fd >= 0);
    useHelperStandIn("for f in /proc/$$/fd/*; do readlink \"$f\"; done > \"$1.fds\"\n"
                     "{ ulimit -v; ulimit -t; ulimit -c; } > \"$1.limits\"\n"
                     "exit 1");
    QString error;
    const auto book = Workbook::open(file("old.xls"), &error);
    ::close(fd);
    QVERIFY(!book);
    QVERIFY2(error.contains(QStringLiteral("读取程序异常终止")), qPrintable(error));

    QFile fds(file("old.xls.fds"));
    QVERIFY(fds.open(QIODevice::ReadOnly));
    const QString open = QString::fromLocal8Bit(fds.readAll());
    QVERIFY2(!open.contains(QStringLiteral("secret.txt")), qPrintable(open));
    QFile limits(file("old.xls.limits"));
    QVERIFY(limits.open(QIODevice::ReadOnly));
    // ulimit -v counts in KiB, so 1048576 is 1 GiB of address space; then come 20 seconds of
    // processor time and no core file. The order is that of the ulimit calls in the script.
    QCOMPARE(QString::fromLatin1(limits.readAll()), QStringLiteral("1048576\n20\n0\n"));
}

void tst_WorkbookReader::excel95HelperFailureRefusesTheFile_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QString>("reason");

    const QString broken = QStringLiteral("读取程序的输出不完整");
    const QString died = QStringLiteral("读取程序异常终止");
    // exec lets sleep take over the shell's process, so the pid written first is that of the
    // process to be killed. Without it the sleep would be a child and the check at the end of the
    // test would look only at the shell.
    QTest::newRow("hangs: killed at the wall-clock limit")
        << QByteArray("echo $$ > \"$1.pid\"; exec sleep 30") << QStringLiteral("读取超时");
    QTest::newRow("crashes") << QByteArray("kill -SEGV $$") << died;
    // The output would be acceptable by itself, but the exit code 3 must outweigh it. The
    // backslashes are doubled so that the shell's printf receives octal escapes and can produce
    // zero bytes.
    QTest::newRow("exits with an error after valid output")
        << QByteArray("printf 'WX95\\001\\001\\000'; exit 3") << died;
    QTest::newRow("writes something else") << QByteArray("printf 'garbage'") << broken;
    // An exit code of 0 is not enough: without any output the result counts as incomplete.
    QTest::newRow("writes nothing") << QByteArray("exit 0") << broken;
    // The length \377\377\000\000 is 65535 in little-endian order, but only three letters follow.
    QTest::newRow("claims a longer text than it writes")
        << QByteArray("printf 'WX95\\001\\001\\001\\001\\000\\000\\000\\001\\000\\377\\377\\000\\000abc\\000'") << broken;
    // Cell positions in the helper's output count from 1, so a row of 0 must be rejected and not
    // stored.
    QTest::newRow("puts a text in row 0")
        << QByteArray("printf 'WX95\\001\\001\\001\\000\\000\\000\\000\\001\\000\\001\\000\\000\\000a\\000'") << broken;
    QTest::newRow("stops without its end mark")
        << QByteArray("printf 'WX95\\001\\001\\001\\001\\000\\000\\000\\001\\000\\001\\000\\000\\000a'") << broken;
    // The 7 and the 2 in the output return as row 7 and column 2 in the message. The wording is
    // the reader's own, since the helper sends only numbers.
    QTest::newRow("reports a cell it cannot read, in our words")
        << QByteArray("printf 'WX95\\001\\000\\010\\007\\000\\000\\000\\002\\000\\000\\000'")
        << QStringLiteral("第7行第2列无法读取");
}

void tst_WorkbookReader::excel95HelperFailureRefusesTheFile()
{
    QFETCH(QByteArray, script);
    QFETCH(QString, reason);
    useHelperStandIn(script);
    // Far shorter than the 30 seconds the hanging script sleeps, so that row ends by the limit and
    // not by itself.
    Excel95HelperSeam::setTimeout(300);
    // Only the hanging script writes this file. Removing a left-over one keeps the other rows from
    // checking a process they never started.
    QFile::remove(file("old.xls.pid"));

    QString error;
    const auto book = Workbook::open(file("old.xls"), &error);
    QVERIFY(!book);
    QVERIFY2(error.startsWith(QStringLiteral("无法读取文件“old.xls”：")), qPrintable(error));
    QVERIFY2(error.contains(reason), qPrintable(error));
    QFile pidFile(file("old.xls.pid"));
    if (pidFile.open(QIODevice::ReadOnly)) {
        const pid_t pid = pid_t(pidFile.readAll().trimmed().toInt());
        QVERIFY(pid > 0);
        // Signal 0 delivers nothing and only asks whether the process exists. A killed child that
        // nobody has waited for would still be found, so the ESRCH below shows that it was reaped
        // as well.
        QCOMPARE(::kill(pid, 0), -1);   // stopped, and reaped
        QCOMPARE(errno, ESRCH);
    }
}

// Runs the tests with a core application only, so no display is needed. The include that follows
// is required because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_WorkbookReader)
#include "tst_reader.moc"
