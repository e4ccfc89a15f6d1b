// The bookmark action: shows frmBookmark and adds the named anchor it was closed with at
// the selection, as one undo step.
#include <string>

#include "dialogs/attribute_text.h"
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
    // Insert mode: the anchor goes in before the selection, which stays in the document;
    // the caret follows the anchor, so that typing next neither replaces nor removes it.
    const std::u16string anchor =
        u"<A" + AttributeText(u"name", dialog.AnchorNameText()) + u"></A>";
    component.ChangeAsOneStep([&] { InsertHtmlAtSelection(component, anchor, false); });
  });
  Step([&] { dialog.Unload(); });
}

}  // namespace quillet::dialogs
