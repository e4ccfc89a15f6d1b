#include "dialogs/editing_actions.h"

#include <string>

#include "dialogs/frm_html.h"
#include "dialogs/selection_edit.h"
#include "html/document_helpers.h"
#include "html/guarded.h"

namespace quillet::dialogs {
using html::Step;

void EditHtml(editing::EditingComponent& component) {
  std::u16string selected;
  std::u16string shown;
  Step([&] { selected = html::GetSelectedHtml(component); });
  frmHtml dialog;
  Step([&] {
    dialog.Load();
    if (!selected.empty()) dialog.SetHtml(selected);
    shown = dialog.Html();
  });
  Step([&] { dialog.Init(); });
  Step([&] { dialog.Show(ui::ShowMode::Modal); });
  // Accepted text replaces the selection; empty text removes it. Text the person did not
  // change leaves the document alone: putting the selection's HTML back in its place would
  // add to the elements the selection lies in (a whole bold element inside itself).
  if (!dialog.Cancelled() && dialog.Html() != shown) {
    Step([&] {
      component.ChangeAsOneStep([&] { InsertHtmlAtSelection(component, dialog.Html(), true); });
    });
  }
  Step([&] { dialog.Unload(); });
}

}  // namespace quillet::dialogs
