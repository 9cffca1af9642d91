/*
 * Splits a stream of XML bytes into start tags, end tags and texts, one per call of next(), while
 * reading the source through a growing buffer. The parse functions either consume a whole piece of
 * markup or leave m_pos where it was and ask for more; next() then refills the buffer and parses
 * the piece again from its "<". Names, attribute values and texts are handed out as views and
 * decoded on request, so callers must use or copy them before the next call of next(). A stack of
 * open elements checks the nesting. The first failure is final: its message is kept, and later
 * calls of next() return Error.
 */
#include "xmlreader_p.h"

#include <values/xmltext.h>

#include <cstring>

namespace wssgq::workbook {

namespace {

// The buffer's first size. It doubles when full, so five doublings lead from here to MaxBuffer.
constexpr std::size_t ChunkSize = 256 * 1024;
// The buffer grows only for one piece of markup (a tag, comment or CDATA
// section) longer than a chunk, and up to this; texts come in pieces.
constexpr std::size_t MaxBuffer = 8 * 1024 * 1024;

inline bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// "=" is included so that the same test ends both element names and attribute names.
inline bool endsName(char c)
{
    return isSpace(c) || c == '/' || c == '>' || c == '=';
}

// Drops the prefix without resolving its namespace: "r:id" becomes "id", and a name without a
// colon is returned whole.
inline std::string_view localPart(std::string_view qualified)
{
    const auto colon = qualified.find(':');
    return colon == std::string_view::npos ? qualified : qualified.substr(colon + 1);
}


} // namespace

XmlReader::XmlReader(Source source)
    : m_source(std::move(source))
{
    m_stack.reserve(16);
}

// Later failures do not overwrite the first message, which is the one nearest to the cause.
XmlReader::Token XmlReader::fail(const std::string &message)
{
    if (!m_failed) {
        m_failed = true;
        m_error = message;
    }
    return Error;
}

// Makes room and reads once from the source. Moving or resizing the buffer invalidates pointers
// and views into it, which is why next() fetches its base pointer anew on each pass.
bool XmlReader::fill()
{
    if (m_pos > 0) {
        // The unread bytes move to the front, and the two ranges may overlap, which memcpy() would
        // not allow.
        std::memmove(m_buf.data(), m_buf.data() + m_pos, m_end - m_pos);
        m_end -= m_pos;
        m_pos = 0;
    }
    // Still full after the move means that one unfinished piece takes up the whole buffer, so
    // growing is the only way on.
    if (m_end == m_buf.size()) {
        if (m_buf.size() >= MaxBuffer) {
            fail("XML格式错误：标记过长");
            return false;
        }
        m_buf.resize(m_buf.empty() ? ChunkSize : m_buf.size() * 2);
    }
    // The source returns the number of bytes it wrote, 0 at the end and a negative number on
    // failure. The end is no error here: next() judges whether what is left is complete.
    const std::ptrdiff_t n = m_source(m_buf.data() + m_end, m_buf.size() - m_end);
    if (n < 0) {
        m_sourceFailed = true;
        fail("读取部件内容失败");
        return false;
    }
    if (n == 0)
        m_eof = true;
    else
        m_end += std::size_t(n);
    return true;
}

XmlReader::Token XmlReader::next()
{
    if (m_failed)
        return Error;
    // The second half of a self-closing tag: "<a/>" gives StartElement, then EndElement without
    // reading on. The name comes from the stack, whose string stays in its slot after the depth
    // drops, so the view remains valid until a later start tag reuses the slot.
    if (m_pendingEnd) {
        m_pendingEnd = false;
        m_name = localPart(m_stack[m_depth - 1]);
        --m_depth;
        if (m_depth == 0)
            m_rootSeen = true;
        return EndElement;
    }
    for (;;) {
        if (m_pos == m_end) {
            if (!m_eof) {
                if (!fill())
                    return Error;
                continue;
            }
            // The input may end just when the open elements are closed and a root has been seen.
            // An empty input therefore fails instead of giving EndDocument.
            if (m_depth != 0)
                return fail("XML内容不完整");
            if (!m_rootSeen)
                return fail("不是XML文档");
            return EndDocument;
        }
        const char *base = m_buf.data();
        if (base[m_pos] == '<') {
            Token token = Error;
            const Step step = parseMarkup(token);
            if (step == Step::Done) {
                // EndDocument doubles as the mark for markup that yields no token; the loop goes
                // on to what follows it.
                if (token == EndDocument)   // a comment or processing instruction
                    continue;
                return token;
            }
            if (step == Step::Failed)
                return Error;
            // Markup that needs more bytes when the source has none left is cut off.
            if (m_eof)
                return fail("XML内容不完整");
            if (!fill())
                return Error;
            continue;
        }
        const void *lt = std::memchr(base + m_pos, '<', m_end - m_pos);
        std::size_t stop = lt ? std::size_t(static_cast<const char *>(lt) - base) : m_end;
        if (!lt && !m_eof) {
            // While there is room, reading goes on, so a text that fits the buffer comes out as
            // one token. fill() either moves the text to the front or appends to it.
            if (m_pos > 0 || m_end < m_buf.size()) {
                if (!fill())
                    return Error;
                continue;
            }
            // A text filling the whole buffer goes out in pieces, cut where
            // no reference or CR LF pair is split.
            const std::size_t window = std::min<std::size_t>(stop, 16);
            const std::string_view tail(base + stop - window, window);
            const auto amp = tail.rfind('&');
            if (amp != std::string_view::npos && tail.find(';', amp) == std::string_view::npos)
                stop -= window - amp;
            // A final CR waits for the next piece. Split from its LF, the pair would be decoded as
            // two line ends instead of one.
            if (stop > 0 && base[stop - 1] == '\r')
                --stop;
        }
        std::string_view raw(base + m_pos, stop - m_pos);
        // Must be worked out before m_pos moves on. It lets a UTF-8 byte order mark pass before
        // the root element, where any other text than white space is an error.
        const bool atStart = m_pos == 0 && !m_rootSeen && m_depth == 0;
        m_pos = stop;
        if (m_depth == 0) {
            if (atStart && raw.substr(0, 3) == "\xEF\xBB\xBF")
                raw.remove_prefix(3);
            for (char c : raw) {
                if (!isSpace(c))
                    return fail(m_rootSeen ? "根元素之后有多余内容" : "不是XML文档");
            }
            continue;
        }
        m_textRaw = raw;
        m_textIsCData = false;
        return Text;
    }
}

// Called with m_pos on a "<". On NeedMore, m_pos is unchanged, so the caller can fill the buffer
// and call again.
XmlReader::Step XmlReader::parseMarkup(Token &token)
{
    const char *base = m_buf.data();
    const std::size_t avail = m_end - m_pos;
    if (avail < 2)
        return Step::NeedMore;
    const char c = base[m_pos + 1];
    if (c == '/')
        return parseEndTag(token);
    const std::string_view rest(base + m_pos, avail);
    if (c == '?') {
        const auto close = rest.find("?>", 2);
        if (close == std::string_view::npos)
            return Step::NeedMore;
        m_pos += close + 2;
        token = EndDocument;
        return Step::Done;
    }
    if (c == '!') {
        // Nine bytes are the length of both "<![CDATA[" and "<!DOCTYPE"; with fewer, the start
        // could be mistaken for bad markup. At the end of the input no more will come, so the
        // tests run on what is there.
        if (avail < 9 && !m_eof)
            return Step::NeedMore;
        if (rest.substr(0, 4) == "<!--") {
            // Searching from 4 keeps the opening dashes from serving as the closing ones: "<!-->"
            // does not end a comment.
            const auto close = rest.find("-->", 4);
            if (close == std::string_view::npos)
                return Step::NeedMore;
            m_pos += close + 3;
            token = EndDocument;
            return Step::Done;
        }
        if (rest.substr(0, 9) == "<![CDATA[") {
            const auto close = rest.find("]]>", 9);
            if (close == std::string_view::npos)
                return Step::NeedMore;
            if (m_depth == 0) {
                fail("根元素之外有文本");
                return Step::Failed;
            }
            m_textRaw = rest.substr(9, close - 9);
            m_textIsCData = true;
            m_pos += close + 3;
            token = Text;
            return Step::Done;
        }
        // With DTDs refused, a document cannot define entities of its own, so decode() can leave
        // references to AppendXmlReference().
        if (rest.substr(0, 9) == "<!DOCTYPE")
            fail("不支持含DTD的XML");
        else
            fail("XML格式错误");
        return Step::Failed;
    }
    return parseStartTag(token);
}

// Works on a local position and changes m_pos, the stack and the depth only at the end, so it can
// give up at any byte with NeedMore and start over later.
XmlReader::Step XmlReader::parseStartTag(Token &token)
{
    const char *base = m_buf.data();
    std::size_t p = m_pos + 1;
    const std::size_t nameStart = p;
    while (p < m_end && !endsName(base[p]))
        ++p;
    if (p == m_end)
        return Step::NeedMore;
    if (p == nameStart) {
        fail("XML格式错误：元素名为空");
        return Step::Failed;
    }
    const std::string_view qname(base + nameStart, p - nameStart);
    // Cleared on each attempt, otherwise a tag parsed again after a refill would list its
    // attributes twice.
    m_attributes.clear();
    if (!m_decodedAttributes.empty())
        m_decodedAttributes.clear();
    bool selfClosing = false;
    for (;;) {
        while (p < m_end && isSpace(base[p]))
            ++p;
        if (p == m_end)
            return Step::NeedMore;
        const char c = base[p];
        if (c == '>') {
            ++p;
            break;
        }
        if (c == '/') {
            // A "/" as the last byte in the buffer may yet be followed by ">", so it is too early
            // to call it an error.
            if (p + 1 == m_end)
                return Step::NeedMore;
            if (base[p + 1] != '>') {
                fail("XML格式错误：标签未正确结束");
                return Step::Failed;
            }
            p += 2;
            selfClosing = true;
            break;
        }
        const std::size_t attrStart = p;
        while (p < m_end && !endsName(base[p]))
            ++p;
        if (p == m_end)
            return Step::NeedMore;
        if (p == attrStart) {
            fail("XML格式错误：属性名为空");
            return Step::Failed;
        }
        const std::string_view attrName(base + attrStart, p - attrStart);
        while (p < m_end && isSpace(base[p]))
            ++p;
        if (p == m_end)
            return Step::NeedMore;
        if (base[p] != '=') {
            fail("XML格式错误：属性缺少值");
            return Step::Failed;
        }
        ++p;
        while (p < m_end && isSpace(base[p]))
            ++p;
        if (p == m_end)
            return Step::NeedMore;
        const char quote = base[p];
        if (quote != '"' && quote != '\'') {
            fail("XML格式错误：属性值缺少引号");
            return Step::Failed;
        }
        ++p;
        const void *q = std::memchr(base + p, quote, m_end - p);
        if (!q)
            return Step::NeedMore;
        const std::size_t valueEnd = std::size_t(static_cast<const char *>(q) - base);
        const std::string_view raw(base + p, valueEnd - p);
        // Marks a value that can be handed out as it stands. References and line ends or tabs need
        // a decoded copy, which attribute() makes when the value is asked for.
        bool plain = true;
        for (char ch : raw) {
            if (ch == '<') {
                fail("XML格式错误：属性值中有“<”");
                return Step::Failed;
            }
            if (ch == '&' || ch == '\r' || ch == '\n' || ch == '\t')
                plain = false;
        }
        m_attributes.push_back({localPart(attrName), raw, plain});
        p = valueEnd + 1;
        // When the value ends the buffer this test is skipped; the top of the loop then returns
        // NeedMore and the tag is parsed again.
        if (p < m_end && !isSpace(base[p]) && base[p] != '/' && base[p] != '>') {
            fail("XML格式错误：属性之间缺少空白");
            return Step::Failed;
        }
    }
    if (m_depth == 0 && m_rootSeen) {
        fail("XML格式错误：有多个根元素");
        return Step::Failed;
    }
    // Slots are kept when elements close and their strings are assigned anew, so m_depth, not the
    // size of m_stack, tells how many elements are open.
    if (m_stack.size() <= m_depth)
        m_stack.emplace_back();
    m_stack[m_depth].assign(qname.data(), qname.size());
    ++m_depth;
    m_name = localPart(qname);
    m_pendingEnd = selfClosing;
    m_pos = p;
    token = StartElement;
    return Step::Done;
}

// Compares the whole name with its prefix, so "</x:c>" does not close "<c>". A name cut off by the
// end of the buffer leaves p at m_end and returns NeedMore before the comparison.
XmlReader::Step XmlReader::parseEndTag(Token &token)
{
    const char *base = m_buf.data();
    std::size_t p = m_pos + 2;
    const std::size_t nameStart = p;
    while (p < m_end && !endsName(base[p]))
        ++p;
    const std::string_view qname(base + nameStart, p - nameStart);
    while (p < m_end && isSpace(base[p]))
        ++p;
    if (p == m_end)
        return Step::NeedMore;
    if (base[p] != '>' || m_depth == 0 || m_stack[m_depth - 1] != qname) {
        fail("XML格式错误：标签不匹配");
        return Step::Failed;
    }
    m_name = localPart(qname);
    --m_depth;
    if (m_depth == 0)
        m_rootSeen = true;
    m_pos = p + 1;
    token = EndElement;
    return Step::Done;
}

// Replaces out with the decoded text: CR LF and a lone CR both become one LF, and references are
// resolved. Returns false after fail(), so the reader is then stopped for good.
bool XmlReader::decode(std::string_view raw, std::string &out)
{
    out.clear();
    out.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c == '\r') {
            out += '\n';
            if (i + 1 < raw.size() && raw[i + 1] == '\n')
                ++i;
            continue;
        }
        if (c != '&') {
            out += c;
            continue;
        }
        const auto semi = raw.find(';', i + 1);
        // The bound keeps a stray "&" from being paired with a distant ";". The longest usual
        // form, "&#x10FFFF;", has a distance of 9.
        if (semi == std::string_view::npos || semi - i > 12) {
            fail("XML格式错误：无效的字符引用");
            return false;
        }
        const std::string_view ref = raw.substr(i + 1, semi - i - 1);
        i = semi;
        if (!AppendXmlReference(ref, out)) {
            fail(ref.size() < 2 || ref[0] != '#' ? "XML格式错误：未知的实体" : "XML格式错误：无效的字符引用");
            return false;
        }
    }
    return true;
}

