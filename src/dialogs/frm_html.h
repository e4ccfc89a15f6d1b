// frmHtml: the HTML source dialog. It shows the HTML of the selection in a plain text box
// for editing; the caller reads the text back unless the dialog was cancelled.
#pragma once

#include <string>

#include "platform/ui/controls.h"
#include "platform/ui/form.h"

namespace quillet::dialogs {

class frmHtml : public ui::Form {
 public:
  frmHtml();

  // True unless the dialog was closed with OK.
  bool Cancelled() const { return !ok_; }
  // Nothing to prepare: the caller puts the HTML in the box first.
  void Init() {}
  void Localize();

  const std::u16string& Html() const { return TextHTML.Text(); }
  void SetHtml(std::u16string html) { TextHTML.SetText(std::move(html)); }

 private:
  void Form_Load() override;
  // The close box counts as Cancel: the dialog hides and stays loaded for its caller.
  void Form_QueryUnload(bool& cancel, ui::UnloadMode mode) override;
  void cmdOK_Click();
  void cmdCancel_Click();

  ui::TextBox& TextHTML = Add<ui::TextBox>(u"TextHTML");
  ui::Label& lblHtml = Add<ui::Label>(u"lblHtml");
  ui::CommandButton& cmdOK = Add<ui::CommandButton>(u"cmdOK");
  ui::CommandButton& cmdCancel = Add<ui::CommandButton>(u"cmdCancel");

  bool ok_ = false;
};

}  // namespace quillet::dialogs
