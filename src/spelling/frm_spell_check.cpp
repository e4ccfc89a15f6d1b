/*
 * Runs a spelling dialog and a timer-driven background checker that share one spelling service,
 * the Ignore All and Change All word maps, and flags that keep the two apart. SpellCheck sets
 * busy_ and walks dialogPosition_ through NextStop. Each dialog button ends in ContinueCheck,
 * which replaces the word, moves on, and either shows the next stop or hides the dialog. The
 * background check keeps registered editors in editors_. Each timer tick checks one word of
 * current_ at backgroundPosition_, then moves round-robin to the next editor at the end of a
 * document. Editors are held as a raw pointer plus a weak life token, and most entry points first
 * call DropDestroyedEditors.
 */
#include "spelling/frm_spell_check.h"

#include "config/localize.h"
#include "config/msgbox.h"
#include "html/document_helpers.h"
#include "html/element_access.h"
#include "html/guarded.h"
#include "platform/ui/host_services.h"
#include "spelling/misspelling_marks.h"

namespace quillet::spelling {

using html::Step;

frmSpellCheck::frmSpellCheck() : Form(u"frmSpellCheck") {
  SetCaption(u"Spelling");
  SetTag(u"spl");
  Label1.SetCaption(u"Not in Dictionary&:");
  Label1.SetTag(u"splND");
  lblSuggestions.SetCaption(u"Sugg&estions:");
  lblSuggestions.SetTag(u"splSug");
  cmdIgnore.SetCaption(u"&Ignore");
  cmdIgnore.SetTag(u"splIgn");
  cmdIgnoreAll.SetCaption(u"I&gnore All");
  cmdIgnoreAll.SetTag(u"splIgnA");
  cmdChange.SetCaption(u"&Change");
  cmdChange.SetTag(u"splChg");
  cmdChangeAll.SetCaption(u"Change A&ll");
  cmdChangeAll.SetTag(u"splChgA");
  cmdCancel.SetCaption(u"Cancel");
  cmdCancel.SetTag(u"stdCancel");
  cmdCancel.SetCancel(true);
  // The timer stays off until RestoreHighlight switches it on.
  tmrBackground.SetEnabled(false);

  // Editing the word box switches Ignore to Undo Edit and enables Change through UpdateButtons.
  txtText.Change = [this] { UpdateButtons(); };
  cmdChange.Click = [this] { cmdChange_Click(); };
  cmdChangeAll.Click = [this] { cmdChangeAll_Click(); };
  cmdIgnore.Click = [this] { cmdIgnore_Click(); };
  cmdIgnoreAll.Click = [this] { cmdIgnoreAll_Click(); };
  cmdCancel.Click = [this] { cmdCancel_Click(); };
  tmrBackground.Tick = [this] { tmrBackground_Timer(); };
}

frmSpellCheck::~frmSpellCheck() {
  Shutdown();
}

void frmSpellCheck::Form_Load() {
  // The dialog stays loaded, hidden, between checks: a new language reaches it too.
  config::KeepLocalized(*this, [this] { Localize(); });
  Localize();
  // Both maps exist only while the form is loaded. Shutdown resets them, and IsCorrect, NextStop
  // and the button handlers skip a missing map.
  ignoreList_.emplace();
  changeAllList_.emplace();
}

void frmSpellCheck::Localize() {
  config::LocalizeForm(*this);
  UpdateButtons();
  // noSuggestions_ lets a language change retranslate the placeholder row as well.
  if (noSuggestions_) lstSuggestions.SetList(0, NoSuggestionsText());
}

std::u16string frmSpellCheck::NoSuggestionsText() {
  return config::LocalizeString(u"splNSug", u"(no spelling suggestions)");
}

void frmSpellCheck::Form_QueryUnload(bool& cancel, ui::UnloadMode mode) {
  // Every unload request first switches background checking off and drops both word maps; the
  // close box is then turned into a Cancel press.
  Shutdown();
  if (mode == ui::UnloadMode::CloseBox) {
    // The close box counts as Cancel; the dialog stays loaded.
    cancel = true;
    cmdCancel.Press();
  }
}

void frmSpellCheck::Form_Unload(bool& /*cancel*/) {
  Shutdown();
}

void frmSpellCheck::Shutdown() {
  // Every registered editor loses its marks; background checking is off afterwards.
  if (started_) {
    // current_ may not be registered, because a dialog check sets it without adding it to
    // editors_, so it is unmarked separately. Editors whose token expired are left alone.
    const auto unmark = [](const EditorRef& editor) {
      if (!editor.alive.expired()) Step([&] { RemoveMarks(*editor.component); });
    };
    unmark(current_);
    for (const EditorRef& editor : editors_)
      unmark(editor);
  }
  editors_.clear();
  cursor_.Reset();
  started_ = false;
  active_ = false;
  quick_ = false;
  tmrBackground.SetEnabled(false);
  ignoreList_.reset();
  changeAllList_.reset();
  service_.reset();
  dialogPosition_.Release();
  backgroundPosition_.Release();
  ClearCurrent();
}

// --- messages

void frmSpellCheck::ShowUnavailable() {
  config::ShowMsgBox(
      config::LocalizeString(u"splNot", u"Unable to check spelling.") + u"\r\n" +
          config::LocalizeString(u"splReq", u"Microsoft Word 97 or later is required."),
      ui::msgbox::kExclamation | ui::msgbox::kOkOnly,
      config::LocalizeString(u"splCS", u"Check Spelling"));
}

void frmSpellCheck::ShowComplete() {
  config::ShowMsgBox(config::LocalizeString(u"splDone", u"The spelling check is complete."),
                     ui::msgbox::kInformation | ui::msgbox::kOkOnly,
                     config::LocalizeString(u"splCS", u"Check Spelling"));
}

// --- the spelling service

bool frmSpellCheck::IsSpellCheckAvailable() {
  // The service is created on first use and kept until Shutdown resets it, after which the next
  // call creates a new one.
  if (service_ == nullptr) service_ = std::make_unique<CWordApp>();
  return service_->IsValid();
}

bool frmSpellCheck::IsCorrect(WordPosition& position, const std::u16string& word) {
  // The word is recorded even when it is accepted, because Edited compares the text box against
  // it. Without a valid service every word counts as correct.
  position.word = word;
  if (service_ == nullptr || !service_->IsValid()) return true;
  // The lookup ignores case through CaseFoldLess, so ignoring "Teh" also accepts "teh".
  if (ignoreList_ && ignoreList_->contains(word)) return true;
  return service_->CheckSpelling(word);
}

// --- the dialog check

void frmSpellCheck::SpellCheck(editing::EditingComponent& editor) {
  DropDestroyedEditors();
  if (!IsSpellCheckAvailable()) {
    ShowUnavailable();
    return;
  }
  Load();
  // busy_ stays set until ContinueCheck returns, and background ticks back off to kBusyPace while
  // it is set.
  busy_ = true;
  SetCurrent(editor);
  Step([&] { StartPosition(dialogPosition_, editor); });
  ContinueCheck();
  busy_ = false;
  ShowComplete();
}

void frmSpellCheck::ContinueCheck(const std::optional<std::u16string>& replacement) {
  std::optional<std::u16string> stop;
  const auto advance = [&] {
    if (replacement) ReplaceWord(*replacement);
    stop = NextStop();
  };
  // The word replaced and those Change All replaces on the way are one undo step.
  const bool replaces = replacement || (changeAllList_ && !changeAllList_->empty());
  // Grouping into one undo step needs an editor that still exists; otherwise the changes run
  // ungrouped.
  if (replaces && current_.component != nullptr && !current_.alive.expired()) {
    Step([&] { current_.component->ChangeAsOneStep(advance); });
  } else {
    advance();
  }
  if (!stop) {
    Hide();
    return;
  }
  txtText.SetText(*stop);
  FillSuggestions();
  UpdateButtons();
  // An open dialog only takes focus back; the first stop opens it modally.
  if (Visible()) {
    Step([&] { txtText.SetFocus(); });
  } else {
    Show(ui::ShowMode::Modal);
  }
}

std::optional<std::u16string> frmSpellCheck::NextStop() {
  while (true) {
    std::u16string word;
    Step([&] { word = NextWord(dialogPosition_); });
    if (word.empty()) return std::nullopt;
    if (IsCorrect(dialogPosition_, word)) continue;
    // Example: with {"teh" -> "the"}, meeting "Teh" replaces it and walks on. An entry with an
    // empty replacement still stops there.
    if (changeAllList_) {
      const auto found = changeAllList_->find(word);
      if (found != changeAllList_->end() && !found->second.empty()) {
        ReplaceWord(found->second);
        continue;
      }
    }
    return word;
  }
}

void frmSpellCheck::FillSuggestions() {
  lstSuggestions.Clear();
  std::optional<SpellingSuggestions> suggestions;
  // With no service, for example after Shutdown, the list ends up holding only the placeholder.
  if (service_ != nullptr) suggestions = service_->GetSpellingSuggestions(txtText.Text());
  if (suggestions) {
    for (const SpellingSuggestion& suggestion : *suggestions)
      lstSuggestions.AddItem(suggestion.Name);
  }
  // SetListIndex is called only for real suggestions, so the placeholder row is never selected.
  noSuggestions_ = lstSuggestions.ListCount() == 0;
  if (noSuggestions_) {
    lstSuggestions.AddItem(NoSuggestionsText());
  } else {
    lstSuggestions.SetListIndex(0);
  }
}

bool frmSpellCheck::Edited() const {
  return txtText.Text() != dialogPosition_.word;
}

void frmSpellCheck::UpdateButtons() {
  const bool edited = Edited();
  // Example: after the user types in the word box, Ignore reads Undo Edit, Ignore All and the list
  // are disabled, and Change stays enabled.
  cmdIgnore.SetCaption(edited ? config::LocalizeString(u"splUE", u"&Undo Edit")
                              : config::LocalizeString(u"splIgn", u"&Ignore"));
  cmdIgnoreAll.SetEnabled(!edited);
  const bool usable = lstSuggestions.ListIndex() != ui::kNoItem && !edited;
  lstSuggestions.SetEnabled(usable);
  lblSuggestions.SetEnabled(usable);
  cmdChange.SetEnabled(edited || usable);
  cmdChangeAll.SetEnabled(edited || usable);
}

// Edited text wins over the selected suggestion; with neither, the result is empty.
std::u16string frmSpellCheck::NewText() const {
  if (Edited()) return txtText.Text();
  if (lstSuggestions.ListIndex() != ui::kNoItem) return lstSuggestions.Text();
  return {};
}

void frmSpellCheck::ReplaceWord(const std::u16string& replacement) {
  // Any background mark on the word is removed before the text changes.
  Step([&] { MarkWord(backgroundPosition_, false); });
  if (!dialogPosition_.range) return;
  editing::TextRange& range = *dialogPosition_.range;
  Step([&] {
    const engine::ElementPtr parent = range.parentElement();
    const std::u16string inner = parent ? html::GetInnerHtml(*parent) : std::u16string();
    const std::u16string_view word = TrimTrailingSpaces(inner);
    // This branch runs when the parent's inner HTML, minus trailing spaces, is exactly the word.
    // Example: inner "teh  " with word "teh" becomes "the  ", keeping the spaces.
    if (parent != nullptr && word == dialogPosition_.word) {
      std::u16string html = replacement + inner.substr(word.size());
      if (html::SetInnerHtml(*parent, html)) dialogPosition_.movedOn = true;
    } else {
      range.pasteHTML(replacement);
      dialogPosition_.movedOn = false;
    }
  });
}

void frmSpellCheck::cmdChange_Click() {
  std::u16string replacement = NewText();
  // With no replacement text, Change just moves on like Ignore.
  if (replacement.empty()) return ContinueCheck();
  ContinueCheck(std::move(replacement));
}

void frmSpellCheck::cmdChangeAll_Click() {
  const std::u16string replacement = NewText();
  // The entry is keyed by the checked word, ignoring case, and is stored even when the replacement
  // is empty.
  if (changeAllList_) (*changeAllList_)[dialogPosition_.word] = replacement;
  ContinueCheck(replacement);
}

void frmSpellCheck::cmdIgnore_Click() {
  // The same button acts as Undo Edit once the word was edited, putting back the checked word.
  if (Edited()) {
    txtText.SetText(dialogPosition_.word);
    UpdateButtons();
  } else {
    ContinueCheck();
  }
}

void frmSpellCheck::cmdIgnoreAll_Click() {
  // Only the key matters to IsCorrect. insert_or_assign overwrites a key that matches ignoring
  // case.
  if (ignoreList_) ignoreList_->insert_or_assign(txtText.Text(), txtText.Text());
  ContinueCheck();
}

void frmSpellCheck::cmdCancel_Click() {
  // Cancel only hides the dialog; background state and word maps are kept.
  Hide();
}

// --- the background check

void frmSpellCheck::SpellCheckInBackground(editing::EditingComponent& editor, bool start) {
  DropDestroyedEditors();
  if (start && !IsSpellCheckAvailable()) {
    ShowUnavailable();
    return;
  }
  if (!start) HideHighlight(editor);
  // Both flags are cleared first, so RestoreHighlight at the end re-arms only once started_ is set
  // again.
  started_ = false;
  quick_ = false;
  if (start) {
    // An editor is registered only once; switching on again just makes it current at the quick
    // pace.
    if (FindEditor(&editor) == text::kNotFound) editors_.push_back({&editor, editor.LifeToken()});
    SetCurrent(editor);
    quick_ = true;
  } else {
    if (!editors_.empty()) {
      const std::size_t index = FindEditor(&editor);
      if (index != text::kNotFound) RemoveEditorAt(index);
    }
    if (IsCurrent(editor)) {
      active_ = false;
      ClearCurrent();
    }
    if (editors_.empty()) return;
    // When the stopped editor was current, the next registered one takes over round-robin.
    if (current_.component == nullptr) NextEditor();
    if (current_.component == nullptr) return;
  }
  started_ = true;
  RestoreHighlight(*current_.component);
}

void frmSpellCheck::RestoreHighlight(editing::EditingComponent& editor) {
  DropDestroyedEditors();
  if (!started_ || !IsCurrent(editor)) return;
  Load();
  active_ = true;
  // restart_ makes the next tick begin again at the start of the document. The first tick comes
  // after 10 ms right after switching on, otherwise after 1 s.
  restart_ = true;
  tmrBackground.SetInterval(quick_ ? kQuickPace : kRestorePace);
  tmrBackground.SetEnabled(true);
}

void frmSpellCheck::HideHighlight(editing::EditingComponent& editor) {
  DropDestroyedEditors();
  if (!started_) return;
  // Marks are removed from any editor passed in, but checking pauses only when it is the current
  // one.
  if (IsCurrent(editor)) {
    quick_ = false;
    active_ = false;
  }
  Step([&] { RemoveMarks(editor); });
}

void frmSpellCheck::tmrBackground_Timer() {
  DropDestroyedEditors();
  if (busy_) {
    // A dialog check runs: look again later without touching the document.
    quick_ = false;
    tmrBackground.SetInterval(kBusyPace);
    return;
  }
  // The timer is switched off first and on again only at the end, so the early return at !active_
  // leaves it off; that is how background checking pauses.
  tmrBackground.SetEnabled(false);
  if (!active_ || current_.component == nullptr) return;
  editing::EditingComponent& editor = *current_.component;
  if (restart_) Step([&] { StartPosition(backgroundPosition_, editor); });
  std::u16string word;
  Step([&] { word = NextWord(backgroundPosition_); });
  if (!word.empty()) {
    Step([&] {
      // Words touching the editor's selection are left unmarked, but the position still moves past
      // them.
      if (backgroundPosition_.range &&
          !html::SelectionTouchesRange(editor, *backgroundPosition_.range)) {
        // Passing false removes an earlier mark from a word that is now correct, for example after
        // Ignore All.
        MarkWord(backgroundPosition_, !IsCorrect(backgroundPosition_, word));
      }
    });
    // Example: after switching on, each word takes 10 ms until the end of the first document;
    // after that quick_ is false and each word takes 40 ms.
    tmrBackground.SetInterval(quick_ ? kQuickPace : kPace);
    restart_ = false;
  } else {
    // At the end of a document the next editor is taken, and restart_ makes the next tick start at
    // its beginning after 5 s.
    NextEditor();
    quick_ = false;
    tmrBackground.SetInterval(kBetweenDocumentsPace);
    restart_ = true;
  }
  tmrBackground.SetEnabled(true);
}

// --- marks at the selection

std::optional<SpellingSuggestions> frmSpellCheck::SpellingSuggestionsForSelection(
    editing::EditingComponent& editor) {
  std::optional<SpellingSuggestions> result;
  Step([&] {
    const engine::ElementPtr element = html::GetSelectionElement(editor);
    // Suggestions come only when the selection lies in a marking span and a service exists;
    // otherwise the result is nullopt.
    if (IsMarkingSpan(element.get()) && service_ != nullptr) {
      result = service_->GetSpellingSuggestions(element->innerText());
    }
  });
  return result;
}

void frmSpellCheck::ReplaceSpelling(editing::EditingComponent& editor, std::u16string_view text) {
  Step([&] {
    const engine::ElementPtr element = html::GetSelectionElement(editor);
    if (!IsMarkingSpan(element.get())) return;
    std::u16string html(text);
    // The whole marking span, not just its text, is replaced by text taken as HTML, as one undo
    // step.
    editor.ChangeAsOneStep([&] { html::SetOuterHtml(*element, html); });
  });
}

// --- registered editors

void frmSpellCheck::SetCurrent(editing::EditingComponent& editor) {
  // The life token lets later calls tell whether the editor was destroyed.
  current_ = {&editor, editor.LifeToken()};
}

void frmSpellCheck::ClearCurrent() {
  current_ = {};
}

void frmSpellCheck::NextEditor() {
  // cursor_ returns kNotFound when there are no editors, which clears current_.
  const std::size_t index = cursor_.Advance(editors_.size());
  if (index == text::kNotFound) {
    ClearCurrent();
  } else {
    current_ = editors_[index];
  }
}

std::size_t frmSpellCheck::FindEditor(const editing::EditingComponent* editor) const {
  for (std::size_t i = 0; i < editors_.size(); ++i) {
    if (editors_[i].component == editor) return i;
  }
  return text::kNotFound;
}

void frmSpellCheck::RemoveEditorAt(std::size_t index) {
  editors_.erase(editors_.begin() + static_cast<std::ptrdiff_t>(index));
  // cursor_ is told the removed index and the new size so round-robin continues from a consistent
  // place.
  cursor_.Removed(index, editors_.size());
}

void frmSpellCheck::DropDestroyedEditors() {
  bool dropped = false;
  // Both positions are released together with the destroyed current editor.
  if (current_.component != nullptr && current_.alive.expired()) {
    ClearCurrent();
    active_ = false;
    backgroundPosition_.Release();
    dialogPosition_.Release();
    dropped = true;
  }
  // Walks backwards so that erasing index i never shifts an entry that has not been visited yet.
  for (std::size_t i = editors_.size(); i-- > 0;) {
    if (editors_[i].alive.expired()) {
      RemoveEditorAt(i);
      dropped = true;
    }
  }
  if (!dropped || !started_) return;
  // As if the destroyed editors had been switched off, without touching them.
  if (editors_.empty()) {
    started_ = false;
    quick_ = false;
    active_ = false;
    return;
  }
  // If the current editor was dropped, the next registered one becomes current and is re-armed.
  if (current_.component == nullptr) {
    NextEditor();
    if (current_.component != nullptr) RestoreHighlight(*current_.component);
  }
}

}  // namespace quillet::spelling
