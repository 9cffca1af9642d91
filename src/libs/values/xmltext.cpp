/*
 * Turns XML references into UTF-8. DecodeXmlText copies the plain text between references and
 * hands what lies between '&' and ';' to AppendXmlReference, which resolves a named entity or
 * parses a code point for appendUtf8. Only a fully checked reference is appended.
 */
#include "xmltext.h"

#include <cstdint>

namespace {

// Expects a valid code point. Six bits go into each trailing byte, so U+4E2D becomes E4 B8 AD.
void appendUtf8(std::string &out, std::uint32_t cp)
{
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

} // namespace

bool AppendXmlReference(std::string_view ref, std::string &out)
{
    if (ref == "amp") { out += '&'; return true; }
    if (ref == "lt") { out += '<'; return true; }
    if (ref == "gt") { out += '>'; return true; }
    if (ref == "quot") { out += '"'; return true; }
    if (ref == "apos") { out += '\''; return true; }
    if (ref.size() < 2 || ref[0] != '#')
        return false;
    const bool hex = ref[1] == 'x';
    const std::string_view digits = ref.substr(hex ? 2 : 1);
    if (digits.empty())
        return false;
    std::uint32_t cp = 0;
    for (char c : digits) {
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (hex && (c | 0x20) >= 'a' && (c | 0x20) <= 'f')
            d = (c | 0x20) - 'a' + 10;
        else
            return false;
        cp = cp * (hex ? 16 : 10) + std::uint32_t(d);
        // Checked after every digit, so cp is at most 0x10FFFF before the next multiplication and
        // cannot overflow 32 bits however long the reference is.
        if (cp > 0x10FFFF)
            return false;
    }
    if (cp == 0 || (cp >= 0xD800 && cp <= 0xDFFF))
        return false;
    appendUtf8(out, cp);
    return true;
}

bool DecodeXmlText(std::string_view text, std::string &out)
{
    out.clear();
    while (!text.empty()) {
        const size_t amp = text.find('&');
        // Without another '&', amp is npos and this copies the whole rest.
        out.append(text.substr(0, amp));
        if (amp == std::string_view::npos)
            break;
        const size_t semi = text.find(';', amp + 1);
        if (semi == std::string_view::npos || !AppendXmlReference(text.substr(amp + 1, semi - amp - 1), out))
            return false;
        text.remove_prefix(semi + 1);
    }
    return true;
}
