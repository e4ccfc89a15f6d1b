// Clean-up passes that walk the element tree of the editing surface's document, and the
// XHTML writer. Each reads elements' HTML, rewrites it as text and writes it back.
//
// Every pass calls progress once per element it visits, so a long task can keep its
// progress dialog alive. Nesting deeper than kMaxPassDepth is left as it is.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "html/attribute_collection.h"
#include "platform/engine/node.h"

namespace quillet::html {

using PassProgress = std::function<void()>;

inline constexpr std::size_t kMaxPassDepth = 1000;

// Word numbers nine list levels; a deeper level (or deeper nesting of real lists around
// Word's items) nests no further, so no list input nests the tree deeper than this.
inline constexpr long kMaxListLevel = 9;

// Pushes inline formatting (B, FONT, I, ...) that encloses block content or end tags down
// into the runs of text inside, until nothing changes.
void PushInlineFormatting(engine::Element& body, const PassProgress& progress = {});

// Turns SPANs styled with a font size, family or colour into FONT elements; other
// non-empty SPANs are replaced by their content.
void SpansToFont(engine::Element& element, const PassProgress& progress = {});
struct FontTags {
  std::u16string open;
  std::u16string close;
};
// The FONT tags that stand for the style of a SPAN's opening tag (empty when none).
FontTags SpanStyleToFontTags(std::u16string_view spanOuterHtml);
// A size in points as an HTML font size 1-7.
int PointsToFontSize(int points);

// Removes FONT attributes that repeat what an enclosing FONT already sets, and FONTs left
// with nothing to say. Start with an empty context and merging off.
void ReduceFontAttributes(engine::Element& element, const CAttributeCollection& inherited,
                          bool merging, const PassProgress& progress = {});

// Writes the missing end tags of non-void elements and removes stray end tags; start on
// the body with depth 0.
void CloseOpenElements(engine::Element& element, std::size_t depth,
                       const PassProgress& progress = {});
// Position in o of the content i, for an opening tag ending at oe; may empty i.
std::size_t FindContentStart(std::size_t oe, std::u16string_view o, std::u16string& i);

// Appends the element's content to out as XHTML.
void WriteXhtml(const engine::Element& element, std::u16string& out);
void AppendXhtmlText(std::u16string& out, std::u16string_view text);
bool FixEmptyParagraph(std::u16string& o, std::u16string& i);
bool IsScriptOrStyle(std::u16string_view tagName);
void WrapCData(std::u16string& text);

}  // namespace quillet::html
