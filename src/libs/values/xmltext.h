#pragma once

#include <string>
#include <string_view>

// Appends to out, as UTF-8, what one XML reference stands for: ref is the
// text between '&' and ';' ("amp", "#20013", "#x4E2D"). The five named
// entities and character references to real characters (not U+0000, not a
// surrogate, at most U+10FFFF) are read; anything else gives false and
// leaves out unchanged.
bool AppendXmlReference(std::string_view ref, std::string &out);

// Decodes every reference in text, appending the result to out (which is
// cleared first). False, with out undefined, when a '&' does not begin a
// reference AppendXmlReference reads.
bool DecodeXmlText(std::string_view text, std::string &out);
