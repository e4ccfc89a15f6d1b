// What XML 1.0 allows in a document: its characters and its names, and text escaped for
// it. The XHTML writer uses these so that its output is always well-formed XML.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quillet::html {

// Tab, LF, CR and everything from U+0020 except surrogates, U+FFFE and U+FFFF.
bool IsXmlChar(char32_t c);

// An XML name (fifth edition); a surrogate pair counts as one character. With colons
// false, a name with a colon does not count (IDs and the parts of prefixed names).
bool IsXmlName(std::u16string_view name, bool colons = true);

// Removes from text[from..] every character XML does not allow: the controls other than
// tab, LF and CR, U+FFFE, U+FFFF and surrogates that are not in a pair.
void RemoveNonXmlCharacters(std::u16string& text, std::size_t from = 0);

// Appends text with "&", "<" and ">" escaped, and '"' too when it is an attribute value.
void AppendXmlEscaped(std::u16string& out, std::u16string_view text, bool attributeValue);

}  // namespace quillet::html
