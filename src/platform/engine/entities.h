// Character references: named entities (the HTML 4 set and a few upper-case aliases) and
// numeric references, decoded as the browsers of the time did.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace quillet::engine {

struct DecodedReference {
  char32_t codePoint;
  std::size_t length;  // characters consumed, from the "&" through the optional ";"
};

// Decodes the reference that starts at text[at] (which must be '&'). Numeric references
// 128-159 stand for their Windows-1252 characters, so "&#128;" is the euro sign; 0,
// surrogates and values past U+10FFFF become U+FFFD. A named reference needs its ";"
// except before a character that cannot continue a name; in an attribute value a
// name without ";" followed by "=" is left alone. Returns nothing when text[at] starts
// no reference (the "&" is then plain text).
std::optional<DecodedReference> DecodeReference(std::u16string_view text, std::size_t at,
                                                bool inAttribute);

// Appends a code point as UTF-16.
template <typename String>
void AppendCodePoint(String& out, char32_t cp) {
  if (cp < 0x10000) {
    out.push_back(static_cast<char16_t>(cp));
  } else {
    cp -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
  }
}

}  // namespace quillet::engine
