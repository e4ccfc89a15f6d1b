// Changes of the view as splices: each replaces a range of one parent's children.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "web/view_tree.h"

namespace quillet::web {

struct Splice {
  NodeId parent = kBodyId;
  std::size_t start = 0;
  std::size_t remove = 0;
  std::vector<ViewNode> insert;

  friend bool operator==(const Splice&, const Splice&) = default;
};

// Gives a node that is inserted again (it was in the old view) a new id.
using RenewId = std::function<NodeId(const ViewNode&)>;

// The splices that turn old into now (applied in order). Per parent the unchanged runs of
// children at both ends are kept (and compared inside), the rest is replaced. Every node
// that the splices insert and that the old view held gets a new id through renew (the
// page then never holds two nodes of one id), which is written into now. Without renew,
// ids stay as they are.
std::vector<Splice> Diff(const ViewTree& old, ViewTree& now, const RenewId& renew);

// Applies splices to a view; false when one names a parent that is not there or a range
// outside its children.
bool Apply(ViewTree& tree, const std::vector<Splice>& splices);

// JSON text of a node, of a whole view ({"full":...}) and of splices ({"splice":[...]}).
void AppendNodeJson(std::string& out, const ViewNode& node);
std::string FullViewJson(const ViewTree& tree);
std::string SpliceJson(const std::vector<Splice>& splices);

}  // namespace quillet::web
