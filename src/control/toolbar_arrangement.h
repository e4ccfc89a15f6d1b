// The user's own toolbar arrangement, kept in the per-user registry under
// "Software\Corvil\Quillet\Toolbar" as the key's default value.
#pragma once

#include <string_view>

#include "platform/ui/toolbar.h"

namespace quillet::control {

inline constexpr std::u16string_view kToolbarArrangementKey = u"Software\\Corvil\\Quillet\\Toolbar";

// Writes the toolbar's arrangement; false when the store could not take it.
bool SaveToolbarArrangement(const ui::Toolbar& toolbar);
// Arranges the toolbar as saved; false (the toolbar unchanged) when nothing usable is saved.
bool RestoreToolbarArrangement(ui::Toolbar& toolbar);

}  // namespace quillet::control
