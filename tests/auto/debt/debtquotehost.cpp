#include "debtquotehost.h"

#include <values/datetime.h>

namespace {

// Rows and keys both take their date from here; a date changed in one place alone would part the
// keys from their quotes.
TDateTime quoteDate()
{
    return EncodeDate(2019, 12, 27);
}

} // namespace

DebtQuoteHost::DebtQuoteHost()
{
    const QVector<FieldDef> codeFields{{"vc_name", ftVarWChar, 100}, {"vc_code", ftVarWChar, 20}, {"VC_ZQJC", ftVarWChar, 100}};
    // General reply, an empty list of debts; the two parameter texts below get their own. Those
    // texts must match the request to the letter, spaces included.
    transport.answer("Zqhq_GetZqdm", ScriptedTransport::recordsetXml(codeFields, {}));
    transport.answerFor("Zqhq_GetZqdm", "<Param ztbh=\"1000\" />",
                        ScriptedTransport::recordsetXml(codeFields, {{"ZQ0001_示例债权一", "ZQ0001", "示例债权一"},
                                                                     {"ZQ0002_示例债权二", "ZQ0002", "示例债权二"}}));
    transport.answerFor("Zqhq_GetZqdm", "<Param ztbh=\"2001\" />",
                        ScriptedTransport::recordsetXml(codeFields, {{"A\"<B_丙", "A\"<B", "丙"}}));
    // Price 99.5, term 2.5 and credibility AAA return in the Zdgqhq_Item reply, so list and dialog
    // agree on ZQ0002.
    transport.answer("Zqhq_list", quoteRows({quote("ZQ0001", "1.5", 0, 0), quote("ZQ0002", "99.5", 0, 1, "2.5", "AAA")}));
    transport.answer("Gqhq_View", quoteRows({quote("ZQ0001", "1.5", 0, 0)}));
    transport.answer("Zdgqhq_Item", itemRow("ZQ0002", "99.5", "2.5", "AAA"));
    // The window opens on 股权信息 first.
    transport.answer("Gqhq_list", quoteRows({}));
    transport.answer("Gqjbxx_list", quoteRows({}));
    // These requests succeed with an empty text.
    for (const char *m : {"Zqhq_Add", "Zqhq_Edit", "Gqhq_Verify", "Zqhq_Del", "Zqhq_Undo"})
        transport.answer(QString::fromLatin1(m), QString());
}

QVector<Variant> DebtQuoteHost::quote(const char *code, const char *price, int state, int source, const char *term,
                                      const char *credibility)
{
    // The name follows source, not code: source 0 gives 示例债权一, any other value 示例债权二. Pass ZQ0001
    // with 0 and ZQ0002 with 1 to keep code and name together.
    return {1000, code, source ? "示例债权二" : "示例债权一", Variant::fromDate(quoteDate()),
            Variant::fromDecimal(QString::fromLatin1(price)), state, "1", Variant::null(), source,
            Variant::fromDecimal(QString::fromLatin1(term)), QString::fromUtf8(credibility)};
}

QString DebtQuoteHost::quoteRows(const QVector<QVector<Variant>> &rows)
{
    // The columns stand in the order of the values in quote(); change both together.
    return ScriptedTransport::recordsetXml({{"L_ZTBH", ftInteger},
                                            {"vc_zqdm", ftVarWChar, 20},
                                            {"vc_zqjc", ftVarWChar, 100},
                                            {"d_hqrq", ftDate},
                                            {"EN_HQJG", ftNumeric, 0, 24, 8},
                                            {"l_xgbz", ftInteger},
                                            {"VC_MAKER", ftVarWChar, 20},
                                            {"VC_FHR", ftVarWChar, 20},
                                            {"l_hqly", ftInteger},
                                            {"en_dcq", ftNumeric, 0, 8, 4},
                                            {"vc_kxd", ftVarWChar, 100}},
                                           rows);
}

QString DebtQuoteHost::itemRow(const char *code, const char *price, const char *term, const char *credibility)
{
    return ScriptedTransport::recordsetXml({{"l_ztbh", ftInteger},
                                            {"vc_zqdm", ftVarWChar, 20},
                                            {"d_hqrq", ftDate},
                                            {"en_hqjg", ftNumeric, 0, 24, 8},
                                            {"en_dcq", ftNumeric, 0, 8, 4},
                                            {"vc_kxd", ftVarWChar, 100}},
                                           {{1000, code, Variant::fromDate(quoteDate()),
                                             Variant::fromDecimal(QString::fromLatin1(price)),
                                             Variant::fromDecimal(QString::fromLatin1(term)), QString::fromUtf8(credibility)}});
}

Variant DebtQuoteHost::handKey()
{
    // Source 0 and empty credibility equal what quote() gives the hand-entered row.
    return Variant({Variant(1000), Variant::fromDate(quoteDate()), Variant("ZQ0001"), Variant(0), Variant("")});
}

Variant DebtQuoteHost::automaticKey()
{
    return Variant({Variant(1000), Variant::fromDate(quoteDate()), Variant("ZQ0002"), Variant(1), Variant("AAA")});
}
