// frmSpellCheck: the spelling dialog and the check while the user types, one instance per
// user-interface thread shared by every editor on it.
//
// The dialog check walks a document word by word from the start and stops at each
// misspelled word with Change, Change All, Ignore (Undo Edit once the word was edited),
// Ignore All and Cancel. The background check walks the documents of the registered
// editors round-robin, one word per timer tick (10 ms on the first pass after switching on,
// then 40 ms; 5 s between documents; 7 s while a dialog check runs) and wraps each
// misspelled word in the marking span. An editor that is destroyed while registered is
// dropped the next time the checker runs.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "html/object_list.h"
#include "platform/editing/editing_component.h"
#include "platform/text/text.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "spelling/word_app.h"
#include "spelling/word_position.h"

namespace quillet::spelling {

// Timer paces of the background check, in ms.
inline constexpr ui::Millis kQuickPace = 10;
inline constexpr ui::Millis kPace = 40;
inline constexpr ui::Millis kRestorePace = 1000;
inline constexpr ui::Millis kBusyPace = 7000;
inline constexpr ui::Millis kBetweenDocumentsPace = 5000;

class frmSpellCheck : public ui::Form {
 public:
  frmSpellCheck();
  ~frmSpellCheck() override;

  // Creates the spelling service when there is none; true when it is valid.
  bool IsSpellCheckAvailable();
  bool IsBackgroundSpellCheckStarted() const { return started_; }
  // A dialog check is running.
  bool Busy() const { return busy_; }
  void SpellCheck(editing::EditingComponent& editor);
  void SpellCheckInBackground(editing::EditingComponent& editor, bool start);
  void RestoreHighlight(editing::EditingComponent& editor);
  void HideHighlight(editing::EditingComponent& editor);
  std::optional<SpellingSuggestions> SpellingSuggestionsForSelection(
      editing::EditingComponent& editor);
  void ReplaceSpelling(editing::EditingComponent& editor, std::u16string_view text);
  // The dialog's texts in the current language, also those its state chose (Undo Edit, no
  // suggestions); kept for every later change of language while the dialog is loaded.
  void Localize();
  bool Cancelled() const { return false; }

  // Switches background checking off for every registered editor and releases the lists,
  // the spelling service and the positions.
  void Shutdown();

  // For tests and hosts: the background timer and the registered editors.
  bool BackgroundTimerEnabled() const { return tmrBackground.Enabled(); }
  ui::Millis BackgroundInterval() const { return tmrBackground.Interval(); }
  std::size_t RegisteredEditors() const { return editors_.size(); }
  const editing::EditingComponent* CurrentEditor() const { return current_.component; }

 private:
  // An editor kept for later, with the token that tells whether it still exists.
  struct EditorRef {
    editing::EditingComponent* component = nullptr;
    std::weak_ptr<const void> alive;
    bool Is(const editing::EditingComponent& editor) const { return component == &editor; }
  };
  // Words compared without regard to case.
  struct CaseFoldLess {
    bool operator()(const std::u16string& a, const std::u16string& b) const {
      return text::CompareIgnoreCase(a, b) < 0;
    }
  };
  using WordMap = std::map<std::u16string, std::u16string, CaseFoldLess>;

  void Form_Load() override;
  void Form_QueryUnload(bool& cancel, ui::UnloadMode mode) override;
  void Form_Unload(bool& cancel) override;

  // Replaces the current word (when a replacement is given), moves on to the next word to
  // stop at and shows it, or hides the dialog at the end. What it changes in the editor is
  // one undo step.
  void ContinueCheck(const std::optional<std::u16string>& replacement = std::nullopt);
  // The next misspelled word that Change All does not replace (replacing those it does on
  // the way); nullopt at the end of the document.
  std::optional<std::u16string> NextStop();
  bool IsCorrect(WordPosition& position, const std::u16string& word);
  void FillSuggestions();
  static std::u16string NoSuggestionsText();
  void UpdateButtons();
  bool Edited() const;
  std::u16string NewText() const;
  void ReplaceWord(const std::u16string& replacement);
  void ShowUnavailable();
  void ShowComplete();

  void cmdChange_Click();
  void cmdChangeAll_Click();
  void cmdIgnore_Click();
  void cmdIgnoreAll_Click();
  void cmdCancel_Click();
  void tmrBackground_Timer();

  bool IsCurrent(const editing::EditingComponent& editor) const {
    return current_.component == &editor;
  }
  void SetCurrent(editing::EditingComponent& editor);
  void ClearCurrent();
  // Moves to the next registered editor, round-robin (none when the list is empty).
  void NextEditor();
  std::size_t FindEditor(const editing::EditingComponent* editor) const;
  void RemoveEditorAt(std::size_t index);
  // Forgets editors that were destroyed while registered.
  void DropDestroyedEditors();

  ui::Label& Label1 = Add<ui::Label>(u"Label1");
  ui::TextBox& txtText = Add<ui::TextBox>(u"txtText");
  ui::Label& lblSuggestions = Add<ui::Label>(u"lblSuggestions");
  ui::ListBox& lstSuggestions = Add<ui::ListBox>(u"lstSuggestions");
  ui::CommandButton& cmdIgnore = Add<ui::CommandButton>(u"cmdIgnore");
  ui::CommandButton& cmdIgnoreAll = Add<ui::CommandButton>(u"cmdIgnoreAll");
  ui::CommandButton& cmdChange = Add<ui::CommandButton>(u"cmdChange");
  ui::CommandButton& cmdChangeAll = Add<ui::CommandButton>(u"cmdChangeAll");
  ui::CommandButton& cmdCancel = Add<ui::CommandButton>(u"cmdCancel");
  ui::TimerControl& tmrBackground = Add<ui::TimerControl>(u"tmrBackground");

  std::unique_ptr<CWordApp> service_;
  std::optional<WordMap> ignoreList_;     // word -> word; filled by Ignore All
  std::optional<WordMap> changeAllList_;  // word -> replacement; filled by Change All
  EditorRef current_;
  WordPosition dialogPosition_;
  WordPosition backgroundPosition_;
  bool busy_ = false;
  bool active_ = false;
  bool started_ = false;
  bool quick_ = false;
  bool restart_ = true;
  bool noSuggestions_ = false;  // the list holds only the "no suggestions" entry
  std::vector<EditorRef> editors_;
  html::ListCursor cursor_;
};

}  // namespace quillet::spelling
