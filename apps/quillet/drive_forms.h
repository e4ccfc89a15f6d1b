// How `quillet drive` shows and fills in a dialog: any form, read through its controls.
#pragma once

#include <string>
#include <string_view>

#include "platform/ui/form.h"

namespace quillet::app::drive {

// "form NAME \"CAPTION\"", then one line per control with a value: its name (with the
// index of an array member, "optWidthUnits(1)"), its text or value in double quotes (a
// check box or option button 0, 1 or 2; a list its selected entry), "disabled", "hidden".
std::string DescribeForm(const ui::Form& form);
// One line per command button: its name and caption, "disabled", "hidden", "default".
std::string DescribeButtons(const ui::Form& form);
// One line per label and frame: its name and caption (status lines, prompts), "disabled",
// "hidden".
std::string DescribeLabels(const ui::Form& form);
// The entries of the list or combo box named name: index, text, "selected".
std::string DescribeEntries(const ui::Form& form, std::u16string_view name);

// Sets the control named name as a person would: types into a text box or editable combo,
// sets a check box or option button to "0", "1" or "2", chooses a list entry by its text
// or "#INDEX". Throws CommandFailed.
void SetValue(ui::Form& form, std::u16string_view name, std::u16string_view value);
// Clicks the control named name (a button presses). Throws CommandFailed.
void Press(ui::Form& form, std::u16string_view name);

}  // namespace quillet::app::drive
