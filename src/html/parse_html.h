// Finding tags, end tags and attributes in HTML text, and reading or writing attribute
// values in place, without building a tree.
//
// Lenient by design: it works on whatever markup it is given, tolerates missing quotes and
// missing end tags, and never fails; a search that finds nothing gives text::kNotFound or
// an empty text. Positions are 0-based. Tag and attribute names match ignoring case;
// markup delimiters match exactly. Attribute values are returned as written (no entity is
// decoded).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "html/char_classes.h"
#include "platform/text/text.h"

namespace quillet::html {

using text::kNotFound;

// Position of the "<" of the next opening tag called name at or after start. The name
// must be followed by ">", " ", "/", CR or the end of the text, so a search for B skips
// "<BR>" and "<BODY" (and, as a quirk, a "<B" followed by a tab or LF).
std::size_t FindTag(std::size_t start, std::u16string_view s, std::u16string_view name);

// Position of the "</name>" that closes the element opened before start, counting nested
// elements of the same name; kNotFound when it is missing. The search begins one
// character after start. An end tag with a space before its ">" is not recognised.
std::size_t FindMatchingEndTag(std::size_t start, std::u16string_view s, std::u16string_view name);

// Position of the ">" that ends the comment ("<!--" .. "-->"), conditional section
// ("<![" .. "]>") or tag starting at the "<" at pos; kNotFound otherwise. A ">" inside a
// quoted attribute value ends a tag early.
std::size_t FindMarkupEnd(std::size_t pos, std::u16string_view s);

enum class TagEndKind { None = 0, Close = 1, EmptyElement = 2 };
struct TagEnd {
  std::size_t position = kNotFound;  // the ">", or the "/" of "/>"
  TagEndKind kind = TagEndKind::None;
};
// Where the tag that contains start ends: the first ">" at or after start, or the "/"
// just before it.
TagEnd FindTagEnd(std::size_t start, std::u16string_view s);

// One attribute of a start tag as StartTagReader reads it.
struct TagAttribute {
  std::size_t name = 0;  // where its name begins
  std::size_t nameLength = 0;
  std::size_t end = 0;  // one past its value, or past its name when it has none
};

// Reads start tags the way the engine's parser does, for a pass that walks forward through
// one text: a quote opens a value only after "=" (blanks between allowed), so a ">" inside
// a quoted value does not end the tag; a value whose closing quote is missing runs to the
// first ">" after its quote. The reader remembers where the next quotes lie, so a walk over
// every tag of a text reads it a bounded number of times.
class StartTagReader {
 public:
  explicit StartTagReader(std::u16string_view s) : s_(s) {}

  // The ">" that ends the start tag whose "<" is at pos (a "<" followed by a letter), or
  // kNotFound when the tag does not end. Each attribute read goes to onAttribute.
  template <class OnAttribute>
  std::size_t Read(std::size_t pos, OnAttribute&& onAttribute);
  std::size_t End(std::size_t pos) {
    return Read(pos, [](const TagAttribute&) {});
  }

 private:
  // The next q at or after from, or kNotFound.
  std::size_t NextQuote(char16_t q, std::size_t from);
  // Reads the attribute beginning at i; returns where reading goes on, or the tag's ">"
  // (with done set) when a value without its closing quote ends the tag.
  std::size_t ReadAttribute(std::size_t i, TagAttribute& attribute, bool& done);

