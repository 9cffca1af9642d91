#include "recordset_p.h"

#include <pugixml.hpp>

#include <QSet>

#include <charconv>
#include <cmath>
#include <cstring>

namespace {

// ---------------------------------------------------------------- writing

class Out
{
public:
    void reserve(qsizetype n) { m_b.reserve(n); }
    Out &operator<<(const char *s)
    {
        m_b.append(s, qsizetype(std::strlen(s)));
        return *this;
    }
    Out &operator<<(const QByteArray &s)
    {
        m_b.append(s);
        return *this;
    }
    Out &operator<<(qint64 v)
    {
        char buf[24];
        const auto r = std::to_chars(buf, buf + sizeof buf, v);
        m_b.append(buf, qsizetype(r.ptr - buf));
        return *this;
    }
    void append(const char *s, qsizetype n) { m_b.append(s, n); }
    void escaped(const QByteArray &utf8)
    {
        const char *s = utf8.constData();
        const qsizetype n = utf8.size();
        qsizetype run = 0;
        for (qsizetype i = 0; i < n; ++i) {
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
                if (c < 0x20) {
                    std::snprintf(num, sizeof num, "&#x%x;", c);
                    rep = num;
                }
            }
            if (rep) {
                m_b.append(s + run, i - run);
                m_b.append(rep, qsizetype(std::strlen(rep)));
                run = i + 1;
            }
        }
        m_b.append(s + run, n - run);
    }
    void escaped(const QString &s) { escaped(s.toUtf8()); }
    QByteArray take() { return std::move(m_b); }

private:
    QByteArray m_b;
};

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
    if (!std::isfinite(t))
        t = 0;
    qint64 days = qint64(std::trunc(t));
    qint64 ms = std::llround(std::fabs(t - double(days)) * 86400000.0);
    if (ms >= 86400000) {
        ms -= 86400000;
        days += t < 0 ? -1 : 1;
    }
    int y, m, d;
    civilFromDays(days, y, m, d);
    const int secs = int(ms / 1000), msec = int(ms % 1000);
    char buf[40];
    if (y >= 0 && y <= 9999) {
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
        if (msec != 0) {
            buf[n++] = '.';
            buf[n++] = char('0' + msec / 100);
            two(buf + n, msec % 100);
            n += 2;
        }
        out.append(buf, n);
        return;
    }
    int n = std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", y, m, d, secs / 3600, secs / 60 % 60, secs % 60);
    if (msec != 0)
        n += std::snprintf(buf + n, sizeof buf - size_t(n), ".%03d", msec);
    out.append(buf, n);
}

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
        const auto r = std::to_chars(buf, buf + sizeof buf, v.toDouble());
        out.append(buf, qsizetype(r.ptr - buf));
        return;
    }
    case ftCurrency: {
        const qint64 s = v.currencyScaled();
        const quint64 a = s < 0 ? quint64(0) - quint64(s) : quint64(s);
        char buf[32];
        int n = 0;
        if (s < 0)
            buf[n++] = '-';
        n = int(std::to_chars(buf + n, buf + sizeof buf, a / 10000).ptr - buf);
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

// ---------------------------------------------------------------- reading

const char *localName(const char *name)
{
    const char *colon = std::strrchr(name, ':');
    return colon ? colon + 1 : name;
}

bool isLocal(const pugi::xml_node &n, const char *local)
{
    return std::strcmp(localName(n.name()), local) == 0;
}

pugi::xml_node childLocal(const pugi::xml_node &parent, const char *local)
{
    for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element && isLocal(c, local))
            return c;
    return {};
}

pugi::xml_attribute attrLocal(const pugi::xml_node &n, const char *local)
{
    for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute())
        if (std::strcmp(localName(a.name()), local) == 0)
            return a;
    return {};
}

bool attrTrue(const pugi::xml_attribute &a)
{
    const char *v = a.value();
    return v[0] == 't' || v[0] == 'T' || v[0] == '1';
}

