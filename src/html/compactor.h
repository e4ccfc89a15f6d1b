// Text shortened in place: the pieces kept move down over the removed ones, so a long text
// is never held twice.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quillet::html {

// Everything before the write position is final and everything from the read position on
// is still as it was, so searches from the read position see the original text.
class Compactor {
 public:
  explicit Compactor(std::u16string& text) : text_(text) {}
  // Keeps text[read..from), then puts replacement (no longer than text[from..to)) where
  // text[from..to) was.
  void Replace(std::size_t from, std::size_t to, std::u16string_view replacement) {
    Keep(from);
    std::char_traits<char16_t>::copy(text_.data() + write_, replacement.data(), replacement.size());
    write_ += replacement.size();
    read_ = to;
  }
  std::size_t Read() const { return read_; }
  // Keeps the rest and cuts the text to what was written.
  void Finish() {
    Keep(text_.size());
    text_.resize(write_);
  }

 private:
  void Keep(std::size_t until) {
    if (write_ != read_) {
      std::char_traits<char16_t>::move(text_.data() + write_, text_.data() + read_, until - read_);
    }
    write_ += until - read_;
    read_ = until;
  }

  std::u16string& text_;
  std::size_t write_ = 0;
  std::size_t read_ = 0;
};

}  // namespace quillet::html
