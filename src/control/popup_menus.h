// The three popup menus that hang off the toolbar, filled with their items, English
// captions and localization keys (each item's tag; "" for a separator).
#pragma once

#include "platform/ui/menu.h"

namespace quillet::control {

// Item 0 "Normal"; the font names follow from the font list.
void FillFontFaceMenu(ui::Menu& menu);
// Item 0 "Normal", items 1 to 7 the HTML sizes with their points.
void FillFontSizeMenu(ui::Menu& menu);
// The 15 items of the table menu, in the order of the table menu's commands.
void FillTableMenu(ui::Menu& menu);

}  // namespace quillet::control
