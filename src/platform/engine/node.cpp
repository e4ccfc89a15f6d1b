/*
 * Builds and edits the element tree. Each Element owns its children through shared pointers, and
 * each child keeps a raw pointer to its parent plus its position in the parent's list; adopt and
 * renumberFrom keep that position right after every insert or removal, so sibling lookups index
 * directly. HTML writes first parse the new markup into a throwaway element with the target's tag
 * (the parent's, for outer writes) and check the result with FitsIn, so a refused write leaves the
 * tree unchanged. The factories at the end choose the TagId and stored name for each kind of
 * element.
 */
#include "platform/engine/node.h"

#include <new>
#include <utility>

#include "platform/engine/collection.h"
#include "platform/engine/parser.h"
#include "platform/engine/serializer.h"
#include "platform/engine/style.h"

namespace quillet::engine {

// ---------------------------------------------------------------- Node

ElementPtr Node::parentElement() const {
  // parent_ is a raw pointer, so the owning pointer is recovered through shared_from_this; that
  // needs the parent to be owned by a shared pointer.
  if (parent_ == nullptr) return nullptr;
  return std::static_pointer_cast<Element>(parent_->shared_from_this());
}

NodePtr Node::previousSibling() const {
  // index_ is this node's slot in the parent's children_, kept current by renumberFrom.
  if (parent_ == nullptr || index_ == 0) return nullptr;
  return parent_->children_[index_ - 1];
}

NodePtr Node::nextSibling() const {
  if (parent_ == nullptr || index_ + 1 >= parent_->children_.size()) return nullptr;
  return parent_->children_[index_ + 1];
}

void Node::remove() {
  // A detached node is left as it is.
  if (parent_ != nullptr) parent_->removeChildAt(index_);
}

std::u16string Node::outerHTML() const {
  std::u16string out;
  AppendOuterHtml(*this, out);
  return out;
}

std::u16string Node::innerText() const {
  std::u16string out;
  AppendInnerText(*this, out);
  return out;
}

// ---------------------------------------------------------------- Element: tree

Element::Element(TagId id, std::u16string name)
    : Node(NodeType::Element),
      text_(name.empty() ? nullptr : std::make_unique<std::u16string>(std::move(name))),
      id_(id) {}

// Elements with no name or text store no buffer and answer with the one shared empty string.
const std::u16string& Element::OwnText() const {
  return text_ ? *text_ : EmptyText();
}

void Element::SetOwnText(std::u16string text) {
  // An empty text frees the buffer instead of storing an empty one.
  text_ = text.empty() ? nullptr : std::make_unique<std::u16string>(std::move(text));
}

const std::u16string& Element::EmptyText() {
  static const std::u16string empty;
  return empty;
}

// Children are released from a work list rather than by nested destructors, so a tree of
// any depth is destroyed without deep recursion. A child still referenced elsewhere is
// only detached. Out of memory, a child is released by its own destructor instead.
Element::~Element() {
  std::vector<NodePtr> pending = std::move(children_);
  for (NodePtr& c : pending)
    c->parent_ = nullptr;
  while (!pending.empty()) {
    NodePtr node = std::move(pending.back());
    pending.pop_back();
    // A use count of 1 means this list holds the last reference, so the node dies at the end of
    // this iteration; its children are moved out first, so its own destructor finds children_
    // empty and does not recurse. A node shared elsewhere keeps its children, and text nodes are
    // simply released.
    if (node.use_count() == 1 && node->isElement()) {
      auto& grandChildren = static_cast<Element&>(*node).children_;
      for (NodePtr& c : grandChildren) {
        c->parent_ = nullptr;
        try {
          pending.push_back(std::move(c));
        } catch (const std::bad_alloc&) {
          // Out of memory: this child is released by clear() below, through its own
          // destructor. A destructor must not throw.
        }
      }
      grandChildren.clear();
    }
  }
}

NodePtr Element::firstChild() const {
  return children_.empty() ? nullptr : children_.front();
}
NodePtr Element::lastChild() const {
  return children_.empty() ? nullptr : children_.back();
}

ElementCollection Element::Children() const {
  std::vector<ElementPtr> items;
  for (const NodePtr& c : children_) {
    if (c->isElement()) items.push_back(std::static_pointer_cast<Element>(c));
  }
  return ElementCollection(std::move(items));
}

// Iterative preorder walk with an explicit stack, so depth does not grow the call stack. The
// element itself is not listed: for children A(B) and C it yields A, B, C.
ElementCollection Element::All() const {
  std::vector<ElementPtr> items;
  struct Frame {
    const Element* element;
    std::size_t next;
  };
  std::vector<Frame> stack{{this, 0}};
  while (!stack.empty()) {
    // top is a reference into stack; it is not used after the push below, which may reallocate.
    Frame& top = stack.back();
    if (top.next >= top.element->children_.size()) {
      stack.pop_back();
      continue;
    }
    const NodePtr& child = top.element->children_[top.next++];
    if (!child->isElement()) continue;
    items.push_back(std::static_pointer_cast<Element>(child));
    const auto* e = static_cast<const Element*>(child.get());
    if (!e->children_.empty()) stack.push_back({e, 0});
  }
  return ElementCollection(std::move(items));
}

// Sets only the back pointer and position; the caller puts the node into children_.
void Element::adopt(Node& child, std::size_t index) {
  child.parent_ = this;
  child.index_ = static_cast<std::uint32_t>(index);
}

// For example, after removing index 1 of four children, the former 2 and 3 become 1 and 2.
void Element::renumberFrom(std::size_t index) {
  for (std::size_t i = index; i < children_.size(); ++i)
    children_[i]->index_ = static_cast<std::uint32_t>(i);
}

bool Element::canAdopt(const Node* child) const {
  if (child == nullptr || child == this) return false;
  // A node with children could be one of our ancestors; taking it would make a cycle.
  const Element* e = child->asElement();
  // An ancestor always has at least one child, so a text node or a childless element can be taken
  // without walking the parent chain.
  if (e == nullptr || e->children_.empty()) return true;
  for (const Element* a = parent_; a != nullptr; a = a->parent_) {
    if (a == e) return false;
  }
  return true;
}

bool Element::appendChild(NodePtr child) {
  if (!canAdopt(child.get())) return false;
  // Removal comes first, so a child already here is moved to the end, and children_.size() below
  // is read after it has shrunk.
  child->remove();
  adopt(*child, children_.size());
  children_.push_back(std::move(child));
  return true;
}

bool Element::insertChildAt(std::size_t index, NodePtr child) {
  if (!canAdopt(child.get())) return false;
  child->remove();
  // An index past the end appends: index 10 with 3 children inserts at 3. Because the child is
  // removed first, the index applies to the list without it.
  if (index > children_.size()) index = children_.size();
  // The reference is taken before the pointer is moved into the vector.
  Node& c = *child;
  children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(index), std::move(child));
  adopt(c, index);
  renumberFrom(index + 1);
  return true;
}

