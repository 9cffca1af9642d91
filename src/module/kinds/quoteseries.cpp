// The quote chart's request, the reading of its answer and the price ticks.
#include "quoteseries.h"

#include <hostintf/dllinterface.h>
#include <hostintf/xmloperator.h>
#include <recordset/recordset.h>
#include <values/datetime.h>

#include <QXmlStreamReader>

#include <cmath>

namespace {

// An invalid date gives empty text, so a window without a filter sends begin="" and end="".
QString isoDate(const QDate &date)
{
    return date.isValid() ? date.toString(u"yyyy-MM-dd") : QString();
}

// Both spellings give the same date: "20240105" fails nothing in the first format, "2024-01-05" is
// caught by the second. Text that fits neither, empty text included, comes back as an invalid
// QDate, which callers test with isValid.
QDate readDate(const QString &text)
{
    const QString t = text.trimmed();
    QDate d = QDate::fromString(t, u"yyyyMMdd");
    return d.isValid() ? d : QDate::fromString(t, u"yyyy-MM-dd");
}

// Rows are counted from 1 in these messages, as ReadQuoteSeries raises its counter before it
// checks a row.
QString rowProblem(int row, const QString &what)
{
    return QStringLiteral("行情走势数据第%1行%2").arg(row).arg(what);
}

} // namespace

QString QuoteSeriesParams(const TQuoteChartRequest &request)
{
    return FormatParam(QStringLiteral("<param ywlb=\"%s\" ztbh=\"%s\" zqdm=\"%s\" begin=\"%s\" end=\"%s\"/>"),
                       {request.Ywlb, request.Book, request.Code, isoDate(request.Begin), isoDate(request.End)});
}

// Only the root element's attributes are looked at. Both dates are reset first, so text that is
// not XML leaves them invalid and no earlier range survives.
void QueryDateRange(const QString &queryXml, QDate &begin, QDate &end)
{
    begin = QDate();
    end = QDate();
    QXmlStreamReader reader(queryXml);
    if (!reader.readNextStartElement())
        return;
    // The window's documents name their attributes in lower case; a
    // request's attributes are read without regard to case all the same.
    for (const QXmlStreamAttribute &a : reader.attributes()) {
        const QString name = a.name().toString().toLower();
        if (name == QLatin1String("begin"))
            begin = readDate(a.value().toString());
        else if (name == QLatin1String("end"))
            end = readDate(a.value().toString());
    }
}

bool ReadQuoteSeries(const QString &xml, QList<TQuotePoint> &points, QString &error)
{
    // The caller's list is emptied at once and filled only at the end from a local list, so a
    // failure on a late row cannot leave half an answer in it.
    points.clear();
    const RecordsetPtr rs = XmlToRecordSet(xml);
    // A missing record set and a missing column both end as -1, so one test below covers the two
    // cases.
    const int date = rs ? rs->fieldIndex(QStringLiteral("d_hqrq")) : -1;
    const int price = rs ? rs->fieldIndex(QStringLiteral("en_hqjg")) : -1;
    const int state = rs ? rs->fieldIndex(QStringLiteral("vc_state")) : -1;
    if (date < 0 || price < 0 || state < 0) {
        error = QStringLiteral("行情走势数据格式不正确");
        return false;
    }
    // These two columns may be absent: the quote then counts as not automatic and its maker stays
    // empty.
    const int source = rs->fieldIndex(QStringLiteral("l_hqly"));
    const int maker = rs->fieldIndex(QStringLiteral("vc_maker"));
    QList<TQuotePoint> read;
    read.reserve(rs->recordCount());
    int row = 0;
    for (rs->moveFirst(); !rs->eof(); rs->moveNext()) {
        ++row;
        TQuotePoint p;
        const Variant d = rs->value(date);
        p.Date = d.isEmptyOrNull() ? QDate() : DateTimeToDate(d.toDate());
        if (!p.Date.isValid()) {
            error = rowProblem(row, QStringLiteral("没有行情日期"));
            return false;
        }
        const Variant v = rs->value(price);
        // A decimal is taken as it is and other types go through their text, never through a
        // double, so the price keeps its digits.
        p.Price = v.type() == Variant::Decimal ? v : Variant::fromDecimal(v.toString().trimmed());
        bool ok = false;
        p.Y = p.Price.isNull() ? 0 : p.Price.toString().toDouble(&ok);
        if (!ok || !std::isfinite(p.Y)) {
            error = rowProblem(row, QStringLiteral("的行情价格不是数字"));
            return false;
        }
        const QString s = rs->value(state).toString().trimmed();
        if (s != QStringLiteral("已复核") && s != QStringLiteral("待复核")) {
            error = rowProblem(row, QStringLiteral("的复核状态不正确"));
            return false;
        }
        p.Verified = s == QStringLiteral("已复核");
        p.Automatic = source >= 0 && rs->value(source).toInt() == 1;
        if (maker >= 0)
            p.Maker = rs->value(maker).toString();
        read.append(p);
    }
    points = std::move(read);
    return true;
}

// For 1.02 to 1.98 the raw step is 0.192, which rounds up to 0.2. The indexes run from 5 to 10,
// giving the six ticks 1.0, 1.2 and so on to 2.0.
QList<Variant> PriceTicks(double low, double high)
{
    if (!std::isfinite(low) || !std::isfinite(high))
        return {};
    if (high < low)
        std::swap(low, high);
    if (high - low < 1e-8) {
        // One price (or all equal): a band around it a tenth of its size.
        const double half = std::max(std::fabs(high) * 0.05, 1e-8);
        low -= half;
        high += half;
    }
    const double raw = (high - low) / 5;
    int power = int(std::floor(std::log10(raw)));
    // The tolerance keeps a span's binary noise (1e-7 / 5 = 2.0000000000000003e-8)
    // from choosing the next step up.
    const double m = raw / std::pow(10.0, power) - 1e-9;
    qint64 mult = m <= 1 ? 1 : m <= 2 ? 2 : m <= 5 ? 5 : 10;
    // A multiple of 10 is carried into the power: a raw step of 0.7 has m near 7 and becomes 1
    // times 10 to the 0.
    if (mult == 10) {
        mult = 1;
        ++power;
    }
    // Eight decimals are the finest step: a raw step of 4e-9 would give 5e-9 and is widened to
    // 1e-8.
    if (power < -8) {
        power = -8;
        mult = 1;
    }
    const int scale = power < 0 ? -power : 0;
    // Step and scale together hold the exact value: 0.2 is mantissa 2 with scale 1, 200 is
    // mantissa 200 with scale 0.
    qint64 stepMantissa = mult;
    for (int i = 0; i < power; ++i)
        stepMantissa *= 10;
    // This double only chooses the tick indexes; the tick values are built from integers below.
    const double step = double(mult) * std::pow(10.0, power);
    // The tolerance absorbs division noise: 0.6 / 0.2 is 2.9999999999999996 in doubles and would
    // floor to 2 instead of 3.
    auto first = qint64(std::floor(low / step + 1e-9));
    auto last = qint64(std::ceil(high / step - 1e-9));
    // A price on the first or last tick would sit on the plot's edge, its
    // marker cut in half: one step more there.
    if (low - double(first) * step < step / 50)
        --first;
    if (double(last) * step - high < step / 50)
        ++last;
    QList<Variant> ticks;
    for (qint64 n = first; n <= last && ticks.size() < 16; ++n)
        ticks.append(Variant::fromDecimalScaled(n * stepMantissa, scale));
    return ticks;
}
