// The thirteen button groups of the toolbar, each switched off by one property.
#pragma once

#include <cstddef>
#include <string_view>

namespace quillet::control {

// The groups, in the order of their properties.
enum class ButtonGroup {
  Edit,
  Spelling,
  FontSize,
  FontStyle,
  FontColor,
  Indent,
  Align,
  Bullets,
  Hyperlink,
  Picture,
  About,
  Table,
  Find,
};
inline constexpr std::size_t kButtonGroupCount = 13;
// The property (and property-bag) name of a group, "ButtonsEdit" ... "ButtonsFind".
std::u16string_view ButtonGroupName(ButtonGroup group);

}  // namespace quillet::control
