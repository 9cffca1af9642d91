#pragma once

#include <values/variant.h>

#include <QString>
#include <QStringList>
#include <QVector>
#include <initializer_list>
#include <memory>

// Builds a request document: one element whose attributes carry the values.
// Values are always XML-escaped on output, so " & ' < > reach the store as
// typed and no value can add an attribute or break the document.
class TXMLOperator
{
public:
    explicit TXMLOperator(const QString &xml = QStringLiteral("<param/>"));
    ~TXMLOperator();

    bool isValid() const;   // false when the text given was not a document

    // Path "" is the root element; otherwise a "/"-separated path of child
    // element names below the root, created when missing. Each name is set
    // as an attribute of that element (replacing an existing one). Text,
    // when not empty, becomes the element's text. Flags are kept for the
    // callers' sake and must be 0.
    bool SetElement(const QString &path, const QStringList &names, const QVector<Variant> &values,
                    const QString &text = QString(), int flags = 0);

    QString xml() const;    // the document's text, without an XML declaration

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// The text of a value as it stands inside an attribute: & < > " ' escaped.
QString XmlEscape(const QString &text);

// Fills a request template the way Format does (%s, %d, %f), with every
// argument's text XML-escaped. Request templates are written in the code
// exactly as the host expects them and always filled through this.
QString FormatParam(const QString &templ, std::initializer_list<Variant> args);
QString FormatParam(const QString &templ, const QVector<Variant> &args);
