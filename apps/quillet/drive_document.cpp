/*
 * Carries out drive commands inside the editing component. Text searches, element lookups and key
 * moves are resolved against the live DOM under the body, and each ends in a selection change or
 * an editing call on the component. BodyText flattens the visible text nodes into one string plus
 * a piece table, so a search works on the concatenation and TextMap::At turns the found offsets
 * back into node boundaries. WalkBelow is the shared non-recursive document-order traversal, and
 * BlockOf maps a boundary to its enclosing block for Home, End, Up and Down. Failures reach the
 * script as CommandFailed.
 */
#include "apps/quillet/drive_document.h"

#include <optional>
#include <vector>

#include "apps/quillet/drive_script.h"
#include "platform/editing/position.h"
#include "platform/text/text.h"

namespace quillet::app::drive {
namespace {

using editing::Boundary;
using engine::Element;
using engine::ElementPtr;
using engine::NodePtr;

// The text nodes a person sees, in document order, with where each begins in their
// concatenation.
struct TextMap {
  // One text node and the span [start, start + length) it covers in text.
  struct Piece {
    NodePtr node;
    std::size_t start = 0;
    std::size_t length = 0;
  };
  std::vector<Piece> pieces;
  std::u16string text;

  // The boundary at position at of the concatenation; an end position stays in the piece
  // it ends (atEnd), a start position goes to the piece it begins.
  Boundary At(std::size_t at, bool atEnd) const {
    for (const Piece& piece : pieces) {
      const std::size_t end = piece.start + piece.length;
      if (atEnd ? (at > piece.start && at <= end) : (at >= piece.start && at < end)) {
        return {piece.node, at - piece.start};
      }
    }
    return {pieces.back().node, pieces.back().length};
  }
};

// Visits the nodes below root in document order, without recursion (documents may nest
// deeply). visit answers whether to go into an element's children.
template <class Visit>
void WalkBelow(const Element& root, Visit&& visit) {
  // Each entry holds an element and the index of its next child to visit, taking the place of the
  // call stack of a recursive walk.
  std::vector<std::pair<const Element*, std::size_t>> stack{{&root, 0}};
  while (!stack.empty()) {
    auto& [parent, next] = stack.back();
    if (next >= parent->childNodes().size()) {
      stack.pop_back();
      continue;
    }
    // next is advanced through the reference before emplace_back, which can reallocate the stack
    // and leave parent and next dangling.
    const NodePtr& child = parent->childNodes()[next++];
    if (visit(child) && child->isElement()) stack.emplace_back(child->asElement(), 0);
  }
}

// Raw text nodes and empty ones are left out and hidden nodes are not entered, so the map holds
// only what a person sees; with no body the map is empty.
TextMap BodyText(const editing::EditingComponent& component) {
  TextMap map;
  const auto& body = component.DOM().body();
  if (!body) return map;
  WalkBelow(*body, [&map](const NodePtr& node) {
    if (const auto* text = node->asText()) {
      if (!text->raw() && !text->data().empty()) {
        map.pieces.push_back({node, map.text.size(), text->data().size()});
        map.text += text->data();
      }
      // Text nodes have no children to enter.
      return false;
    }
    return !editing::IsHiddenNode(*node);
  });
  return map;
}

// Start and end of the nth occurrence of what.
std::pair<Boundary, Boundary> Occurrence(const editing::EditingComponent& component,
                                         std::u16string_view what, std::size_t nth) {
  if (what.empty()) throw CommandFailed("nothing to look for");
  const TextMap map = BodyText(component);
  std::size_t at = std::u16string::npos;
  std::size_t found = 0;
  // Searching again from one past the previous hit counts overlapping matches: "aa" in "aaa" is
  // found at 0 and at 1.
  for (std::size_t from = 0; found < nth; from = at + 1) {
    at = map.text.find(what, from);
    if (at == std::u16string::npos) break;
    ++found;
  }
  if (found < nth) {
    throw CommandFailed(Quote(what) + (found == 0 ? std::string(" is not in the text")
                                                  : " occurs " + std::to_string(found) +
                                                        " times, not " + std::to_string(nth)));
  }
  // The end offset is taken as an end, so it stays in the node holding the last matched character.
  return {map.At(at, false), map.At(at + what.size(), true)};
}

// The block that holds a boundary (the body when none).
const Element* BlockOf(const Boundary& b, const Element& body) {
  // Climbs from the boundary's container and stops at the first block element, or at body so the
  // search never leaves the document.
  for (ElementPtr e = editing::ContainerElement(b); e; e = e->parentElement()) {
    if (e.get() == &body || editing::IsBlockElement(*e)) return e.get();
  }
  return &body;
}

}  // namespace

void DocumentDriver::SelectText(std::u16string_view text, std::size_t nth) {
  const auto [start, end] = Occurrence(Component(), text, nth);
  Component().SelectRange(start, end);
}

void DocumentDriver::CaretAfter(std::u16string_view text) {
  const auto [start, end] = Occurrence(Component(), text, 1);
  Component().SelectRange(end, end);
}

void DocumentDriver::SelectElement(std::u16string_view tag, std::size_t nth) {
  const auto& body = Component().DOM().body();
  if (!body) throw CommandFailed("there is no document");
  std::size_t found = 0;
  ElementPtr selected;
  WalkBelow(*body, [&](const NodePtr& node) {
    const Element* element = node->asElement();
    // Once a match is set, returning false stops any further descent, though the walk still pops
    // through the remaining siblings.
    if (element == nullptr || selected) return false;
    // Tags compare case-insensitively, and elements count in document order with parents before
    // their descendants, so "p" 2 is the second P opened.
    if (text::EqualsIgnoreCase(element->TagName(), tag) && ++found == nth) {
      selected = std::static_pointer_cast<Element>(node);
    }
    return true;
  });
  if (selected) {
    // Tables and object elements other than BR are selected as a whole control; every other
    // element has its text selected.
    if (selected->tagId() == engine::TagId::TABLE ||
        (editing::IsObjectElement(*selected) && selected->tagId() != engine::TagId::BR)) {
      Component().SelectControl(std::move(selected));
    } else {
      Component().SelectElementText(*selected);
    }
    return;
  }
  throw CommandFailed("the document has " + std::to_string(found) + " " + text::ToUtf8(tag) +
                      " elements, not " + std::to_string(nth));
}

void DocumentDriver::Type(std::u16string_view text) {
  Component().TypeText(text);
}

void DocumentDriver::Key(std::u16string_view name) {
  auto& component = Component();
  // Key names match case-insensitively, so "enter" and "ENTER" both work.
  const auto is = [&](std::u16string_view key) { return text::EqualsIgnoreCase(name, key); };
  if (is(u"Enter")) return component.PressEnter();
  if (is(u"Backspace")) return component.PressBackspace();
  if (is(u"Delete")) return component.PressDelete();
  if (is(u"Ctrl+Backspace")) return component.DeleteWordBackward();
  if (is(u"Ctrl+Delete")) return component.DeleteWordForward();
  // Tab and Shift+Tab go from cell to cell (outside a table the caret stays where it is).
  if (is(u"Tab") || is(u"Shift+Tab")) {
    component.PressTab(is(u"Shift+Tab"));
    return;
  }

  editing::TextRange range = component.SelectionRange();
  const Element& body = *component.DOM().body();
  if (is(u"Left") || is(u"Right")) {
    const bool left = is(u"Left");
    // A collapsed caret moves one character; a selection only collapses, to its start for Left or
    // its end for Right, as in a text field.
    if (range.collapsed()) {
      range.Move(editing::MoveUnit::Character, left ? -1 : 1);
    } else {
      range.Collapse(left);
    }
    return component.SelectRange(range.start(), range.end());
  }
  if (is(u"Home") || is(u"End")) {
    const Element* block = BlockOf(is(u"Home") ? range.start() : range.end(), body);
    // When the block's text cannot be taken, the range is left as it was and reselected unchanged.
    if (range.MoveToElementText(*block)) range.Collapse(is(u"Home"));
    return component.SelectRange(range.start(), range.end());
  }
  if (is(u"Up") || is(u"Down")) {
    // Up and Down go to the start of the previous or next paragraph.
    const TextMap map = BodyText(component);
    if (map.pieces.empty()) return;
    const Boundary caret = is(u"Up") ? range.start() : range.end();
    const Element* here = BlockOf(caret, body);
    std::size_t current = 0;
    for (std::size_t i = 0; i < map.pieces.size(); ++i) {
      // current ends as the last piece starting at or before the caret, which is the piece the
      // caret is in.
      if (editing::CompareBoundaries({map.pieces[i].node, 0}, caret) <= 0) current = i;
    }
    std::optional<Boundary> target;
    if (is(u"Up")) {
      const Element* previous = nullptr;
      // Walking back, pieces of the caret's own block are skipped. Then target keeps moving to
      // earlier pieces while they share the first different block, and the walk stops when another
      // block starts, leaving target at that block's first piece. Example: p0 and p1 in block A
      // with the caret in p2 of block B gives current 2; p2 is skipped, then target becomes p1 and
      // finally p0.
      for (std::size_t i = current + 1; i-- > 0;) {
        const Element* block = BlockOf({map.pieces[i].node, 0}, body);
        if (block == here && previous == nullptr) continue;
        if (previous != nullptr && block != previous) break;
        previous = block;
        target = Boundary{map.pieces[i].node, 0};
      }
    } else {
      // The first piece in a block other than the caret's is the start of the next paragraph; when
      // there is none, the caret stays where it is.
      for (std::size_t i = current; i < map.pieces.size(); ++i) {
        const Boundary start{map.pieces[i].node, 0};
        if (BlockOf(start, body) != here) {
          target = start;
          break;
        }
      }
    }
    if (target) component.SelectRange(*target, *target);
    return;
  }
  throw CommandFailed(
      "key takes Enter, Backspace, Delete, Ctrl+Backspace, Ctrl+Delete, Tab, Shift+Tab, "
      "Left, Right, Up, Down, Home or End, not \"" +
      text::ToUtf8(name) + "\"");
}

}  // namespace quillet::app::drive