// Returns the first attribute with this local name. False means either that it is missing or that
// its value could not be decoded; in the second case the next call of next() returns Error, so
// callers may treat both as missing.
bool XmlReader::attribute(std::string_view localName, std::string_view &value)
{
    for (std::size_t i = 0; i < m_attributes.size(); ++i) {
        const Attribute &a = m_attributes[i];
        if (a.name != localName)
            continue;
        if (a.plain) {
            value = a.raw;
            return true;
        }
        std::string decoded;
        if (!decode(a.raw, decoded))
            return false;
        for (char &ch : decoded) {
            if (ch == '\n' || ch == '\t')
                ch = ' ';
        }
        // The copy is kept by the reader so that the returned view outlives this call; the next
        // start tag clears it.
        m_decodedAttributes.push_back(std::move(decoded));
        value = m_decodedAttributes.back();
        return true;
    }
    return false;
}

// Copies a text just when it holds a reference or a CR; CDATA is returned untouched, since "&" has
// no special meaning there. The decoded copy lies in m_textBuf and is overwritten by the next text
// that needs decoding.
bool XmlReader::text(std::string_view &value)
{
    if (m_textIsCData) {
        value = m_textRaw;
        return true;
    }
    if (m_textRaw.find_first_of("&\r") == std::string_view::npos) {
        value = m_textRaw;
        return true;
    }
    if (!decode(m_textRaw, m_textBuf))
        return false;
    value = m_textBuf;
    return true;
}

} // namespace wssgq::workbook
