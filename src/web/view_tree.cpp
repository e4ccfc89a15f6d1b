#include "web/view_tree.h"

#include "platform/text/text.h"
#include "web/view_sanitize.h"

namespace quillet::web {
namespace {

// Deeper content is left out of the view: the page's tree and this builder's stack stay
// bounded.
constexpr int kMaxDepth = 400;

std::u16string LowerTag(const engine::Element& element) {
  return text::ToLower(element.TagName());
}

void AddChildren(const engine::Element& parent, std::vector<ViewNode>& into, NodeIds& ids,
                 const PictureAddress& picture, int depth);

}  // namespace

ViewNode BuildNode(const engine::Node& node, NodeIds& ids, const PictureAddress& picture,
                   int depth) {
  ViewNode view;
  view.id = ids.IdOf(node);
  view.node = node.shared_from_this();
  const engine::Element* element = node.asElement();
  if (element == nullptr) {
    if (const engine::Text* text = node.asText()) view.text = text->data();
    return view;
  }
  view.tag = LowerTag(*element);
  view.attributes = ViewAttributesOf(*element, picture);
  if (depth < kMaxDepth) AddChildren(*element, view.children, ids, picture, depth + 1);
  return view;
}

namespace {

void AddChildren(const engine::Element& parent, std::vector<ViewNode>& into, NodeIds& ids,
                 const PictureAddress& picture, int depth) {
  into.reserve(parent.childNodes().size());
  for (const engine::NodePtr& child : parent.childNodes()) {
    if (ShowsInView(*child)) into.push_back(BuildNode(*child, ids, picture, depth));
  }
}

bool SameContent(const ViewNode& a, const ViewNode& b) {
  return a.id == b.id && a.tag == b.tag && a.attributes == b.attributes && a.text == b.text &&
         a.children == b.children;
}

}  // namespace

bool operator==(const ViewNode& a, const ViewNode& b) {
  return SameContent(a, b);
}

NodeId NodeIds::IdOf(const engine::Node& node) {
  const auto found = byNode_.find(&node);
  if (found != byNode_.end() && !found->second.node.expired()) return found->second.id;
  return Renew(node);
}

NodeId NodeIds::Renew(const engine::Node& node) {
  auto shared = std::const_pointer_cast<engine::Node>(node.shared_from_this());
  Entry& entry = byNode_[&node];
  if (entry.id != 0) byId_.erase(entry.id);
  entry.node = shared;
  entry.id = next_++;
  byId_[entry.id] = shared;
  return entry.id;
}

engine::NodePtr NodeIds::NodeOf(NodeId id) const {
  const auto found = byId_.find(id);
  return found == byId_.end() ? nullptr : found->second.lock();
}

std::optional<NodeId> NodeIds::Find(const engine::Node& node) const {
  const auto found = byNode_.find(&node);
  if (found == byNode_.end() || found->second.node.expired()) return std::nullopt;
  return found->second.id;
}

void NodeIds::Prune() {
  std::erase_if(byNode_, [](const auto& entry) { return entry.second.node.expired(); });
  std::erase_if(byId_, [](const auto& entry) { return entry.second.expired(); });
}

bool ShowsInView(const engine::Node& node) {
  // Raw text (style sheets, text areas) shows; script elements are hidden as a whole.
  const engine::Element* element = node.asElement();
  if (element == nullptr) return true;
  // Known tags are decided by their id (this runs for every node on every update); names
  // the engine does not know are checked by their text.
  using engine::TagId;
  switch (element->tagId()) {
    case TagId::Markup:
    case TagId::Stray:
    case TagId::SCRIPT:
    case TagId::IFRAME:
    case TagId::FRAME:
    case TagId::FRAMESET:
    case TagId::OBJECT:
    case TagId::EMBED:
    case TagId::APPLET:
    case TagId::META:
    case TagId::BASE:
    case TagId::LINK:
    case TagId::TITLE:
      return false;
    case TagId::Unknown: {
      const std::u16string_view tag = element->TagName();
      return IsViewableTagName(tag) && !IsHiddenElement(tag);
    }
    default:
      return true;
  }
}

ViewAttributes ViewAttributesOf(const engine::Element& element, const PictureAddress& picture) {
  ViewAttributes out;
  const std::u16string tag = LowerTag(element);
  for (const engine::Attribute& attribute : element.attributes()) {
    std::u16string name = text::ToLower(attribute.name);
    switch (FateOf(tag, name, attribute.value)) {
      case AttributeFate::Keep:
        out.emplace_back(std::move(name), attribute.value);
        break;
      case AttributeFate::Picture:
        if (picture && !attribute.value.empty()) {
          out.emplace_back(std::move(name), picture(attribute.value));
        }
        break;
      case AttributeFate::Drop:
        break;
    }
  }
  return out;
}

ViewTree BuildView(const engine::Element* head, const engine::Element& body, NodeIds& ids,
                   const PictureAddress& picture) {
  ViewTree tree = BuildHeadAndBody(head, body, picture);
  AddChildren(body, tree.children, ids, picture, 0);
  return tree;
}

ViewTree BuildHeadAndBody(const engine::Element* head, const engine::Element& body,
                          const PictureAddress& picture) {
  ViewTree tree;
  if (head != nullptr) {
    for (const engine::NodePtr& child : head->childNodes()) {
      const engine::Element* element = child->asElement();
      if (element == nullptr || element->tagId() != engine::TagId::STYLE) continue;
      std::u16string css;
      for (const engine::NodePtr& part : element->childNodes()) {
        if (const engine::Text* text = part->asText()) css += text->data();
      }
      tree.head.push_back(std::move(css));
    }
  }
  tree.bodyAttributes = ViewAttributesOf(body, picture);
  return tree;
}

}  // namespace quillet::web
