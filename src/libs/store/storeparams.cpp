#include "storeparams.h"

#include <pugixml.hpp>

#include <limits>

bool ParamDoc::parse(const QString &text, QString *error)
{
    m_values.clear();
    m_raw = text;
    if (text.trimmed().isEmpty())
        return true;
    const QByteArray utf8 = text.toUtf8();
    pugi::xml_document doc;
    const pugi::xml_parse_result r = doc.load_buffer(utf8.constData(), size_t(utf8.size()),
                                                     pugi::parse_default, pugi::encoding_utf8);
    const pugi::xml_node root = doc.document_element();
    if (!r || !root) {
        if (error)
            *error = QStringLiteral("参数文档不是有效的XML：%1")
                         .arg(r ? QStringLiteral("没有元素") : QString::fromUtf8(r.description()));
        return false;
    }
    for (const pugi::xml_attribute &a : root.attributes())
        m_values.insert(QString::fromUtf8(a.name()).toLower(), QString::fromUtf8(a.value()));
    return true;
}

bool ParamDoc::has(const QString &name) const
{
    return m_values.contains(name.toLower());
}

QString ParamDoc::text(const QString &name, const QString &defaultValue) const
{
    return m_values.value(name.toLower(), defaultValue);
}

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
