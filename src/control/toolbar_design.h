// The toolbar's fixed design: its 33 buttons in order, the group that removes each, and
// the shaping that follows removals.
#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "control/button_group.h"
#include "platform/ui/toolbar.h"

namespace quillet::control {

struct ButtonDesign {
  std::u16string_view key;      // empty for a separator; also the key of the button's image
  std::u16string_view tag;      // the localization key of the tool tip
  std::u16string_view toolTip;  // the English default, also the description
  ui::ButtonStyle style = ui::ButtonStyle::Default;
  std::optional<ButtonGroup> group;  // none for separators and the font face button
};

// The 33 buttons (separators included), in toolbar order.
std::span<const ButtonDesign> ToolbarDesign();

// The order in which the build removes the groups whose property is false.
std::span<const ButtonGroup> GroupRemovalOrder();

// The keys of a group's buttons, in toolbar order.
std::vector<std::u16string_view> GroupButtonKeys(ButtonGroup group);

// Appends the designed buttons to the toolbar.
void AddDesignedButtons(ui::Toolbar& toolbar);

// Removes a group's buttons by key; throws ui::ToolbarError at the first one that is not
// on the toolbar (the buttons before it are gone by then).
void RemoveGroupButtons(ui::Toolbar& toolbar, ButtonGroup group);

// Removes every separator that directly follows a separator; a leading or trailing
// separator stays.
void CollapseSeparators(ui::Toolbar& toolbar);

}  // namespace quillet::control
