// The writer of the XML rowset form: RowsetXmlWriter, row by row (also
// straight from a store's statement), and recordsetToXml over it.
#include "recordset_p.h"

#include <QSet>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// The document's bytes: a buffer grown by doubling and cut to its length
// when taken (a list answer is megabytes, written a few bytes at a time);
// with a sink, handed on whenever a row ends past kPiece bytes.
class Out
{
public:
    // A threshold, not a limit: the check comes only after a whole row, so a piece can be longer
    // than this by up to that last row.
    static constexpr qsizetype kPiece = 256 * 1024;
    Utf8Sink sink;
    // Set when the sink returns false and not reset afterwards. From then on flush() drops its
    // bytes without calling the sink again.
    bool refused = false;

    // Needs a sink. The length goes back to 0 even after a refusal, so a refused document does not
    // pile up in memory, and the buffer keeps its size for the next piece.
    void flush()
    {
        if (m_length > 0 && !refused)
            refused = !sink(m_b.constData(), m_length);
        m_length = 0;
    }
    // Called between rows, so a piece handed on here does not split a tag or a UTF-8 sequence.
    // Without a sink nothing is flushed and the buffer grows until take().
    void pieceEnds()
    {
        if (sink && m_length >= kPiece)
            flush();
    }

    // Changes the size of m_b, not m_length: bytes between the two are spare room and not yet part
    // of the document.
    void reserve(qsizetype n)
    {
        if (n > m_b.size())
            m_b.resize(n);
    }
    Out &operator<<(const char *s)
    {
        append(s, qsizetype(std::strlen(s)));
        return *this;
    }
    Out &operator<<(const QByteArray &s)
    {
        append(s.constData(), s.size());
        return *this;
    }
    Out &operator<<(qint64 v)
    {
        char buf[24];
        const auto r = std::to_chars(buf, buf + sizeof buf, v);
        append(buf, qsizetype(r.ptr - buf));
        return *this;
    }
    // s must not point into m_b, since the resize may move it. With 1000 bytes of room, 990 used
    // and 2000 to add, doubling gives 2000 but 990 + 2000 + 1024 = 4014 are needed, so the larger
    // is taken.
    void append(const char *s, qsizetype n)
    {
        if (n <= 0)
            return;
        if (m_length + n > m_b.size())
            m_b.resize(qMax(m_b.size() * 2, m_length + n + 1024));
        std::memcpy(m_b.data() + m_length, s, size_t(n));
        m_length += n;
    }
    void escaped(const QByteArray &utf8) { escaped(utf8.constData(), utf8.size()); }
    // Copies stretches without special characters in one go. For a<b the stop at i = 1 appends "a"
    // and "&lt;" and sets run to 2; the append after the loop adds "b".
    void escaped(const char *s, qsizetype n)
    {
        qsizetype run = 0;
        for (qsizetype i = 0; i < n; ++i) {
            // Unsigned, because with a signed char each byte of a multi-byte UTF-8 sequence would
            // be negative and fall under the c < 0x20 test below.
            const unsigned char c = static_cast<unsigned char>(s[i]);
            const char *rep = nullptr;
            char num[8];
            switch (c) {
            case '&': rep = "&amp;"; break;
            case '<': rep = "&lt;"; break;
            case '>': rep = "&gt;"; break;
            case '\'': rep = "&apos;"; break;
            case '"': rep = "&quot;"; break;
            default:
                // Tabs and line breaks must be character references: an XML parser turns literal
                // ones inside an attribute value into spaces. The longest form, such as &#x1f;
                // with its terminating 0, takes 7 of the 8 bytes.
                if (c < 0x20) {
                    std::snprintf(num, sizeof num, "&#x%x;", c);
                    rep = num;
                }
            }
            if (rep) {
                append(s + run, i - run);
                append(rep, qsizetype(std::strlen(rep)));
                run = i + 1;
            }
        }
        append(s + run, n - run);
    }
    void escaped(const QString &s) { escaped(s.toUtf8()); }
    QByteArray take()
    {
        // Cuts off the spare room, which would otherwise end up in the document as stray bytes.
        m_b.truncate(m_length);
        m_length = 0;
        return std::move(m_b);
    }

private:
    QByteArray m_b;
    // The bytes written so far, at most m_b.size().
    qsizetype m_length = 0;
};

