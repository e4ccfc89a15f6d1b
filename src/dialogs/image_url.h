// CImageUrl: a text box that shows a picture's address relative to the page's base URL
// (PageBaseUrl) and gives it back as a full address.
#pragma once

#include <string>
#include <string_view>

#include "platform/ui/controls.h"

namespace quillet::dialogs {

class CImageUrl {
 public:
  void Init(ui::TextBox& box) { box_ = &box; }

  std::u16string Name() const { return box_ ? box_->Name() : std::u16string(); }
  // The box's address with "\" as "/", resolved against the page's location.
  std::u16string Text() const;
  // Shows value without a leading PageBaseUrl (compared without regard to case).
  void SetText(std::u16string_view value);

 private:
  ui::TextBox* box_ = nullptr;
};

}  // namespace quillet::dialogs
