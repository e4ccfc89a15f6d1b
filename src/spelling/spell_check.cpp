/*
 * Routes the editor's spelling requests to one frmSpellCheck per thread, which ThreadSpellCheck
 * creates on first use. The queries that must not create a checker (IsBackgroundSpellCheckStarted,
 * HideHighlight, RestoreHighlight) read the thread slot directly and do nothing when it is empty.
 * UnloadSpellCheck empties the slot, unless a dialog check is still running.
 */
#include "spelling/spell_check.h"

#include <memory>

#include "platform/ui/event_loop.h"
#include "spelling/frm_spell_check.h"

namespace quillet::spelling {
namespace {

std::unique_ptr<frmSpellCheck>& ThreadInstance() {
  // The loop is created first, so that it outlives a checker left at the thread's end.
  ui::ThreadLoop();
  thread_local std::unique_ptr<frmSpellCheck> instance;
  return instance;
}

}  // namespace

frmSpellCheck& ThreadSpellCheck() {
  std::unique_ptr<frmSpellCheck>& instance = ThreadInstance();
  if (instance == nullptr) instance = std::make_unique<frmSpellCheck>();
  return *instance;
}

void UnloadSpellCheck() {
  std::unique_ptr<frmSpellCheck>& instance = ThreadInstance();
  if (instance == nullptr) return;
  if (instance->Busy()) {
    // A dialog check is still on the stack: it ends, and the checker stays for it.
    instance->Shutdown();
    instance->Hide();
    return;
  }
  // The slot is emptied before Unload runs, and the checker is destroyed when unloading goes out
  // of scope; the next ThreadSpellCheck builds a new one.
  std::unique_ptr<frmSpellCheck> unloading = std::move(instance);
  unloading->Unload();
}

bool IsSpellCheckAvailable() {
  return ThreadSpellCheck().IsSpellCheckAvailable();
}

void SpellCheck(editing::EditingComponent& component) {
  ThreadSpellCheck().SpellCheck(component);
}

void SpellCheckInBackground(editing::EditingComponent& component, bool on) {
  ThreadSpellCheck().SpellCheckInBackground(component, on);
}

bool IsBackgroundSpellCheckStarted() {
  const std::unique_ptr<frmSpellCheck>& instance = ThreadInstance();
  return instance != nullptr && instance->IsBackgroundSpellCheckStarted();
}

std::vector<std::u16string> SpellingSuggestionsForSelection(editing::EditingComponent& component) {
  std::vector<std::u16string> names;
  // An absent result gives an empty vector, the same as a word with no suggestions.
  const auto suggestions = ThreadSpellCheck().SpellingSuggestionsForSelection(component);
  if (suggestions) {
    for (const SpellingSuggestion& suggestion : *suggestions)
      names.push_back(suggestion.Name);
  }
  return names;
}

void ReplaceSpelling(editing::EditingComponent& component, std::u16string_view replacement) {
  ThreadSpellCheck().ReplaceSpelling(component, replacement);
}

void HideHighlight(editing::EditingComponent& component) {
  // Checking the slot first keeps these calls from creating a checker just to hide or restore
  // marks.
  if (ThreadInstance() != nullptr) ThreadSpellCheck().HideHighlight(component);
}

void RestoreHighlight(editing::EditingComponent& component) {
  if (ThreadInstance() != nullptr) ThreadSpellCheck().RestoreHighlight(component);
}

}  // namespace quillet::spelling