bool Element::insertBefore(NodePtr child, const Node* reference) {
  // A null reference, or one with another parent, appends instead.
  if (reference == nullptr || reference->parent_ != this) return appendChild(std::move(child));
  if (!canAdopt(child.get())) return false;
  // Removing the child first may shift the reference, so read its index afterwards.
  child->remove();
  return insertChildAt(reference->index_, std::move(child));
}

NodePtr Element::removeChildAt(std::size_t index) {
  // An out-of-range index removes nothing and returns null. Otherwise the caller gets the only
  // reference this element held.
  if (index >= children_.size()) return nullptr;
  NodePtr child = std::move(children_[index]);
  children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(index));
  child->parent_ = nullptr;
  renumberFrom(index);
  return child;
}

std::vector<NodePtr> Element::takeChildren() {
  std::vector<NodePtr> taken = std::move(children_);
  // A moved-from vector has an unspecified state, so clear() leaves children_ definitely empty.
  children_.clear();
  for (NodePtr& c : taken)
    c->parent_ = nullptr;
  return taken;
}

std::u16string_view Element::TagName() const {
  // Unknown elements and stray end tags keep their name in their own text; a stray P end tag reads
  // as "/P".
  if (id_ == TagId::Unknown || id_ == TagId::Stray) return OwnText();
  return TagNameOf(id_);
}

// ---------------------------------------------------------------- Element: attributes

namespace {

bool NamesMatch(std::u16string_view a, std::u16string_view b, int flags) {
  // Without kMatchCase, names compare ignoring ASCII case, so "ID" finds "id".
  return (flags & kMatchCase) ? a == b : EqualsAsciiIgnoreCase(a, b);
}

}  // namespace

const Attribute* Element::findAttribute(std::u16string_view name, int flags) const {
  for (const Attribute& a : attributes_) {
    // The first match in attribute order wins when names repeat.
    if (NamesMatch(a.name, name, flags)) return &a;
  }
  return nullptr;
}

