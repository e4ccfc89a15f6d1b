/*
 * CVisualAttribute keeps the attribute's name and html flag, and points at exactly one field: a
 * text field, which is either the caller's helper or a wrapper it owns, or a check box. Init
 * resets the binding, empties the field into the indeterminate state and then shows the initial
 * value. SetValue and Value take the text path when the attribute has an html value and the
 * check-box path otherwise. A binding whose field kind does not match that flag reads empty and
 * ignores SetValue. Attr copies the attribute with the value read at that moment.
 */
#include "tables/visual_attribute.h"

#include "tables/option_box.h"

namespace quillet::tables {
namespace {

// A plain combo box as a field: an option box of mode 1 that it owns.
class ComboField final : public TextField {
 public:
  explicit ComboField(ui::ComboBox& combo) { box_.Init(combo, COptionBox::kEntryStartsWithValue); }
  std::u16string Name() const override { return box_.Name(); }
  std::u16string Text() const override { return box_.Text(); }
  void SetText(std::u16string_view text) override { box_.SetText(text); }

 private:
  COptionBox box_;
};

}  // namespace

void CVisualAttribute::Init(Field field, std::u16string name, std::u16string_view initial,
                            bool htmlValued, int checkedValue) {
  // The stored attribute's value stays empty; Attr fills in the field's value on a copy.
  attribute_.Init(std::move(name), std::u16string(), htmlValued);
  checkedValue_ = checkedValue;
  // Clearing every binding first lets Init be called again with a different field kind.
  owned_.reset();
  text_ = nullptr;
  check_ = nullptr;
  if (auto* helper = std::get_if<TextField*>(&field)) {
    text_ = *helper;
  } else if (auto* box = std::get_if<ui::TextBox*>(&field)) {
    owned_ = std::make_unique<TextBoxField>(**box);
  } else if (auto* combo = std::get_if<ui::ComboBox*>(&field)) {
    owned_ = std::make_unique<ComboField>(**combo);
  } else {
    check_ = std::get<ui::CheckBox*>(field);
  }
  // text_ points into owned_, so the wrapper lives until the next Init.
  if (owned_) text_ = owned_.get();
  // Emptying comes first, so the SetValue that follows records fresh given_ and shown_; a
  // non-empty initial value then ends the indeterminate state.
  SetIndeterminate(true);
  SetValue(initial);
}

void CVisualAttribute::SetValue(std::u16string_view value) {
  if (attribute_.HasHtmlValue()) {
    if (text_ == nullptr) return;
    text_->SetText(value);
    given_ = value;
    shown_ = text_->Text();
    return;
  }
  if (check_ == nullptr) return;
  // With checkedValue kUnchecked the mapping inverts: "True" unchecks the box and "False" checks
  // it. Only the exact text "False" maps to the opposite; any other non-empty text maps to
  // checkedValue.
  const int opposite =
      checkedValue_ == ui::CheckBox::kChecked ? ui::CheckBox::kUnchecked : ui::CheckBox::kChecked;
  check_->SetValue(value.empty()       ? ui::CheckBox::kGrayed
                   : value == u"False" ? opposite
                                       : checkedValue_);
}

std::u16string CVisualAttribute::Value() const {
  if (attribute_.HasHtmlValue()) {
    if (text_ == nullptr) return {};
    std::u16string text = text_->Text();
    // Example: given "x" while the field shows "y". As long as it still shows "y", Value is "x";
    // after an edit it is the edited text.
    return !given_.empty() && text == shown_ ? given_ : text;
  }
  if (check_ == nullptr || check_->Value() == ui::CheckBox::kGrayed) return {};
  return check_->Value() == checkedValue_ ? u"True" : u"False";
}

void CVisualAttribute::SetIndeterminate(bool indeterminate) {
  indeterminate_ = indeterminate;
  // The field shows the empty text: a text field empties, a check box turns grey (so that
  // it no longer reads a value and stays indeterminate until it is clicked).
  if (!indeterminate) return;
  given_.clear();
  shown_.clear();
  if (text_ != nullptr) text_->SetText(u"");
  if (check_ != nullptr) check_->SetValue(ui::CheckBox::kGrayed);
}

bool CVisualAttribute::IsIndeterminate() const {
  // Latches through the mutable flag: it stays false even if the field is emptied later.
  if (indeterminate_ && !Value().empty()) indeterminate_ = false;
  return indeterminate_;
}

html::CAttribute CVisualAttribute::Attr() const {
  html::CAttribute attribute = attribute_;
  attribute.setNodeValue(Value());
  return attribute;
}

}  // namespace quillet::tables
