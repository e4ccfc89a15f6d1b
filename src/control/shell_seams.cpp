// The control's calls into the toolbar, its menus and localization.
// Each is one seam here, filled in when that part of the control shell is built; until
// then they keep the control's own state consistent and do nothing else.
#include "control/quillet_control.h"

namespace quillet::control {

void Quillet::BuildToolbar() {}

void Quillet::ApplyButtonGroup(ButtonGroup /*group*/) {}

void Quillet::ShowFontFaceButton(bool offered) {
  auto& toolbar = surface_.Toolbar1;
  if (toolbar.IndexOf(u"FontFace") == ui::Toolbar::kNoButton) return;
  auto& button = toolbar.Item(u"FontFace");
  button.enabled = offered;
  button.visible = offered;
}

void Quillet::PressSpellAsYouType() {}

void Quillet::LocalizeToolbar() {}

void Quillet::LocalizeMenus() {}

}  // namespace quillet::control
