#include "web/view_patch.h"

#include <unordered_set>

#include "web/json.h"

namespace quillet::web {
namespace {

void CollectIds(const std::vector<ViewNode>& nodes, std::unordered_set<NodeId>& ids) {
  for (const ViewNode& node : nodes) {
    ids.insert(node.id);
    CollectIds(node.children, ids);
  }
}

class Differ {
 public:
  Differ(const ViewTree& old, const RenewId& renew) : renew_(renew) {
    if (renew_) CollectIds(old.children, oldIds_);
  }

  void Children(NodeId parent, const std::vector<ViewNode>& old, std::vector<ViewNode>& now) {
    const std::size_t shorter = std::min(old.size(), now.size());
    std::size_t prefix = 0;
    while (prefix < shorter && old[prefix].id == now[prefix].id)
      ++prefix;
    std::size_t suffix = 0;
    while (suffix < shorter - prefix &&
           old[old.size() - 1 - suffix].id == now[now.size() - 1 - suffix].id)
      ++suffix;
    for (std::size_t i = 0; i < prefix; ++i)
      Pair(parent, i, old[i], now[i]);
    const std::size_t oldMiddle = old.size() - prefix - suffix;
    const std::size_t newMiddle = now.size() - prefix - suffix;
    if (oldMiddle > 0 || newMiddle > 0) {
      Splice splice{parent, prefix, oldMiddle, {}};
      for (std::size_t i = prefix; i < prefix + newMiddle; ++i) {
        Renew(now[i]);
        splice.insert.push_back(now[i]);
      }
      splices_.push_back(std::move(splice));
    }
    for (std::size_t k = 0; k < suffix; ++k) {
      const std::size_t at = now.size() - suffix + k;
      Pair(parent, at, old[old.size() - suffix + k], now[at]);
    }
  }

  std::vector<Splice> Take() { return std::move(splices_); }

 private:
  // A child that kept its place: compared inside, or replaced when it changed itself.
  void Pair(NodeId parent, std::size_t at, const ViewNode& old, ViewNode& now) {
    if (old.tag == now.tag && old.attributes == now.attributes && old.text == now.text) {
      if (!now.IsText()) Children(now.id, old.children, now.children);
      return;
    }
    Renew(now);
    splices_.push_back(Splice{parent, at, 1, {now}});
  }

  void Renew(ViewNode& node) {
    if (!renew_) return;
    if (oldIds_.contains(node.id)) node.id = renew_(node);
    for (ViewNode& child : node.children)
      Renew(child);
  }

  const RenewId& renew_;
  std::unordered_set<NodeId> oldIds_;
  std::vector<Splice> splices_;
};

std::vector<ViewNode>* FindChildren(std::vector<ViewNode>& nodes, NodeId id) {
  for (ViewNode& node : nodes) {
    if (node.id == id) return &node.children;
    if (auto* found = FindChildren(node.children, id)) return found;
  }
  return nullptr;
}

void AppendAttributes(std::string& out, const ViewAttributes& attributes) {
  out += '[';
  bool first = true;
  for (const auto& [name, value] : attributes) {
    if (!first) out += ',';
    first = false;
    out += '[';
    json::AppendQuoted(out, name);
    out += ',';
    json::AppendQuoted(out, value);
    out += ']';
  }
  out += ']';
}

void AppendNodes(std::string& out, const std::vector<ViewNode>& nodes) {
  out += '[';
  bool first = true;
  for (const ViewNode& node : nodes) {
    if (!first) out += ',';
    first = false;
    AppendNodeJson(out, node);
  }
  out += ']';
}

}  // namespace

std::vector<Splice> Diff(const ViewTree& old, ViewTree& now, const RenewId& renew) {
  Differ differ(old, renew);
  differ.Children(kBodyId, old.children, now.children);
  return differ.Take();
}

bool Apply(ViewTree& tree, const std::vector<Splice>& splices) {
  for (const Splice& splice : splices) {
    std::vector<ViewNode>* children =
        splice.parent == kBodyId ? &tree.children : FindChildren(tree.children, splice.parent);
    if (children == nullptr || splice.start > children->size() ||
        splice.remove > children->size() - splice.start) {
      return false;
    }
    const auto at = children->begin() + static_cast<std::ptrdiff_t>(splice.start);
    children->erase(at, at + static_cast<std::ptrdiff_t>(splice.remove));
    children->insert(children->begin() + static_cast<std::ptrdiff_t>(splice.start),
                     splice.insert.begin(), splice.insert.end());
  }
  return true;
}

void AppendNodeJson(std::string& out, const ViewNode& node) {
  out += "{\"i\":";
  out += std::to_string(node.id);
  if (node.IsText()) {
    out += ",\"x\":";
    json::AppendQuoted(out, node.text);
  } else {
    out += ",\"t\":";
    json::AppendQuoted(out, node.tag);
    out += ",\"a\":";
    AppendAttributes(out, node.attributes);
    out += ",\"c\":";
    AppendNodes(out, node.children);
  }
  out += '}';
}

std::string FullViewJson(const ViewTree& tree) {
  std::string out = "{\"full\":{\"head\":[";
  bool first = true;
  for (const std::u16string& css : tree.head) {
    if (!first) out += ',';
    first = false;
    json::AppendQuoted(out, css);
  }
  out += "],\"bodyAttrs\":";
  AppendAttributes(out, tree.bodyAttributes);
  out += ",\"children\":";
  AppendNodes(out, tree.children);
  out += "}}";
  return out;
}

std::string SpliceJson(const std::vector<Splice>& splices) {
  std::string out = "{\"splice\":[";
  bool first = true;
  for (const Splice& splice : splices) {
    if (!first) out += ',';
    first = false;
    out += "{\"parent\":";
    out += std::to_string(splice.parent);
    out += ",\"start\":";
    out += std::to_string(splice.start);
    out += ",\"remove\":";
    out += std::to_string(splice.remove);
    out += ",\"insert\":";
    AppendNodes(out, splice.insert);
    out += '}';
  }
  out += "]}";
  return out;
}

}  // namespace quillet::web
