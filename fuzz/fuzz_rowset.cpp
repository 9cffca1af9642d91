// libFuzzer entry for the XML rowset form. An input that starts with an even
// byte ('<' among them) is a document: where the fast row scanner reads it,
// the DOM reader must read the same recordset. An input that starts with an
// odd byte describes a recordset (fields and cell values) that is built
// through the recordset's own conversions. Either way, whatever was read or
// built must come back from writer -> reader equal, and be written again to
// the same text. A broken rule stops the run (__builtin_trap) with the input
// saved.
#include <recordset/recordset_p.h>

#include <QByteArray>
#include <QString>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>

namespace {

[[noreturn]] void broken(const char *rule, const QByteArray &detail = QByteArray())
{
    std::fprintf(stderr, "rowset rule broken: %s\n%s\n", rule, detail.constData());
    __builtin_trap();
}

bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b));
}

// A date as the writer puts it: the day and the time of day in milliseconds,
// rounded up to midnight as the next day.
std::pair<qint64, qint64> writtenMoment(double t)
{
    qint64 day = qint64(std::trunc(t));
    qint64 ms = std::llround(std::fabs(t - double(day)) * 86400000.0);
    if (ms >= 86400000) {
        ms -= 86400000;
        ++day;
    }
    return {day, ms};
}

// exact: the two readers of one text; otherwise a value and its written and
// read-back form, where a date keeps only its milliseconds.
bool sameCell(const Variant &a, const Variant &b, bool exact)
{
    if (a.type() != b.type())
        return false;
    switch (a.type()) {
    case Variant::Double:
        return sameBits(a.toDouble(), b.toDouble());
    case Variant::Date:
        return exact ? sameBits(a.toDouble(), b.toDouble()) : writtenMoment(a.toDouble()) == writtenMoment(b.toDouble());
    case Variant::Decimal:
        return a.toString() == b.toString();
    default:
        return a == b;
    }
}

QByteArray describe(const Recordset &rs, int row, int field)
{
    const Variant v = RecordsetAccess::shared(rs).rows.get(size_t(row), field);
    return QStringLiteral("row %1 field %2 (%3): type %4 text %5")
        .arg(row)
        .arg(field)
        .arg(rs.fieldDef(field).name)
        .arg(int(v.type()))
        .arg(v.toString())
        .toUtf8();
}

void requireSame(const Recordset &a, const Recordset &b, bool exact, const char *rule)
{
    if (a.fieldCount() != b.fieldCount())
        broken(rule, "field count");
    for (int i = 0; i < a.fieldCount(); ++i) {
        const FieldDef &f = a.fieldDef(i), &g = b.fieldDef(i);
        if (f.name != g.name || f.type != g.type || f.maxLength != g.maxLength || f.precision != g.precision
            || f.numericScale != g.numericScale || f.mayBeNull != g.mayBeNull)
            broken(rule, QStringLiteral("field %1 (%2)").arg(i).arg(f.name).toUtf8());
    }
    const auto &ra = RecordsetAccess::shared(a).rows;
    const auto &rb = RecordsetAccess::shared(b).rows;
    if (a.recordCount() != b.recordCount() || ra.size() != rb.size())
        broken(rule, "row count");
    for (size_t r = 0; r < ra.size(); ++r)
        for (int i = 0; i < a.fieldCount(); ++i)
            if (!sameCell(ra.get(r, i), rb.get(r, i), exact))
                broken(rule, describe(a, int(r), i) + "\n" + describe(b, int(r), i));
}

// Writer -> reader gives the recordset back, in the form the fast scanner
// reads, and is written again to the same text.
void requireRoundTrip(const Recordset &rs)
{
    const QByteArray xml = recordsetToXmlUtf8(rs);
    QString error;
    const RecordsetPtr back = recordsetFromXml(xml, &error);
    if (!back)
        broken("the reader reads what the writer wrote", error.toUtf8() + "\n" + xml);
    if (!readRowsetFast(xml))
        broken("the fast scanner reads what the writer wrote", xml);
    requireSame(rs, *back, false, "writer -> reader gives the recordset back");
    if (recordsetToXmlUtf8(*back) != xml)
        broken("a read-back recordset is written to the same text", xml);
}

// The bytes of an input, taken from the front; zeros once they run out.
class Bytes
{
public:
    Bytes(const std::uint8_t *data, std::size_t size) : m_p(data), m_e(data + size) {}
    bool empty() const { return m_p == m_e; }
    std::uint8_t byte() { return m_p < m_e ? *m_p++ : 0; }
    template<class T>
    T raw()
    {
        T v{};
        const std::size_t n = std::min(sizeof v, std::size_t(m_e - m_p));
        std::memcpy(&v, m_p, n);
        m_p += n;
        return v;
    }
    QByteArray run(std::size_t most)
    {
        const std::size_t n = std::min<std::size_t>(byte() % (most + 1), std::size_t(m_e - m_p));
        QByteArray b(reinterpret_cast<const char *>(m_p), qsizetype(n));
        m_p += n;
        return b;
    }

private:
    const std::uint8_t *m_p, *m_e;
};