// Whether s is well-formed UTF-8 (no overlong form, no surrogate, nothing
// past U+10FFFF): what QString reads back byte for byte.
bool isUtf8(const char *s, qsizetype n)
{
    const auto *p = reinterpret_cast<const unsigned char *>(s);
    const auto *const e = p + n;
    while (p < e) {
        const unsigned c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int more;
        // The range allowed for the second byte. Only that byte is ever narrowed; later ones are
        // checked against the full 80..BF.
        unsigned lo = 0x80, hi = 0xBF;
        // Starts at C2 because C0 and C1 could only begin overlong forms of ASCII.
        if (c >= 0xC2 && c <= 0xDF) {
            more = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            more = 2;
            // After E0 a second byte below A0 would be an overlong form; after ED one above 9F
            // would be a surrogate (U+D800 would be ED A0 80).
            if (c == 0xE0)
                lo = 0xA0;
            else if (c == 0xED)
                hi = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            more = 3;
            if (c == 0xF0)
                lo = 0x90;
            else if (c == 0xF4)
                hi = 0x8F;
        } else {
            return false;
        }
        // The length test must come first, as it keeps p[1] and the loop below inside the buffer.
        // A text ending in E2 82 has e - p = 2 and more = 2, so it is refused as cut short.
        if (e - p <= more || p[1] < lo || p[1] > hi)
            return false;
        for (int k = 2; k <= more; ++k)
            if (p[k] < 0x80 || p[k] > 0xBF)
                return false;
        p += more + 1;
    }
    return true;
}

// Decides whether a field name can serve as the attribute name itself. A colon is refused, as it
// would read as a namespace prefix, and so are surrogates, so a name with a character past U+FFFF
// gets a generated attribute name.
bool isXmlName(const QString &name)
{
    if (name.isEmpty())
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name[i].unicode();
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80;
        const bool other = (c >= '0' && c <= '9') || c == '-' || c == '.';
        if (c == 0xFFFE || c == 0xFFFF || (c >= 0xD800 && c <= 0xDFFF) || c == 0x00D7 || c == 0x00F7)
            return false;
        if (!(letter || (i > 0 && other)))
            return false;
    }
    return true;
}

void writeDate(Out &out, TDateTime t)
{
    // Infinity and NaN have no day number, and converting them to an integer is undefined, so they
    // are written as the zero date.
    if (!std::isfinite(t))
        t = 0;
    // trunc and not floor: for -1.25 it gives day -1 and a quarter of a day, 21600000 ms or 06:00,
    // where floor would give day -2 and 18:00.
    qint64 days = qint64(std::trunc(t));
    qint64 ms = std::llround(std::fabs(t - double(days)) * 86400000.0);
    // The time of day counts forward also before the zero date (-1.25 is
    // 1899-12-29 06:00): a time rounded up to midnight is the next day.
    if (ms >= 86400000) {
        ms -= 86400000;
        ++days;
    }
    int y, m, d;
    civilFromDays(days, y, m, d);
    const int secs = int(ms / 1000), msec = int(ms % 1000);
    char buf[40];
    if (y >= 0 && y <= 9999) {
        // v must be 0 to 99. The branch for four-digit years formats by hand at fixed offsets,
        // which saves a snprintf call for each date cell.
        const auto two = [](char *p, int v) {
            p[0] = char('0' + v / 10);
            p[1] = char('0' + v % 10);
        };
        two(buf, y / 100);
        two(buf + 2, y % 100);
        buf[4] = '-';
        two(buf + 5, m);
        buf[7] = '-';
        two(buf + 8, d);
        buf[10] = 'T';
        two(buf + 11, secs / 3600);
        buf[13] = ':';
        two(buf + 14, secs / 60 % 60);
        buf[16] = ':';
        two(buf + 17, secs % 60);
        int n = 19;
        // A fraction is written only when there is one, and then with three digits: 50 ms becomes
        // ".050".
        if (msec != 0) {
            buf[n++] = '.';
            buf[n++] = char('0' + msec / 100);
            two(buf + n, msec % 100);
            n += 2;
        }
        out.append(buf, n);
        return;
    }
    // Years outside 0 to 9999 do not fit the fixed offsets. %04d is only a minimum width, so year
    // 12000 comes out with five digits.
    int n = std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", y, m, d, secs / 3600, secs / 60 % 60, secs % 60);
    if (msec != 0)
        n += std::snprintf(buf + n, sizeof buf - size_t(n), ".%03d", msec);
    out.append(buf, n);
}

