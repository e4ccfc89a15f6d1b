/*
 * Turns the engine's head and body into the view tree. BuildView first takes the head's style
 * sheets and the body's attributes from BuildHeadAndBody, then AddChildren and BuildNode call each
 * other to walk the body's subtree, leaving out every node ShowsInView rejects. Each ViewNode gets
 * its id from NodeIds, which holds each node weakly, so a freed node and a later one at the same
 * address never share an id. Tags outside the allow-list become the neutral element, and
 * attributes and style-sheet text go through the cleaning functions together with the picture
 * address mapper.
 */
#include "web/view_tree.h"

#include <array>

#include "platform/engine/tags.h"
#include "platform/text/text.h"
#include "web/view_rules.h"

namespace quillet::web {
namespace {

// Deeper content is left out of the view: the page's tree and this builder's stack stay
// bounded.
constexpr int kMaxDepth = 400;

// Lower case, so the show rule lookup and the tag the view carries do not depend on how the
// document spelled the tag.
std::u16string LowerTag(const engine::Element& element) {
  return text::ToLower(element.TagName());
}

// The tag the view builds an element as: its own, or a plain span for one outside the
// allow-list.
std::u16string ViewTagOf(const engine::Element& element) {
  std::u16string tag = LowerTag(element);
  // Any show value other than AsIs falls back to the neutral element; only AsIs keeps the
  // element's own tag.
  if (ShowOf(tag) != ElementShow::AsIs) return std::u16string(view_rules::kNeutralElement);
  return tag;
}

// Whether known tags show, by id (ShowsInView runs for every node on every update).
std::array<bool, engine::kTagCount> HiddenTags() {
  // Indexed by TagId and value-initialised to all false. Markup and Stray are hidden outright, and
  // names from the hidden list that LookupTag does not know are skipped here, because ShowsInView
  // checks Unknown tags by their text instead.
  std::array<bool, engine::kTagCount> hidden{};
  hidden[static_cast<std::size_t>(engine::TagId::Markup)] = true;
  hidden[static_cast<std::size_t>(engine::TagId::Stray)] = true;
  for (const std::u16string_view name : view_rules::HiddenElements()) {
    const engine::TagId id = engine::LookupTag(name);
    if (id != engine::TagId::Unknown) hidden[static_cast<std::size_t>(id)] = true;
  }
  return hidden;
}

// Declared ahead because BuildNode and AddChildren recurse into each other.
void AddChildren(const engine::Element& parent, std::vector<ViewNode>& into, NodeIds& ids,
                 const PictureAddress& picture, int depth);

}  // namespace

ViewNode BuildNode(const engine::Node& node, NodeIds& ids, const PictureAddress& picture,
                   int depth) {
  ViewNode view;
  view.id = ids.IdOf(node);
  // shared_from_this needs the node to be owned by a shared_ptr; the weak copy lets Shows tell
  // this node from a later one at the same address.
  view.node = node.shared_from_this();
  const engine::Element* element = node.asElement();
  // A node that is neither element nor text keeps an empty tag and empty text, so IsText reports
  // true for it.
  if (element == nullptr) {
    if (const engine::Text* text = node.asText()) view.text = ViewTextOf(*text, picture);
    return view;
  }
  view.tag = ViewTagOf(*element);
  view.attributes = ViewAttributesOf(*element, picture);
  // At kMaxDepth the element is still shown, but without children; depth starts at 0 for the
  // body's own children.
  if (depth < kMaxDepth) AddChildren(*element, view.children, ids, picture, depth + 1);
  return view;
}

namespace {

void AddChildren(const engine::Element& parent, std::vector<ViewNode>& into, NodeIds& ids,
                 const PictureAddress& picture, int depth) {
  // An upper bound only: children that ShowsInView rejects are reserved for but never added.
  into.reserve(parent.childNodes().size());
  for (const engine::NodePtr& child : parent.childNodes()) {
    if (ShowsInView(*child)) into.push_back(BuildNode(*child, ids, picture, depth));
  }
}

bool SameContent(const ViewNode& a, const ViewNode& b) {
  // The weak node pointer is left out of the comparison; children are compared through operator==
  // and so recurse.
  return a.id == b.id && a.tag == b.tag && a.attributes == b.attributes && a.text == b.text &&
         a.children == b.children;
}

}  // namespace

bool operator==(const ViewNode& a, const ViewNode& b) {
  return SameContent(a, b);
}

NodeId NodeIds::IdOf(const engine::Node& node) {
  const auto found = byNode_.find(&node);
  // An expired entry means the node at this address died, so whatever lives there now gets a fresh
  // id instead of the dead node's.
  if (found != byNode_.end() && !found->second.node.expired()) return found->second.id;
  return Renew(node);
}

NodeId NodeIds::Renew(const engine::Node& node) {
  // The maps hold non-const weak pointers, so the const node is cast back to non-const once here.
  auto shared = std::const_pointer_cast<engine::Node>(node.shared_from_this());
  Entry& entry = byNode_[&node];
  // operator[] creates an entry with id 0; since next_ starts at 1 and is never 0 here, 0 marks a
  // new entry. Erasing the old id makes NodeOf return null for it from now on.
  if (entry.id != 0) byId_.erase(entry.id);
  entry.node = shared;
  entry.id = next_++;
  byId_[entry.id] = shared;
  return entry.id;
}

engine::NodePtr NodeIds::NodeOf(NodeId id) const {
  const auto found = byId_.find(id);
  // lock gives null for a node that has died, just as for an id never handed out.
  return found == byId_.end() ? nullptr : found->second.lock();
}

std::optional<NodeId> NodeIds::Find(const engine::Node& node) const {
  const auto found = byNode_.find(&node);
  // Unlike IdOf, Find never assigns an id, so it can run on a const NodeIds.
  if (found == byNode_.end() || found->second.node.expired()) return std::nullopt;
  return found->second.id;
}

void NodeIds::Prune() {
  // Each map is swept on its own; ids already dropped by Renew are no longer in byId_.
  std::erase_if(byNode_, [](const auto& entry) { return entry.second.node.expired(); });
  std::erase_if(byId_, [](const auto& entry) { return entry.second.expired(); });
}

bool ShowsInView(const engine::Node& node) {
  // Raw text (style sheets, text areas) shows; hidden elements are left out as a whole.
  const engine::Element* element = node.asElement();
  if (element == nullptr) return true;
  // Built once, on the first call.
  static const std::array<bool, engine::kTagCount> kHidden = HiddenTags();
  const engine::TagId id = element->tagId();
  // Names the engine does not know are checked by their text.
  if (id == engine::TagId::Unknown) return ShowOf(element->TagName()) != ElementShow::Hidden;
  return !kHidden[static_cast<std::size_t>(id)];
}

bool IsStyleSheetText(const engine::Node& node) {
  const engine::ElementPtr parent = node.parentElement();
  // Only a text node whose direct parent is a STYLE element counts.
  return parent && parent->tagId() == engine::TagId::STYLE;
}

std::u16string ViewTextOf(const engine::Text& text, const PictureAddress& picture) {
  if (IsStyleSheetText(text)) return CleanStyleSheet(text.data(), picture);
  return text.data();
}

ViewAttributes ViewAttributesOf(const engine::Element& element, const PictureAddress& picture) {
  ViewAttributes out;
  // Attributes are judged against the tag the view builds, so an element shown as the neutral
  // element gets that element's attribute rules.
  const std::u16string tag = ViewTagOf(element);
  for (const engine::Attribute& attribute : element.attributes()) {
    // A nullopt from ViewAttributeValue drops the attribute; kept names go out in lower case.
    std::u16string name = text::ToLower(attribute.name);
    if (auto value = ViewAttributeValue(tag, name, attribute.value, picture))
      out.emplace_back(std::move(name), std::move(*value));
  }
  return out;
}

ViewTree BuildView(const engine::Element* head, const engine::Element& body, NodeIds& ids,
                   const PictureAddress& picture) {
  ViewTree tree = BuildHeadAndBody(head, body, picture);
  // The body's children start at depth 0.
  AddChildren(body, tree.children, ids, picture, 0);
  return tree;
}

ViewTree BuildHeadAndBody(const engine::Element* head, const engine::Element& body,
                          const PictureAddress& picture) {
  ViewTree tree;
  if (head != nullptr) {
    for (const engine::NodePtr& child : head->childNodes()) {
      const engine::Element* element = child->asElement();
      // Only STYLE elements that are direct children of the head count. Their text children are
      // joined into one sheet before cleaning, which gives one head entry per STYLE element, even
      // an empty one.
      if (element == nullptr || element->tagId() != engine::TagId::STYLE) continue;
      std::u16string css;
      for (const engine::NodePtr& part : element->childNodes()) {
        if (const engine::Text* text = part->asText()) css += text->data();
      }
      tree.head.push_back(CleanStyleSheet(css, picture));
    }
  }
  tree.bodyAttributes = ViewAttributesOf(body, picture);
  return tree;
}

}  // namespace quillet::web
