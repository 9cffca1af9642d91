/*
 * Extends the shared quote dialog with two rows, remaining term and credibility, that appear only
 * when an automatically imported quote is viewed. The record key decides the path: its parts are
 * book, date, code, source and credibility, and source "1" marks an imported quote. Such a quote
 * is read through its own host method, while the others go through the base class. Keys of newly
 * added quotes are extended to the same five parts, because reading and verifying index into them.
 */
#include "ZqhqSet.h"

#include <controls/currencyedit.h>
#include <controls/qvcontrols.h>
#include <hostintf/dllinterface.h>
#include <hostintf/xmloperator.h>

namespace {

// Filled from key parts 0, 1, 2 and 4. The source is left out, as only automatic quotes are asked
// for this way.
const QString kItemParams = QStringLiteral("<Param ztbh=\"%s\" hqrq=\"%s\" zqdm=\"%s\" kxd=\"%s\"/>");
// The quote dialogs' verify, naming the quote's source and credibility as
// well (a pending hand-entered and a pending automatic quote, or two
// automatic ones, may share the other three).
const QString kVerifyParams = QStringLiteral("<param  ztbh = \"%s\" hqrq=\"%s\" zqdm=\"%s\" hqly=\"%s\" kxd=\"%s\"/>");

} // namespace

const THqKind &TZqhqSetFrm::DebtQuotes()
{
    static const THqKind kind{
        .Name = QStringLiteral("债权"),
        .Methods = QStringLiteral("Zqhq"),
        .CodeMethod = QStringLiteral("Zqhq_GetZqdm"),
        .SampleCode = QStringLiteral("ZQ0001"),
        .Client = QSize(408, 315),
        .LabelX = 56,
        .BoxX = 144,
    };
    return kind;
}

TZqhqSetFrm::TZqhqSetFrm(QWidget *parent)
    : THqSetFrm(DebtQuotes(), parent)
{
    //       kind                        name      caption        x    y    width
    Label2 = Place<TLabel>       ("Label2", "待偿期(年)",  56, 209,   0);
    edtdcq = Place<TCurrencyEdit>("edtdcq", "",           144, 209, 177);
    Label3 = Place<TLabel>       ("Label3", "可信度",      56, 239,   0);
    edtkxd = Place<TEdit>        ("edtkxd", "",           144, 239, 177);

    // The settings agree with each other: the maximum 999.9999 has four decimals and is exactly
    // eight characters long.
    edtdcq->SetDecimalPlaces(4);
    edtdcq->SetDisplayFormat(QStringLiteral(",0.0000;"));
    edtdcq->setMaxLength(8);
    edtdcq->SetMaxValue(999.9999);
    edtkxd->setMaxLength(100);
}

bool TZqhqSetFrm::IsAutomaticQuote() const
{
    // Needs a key of at least four parts; NewRecordKey() makes sure of that for a quote just
    // added.
    return RecordKey.at(3).toString() == QStringLiteral("1");
}

void TZqhqSetFrm::showAutomaticRows(bool shown, int heightBelow)
{
    // The casts give the braced list a single element type, without which it could not be deduced.
    for (QWidget *w : {static_cast<QWidget *>(Label2), static_cast<QWidget *>(edtdcq), static_cast<QWidget *>(Label3),
                       static_cast<QWidget *>(edtkxd)})
        w->setVisible(shown);
    // The height follows the last visible box: with the rows shown, edtkxd at y 239 plus 74 gives
    // 313.
    QWidget *last = shown ? static_cast<QWidget *>(edtkxd) : static_cast<QWidget *>(edtHqjg);
    SetClientSize(width(), last->y() + heightBelow);
}

void TZqhqSetFrm::PrepareAdd()
{
    showAutomaticRows(false, 64);
    THqSetFrm::PrepareAdd();
}

void TZqhqSetFrm::PrepareMode(int Mode)
{
    showAutomaticRows(Mode == omView && IsAutomaticQuote(), 74);
}

Variant TZqhqSetFrm::NewRecordKey(const Variant &AddResult) const
{
    Variant key = THqSetFrm::NewRecordKey(AddResult);
    // A result that is no array has no parts to extend and goes back as the base class made it.
    if (!key.isArray())
        return key;
    QVector<Variant> parts;
    for (int i = 0; i < key.count(); ++i)
        parts << key.at(i);
    // Source 0 reads as "not automatic", so the new quote takes the base class's way in
    // ReadRecord().
    parts << Variant(0) << Variant(QString());
    return Variant(parts);
}

QString TZqhqSetFrm::VerifyParams() const
{
    // Credibility is sent only for an automatic quote, where it tells apart quotes that share the
    // other parts.
    const QString source = IsAutomaticQuote() ? QStringLiteral("1") : QStringLiteral("0");
    return FormatParam(kVerifyParams, {RecordKey.at(0), KeyDate(RecordKey.at(1)), RecordKey.at(2), source,
                                       IsAutomaticQuote() ? RecordKey.at(4) : Variant(QString())});
}

bool TZqhqSetFrm::ReadRecord()
{
    if (!IsAutomaticQuote())
        return THqSetFrm::ReadRecord();
    // An automatic quote: its own row, no versions to compare.
    Variant result;
    QString error;
    const QString params = FormatParam(kItemParams, {RecordKey.at(0), KeyDate(RecordKey.at(1)), RecordKey.at(2),
                                                     RecordKey.at(4)});
    if (BussinessMethod(QStringLiteral("Zdgqhq_Item"), params, result, error) < 0)
        return RecordUnreadable(error);
    const RecordsetPtr rs = XmlToRecordSet(result.toString());
    if (!rs)
        return false;
    KeepStamp(rs.get());
    if (rs->recordCount() > 0) {
        // With no row the controls stay untouched.
        rs->moveFirst();
        // Its state as a stored row says it (a pending one is verified here).
        if (rs->fieldIndex(QStringLiteral("l_xgbz")) >= 0)
            RecordXgbz = rs->value(QStringLiteral("l_xgbz")).toInt();
        SelectBook(rs->value(QStringLiteral("l_ztbh")).toString());
        // The two extra pairs are added here and not in RecordPairs(), so the base class's reading
        // never looks for them.
        ShowPairs(rs.get(), RecordPairs() << TRecordPair{"en_dcq", edtdcq} << TRecordPair{"vc_kxd", edtkxd});
    }
    return true;
}
