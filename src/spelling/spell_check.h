// The spelling checks the editor offers: a modal check of a document, the check while the
// user types with its marking of misspelled words, and the suggestions for the word at the
// selection. One checker per user-interface thread serves every editor on it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/editing/editing_component.h"

namespace quillet::spelling {

// Whether a spelling service is there to ask.
bool IsSpellCheckAvailable();
// Checks the document word by word in the spelling dialog.
void SpellCheck(editing::EditingComponent& component);
// Starts (on) or stops checking the document while the user types.
void SpellCheckInBackground(editing::EditingComponent& component, bool on);
bool IsBackgroundSpellCheckStarted();
// The suggestions for the misspelled word at the selection; empty when it is none.
std::vector<std::u16string> SpellingSuggestionsForSelection(editing::EditingComponent& component);
// Puts replacement in place of the misspelled word at the selection.
void ReplaceSpelling(editing::EditingComponent& component, std::u16string_view replacement);
// Removes the marks of misspelled words from the document, and puts them back.
void HideHighlight(editing::EditingComponent& component);
void RestoreHighlight(editing::EditingComponent& component);

class frmSpellCheck;
// The checker of this thread, created on first use.
frmSpellCheck& ThreadSpellCheck();
// Unloads the checker of this thread, if there is one: background checking stops for
// every editor, their marks are removed, and the next use starts afresh.
void UnloadSpellCheck();

}  // namespace quillet::spelling