  std::u16string_view s_;
  struct Seen {
    std::size_t from = kNotFound;  // the search began here ...
    std::size_t at = kNotFound;    // ... and found the quote here (kNotFound: none after)
  };
  Seen quotes_[2];
};

// Where reading goes on after the "<!--" at html[at]: past the "-->" that ends the comment,
// or just past the "<!--" when no "-->" follows (it is then text). lastCommentEnd is
// html.rfind("-->"), found once by the caller so a walk over many comments stays linear.
std::size_t AfterComment(std::u16string_view html, std::size_t at, std::size_t lastCommentEnd);

// Blanks between the parts of a tag, as the engine's parser reads them.
constexpr bool IsTagBlank(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

template <class OnAttribute>
std::size_t StartTagReader::Read(std::size_t pos, OnAttribute&& onAttribute) {
  const std::size_t n = s_.size();
  std::size_t i = pos + 1;
  while (i < n && !IsTagBlank(s_[i]) && s_[i] != u'/' && s_[i] != u'>')
    ++i;
  while (i < n) {
    const char16_t c = s_[i];
    if (c == u'>') return i;
    if (IsTagBlank(c) || c == u'/' || c == u'=') {
      ++i;
      continue;
    }
    TagAttribute attribute;
    bool done = false;
    i = ReadAttribute(i, attribute, done);
    onAttribute(attribute);
    if (done) return i;
  }
  return kNotFound;
}

struct AttributeValue {
  std::size_t start = 0;   // for a quoted value, the opening quote
  std::size_t length = 0;  // for a quoted value, including both quotes
  bool quoted = false;
};

// Finds "name=" at or after start within the current tag. The name must be preceded by a
// space (or begin the text): a name after a tab or line break only is not found, nor is a
// name followed by a space before "=". A match after the current tag's end is not found.
std::optional<AttributeValue> FindAttribute(std::size_t start, std::u16string_view s,
                                            std::u16string_view name);

// The attribute value that begins at pos, after skipping whitespace (never past the end
// of s). A quoted value runs through its closing quote; an unquoted one, or one whose
// closing quote is missing, stops before the first space, the ">" or the "/" of "/>",
// or at the end of the text.
AttributeValue ParseAttributeValue(std::size_t pos, std::u16string_view s);

// The value of attribute name of the tag at or after start, without quotes; "" when the
// attribute is not found.
std::u16string GetAttribute(std::u16string_view s, std::u16string_view name, std::size_t start = 0);

// A change to make to a text: count characters at position replaced by text.
struct TextEdit {
  std::size_t position = 0;
  std::size_t count = 0;
  std::u16string text;
};
// The change SetAttribute makes, without making it.
TextEdit SetAttributeEdit(std::u16string_view s, std::u16string_view name,
                          std::u16string_view value, std::size_t start = 0);

// Sets attribute name of the tag at or after start to value (quoted by QuoteValue). An
// existing value is replaced as given; a new attribute is written with FormatAttr before
// the tag's ">" or "/>" (or at the end of the text when the tag has no end).
void SetAttribute(std::u16string& s, std::u16string_view name, std::u16string_view value,
                  std::size_t start = 0);

// " " + lower-cased name + "=" + the quoted value, with every "&" escaped as "&amp;"
// except where it already begins an "&amp;".
std::u16string FormatAttr(std::u16string_view name, std::u16string_view value);

// The value in quotes. A value already enclosed in a matching pair of quotes that does
// not occur inside it stays as it is. A value holding both quote kinds has its double
// quotes turned into single ones and is put in double quotes; one holding double quotes
// only is put in single quotes; any other in double quotes.
std::u16string QuoteValue(std::u16string_view value);

// The value of property name in a style text ("color: red; width: 5px"), spaces trimmed;
// "" when absent. The name must begin the text or follow one of = " ' space ; so that
// color is not found inside background-color.
std::u16string GetStyleProperty(std::u16string_view style, std::u16string_view name,
                                std::size_t start = 0);

struct AnchorTag {
  std::u16string href;  // backslashes turned into slashes
  std::u16string target;
};
// The link of an "<A " tag; both empty for any other text.
AnchorTag ParseAnchorTag(std::u16string_view tag);

struct ImageTag {
  std::u16string src;  // backslashes turned into slashes
  std::u16string alt, align, width, height, border, hspace, vspace;
};
// The attributes of an "<IMG " tag; all empty for any other text.
ImageTag ParseImageTag(std::u16string_view tag);

}  // namespace quillet::html
