// Writing the model back as HTML, the way the editing component wrote it:
// - tag names in upper case (prefixed names as written), attributes in their order with
//   their names as written or set; a value is unquoted when non-empty and made only of
//   ASCII letters, digits, "-", ".", "_" and "#", else in double quotes with '"' as
//   "&quot;", "<" and ">" as "&lt;" and "&gt;", and LF, CR, tab as "&#10;", "&#13;",
//   "&#9;"; a valueless attribute is its bare name;
// - "&" as "&amp;" in values and text, "<" and ">" in text as "&lt;" and "&gt;", U+00A0
//   as "&nbsp;"; raw text (SCRIPT, STYLE, ...) and "!" nodes verbatim;
// - CR LF before the start tag of every block-level element (and of every element in
//   HEAD), except inside PRE, LISTING and raw text; no other white space is added;
// - no end tag for void elements or for elements whose end tag was missing (except raw
//   text elements, which always get theirs).
// innerText reads the text with CR LF for BR and between blocks.
// All of it walks the tree iteratively.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "platform/engine/node.h"

namespace quillet::engine {

// Appends the element's innerHTML to out. With a spare divisor d, out gets room for 1/d of
// the length written beyond it, so that a pass adding a little as it edits the text can do
// so where it stands instead of in a copy.
void AppendInnerHtml(const Element& element, std::u16string& out, std::size_t spareDivisor = 0);
// The length of the element's innerHTML, measured without writing it.
std::size_t InnerHtmlSize(const Element& element);
// Hands the element's innerHTML to write in pieces, in order, never holding it whole.
void WriteInnerHtml(const Element& element, const std::function<void(std::u16string_view)>& write);
void AppendOuterHtml(const Node& node, std::u16string& out);
void AppendInnerText(const Node& node, std::u16string& out);

// One attribute as written in a start tag, without the leading space.
void AppendAttribute(const Attribute& attribute, std::u16string& out);
// Whether the element is written with its own end tag.
bool WritesEndTag(const Element& e);
// Escaped text content.
void AppendEscapedText(std::u16string_view text, std::u16string& out);

}  // namespace quillet::engine
