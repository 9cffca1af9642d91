#pragma once

// A request's parameter document.

#include <QHash>
#include <QString>

// A request's parameter document: one element whose attributes carry the
// values. Attribute names are matched without regard to case. An empty
// text is a document without attributes. A document is refused when it is
// not one element (a second element or text beside it), when it names an
// attribute twice, or when a value holds a control character other than
// tab, CR and LF (also as a reference such as "&#0;"), a noncharacter
// ("&#xFFFF;") or begins with a byte order mark, so that what the store acts
// on is exactly what was sent.
class ParamDoc
{
public:
    bool parse(const QString &text, QString *error);

    // The document as it was given to parse(), for a handler that reads the
    // whole of it.
    const QString &rawText() const { return m_raw; }

    bool has(const QString &name) const;
    QString text(const QString &name, const QString &defaultValue = QString()) const;
    // An attribute that must be present and be a whole number in int range.
    bool requireInt(const QString &name, int &value, QString *error) const;
    // The same, with defaultValue when the attribute is absent or blank.
    bool optionalInt(const QString &name, int defaultValue, int &value, QString *error) const;
    bool requireText(const QString &name, QString &value, QString *error) const;
private:
    QString m_raw;
    QHash<QString, QString> m_values; // key: lower-cased attribute name
};
