#pragma once

#include <QString>

#include <functional>
#include <memory>

class QTextStream;

namespace wssgq::workbook {
class SheetData;
}

// Sheet 1 of an Excel workbook read from its file, standing in for the
// spreadsheet automation the import engine was written against: the used
// range and the cell texts are those the automation gives.
//
// Used range: from the first to the last row and column holding a cell with
// a value or a formula (a cached text of "" counts). Cells that carry only
// formatting do not count, unlike the automation; a file's own dimension
// record is ignored. Rows and columns are 1-based.
//
// Cell texts:
// - numbers: shortest form, at most 15 significant digits, no thousands
//   separators, exponent only below 0.0001 or from 1E15 on ("1E-5", "1E20");
// - numbers under a date or time format: "yyyy-MM-dd", "yyyy-MM-dd hh:mm:ss"
//   when the value has a time of day, "hh:mm:ss" when it has no day part
//   (1900 system; in the 1904 system day 0 is 1904-01-01); negative values
//   and values after 9999-12-31 stay numbers;
// - booleans "True" / "False"; error values as written ("#N/A", "#DIV/0!");
// - text exactly as stored (leading zeros, blanks, newlines), rich-text runs
//   joined without their phonetic guides;
// - formulas by their cached value; none cached gives "".
//
// A Workbook holds the whole sheet in memory, sparsely and compactly (cell
// texts as UTF-8 in one arena, a few bytes a cell); it is immutable after
// open() and may be read from any thread. A sheet whose cells and shared
// strings together pass 20 million entries or 128 MB is refused.
class Workbook
{
public:
    // Opens sheet 1 (the first sheet in the workbook's order) of an .xlsx or
    // .xls file, the kind decided by content, not by extension. When it
    // cannot, returns nullptr and sets *error (when error is not null) to a
    // message naming the file:
    // "无法读取文件“a.xlsx”：<reason>". Never a partial result.
    static std::unique_ptr<Workbook> open(const QString &path, QString *error);
    virtual ~Workbook();

    Workbook(const Workbook &) = delete;
    Workbook &operator=(const Workbook &) = delete;

    // UsedRange.Rows.Count: the number of rows of the used range, which is
    // the last used row only when the range starts at row 1. 0 for an empty
    // sheet.
    int usedRangeRowCount() const;
    int usedRangeColumnCount() const;
    int usedRangeFirstRow() const;      // 1-based; 1 for an empty sheet
    int usedRangeFirstColumn() const;   // 1-based; 1 for an empty sheet

    // The cell's value as text; "" for empty cells, outside the used range
    // and for row or column below 1.
    QString cells(int row, int column) const;
    // Calls visit(column, text) for each cell of the row that holds a value,
    // in column order: the work follows the cells present, not the range.
    void forEachCell(int row, const std::function<void(int column, const QString &text)> &visit) const;

    QString fileName() const;           // the file's name without its folder
    QString filePath() const;           // the path given to open()

private:
    explicit Workbook(std::unique_ptr<wssgq::workbook::SheetData> data);
    std::unique_ptr<wssgq::workbook::SheetData> d;
};
