/*
 * Updates a view tree in place to match the engine's tree and records the splices that do the same
 * on the page. For each parent, Children keeps the shown children still matching at both ends,
 * compares them inside through Pair, and replaces the differing middle by one splice of fresh
 * nodes with new ids. Each splice index counts positions after the earlier splices to that parent,
 * so the page must apply them in the order Take returns.
 */
#include "web/view_reconcile.h"

#include <cstring>

namespace quillet::web {
namespace {

// Text compared as bytes: every text of the document is compared on every update.
bool SameText(const std::u16string& a, const std::u16string& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(char16_t)) == 0;
}

// One instance serves one walk: it shares the ids, picture mapping, collected splices and current
// depth across all calls until Take.
class Reconciler {
 public:
  Reconciler(NodeIds& ids, const PictureAddress& picture) : ids_(ids), picture_(picture) {}

  // All indices here count shown children only; engine children that ShowsInView rejects have no
  // place in view.
  void Children(NodeId parent, const engine::Element& element, std::vector<ViewNode>& view) {
    // Most parents kept all their children: they are compared in one pass, without
    // collecting anything.
    const auto& children = element.childNodes();
    const bool styleSheet = element.tagId() == engine::TagId::STYLE;
    std::size_t kept = 0;
    std::size_t next = 0;
    for (; next < children.size(); ++next) {
      const engine::Node& child = *children[next];
      if (!ShowsInView(child)) continue;
      if (kept >= view.size() || !view[kept].Shows(children[next])) break;
      ++kept;
    }
    // Each shown child matched its view node one to one, so they are only compared inside.
    if (next == children.size() && kept == view.size()) {
      std::size_t i = 0;
      for (const engine::NodePtr& child : children) {
        if (!ShowsInView(*child)) continue;
        Pair(parent, i, *child, view[i], styleSheet);
        ++i;
      }
      return;
    }
    std::vector<const engine::NodePtr*> now;
    now.reserve(children.size());
    for (const engine::NodePtr& child : children) {
      if (ShowsInView(*child)) now.push_back(&child);
    }
    const std::size_t shorter = std::min(view.size(), now.size());
    std::size_t prefix = 0;
    while (prefix < shorter && view[prefix].Shows(*now[prefix]))
      ++prefix;
    std::size_t suffix = 0;
    // The bound shorter - prefix keeps the suffix out of the prefix: view [A,B] against [A,C,B]
    // gives prefix 1 and suffix 1, so one splice inserts C at index 1.
    while (suffix < shorter - prefix &&
           view[view.size() - 1 - suffix].Shows(*now[now.size() - 1 - suffix]))
      ++suffix;
    for (std::size_t i = 0; i < prefix; ++i)
      Pair(parent, i, **now[i], view[i], styleSheet);
    const std::size_t oldMiddle = view.size() - prefix - suffix;
    const std::size_t newMiddle = now.size() - prefix - suffix;
    // With both middles empty nothing moved and no splice is sent.
    if (oldMiddle > 0 || newMiddle > 0) {
      Splice splice{parent, prefix, oldMiddle, {}};
      std::vector<ViewNode> fresh;
      fresh.reserve(newMiddle);
      for (std::size_t i = prefix; i < prefix + newMiddle; ++i)
        fresh.push_back(Fresh(**now[i]));
      splice.insert = fresh;
      const auto at = view.begin() + static_cast<std::ptrdiff_t>(prefix);
      view.erase(at, at + static_cast<std::ptrdiff_t>(oldMiddle));
      view.insert(view.begin() + static_cast<std::ptrdiff_t>(prefix),
                  std::make_move_iterator(fresh.begin()), std::make_move_iterator(fresh.end()));
      splices_.push_back(std::move(splice));
    }
    // Paired after the splice at indices of the updated view, so any splice they add already
    // counts the middle's new length.
    for (std::size_t k = 0; k < suffix; ++k) {
      const std::size_t at = now.size() - suffix + k;
      Pair(parent, at, **now[at], view[at], styleSheet);
    }
  }

  std::vector<Splice> Take() { return std::move(splices_); }

 private:
  // Deeper content is left out, as BuildView leaves it.
  static constexpr int kMaxDepth = 400;

  bool SameAttributes(const engine::Element& element, const ViewNode& view) const {
    if (element.attributes().empty()) return view.attributes.empty();
    return ViewAttributesOf(element, picture_) == view.attributes;
  }

  // styleSheet: node is a child of a style element, whose text the view carries cleaned.
  void Pair(NodeId parent, std::size_t at, const engine::Node& node, ViewNode& view,
            bool styleSheet) {
    const engine::Element* element = node.asElement();
    if (element == nullptr) {
      const engine::Text* text = node.asText();
      // A style element's text is compared cleaned, as the view holds it; a changed text, or a
      // node that is neither text nor element, falls through to replacement.
      if (text && !styleSheet && SameText(text->data(), view.text)) return;
      if (text && styleSheet && CleanStyleSheet(text->data(), picture_) == view.text) return;
    } else if (SameAttributes(*element, view)) {
      // Past kMaxDepth the children are not compared; an element whose attributes changed is
      // rebuilt with its whole subtree.
      if (depth_ < kMaxDepth) {
        ++depth_;
        Children(view.id, *element, view.children);
        --depth_;
      }
      return;
    }
    view = Fresh(node);
    splices_.push_back(Splice{parent, at, 1, {view}});
  }

  // A node and its subtree as new to the page: every node gets a new id.
  ViewNode Fresh(const engine::Node& node) {
    ids_.Renew(node);
    ViewNode built = BuildNode(node, ids_, picture_, depth_);
    RenewBelow(built);
    return built;
  }

  void RenewBelow(ViewNode& node) {
    for (ViewNode& child : node.children) {
      // A child whose engine node is gone keeps the id BuildNode gave it.
      if (const auto engineNode = child.node.lock()) child.id = ids_.Renew(*engineNode);
      RenewBelow(child);
    }
  }

  NodeIds& ids_;
  const PictureAddress& picture_;
  std::vector<Splice> splices_;
  int depth_ = 0;
};

}  // namespace

std::vector<Splice> Reconcile(ViewTree& view, const engine::Element& body, NodeIds& ids,
                              const PictureAddress& picture) {
  Reconciler reconciler(ids, picture);
  reconciler.Children(kBodyId, body, view.children);
  return reconciler.Take();
}

}  // namespace quillet::web