std::optional<std::u16string> Element::getAttribute(std::u16string_view name, int flags) const {
  const Attribute* a = findAttribute(name, flags);
  if (a == nullptr) return std::nullopt;
  return a->value;
}

void Element::setAttribute(std::u16string_view name, std::u16string_view value, int flags) {
  // An empty name is ignored.
  if (name.empty()) return;
  for (Attribute& a : attributes_) {
    // An existing attribute keeps its place and the spelling of its name; only its value changes.
    if (NamesMatch(a.name, name, flags)) {
      a.value.assign(value);
      a.hasValue = true;
      return;
    }
  }
  attributes_.push_back(Attribute{std::u16string(name), std::u16string(value), true});
}

bool Element::removeAttribute(std::u16string_view name, int flags) {
  // Only the first matching attribute is removed; the result tells whether one was found.
  for (auto it = attributes_.begin(); it != attributes_.end(); ++it) {
    if (NamesMatch(it->name, name, flags)) {
      attributes_.erase(it);
      return true;
    }
  }
  return false;
}

std::u16string Element::id() const {
  // A missing id and an empty one both read as "".
  return getAttribute(u"id").value_or(std::u16string());
}
std::u16string Element::name() const {
  return getAttribute(u"name").value_or(std::u16string());
}

Style Element::style() {
  // The Style holds a shared pointer to this element, so the element must be owned by one.
  return Style(std::static_pointer_cast<Element>(shared_from_this()));
}

// ---------------------------------------------------------------- Element: HTML and text

std::u16string Element::innerHTML() const {
  std::u16string out;
  AppendInnerHtml(*this, out);
  return out;
}

namespace {

// Table structure, HTML, markup, stray end tags and void elements refuse new inner content.
bool RefusesInnerWrite(const Element& e) {
  switch (e.tagId()) {
    case TagId::TABLE:
    case TagId::THEAD:
    case TagId::TBODY:
    case TagId::TFOOT:
    case TagId::TR:
    case TagId::HTML:
    case TagId::Markup:
    case TagId::Stray:
      return true;
    default:
      return e.isVoid();
  }
}

// Whether written nodes can stand in `parent` as a reload reads them back: a P holds no
// block that its start tag would close it before; rows, sections and cells stand only
// in the table structure that holds them.
bool FitsIn(const Element& parent, const std::vector<NodePtr>& nodes) {
  const TagId p = parent.tagId();
  for (const NodePtr& n : nodes) {
    const Element* e = n->asElement();
    // Text, markup and stray end tags can stand anywhere and are never the reason for a refusal.
    if (e == nullptr || e->isMarkup() || e->isStrayEndTag()) continue;
    const TagId id = e->tagId();
    // For example, a block whose tag carries kClosesP cannot sit inside a P; a TD written straight
    // into a TABLE is refused by the TD case below.
    if (p == TagId::P && HasFlag(id, kClosesP)) return false;
    switch (id) {
      case TagId::TR:
        if (p != TagId::TABLE && p != TagId::THEAD && p != TagId::TBODY && p != TagId::TFOOT)
          return false;
        break;
      case TagId::THEAD:
      case TagId::TBODY:
      case TagId::TFOOT:
        if (p != TagId::TABLE) return false;
        break;
      case TagId::TD:
      case TagId::TH:
        if (p != TagId::TR) return false;
        break;
      default:
        break;
    }
  }
  return true;
}

bool RefusesOuterWrite(const Element& e) {
  switch (e.tagId()) {
    case TagId::THEAD:
    case TagId::TBODY:
    case TagId::TFOOT:
    case TagId::TR:
    case TagId::TD:
    case TagId::TH:
    case TagId::CAPTION:
    case TagId::HTML:
    case TagId::HEAD:
    case TagId::BODY:
      return true;
    default:
      return false;
  }
}

}  // namespace

EditStatus Element::setInnerHTML(std::u16string_view html) {
  if (RefusesInnerWrite(*this)) return EditStatus::Refused;
  // The raw-text check comes before any parse, so the markup in html is never interpreted for
  // these elements.
  if (HasFlag(id_, kRawText)) {
    // SCRIPT, STYLE, TEXTAREA and the like take the text as their verbatim content.
    takeChildren();
    if (!html.empty()) appendChild(std::make_shared<Text>(std::u16string(html), true));
    return EditStatus::Ok;
  }
  // Whether the new children fit is told from the elements that would land here alone,
  // so the old children are freed before the new tree is built rather than kept beside
  // it in case of a refusal.
  {
    Element shape(id_, isMarkup() ? std::u16string() : OwnText());
    // The parse result and FitsIn must both pass; otherwise the element is left untouched.
    const bool fits = ParseFragmentShapeInto(shape, html, parent_);
    if (!fits || !FitsIn(*this, shape.childNodes()))
      return EditStatus::Refused;  // reads back differently
  }
  // Reached only once both checks pass, so a refusal never frees the old children.
  takeChildren();
  ParseFragmentInto(*this, html);
  return EditStatus::Ok;
}

