#include "GqhqSet.h"

#include "qvDataImportControl.h"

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
    FormCreate(this);
}

bool GqhqSet::AddRecord(int Verify)
{
    return TCategoryDialog::AddRecord<TGqhqSetFrm>(Verify);
}

bool GqhqSet::OpenRecord(int Verify, const Variant &Key, int Mode)
{
    return TCategoryDialog::OpenRecord<TGqhqSetFrm>(Verify, Key, Mode);
}

TImportDialogFactory GqhqSet::ImportDialog()
{
    return ImportDialogOf<TGqhqSetFrm>();
}