// The field's type picks the form, not the type the Variant holds. Empty and null values are
// filtered out by the caller, and only the default branch escapes its text.
void writeValue(Out &out, int type, const Variant &v)
{
    switch (type) {
    case ftSmallInt:
    case ftInteger:
    case ftBigInt:
        out << v.toInt64();
        return;
    case ftDouble: {
        char buf[32];
        // Without a precision to_chars gives the shortest text that reads back as the same double,
        // whatever the locale.
        const auto r = std::to_chars(buf, buf + sizeof buf, v.toDouble());
        out.append(buf, qsizetype(r.ptr - buf));
        return;
    }
    case ftCurrency: {
        const qint64 s = v.currencyScaled();
        // Negated as unsigned, because -s would overflow for the lowest qint64.
        const quint64 a = s < 0 ? quint64(0) - quint64(s) : quint64(s);
        char buf[32];
        int n = 0;
        if (s < 0)
            buf[n++] = '-';
        n = int(std::to_chars(buf + n, buf + sizeof buf, a / 10000).ptr - buf);
        // The scaled value counts ten-thousandths: -12345000 gives 1234 and frac 5000, written as
        // ".5000" and trimmed to "-1234.5". A zero fraction gets no point at all; a non-zero one
        // also ensures that the trimming loop stops before the point.
        if (unsigned frac = unsigned(a % 10000)) {
            buf[n++] = '.';
            for (int k = 3; k >= 0; --k, frac /= 10)
                buf[n + k] = char('0' + frac % 10);
            n += 4;
            while (buf[n - 1] == '0')
                --n;
        }
        out.append(buf, n);
        return;
    }
    case ftDecimal:
    case ftNumeric:
        out << v.toString().toLatin1();
        return;
    case ftDate:
    case ftDBTimeStamp:
        writeDate(out, v.toDate());
        return;
    case ftBoolean:
        out << (v.toBool() ? "True" : "False");
        return;
    case ftLongVarBinary:
        out << v.toBytes().toHex();
        return;
    default:
        out.escaped(v.toString());
        return;
    }
}