struct Column
{
    QByteArray attrName;
    FieldDef def;
    int number = 0;
    // Text, decimal and date cells keep the previous row's text and value:
    // repeated values (makers, books, states, dates) are shared instead of
    // converted again. Numbers parse faster than they compare.
    bool cached = false;
    const char *lastText = nullptr;
    qsizetype lastLen = 0;
    Variant lastValue;
};

bool fieldTypeFrom(const char *dtType, const char *dbType, bool isLong, int &type)
{
    const auto is = [](const char *a, const char *b) { return qstricmp(a, b) == 0; };
    if (is(dtType, "int") || is(dtType, "i4") || is(dtType, "ui4"))
        type = ftInteger;
    else if (is(dtType, "i2") || is(dtType, "ui2") || is(dtType, "i1") || is(dtType, "ui1"))
        type = ftSmallInt;
    else if (is(dtType, "i8") || is(dtType, "ui8"))
        type = ftBigInt;
    else if (is(dtType, "float") || is(dtType, "r8") || is(dtType, "r4"))
        type = ftDouble;
    else if (is(dtType, "number") || is(dtType, "fixed.14.4"))
        type = is(dbType, "currency") || is(dtType, "fixed.14.4") ? ftCurrency : is(dbType, "numeric") ? ftNumeric : ftDecimal;
    else if (is(dtType, "boolean"))
        type = ftBoolean;
    else if (is(dtType, "dateTime") || is(dtType, "date") || is(dtType, "dateTime.tz"))
        type = is(dbType, "timestamp") || is(dbType, "dbtimestamp") ? ftDBTimeStamp : ftDate;
    else if (is(dtType, "string") || dtType[0] == 0)
        type = is(dbType, "str") ? (isLong ? ftLongVarChar : ftVarChar) : (isLong ? ftLongVarWChar : ftVarWChar);
    else if (is(dtType, "bin.hex") || is(dtType, "bin.base64"))
        type = ftLongVarBinary;
    else
        return false;
    return true;
}

bool readValue(const FieldDef &f, const char *s, qsizetype n, Variant &out)
{
    switch (f.type) {
    case ftSmallInt:
    case ftInteger:
    case ftBigInt: {
        qint64 i = 0;
        const auto r = std::from_chars(s, s + n, i);
        if (r.ec == std::errc() && r.ptr == s + n) {
            out = Variant(i);
            return true;
        }
        break;
    }
    case ftDouble: {
        double x = 0;
        const auto r = std::from_chars(s, s + n, x);
        if (r.ec == std::errc() && r.ptr == s + n) {
            out = Variant(x);
            return true;
        }
        break;
    }
    case ftCurrency: {
        // Exact: digits into value * 10000.
        qsizetype i = 0;
        const bool neg = n > 0 && s[0] == '-';
        if (neg || (n > 0 && s[0] == '+'))
            ++i;
        qint64 whole = 0;
        int digits = 0, fracDigits = 0;
        qint64 frac = 0;
        while (i < n && s[i] >= '0' && s[i] <= '9' && digits < 15) {
            whole = whole * 10 + (s[i++] - '0');
            ++digits;
        }
        bool ok = digits > 0;
        if (i < n && s[i] == '.') {
            ++i;
            while (i < n && s[i] >= '0' && s[i] <= '9' && fracDigits < 4) {
                frac = frac * 10 + (s[i++] - '0');
                ++fracDigits;
            }
            ok = ok || fracDigits > 0;
        }
        if (ok && i == n) {
            for (int k = fracDigits; k < 4; ++k)
                frac *= 10;
            const qint64 scaled = whole * 10000 + frac;
            out = Variant::fromCurrencyScaled(neg ? -scaled : scaled);
            return true;
        }
        break;
    }
    case ftDate:
    case ftDBTimeStamp: {
        TDateTime t = 0;
        if (parseDateText(s, n, t)) {
            out = Variant::fromDate(t);
            return true;
        }
        break;
    }
    case ftBoolean:
        if (qstricmp(s, "true") == 0 || std::strcmp(s, "1") == 0 || std::strcmp(s, "-1") == 0) {
            out = Variant(true);
            return true;
        }
        if (qstricmp(s, "false") == 0 || std::strcmp(s, "0") == 0) {
            out = Variant(false);
            return true;
        }
        return false;
    case ftLongVarBinary: {
        out = Variant::fromBytes(QByteArray::fromHex(QByteArray::fromRawData(s, n)));
        return true;
    }
    case ftVarChar:
    case ftLongVarChar:
    case ftVarWChar:
    case ftLongVarWChar:
        out = Variant(QString::fromUtf8(s, n));
        return true;
    case ftDecimal:
    case ftNumeric: {
        bool plain = n > 0;
        for (qsizetype i = 0; i < n && plain; ++i)
            plain = static_cast<unsigned char>(s[i]) < 0x80;
        if (plain) {
            const int scale = (f.precision == 0 && f.numericScale == 0) ? -1 : f.numericScale;
            out = Variant::fromDecimalUtf8(s, n, scale);
            if (out.type() == Variant::Decimal)
                return true;
        }
        break;
    }
    default:
        break;
    }
    // Decimals, and other spellings of numbers and dates.
    return convertToField(f, Variant(QString::fromUtf8(s, n)), out) && !out.isNull();
}

