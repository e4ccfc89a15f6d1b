// CColorBox: a colour swatch, optionally with a check box or text box that says whether a
// colour is given, as a colour text ("#RRGGBB", or empty for none). Clicking the swatch
// opens the colour chooser; a swatch without a colour shows the unassigned picture, or a
// none sign when there is no such picture.
#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "platform/ui/controls.h"
#include "tables/text_field.h"

namespace quillet::tables {

class CColorBox final : public TextField {
 public:
  // The check box or text box whose state says whether a colour is given, or none.
  using Validation = std::variant<std::monostate, ui::CheckBox*, ui::TextBox*>;

  // Takes the swatch's background as the colour and its Click event (a handler set before
  // still runs after). unassigned may be null.
  void Init(ui::PictureBox& swatch, const ui::PictureBox* unassigned);
  // A check box showing checkedValue, or a text box holding text, then means "given";
  // takes over the box's Click or Change event the same way.
  void AssignValidationObject(Validation validation, int checkedValue = ui::CheckBox::kChecked);

  std::u16string Name() const override { return swatch_ ? swatch_->Name() : std::u16string(); }
  // The colour text when a colour is given (always without a validation object).
  std::u16string Text() const override;
  // Empty: no colour; otherwise a colour text or a colour name.
  void SetText(std::u16string_view text) override;

  bool Assigned() const { return assigned_; }

 private:
  void ShowColor(ui::ColorRef color);
  void ShowUnassigned();
  void MarkGiven(bool given);
  bool Given() const;
  void ValidationChanged();
  void SwatchClicked();

  ui::PictureBox* swatch_ = nullptr;
  const ui::PictureBox* unassigned_ = nullptr;
  bool assigned_ = true;
  ui::ColorRef color_ = 0;
  Validation validation_;
  int checkedValue_ = ui::CheckBox::kChecked;
};

}  // namespace quillet::tables
