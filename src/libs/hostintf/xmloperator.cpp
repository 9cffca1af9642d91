/*
 * Parses a request document into a pugixml tree, lets SetElement change attributes and text in it,
 * and serialises it with a recursive writer of its own. The tree holds raw values: SetElement
 * checks names on the way in, and writeNode escapes values on the way out. Text is converted
 * between QString and pugixml's UTF-8 at each crossing. After a failed parse SetElement returns
 * false and xml() an empty string. FormatParam does not use the tree; it escapes the arguments and
 * lets Format fill the template.
 */
#include "xmloperator.h"

#include <values/format.h>

#include <pugixml.hpp>

namespace {

// An XML name as the store's parser accepts it: a letter, "_" or ":" (or any
// non-ASCII character) first, then also digits, "-" and ".". Anything else
// could smuggle markup in through a name.
bool isXmlName(const QString &name)
{
    if (name.isEmpty())
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        // The test sees single UTF-16 units, so both halves of a surrogate pair pass through the
        // 0x80 bound.
        const bool start = c.isLetter() || c == QLatin1Char('_') || c == QLatin1Char(':') || c.unicode() >= 0x80;
        const bool rest = start || c.isDigit() || c == QLatin1Char('-') || c == QLatin1Char('.');
        // The first character has the stricter rule: "a1" passes, "1a" fails at i = 0.
        if (!(i == 0 ? start : rest))
            return false;
    }
    return true;
}

QString fromUtf8(const pugi::char_t *text)
{
    return QString::fromUtf8(text);
}

void writeNode(const pugi::xml_node &node, QString &out)
{
    switch (node.type()) {
    case pugi::node_element: {
        out += QLatin1Char('<') + fromUtf8(node.name());
        for (const pugi::xml_attribute &a : node.attributes())
            out += QLatin1Char(' ') + fromUtf8(a.name()) + QLatin1String("=\"") + XmlEscape(fromUtf8(a.value()))
                   + QLatin1Char('"');
        // An element without children closes itself; its attributes have already been written
        // above.
        if (!node.first_child()) {
            out += QLatin1String("/>");
            break;
        }
        out += QLatin1Char('>');
        for (const pugi::xml_node &child : node.children())
            writeNode(child, out);
        out += QLatin1String("</") + fromUtf8(node.name()) + QLatin1Char('>');
        break;
    }
    case pugi::node_pcdata:
        out += XmlEscape(fromUtf8(node.value()));
        break;
    // Characters such as & are literal inside CDATA, so escaping them here would change the data.
    case pugi::node_cdata:
        out += QLatin1String("<![CDATA[") + fromUtf8(node.value()) + QLatin1String("]]>");
        break;
    case pugi::node_comment:
        out += QLatin1String("<!--") + fromUtf8(node.value()) + QLatin1String("-->");
        break;
    default: // declaration, doctype, processing instructions are not sent
        break;
    }
}

} // namespace

struct TXMLOperator::Private
{
    pugi::xml_document doc;
    bool valid = false;
};

TXMLOperator::TXMLOperator(const QString &xml)
    : d(std::make_unique<Private>())
{
    const QByteArray utf8 = xml.toUtf8();
    // load_buffer parses a copy of its own, so the tree does not depend on utf8 after the
    // constructor returns.
    const pugi::xml_parse_result parsed =
        d->doc.load_buffer(utf8.constData(), size_t(utf8.size()), pugi::parse_default, pugi::encoding_utf8);
    d->valid = bool(parsed) && bool(d->doc.document_element());
}

TXMLOperator::~TXMLOperator() = default;

bool TXMLOperator::isValid() const
{
    return d->valid;
}

bool TXMLOperator::SetElement(const QString &path, const QStringList &names, const QVector<Variant> &values,
                              const QString &text, int flags)
{
    // Every check, including those on names and path steps below, runs before the tree is touched,
    // so a refused call leaves the document unchanged.
    if (!d->valid || flags != 0 || names.size() != values.size())
        return false;
    for (const QString &name : names) {
        if (!isXmlName(name))
            return false;
    }
    // Empty parts vanish: "" gives no steps and stays at the root, and "/a//b/" means the same as
    // "a/b".
    const QStringList steps = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &step : steps) {
        if (!isXmlName(step))
            return false;
    }

    pugi::xml_node element = d->doc.document_element();
    for (const QString &step : steps) {
        const QByteArray stepName = step.toUtf8();
        // child() finds the first element of that name, so repeated calls with one path update the
        // same element and never add a sibling.
        pugi::xml_node child = element.child(stepName.constData());
        if (!child)
            child = element.append_child(stepName.constData());
        element = child;
    }
    // A name listed twice ends up with its later value. Values go in unescaped; escaping them here
    // as well would turn & into &amp;amp; on output.
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QByteArray name = names.at(i).toUtf8();
        pugi::xml_attribute attribute = element.attribute(name.constData());
        if (!attribute)
            attribute = element.append_attribute(name.constData());
        attribute.set_value(values.at(i).toString().toUtf8().constData());
    }
    // Empty text means "leave alone": existing text cannot be cleared through this call.
    if (!text.isEmpty())
        element.text().set(text.toUtf8().constData());
    return true;
}

QString TXMLOperator::xml() const
{
    QString out;
    if (!d->valid)
        return out;
    for (const pugi::xml_node &node : d->doc.children())
        writeNode(node, out);
    return out;
}

QString XmlEscape(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        // One pass over the source never revisits what it appended, so the & of an inserted entity
        // is not escaped again: a<b becomes a&lt;b, and a tab becomes &#9;.
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        case '\'': out += QLatin1String("&apos;"); break;
        default:
            // Tabs and line breaks as references survive attribute-value
            // normalisation; other control characters likewise.
            if (c.unicode() < 0x20)
                out += QLatin1String("&#") + QString::number(c.unicode()) + QLatin1Char(';');
            else
                out += c;
        }
    }
    return out;
}

QString FormatParam(const QString &templ, std::initializer_list<Variant> args)
{
    return FormatParam(templ, QVector<Variant>(args));
}

QString FormatParam(const QString &templ, const QVector<Variant> &args)
{
    QVector<Variant> escaped;
    escaped.reserve(qsizetype(args.size()));
    // Each argument adds exactly one entry, which keeps the positions in step with the template's
    // placeholders.
    for (const Variant &arg : args) {
        // Numbers and dates have no markup characters and must stay numbers
        // for %d and %f; everything else is sent as escaped text.
        if (arg.isNumeric() || arg.isEmptyOrNull())
            escaped.append(arg);
        else
            escaped.append(Variant(XmlEscape(arg.toString())));
    }
    // The template itself is not escaped, so its own tags and quotes pass through; only the
    // filled-in text is protected.
    return Format(templ, escaped);
}
