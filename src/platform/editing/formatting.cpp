#include "platform/editing/formatting.h"

#include <algorithm>
#include <functional>

#include "platform/editing/tree_edit.h"
#include "platform/engine/style.h"
#include "platform/text/text.h"

namespace quillet::editing {
namespace {

using engine::TagId;
using engine::TextPtr;

bool SameInline(TagId a, TagId wanted) {
  if (a == wanted) return true;
  if (wanted == TagId::B) return a == TagId::STRONG;
  if (wanted == TagId::I) return a == TagId::EM;
  return false;
}

// The nearest inline ancestor of n (below its block) with the tag, or null.
Element* InlineAncestor(const Node& n, TagId tag) {
  for (Element* p = n.parentRaw(); p != nullptr && !IsBlockElement(*p); p = p->parentRaw()) {
    if (SameInline(p->tagId(), tag)) return p;
  }
  return nullptr;
}

// Calls visit for every shown text node of root's subtree, in order (iterative).
void ForEachText(const NodePtr& root, const std::function<void(const TextPtr&)>& visit) {
  std::vector<NodePtr> stack{root};
  while (!stack.empty()) {
    NodePtr n = std::move(stack.back());
    stack.pop_back();
    if (n->isText()) {
      if (!n->asText()->raw()) visit(std::static_pointer_cast<Text>(n));
      continue;
    }
    const Element* e = n->asElement();
    if (IsHiddenNode(*e)) continue;
    const auto& kids = e->childNodes();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it)
      stack.push_back(*it);
  }
}

// Text nodes the selection covers (wholly once split is true: the ends are cut first).
std::vector<TextPtr> SelectedTexts(EditableDocument& doc, bool split) {
  RangeState& sel = *doc.selectionRange();
  doc.Validate(sel);
  std::vector<TextPtr> out;
  Boundary s = sel.start;
  Boundary e = sel.end;
  if (CompareBoundaries(s, e) >= 0) {
    if (s.node->isText()) out.push_back(std::static_pointer_cast<Text>(s.node));
    return out;
  }
  if (split) {
    if (Text* t = e.node->asText(); t && e.offset > 0 && e.offset < t->data().size()) {
      SplitUpTo(e, *t->parentRaw());
    }
    if (Text* t = s.node->asText(); t && s.offset > 0 && s.offset < t->data().size()) {
      const std::size_t idx = t->indexInParent();
      Element* parent = t->parentRaw();
      const bool sameNode = e.node == s.node;
      SplitUpTo(s, *parent);
      const NodePtr right = parent->childNodes()[idx + 1];
      if (sameNode) e = {right, e.offset - s.offset};
      s = {right, 0};
    }
    sel.start = s;
    sel.end = e;
  }
  ElementPtr common = CommonAncestor(*s.node, *e.node);
  if (!common) return out;
  ForEachText(common, [&](const TextPtr& t) {
    if (t->data().empty()) return;
    const Boundary tb{t, 0};
    const Boundary te{t, t->data().size()};
    if (CompareBoundaries(te, s) <= 0 || CompareBoundaries(tb, e) >= 0) return;
    out.push_back(t);
  });
  return out;
}

bool IsBlankText(const Text& t) {
  return std::all_of(t.data().begin(), t.data().end(),
                     [](char16_t c) { return c == u' ' || c == u'\u00A0' || c == u'\t'; });
}

bool SameAttributes(const Element& a, const Element& b) {
  if (a.attributes().size() != b.attributes().size()) return false;
  for (std::size_t i = 0; i < a.attributes().size(); ++i) {
    const auto& x = a.attributes()[i];
    const auto& y = b.attributes()[i];
    if (!text::EqualsIgnoreCase(x.name, y.name) || x.value != y.value) return false;
  }
  return true;
}

// Joins neighbouring inline elements of one tag with equal attributes.
void MergeSiblings(Element& parent) {
  auto& kids = parent.childNodes();
  for (std::size_t i = 0; i + 1 < kids.size();) {
    Element* a = kids[i]->asElement();
    Element* b = kids[i + 1]->asElement();
    if (a && b && a->tagId() == b->tagId() && !IsBlockElement(*a) && !IsObjectElement(*a) &&
        !a->isMarkup() && a->tagId() != TagId::Unknown && SameAttributes(*a, *b)) {
      NodePtr gone = parent.removeChildAt(i + 1);
      for (NodePtr c : gone->asElement()->takeChildren())
        a->appendChild(std::move(c));
      continue;
    }
    ++i;
  }
}

// Merges the children of each parent still in the document, each parent once.
void MergeAll(const EditableDocument& doc, std::vector<ElementPtr>& parents) {
  std::sort(parents.begin(), parents.end());
  parents.erase(std::unique(parents.begin(), parents.end()), parents.end());
  for (const ElementPtr& p : parents) {
    if (doc.InDocument(*p)) MergeSiblings(*p);
  }
}

void Wrap(const TextPtr& t, ElementPtr wrapper) {
  Element* parent = t->parentRaw();
  const std::size_t i = t->indexInParent();
  WrapNodes(*parent, i, i, std::move(wrapper));
}

// Takes t out of ancestor a: a is split around t and the part holding t unwrapped.
void Isolate(const TextPtr& t, Element* a) {
  Element* parent = a->parentRaw();
  SplitUpTo(BoundaryAfter(*t), *parent);
  const SplitResult r = SplitUpTo(BoundaryBefore(*t), *parent);
  NodePtr piece = parent->childNodes()[r.index];
  if (piece->isElement()) UnwrapElement(*piece->asElement());
}

bool IsList(const Element& e) {
  const TagId id = e.tagId();
  return id == TagId::UL || id == TagId::OL || id == TagId::DL || id == TagId::DIR ||
         id == TagId::MENU;
}

bool IsCell(const Element& e) {
  return e.tagId() == TagId::TD || e.tagId() == TagId::TH;
}

// Whether block commands make paragraphs for content in p (BODY, a cell, BLOCKQUOTE, ...).
bool IsContainer(const Element& p) {
  return IsBlockElement(p) && !IsParagraphBlock(p) && (!IsTablePart(p) || IsCell(p));
}

// The paragraph holding n; inline content lying directly in a container is first put
// (or an inline element around blocks) into a new P, and an empty container gets an empty P (with a
// placeholder space). A container itself stands for its first (or last) paragraph. Without `make`
// nothing is made: the container that would hold the new P stands for it, as the status of the
// block commands reads it.
ElementPtr ParagraphOf(const Node& n, bool fromEnd, bool make = true) {
  // A void element (a picture, a table column) holds nothing: it is content of its parent.
  const bool holds = n.isElement() && !n.asElement()->isVoid();
  for (Element* p = holds ? const_cast<Element*>(n.asElement()) : n.parentRaw(); p != nullptr;
       p = p->parentRaw()) {
    if (IsParagraphBlock(*p)) return std::static_pointer_cast<Element>(p->shared_from_this());
    // An inline element around blocks (a FONT around paragraphs) holds its inline
    // runs as a container does.
    const bool inlineHolder = !IsBlockElement(*p);
    if (inlineHolder && !HoldsBlock(*p)) continue;
    if (p == &n && p->hasChildNodes())
      return ParagraphOf(fromEnd ? *p->lastChild() : *p->firstChild(), fromEnd, make);
    if (!inlineHolder && !IsContainer(*p)) return nullptr;
    const auto self = std::static_pointer_cast<Element>(p->shared_from_this());
    if (p == &n) {
      if (!make) return self;
      if (IsList(*p)) return nullptr;
      ElementPtr paragraph = engine::CreateElement(TagId::P);
      paragraph->appendChild(engine::CreateText(u"\u00A0"));
      p->appendChild(paragraph);
      return paragraph;
    }
    // p is a container: wrap the inline run holding n (none when n is a block, a rule).
    const Node* top = &n;
    while (top->parentRaw() != p)
      top = top->parentRaw();
    if (top->isElement() && HoldsBlock(*top->asElement())) return nullptr;
    if (!make) return self;
    const auto& kids = p->childNodes();
    std::size_t first = top->indexInParent();
    std::size_t last = first;
    auto inlineAt = [&](std::size_t i) {
      const Element* e = kids[i]->asElement();
      return e == nullptr || !HoldsBlock(*e);
    };
    while (first > 0 && inlineAt(first - 1))
      --first;
    while (last + 1 < kids.size() && inlineAt(last + 1))
      ++last;
    return WrapNodes(*p, first, last, engine::CreateElement(TagId::P));
  }
  return nullptr;
}

// The node a boundary starts at (or, for an end, the node it ends after).
const Node& NodeAt(const Boundary& b, bool isEnd) {
  const Element* e = b.node->asElement();
  if (e == nullptr || !e->hasChildNodes()) return *b.node;
  const auto& kids = e->childNodes();
  if (isEnd) return *kids[b.offset > 0 ? std::min(b.offset, kids.size()) - 1 : 0];
  return *kids[std::min(b.offset, kids.size() - 1)];
}

// Where a selection's content starts: a range that starts after the end of a block's
// content (as one set through the object model may) starts in the next run. A caret
// stays where it is, beside an empty paragraph too.
Boundary ContentStart(const EditableDocument& doc, const RangeState& sel) {
  if (sel.start == sel.end) return sel.start;
  return Canonicalize(sel.start, *doc.body());
}

// The node block commands start from: where the selection's content starts; for a caret
// standing before something no paragraph is made of (a table), the node before it.
const Node& StartNode(EditableDocument& doc) {
  RangeState& sel = *doc.selectionRange();
  doc.Validate(sel);
  const Node& start = NodeAt(ContentStart(doc, sel), false);
  if (doc.selectionType() != EditableDocument::SelectionType::None ||
      ParagraphOf(start, false, false)) {
    return start;
  }
  return NodeAt(sel.start, true);
}

// Where block statuses are read from: the first block the block commands work on (or
// the container they would make it in), else the element holding the selection's start.
Element* StatusStart(EditableDocument& doc) {
  if (ElementPtr block = ParagraphOf(StartNode(doc), false, false)) return block.get();
  return ContainerElement(ContentStart(doc, *doc.selectionRange())).get();
}

NodePtr Shared(const Node& n) {
  return std::const_pointer_cast<Node>(n.shared_from_this());
}

std::vector<ElementPtr> SelectedBlocks(EditableDocument& doc) {
  RangeState& sel = *doc.selectionRange();
  doc.Validate(sel);
  std::vector<ElementPtr> out;
  // Both ends are taken as nodes before a paragraph is made: making one moves the nodes
  // of its run, and child offsets in their parent no longer name the same place. A caret
  // works on the block its start names, as the statuses read it.
  const NodePtr startNode = Shared(StartNode(doc));
  const NodePtr endNode = doc.selectionType() == EditableDocument::SelectionType::None
                              ? startNode
                              : Shared(NodeAt(sel.end, true));
  ElementPtr first = ParagraphOf(*startNode, false);
  ElementPtr last = ParagraphOf(*endNode, true);
  if (!first) return out;
  if (!last || last->parentRaw() != first->parentRaw() ||
      last->indexInParent() < first->indexInParent()) {
    return {first};
  }
  Element* parent = first->parentRaw();
  for (std::size_t i = first->indexInParent(); i <= last->indexInParent(); ++i) {
    const NodePtr& c = parent->childNodes()[i];
    if (c->isElement() && IsBlockElement(*c->asElement())) {
      out.push_back(std::static_pointer_cast<Element>(c));
    }
  }
  return out;
}

ElementPtr Rename(Element& e, TagId tag) {
  ElementPtr copy = engine::CreateElement(tag);
  for (NodePtr c : e.takeChildren())
    copy->appendChild(std::move(c));
  Element* parent = e.parentRaw();
  const std::size_t i = e.indexInParent();
  parent->removeChildAt(i);
  parent->insertChildAt(i, copy);
  return copy;
}

template <class F>
void KeepingRanges(EditableDocument& doc, const Element& scope, F&& change) {
  EditableDocument::Keeper keeper(doc, scope, nullptr);
  change();
  keeper.RestoreUnchanged();
}

}  // namespace

