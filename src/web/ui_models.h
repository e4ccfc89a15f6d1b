// The page's models of the control's user interface: the toolbar, a pop-up menu, the
// context menu and any form with its controls, as JSON values (docs/web-protocol.md).
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/form.h"
#include "platform/ui/menu.h"
#include "platform/ui/toolbar.h"
#include "web/json.h"

namespace quillet::web {

// The toolbar's buttons; menuKeys are the buttons that open a menu.
json::Value ToolbarModel(const ui::Toolbar& toolbar,
                         const std::vector<std::u16string_view>& menuKeys);

// A pop-up menu at (x, y) pixels; button is the toolbar key it opened under, if any.
json::Value MenuModel(const ui::Menu& menu, int x, int y,
                      std::optional<std::u16string_view> button);
// The editing surface's context menu (an empty text is a separator; a state other than
// 0 disables the entry).
json::Value ContextMenuModel(const std::vector<std::u16string>& texts,
                             const std::vector<int>& states, int x, int y);

// Maps a picture file a form shows to the address the page loads it from.
using PictureLink = std::function<std::u16string(std::u16string_view path)>;

// A form with its controls (timers and toolbars are not sent). Geometry in pixels.
json::Value FormModel(const ui::Form& form, int id, const PictureLink& picture);

// The name a page gives a control: NAME or, for an array member, NAME(INDEX).
std::u16string ControlKey(const ui::Control& control);

}  // namespace quillet::web
