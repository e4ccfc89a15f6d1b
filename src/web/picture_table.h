// The pictures a session's page may load through /picture: addresses from the document
// (fetched as the page's browser would) and files the control's dialogs show.
#pragma once

#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quillet::web {

struct PictureSource {
  std::u16string address;  // as the document writes it, or a file's path
  bool localFile = false;  // a file a dialog shows
};

// Thread-safe: the session's thread adds, the server's threads read.
class PictureTable {
 public:
  // The number of the source (the same number for the same source).
  std::size_t Add(PictureSource source);
  std::optional<PictureSource> At(std::size_t number) const;

 private:
  mutable std::mutex mutex_;
  std::vector<PictureSource> sources_;
  std::unordered_map<std::u16string, std::size_t> numbers_;  // keyed by kind and address
};

}  // namespace quillet::web