const Element& InlineScope(EditableDocument& doc) {
  RangeState& sel = *doc.selectionRange();
  doc.Validate(sel);
  ElementPtr common = CommonAncestor(*sel.start.node, *sel.end.node);
  for (Element* p = common.get(); p != nullptr && p != doc.body().get(); p = p->parentRaw()) {
    if (IsBlockElement(*p) &&
        (!IsTablePart(*p) || p->tagId() == TagId::TD || p->tagId() == TagId::TH)) {
      return *p;
    }
  }
  return *doc.body();
}

bool SelectionHasInline(EditableDocument& doc, TagId tag) {
  const auto texts = SelectedTexts(doc, false);
  bool any = false;
  for (const TextPtr& t : texts) {
    if (IsBlankText(*t) && texts.size() > 1) continue;
    if (!InlineAncestor(*t, tag)) return false;
    any = true;
  }
  return any;
}

void SetInline(const TextPtr& t, TagId tag, bool on) {
  if (on) {
    if (!InlineAncestor(*t, tag)) Wrap(t, engine::CreateElement(tag));
    return;
  }
  while (Element* a = InlineAncestor(*t, tag))
    Isolate(t, a);
}

void ToggleInline(EditableDocument& doc, TagId tag) {
  const bool on = !SelectionHasInline(doc, tag);
  KeepingRanges(doc, InlineScope(doc), [&] {
    std::vector<ElementPtr> parents;  // owned: merging may take elements out
    for (const TextPtr& t : SelectedTexts(doc, true)) {
      SetInline(t, tag, on);
      Element* p = t->parentRaw();
      if (p != nullptr && on) p = p->parentRaw();
      if (p != nullptr) parents.push_back(std::static_pointer_cast<Element>(p->shared_from_this()));
    }
    MergeAll(doc, parents);
  });
}

