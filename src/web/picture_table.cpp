/*
 * Numbers picture sources under one lock: Add reuses the number of a known kind and address, At
 * looks one up, empty past the end.
 */
#include "web/picture_table.h"

namespace quillet::web {

std::size_t PictureTable::Add(PictureSource source) {
  // The prefix keeps a file and an address of the same text apart.
  std::u16string key = source.localFile ? u"f:" : u"a:";
  key += source.address;
  const std::lock_guard lock(mutex_);
  const auto found = numbers_.find(key);
  if (found != numbers_.end()) return found->second;
  sources_.push_back(std::move(source));
  numbers_.emplace(std::move(key), sources_.size() - 1);
  return sources_.size() - 1;
}

std::optional<PictureSource> PictureTable::At(std::size_t number) const {
  const std::lock_guard lock(mutex_);
  if (number >= sources_.size()) return std::nullopt;
  return sources_[number];
}

}  // namespace quillet::web
