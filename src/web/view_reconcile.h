// Brings the page's view up to date with the engine's tree in place, walking both side by
// side, and answers the splices that do the same on the page. Unchanged nodes are compared,
// not rebuilt, so an edit in a long document costs a walk and sends only what changed.
#pragma once

#include <vector>

#include "platform/engine/node.h"
#include "web/view_patch.h"
#include "web/view_tree.h"

namespace quillet::web {

// view must be the view of body built with the same ids (by BuildView or an earlier
// Reconcile). Per parent the children whose ids kept their place at both ends are kept
// (and compared inside); a kept node whose own text or attributes changed is replaced;
// the rest is replaced. Every node a splice inserts gets a new id.
std::vector<Splice> Reconcile(ViewTree& view, const engine::Element& body, NodeIds& ids,
                              const PictureAddress& picture);

}  // namespace quillet::web
