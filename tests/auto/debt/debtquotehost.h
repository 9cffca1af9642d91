#pragma once

#include <support/scriptedhost.h>

// The scripted host of the debt quote tests: books 1000 and 2001, the debts
// ZQ0001 and ZQ0002 of book 1000 (one code with characters to escape in
// 2001), a quote entered by hand and one the host imported (l_hqly 1, with
// its remaining term and credibility).
struct DebtQuoteHost : ScriptedHost
{
    DebtQuoteHost();

    // A debt quote row as "Zqhq_list" and "Gqhq_View" answer it.
    static QVector<Variant> quote(const char *code, const char *price, int state, int source,
                                  const char *term = "0", const char *credibility = "");
    static QString quoteRows(const QVector<QVector<Variant>> &rows);
    // The row of an automatic quote as "Zdgqhq_Item" answers it.
    static QString itemRow(const char *code, const char *price, const char *term, const char *credibility);
    // The keys of the list's two quotes: (book, date, code, source, credibility).
    static Variant handKey();
    static Variant automaticKey();
};
