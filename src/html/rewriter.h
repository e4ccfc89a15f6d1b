// Front-to-back rewrites of a long text whose replacements may be longer than what they
// replace, without a second copy of the text where its string has the room.
//
// A pass is written once as a template over its sink and run twice: with a RewriteMeasure,
// which learns the result's length and how far the writing ever runs ahead of the reading,
// then with a Rewriter, which moves the text right by that much (when the string has the
// capacity; otherwise it writes into a new string of the exact size) and writes the result
// over what it has read. Both sinks take the same calls:
//   Replace(from, to, text): keep input[read, from), then put text for input[from, to)
// with from and to never going back, and text never pointing into the input. The pass may
// read the input anywhere from its last `to` on.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

namespace quillet::html {

class RewriteMeasure {
 public:
  void Replace(std::size_t from, std::size_t to, std::u16string_view text) {
    written_ += from - read_ + text.size();
    read_ = to;
    changed_ = changed_ || to != from || !text.empty();
    if (written_ > read_) lead_ = std::max(lead_, written_ - read_);
  }
  bool Changed() const { return changed_; }
  // How far the output ever runs ahead of the input.
  std::size_t Lead() const { return lead_; }
  // The result's length, for an input of inputSize.
  std::size_t ResultSize(std::size_t inputSize) const { return written_ + inputSize - read_; }

 private:
  std::size_t read_ = 0;
  std::size_t written_ = 0;
  std::size_t lead_ = 0;
  bool changed_ = false;
};

class Rewriter {
 public:
  Rewriter(std::u16string& text, const RewriteMeasure& measure)
      : text_(text), size_(text.size()), resultSize_(measure.ResultSize(text.size())) {
    const std::size_t lead = measure.Lead();
    if (inPlace_ = text_.capacity() >= size_ + lead; inPlace_) {
      text_.resize(size_ + lead);
      std::char_traits<char16_t>::move(text_.data() + lead, text_.data(), size_);
      input_ = std::u16string_view(text_).substr(lead, size_);
      out_ = text_.data();
    } else {
      separate_.resize(resultSize_);
      input_ = text_;
      out_ = separate_.data();
    }
  }
  Rewriter(const Rewriter&) = delete;
  Rewriter& operator=(const Rewriter&) = delete;

  // The text as it was, to be read by the second run of the pass.
  std::u16string_view Input() const { return input_; }

  void Replace(std::size_t from, std::size_t to, std::u16string_view text) {
    Keep(from);
    std::char_traits<char16_t>::copy(out_ + written_, text.data(), text.size());
    written_ += text.size();
    read_ = to;
  }
  // Keeps the rest and leaves the result in the text.
  void Finish() {
    Keep(size_);
    if (inPlace_) {
      text_.resize(resultSize_);
    } else {
      text_ = std::move(separate_);
    }
  }

 private:
  void Keep(std::size_t until) {
    std::char_traits<char16_t>::move(out_ + written_, input_.data() + read_, until - read_);
    written_ += until - read_;
    read_ = until;
  }

  std::u16string& text_;
  std::u16string separate_;
  std::size_t size_;
  std::size_t resultSize_;
  bool inPlace_ = false;
  std::u16string_view input_;
  char16_t* out_ = nullptr;
  std::size_t read_ = 0;
  std::size_t written_ = 0;
};

}  // namespace quillet::html
