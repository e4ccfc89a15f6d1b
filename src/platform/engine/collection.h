// A snapshot list of elements, as the object model's collections were read: length,
// item by position, item by id or name.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "platform/engine/node.h"

namespace quillet::engine {

class ElementCollection {
 public:
  ElementCollection() = default;
  explicit ElementCollection(std::vector<ElementPtr> items) : items_(std::move(items)) {}

  std::size_t length() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  // Null past the end.
  ElementPtr item(std::size_t index) const;
  // Elements whose id or name attribute equals idOrName (case-insensitive). The object
  // model answered one element when one matched and a collection when several did:
  // length() tells which.
  ElementCollection namedItems(std::u16string_view idOrName) const;
  // The first element whose id or name equals idOrName, or null.
  ElementPtr namedItem(std::u16string_view idOrName) const;

  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }
  const std::vector<ElementPtr>& items() const { return items_; }

 private:
  std::vector<ElementPtr> items_;
};

}  // namespace quillet::engine
