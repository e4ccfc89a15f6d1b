// frmHyperlink: the hyperlink dialog. It splits an address into a link part and a bookmark
// part, offers the protocol prefixes, the target frames and quick links (the top of the
// document, its bookmarks and the links the page offers through its WDDX packet).
#pragma once

#include <string>
#include <string_view>

#include "dialogs/ok_cancel_form.h"
#include "platform/editing/editing_component.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "tables/option_box.h"

namespace quillet::dialogs {

class frmHyperlink : public OkCancelForm {
 public:
  frmHyperlink();

  // The target frame: "_blank", "_self", "_parent", "_top" or a typed frame name.
  std::u16string TargetFrame() const { return target_.Text(); }
  void SetTargetFrame(std::u16string_view target) { target_.SetText(target); }

  // The whole address: the link, then "#" and the bookmark when there is one.
  std::u16string txtURL() const;
  // Splits value at its first "#" into the link and the bookmark.
  void SetTxtURL(std::u16string_view value);

  // The link's content as HTML.
  const std::u16string& LinkText() const { return txtText.Text(); }
  void SetLinkText(std::u16string text) { txtText.SetText(std::move(text)); }
  // A selected object is the link's content: the text field is disabled and emptied.
  void DisableLinkText();

  // Fills the quick links from the document's bookmarks and the page's links.
  void Init(const editing::EditingComponent& editor);
  void Localize();

 private:
  void Form_Load() override;
  void cboType_Click();
  void cboLink_Click();
  void txtBookmark_Change();
  // Selects the type entry the link begins with ("http:" for an empty link).
  void SyncType();

  ui::Frame& fraInfo = Add<ui::Frame>(u"fraInfo");
  ui::Label& lblText = Add<ui::Label>(u"lblText");
  ui::TextBox& txtText = Add<ui::TextBox>(u"txtText");
  ui::Label& lblLink = Add<ui::Label>(u"lblLink");
  ui::TextBox& txtLink = Add<ui::TextBox>(u"txtLink");
  ui::Label& lblBookmark = Add<ui::Label>(u"lblBookmark");
  ui::TextBox& txtBookmark = Add<ui::TextBox>(u"txtBookmark");
  ui::Label& lblType = Add<ui::Label>(u"lblType");
  ui::ComboBox& cboType = Add<ui::ComboBox>(u"cboType", ui::ComboBox::Style::DropDownList);
  ui::Label& lblTarget = Add<ui::Label>(u"lblTarget");
  ui::ComboBox& cboTarget = Add<ui::ComboBox>(u"cboTarget", ui::ComboBox::Style::DropDownCombo);
  ui::Label& lblQuickLink = Add<ui::Label>(u"lblQuickLink");
  ui::ComboBox& cboLink = Add<ui::ComboBox>(u"cboLink", ui::ComboBox::Style::DropDownList);
  ui::CommandButton& cmdOK = Add<ui::CommandButton>(u"cmdOK");
  ui::CommandButton& cmdCancel = Add<ui::CommandButton>(u"cmdCancel");

  tables::COptionBox target_;
  tables::COptionBox type_;
  bool textWasEmpty_ = false;
  std::u16string thisPage_ = u"(this page)";
};

}  // namespace quillet::dialogs
