// Text with a movable gap, for passes that delete as they walk forward through a long
// text: a deletion costs the distance from the previous one, not the length of the text.
//
// Positions are those of the text as it stands after the deletions made so far.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace quillet::html {

class GapText {
 public:
  explicit GapText(std::u16string text) : buffer_(std::move(text)) {}

  // The text from position from to its end.
  std::u16string_view From(std::size_t from);
  // Deletes count characters at position at.
  void Erase(std::size_t at, std::size_t count);
  // Replaces count characters at position at by replacement.
  void Replace(std::size_t at, std::size_t count, std::u16string_view replacement);
  // The text, closed up; the object is left empty.
  std::u16string Take();

 private:
  void MoveGap(std::size_t to);

  std::u16string buffer_;
  std::size_t gapStart_ = 0;  // the gap is buffer_[gapStart_, gapEnd_)
  std::size_t gapEnd_ = 0;
};

}  // namespace quillet::html
