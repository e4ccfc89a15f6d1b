// CImageSelect: ties the picture dialog's title list, location box and "From File..."
// button together. Choosing a title of the page's pictures (the WDDX picture records)
// fills the location and size; "From File..." hands off to the upload dialog. Either
// raises Change.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/ui/controls.h"
#include "platform/ui/event.h"
#include "tables/option_box.h"

namespace quillet::dialogs {

class CImageSelect {
 public:
  void Init(ui::TextBox& url, ui::ComboBox& titles, ui::CommandButton& select);
  // Refills the title list and shows the button when uploading is supported.
  void Update();

  std::u16string URL() const { return url_ ? url_->Text() : std::u16string(); }
  void SetURL(std::u16string url);
  // The title, through the title list.
  std::u16string Text() const { return titleBox_.Text(); }
  void SetText(std::u16string_view title) { titleBox_.SetText(title); }
  // The chosen picture's size: 0 and "0" when the choice gave none.
  std::int32_t Width() const { return width_; }
  const std::u16string& Height() const { return height_; }

  ui::Event<> Change;

 private:
  void FillTitles();
  void m_cboText_Click();
  void m_cmdSelect_Click();
  void m_txtURL_GotFocus();

  ui::TextBox* url_ = nullptr;
  ui::ComboBox* titles_ = nullptr;
  ui::CommandButton* select_ = nullptr;
  tables::COptionBox titleBox_;
  std::int32_t width_ = 0;
  std::u16string height_;
};

}  // namespace quillet::dialogs
