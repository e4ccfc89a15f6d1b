// A dialog field whose value is a text: a text box, or a helper that puts a face on a
// control (a number box, an option box, a colour box). Attribute bindings read and write
// fields through this.
#pragma once

#include <string>
#include <string_view>

#include "platform/ui/controls.h"

namespace quillet::tables {

class TextField {
 public:
  virtual ~TextField() = default;
  virtual std::u16string Name() const = 0;
  virtual std::u16string Text() const = 0;
  virtual void SetText(std::u16string_view text) = 0;
};

// A plain text box as a field.
class TextBoxField final : public TextField {
 public:
  explicit TextBoxField(ui::TextBox& box) : box_(box) {}
  std::u16string Name() const override { return box_.Name(); }
  std::u16string Text() const override { return box_.Text(); }
  void SetText(std::u16string_view text) override { box_.SetText(std::u16string(text)); }

 private:
  ui::TextBox& box_;
};

}  // namespace quillet::tables
