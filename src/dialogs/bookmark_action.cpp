// The bookmark action: shows frmBookmark and adds the named anchor it was closed with at
// the selection, as one undo step.
#include <string>

#include "dialogs/editing_actions.h"
#include "dialogs/frm_bookmark.h"
#include "dialogs/selection_edit.h"
#include "html/guarded.h"

namespace quillet::dialogs {

using html::Step;

void InsertBookmark(editing::EditingComponent& component) {
  frmBookmark dialog;
  Step([&] { dialog.Load(); });
  Step([&] { dialog.Init(component); });
  Step([&] { dialog.Show(ui::ShowMode::Modal); });
  Step([&] {
    if (dialog.Cancelled() || dialog.AnchorNameText().empty()) return;
    // The anchor goes in before the selection, which stays in the document; the caret
    // follows the anchor, so that typing next neither replaces nor removes it.
    engine::ElementPtr anchor = engine::CreateElement(engine::TagId::A);
    anchor->setAttribute(u"name", dialog.AnchorNameText());
    component.ChangeAsOneStep([&] { InsertElementAtSelection(component, anchor); });
  });
  Step([&] { dialog.Unload(); });
}

}  // namespace quillet::dialogs
