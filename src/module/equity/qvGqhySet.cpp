/*
 * Describes the equity contract dialog as one THyKind, built on first use; its parent view names
 * Gqjbxx_View, the view method the equity dialog also declares.
 */
#include "qvGqhySet.h"

const THyKind &TGqhySet::EquityContracts()
{
    static const THyKind kind{
        .Name = QStringLiteral("股权"),
        .Methods = QStringLiteral("Gqhy"),
        .FormName = QStringLiteral("GqhyForm"),
        .DialogName = QStringLiteral("GqhySet"),
        .ParentView = QStringLiteral("Gqjbxx_View"),
        .ParentParams = QStringLiteral("<Param bh=\"%d\" FBZQGQDMQFHY=\"%s\"/>"),
        .LayoutParam = QStringLiteral("FBZQGQDMQFHY"),
    };
    return kind;
}

TGqhySet::TGqhySet(QWidget *parent)
    : THySet(EquityContracts(), parent)
{
}
