// CList: an ordered list of shared object references with a cyclic read cursor.
//
// Indices are 0-based; FindItem gives text::kNotFound for an object that is not held.
// The list holds references only: removing an element releases the list's reference.
#pragma once

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include "platform/text/text.h"

namespace quillet::html {

// The read cursor of a CList, kept apart from the element type. It remembers the element
// read last (none before the first read) and follows removals so that the next read
// returns the element that followed the last one read.
class ListCursor {
 public:
  // Moves to the next element of a list of count elements, back to the first after the
  // last, and returns its index; kNotFound (cursor unchanged) for an empty list.
  std::size_t Advance(std::size_t count);
  // Follows the removal of the element at index.
  void Removed(std::size_t index, std::size_t countAfter);
  void Reset() { last_ = 0; }

 private:
  std::size_t last_ = 0;  // 1 + index of the element read last; 0 before the first read
};

template <typename T>
class CList {
 public:
  using Pointer = std::shared_ptr<T>;

  // The element at index, or none when the index is out of range.
  Pointer Item(std::size_t index) const {
    return index < items_.size() ? items_[index] : Pointer();
  }

  // The first index holding this very object (identity, not equality), or kNotFound.
  std::size_t FindItem(const T* object) const {
    for (std::size_t i = 0; i < items_.size(); ++i) {
      if (items_[i].get() == object) return i;
    }
    return text::kNotFound;
  }
  std::size_t FindItem(const Pointer& object) const { return FindItem(object.get()); }

  // The element after the one read last, cycling back to the first; none when empty.
  Pointer NextItem() {
    const std::size_t index = cursor_.Advance(items_.size());
    return index == text::kNotFound ? Pointer() : items_[index];
  }

  std::size_t Count() const { return items_.size(); }

  // Appends the object.
  void Add(Pointer object) { items_.push_back(std::move(object)); }

  // Removes the first entry holding this very object; nothing happens when it is not held.
  void Remove(const T* object) {
    const std::size_t index = FindItem(object);
    if (index == text::kNotFound) return;
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
    cursor_.Removed(index, items_.size());
  }
  void Remove(const Pointer& object) { Remove(object.get()); }

  // Releases every element and resets the cursor.
  void Clear() {
    items_.clear();
    cursor_.Reset();
  }

 private:
  std::vector<Pointer> items_;
  ListCursor cursor_;
};

}  // namespace quillet::html
