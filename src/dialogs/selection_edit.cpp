#include "dialogs/selection_edit.h"

#include <variant>
#include <vector>

#include "html/protect_content.h"
#include "platform/editing/tree_edit.h"

namespace quillet::dialogs {
namespace {

using editing::Boundary;
using editing::CompareBoundaries;
using engine::Element;
using engine::ElementPtr;
using engine::Node;
using engine::NodePtr;
using engine::TagId;

void PlaceCaret(editing::EditingComponent& component, const Boundary& at) {
  component.SelectRange(at, at);
}

// Splits the text node a boundary lies in, so that the boundary falls between nodes; a
// later boundary among the same children keeps its place.
Boundary SplitTextAt(const Boundary& b, Boundary& later) {
  engine::Text* text = b.node->asText();
  if (text == nullptr || b.node->detached()) return b;
  const ElementPtr parent = b.node->parentElement();
  const std::size_t index = b.node->indexInParent();
  if (b.offset == 0) return {parent, index};
  if (b.offset >= text->data().size()) return {parent, index + 1};
  parent->insertChildAt(index + 1, engine::CreateText(text->data().substr(b.offset)));
  text->mutableData().erase(b.offset);
  if (later.node == parent && later.offset > index) ++later.offset;
  return {parent, index + 1};
}

bool IsWhitespace(std::u16string_view s) {
  return s.find_first_not_of(u" \t\r\n") == std::u16string_view::npos;
}

bool InAnchor(const Node& n) {
  for (const Element* p = n.parentRaw(); p != nullptr; p = p->parentRaw()) {
    if (p->tagId() == TagId::A) return true;
  }
  return false;
}

bool HoldsAnchor(const Element& e) {
  for (const NodePtr& c : e.childNodes()) {
    if (const Element* ce = c->asElement(); ce && (ce->tagId() == TagId::A || HoldsAnchor(*ce))) {
      return true;
    }
  }
  return false;
}

bool Within(const Node& n, const Boundary& start, const Boundary& end) {
  return CompareBoundaries(editing::BoundaryBefore(n), start) >= 0 &&
         CompareBoundaries(editing::BoundaryAfter(n), end) <= 0;
}

// The text and objects between start and end that can go into a link, in document order:
// not inside a link already, not hidden, and no blanks between blocks.
void CollectLeaves(const Element& e, const Boundary& start, const Boundary& end,
                   std::vector<NodePtr>& leaves) {
  for (const NodePtr& c : e.childNodes()) {
    if (editing::IsHiddenNode(*c)) continue;
    if (const engine::Text* t = c->asText()) {
      const bool inline_context = !editing::IsBlockElement(e) || editing::IsParagraphBlock(e);
      if (t->data().empty() || (!inline_context && IsWhitespace(t->data()))) continue;
      if (Within(*c, start, end) && !InAnchor(*c)) leaves.push_back(c);
      continue;
    }
    const Element* element = c->asElement();
    if (element == nullptr) continue;
    const Element& ce = *element;
    if (ce.isVoid() || editing::IsObjectElement(ce)) {
      if (!editing::IsBlockElement(ce) && Within(*c, start, end) && !InAnchor(*c))
        leaves.push_back(c);
    } else {
      CollectLeaves(ce, start, end, leaves);
    }
  }
}

// The highest inline element around a leaf that lies wholly in the selection and holds no
// link, or the leaf itself.
NodePtr WholeInlineAround(NodePtr node, const Boundary& start, const Boundary& end) {
  for (;;) {
    const ElementPtr parent = node->parentElement();
    if (!parent || editing::IsBlockElement(*parent) || parent->tagId() == TagId::A ||
        !Within(*parent, start, end) || HoldsAnchor(*parent)) {
      return node;
    }
    node = parent;
  }
}

// A caret at the very end of a link's content moves to just after the link, so that what
// is typed next is no part of it.
Boundary AfterLink(Boundary b) {
  if (b.offset < editing::NodeLength(*b.node)) return b;
  for (const Node* n = b.node.get(); n->parentRaw() != nullptr; n = n->parentRaw()) {
    if (const Element* e = n->asElement(); e && e->tagId() == TagId::A) {
      return editing::BoundaryAfter(*e);
    }
    if (n->nextSibling() != nullptr || editing::IsBlockElement(*n->parentRaw())) break;
  }
  return b;
}

}  // namespace

void InsertHtmlAtSelection(editing::EditingComponent& component, std::u16string_view html,
                           bool replace) {
  std::u16string h(html);
  html::ProtectSpecialContent(h);
  auto range = component.DOM().selection().createRange();
  if (auto* text = std::get_if<editing::TextRange>(&range)) {
    if (!replace) text->Collapse(true);
    text->pasteHTML(h);
    PlaceCaret(component, AfterLink(text->end()));
    return;
  }
  auto* control = std::get_if<editing::ControlRange>(&range);
  if (control == nullptr) return;
  const ElementPtr element = control->commonParentElement();
  const ElementPtr parent = element ? element->parentElement() : nullptr;
  if (!parent) return;
  if (!replace) {
    // The new nodes go in before the selected object, which stays as it is.
    ElementPtr holder = editing::ParseFragment(h);
    std::size_t at = element->indexInParent();
    for (NodePtr c : holder->takeChildren())
      parent->insertChildAt(at++, std::move(c));
    PlaceCaret(component, {parent, at});
    return;
  }
  const engine::OuterHtmlResult result = element->setOuterHTML(h);
  if (result.ok() && !result.nodes.empty()) {
    PlaceCaret(component, editing::BoundaryAfter(*result.nodes.back()));
  }
}

void InsertElementAtSelection(editing::EditingComponent& component, ElementPtr element) {
  auto range = component.DOM().selection().createRange();
  Boundary at;
  if (auto* text = std::get_if<editing::TextRange>(&range)) {
    Boundary none;
    at = SplitTextAt(editing::OutsideVoid(text->start()), none);
  } else if (auto* control = std::get_if<editing::ControlRange>(&range)) {
    if (const ElementPtr selected = control->commonParentElement()) {
      at = editing::BoundaryBefore(*selected);
    }
  }
  Element* parent = at.node ? at.node->asElement() : nullptr;
  if (parent == nullptr) return;
  parent->insertChildAt(at.offset, element);
  PlaceCaret(component, editing::BoundaryAfter(*element));
}

bool LinkSelectedContent(editing::EditingComponent& component,
                         const std::function<ElementPtr()>& makeLink) {
  auto selected = component.DOM().selection().createRange();
  auto* range = std::get_if<editing::TextRange>(&selected);
  if (range == nullptr) return false;
  Boundary start = range->start();
  Boundary end = range->end();
  if (CompareBoundaries(start, end) >= 0) return false;
  // The end splits first, so that a start in the same text node keeps its offset.
  Boundary none;
  end = SplitTextAt(end, none);
  start = SplitTextAt(start, end);
  std::vector<NodePtr> leaves;
  CollectLeaves(*component.DOM().body(), start, end, leaves);
  if (leaves.empty()) return false;
  ElementPtr link;
  NodePtr last;
  for (const NodePtr& leaf : leaves) {
    const NodePtr top = WholeInlineAround(leaf, start, end);
    if (top == last) continue;
    last = top;
    const ElementPtr parent = top->parentElement();
    if (link && link->parentRaw() == parent.get() && top->previousSibling() == link) {
      link->appendChild(top);
      continue;
    }
    link = makeLink();
    parent->insertChildAt(top->indexInParent(), link);
    link->appendChild(top);
  }
  PlaceCaret(component, editing::BoundaryAfter(*link));
  return true;
}

}  // namespace quillet::dialogs
