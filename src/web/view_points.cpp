/*
 * Translates between places in the view (a node id plus an offset) and portable places that the
 * page can match without the spelling marks. Portable places consist of a path of element indices
 * from the body and a count of items, where each text character and each element is one item.
 * Flatten lifts a mark's children into the mark's place, so a place reads the same with and
 * without the marks. PortableOf goes from a view place to a portable one; ResolvePortable and
 * ResolveBlockPoint go back, the latter counting text characters only. Tree walks use explicit
 * stacks or the flattened child lists rather than recursion.
 */
#include "web/view_points.h"

#include <algorithm>
#include <unordered_map>

namespace quillet::web {
namespace {

constexpr std::size_t kMaxPathDepth = 512;

// A mark is a span whose class attribute contains ovMisspelled anywhere in it.
bool IsSpellingMark(const ViewNode& node) {
  if (node.tag != u"span") return false;
  return std::any_of(node.attributes.begin(), node.attributes.end(), [](const auto& attribute) {
    return attribute.first == u"class" &&
           attribute.second.find(u"ovMisspelled") != std::u16string::npos;
  });
}

// A child as the portable places see it: a spelling mark's children stand in its place.
struct FlatChild {
  const ViewNode* node;
  NodeId parent;      // the view node that holds it
  std::size_t index;  // its index there
};

// One level of marks is all the control makes; a mark inside a mark counts as an element.
void Flatten(const std::vector<ViewNode>& children, NodeId parent, std::vector<FlatChild>& out) {
  // Each flat child keeps the view node that really holds it and its index there, which lets
  // ResolvePortable return a place inside a mark.
  for (std::size_t i = 0; i < children.size(); ++i) {
    const ViewNode& child = children[i];
    if (!IsSpellingMark(child)) {
      out.push_back({&child, parent, i});
      continue;
    }
    for (std::size_t j = 0; j < child.children.size(); ++j)
      out.push_back({&child.children[j], child.id, j});
  }
}

// Walks with its own stack: a hostile document may nest deeper than a thread's stack.
const ViewNode* FindNode(const std::vector<ViewNode>& nodes, NodeId id) {
  std::vector<const ViewNode*> pending;
  for (const ViewNode& node : nodes)
    pending.push_back(&node);
  while (!pending.empty()) {
    const ViewNode* node = pending.back();
    pending.pop_back();
    if (node->id == id) return node;
    for (const ViewNode& child : node->children)
      pending.push_back(&child);
  }
  return nullptr;
}

// A text node counts one item per UTF-16 unit; any element counts one item.
std::size_t ItemsOf(const ViewNode& node) {
  return node.IsText() ? node.text.size() : 1;
}

// A child's items, a spelling mark counting its children's.
std::size_t FlatItemsOf(const ViewNode& node) {
  if (!IsSpellingMark(node)) return ItemsOf(node);
  std::size_t items = 0;
  for (const ViewNode& child : node.children)
    items += ItemsOf(child);
  return items;
}

// Each node's parent, the body's children having none.
void MapParents(const std::vector<ViewNode>& nodes,
                std::unordered_map<const ViewNode*, const ViewNode*>& parents) {
  std::vector<const ViewNode*> pending;
  for (const ViewNode& node : nodes)
    pending.push_back(&node);
  while (!pending.empty()) {
    const ViewNode* node = pending.back();
    pending.pop_back();
    for (const ViewNode& child : node->children) {
      parents[&child] = node;
      pending.push_back(&child);
    }
  }
}

}  // namespace

// Three cases decide the offset's meaning: a character offset in a text, a child index in a mark,
// or a child index in any other element or the body. E.g. with body children "ab", a mark around
// "cd", and a p, the text "cd" at 1 gives path [] and offset 2 + 1 = 3.
std::optional<PortablePoint> PortableOf(const ViewTree& view, NodeId id, std::size_t offset) {
  std::unordered_map<const ViewNode*, const ViewNode*> parents;
  MapParents(view.children, parents);
  const auto parentOf = [&parents](const ViewNode* node) -> const ViewNode* {
    const auto found = parents.find(node);
    return found == parents.end() ? nullptr : found->second;
  };
  const auto childrenOf = [&view](const ViewNode* node) -> const std::vector<ViewNode>& {
    return node == nullptr ? view.children : node->children;
  };
  // Items of container's flat children before stop (all of them when stop is not there).
  const auto itemsBefore = [&](const ViewNode* container, const ViewNode* stop) {
    std::vector<FlatChild> flat;
    Flatten(childrenOf(container), container ? container->id : kBodyId, flat);
    std::size_t items = 0;
    for (const FlatChild& child : flat) {
      if (child.node == stop) break;
      items += ItemsOf(*child.node);
    }
    return items;
  };
  const ViewNode* node = id == kBodyId ? nullptr : FindNode(view.children, id);
  if (id != kBodyId && node == nullptr) return std::nullopt;
  const ViewNode* container = nullptr;  // null: the body
  std::size_t items = 0;
  // A text inside a mark belongs to the mark's parent, and the offset is capped at the text's
  // length.
  if (node != nullptr && node->IsText()) {
    const ViewNode* parent = parentOf(node);
    container = parent != nullptr && IsSpellingMark(*parent) ? parentOf(parent) : parent;
    items = itemsBefore(container, node) + std::min(offset, node->text.size());
  } else if (node != nullptr && IsSpellingMark(*node)) {
    container = parentOf(node);
    for (const ViewNode& sibling : childrenOf(container)) {
      if (&sibling == node) break;
      items += FlatItemsOf(sibling);
    }
    for (std::size_t i = 0; i < std::min(offset, node->children.size()); ++i)
      items += ItemsOf(node->children[i]);
  } else {
    // An element or the body is its own container, and offset counts its children as flat items.
    container = node;
    const auto& kids = childrenOf(node);
    for (std::size_t i = 0; i < std::min(offset, kids.size()); ++i)
      items += FlatItemsOf(kids[i]);
  }
  PortablePoint point;
  point.offset = items;
  // Climbs from the container to the body, skipping any mark above it. At each level the index
  // counts only the elements before it, because texts get no path step. The steps are gathered
  // bottom-up and then reversed.
  for (const ViewNode* at = container; at != nullptr;) {
    const ViewNode* parent = parentOf(at);
    const ViewNode* holder =
        parent != nullptr && IsSpellingMark(*parent) ? parentOf(parent) : parent;
    std::vector<FlatChild> flat;
    Flatten(childrenOf(holder), holder ? holder->id : kBodyId, flat);
    std::size_t index = 0;
    for (const FlatChild& child : flat) {
      if (child.node == at) break;
      if (!child.node->IsText()) ++index;
    }
    point.path.push_back(index);
    at = holder;
  }
  std::reverse(point.path.begin(), point.path.end());
  return point;
}

json::Value PortableJson(const PortablePoint& point) {
  json::Value path = json::Array();
  for (const std::size_t step : point.path)
    path.Push(step);
  json::Value value;
  value.Set("path", std::move(path));
  value.Set("offset", point.offset);
  return value;
}

// Unlike the portable places, index here is a raw child index, with marks counted as ordinary
// children.
const ViewNode* ChildAt(const ViewTree& view, NodeId parent, std::size_t index) {
  const std::vector<ViewNode>* children = &view.children;
  if (parent != kBodyId) {
    const ViewNode* node = FindNode(view.children, parent);
    if (node == nullptr) return nullptr;
    children = &node->children;
  }
  return index < children->size() ? &(*children)[index] : nullptr;
}

namespace {

// Reads a path of element indices and a count named by `count`.
std::optional<std::pair<std::vector<std::size_t>, std::size_t>> PathAndCount(
    const json::Value& value, std::string_view count) {
  if (!value.IsObject()) return std::nullopt;
  const json::Value& path = value["path"];
  const auto number = value[count].Integer();
  // Negative or non-integer numbers and paths longer than kMaxPathDepth are refused, so the later
  // walk stays bounded.
  if (!number || *number < 0 || !path.IsArray() || path.Items().size() > kMaxPathDepth)
    return std::nullopt;
  std::vector<std::size_t> steps;
  for (const json::Value& item : path.Items()) {
    const auto step = item.Integer();
    if (!step || *step < 0) return std::nullopt;
    steps.push_back(static_cast<std::size_t>(*step));
  }
  return std::pair{std::move(steps), static_cast<std::size_t>(*number)};
}

// The element a path leads to: its id (kBodyId for the body) and children; nullopt when
// the path leads nowhere.
std::optional<std::pair<NodeId, const std::vector<ViewNode>*>> ElementAtPath(
    const ViewTree& view, const std::vector<std::size_t>& path) {
  NodeId container = kBodyId;
  const std::vector<ViewNode>* children = &view.children;
  // Each step picks that-numbered element among the flat children, with texts skipped and a mark's
  // children in its place; an empty path means the body.
  for (const std::size_t step : path) {
    std::vector<FlatChild> flat;
    Flatten(*children, container, flat);
    std::size_t elements = 0;
    const ViewNode* next = nullptr;
    for (const FlatChild& child : flat) {
      if (child.node->IsText()) continue;
      if (elements++ == step) {
        next = child.node;
        break;
      }
    }
    if (next == nullptr) return std::nullopt;
    container = next->id;
    children = &next->children;
  }
  return std::pair{container, children};
}

}  // namespace

std::optional<PortablePoint> PortablePointOf(const json::Value& value) {
  auto read = PathAndCount(value, "offset");
  if (!read) return std::nullopt;
  return PortablePoint{std::move(read->first), read->second};
}

std::optional<BlockPoint> BlockPointOf(const json::Value& value) {
  auto read = PathAndCount(value, "chars");
  if (!read) return std::nullopt;
  return BlockPoint{std::move(read->first), read->second};
}

std::optional<std::pair<NodeId, std::size_t>> ResolveBlockPoint(const ViewTree& view,
                                                                const BlockPoint& point) {
  const auto element = ElementAtPath(view, point.path);
  if (!element) return std::nullopt;
  const auto [container, children] = *element;
  std::size_t left = point.chars;
  // The texts inside the element in document order, with a stack of our own.
  std::vector<const ViewNode*> pending;
  // Children are pushed in reverse so that popping yields the texts in document order.
  for (auto child = children->rbegin(); child != children->rend(); ++child)
    pending.push_back(&*child);
  while (!pending.empty()) {
    const ViewNode* node = pending.back();
    pending.pop_back();
    if (node->IsText()) {
      // Using <= makes a boundary land at the end of the earlier text, e.g. texts "ab" and "cd"
      // with 2 characters give ("ab", 2), not ("cd", 0).
      if (left <= node->text.size()) return std::pair{node->id, left};
      left -= node->text.size();
      continue;
    }
    for (auto child = node->children.rbegin(); child != node->children.rend(); ++child)
      pending.push_back(&*child);
  }
  // A count past all the text lands at the end of the element, after its last raw child.
  return std::pair{container, children->size()};
}

std::optional<std::pair<NodeId, std::size_t>> ResolvePortable(const ViewTree& view,
                                                              const PortablePoint& point) {
  const auto element = ElementAtPath(view, point.path);
  if (!element) return std::nullopt;
  const auto [container, children] = *element;
  std::vector<FlatChild> flat;
  Flatten(*children, container, flat);
  std::size_t left = point.offset;
  for (const FlatChild& child : flat) {
    if (child.node->IsText()) {
      if (left <= child.node->text.size()) return std::pair{child.node->id, left};
      left -= child.node->text.size();
      continue;
    }
    // An element with no items left before it resolves to the place just before it, in its real
    // holder, which may be a mark. Otherwise the element uses up one item.
    if (left == 0) return std::pair{child.parent, child.index};
    --left;
  }
  return std::pair{container, children->size()};
}

}  // namespace quillet::web
