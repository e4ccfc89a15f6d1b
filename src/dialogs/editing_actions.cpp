#include "dialogs/editing_actions.h"

namespace quillet::dialogs {

// The dialogs are not built yet: each action leaves the document as it is.
void InsertHyperlink(editing::EditingComponent& /*component*/) {}
void InsertPicture(editing::EditingComponent& /*component*/) {}
void InsertBookmark(editing::EditingComponent& /*component*/) {}
void EditHtml(editing::EditingComponent& /*component*/) {}

}  // namespace quillet::dialogs
