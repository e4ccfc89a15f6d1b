// Changes of the view as splices: each replaces a range of one parent's children.
#pragma once

#include <cstddef>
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

// Applies splices to a view; false when one names a parent that is not there or a range
// outside its children.
bool Apply(ViewTree& tree, const std::vector<Splice>& splices);

// JSON text of a node, of a whole view ({"full":...}) and of splices ({"splice":[...]}).
void AppendNodeJson(std::string& out, const ViewNode& node);
std::string FullViewJson(const ViewTree& tree);
std::string SpliceJson(const std::vector<Splice>& splices);

}  // namespace quillet::web