void SetFont(const TextPtr& t, std::u16string_view attribute, std::u16string_view value) {
  Element* parent = t->parentRaw();
  ElementPtr font;
  if (parent->tagId() == TagId::FONT && parent->childNodes().size() == 1) {
    font = std::static_pointer_cast<Element>(parent->shared_from_this());
  } else {
    font = engine::CreateElement(TagId::FONT);
    Wrap(t, font);
  }
  if (text::EqualsIgnoreCase(attribute, u"background-color")) {
    font->style().setBackgroundColor(value);
  } else {
    font->setAttribute(attribute, value);
  }
}

void ApplyFont(EditableDocument& doc, std::u16string_view attribute, std::u16string_view value) {
  KeepingRanges(doc, InlineScope(doc), [&] {
    std::vector<ElementPtr> parents;
    for (const TextPtr& t : SelectedTexts(doc, true)) {
      SetFont(t, attribute, value);
      if (Element* p = t->parentRaw()->parentRaw()) {
        parents.push_back(std::static_pointer_cast<Element>(p->shared_from_this()));
      }
    }
    MergeAll(doc, parents);
  });
}

std::optional<std::u16string> FontValue(EditableDocument& doc, std::u16string_view attribute) {
  std::optional<std::u16string> result;
  bool first = true;
  for (const TextPtr& t : SelectedTexts(doc, false)) {
    std::optional<std::u16string> value;
    for (Element* p = t->parentRaw(); p != nullptr && !value; p = p->parentRaw()) {
      if (p->tagId() == TagId::FONT) value = p->getAttribute(attribute);
      if (!value && text::EqualsIgnoreCase(attribute, u"face")) {
        std::u16string css = p->style().fontFamily();
        if (!css.empty()) value = css;
      }
    }
    if (first) {
      result = value;
      first = false;
    } else if (value != result) {
      return std::nullopt;
    }
  }
  return result;
}

