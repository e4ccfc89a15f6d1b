/*
 * Makes a combo box an attribute value both ways: Init stores the box, its mode and, for a value
 * list, the split values. SetText then selects the matching entry or falls back, and Text reads
 * back the listed value or the box's text.
 */
#include "tables/option_box.h"

#include "platform/text/text.h"

namespace quillet::tables {

void COptionBox::Init(ui::ComboBox& combo, int mode, std::u16string_view values) {
  combo_ = &combo;
  mode_ = mode;
  values_.clear();
  if (mode != kValueList) return;
  // Empty pieces are kept: ",left,center" gives "", "left", "center", so value i pairs with entry
  // i.
  std::size_t from = 0;
  for (;;) {
    const std::size_t comma = values.find(u',', from);
    values_.emplace_back(values.substr(from, comma - from));
    if (comma == std::u16string_view::npos) break;
    from = comma + 1;
  }
}

std::size_t COptionBox::Match(std::u16string_view value) const {
  if (mode_ == kValueList) {
    for (std::size_t i = 0; i < values_.size(); ++i) {
      if (text::EqualsIgnoreCase(values_[i], value)) {
        // A matching value has no entry when the list is shorter than the value list.
        return i < combo_->ListCount() ? i : ui::kNoItem;
      }
    }
    return ui::kNoItem;
  }
  for (std::size_t i = 1; i < combo_->ListCount(); ++i) {
    const std::u16string& entry = combo_->List(i);
    const bool matches =
        mode_ == kValueStartsWithEntry   ? text::StartsWith(value, entry, text::Compare::Text)
        : mode_ == kEntryStartsWithValue ? text::StartsWith(entry, value, text::Compare::Text)
                                         : text::EqualsIgnoreCase(entry, value);
    if (matches) return i;
  }
  return ui::kNoItem;
}

void COptionBox::SetText(std::u16string_view value) {
  if (combo_ == nullptr) return;
  const std::size_t match = value.empty() ? ui::kNoItem : Match(value);
  if (match != ui::kNoItem) {
    combo_->SetListIndex(match);
  } else if (!combo_->IsEditable()) {
    if (combo_->ListCount() > 0) combo_->SetListIndex(0);
  } else {
    combo_->SetListIndex(ui::kNoItem);
    combo_->SetText(std::u16string(value));
  }
}

std::u16string COptionBox::Text() const {
  if (combo_ == nullptr) return {};
  const std::size_t selected = combo_->ListIndex();
  if (mode_ == kValueList && selected != ui::kNoItem) {
    return selected < values_.size() ? values_[selected] : std::u16string();
  }
  if (!combo_->IsEditable() && (selected == ui::kNoItem || selected == 0)) return {};
  return combo_->Text();
}

}  // namespace quillet::tables
