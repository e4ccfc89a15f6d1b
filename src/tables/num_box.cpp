#include "tables/num_box.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "platform/text/number.h"

namespace quillet::tables {
namespace {

// A single-precision number in general format, with the digits single precision holds
// ("0.1", not the double's "0.100000001490116").
std::u16string FormatSingle(float value) {
  char digits[32];
  const auto written = std::to_chars(digits, digits + sizeof digits, value);
  *written.ptr = '\0';
  return text::FormatGeneralNumber(std::strtod(digits, nullptr));
}

}  // namespace

void CNumBox::Init(ui::TextBox& box, std::optional<float> maximum) {
  box_ = &box;
  minimum_ = 0;
  maximum_ = kLargest;
  if (maximum) {
    maximum_ = *maximum;
    SetMaxLengthFor(*maximum);
  }
  box.Change = [this, before = std::function<void()>(box.Change.Current())] {
    TextChanged();
    if (before) before();
  };
  box.GotFocus = [this, before = std::function<void()>(box.GotFocus.Current())] {
    if (box_ != nullptr) box_->SelectAll();
    if (before) before();
  };
}

void CNumBox::SetLimits(float minimum, float maximum) {
  minimum_ = minimum;
  maximum_ = maximum;
  SetMaxLengthFor(maximum);
}

void CNumBox::SetText(std::u16string_view text) {
  if (box_ != nullptr) box_->SetText(std::u16string(text));
}

void CNumBox::SetMaxLengthFor(float maximum) {
  if (box_ != nullptr) box_->SetMaxLength(FormatSingle(maximum).size());
}

void CNumBox::TextChanged() {
  if (box_ == nullptr || box_->Text().empty()) return;
  // Held in single precision, as the limits are.
  float value = std::fabs(static_cast<float>(text::LeadingNumber(box_->Text()).value_or(0)));
  if (value < minimum_) value = minimum_;
  if (value > maximum_) value = maximum_;
  const std::u16string written = FormatSingle(value);
  // Setting the same text raises no Change, so the rewrite ends here. The caret stays at
  // the end, where the person goes on typing.
  if (written == box_->Text()) return;
  box_->SetText(written);
  box_->SetSelStart(written.size());
}

}  // namespace quillet::tables
