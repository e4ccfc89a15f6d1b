// Finding the markup of an HTML text the way the engine's parser reads it: a comment, a
// quoted attribute value and the content of a raw-text element (SCRIPT, STYLE, XMP, ...)
// hold no tags, so a "<" inside them is never taken for one. Text passes that look for
// tags walk with these instead of searching for "<NAME".
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillet::html {

struct StartTagSpan {
  std::size_t begin = 0;  // the "<"
  std::size_t end = 0;    // the ">"
  std::size_t nameLength = 0;
};

// The start tags of html in order, each called name (ignoring case) when name is given. A
// tag without its ">", or a raw-text element without its end tag, ends the walk: the rest
// is text.
std::vector<StartTagSpan> StartTags(std::u16string_view html, std::u16string_view name = {});

// Where the value of the first attribute called name (ignoring case) of the start tag
// stands, as written: quotes included. Absent when the tag has no such attribute or the
// attribute has no value.
struct ValueSpan {
  std::size_t begin = 0;
  std::size_t end = 0;  // one past the value
};
std::optional<ValueSpan> FindTagAttribute(std::u16string_view html, const StartTagSpan& tag,
                                          std::u16string_view name);
// Where every attribute value of every start tag stands, in order.
std::vector<ValueSpan> AttributeValues(std::u16string_view html);
// The value without its quotes.
std::u16string_view UnquotedValue(std::u16string_view written);

// The raw-text element whose start tag begins at html[at] ("<"), if any.
std::optional<std::u16string_view> RawTextTagAt(std::u16string_view html, std::size_t at);
// The "<" of the end tag "</name" that closes raw text read from start, or kNotFound.
std::size_t RawTextClose(std::u16string_view html, std::u16string_view name, std::size_t start);

}  // namespace quillet::html
