/*
 * Keeps a text as one buffer with a gap in it. Callers give logical positions, and a logical
 * position p at or past gapStart_ sits at p plus the gap width in buffer_. Each edit first moves
 * the gap to its position, so edits made walking forward shift only the characters between one
 * edit and the next. Replace fills the gap with new text, widening it when short, and Take closes
 * it.
 */
#include "html/gap_text.h"

#include <algorithm>

namespace quillet::html {

void GapText::MoveGap(std::size_t to) {
  // Moving left shifts the characters [to, gapStart_) to sit just before gapEnd_. Moving right
  // brings count characters from after the gap down to gapStart_. Either way the gap width stays
  // the same.
  if (to < gapStart_) {
    const std::size_t count = gapStart_ - to;
    std::copy_backward(buffer_.begin() + static_cast<std::ptrdiff_t>(to),
                       buffer_.begin() + static_cast<std::ptrdiff_t>(gapStart_),
                       buffer_.begin() + static_cast<std::ptrdiff_t>(gapEnd_));
    gapStart_ -= count;
    gapEnd_ -= count;
  } else if (to > gapStart_) {
    const std::size_t count = to - gapStart_;
    std::copy_n(buffer_.begin() + static_cast<std::ptrdiff_t>(gapEnd_), count,
                buffer_.begin() + static_cast<std::ptrdiff_t>(gapStart_));
    gapStart_ += count;
    gapEnd_ += count;
  }
}

std::u16string_view GapText::From(std::size_t from) {
  // Putting the gap before from makes the rest of the text contiguous in buffer_.
  if (from < gapStart_) MoveGap(from);
  const std::u16string_view all = buffer_;
  return all.substr(std::min(all.size(), from + (gapEnd_ - gapStart_)));
}

void GapText::Erase(std::size_t at, std::size_t count) {
  MoveGap(at);
  // Widening the gap end is the deletion; the clamp makes a count past the end delete only up to
  // the end.
  gapEnd_ = std::min(buffer_.size(), gapEnd_ + count);
}

void GapText::Replace(std::size_t at, std::size_t count, std::u16string_view replacement) {
  Erase(at, count);
  if (gapEnd_ - gapStart_ < replacement.size() &&
      buffer_.capacity() - buffer_.size() >= replacement.size()) {
    // The string's spare room widens the gap where it stands.
    const std::size_t size = buffer_.size();
    const std::size_t extra = buffer_.capacity() - size;
    buffer_.resize(buffer_.capacity());
    std::copy_backward(buffer_.begin() + static_cast<std::ptrdiff_t>(gapEnd_),
                       buffer_.begin() + static_cast<std::ptrdiff_t>(size), buffer_.end());
    gapEnd_ += extra;
  }
  if (gapEnd_ - gapStart_ < replacement.size()) {
    // Widen the gap by an eighth of the text at least, so that growth is amortized, into a
    // buffer of just that size: a long document is not held twice over.
    const std::size_t extra = std::max(replacement.size(), buffer_.size() / 8 + 16);
    std::u16string grown(buffer_.size() + extra, u'\0');
    std::copy_n(buffer_.begin(), gapStart_, grown.begin());
    std::copy(buffer_.begin() + static_cast<std::ptrdiff_t>(gapEnd_), buffer_.end(),
              grown.begin() + static_cast<std::ptrdiff_t>(gapEnd_ + extra));
    buffer_ = std::move(grown);
    gapEnd_ += extra;
  }
  std::copy(replacement.begin(), replacement.end(),
            buffer_.begin() + static_cast<std::ptrdiff_t>(gapStart_));
  gapStart_ += replacement.size();
}

std::u16string GapText::Take() {
  buffer_.erase(gapStart_, gapEnd_ - gapStart_);
  gapStart_ = gapEnd_ = 0;
  return std::move(buffer_);
}

}  // namespace quillet::html
