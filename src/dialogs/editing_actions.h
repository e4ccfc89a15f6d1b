// The editing actions that work through a dialog: each reads the selection, shows its
// dialog modally and, unless the user cancels, puts the resulting HTML in place of the
// selection. The toolbar and the context menu call them.
#pragma once

#include "platform/editing/editing_component.h"

namespace quillet::dialogs {

// Inserts a hyperlink at the selection or edits the one around it.
void InsertHyperlink(editing::EditingComponent& component);
// Inserts a picture at the selection or edits the selected one.
void InsertPicture(editing::EditingComponent& component);
// Adds, renames, deletes or goes to a bookmark.
void InsertBookmark(editing::EditingComponent& component);
// Shows the selection's HTML for editing and puts the edited text back.
void EditHtml(editing::EditingComponent& component);

}  // namespace quillet::dialogs