ElementPtr CaretParagraph(EditableDocument& doc) {
  RangeState& sel = *doc.selectionRange();
  doc.Validate(sel);
  // The caret as the node it stands before (or after, at the end of its parent): that
  // keeps its place when the run it stands in is wrapped in a new paragraph.
  NodePtr before;
  NodePtr after;
  if (const Element* e = sel.start.node->asElement()) {
    const auto& kids = e->childNodes();
    if (sel.start.offset < kids.size()) {
      before = kids[sel.start.offset];
    } else if (!kids.empty()) {
      after = kids.back();
    }
  }
  ElementPtr block = ParagraphOf(StartNode(doc), false);
  if (before) sel.start = BoundaryBefore(*before);
  if (after) sel.start = BoundaryAfter(*after);
  sel.end = sel.start;
  doc.Validate(sel);
  return block;
}

bool SelectionInList(EditableDocument& doc, TagId list) {
  for (Element* p = StatusStart(doc); p != nullptr; p = p->parentRaw()) {
    if (p->tagId() == TagId::LI) return p->parentRaw() && p->parentRaw()->tagId() == list;
    if (IsTablePart(*p)) return false;
  }
  return false;
}

bool IsListElement(const Element& e) {
  return e.tagId() == TagId::OL || e.tagId() == TagId::UL;
}

