#include "html/object_list.h"

namespace quillet::html {

std::size_t ListCursor::Advance(std::size_t count) {
  if (count == 0) return text::kNotFound;
  last_ = last_ >= count ? 1 : last_ + 1;
  return last_ - 1;
}

void ListCursor::Removed(std::size_t index, std::size_t countAfter) {
  const std::size_t removed = index + 1;
  if (last_ == removed) {
    // The element read last is gone: step back so that its follower comes next, and from
    // the first place back to the new last element so that the read wraps to the follower.
    last_ = removed == 1 ? countAfter : removed - 1;
  } else if (last_ > removed) {
    // An earlier element is gone: the element read last moved down one place.
    --last_;
  }
}

}  // namespace quillet::html
