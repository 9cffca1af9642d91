#pragma once

#include <kit/categoryframe.h>

#include "quoteseries.h"

struct THqKind;
class QToolBar;

// The quote list of a kind: one row a quote, keyed by book, quote date and
// market code; the book column shows books, the public entry and groups by
// caption, the price eight decimals. The caller adds its dialog unit.
TListDecl HqListDecl(const THqKind &kind);

// The list frame both quote kinds are: the category's list with 行情走势 on
// a toolbar of its own and in the context menu, the chart of the current
// row's instrument in the row's book over the window's date range.
class THqListFrame : public TCategoryListFrame
{
    Q_OBJECT

public:
    THqListFrame(TListDecl decl, int ywlb, QWidget *owner);

    TAction *acChart;   // 行情走势: enabled while a row is current
    QToolBar *ToolBar1;

    // The current row's chart: its book, code and name, the window's date
    // range, the price column's mask.
    TQuoteChartRequest ChartRequest() const;

private:
    int m_ywlb;
};
