/*
 * Keeps a copy of the page's view tree in step by applying splices, each of which replaces a range
 * of one parent's children, and writes a whole view or a list of splices as the JSON text sent to
 * the page. Nodes are written with short keys: i for the id, x for a text node's text, t, a and c
 * for an element's tag, attributes and children. Attributes go out as [name, value] pairs in their
 * stored order.
 */
#include "web/view_patch.h"

#include "web/json.h"

namespace quillet::web {
namespace {

// Depth-first search that returns the first node with the id, at any depth.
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

bool Apply(ViewTree& tree, const std::vector<Splice>& splices) {
  // Splices apply in order, each to the result of the ones before it. When one fails, false is
  // returned and the splices before it stay applied.
  for (const Splice& splice : splices) {
    std::vector<ViewNode>* children =
        splice.parent == kBodyId ? &tree.children : FindChildren(tree.children, splice.parent);
    // The remove test is written as a subtraction so that start + remove cannot overflow. With 5
    // children, start 3 and remove 2 pass, remove 3 fails, and start 5 with remove 0 appends.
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
  // The id comes first and is written for text nodes and elements alike; the other keys depend on
  // the node's kind.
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
