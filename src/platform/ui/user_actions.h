// What a person does to a form, raising the same events in the same order as the real
// thing. Each action checks that a person could reach the control (it, its containers and
// its form are visible and enabled, the form is loaded and shown) and throws
// std::logic_error otherwise, so a test that clicks a disabled button fails loudly.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/toolbar.h"

namespace quillet::ui::user {

// Clicks a button, label, picture or image (Click); a check box toggles (1 when it showed
// 0 or 2, else 0) and an option button is chosen, as the platform's controls do. Focus
// moves to the control first where the kind takes focus.
void Click(Control& control);

// Types text at the caret of a text box, one character at a time: each replaces the
// selection and raises Change; characters beyond MaxLength are refused. Focus moves to
// the box first (GotFocus may select its text).
void Type(TextBox& box, std::u16string_view text);
// Focuses the box, selects all its text and types text over it.
void ReplaceText(TextBox& box, std::u16string_view text);
// Types into an editable combo box: its text becomes text, raising Change.
void Type(ComboBox& combo, std::u16string_view text);

// Chooses a list or combo item by position or by its text (case-insensitive); raises Click
// when the choice changes. Throws std::out_of_range for an item that is not there.
void Choose(ListControl& list, std::size_t index);
void Choose(ListControl& list, std::u16string_view item);

// Enter presses the form's default button, Escape its cancel button (when reachable).
// Answers whether a button was pressed.
bool PressEnter(Form& form);
bool PressEscape(Form& form);

// Clicks the form's close box: the form unloads unless Form_QueryUnload cancels.
// Answers whether it unloaded.
bool CloseBox(Form& form);

// Clicks a toolbar button: a check button toggles, a group button is pressed and the
// others of its group (the adjacent group buttons) are released; then ButtonClick.
void ClickButton(Toolbar& toolbar, std::u16string_view key);
// Customizes the toolbar (edit rearranges it), then raises its Change event. Throws when
// the customize switch is off.
void Customize(Toolbar& toolbar, const std::function<void(Toolbar&)>& edit);

}  // namespace quillet::ui::user
