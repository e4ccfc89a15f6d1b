// Plain text as the HTML it is pasted as: blocks separated by blank lines become
// paragraphs, single line breaks become BR. The text is escaped, never read as markup.
#pragma once

#include <string>
#include <string_view>

namespace quillet::html {

// CR LF, LF and CR all end a line; a line of nothing but blanks is blank, and blank lines
// around the text are dropped. Text of one block stays inline (it joins the paragraph it is
// pasted into); more blocks are written as P elements. A run of spaces keeps its width
// (every space after the first, and one that starts a line, is non-breaking).
std::u16string PlainTextAsHtml(std::u16string_view text);

}  // namespace quillet::html
