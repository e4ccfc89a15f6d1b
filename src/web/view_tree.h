// The page's view of the document: the body as a tree of nodes with stable ids, cleaned
// by the view's allow-list (web/view_sanitize.h) of everything that could run in the page
// or load from elsewhere, with picture addresses pointing at the server.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/engine/node.h"
#include "web/view_sanitize.h"

namespace quillet::web {

using NodeId = std::uint64_t;
// The body's id in splices and selections.
inline constexpr NodeId kBodyId = 0;

using ViewAttributes = std::vector<std::pair<std::u16string, std::u16string>>;

struct ViewNode {
  NodeId id = 0;
  std::u16string tag;  // lower case; empty for a text node
  ViewAttributes attributes;
  std::u16string text;  // a text node's characters
  std::vector<ViewNode> children;
  // The engine's node (not compared). Held weakly, it also tells a node from a later one
  // at the same address.
  std::weak_ptr<const engine::Node> node;

  bool Shows(const engine::NodePtr& engineNode) const {
    return !node.owner_before(engineNode) && !engineNode.owner_before(node);
  }

  bool IsText() const { return tag.empty(); }
  // Same ids, tags, attributes, text and children.
  friend bool operator==(const ViewNode& a, const ViewNode& b);
};

struct ViewTree {
  std::vector<std::u16string> head;  // the text of the head's style sheets
  ViewAttributes bodyAttributes;
  std::vector<ViewNode> children;

  friend bool operator==(const ViewTree&, const ViewTree&) = default;
};

// The ids of the engine's nodes: stable while a node lives, never reused.
class NodeIds {
 public:
  NodeId IdOf(const engine::Node& node);
  // A new id for a node (the old one no longer names anything).
  NodeId Renew(const engine::Node& node);
  // The live node of an id, or null.
  engine::NodePtr NodeOf(NodeId id) const;
  std::optional<NodeId> Find(const engine::Node& node) const;
  // Forgets the nodes that no longer exist.
  void Prune();
  std::size_t Size() const { return byNode_.size(); }

 private:
  struct Entry {
    std::weak_ptr<engine::Node> node;
    NodeId id = 0;
  };
  std::unordered_map<const engine::Node*, Entry> byNode_;
  std::unordered_map<NodeId, std::weak_ptr<engine::Node>> byId_;
  NodeId next_ = 1;
};

// Whether a node of the engine shows in the view (comments and hidden elements such as
// scripts, embedded frames, objects and media do not).
bool ShowsInView(const engine::Node& node);

// Whether a text node is (part of) a style sheet of the body, which the view carries
// cleaned.
bool IsStyleSheetText(const engine::Node& node);
// A text node's characters as the view carries them.
std::u16string ViewTextOf(const engine::Text& text, const PictureAddress& picture);

// The head's style sheets and the body's attributes only (no children).
ViewTree BuildHeadAndBody(const engine::Element* head, const engine::Element& body,
                          const PictureAddress& picture);

// Builds the view of a document whose body is body (and head, if any).
ViewTree BuildView(const engine::Element* head, const engine::Element& body, NodeIds& ids,
                   const PictureAddress& picture);

// The view of one node (at depth levels below the body's children) and its subtree.
ViewNode BuildNode(const engine::Node& node, NodeIds& ids, const PictureAddress& picture,
                   int depth);

// The cleaned attributes of an element as the view carries them.
ViewAttributes ViewAttributesOf(const engine::Element& element, const PictureAddress& picture);

}  // namespace quillet::web
