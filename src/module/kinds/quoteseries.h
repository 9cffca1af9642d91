#pragma once

// The quotes a quote chart draws: what it asks the store for
// ("Wssgq_QuoteSeries"), the answer read into points, and the price axis's
// ticks as exact decimals. No widget here.

#include <values/variant.h>

#include <QDate>
#include <QList>
#include <QString>

// One chart: an instrument (market code) of one book over a date range.
struct TQuoteChartRequest
{
    int Ywlb = 0;           // 1106 or 11106
    QString Book;           // the row's book code
    QString BookName;       // as the list shows the book
    QString Code;           // the market code
    QString Name;           // the market name
    QDate Begin;            // the window's filter; invalid when it gave none
    QDate End;
    QString PriceFormat;    // the grid's display mask of the price
};

// The store's request: every value escaped, the dates yyyy-MM-dd (empty
// when the window gave none).
QString QuoteSeriesParams(const TQuoteChartRequest &request);

// The filter's dates of a window's query document (begin, end: the eight
// digits the filter bar writes, or yyyy-MM-dd); invalid when absent.
void QueryDateRange(const QString &queryXml, QDate &begin, QDate &end);

struct TQuotePoint
{
    QDate Date;
    Variant Price;          // exact, as the store answered it
    double Y = 0;           // the price's decimal text read as a double, for drawing only
    bool Verified = false;  // "已复核"; else "待复核"
    bool Automatic = false; // l_hqly 1: an automatic debt quote
    QString Maker;
};

// The answer's rows in order; false with the reason when the text is no
// quote series or a row has no date, no price or an unknown state: nothing
// is drawn from an answer that cannot be read whole.
bool ReadQuoteSeries(const QString &xml, QList<TQuotePoint> &points, QString &error);

// About six ticks a round step apart (1, 2 or 5 times a power of ten, at
// most eight decimals) from below low to above high, a step more where a
// price would lie on the edge; each an exact decimal, so its label is the
// grid mask's text of it.
QList<Variant> PriceTicks(double low, double high);
