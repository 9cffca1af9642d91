// A request's parameter document: its checks and its values by name.

#include "storeparams.h"

#include "storelog.h"

#include <values/xmltext.h>

#include <pugixml.hpp>

#include <limits>
#include <string>

namespace {

// A control character other than tab, CR and LF: C0, DEL or C1.
bool holdsControl(const std::string &utf8)
{
    // Works on UTF-8 bytes: U+0080 to U+009F are encoded as C2 80 to C2 9F, so C2 85 is caught
    // while C2 A0, a no-break space, passes. A continuation byte is at most BF and cannot be
    // mistaken for the lead byte C2.
    for (size_t i = 0; i < utf8.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7F)
            return true;
        if (c == 0xC2 && i + 1 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) >= 0x80
            && static_cast<unsigned char>(utf8[i + 1]) <= 0x9F)
            return true;
    }
    return false;
}

// A byte order mark the value begins with, which a transport adds and a
// UTF-8 decoder drops unasked, or a noncharacter (U+FDD0–U+FDEF, U+xFFFE,
// U+xFFFF), which no text means: the value would not be stored as sent.
bool holdsStray(const std::string &utf8, const QString &value)
{
    if (utf8.starts_with("\xEF\xBB\xBF"))
        return true;
    for (const char32_t u : value.toUcs4())
        if (QChar::isNonCharacter(u))
            return true;
    return false;
}

// Returns false so that parse() can refuse in one statement; error may be null.
bool refuse(QString *error, const QString &why)
{
    if (error)
        *error = QStringLiteral("参数文档不是有效的XML：%1").arg(why);
    return false;
}

// What the parser found, in the system's words.
QString parseStatusText(pugi::xml_parse_status status)
{
    switch (status) {
    case pugi::status_unrecognized_tag:
        return QStringLiteral("标记无法识别");
    case pugi::status_bad_pi:
        return QStringLiteral("处理指令不完整");
    case pugi::status_bad_comment:
        return QStringLiteral("注释不完整");
    case pugi::status_bad_cdata:
        return QStringLiteral("CDATA段不完整");
    case pugi::status_bad_doctype:
        return QStringLiteral("文档类型声明不完整");
    case pugi::status_bad_pcdata:
        return QStringLiteral("文本不完整");
    case pugi::status_bad_start_element:
        return QStringLiteral("元素的开始标记不完整");
    case pugi::status_bad_attribute:
        return QStringLiteral("属性不完整（属性值须用引号括起）");
    case pugi::status_bad_end_element:
        return QStringLiteral("元素的结束标记不完整");
    case pugi::status_end_element_mismatch:
        return QStringLiteral("结束标记与开始标记不一致");
    case pugi::status_no_document_element:
        return QStringLiteral("没有元素");
    default:
        return QStringLiteral("无法读取");
    }
}

// "第2行第7列元素的开始标记不完整": where the parser stopped, counted in
// characters from 1, and why.
QString parseFailureText(const QByteArray &utf8, const pugi::xml_parse_result &r)
{
    const qsizetype end = qBound<qsizetype>(0, qsizetype(r.offset), utf8.size());
    const qsizetype lineStart = utf8.lastIndexOf('\n', end - 1) + 1;
    const qsizetype line = utf8.left(end).count('\n') + 1;
    const qsizetype column = QString::fromUtf8(utf8.constData() + lineStart, end - lineStart).size() + 1;
    return QStringLiteral("第%1行第%2列%3").arg(line).arg(column).arg(parseStatusText(r.status));
}

// A document beyond the cap is refused unread: the parser's tree of it
// would take many times its size.
bool refuseSize(QString *error)
{
    if (error)
        *error = QStringLiteral("参数文档过大（超过16MB）");
    return false;
}

} // namespace

