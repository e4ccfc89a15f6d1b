// The guarded command routine: every button, menu entry and colour or font default reaches
// the editing component through DoCommand.
#pragma once

#include "platform/com/variant.h"
#include "platform/editing/editing_component.h"

namespace quillet::html {

// Sends the command (without prompting) when the component says it can run now; otherwise
// tells the user "Command is not enabled at this time: " and the command number.
void DoCommand(editing::EditingComponent& component, int command,
               const com::Variant& argument = com::Variant());

}  // namespace quillet::html
