// The lenient HTML parser: one forward pass, in the manner of the browsers of the late
// 1990s rather than HTML5 tree construction.
//
// - Unknown and prefixed tags become elements; "<!...>" and "<?...>" constructs become
//   "!" nodes kept verbatim; an end tag that closes nothing becomes a stray end tag
//   element ("/" + name).
// - An end tag closes the innermost open element of its name; elements it closes on the
//   way, and elements closed by implied ends (P by a block start, LI by LI, DT/DD, TR,
//   TD/TH, table sections, OPTION) or by the end of input, remember that their end tag
//   was missing.
// - Void elements take no content; SCRIPT, STYLE, TEXTAREA, XMP, COMMENT, TITLE and
//   PLAINTEXT keep their content verbatim up to their end tag (or the end of the input).
// - A "<!--" without a later "-->" is text.
// - Outside PRE, LISTING and raw text, each run of blanks, tabs, CR and LF becomes one
//   space, and white space at the start or end of a block's content or next to a block
//   element is dropped.
// - Character references decode into text and attribute values; CR and LF in attribute
//   values become spaces; the first of duplicate attributes wins.
//
// Cost is linear in the input; nothing recurses with the depth of the tree.
#pragma once

#include <string_view>
#include <vector>

#include "platform/engine/node.h"

namespace quillet::engine {

// Parses html as content of base, appended after its current children. HTML, HEAD and
// BODY tags are ignored; head elements stay where they are written. The base and its
// ancestors count as open elements that the content cannot close: an end tag naming one
// of them is dropped, and an implied end that would close one (a block start inside a P,
// an LI inside an LI) is not applied. False when there was such an implied end: a reload
// of the document would then read the content differently.
bool ParseFragmentInto(Element& base, std::u16string_view html);
// The same for a base that stands in for an element whose ancestors are `ancestors`
// (innermost first, through parentRaw), as when outerHTML is set.
bool ParseFragmentInto(Element& base, std::u16string_view html, const Element* ancestors);
// Appends to base only the elements that ParseFragmentInto would make its children, and
// nothing inside them: enough to tell whether that content may stand in base, at a
// fraction of the memory of the whole tree.
bool ParseFragmentShapeInto(Element& base, std::u16string_view html, const Element* ancestors);

struct ParsedDocument {
  std::vector<NodePtr> prelude;  // "!" nodes before the first tag (DOCTYPE, comments)
  ElementPtr html;               // HTML with exactly HEAD and BODY as its children
  ElementPtr head;
  ElementPtr body;
};

// Parses a whole document: HEAD collects TITLE, META, LINK, BASE, STYLE, SCRIPT and
// markup that come before the body content; everything else, including content after
// the body's end tag, goes into BODY. The attributes of HTML, HEAD and BODY tags are
// kept (the first of each name wins).
ParsedDocument ParseDocument(std::u16string_view html);

}  // namespace quillet::engine
