// Character classes shared by the string routines and the tag parser.
#pragma once

namespace quillet::html {

// Whitespace between markup tokens: zero-width space, space, CR, LF, tab, form feed.
constexpr bool IsWhitespace(char16_t c) {
  return c == u'\u200B' || c == u' ' || c == u'\r' || c == u'\n' || c == u'\t' || c == u'\f';
}

// The two characters that quote attribute values.
constexpr bool IsQuote(char16_t c) {
  return c == u'"' || c == u'\'';
}

// A letter of the ASCII range: after "<" it begins a tag.
constexpr bool IsAsciiLetter(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

}  // namespace quillet::html