// Long fields carry a dt:maxLength even when the definition has none, while the short text types
// leave it out.
void writeDatatype(Out &out, const FieldDef &f)
{
    const auto len = [&out](qint64 n) { out << " dt:maxLength='" << n << "'"; };
    out << "   <s:datatype";
    switch (f.type) {
    case ftSmallInt:
        out << " dt:type='i2' dt:maxLength='2' rs:precision='5' rs:fixedlength='true'";
        break;
    case ftInteger:
        out << " dt:type='int' dt:maxLength='4' rs:precision='10' rs:fixedlength='true'";
        break;
    case ftBigInt:
        out << " dt:type='i8' dt:maxLength='8' rs:precision='19' rs:fixedlength='true'";
        break;
    case ftDouble:
        out << " dt:type='float' dt:maxLength='8' rs:precision='15' rs:fixedlength='true'";
        break;
    case ftCurrency:
        out << " dt:type='number' rs:dbtype='currency' dt:maxLength='8' rs:precision='19' rs:fixedlength='true'";
        break;
    case ftDecimal:
    case ftNumeric:
        out << " dt:type='number' rs:dbtype='" << (f.type == ftDecimal ? "decimal" : "numeric") << "' dt:maxLength='19' rs:scale='"
            << qint64(f.numericScale) << "' rs:precision='" << qint64(f.precision) << "' rs:fixedlength='true'";
        break;
    case ftBoolean:
        out << " dt:type='boolean' dt:maxLength='2' rs:fixedlength='true'";
        break;
    case ftDate:
        out << " dt:type='dateTime' rs:dbtype='variantdate' dt:maxLength='16' rs:fixedlength='true'";
        break;
    case ftDBTimeStamp:
        out << " dt:type='dateTime' rs:dbtype='timestamp' dt:maxLength='16' rs:scale='3' rs:precision='23' rs:fixedlength='true'";
        break;
    case ftVarChar:
        out << " dt:type='string' rs:dbtype='str'";
        if (f.maxLength > 0)
            len(f.maxLength);
        break;
    case ftLongVarChar:
        out << " dt:type='string' rs:dbtype='str'";
        len(f.maxLength > 0 ? f.maxLength : 2147483647);
        out << " rs:long='true'";
        break;
    case ftLongVarWChar:
        out << " dt:type='string'";
        len(f.maxLength > 0 ? f.maxLength : 1073741823);
        out << " rs:long='true'";
        break;
    case ftLongVarBinary:
        out << " dt:type='bin.hex'";
        len(f.maxLength > 0 ? f.maxLength : 2147483647);
        out << " rs:long='true'";
        break;
    default: // ftVarWChar
        out << " dt:type='string'";
        if (f.maxLength > 0)
            len(f.maxLength);
        break;
    }
    out << "/>\n";
}

} // namespace

struct RowsetXmlWriter::Private
{
    QVector<FieldDef> fields;
    // Kept ready to write with its leading space and opening quote, as " Id='" for a field Id, so
    // a cell is this, the value and a closing quote.
    QVector<QByteArray> attr; // the attribute of each field
    Out out;
};

// The delegated constructor writes the schema before the sink is set, so the schema waits in the
// buffer and leaves with the first piece. The extra 4096 bytes give the row that crosses kPiece
// some room before the buffer must grow.
RowsetXmlWriter::RowsetXmlWriter(const QVector<FieldDef> &fields, Utf8Sink sink) : RowsetXmlWriter(fields, qsizetype(0))
{
    d->out.sink = std::move(sink);
    d->out.reserve(Out::kPiece + 4096);
}

RowsetXmlWriter::RowsetXmlWriter(const QVector<FieldDef> &fields, qsizetype expectedRows) : d(std::make_unique<Private>())
{
    d->fields = fields;
    const int nf = int(fields.size());
    // Attribute names: the field name when it is a usable XML name not used
    // before, otherwise a generated cN with the real name in rs:name.
    d->attr.resize(nf);
    QVector<bool> escaped(nf, false);
    // All usable names are collected first, so that a generated name cannot take one from a later
    // field. With fields "My Col" and "c0", the first becomes c0_ and the second keeps c0.
    QSet<QString> used;
    for (int i = 0; i < nf; ++i)
        if (isXmlName(fields[i].name))
            used.insert(fields[i].name);
    // Names already given out. Of two fields called Id the second becomes c1 with rs:name='Id', as
    // an element may not have the same attribute twice.
    QSet<QString> taken;
    for (int i = 0; i < nf; ++i) {
        const QString &name = fields[i].name;
        if (isXmlName(name) && !taken.contains(name)) {
            d->attr[i] = " " + name.toUtf8() + "='";
            taken.insert(name);
            continue;
        }
        QString gen = QStringLiteral("c%1").arg(i);
        while (used.contains(gen) || taken.contains(gen))
            gen += QLatin1Char('_');
        taken.insert(gen);
        d->attr[i] = " " + gen.toUtf8() + "='";
        escaped[i] = true;
    }

    Out &out = d->out;
    out.reserve(qsizetype(1024 + expectedRows * (16 + nf * 24)));
    out << "<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882' xmlns:dt='uuid:C2F41010-65B3-11d1-A29F-00AA00C14882' "
           "xmlns:rs='urn:schemas-microsoft-com:rowset' xmlns:z='#RowsetSchema'>\n"
           "<s:Schema id='RowsetSchema'>\n"
           " <s:ElementType name='row' content='eltOnly' rs:updatable='true'>\n";
    for (int i = 0; i < nf; ++i) {
        const FieldDef &f = fields[i];
        out << "  <s:AttributeType name='";
        // Takes the bare name out of the prepared attribute: past the leading space, and 3 bytes
        // shorter for the space, the equals sign and the quote.
        out.append(d->attr[i].constData() + 1, d->attr[i].size() - 3);
        out << "'";
        if (escaped[i]) {
            out << " rs:name='";
            out.escaped(f.name);
            out << "'";
        }
        out << " rs:number='" << qint64(i + 1) << "' rs:nullable='true'";
        if (!f.mayBeNull)
            out << " rs:maybenull='false'";
        out << " rs:writeunknown='true'>\n";
        writeDatatype(out, f);
        out << "  </s:AttributeType>\n";
    }
    out << "  <s:extends type='rs:rowbase'/>\n"
           " </s:ElementType>\n"
           "</s:Schema>\n"
           "<rs:data>\n";
}

