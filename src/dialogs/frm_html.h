// frmHtml: the HTML source dialog. It shows the HTML of the selection in a plain text box
// for editing; the caller reads the text back unless the dialog was cancelled.
#pragma once

#include <string>

#include "dialogs/ok_cancel_form.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"

namespace quillet::dialogs {

class frmHtml : public OkCancelForm {
 public:
  frmHtml();

  // Nothing to prepare: the caller puts the HTML in the box first.
  void Init() {}
  void Localize();

  const std::u16string& Html() const { return TextHTML.Text(); }
  void SetHtml(std::u16string html) { TextHTML.SetText(std::move(html)); }

 private:
  void Form_Load() override;

  ui::TextBox& TextHTML = Add<ui::TextBox>(u"TextHTML");
  ui::Label& lblHtml = Add<ui::Label>(u"lblHtml");
  ui::CommandButton& cmdOK = Add<ui::CommandButton>(u"cmdOK");
  ui::CommandButton& cmdCancel = Add<ui::CommandButton>(u"cmdCancel");
};

}  // namespace quillet::dialogs
