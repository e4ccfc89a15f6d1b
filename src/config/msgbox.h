// modMsgBox: every message the control shows to the user goes through ShowMsgBox.
#pragma once

#include <string_view>

namespace quillet::config {

// Shows a modal message box through the thread's host with the style unchanged (16 error
// with OK, 36 question with Yes and No, 48 exclamation with OK, 64 information with OK);
// returns the button pressed: 1 OK, 6 Yes, 7 No.
int ShowMsgBox(std::u16string_view message, int style, std::u16string_view title);

}  // namespace quillet::config
