/*
 * Builds the Find dialog: Find Next hands the typed text and match-case state to the callback,
 * whose false answer shows a not-found message; Cancel only hides the form.
 */
#include "platform/editing/find_dialog.h"

namespace quillet::editing {

frmFind::frmFind(std::function<bool(const std::u16string&, bool)> findNext)
    : Form(u"frmFind"), findNext_(std::move(findNext)) {
  SetCaption(u"Find");
  cmdFindNext.SetCaption(u"&Find Next");
  cmdFindNext.SetDefault(true);
  cmdCancel.SetCaption(u"Cancel");
  cmdCancel.SetCancel(true);
  chkMatchCase.SetCaption(u"Match &case");
  cmdFindNext.Click = [this] {
    // Empty text asks nothing.
    if (txtFind.Text().empty()) return;
    const bool found = findNext_(txtFind.Text(), chkMatchCase.Value() == ui::CheckBox::kChecked);
    lblStatus.SetCaption(found ? u"" : u"The text was not found.");
  };
  cmdCancel.Click = [this] { Hide(); };
}

}  // namespace quillet::editing
