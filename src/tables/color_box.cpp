/*
 * CColorBox keeps a remembered colour (color_) apart from what the swatch shows. Hiding the colour
 * when the validation box says "not given", then showing it again, therefore restores the same
 * colour. The swatch's and the validation box's events are chained into SwatchClicked and
 * ValidationChanged. Those go through MarkGiven and Given to keep the box in step, and through
 * ShowColor and ShowUnassigned to draw.
 */
#include "tables/color_box.h"

#include <functional>
#include <string>

#include "tables/color_lib.h"

namespace quillet::tables {

void CColorBox::Init(ui::PictureBox& swatch, const ui::PictureBox* unassigned) {
  swatch_ = &swatch;
  unassigned_ = unassigned;
  color_ = swatch.BackColor();
  assigned_ = true;
  validation_ = std::monostate{};
  checkedValue_ = ui::CheckBox::kChecked;
  swatch.Click = [this, before = std::function<void()>(swatch.Click.Current())] {
    SwatchClicked();
    if (before) before();
  };
}

void CColorBox::AssignValidationObject(Validation validation, int checkedValue) {
  validation_ = validation;
  checkedValue_ = checkedValue;
  // A null pointer is stored but gets no handler, and Given and MarkGiven then treat it as no
  // validation object.
  if (auto* check = std::get_if<ui::CheckBox*>(&validation); check && *check) {
    (*check)->Click = [this, before = std::function<void()>((*check)->Click.Current())] {
      ValidationChanged();
      if (before) before();
    };
  } else if (auto* box = std::get_if<ui::TextBox*>(&validation); box && *box) {
    (*box)->Change = [this, before = std::function<void()>((*box)->Change.Current())] {
      ValidationChanged();
      if (before) before();
    };
  }
}

std::u16string CColorBox::Text() const {
  if (swatch_ == nullptr || !Given()) return {};
  // An unassigned swatch reports the remembered colour rather than its button-face background.
  return ColorToHtml(assigned_ ? swatch_->BackColor() : color_);
}

void CColorBox::SetText(std::u16string_view text) {
  if (text.empty()) {
    MarkGiven(false);
    ShowUnassigned();
    return;
  }
  MarkGiven(true);
  // A colour name such as "navy" becomes "#000080"; text that is neither a name nor six hex digits
  // gives colour 0.
  ShowColor(HtmlToColor(ColorNameToHex(text)));
}

void CColorBox::ShowColor(ui::ColorRef color) {
  color_ = color;
  if (swatch_ == nullptr) return;
  // With an unassigned picture, the picture is cleared; otherwise Cls wipes the drawn none sign.
  if (unassigned_ != nullptr) {
    swatch_->SetPicture({});
  } else {
    swatch_->Cls();
  }
  swatch_->SetBackColor(color);
  assigned_ = true;
}

void CColorBox::ShowUnassigned() {
  assigned_ = false;
  if (swatch_ == nullptr) return;
  swatch_->SetBackColor(ui::kButtonFaceColor);
  if (unassigned_ != nullptr) {
    swatch_->SetPicture(unassigned_->GetPicture());
  } else {
    swatch_->Cls();
    swatch_->DrawNoneSign();
  }
}

void CColorBox::MarkGiven(bool given) {
  const int opposite =
      checkedValue_ == ui::CheckBox::kChecked ? ui::CheckBox::kUnchecked : ui::CheckBox::kChecked;
  if (auto* check = std::get_if<ui::CheckBox*>(&validation_); check && *check) {
    (*check)->SetValue(given ? checkedValue_ : opposite);
  } else if (auto* box = std::get_if<ui::TextBox*>(&validation_); box && *box) {
    // A text box is emptied for "not given". For "given" it gets checkedValue_'s digits (1 gives
    // "1"), but only when it is empty, so text already typed stays.
    if (!given) {
      (*box)->SetText(u"");
    } else if ((*box)->Text().empty()) {
      const std::string digits = std::to_string(checkedValue_);
      (*box)->SetText(std::u16string(digits.begin(), digits.end()));
    }
  }
}

bool CColorBox::Given() const {
  if (auto* check = std::get_if<ui::CheckBox*>(&validation_); check && *check) {
    return (*check)->Value() == checkedValue_;
  }
  if (auto* box = std::get_if<ui::TextBox*>(&validation_); box && *box) {
    return !(*box)->Text().empty();
  }
  return true;
}

void CColorBox::ValidationChanged() {
  if (Given()) {
    ShowColor(color_);
  } else {
    ShowUnassigned();
  }
}

void CColorBox::SwatchClicked() {
  const std::optional<ui::ColorRef> chosen = ChooseColorDialog();
  // A cancelled chooser changes nothing.
  if (!chosen) return;
  MarkGiven(true);
  ShowColor(*chosen);
}

}  // namespace quillet::tables
