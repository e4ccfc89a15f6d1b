#include "spelling/spell_check.h"

namespace quillet::spelling {

// No spelling service is built yet: nothing is available and nothing is marked.
bool IsSpellCheckAvailable() {
  return false;
}
void SpellCheck(editing::EditingComponent& /*component*/) {}
void SpellCheckInBackground(editing::EditingComponent& /*component*/, bool /*on*/) {}
bool IsBackgroundSpellCheckStarted() {
  return false;
}
std::vector<std::u16string> SpellingSuggestionsForSelection(
    editing::EditingComponent& /*component*/) {
  return {};
}
void ReplaceSpelling(editing::EditingComponent& /*component*/,
                     std::u16string_view /*replacement*/) {}
void HideHighlight(editing::EditingComponent& /*component*/) {}
void RestoreHighlight(editing::EditingComponent& /*component*/) {}

}  // namespace quillet::spelling
