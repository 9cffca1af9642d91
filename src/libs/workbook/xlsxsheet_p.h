// The reader of an .xlsx's sheet part: its rows and cells into a SheetData.
#pragma once

#include "sheetdata_p.h"
#include "xlsxpackage_p.h"

#include <QString>

#include <string>
#include <vector>

namespace wssgq::workbook::xlsx {

// Reads every cell of the sheet part into data, each as its type and its
// style say (dateStyles: per cellXfs index, whether its number format is a
// date's). False with reason set when the part is broken, a cell is out of
// the sheet's range or the sheet is past its budget.
bool readSheetPart(Package &package, const std::string &part, const std::vector<bool> &dateStyles, SheetData &data,
                   QString &reason);

} // namespace wssgq::workbook::xlsx
