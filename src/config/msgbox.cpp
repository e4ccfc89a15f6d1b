/*
 * Hands each message box, style and title unchanged, to the thread's host.
 */
#include "config/msgbox.h"

#include "platform/ui/host_services.h"

namespace quillet::config {

int ShowMsgBox(std::u16string_view message, int style, std::u16string_view title) {
  return ui::ThreadHost().MessageBox(message, style, title);
}

}  // namespace quillet::config