OuterHtmlResult Element::setOuterHTML(std::u16string_view html) {
  // Besides the status, the result returns the nodes that replaced this element.
  OuterHtmlResult result;
  if (RefusesOuterWrite(*this)) {
    result.status = EditStatus::Refused;
    return result;
  }
  if (parent_ == nullptr) {
    result.status = EditStatus::Detached;
    return result;
  }
  // Parse in a stand-in for the parent, so the same context rules apply.
  Element& parent = *parent_;
  Element context(parent.id_, parent.isMarkup() ? std::u16string() : parent.OwnText());
  // The grandparent is passed as context, just as parent_ is for inner writes.
  const bool fits = ParseFragmentInto(context, html, parent.parent_);
  result.nodes = context.takeChildren();
  if (!fits || !FitsIn(parent, result.nodes)) {  // a tree a reload would not give back
    result.nodes.clear();
    result.status = EditStatus::Refused;
    return result;
  }

  // Read before removal, since removeChildAt renumbers the following siblings.
  const std::size_t at = index_;
  NodePtr self = parent.removeChildAt(at);  // keeps this element alive until we return
  const std::size_t count = result.nodes.size();
  // insert copies the pointers, so the caller's result.nodes and the parent share the new nodes.
  parent.children_.insert(parent.children_.begin() + static_cast<std::ptrdiff_t>(at),
                          result.nodes.begin(), result.nodes.end());
  for (std::size_t i = 0; i < count; ++i)
    parent.adopt(*parent.children_[at + i], at + i);
  // For example, [X, this, Y] with two new nodes becomes [X, n0, n1, Y], and renumbering from 3
  // gives Y index 3.
  parent.renumberFrom(at + count);
  return result;
}

EditStatus Element::setInnerText(std::u16string_view text) {
  // Raw-text elements take the text verbatim through setInnerHTML, which checks for refusal
  // itself.
  if (HasFlag(id_, kRawText)) return setInnerHTML(text);
  if (RefusesInnerWrite(*this)) return EditStatus::Refused;
  takeChildren();
  std::size_t start = 0;
  // Each CR, LF or CR LF pair becomes one BR: "a\r\nb\n" yields Text "a", BR, Text "b", BR, and
  // "\n\n" yields two BRs with no text.
  for (std::size_t i = 0; i <= text.size(); ++i) {
    const bool end = i == text.size();
    if (!end && text[i] != u'\r' && text[i] != u'\n') continue;
    if (i > start) appendChild(CreateText(std::u16string(text.substr(start, i - start))));
    if (end) break;
    appendChild(CreateElement(TagId::BR));
    // A CR followed by LF is skipped as one break, so it gives one BR, not two.
    if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    start = i + 1;
  }
  return EditStatus::Ok;
}

// ---------------------------------------------------------------- factories

ElementPtr CreateElement(TagId id) {
  return std::make_shared<Element>(id, std::u16string());
}

// Known names get their TagId, "!" gives an empty markup element, and any other name is kept as
// Unknown in its normalized form.
ElementPtr CreateElement(std::u16string_view tagName) {
  const TagId id = LookupTag(tagName);
  if (id != TagId::Unknown) return CreateElement(id);
  if (tagName == u"!") return CreateMarkup(std::u16string());
  return std::make_shared<Element>(TagId::Unknown, NormalizeUnknownName(tagName));
}

ElementPtr CreateMarkup(std::u16string text) {
  auto e = std::make_shared<Element>(TagId::Markup, std::u16string());
  e->setMarkup(std::move(text));
  return e;
}

// Stored as "/" plus the canonical name for a known tag, or the normalized written name otherwise.
ElementPtr CreateStrayEndTag(std::u16string_view writtenName) {
  const TagId known = LookupTag(writtenName);
  std::u16string name = u"/";
  name += known != TagId::Unknown ? std::u16string(TagNameOf(known))
                                  : NormalizeUnknownName(writtenName);
  return std::make_shared<Element>(TagId::Stray, std::move(name));
}

TextPtr CreateText(std::u16string data) {
  return std::make_shared<Text>(std::move(data));
}

}  // namespace quillet::engine
