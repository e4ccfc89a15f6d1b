/*
 * Implements the bookmark dialog. Init fills the list with the document's anchor names and keeps
 * the editor. The name box filters what is typed. Delete, Rename and Go to act at once on the
 * anchor at the selected list index, and each change to the document is one undo step. Add and
 * Close only record the outcome and hide the form, so the caller reads the result before
 * unloading.
 */
#include "dialogs/frm_bookmark.h"

#include <vector>

#include "config/localize.h"
#include "html/document_helpers.h"
#include "html/element_access.h"
#include "html/string_functions.h"
#include "platform/editing/tree_edit.h"
#include "platform/engine/collection.h"
#include "platform/ui/host_services.h"

namespace quillet::dialogs {

// Sets the English captions and tags, makes Add the default button and Close the cancel button,
// and wires each control's event to its handler.
frmBookmark::frmBookmark() : Form(u"frmBookmark") {
  SetCaption(u"Bookmark");
  SetTag(u"bkm");
  lblName.SetCaption(u"&Bookmark name:");
  lblName.SetTag(u"bkmNam");
  cmdAdd.SetCaption(u"&Add");
  cmdAdd.SetTag(u"bkmAdd");
  cmdAdd.SetDefault(true);
  cmdDelete.SetCaption(u"&Delete");
  cmdDelete.SetTag(u"bkmDel");
  cmdRename.SetCaption(u"&Rename");
  cmdRename.SetTag(u"bkmRen");
  cmdGoto.SetCaption(u"&Go to");
  cmdGoto.SetTag(u"bkmGo");
  cmdCancel.SetCaption(u"Close");
  cmdCancel.SetTag(u"stdClose");
  cmdCancel.SetCancel(true);
  AnchorName.Change = [this] { AnchorName_Change(); };
  lstBookmark.Click = [this] { lstBookmark_Click(); };
  cmdAdd.Click = [this] { cmdAdd_Click(); };
  cmdCancel.Click = [this] { cmdCancel_Click(); };
  cmdDelete.Click = [this] { cmdDelete_Click(); };
  cmdRename.Click = [this] { cmdRename_Click(); };
  cmdGoto.Click = [this] { cmdGoto_Click(); };
}

void frmBookmark::Form_Load() {
  Localize();
}

void frmBookmark::Localize() {
  config::LocalizeForm(*this);
}

// Entries keep FillAnchorList's order. SelectedAnchor relies on this, taking list index i as item
// i of the document's anchors collection. Every action button starts disabled until the name
// changes or an entry is clicked.
void frmBookmark::Init(editing::EditingComponent& editor) {
  std::vector<std::u16string> names;
  html::FillAnchorList(editor, names, {});
  for (auto& name : names)
    lstBookmark.AddItem(std::move(name));
  cmdAdd.SetEnabled(false);
  cmdDelete.SetEnabled(false);
  cmdRename.SetEnabled(false);
  cmdGoto.SetEnabled(false);
  editor_ = &editor;
}

void frmBookmark::Form_QueryUnload(bool& cancel, ui::UnloadMode mode) {
  if (mode != ui::UnloadMode::CloseBox) return;
  cancel = true;
  cmdCancel_Click();
}

void frmBookmark::Form_Unload(bool& /*cancel*/) {
  editor_ = nullptr;
}

// Rewriting the text moves the caret, so its position is read first and put back. Add is enabled
// only for a non-empty name that differs from the selected entry's text.
void frmBookmark::AnchorName_Change() {
  const std::size_t caret = AnchorName.SelStart();
  AnchorName.SetText(html::ToIdentifier(AnchorName.Text()));
  AnchorName.SetSelStart(caret);
  cmdAdd.SetEnabled(!AnchorName.Text().empty() && AnchorName.Text() != lstBookmark.Text());
}

void frmBookmark::lstBookmark_Click() {
  const bool selected = lstBookmark.ListIndex() != ui::kNoItem;
  cmdDelete.SetEnabled(selected);
  cmdRename.SetEnabled(selected);
  cmdGoto.SetEnabled(selected);
  // With nothing selected, the three buttons are disabled and the name box keeps its text.
  if (!selected) return;
  AnchorName.SetText(lstBookmark.Text());
  cmdAdd.SetEnabled(false);
}

void frmBookmark::cmdAdd_Click() {
  ok_ = true;
  Hide();
}

void frmBookmark::cmdCancel_Click() {
  ok_ = false;
  Hide();
}

// An index past the collection's length, or no editor once the dialog has unloaded, gives null.
engine::ElementPtr frmBookmark::SelectedAnchor() const {
  const std::size_t index = lstBookmark.ListIndex();
  if (editor_ == nullptr || index == ui::kNoItem) return nullptr;
  const engine::ElementCollection anchors = editor_->DOM().anchors();
  return index < anchors.length() ? anchors.item(index) : nullptr;
}

// The bookmark leaves the document, the text it marked stays: an anchor that is only a
// bookmark gives way to its content, one that is also a link keeps the link. The dialog
// stays open.
void frmBookmark::cmdDelete_Click() {
  const std::size_t index = lstBookmark.ListIndex();
  if (index == ui::kNoItem) return;
  // When no anchor is found for the index, the list entry is still removed.
  if (const engine::ElementPtr anchor = SelectedAnchor()) {
    editor_->ChangeAsOneStep([&] {
      if (anchor->hasAttribute(u"href")) {
        anchor->removeAttribute(u"name");
      } else {
        editing::UnwrapElement(*anchor);
      }
    });
  }
  lstBookmark.RemoveItem(index);
  AnchorName.SetText({});
}

// The answer is stored as given, blanks and all; only the name box shows it with the
// characters a new name may have.
void frmBookmark::cmdRename_Click() {
  const std::size_t index = lstBookmark.ListIndex();
  if (index == ui::kNoItem) return;
  const std::optional<std::u16string> answer = ui::ThreadHost().InputBox(
      config::LocalizeString(u"bkmEnt", u"Enter new name:"),
      config::LocalizeString(u"bkmRB", u"Rename Bookmark"), AnchorName.Text());
  // A cancelled box or an empty answer changes nothing.
  if (!answer || answer->empty()) return;
  if (const engine::ElementPtr anchor = SelectedAnchor()) {
    editor_->ChangeAsOneStep([&] { anchor->setAttribute(u"name", *answer); });
  }
  // The list entry and the name box take the answer even when no anchor was found.
  lstBookmark.SetList(index, *answer);
  AnchorName.SetText(*answer);
}

void frmBookmark::cmdGoto_Click() {
  const engine::ElementPtr anchor = SelectedAnchor();
  if (!anchor) return;
  editing::TextRange range = editor_->DOM().createTextRange();
  // The anchor's text is selected only when the range could be moved onto it.
  if (range.MoveToElementText(*anchor)) range.select();
}

}  // namespace quillet::dialogs
