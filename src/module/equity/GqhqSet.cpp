/*
 * Describes the equity quote dialog as one THqKind, built on the first call and shared afterwards,
 * and constructs THqSetFrm from it.
 */
#include "GqhqSet.h"

const THqKind &TGqhqSetFrm::EquityQuotes()
{
    static const THqKind kind{
        .Name = QStringLiteral("股权"),
        .Methods = QStringLiteral("Gqhq"),
        .CodeMethod = QStringLiteral("Gqhq_GetGqdm"),
        .SampleCode = QStringLiteral("GQ0001"),
        .Client = QSize(394, 260),
        .LabelX = 49,
        .BoxX = 137,
    };
    return kind;
}

TGqhqSetFrm::TGqhqSetFrm(QWidget *parent)
    : THqSetFrm(EquityQuotes(), parent)
{
}
