#include "dialogs/editing_actions.h"

#include <string>

#include "dialogs/frm_html.h"
#include "html/document_helpers.h"
#include "html/guarded.h"

namespace quillet::dialogs {
using html::Step;

void EditHtml(editing::EditingComponent& component) {
  std::u16string selected;
  Step([&] { selected = html::GetSelectedHtml(component); });
  frmHtml dialog;
  Step([&] {
    dialog.Load();
    if (!selected.empty()) dialog.SetHtml(std::move(selected));
  });
  Step([&] { dialog.Init(); });
  Step([&] { dialog.Show(ui::ShowMode::Modal); });
  // Accepted text replaces the selection even when unchanged; empty text removes it.
  if (!dialog.Cancelled())
    Step([&] { html::ReplaceSelectionHtml(component, dialog.Html(), true); });
  Step([&] { dialog.Unload(); });
}

}  // namespace quillet::dialogs
