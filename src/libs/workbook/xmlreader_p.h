#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace wssgq::workbook {

// Forward-only pull reader for the machine-written XML of workbook parts.
// It reads its input in chunks from a source, so a large sheet never sits in
// memory whole: a long text comes as several Text tokens in a row (to be
// joined), and one tag, comment or CDATA section of more than 8 MiB is an
// error. Supports elements, attributes, text, the five named entities,
// character references, comments, processing instructions and CDATA; a DTD
// is refused (no entity expansion of any kind). Checks that tags nest and
// that the document is complete.
//
// Views returned by name(), attribute() and text() stay valid only until the
// next call of next().
class XmlReader
{
public:
    // Fills buf with up to size bytes; returns the count, 0 at the end, or -1
    // on a read error (the source keeps its own reason).
    using Source = std::function<std::ptrdiff_t(char *buf, std::size_t size)>;

    enum Token { StartElement, EndElement, Text, EndDocument, Error };

    explicit XmlReader(Source source);

    Token next();

    // Local name (prefix stripped) of the current start or end element.
    std::string_view name() const { return m_name; }
    int depth() const { return int(m_depth); }   // of the current element

    // The decoded value of the attribute with this local name on the current
    // start element; false when it is absent or cannot be decoded (then
    // errorString() says why and the document is broken).
    bool attribute(std::string_view localName, std::string_view &value);

    // The decoded text of the current Text token; false on a bad reference.
    bool text(std::string_view &value);

    const std::string &errorString() const { return m_error; }
    bool sourceFailed() const { return m_sourceFailed; }

private:
    enum class Step { Done, NeedMore, Failed };
    struct Attribute {
        std::string_view name;   // local name
        std::string_view raw;
        bool plain;              // no '&' or CR: raw is the value
    };

    Step parseMarkup(Token &token);
    Step parseStartTag(Token &token);
    Step parseEndTag(Token &token);
    bool fill();
    Token fail(const std::string &message);
    bool decode(std::string_view raw, std::string &out);

    Source m_source;
    std::vector<char> m_buf;
    std::size_t m_pos = 0;
    std::size_t m_end = 0;
    bool m_eof = false;
    bool m_sourceFailed = false;
    bool m_failed = false;
    bool m_rootSeen = false;
    bool m_pendingEnd = false;

    std::vector<std::string> m_stack;   // qualified names of open elements
    std::size_t m_depth = 0;
    std::string_view m_name;
    std::vector<Attribute> m_attributes;
    std::deque<std::string> m_decodedAttributes;   // deque: views stay valid

    std::string_view m_textRaw;
    bool m_textIsCData = false;
    std::string m_textBuf;
    std::string m_error;
};

} // namespace wssgq::workbook
