// frmImage: the picture dialog. It edits a picture's address, title (the ALT text),
// alignment, size, border and spacing, and previews the address in a browser watched
// by a small task queue that reports a picture that cannot be found or takes too long,
// once per preview.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dialogs/image_select.h"
#include "dialogs/image_url.h"
#include "dialogs/ok_cancel_form.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/picture.h"
#include "platform/ui/web_browser.h"
#include "tables/num_box.h"
#include "tables/option_box.h"

namespace quillet::dialogs {

class frmImage : public OkCancelForm {
 public:
  frmImage();

  // The alignment value; "" for "Not set".
  std::u16string txtAlign() const { return align_.Text(); }
  void SetTxtAlign(std::u16string_view value) { align_.SetText(value); }
  // The full address (see CImageUrl).
  std::u16string txtURL() const { return url_.Text(); }
  void SetTxtURL(std::u16string_view value) { url_.SetText(value); }
  // The title, written as the ALT text.
  std::u16string Title() const { return select_.Text(); }
  void SetTitle(std::u16string_view title) { select_.SetText(title); }
  std::u16string FieldText(std::u16string_view name) const { return Get<ui::TextBox>(name).Text(); }
  void SetFieldText(std::u16string_view name, std::u16string text) {
    Get<ui::TextBox>(name).SetText(std::move(text));
  }

  // The picture the preview shows, with its natural size; nothing when none.
  std::optional<ui::Picture> PreviewPicture() const;

  void Init() { select_.Update(); }
  void Localize();

 private:
  void Form_Load() override;
  void cmdPreview_Click() { Preview(txtURL(), 1); }
  void m_ImageSelect_Change();
  void Timer1_Timer();
  void WebBrowser1_BeforeNavigate2(const std::u16string& url);
  void WebBrowser1_NavigateComplete2();
  void WebBrowser1_DownloadComplete();
  void WebBrowser1_DocumentComplete(const std::u16string& url);
  void WebBrowser1_ProgressChange(int progress, int maximum);

  void Preview(const std::u16string& address, int state);
  // The task queue: "init" resets it, "cancel NAME" cancels the pending NAME tasks,
  // anything else is queued to run after delay ms.
  void Task(std::u16string_view task, int delay = 0);
  void RunTask(std::u16string_view task);
  // Shows a preview failure once: nothing when no address is being previewed.
  void Report(std::u16string_view text);

  ui::Frame& fraPreview = Add<ui::Frame>(u"fraPreview");
  ui::WebBrowser& WebBrowser1 = Add<ui::WebBrowser>(u"WebBrowser1");
  ui::ProgressBar& ProgressBar1 = Add<ui::ProgressBar>(u"ProgressBar1");
  ui::TimerControl& Timer1 = Add<ui::TimerControl>(u"Timer1");
  ui::Label& lblText = Add<ui::Label>(u"lblText");
  ui::ComboBox& txtText = Add<ui::ComboBox>(u"txtText", ui::ComboBox::Style::DropDownCombo);
  ui::Label& lblURL = Add<ui::Label>(u"lblURL");
  ui::TextBox& ciuURL = Add<ui::TextBox>(u"ciuURL");
  ui::CommandButton& cmdSelect = Add<ui::CommandButton>(u"cmdSelect");
  ui::CommandButton& cmdPreview = Add<ui::CommandButton>(u"cmdPreview");
  ui::Frame& fraLayout = Add<ui::Frame>(u"fraLayout");
  ui::Label& lblAlign = Add<ui::Label>(u"lblAlign");
  ui::ComboBox& cboAlign = Add<ui::ComboBox>(u"cboAlign", ui::ComboBox::Style::DropDownList);
  ui::Label& lblWidth = Add<ui::Label>(u"lblWidth");
  ui::TextBox& txtWidth = Add<ui::TextBox>(u"txtWidth");
  ui::Label& lblHeight = Add<ui::Label>(u"lblHeight");
  ui::TextBox& txtHeight = Add<ui::TextBox>(u"txtHeight");
  ui::Label& lblBorder = Add<ui::Label>(u"lblBorder");
  ui::TextBox& txtBorder = Add<ui::TextBox>(u"txtBorder");
  ui::Frame& fraSpacing = Add<ui::Frame>(u"fraSpacing");
  ui::Label& lblVert = Add<ui::Label>(u"lblVert");
  ui::TextBox& txtVertSpacing = Add<ui::TextBox>(u"txtVertSpacing");
  ui::Label& lblHorz = Add<ui::Label>(u"lblHorz");
  ui::TextBox& txtHorzSpacing = Add<ui::TextBox>(u"txtHorzSpacing");
  ui::CommandButton& cmdOK = Add<ui::CommandButton>(u"cmdOK");
  ui::CommandButton& cmdCancel = Add<ui::CommandButton>(u"cmdCancel");

  tables::COptionBox align_;
  std::array<tables::CNumBox, 5> numbers_;
  CImageUrl url_;
  CImageSelect select_;
  int state_ = 0;  // 0 idle, 1 navigation asked, 2 navigated, 3 downloaded
  std::u16string previewed_;
  std::u16string beforeNavigate_;
  std::vector<std::pair<int, std::u16string>> queue_;  // delay in ms, task
};

}  // namespace quillet::dialogs
