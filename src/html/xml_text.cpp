/*
 * Answers what XML 1.0 accepts, code point by code point, over UTF-16 text: which characters it
 * allows, which strings are names, and how text is escaped. CodePointAt joins a valid surrogate
 * pair into one code point and reports how many units it used. The name check and the character
 * filter both step through text by that count, so a pair is judged as one character and a lone
 * surrogate as itself.
 */
#include "html/xml_text.h"

namespace quillet::html {
namespace {

bool IsHighSurrogate(char16_t c) {
  return c >= 0xD800 && c <= 0xDBFF;
}

bool IsLowSurrogate(char16_t c) {
  return c >= 0xDC00 && c <= 0xDFFF;
}

// The code point at text[i] and how many code units it takes; an unpaired surrogate is
// returned as itself.
char32_t CodePointAt(std::u16string_view text, std::size_t i, std::size_t& length) {
  const char16_t c = text[i];
  // A pair is joined only when a low surrogate follows; for example D83D DE00 gives 0x10000 +
  // (0x3D << 10) + 0x200 = 0x1F600 with length 2.
  if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
    length = 2;
    return 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (text[i + 1] - 0xDC00);
  }
  length = 1;
  return c;
}

bool IsNameStartChar(char32_t c) {
  return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || c == U'_' || c == U':' ||
         (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) ||
         (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) ||
         (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F) ||
         (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) ||
         (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD) ||
         (c >= 0x10000 && c <= 0xEFFFF);
}

bool IsNameChar(char32_t c) {
  return IsNameStartChar(c) || c == U'-' || c == U'.' || (c >= U'0' && c <= U'9') || c == 0xB7 ||
         (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

}  // namespace

bool IsXmlChar(char32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
         (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

bool IsXmlName(std::u16string_view name, bool colons) {
  if (name.empty()) return false;
  // The first code point must be a name-start character and every later one a name character, so
  // "1a" fails while "a1" passes; a colon is refused anywhere when colons is false.
  for (std::size_t i = 0, length = 0; i < name.size(); i += length) {
    const char32_t c = CodePointAt(name, i, length);
    if (c == U':' && !colons) return false;
    if (!(i == 0 ? IsNameStartChar(c) : IsNameChar(c))) return false;
  }
  return true;
}

void RemoveNonXmlCharacters(std::u16string& text, std::size_t from) {
  // The text is rewritten only from its first unit that is not an XML character by
  // itself (a surrogate, paired or not, included).
  while (from < text.size() && IsXmlChar(text[from]))
    ++from;
  std::size_t to = from;
  // The text is compacted in place: to never passes i, so copying forward overwrites only units
  // already read. For "a", U+0001, "b", the scan starts at 1, drops the control, moves "b" to 1
  // and resizes to 2.
  for (std::size_t i = from, length = 0; i < text.size(); i += length) {
    const char32_t c = CodePointAt(text, i, length);
    if (!IsXmlChar(c)) continue;
    for (std::size_t k = 0; k < length; ++k)
      text[to++] = text[i + k];
  }
  text.resize(to);
}

void AppendXmlEscaped(std::u16string& out, std::u16string_view text, bool attributeValue) {
  for (char16_t c : text) {
    switch (c) {
      case u'&':
        out += u"&amp;";
        break;
      case u'<':
        out += u"&lt;";
        break;
      case u'>':
        out += u"&gt;";
        break;
      // The apostrophe is never escaped, so attribute values written through this need double
      // quotes around them.
      case u'"':
        if (attributeValue) {
          out += u"&quot;";
        } else {
          out.push_back(c);
        }
        break;
      default:
        out.push_back(c);
    }
  }
}

}  // namespace quillet::html