// A paragraph holds no blocks: those a former list item held (a nested list) follow
// it, with the inline content after them in paragraphs of their own.
void MoveBlocksOut(Element& paragraph) {
  const auto isBlock = [](const Node& n) {
    const Element* e = n.asElement();
    return e != nullptr && IsBlockElement(*e);
  };
  const auto& kids = paragraph.childNodes();
  const auto firstBlock =
      std::find_if(kids.begin(), kids.end(), [&](const NodePtr& c) { return isBlock(*c); });
  if (firstBlock == kids.end()) return;
  const auto from = static_cast<std::size_t>(firstBlock - kids.begin());
  Element& parent = *paragraph.parentRaw();
  std::size_t at = paragraph.indexInParent() + 1;
  ElementPtr tail;
  while (paragraph.childNodes().size() > from) {
    NodePtr c = paragraph.removeChildAt(from);
    if (isBlock(*c)) {
      parent.insertChildAt(at++, std::move(c));
      tail = nullptr;
      continue;
    }
    const Text* t = c->asText();
    if (!tail && t != nullptr && t->data().find_first_not_of(u" \t\r\n") == std::u16string::npos)
      continue;
    if (!tail) {
      tail = engine::CreateElement(TagId::P);
      parent.insertChildAt(at++, tail);
    }
    tail->appendChild(std::move(c));
  }
  if (!paragraph.hasChildNodes()) paragraph.remove();
}

// The list item holding a block (the block itself when it is one), within its cell.
Element* ItemOf(Element& block) {
  for (Element* p = &block; p != nullptr; p = p->parentRaw()) {
    if (p->tagId() == TagId::LI) return p;
    if (IsTablePart(*p) || p->tagId() == TagId::BODY) return nullptr;
  }
  return nullptr;
}

// Adds a block to a new list: a paragraph as an item, an item as it is, a list of items
// as its items (an item never stands right inside another).
void AddAsItems(Element& listElement, const ElementPtr& block) {
  block->remove();
  if (block->tagId() == TagId::LI) {
    listElement.appendChild(block);
    return;
  }
  if (!IsList(*block) || block->tagId() == TagId::DL) {
    ElementPtr li = engine::CreateElement(TagId::LI);
    for (NodePtr c : block->takeChildren())
      li->appendChild(std::move(c));
    listElement.appendChild(li);
    return;
  }
  ElementPtr loose;  // content of the list outside its items goes into an item of its own
  for (NodePtr c : block->takeChildren()) {
    const Element* e = c->asElement();
    if (e != nullptr && e->tagId() == TagId::LI) {
      listElement.appendChild(std::move(c));
      loose = nullptr;
      continue;
    }
    if (!loose) {
      const Text* t = c->asText();
      if (t != nullptr && t->data().find_first_not_of(u" \t\r\n") == std::u16string::npos) {
        continue;
      }
      loose = engine::CreateElement(TagId::LI);
      listElement.appendChild(loose);
    }
    loose->appendChild(std::move(c));
  }
}