const int kTypes[] = {ftSmallInt, ftInteger, ftDouble, ftCurrency, ftDate, ftBoolean, ftDecimal, ftBigInt,
                      ftNumeric, ftDBTimeStamp, ftVarChar, ftLongVarChar, ftVarWChar, ftLongVarWChar, ftLongVarBinary};
const char *const kNames[] = {"L_ZTBH", "l_ztbh", "VC_ZQDM", "c0", "c1", "Fund Name", "账套", "a'b&c", "1st", "", "xml:x", "z:row"};

Variant cellFrom(Bytes &in)
{
    switch (in.byte() % 11) {
    case 0: return Variant::null();
    case 1: return Variant(in.raw<qint64>());
    case 2: return Variant(in.raw<double>());
    case 3: return Variant(QString::fromUtf8(in.run(24)));
    case 4: return Variant(QString::fromLatin1(in.run(24))); // decimal and date spellings among them
    case 5: return Variant::fromDate(in.raw<double>());
    case 6: return Variant::fromDate(double(in.raw<std::int32_t>() % 4000000) + in.byte() / 256.0);
    case 7: return Variant::fromCurrencyScaled(in.raw<qint64>());
    case 8: return Variant(bool(in.byte() & 1));
    case 9: return Variant::fromBytes(in.run(16));
    default: return Variant(int(std::int8_t(in.byte())));
    }
}

RecordsetPtr buildFrom(Bytes &in)
{
    QVector<FieldDef> defs(1 + in.byte() % 8);
    for (FieldDef &f : defs) {
        const std::uint8_t pick = in.byte();
        f.name = pick < 0xF0 ? QString::fromUtf8(kNames[pick % std::size(kNames)]) : QString::fromUtf8(in.run(8));
        f.name.remove(QChar(0)); // a name is never written as a reference to U+0000
        f.type = kTypes[in.byte() % std::size(kTypes)];
        f.mayBeNull = in.byte() & 1;
        const bool text = f.type == ftVarChar || f.type == ftLongVarChar || f.type == ftVarWChar || f.type == ftLongVarWChar
            || f.type == ftLongVarBinary;
        if (text)
            f.maxLength = in.byte() * 100;
        if (f.type == ftDecimal || f.type == ftNumeric) {
            f.precision = in.byte() % 39;
            f.numericScale = in.byte() % 29;
        }
    }
    RecordsetPtr rs = Recordset::create(defs);
    const int rows = in.byte() % 17;
    for (int r = 0; r < rows && !in.empty(); ++r) {
        QVector<Variant> cells;
        for (qsizetype i = 0; i < defs.size(); ++i)
            cells << cellFrom(in);
        rs->appendRow(cells); // a value the field cannot hold is stored as Null
    }
    return rs;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qputenv("QT_LOGGING_RULES", "*.warning=false"); // appendRow reports refused values
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    if (data[0] % 2 == 0) {
        const QByteArray text(reinterpret_cast<const char *>(data), qsizetype(size));
        QString error;
        const RecordsetPtr fast = readRowsetFast(text);
        const RecordsetPtr dom = readRowsetDom(text, &error);
        if (fast && !dom)
            broken("the DOM reader reads what the fast scanner reads", error.toUtf8());
        if (fast)
            requireSame(*fast, *dom, true, "the fast scanner and the DOM reader read the same");
        if (!dom && error.isEmpty())
            broken("a refusal says why");
        if (dom)
            requireRoundTrip(*dom);
        // Read as a streamed answer, in pieces of a size the input gives.
        const qsizetype piece = 1 + qsizetype(data[size - 1]) * (data[0] % 8 + 1);
        RowsetXmlStreamReader reader(1 + qsizetype(data[size / 2]) * 4);
        for (qsizetype at = 0; at < text.size(); at += piece)
            reader.add(text.constData() + at, std::min(piece, text.size() - at));
        const RecordsetPtr streamed = reader.finish();
        if (streamed && !dom)
            broken("the DOM reader reads what the streamed reading reads");
        if (streamed)
            requireSame(*streamed, *dom, true, "the streamed reading and the DOM reader read the same");
        QByteArray kept;
        if (!streamed && reader.wholeText(kept) && kept != text)
            broken("a text the streamed reading gives up is kept whole until a part is let go");
    } else {
        Bytes in(data + 1, size - 1);
        requireRoundTrip(*buildFrom(in));
    }
    return 0;
}
