/*
 * Describes the debt kind of contract once, as a static record of method names, parent view and
 * parameter template, and builds the shared contract dialog THySet on it.
 */
#include "qvZqhySet.h"

const THyKind &TZqhySet::DebtContracts()
{
    static const THyKind kind{
        .Name = QStringLiteral("债权"),
        .Methods = QStringLiteral("Zqhy"),
        .FormName = QStringLiteral("ZqhyForm"),
        .DialogName = QStringLiteral("ZqhySet"),
        .ParentView = QStringLiteral("Zqjbxx_View"),
        .ParentParams = QStringLiteral("<Param bh=\"%d\" FBZQZQDMQFHY=\"%s\" />"),
        .LayoutParam = QStringLiteral("FBZQZQDMQFHY"),
    };
    return kind;
}

TZqhySet::TZqhySet(QWidget *parent)
    : THySet(DebtContracts(), parent)
{
}
