/*
 * Tree-editing helpers that the range code builds on: copying the span between two boundaries,
 * deleting it, splitting elements at a boundary, inserting text or nodes, and tidying parsed
 * fragments before they go in. SplitUpTo does the core work. It splits text and elements from a
 * boundary up to a chosen ancestor, so the boundary becomes a plain child index there.
 * DeleteContents and InsertNodes call it, then remove or insert whole children of that ancestor
 * and merge or drop the halves the splits leave. The fragment helpers (ParseFragment,
 * GatherTableParts, KeepSpacesAtBlockEnds, StrayEndTagsThatClose) work on a detached DIV holder,
 * and the caller moves its children into the document afterwards. CloneNode, HoldsBlock and
 * StrayEndTagsThatClose walk with explicit stacks; CloneRangeInto and KeepSpacesAtBlockEnds
 * recurse.
 */
#include "platform/editing/tree_edit.h"

#include <algorithm>

#include "platform/engine/collection.h"
#include "platform/engine/parser.h"
#include "platform/text/text.h"

namespace quillet::editing {
namespace {

using engine::TagId;

// Turns a raw node pointer into an owning one through shared_from_this, so the node must already
// be owned by a shared_ptr; the const cast lets callers that only hold const nodes hand back a
// mutable NodePtr.
NodePtr ShareNode(const Node* n) {
  return std::const_pointer_cast<Node>(n->shared_from_this());
}

// The child of ancestor that holds node, or null when node is the ancestor.
NodePtr TopChild(const Node& node, const Element& ancestor) {
  // Climbs until the parent is the ancestor; if the ancestor is never met (or node is the ancestor
  // itself), n runs off the root and the result is null.
  const Node* n = &node;
  while (n != nullptr && n->parentRaw() != &ancestor)
    n = n->parentRaw();
  return n ? ShareNode(n) : nullptr;
}

// The outermost table part between node and ancestor (exclusive), if any.
ElementPtr OutermostTablePart(const Node& node, const Element& ancestor) {
  ElementPtr found;
  // Each table part found overwrites the last one, so the one nearest the ancestor, the outermost,
  // is what is returned.
  for (const Node* n = &node; n != nullptr && n != &ancestor; n = n->parentRaw()) {
    if (const Element* e = n->asElement(); e && IsTablePart(*e)) {
      found = std::static_pointer_cast<Element>(ShareNode(e));
    }
  }
  return found;
}

// These are the blocks that CanHold and InsertNodes treat as unable to contain other blocks.
bool IsParagraphLike(const Element& e) {
  switch (e.tagId()) {
    case TagId::P:
    case TagId::H1:
    case TagId::H2:
    case TagId::H3:
    case TagId::H4:
    case TagId::H5:
    case TagId::H6:
    case TagId::PRE:
    case TagId::ADDRESS:
      return true;
    default:
      return false;
  }
}

// Appends to out copies of the parts of node's subtree that lie between start and end; text is cut
// at the boundary offsets when a boundary sits in it, and an element's child loop is narrowed when
// a boundary sits directly in that element.
void CloneRangeInto(const Node& node, const Boundary& start, const Boundary& end, Element& out) {
  if (const Text* t = node.asText()) {
    std::size_t from = 0;
    std::size_t to = t->data().size();
    if (start.node.get() == t) from = start.offset;
    // The end offset is clamped to the text length so a stale offset cannot read past the data.
    if (end.node.get() == t) to = std::min(to, end.offset);
    if (from < to)
      out.appendChild(std::make_shared<Text>(t->data().substr(from, to - from), t->raw()));
    return;
  }
  const Element& e = static_cast<const Element&>(node);  // not text, so an element
  const auto& kids = e.childNodes();
  std::size_t from = 0;
  std::size_t to = kids.size();
  if (start.node.get() == &e) from = start.offset;
  if (end.node.get() == &e) to = std::min(to, end.offset);
  for (std::size_t i = from; i < to; ++i) {
    const Node& c = *kids[i];
    const bool holdsStart = IsInclusiveAncestor(c, *start.node);
    const bool holdsEnd = IsInclusiveAncestor(c, *end.node);
    // A child that holds neither end point lies wholly inside or wholly outside the range; it is
    // copied whole only when both of its edges fall within [start, end].
    if (!holdsStart && !holdsEnd) {
      if (CompareBoundaries(BoundaryBefore(c), start) >= 0 &&
          CompareBoundaries(BoundaryAfter(c), end) <= 0) {
        out.appendChild(CloneNode(c, true));
      }
      continue;
    }
    if (c.isText()) {
      CloneRangeInto(c, start, end, out);
      continue;
    }
    ElementPtr copy = CloneElementShallow(*c.asElement());
    CloneRangeInto(c, start, end, *copy);
    // An empty copy is kept for the element holding only the end, but dropped for the one holding
    // the start, e.g. a B whose text the start sits at the very end of contributes nothing.
    if (copy->hasChildNodes() || !holdsStart) out.appendChild(copy);
  }
}

// The deepest block on the edge of a subtree (its last or first descendants).
ElementPtr EdgeBlock(const NodePtr& top, bool lastEdge) {
  // Goes down the last (or first) child chain and keeps the deepest block seen, stopping at text;
  // reaching a table part or object gives null, so a join never reaches into those.
  ElementPtr block;
  NodePtr n = top;
  while (n && n->isElement()) {
    Element* e = n->asElement();
    if (IsTablePart(*e) || IsObjectElement(*e)) return nullptr;
    if (IsBlockElement(*e)) block = std::static_pointer_cast<Element>(n);
    n = lastEdge ? e->lastChild() : e->firstChild();
  }
  return block;
}

// Whether a reload keeps child inside block: a paragraph holds no blocks, an item no
// items.
bool CanHold(const Element& block, const Node& child) {
  // Text always fits; an LI never goes into an LI; a paragraph-like block refuses any element that
  // HoldsBlock reports, which includes the element itself being a block.
  const Element* e = child.asElement();
  if (e == nullptr) return true;
  if (e->tagId() == TagId::LI) return block.tagId() != TagId::LI;
  return !IsParagraphLike(block) || !HoldsBlock(*e);
}

}  // namespace

// Widens the paragraph-like set with list items, DIV and definition terms and descriptions.
bool IsParagraphBlock(const Element& e) {
  switch (e.tagId()) {
    case TagId::LI:
    case TagId::DIV:
    case TagId::DT:
    case TagId::DD:
      return true;
    default:
      return IsParagraphLike(e);
  }
}

// Markup, stray end tags and unknown tags are rebuilt from their own data, the stray tag from its
// name minus its first character; attributes and the omitted-end-tag flag are copied, children are
// not.
ElementPtr CloneElementShallow(const Element& e) {
  ElementPtr copy;
  switch (e.tagId()) {
    case TagId::Markup:
      copy = engine::CreateMarkup(e.markup());
      break;
    case TagId::Stray:
      copy = engine::CreateStrayEndTag(e.TagName().substr(1));
      break;
    case TagId::Unknown:
      copy = engine::CreateElement(e.TagName());
      break;
    default:
      copy = engine::CreateElement(e.tagId());
      break;
  }
  copy->mutableAttributes() = e.attributes();
  copy->setEndTagOmitted(e.endTagOmitted());
  return copy;
}

// Text is copied with its raw flag; elements are copied with the pairs on the work stack, so very
// deep trees do not use up the call stack.
NodePtr CloneNode(const Node& node, bool deep) {
  if (const Text* t = node.asText()) return std::make_shared<Text>(t->data(), t->raw());
  // Iterative deep copy: pairs of (source, copy) still to fill.
  ElementPtr root = CloneElementShallow(*node.asElement());
  if (!deep) return root;
  std::vector<std::pair<const Element*, Element*>> work{{node.asElement(), root.get()}};
  while (!work.empty()) {
    auto [src, dst] = work.back();
    work.pop_back();
    for (const NodePtr& c : src->childNodes()) {
      if (const Text* t = c->asText()) {
        dst->appendChild(std::make_shared<Text>(t->data(), t->raw()));
      } else {
        ElementPtr copy = CloneElementShallow(*c->asElement());
        dst->appendChild(copy);
        work.emplace_back(c->asElement(), copy.get());
      }
    }
  }
  return root;
}

// At each level, offset 0 means before the node, an offset at or past its end means after it, and
// anything else splits it. The right half goes in just after the node and the index moves past the
// left half. E.g. "abcd" at 2 in a B under ancestor P gives "ab" and "cd", then B is split after
// "ab", and result.index points to the new right B in P.
SplitResult SplitUpTo(const Boundary& b, Element& ancestor) {
  SplitResult result;
  NodePtr node = b.node;
  std::size_t off = b.offset;
  if (Text* t = node->asText()) {
    Element* parent = t->parentRaw();
    const std::size_t idx = t->indexInParent();
    if (off == 0) {
      off = idx;
    } else if (off >= t->data().size()) {
      off = idx + 1;
    } else {
      auto right = std::make_shared<Text>(t->data().substr(off), t->raw());
      // The left half keeps the first off units; the right half was copied before this resize.
      t->mutableData().resize(off);
      parent->insertChildAt(idx + 1, right);
      if (parent == &ancestor) result.createdTop = right;
      off = idx + 1;
    }
    node = ShareNode(parent);
  }
  while (node.get() != &ancestor) {
    Element* e = node->asElement();
    Element* parent = e != nullptr ? e->parentRaw() : nullptr;
    if (parent == nullptr) break;  // ancestor does not hold b
    const std::size_t idx = e->indexInParent();
    if (off == 0) {
      off = idx;
    } else if (off >= e->childNodes().size()) {
      off = idx + 1;
    } else {
      ElementPtr right = CloneElementShallow(*e);
      // The left half gets an explicit end tag, while the right copy keeps the original's
      // omitted-end flag.
      e->setEndTagOmitted(false);
      while (e->childNodes().size() > off)
        right->appendChild(e->removeChildAt(off));
      parent->insertChildAt(idx + 1, right);
      if (parent == &ancestor) result.createdTop = right;
      off = idx + 1;
    }
    node = ShareNode(parent);
  }
  // The split point as a child index of the ancestor: the nodes before it are left of the
  // boundary, the ones from it onward are right of it.
  result.index = off;
  return result;
}

// Returns a detached DIV; it stays empty when an end point is missing, the range is collapsed or
// reversed, or the two ends share no ancestor.
ElementPtr CloneContents(const Boundary& start, const Boundary& end) {
  ElementPtr holder = engine::CreateElement(TagId::DIV);
  if (!start.node || !end.node || CompareBoundaries(start, end) >= 0) return holder;
  ElementPtr common = CommonAncestor(*start.node, *end.node);
  if (!common) return holder;
  CloneRangeInto(*common, start, end, *holder);
  return holder;
}

// Removes the content between the two boundaries and returns where the caret belongs. A table is
// never cut through: if the common ancestor is a table part other than a cell or caption, nothing
// changes.
Boundary DeleteContents(const Boundary& startIn, const Boundary& endIn, const Element& root) {
  Boundary start = startIn;
  Boundary end = endIn;
  if (CompareBoundaries(start, end) >= 0) return start;
  ElementPtr common = CommonAncestor(*start.node, *end.node);
  if (!common) return start;
  // Never cut through a table: only cells' own content or whole tables go.
  if (IsTablePart(*common) && common->tagId() != TagId::TD && common->tagId() != TagId::TH &&
      common->tagId() != TagId::CAPTION) {
    return start;
  }
  // An end point inside a table moves to just outside its outermost table part, so that table
  // stays whole; if the range then collapses, nothing is deleted.
  if (ElementPtr t = OutermostTablePart(*start.node, *common)) start = BoundaryAfter(*t);
  if (ElementPtr t = OutermostTablePart(*end.node, *common)) end = BoundaryBefore(*t);
  if (CompareBoundaries(start, end) >= 0) return start;

  const NodePtr topStart = TopChild(*start.node, *common);
  const NodePtr topEnd = TopChild(*end.node, *common);
  // The end is split before the start; the start split may then add a node before the end's index,
  // and that growth is added back. E.g. [p1, p2]: the end split gives [p1, p2a, p2b] with e = 2;
  // the start split gives [p1a, p1b, p2a, p2b], so e = 3 and s = 1, and p1b and p2a go.
  const SplitResult endSplit = SplitUpTo(end, *common);
  std::size_t e = endSplit.index;
  const std::size_t sizeBefore = common->childNodes().size();
  const SplitResult startSplit = SplitUpTo(start, *common);
  e += common->childNodes().size() - sizeBefore;
  const std::size_t s = startSplit.index;
  // Removing at s each time works because every removal shifts the next doomed child down to s.
  for (std::size_t i = s; i < e; ++i)
    common->removeChildAt(s);

  Boundary caret{common, s};
  const auto& kids = common->childNodes();
  // left is the start's top child if it still sits just before the gap; right is the end's top
  // child or the right half its split created.
  NodePtr left = (s > 0 && topStart && kids[s - 1] == topStart) ? topStart : nullptr;
  NodePtr right = (s < kids.size() && topEnd &&
                   (kids[s] == topEnd || (endSplit.createdTop && kids[s] == endSplit.createdTop)))
                      ? kids[s]
                      : nullptr;
  ElementPtr leftBlock = left ? EdgeBlock(left, true) : nullptr;
  ElementPtr rightBlock = right ? EdgeBlock(right, false) : nullptr;
  // When two different blocks meet at the gap, the lower one's children move into the upper one
  // until one cannot be held, and the caret goes where they joined.
  if (leftBlock && rightBlock && leftBlock != rightBlock) {
    caret = {leftBlock, leftBlock->childNodes().size()};
    // The block below joins up to what the block above cannot hold (a paragraph holds
    // no blocks, an item no items); that stays where it is.
    while (rightBlock->hasChildNodes() && CanHold(*leftBlock, *rightBlock->firstChild()))
      leftBlock->appendChild(rightBlock->removeChildAt(0));
    // Remove the emptied block and any ancestors it leaves empty.
    Element* gone = rightBlock.get();
    // Stops at the common ancestor so the climb never removes it or anything above it.
    while (gone != nullptr && gone != common.get() && !gone->hasChildNodes()) {
      Element* parent = gone->parentRaw();
      gone->remove();
      gone = parent;
    }
  } else if (left && left->isText()) {
    caret = {left, NodeLength(*left)};
  }
  // Empty text nodes left in the caret's element are dropped, and the offset is clamped so it
  // stays valid after those removals.
  if (caret.node->isElement()) DropEmptyText(*caret.node->asElement());
  if (caret.node->isElement() && caret.offset > NodeLength(*caret.node)) {
    caret.offset = NodeLength(*caret.node);
  }
  static_cast<void>(root);
  return caret;
}

// Inserts into the text the boundary (after OutsideVoid) points into, else into a neighbouring
// non-raw text node, else into a new text node; the result is the boundary just after the inserted
// units.
Boundary InsertText(const Boundary& at, std::u16string_view text) {
  const Boundary b = OutsideVoid(at);
  if (Text* t = b.node->asText()) {
    const std::size_t off = std::min(b.offset, t->data().size());
    t->mutableData().insert(off, text);
    return {b.node, off + text.size()};
  }
  Element* e = b.node->asElement();
  if (e == nullptr) return b;
  const auto& kids = e->childNodes();
  const std::size_t off = std::min(b.offset, kids.size());
  // The preceding text node is preferred, and the caret goes to its end; raw text is never merged
  // into.
  if (off > 0 && kids[off - 1]->isText() && !kids[off - 1]->asText()->raw()) {
    Text* t = kids[off - 1]->asText();
    t->mutableData().append(text);
    return {kids[off - 1], t->data().size()};
  }
  if (off < kids.size() && kids[off]->isText() && !kids[off]->asText()->raw()) {
    kids[off]->asText()->mutableData().insert(0, text);
    return {kids[off], text.size()};
  }
  auto node = engine::CreateText(std::u16string(text));
  e->insertChildAt(off, node);
  return {node, text.size()};
}

// The element itself counts, so a block passed in gives true at once.
bool HoldsBlock(const Element& e) {
  std::vector<const Element*> stack{&e};  // deep trees do not take the call stack
  while (!stack.empty()) {
    const Element& top = *stack.back();
    stack.pop_back();
    if (IsBlockElement(top)) return true;
    for (const NodePtr& c : top.childNodes()) {
      if (const Element* ce = c->asElement()) stack.push_back(ce);
    }
  }
  return false;
}

namespace {}  // namespace

// Parses into a detached DIV; the caller takes its children from there.
ElementPtr ParseFragment(std::u16string_view html) {
  ElementPtr holder = engine::CreateElement(TagId::DIV);
  engine::ParseFragmentInto(*holder, html);
  return holder;
}

// Looks at direct children only, unlike HoldsBlock.
bool HasBlockContent(const Element& holder) {
  for (const NodePtr& c : holder.childNodes()) {
    if (const Element* e = c->asElement(); e && IsBlockElement(*e)) return true;
  }
  return false;
}

// Picks a container, splits the boundary up to it, puts the nodes in at the split index, then
// drops empty paragraph or item halves; the result is the boundary just after the last inserted
// node.
Boundary InsertNodes(const Boundary& where, std::vector<NodePtr> nodes) {
  const Boundary b = OutsideVoid(where);
  bool hasBlock = false;
  for (const NodePtr& n : nodes) {
    if (const Element* e = n->asElement(); e && HoldsBlock(*e)) hasBlock = true;
  }
  ElementPtr container = ContainerElement(b);
  // Block content cannot sit inside a paragraph or an inline element: split up to the
  // paragraph's parent.
  if (hasBlock) {
    for (Element* p = container.get(); p != nullptr; p = p->parentRaw()) {
      if (IsParagraphLike(*p)) {
        // Block content makes the paragraph's parent the container, so the paragraph is split
        // around it; any other block met first can hold blocks and stops the climb.
        container = p->parentElement();
        break;
      }
      if (IsBlockElement(*p)) break;
    }
  }
  // List items go among the items of the list they land in, never into an item.
  const bool hasItem = std::any_of(nodes.begin(), nodes.end(), [](const NodePtr& n) {
    return n->isElement() && n->asElement()->tagId() == TagId::LI;
  });
  if (hasItem) {
    // An inserted LI goes among the siblings of the item around it; a table part stops the climb
    // so items never leave a cell.
    for (Element* p = container.get(); p != nullptr; p = p->parentRaw()) {
      if (p->tagId() == TagId::LI && p->parentRaw() != nullptr) {
        container = p->parentElement();
        break;
      }
      if (IsTablePart(*p)) break;
    }
  }
  SplitResult split = SplitUpTo(b, *container);
  std::size_t at = split.index;
  for (NodePtr& n : nodes)
    container->insertChildAt(at++, std::move(n));
  if (hasBlock || hasItem) {
    // Drop paragraph (and item) halves the split left empty.
    for (std::size_t i : {at, split.index - 1}) {
      if (i < container->childNodes().size()) {
        const NodePtr& c = container->childNodes()[i];
        if (c->isElement() &&
            (IsParagraphLike(*c->asElement()) || c->asElement()->tagId() == TagId::LI) &&
            !c->asElement()->hasChildNodes()) {
          container->removeChildAt(i);
          if (i < at) --at;
        }
      }
    }
  }
  return {container, at};
}

namespace {

// Only ASCII white space counts here; U+00A0 is content.
bool IsAsciiBlank(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\f';
}

// A run of white space holding a line break or tab reads back as one space (text
// pasted from a PRE); runs of spaces alone are left as typed.
void CollapseLineBreaks(std::u16string& s) {
  // A string with spaces only is returned untouched, e.g. "a   b" stays, while "a \n  b" becomes
  // "a b".
  if (std::none_of(s.begin(), s.end(), [](char16_t c) { return IsAsciiBlank(c) && c != u' '; }))
    return;
  std::u16string out;
  for (std::size_t i = 0; i < s.size();) {
    if (!IsAsciiBlank(s[i])) {
      out.push_back(s[i++]);
      continue;
    }
    std::size_t j = i;
    bool breaks = false;
    for (; j < s.size() && IsAsciiBlank(s[j]); ++j)
      breaks = breaks || s[j] != u' ';
    if (breaks) {
      out.push_back(u' ');
    } else {
      out.append(s, i, j - i);
    }
    i = j;
  }
  s = std::move(out);
}

}  // namespace

namespace {

// A table cut out of a bigger one fills its grid again: short rows get empty cells, row
// spans end at its last row.
void FillGrid(Element& table) {
  // Row spans are clipped to the rows left, and a span of one loses its attribute. used[y] counts
  // the columns each row fills, spans from above included, and rows short of the widest get empty
  // TD cells. E.g. rows of 2 cells and 1 cell give used [2, 1], width 2, and the second row gets
  // one TD.
  const engine::ElementCollection rows = table.rows();
  std::vector<std::size_t> used(rows.length(), 0);
  for (std::size_t r = 0; r < rows.length(); ++r) {
    for (const ElementPtr& cell : rows.item(r)->cells()) {
      const auto rs = static_cast<std::size_t>(cell->rowSpan());
      if (r + rs > rows.length()) cell->setRowSpan(static_cast<long>(rows.length() - r));
      if (cell->rowSpan() <= 1) cell->removeAttribute(u"rowspan");
      for (std::size_t y = r; y < std::min(rows.length(), r + rs); ++y)
        used[y] += static_cast<std::size_t>(cell->colSpan());
    }
  }
  const std::size_t width = used.empty() ? 0 : *std::max_element(used.begin(), used.end());
  for (std::size_t r = 0; r < rows.length(); ++r) {
    for (std::size_t i = used[r]; i < width; ++i) {
      rows.item(r)->appendChild(engine::CreateElement(TagId::TD));
    }
  }
}

}  // namespace

// Wraps each run of loose table parts (not TABLE) at the holder's top level in a new TABLE, then
// each run of cells directly under a top-level TABLE in a new TR, then fills each such table's
// grid.
void GatherTableParts(Element& holder) {
  const auto isPart = [](const Node& n) {
    const Element* e = n.asElement();
    return e != nullptr && IsTablePart(*e) && e->tagId() != TagId::TABLE;
  };
  const auto isCell = [](const Node& n) {
    const Element* e = n.asElement();
    return e != nullptr && (e->tagId() == TagId::TD || e->tagId() == TagId::TH);
  };
  // Puts each run of nodes that pass `in` (white space between them included) into a
  // new element of tag `wrap`.
  const auto gather = [](Element& parent, auto in, TagId wrap) {
    const auto blank = [](const Node& n) {
      const Text* t = n.asText();
      return t != nullptr && t->data().find_first_not_of(u" \t\r\n") == std::u16string::npos;
    };
    // After WrapNodes, index i holds the wrapper, which fails `in`, so the scan goes on after it;
    // blank text between matches is wrapped too, but blank text after the last match is not.
    for (std::size_t i = 0; i < parent.childNodes().size(); ++i) {
      if (!in(*parent.childNodes()[i])) continue;
      std::size_t last = i;
      for (std::size_t j = i + 1; j < parent.childNodes().size(); ++j) {
        const Node& n = *parent.childNodes()[j];
        if (in(n)) {
          last = j;
        } else if (!blank(n)) {
          break;
        }
      }
      WrapNodes(parent, i, last, engine::CreateElement(wrap));
    }
  };
  gather(holder, isPart, TagId::TABLE);
  for (const NodePtr& c : holder.childNodes()) {
    if (Element* table = c->asElement(); table && table->tagId() == TagId::TABLE) {
      gather(*table, isCell, TagId::TR);
      FillGrid(*table);
    }
  }
}

// Turns spaces that would collapse or vanish when shown into U+00A0: the second of each pair, a
// leading space at a line start or after text ending in a space, and a trailing space before a
// block's end. It recurses into every child element.
void KeepSpacesAtBlockEnds(Element& root) {
  // Content not shown (a column group's) is read back with the same white-space rules;
  // only raw and preformatted text keeps its spaces as written.
  if (HasFlag(root.tagId(), engine::kPreformatted) || HasFlag(root.tagId(), engine::kRawText))
    return;
  Text* last = nullptr;  // the last non-empty text, while only empty text follows it
  bool lineStart = root.isBlock();
  // Only a non-raw text ending in a space is changed; data() is non-empty there because empty
  // texts are never stored in last.
  const auto keepEnd = [&] {
    if (last != nullptr && !last->raw() && last->data().back() == u' ')
      last->mutableData().back() = u'\u00A0';
  };
  for (const NodePtr& c : root.childNodes()) {
    if (Text* t = c->asText()) {
      // Line breaks and tabs alone between tags are no content: they are left as they
      // are. Spaces alone are, when an edit leaves them at the start or end of a line.
      if (t->raw() || t->data().empty()) continue;
      if (std::all_of(t->data().begin(), t->data().end(), IsAsciiBlank) &&
          t->data().find_first_not_of(u' ') != std::u16string::npos) {
        continue;
      }
      CollapseLineBreaks(t->mutableData());
      std::u16string& data = t->mutableData();
      // Each change reads the already changed neighbour, so "a   b" becomes "a", space, U+00A0,
      // space, "b": only every second space of a run changes.
      for (std::size_t i = 1; i < data.size(); ++i) {
        if (data[i] == u' ' && data[i - 1] == u' ') data[i] = u'\u00A0';
      }
      const bool afterSpace = last != nullptr && last->data().back() == u' ';
      if (t->data().front() == u' ' && (lineStart || afterSpace))
        t->mutableData().front() = u'\u00A0';
      last = t;
      lineStart = false;
      continue;
    }
    auto& e = static_cast<Element&>(*c);  // a node that is not text is an element
    // A block ends the line, so the text before it keeps its last space; any element, inline ones
    // too, ends the run that last tracks.
    if (e.isBlock()) keepEnd();
    last = nullptr;
    lineStart = e.isBlock() || e.tagId() == TagId::BR;
    KeepSpacesAtBlockEnds(e);
  }
  if (root.isBlock()) keepEnd();
}

// Finds stray end tags whose name, compared case-insensitively, matches an element between them
// and root, root itself excluded; a stray tag's own children are not searched.
std::vector<ElementPtr> StrayEndTagsThatClose(const Element& root) {
  std::vector<ElementPtr> found;
  std::vector<const Element*> stack{&root};
  while (!stack.empty()) {
    const Element& e = *stack.back();
    stack.pop_back();
    for (const NodePtr& c : e.childNodes()) {
      const Element* ce = c->asElement();
      if (ce == nullptr) continue;
      if (!ce->isStrayEndTag()) {
        stack.push_back(ce);
        continue;
      }
      const std::u16string_view name = ce->TagName().substr(1);
      for (const Element* p = &e; p != &root; p = p->parentRaw()) {
        if (text::EqualsIgnoreCase(p->TagName(), name)) {
          found.push_back(std::static_pointer_cast<Element>(c));
          break;
        }
      }
    }
  }
  return found;
}

void DropEmptyText(Element& e) {
  // Goes backwards so that removing a child never shifts one still to be visited.
  for (std::size_t i = e.childNodes().size(); i-- > 0;) {
    if (const Text* t = e.childNodes()[i]->asText(); t && t->data().empty()) e.removeChildAt(i);
  }
}

void UnwrapElement(Element& e) {
  Element* parent = e.parentRaw();
  if (parent == nullptr) return;
  std::size_t at = e.indexInParent();
  // keep holds a reference so e stays alive across remove() while its children are moved out.
  NodePtr keep = e.shared_from_this();
  e.remove();
  for (NodePtr c : e.takeChildren())
    parent->insertChildAt(at++, std::move(c));
}

// Moves the inclusive span [first, last] into wrapper; each removal at first brings the next node
// down to that index.
ElementPtr WrapNodes(Element& parent, std::size_t first, std::size_t last, ElementPtr wrapper) {
  for (std::size_t i = first; i <= last; ++i)
    wrapper->appendChild(parent.removeChildAt(first));
  parent.insertChildAt(first, wrapper);
  return wrapper;
}

}  // namespace quillet::editing
