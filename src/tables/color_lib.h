// Colours as HTML text and the platform's colour chooser with the user's custom colours.
// Colour text is "#" and six upper-case hexadecimal digits, red first; a colour value is
// the platform's 0x00BBGGRR.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/host_services.h"

namespace quillet::tables {

// "#RRGGBB" of a colour value.
std::u16string ColorToHtml(ui::ColorRef color);
// The colour of "#RRGGBB" or "RRGGBB" (one leading "#" is dropped); any other length, or
// digits that are not hexadecimal, give 0 (black).
ui::ColorRef HtmlToColor(std::u16string_view text);
// The colour text of a colour name (without regard to case); other text comes back as it
// is.
std::u16string ColorNameToHex(std::u16string_view name);
// The names and colours, each written as ")NAME(#RRGGBB", closed by a final ")".
std::u16string_view ColorNames();

// The chooser's 16 custom colours, shared by every control on the calling thread.
using CustomColorBuffer = std::array<ui::ColorRef, 16>;
CustomColorBuffer& CustomColors();
// Sets all 16 to 0 (done when a control initializes).
void InitCustomColors();
// Reads the custom colours from the per-user setting "Defaults"/"CustomColors": text
// that does not start with "#", or that holds more than 16 colours, changes nothing.
void LoadCustomColors();
// Writes the 16 custom colours into that setting as colour texts, one after the other.
void SaveCustomColors();

// Loads the custom colours, runs the host's colour chooser with them and, when the user
// confirms a colour, saves them and answers the colour; nullopt when cancelled.
std::optional<ui::ColorRef> ChooseColorDialog();

}  // namespace quillet::tables
