// Places in the view named without node ids. A page that lost its session replays the
// edits the new session has not seen: their places must name the same spots in a view of
// the same document built afresh, whose ids differ and whose spelling marks stand
// elsewhere. A portable place is the path of element children from the body (a spelling
// mark does not count: its text belongs to its parent) and, in the element the path ends
// at, the count of characters and elements before the place.
#pragma once

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "web/json.h"
#include "web/view_tree.h"

namespace quillet::web {

struct PortablePoint {
  std::vector<std::size_t> path;
  std::size_t offset = 0;
};

// Reads {"path": [...], "offset": N}; nullopt when the value is not one.
std::optional<PortablePoint> PortablePointOf(const json::Value& value);

// The view's [id, offset] for a portable place (offset: characters in a text node, child
// index in an element, as the page's points); nullopt when the path leads nowhere.
std::optional<std::pair<NodeId, std::size_t>> ResolvePortable(const ViewTree& view,
                                                              const PortablePoint& point);

// A place as its block's path (as above) and the count of characters of the texts inside
// that element before it: {"path": [...], "chars": N}. The page names places so while
// typing it showed before the server confirmed it is in flight: such a place does not move
// when the server wraps formatting around typed text, as an element count would.
struct BlockPoint {
  std::vector<std::size_t> path;
  std::size_t chars = 0;
};

// Reads {"path": [...], "chars": N}; nullopt when the value is not one.
std::optional<BlockPoint> BlockPointOf(const json::Value& value);

// The view's [id, offset] for a block place: in the first text where the count is reached
// (the end of a text where two meet), or the element's end; nullopt when the path leads
// nowhere.
std::optional<std::pair<NodeId, std::size_t>> ResolveBlockPoint(const ViewTree& view,
                                                                 const BlockPoint& point);

// The portable form of the view's point [id, offset]; nullopt when no node has the id.
std::optional<PortablePoint> PortableOf(const ViewTree& view, NodeId id, std::size_t offset);
json::Value PortableJson(const PortablePoint& point);

// The child at index of the view node parent (kBodyId: the body); null when there is none.
const ViewNode* ChildAt(const ViewTree& view, NodeId parent, std::size_t index);

}  // namespace quillet::web