void ToggleList(EditableDocument& doc, TagId list) {
  KeepingRanges(doc, *doc.body(), [&] {
    const auto blocks = SelectedBlocks(doc);
    if (blocks.empty()) return;
    // A paragraph or division inside an item belongs to that item's list.
    Element* first = ItemOf(*blocks.front());
    if (first != nullptr && first->parentRaw() != nullptr && IsList(*first->parentRaw())) {
      Element* listElement = first->parentRaw();
      if (listElement->tagId() == list) {
        for (std::size_t i = 0; i < listElement->childNodes().size(); ++i) {
          if (Element* li = listElement->childNodes()[i]->asElement();
              li && li->tagId() == TagId::LI) {
            MoveBlocksOut(*Rename(*li, TagId::P));
          }
        }
        UnwrapElement(*listElement);
      } else {
        Rename(*listElement, list);
      }
      return;
    }
    first = blocks.front().get();
    Element* parent = first->parentRaw();
    ElementPtr listElement = engine::CreateElement(list);
    parent->insertChildAt(first->indexInParent(), listElement);
    for (const ElementPtr& b : blocks)
      AddAsItems(*listElement, b);
  });
}

// A list standing right in a list, as indenting list items makes it.
bool NestedList(const Element& e) {
  return IsListElement(e) && e.parentRaw() != nullptr && IsListElement(*e.parentRaw());
}

bool SelectionAligned(EditableDocument& doc, std::u16string_view align) {
  for (Element* p = StatusStart(doc); p != nullptr; p = p->parentRaw()) {
    if (!IsBlockElement(*p)) continue;
    const auto value = p->getAttribute(u"align");
    if (value && !value->empty()) return text::EqualsIgnoreCase(*value, align);
    if (IsParagraphBlock(*p) || IsTablePart(*p) || p->tagId() == TagId::BODY) {
      return text::EqualsIgnoreCase(align, u"left");
    }
  }
  return false;
}

void SetAlignment(EditableDocument& doc, std::u16string_view align) {
  KeepingRanges(doc, *doc.body(), [&] {
    for (const ElementPtr& b : SelectedBlocks(doc))
      b->setAttribute(u"align", align);
  });
}

void Indent(EditableDocument& doc) {
  KeepingRanges(doc, *doc.body(), [&] {
    const auto blocks = SelectedBlocks(doc);
    if (blocks.empty()) return;
    Element* parent = blocks.front()->parentRaw();
    const std::size_t first = blocks.front()->indexInParent();
    // List items indent as a list of the same kind nested in theirs.
    const bool items = blocks.front()->tagId() == TagId::LI && IsListElement(*parent);
    WrapNodes(*parent, first, blocks.back()->indexInParent(),
              engine::CreateElement(items ? parent->tagId() : TagId::BLOCKQUOTE));
  });
}

bool CanOutdent(EditableDocument& doc) {
  for (Element* p = StatusStart(doc); p != nullptr; p = p->parentRaw()) {
    if (p->tagId() == TagId::BLOCKQUOTE || NestedList(*p)) return true;
  }
  return false;
}

void Outdent(EditableDocument& doc) {
  KeepingRanges(doc, *doc.body(), [&] {
    for (Element* p = StatusStart(doc); p != nullptr; p = p->parentRaw()) {
      if (p->tagId() == TagId::BLOCKQUOTE || NestedList(*p)) {
        UnwrapElement(*p);
        return;
      }
    }
  });
}

}  // namespace quillet::editing