RowsetXmlWriter::~RowsetXmlWriter() = default;

// Leaves the element open for the cells, which are its attributes; endRow() must close it before
// the next row or finish().
void RowsetXmlWriter::beginRow()
{
    d->out << " <z:row";
}

void RowsetXmlWriter::endRow()
{
    d->out << "/>\n";
    d->out.pieceEnds();
}

// As in the other cell methods, field is a 0-based index that is not checked, and a field may be
// written at most once per row.
void RowsetXmlWriter::integer(int field, qint64 v)
{
    d->out << d->attr[field];
    d->out << v;
    d->out << "'";
}

void RowsetXmlWriter::text(int field, const char *utf8, qsizetype n)
{
    d->out << d->attr[field];
    // Bytes that are no UTF-8 (a store's text column may hold any) go out
    // as a QString reads them, U+FFFD in their place.
    if (isUtf8(utf8, n))
        d->out.escaped(utf8, n);
    else
        d->out.escaped(QString::fromUtf8(utf8, n));
    d->out << "'";
}

// Nothing is escaped or checked here, so the caller must pass text without quotes, ampersands or
// angle brackets.
void RowsetXmlWriter::plain(int field, const char *ascii, qsizetype n)
{
    d->out << d->attr[field];
    d->out.append(ascii, n);
    d->out << "'";
}

void RowsetXmlWriter::date(int field, TDateTime t)
{
    d->out << d->attr[field];
    writeDate(d->out, t);
    d->out << "'";
}

void RowsetXmlWriter::value(int field, const Variant &v)
{
    // No attribute is written for a missing value; its absence from the row is what marks it.
    if (v.isEmptyOrNull())
        return;
    d->out << d->attr[field];
    writeValue(d->out, d->fields[field].type, v);
    d->out << "'";
}

// To be called once, after the last endRow(). With a sink the rest is flushed whatever its size
// and the returned array is empty, so success has to be asked from accepted().
QByteArray RowsetXmlWriter::finish()
{
    d->out << "</rs:data>\n"
              "</xml>\n";
    if (d->out.sink) {
        d->out.flush();
        return QByteArray();
    }
    return d->out.take();
}

// Also true without a sink. With one, the answer is final only after finish(), whose flush can
// still be refused.
bool RowsetXmlWriter::accepted() const
{
    return !d->out.refused;
}

QByteArray recordsetToXmlUtf8(const Recordset &rs)
{
    const auto &sh = RecordsetAccess::shared(rs);
    const auto &view = RecordsetAccess::view(rs);
    const int nf = int(sh.fields.size());
    RowsetXmlWriter writer(sh.fields, qsizetype(view.size()));
    // The view holds row indexes into sh.rows, so the document has the view's rows in the view's
    // order.
    for (const int r : view) {
        writer.beginRow();
        for (int i = 0; i < nf; ++i)
            writer.value(i, sh.rows.get(size_t(r), i));
        writer.endRow();
    }
    return writer.finish();
}

QString recordsetToXml(const Recordset &rs)
{
    return QString::fromUtf8(recordsetToXmlUtf8(rs));
}
