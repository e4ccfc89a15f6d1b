// Positions in a document and the visible text between them.
//
// A Boundary is a point in the tree: inside a text node (offset = character index) or
// inside an element (offset = child index). The visible text is a stream of units:
// characters of text nodes, objects (pictures, controls, line breaks) that count as one
// character each, and one break between consecutive blocks of inline content (a "run").
// Content that is not shown (script, style, comments, HEAD) is no part of the stream.
//
// A caret position is canonical when it sits right after the previous unit of its run,
// or before the first unit of a run; every range end point this module hands out is.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/node.h"

namespace quillet::editing {

using engine::Element;
using engine::ElementPtr;
using engine::Node;
using engine::NodePtr;
using engine::Text;

struct Boundary {
  NodePtr node;
  std::size_t offset = 0;

  friend bool operator==(const Boundary& a, const Boundary& b) {
    return a.node == b.node && a.offset == b.offset;
  }
};

// Elements that end a run of inline text.
bool IsBlockElement(const Element& e);
// Elements shown as one object (a character of their own) whose content is not walked.
bool IsObjectElement(const Element& e);
// Elements and nodes whose content is not shown at all.
bool IsHiddenNode(const Node& n);
bool IsTablePart(const Element& e);

// Number of offsets of a container: text length or child count.
std::size_t NodeLength(const Node& n);
// True when node is root or lies below it.
bool IsInclusiveAncestor(const Node& root, const Node& node);
// Document order of two boundaries: -1, 0 or 1.
int CompareBoundaries(const Boundary& a, const Boundary& b);
// Boundaries before and after a node in its parent.
Boundary BoundaryBefore(const Node& n);
Boundary BoundaryAfter(const Node& n);
// A boundary inside a void element (IMG, BR, HR, INPUT, ...), a "!" node or a stray end
// tag moved to just after it: content never goes inside them.
Boundary OutsideVoid(const Boundary& b);
// The deepest element that holds both nodes.
ElementPtr CommonAncestor(const Node& a, const Node& b);
// The element that holds a boundary (the node itself when it is an element).
ElementPtr ContainerElement(const Boundary& b);
// The nearest block ancestor (inclusive) of a node, or null.
ElementPtr BlockOf(const Node& n);

// One unit of the visible text. Units are read while nothing changes the tree, so
// they point at their node without owning it.
struct Unit {
  enum class Kind { Char, Object, Break } kind = Kind::Char;
  char16_t ch = 0;             // Char: the character; Object: U+FFFC or '\n' for BR
  const Node* node = nullptr;  // Char: the text node; Object: the element
  std::size_t index = 0;       // Char: index in the text node
};

// The unit just before or after b inside its run; nullopt at the run's edge.
std::optional<Unit> UnitBefore(const Boundary& b, const Element& root);
std::optional<Unit> UnitAfter(const Boundary& b, const Element& root);
// The boundaries just before and after a unit.
Boundary BoundaryBefore(const Unit& u);
Boundary BoundaryAfter(const Unit& u);

// The caret position next to b, pulled into the nearest run (see above); a point inside
// a void element counts as right after it.
Boundary Canonicalize(const Boundary& b, const Element& root);
// One caret step forward/backward from b inside root; nullopt at the end/start.
std::optional<Boundary> StepForward(const Boundary& b, const Element& root);
std::optional<Boundary> StepBackward(const Boundary& b, const Element& root);

// The run of inline content around a canonical position: its text (objects as U+FFFC,
// BR as '\n') and where each offset lies; valid until the tree changes.
struct Run {
  std::u16string text;
  std::vector<Unit> units;                   // one per character of text
  std::size_t offset = 0;                    // where the position was found
  Boundary PositionAt(std::size_t k) const;  // canonical boundary at offset k
  bool empty() const { return units.empty(); }
};
Run RunAt(const Boundary& canonical, const Element& root);

// Word steps (ICU word boundaries; a word owns the blanks after it; block edges end
// words); nullopt when there is no word to step over.
std::optional<Boundary> WordForward(const Boundary& b, const Element& root);
std::optional<Boundary> WordBackward(const Boundary& b, const Element& root);
// The end of the word after b inside its run (blanks before it skipped); nullopt at the
// run's end.
std::optional<Boundary> WordEndForward(const Boundary& b, const Element& root);

// Visible text between two boundaries: breaks and BR as CR LF, U+00A0 as a space.
std::u16string TextBetween(const Boundary& start, const Boundary& end, const Element& root);

// The visible stream of scope (or between two boundaries), one character per unit (a
// break as '\n').
std::u16string StreamText(const Element& scope);
std::u16string StreamTextBetween(const Boundary& from, const Boundary& to, const Element& root);

// Offsets of the visible stream counted from the start of scope (or from a boundary
// inside root), and back.
std::size_t StreamOffset(const Boundary& b, const Element& scope);
Boundary BoundaryAtOffset(std::size_t offset, const Element& scope);
std::size_t StreamOffsetFrom(const Boundary& from, const Boundary& b, const Element& root);
Boundary BoundaryAtOffsetFrom(const Boundary& from, std::size_t offset, const Element& root);

}  // namespace quillet::editing
