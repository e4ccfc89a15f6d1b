// CVisualAttribute: binds a dialog field to one named attribute, with a third state,
// indeterminate, meaning the attribute is left alone (several cells whose values differ).
// A check box field maps "True"/"False" to its checked value and its opposite, and the
// empty text to grey; any other field holds the value as its text.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <variant>

#include "html/attribute_collection.h"
#include "platform/ui/controls.h"
#include "tables/text_field.h"

namespace quillet::tables {

class CVisualAttribute {
 public:
  // A text box or plain combo box is wrapped (a combo in an option box of mode 1); a
  // helper field is used as it is and must outlive the binding.
  using Field = std::variant<TextField*, ui::TextBox*, ui::ComboBox*, ui::CheckBox*>;

  void Init(Field field, std::u16string name, std::u16string_view initial, bool htmlValued,
            int checkedValue = ui::CheckBox::kChecked);

  void SetValue(std::u16string_view value);
  // The field's value; while the field still shows what SetValue gave it (a colour name
  // shown as its swatch, say), the value as it was given, so that an untouched field
  // writes back exactly what it read.
  std::u16string Value() const;

  void SetIndeterminate(bool indeterminate);
  // False as soon as the value reads non-empty, and from then on.
  bool IsIndeterminate() const;

  const std::u16string& Name() const { return attribute_.NodeName(); }
  // The attribute with its value as Value reads it now.
  html::CAttribute Attr() const;

 private:
  html::CAttribute attribute_;
  std::unique_ptr<TextField> owned_;
  TextField* text_ = nullptr;
  ui::CheckBox* check_ = nullptr;
  int checkedValue_ = ui::CheckBox::kChecked;
  mutable bool indeterminate_ = true;
  std::u16string given_;  // the value SetValue gave a text field ...
  std::u16string shown_;  // ... and the text the field showed for it
};

}  // namespace quillet::tables
