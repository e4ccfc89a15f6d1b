#include "html/do_command.h"

#include <new>
#include <string>

#include "html/document_helpers.h"
#include "platform/text/text.h"
#include "platform/ui/host_services.h"

namespace quillet::html {

void DoCommand(editing::EditingComponent& component, int command, const com::Variant& argument) {
  try {
    if (html::IsCommandEnabled(component, command)) {
      component.ExecCommand(command, editing::kExecDontPrompt, argument);
    } else {
      ui::ThreadHost().MessageBox(
          u"Command is not enabled at this time: " + text::FromUtf8(std::to_string(command)), 0,
          u"");
    }
  } catch (const std::bad_alloc&) {
    throw;  // running out of memory is no failure of the command alone
  } catch (const std::exception&) {
    // Any other failure ends the command quietly.
  }
}

}  // namespace quillet::html