bool ParamDoc::parse(const QString &text, QString *error)
{
    m_values.clear();
    m_raw = text;
    if (text.trimmed().isEmpty())
        return true;
    // Every UTF-16 unit is at least one byte of UTF-8, so the text's length
    // refuses most oversized documents before any copy of them is made.
    constexpr qsizetype maxBytes = 16 * 1024 * 1024;
    if (text.size() > maxBytes)
        return refuseSize(error);
    const QByteArray utf8 = text.toUtf8();
    if (utf8.size() > maxBytes)
        return refuseSize(error);
    pugi::xml_document doc;
    // References are decoded here, not by the parser, which would cut a value
    // at "&#0;". As a fragment the parser keeps what stands beside the root.
    const pugi::xml_parse_result r = doc.load_buffer(utf8.constData(), size_t(utf8.size()),
                                                     (pugi::parse_default & ~pugi::parse_escapes) | pugi::parse_fragment,
                                                     pugi::encoding_utf8);
    if (!r) {
        storeLog(QStringLiteral("读取参数文档"), QString::fromUtf8(r.description()));
        if (error)
            *error = QStringLiteral("参数文档格式不正确：%1").arg(parseFailureText(utf8, r));
        return false;
    }
    pugi::xml_node root;
    for (const pugi::xml_node &n : doc.children()) {
        if (n.type() == pugi::node_element && !root)
            root = n;
        else if (n.type() == pugi::node_element)
            return refuse(error, QStringLiteral("有多个根元素"));
        else if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata)
            return refuse(error, QStringLiteral("根元素之外有文本"));
    }
    if (!root)
        return refuse(error, QStringLiteral("没有元素"));
    std::string value;
    for (const pugi::xml_attribute &a : root.attributes()) {
        const QString name = QString::fromUtf8(a.name());
        // A '&' that starts no reference, "&#0;", a control character, a noncharacter or a leading BOM.
        const bool decoded = DecodeXmlText(a.value(), value) && !holdsControl(value);
        const QString text = decoded ? QString::fromStdString(value) : QString();
        if (!decoded || holdsStray(value, text)) {
            m_values.clear();
            return refuse(error, QStringLiteral("参数%1的值含有不允许的字符").arg(name));
        }
        const QString key = name.toLower();
        if (m_values.contains(key)) {
            m_values.clear();
            return refuse(error, QStringLiteral("参数%1重复").arg(name));
        }
        m_values.insert(key, text);
    }
    return true;
}

bool ParamDoc::has(const QString &name) const
{
    return m_values.contains(name.toLower());
}

QString ParamDoc::text(const QString &name, const QString &defaultValue) const
{
    // The default applies only when the parameter is absent; one sent empty gives an empty text.
    return m_values.value(name.toLower(), defaultValue);
}

// Requires presence, not content: an empty value passes. When the parameter is absent, value is
// left unchanged.
bool ParamDoc::requireText(const QString &name, QString &value, QString *error) const
{
    const auto it = m_values.constFind(name.toLower());
    if (it == m_values.constEnd()) {
        if (error)
            *error = QStringLiteral("缺少参数%1").arg(name);
        return false;
    }
    value = *it;
    return true;
}

static bool toInt(const QString &text, int &value)
{
    bool ok = false;
    // Read as 64 bits and then checked against the int range, so 2147483648 is refused instead of
    // wrapping. Surrounding spaces are allowed.
    const qlonglong v = text.trimmed().toLongLong(&ok);
    if (!ok || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        return false;
    value = int(v);
    return true;
}

bool ParamDoc::requireInt(const QString &name, int &value, QString *error) const
{
    QString t;
    if (!requireText(name, t, error))
        return false;
    // Blank text is refused here, unlike in optionalInt().
    if (!toInt(t, value)) {
        if (error)
            *error = QStringLiteral("参数%1不是有效的整数：%2").arg(name, t);
        return false;
    }
    return true;
}

bool ParamDoc::optionalInt(const QString &name, int defaultValue, int &value, QString *error) const
{
    const QString t = text(name);
    // Absent and blank both give the default, but text that is present and not a number is an
    // error, not the default.
    if (t.trimmed().isEmpty()) {
        value = defaultValue;
        return true;
    }
    if (!toInt(t, value)) {
        if (error)
            *error = QStringLiteral("参数%1不是有效的整数：%2").arg(name, t);
        return false;
    }
    return true;
}
