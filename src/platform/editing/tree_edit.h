// Tree surgery the editing commands share: cloning, splitting at a boundary, deleting
// and copying what lies between two boundaries, inserting text and parsed HTML.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/editing/position.h"

namespace quillet::editing {

// Blocks that hold a paragraph of text: P, headings, PRE, ADDRESS, LI, DIV, DT and DD.
bool IsParagraphBlock(const engine::Element& e);

// A block, or an inline element with a block inside (a B around paragraphs).
bool HoldsBlock(const engine::Element& e);

// A copy of a node (with its subtree when deep).
NodePtr CloneNode(const Node& node, bool deep);
ElementPtr CloneElementShallow(const Element& e);

struct SplitResult {
  std::size_t index = 0;  // the point as a child index of the ancestor
  NodePtr createdTop;     // the right-hand copy made at the ancestor's level, if any
};
// Splits text and elements from b up to (not including) ancestor so that the point
// becomes a child boundary of ancestor.
SplitResult SplitUpTo(const Boundary& b, Element& ancestor);

// The content between start and end as a fragment (inside a DIV holder), partly covered
// elements copied without what lies outside.
ElementPtr CloneContents(const Boundary& start, const Boundary& end);
// Removes the content between start and end; blocks cut in two are joined. Tables are
// never cut: a partly covered table keeps its content. Returns the caret position.
Boundary DeleteContents(const Boundary& start, const Boundary& end, const Element& root);

// Inserts text at b (into a neighbouring text node when there is one); returns the
// position after it.
Boundary InsertText(const Boundary& b, std::u16string_view text);
// Inserts parsed nodes at b. Block content inside a paragraph splits the paragraph.
// Returns the position after the last inserted node.
Boundary InsertNodes(const Boundary& b, std::vector<NodePtr> nodes);
// Parses an HTML fragment into a holder element.
ElementPtr ParseFragment(std::u16string_view html);
bool HasBlockContent(const Element& holder);
// Rows, sections and cells among the holder's children go into a table of their own
// (cells into a row), and the holder's tables fill their grid, so that a pasted piece of
// a table is a table where it lands.
void GatherTableParts(Element& holder);

// Spaces a reload would drop (ending a block's content or the text before a block,
// starting a line, following a space) become non-breaking ones, as a typed space at the
// end of a line does.
void KeepSpacesAtBlockEnds(Element& root);

// The stray end tags below root that stand inside an element of their name: a reload
// would read each as that element's end, so an edit that put one there drops it.
std::vector<ElementPtr> StrayEndTagsThatClose(const Element& root);

// Removes empty text nodes among an element's children.
void DropEmptyText(Element& e);
// Moves every child of e into its parent in its place and removes e.
void UnwrapElement(Element& e);
// Puts a new element of that tag around the nodes [first, last] of one parent.
ElementPtr WrapNodes(Element& parent, std::size_t first, std::size_t last, ElementPtr wrapper);

}  // namespace quillet::editing