RecordsetPtr fail(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return nullptr;
}

} // namespace

QByteArray recordsetToXmlUtf8(const Recordset &rs)
{
    const auto &sh = RecordsetAccess::shared(rs);
    const auto &view = RecordsetAccess::view(rs);
    const int nf = int(sh.fields.size());

    // Attribute names: the field name when it is a usable XML name not used
    // before, otherwise a generated cN with the real name in rs:name.
    QVector<QByteArray> attr(nf);
    QVector<bool> escaped(nf, false);
    QSet<QString> used;
    for (int i = 0; i < nf; ++i)
        if (isXmlName(sh.fields[i].name))
            used.insert(sh.fields[i].name);
    QSet<QString> taken;
    for (int i = 0; i < nf; ++i) {
        const QString &name = sh.fields[i].name;
        if (isXmlName(name) && !taken.contains(name)) {
            attr[i] = name.toUtf8();
            taken.insert(name);
            continue;
        }
        QString gen = QStringLiteral("c%1").arg(i);
        while (used.contains(gen) || taken.contains(gen))
            gen += QLatin1Char('_');
        taken.insert(gen);
        attr[i] = gen.toUtf8();
        escaped[i] = true;
    }

    Out out;
    out.reserve(qsizetype(1024 + view.size() * size_t(16 + nf * 24)));
    out << "<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882' xmlns:dt='uuid:C2F41010-65B3-11d1-A29F-00AA00C14882' "
           "xmlns:rs='urn:schemas-microsoft-com:rowset' xmlns:z='#RowsetSchema'>\n"
           "<s:Schema id='RowsetSchema'>\n"
           " <s:ElementType name='row' content='eltOnly' rs:updatable='true'>\n";
    for (int i = 0; i < nf; ++i) {
        const FieldDef &f = sh.fields[i];
        out << "  <s:AttributeType name='" << attr[i] << "'";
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
    for (const int r : view) {
        const QVector<Variant> &row = sh.rows[size_t(r)];
        out << " <z:row";
        for (int i = 0; i < nf; ++i) {
            const Variant &v = row[i];
            if (v.isEmptyOrNull())
                continue;
            out << " " << attr[i] << "='";
            writeValue(out, sh.fields[i].type, v);
            out << "'";
        }
        out << "/>\n";
    }
    out << "</rs:data>\n"
           "</xml>\n";
    return out.take();
}

QString recordsetToXml(const Recordset &rs)
{
    return QString::fromUtf8(recordsetToXmlUtf8(rs));
}

RecordsetPtr recordsetFromXml(const QString &xml, QString *error)
{
    return recordsetFromXml(xml.toUtf8(), error);
}

RecordsetPtr recordsetFromXml(const QByteArray &utf8, QString *error)
{
    if (utf8.trimmed().isEmpty())
        return fail(error, QStringLiteral("empty text"));
    // pugixml parses in place and keeps pointers into this buffer.
    QByteArray buffer(utf8.constData(), utf8.size());
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed = doc.load_buffer_inplace(buffer.data(), size_t(buffer.size()),
                                                                  pugi::parse_escapes, pugi::encoding_utf8);
    if (!parsed)
        return fail(error, QStringLiteral("not XML: %1 at offset %2").arg(QString::fromUtf8(parsed.description())).arg(parsed.offset));

    const pugi::xml_node root = doc.document_element();
    const pugi::xml_node schema = childLocal(root, "Schema");
    pugi::xml_node elementType = schema ? childLocal(schema, "ElementType") : pugi::xml_node();
    if (!elementType)
        return fail(error, QStringLiteral("no rowset schema"));

    std::vector<Column> cols;
    for (pugi::xml_node a = elementType.first_child(); a; a = a.next_sibling()) {
        if (a.type() != pugi::node_element || !isLocal(a, "AttributeType"))
            continue;
        Column c;
        c.attrName = a.attribute("name").value();
        if (c.attrName.isEmpty())
            return fail(error, QStringLiteral("a schema column without a name"));
        const pugi::xml_attribute realName = a.attribute("rs:name");
        c.def.name = QString::fromUtf8(realName ? realName.value() : c.attrName.constData());
        c.number = attrLocal(a, "number").as_int(int(cols.size()) + 1);
        const pugi::xml_node dt = childLocal(a, "datatype");
        const pugi::xml_node typeNode = dt ? dt : a;
        // Writers put rs:maybenull on the attribute type or on its datatype.
        if (const pugi::xml_attribute mb = attrLocal(a, "maybenull"))
            c.def.mayBeNull = attrTrue(mb);
        else if (const pugi::xml_attribute mbType = attrLocal(typeNode, "maybenull"))
            c.def.mayBeNull = attrTrue(mbType);
        const char *dtType = attrLocal(typeNode, "type").value();
        const char *dbType = attrLocal(typeNode, "dbtype").value();
        const bool isLong = attrTrue(attrLocal(typeNode, "long"));
        if (!fieldTypeFrom(dtType, dbType, isLong, c.def.type))
            return fail(error, QStringLiteral("unknown data type %1 of %2").arg(QString::fromUtf8(dtType), c.def.name));
        const bool text = c.def.type == ftVarChar || c.def.type == ftVarWChar || c.def.type == ftLongVarChar
            || c.def.type == ftLongVarWChar || c.def.type == ftLongVarBinary;
        if (text) {
            qint64 len = attrLocal(typeNode, "maxLength").as_llong(0);
            if (isLong && len >= 1073741823)
                len = 0;
            c.def.maxLength = int(std::clamp<qint64>(len, 0, INT32_MAX));
        }
        if (c.def.type == ftDecimal || c.def.type == ftNumeric) {
            c.def.precision = attrLocal(typeNode, "precision").as_int(0);
            c.def.numericScale = attrLocal(typeNode, "scale").as_int(0);
        }
        c.cached = !(c.def.type == ftSmallInt || c.def.type == ftInteger || c.def.type == ftBigInt
                     || c.def.type == ftDouble || c.def.type == ftCurrency);
        cols.push_back(std::move(c));
    }
    if (cols.empty())
        return fail(error, QStringLiteral("a rowset schema without columns"));
    std::stable_sort(cols.begin(), cols.end(), [](const Column &x, const Column &y) { return x.number < y.number; });

    QVector<FieldDef> defs;
    for (const Column &c : cols)
        defs.push_back(c.def);
    RecordsetPtr rs = Recordset::create(defs);
    auto &sh = RecordsetAccess::shared(*rs);
    const int nf = int(cols.size());

    // Most rows list their attributes in schema order: try the column after
    // the previous one before searching.
    const auto columnOf = [&cols, nf](const char *name, int guess) {
        const auto is = [name](const Column &c) {
            const char *p = c.attrName.constData();
            qsizetype k = 0;
            while (p[k] == name[k] && p[k])
                ++k;
            return p[k] == name[k];
        };
        if (guess < nf && is(cols[size_t(guess)]))
            return guess;
        for (int i = 0; i < nf; ++i)
            if (i != guess && is(cols[size_t(i)]))
                return i;
        return -1;
    };

    // The value of one cell, through the column's cache.
    const auto readCell = [](Column &col, const char *text, qsizetype n, Variant &out) {
        if (col.lastText && col.lastLen == n && std::memcmp(col.lastText, text, size_t(n)) == 0) {
            out = col.lastValue;
            return true;
        }
        if (!readValue(col.def, text, n, out))
            return false;
        col.lastText = text;
        col.lastLen = n;
        col.lastValue = out;
        return true;
    };

    const Variant null = Variant::null();
    const auto readRow = [&](const pugi::xml_node &rowNode, QString *why) {
        // Cells are appended while the attributes come in schema order;
        // skipped columns hold Empty until the end, then become Null.
        QVector<Variant> row;
        row.reserve(nf);
        bool gaps = false;
        int guess = 0;
        for (pugi::xml_attribute a = rowNode.first_attribute(); a; a = a.next_attribute()) {
            const int i = columnOf(a.name(), guess);
            if (i < 0) {
                *why = QStringLiteral("row %1: attribute %2 is not in the schema").arg(sh.rows.size() + 1).arg(QString::fromUtf8(a.name()));
                return false;
            }
            guess = i + 1;
            if (i < row.size() && !row[i].isEmpty()) {
                *why = QStringLiteral("row %1: attribute %2 given twice").arg(sh.rows.size() + 1).arg(QString::fromUtf8(a.name()));
                return false;
            }
            Column &col = cols[size_t(i)];
            const char *text = a.value();
            const qsizetype n = qsizetype(std::strlen(text));
            bool ok = true;
            if (i < row.size()) {
                ok = readCell(col, text, n, row[i]);
            } else {
                if (i > row.size()) {
                    gaps = true;
                    row.resize(i);
                }
                const int type = col.def.type;
                if (type == ftSmallInt || type == ftInteger || type == ftBigInt) {
                    qint64 v = 0;
                    const auto r = std::from_chars(text, text + n, v);
                    if (r.ec == std::errc() && r.ptr == text + n)
                        row.emplace_back(v);
                    else
                        ok = false;
                } else if (type == ftDouble) {
                    double v = 0;
                    const auto r = std::from_chars(text, text + n, v);
                    if (r.ec == std::errc() && r.ptr == text + n)
                        row.emplace_back(v);
                    else
                        ok = false;
                }
                if (row.size() == i) { // not appended above: the general way
                    row.emplace_back();
                    ok = col.cached ? readCell(col, text, n, row[i]) : readValue(col.def, text, n, row[i]);
                }
            }
            if (!ok) {
                *why = QStringLiteral("row %1: %2 is not a value of field %3")
                           .arg(sh.rows.size() + 1)
                           .arg(QString::fromUtf8(a.value()), cols[size_t(i)].def.name);
                return false;
            }
        }
        if (row.size() < nf) {
            gaps = true;
            row.resize(nf);
        }
        if (gaps)
            for (Variant &v : row)
                if (v.isEmpty())
                    v = null;
        sh.rows.push_back(std::move(row));
        sh.alive.push_back(1);
        return true;
    };

    const pugi::xml_node data = childLocal(root, "data");
    QString why;
    for (pugi::xml_node n = data.first_child(); n; n = n.next_sibling()) {
        if (n.type() != pugi::node_element)
            continue;
        const char *local = localName(n.name());
        if (std::strcmp(local, "row") == 0) {
            if (!readRow(n, &why))
                return fail(error, why);
        } else if (std::strcmp(local, "insert") == 0) {
            for (pugi::xml_node r = n.first_child(); r; r = r.next_sibling())
                if (r.type() == pugi::node_element && isLocal(r, "row") && !readRow(r, &why))
                    return fail(error, why);
        }
    }
    RecordsetAccess::resetView(*rs);
    return rs;
}
