// CNumBox: keeps a text box numeric within limits. Every change rewrites the text as the
// absolute value of the number it begins with, held within the limits, in general number
// format; an empty text stays empty. Focus selects the whole text.
#pragma once

#include <limits>
#include <optional>
#include <string>

#include "platform/ui/controls.h"
#include "tables/text_field.h"

namespace quillet::tables {

class CNumBox final : public TextField {
 public:
  static constexpr float kLargest = std::numeric_limits<float>::max();

  // Takes over the box's Change and GotFocus events (handlers set before still run after).
  // With a maximum, the box also takes no more characters than the maximum has.
  void Init(ui::TextBox& box, std::optional<float> maximum = std::nullopt);
  void SetLimits(float minimum, float maximum);

  std::u16string Name() const override { return box_ ? box_->Name() : std::u16string(); }
  std::u16string Text() const override { return box_ ? box_->Text() : std::u16string(); }
  void SetText(std::u16string_view text) override;

  float Minimum() const { return minimum_; }
  float Maximum() const { return maximum_; }

 private:
  void TextChanged();
  void SetMaxLengthFor(float maximum);

  ui::TextBox* box_ = nullptr;
  float minimum_ = 0;
  float maximum_ = kLargest;
};

}  // namespace quillet::tables
