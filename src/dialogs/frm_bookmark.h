// frmBookmark: the bookmark dialog. It lists the document's named anchors, adds a new one
// at the selection (through its caller) and renames, deletes or goes to existing ones,
// changing the document at once.
#pragma once

#include <string>

#include "platform/editing/editing_component.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"

namespace quillet::dialogs {

class frmBookmark : public ui::Form {
 public:
  frmBookmark();

  // True unless the dialog was closed with Add.
  bool Cancelled() const { return !ok_; }
  // The name of the bookmark to add.
  const std::u16string& AnchorNameText() const { return AnchorName.Text(); }

  // Lists the document's bookmarks; the editor is kept until the dialog unloads.
  void Init(editing::EditingComponent& editor);
  void Localize();

 private:
  void Form_Load() override;
  // The close box counts as Close: the dialog hides and stays loaded for its caller.
  void Form_QueryUnload(bool& cancel, ui::UnloadMode mode) override;
  void Form_Unload(bool& cancel) override;
  void AnchorName_Change();
  void lstBookmark_Click();
  void cmdAdd_Click();
  void cmdCancel_Click();
  void cmdDelete_Click();
  void cmdRename_Click();
  void cmdGoto_Click();
  // The anchor of the selected entry, or null.
  engine::ElementPtr SelectedAnchor() const;

  ui::Label& lblName = Add<ui::Label>(u"lblName");
  ui::TextBox& AnchorName = Add<ui::TextBox>(u"AnchorName");
  ui::ListBox& lstBookmark = Add<ui::ListBox>(u"lstBookmark");
  ui::CommandButton& cmdAdd = Add<ui::CommandButton>(u"cmdAdd");
  ui::CommandButton& cmdDelete = Add<ui::CommandButton>(u"cmdDelete");
  ui::CommandButton& cmdRename = Add<ui::CommandButton>(u"cmdRename");
  ui::CommandButton& cmdGoto = Add<ui::CommandButton>(u"cmdGoto");
  ui::CommandButton& cmdCancel = Add<ui::CommandButton>(u"cmdCancel");

  editing::EditingComponent* editor_ = nullptr;
  bool ok_ = false;
};

}  // namespace quillet::dialogs
