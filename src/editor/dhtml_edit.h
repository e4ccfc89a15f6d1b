// CDhtmlEdit: the one object through which the control moves HTML into and out of the
// editing component: it builds the document with the misspelling style, switches between
// the visual view and the source view, runs the output pipeline (under the progress
// dialog for long bodies), offers to clean office markup and answers the component's
// context menu.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/progress_dialog.h"
#include "config/xml_reader.h"
#include "editor/context_menu.h"
#include "html/output_pipeline.h"
#include "platform/editing/editing_component.h"

namespace quillet::editor {

// What the clean-up question and CheckHtml answer when nothing was asked.
inline constexpr int kNotAsked = 4;

class CDhtmlEdit : public config::LongTask {
 public:
  enum class Task { None = 0, CleanHtml = 1, PrepareOutgoingHtml = 2 };

  CDhtmlEdit();
  ~CDhtmlEdit() override;
  CDhtmlEdit(const CDhtmlEdit&) = delete;
  CDhtmlEdit& operator=(const CDhtmlEdit&) = delete;

  // Attaches the component; its DocumentComplete now arrives here, then goes on to
  // documentCompleted, and its context menu is built and carried out here.
  void Init(editing::EditingComponent& component);
  editing::EditingComponent* Component() const { return component_; }
  // Called after the wrapper has handled the component's DocumentComplete.
  std::function<void()> documentCompleted;

  const std::u16string& DefaultFontName() const { return defaultFontName_; }
  void SetDefaultFontName(std::u16string name) { defaultFontName_ = std::move(name); }

  // Shares the control's options document; nullptr gives an empty document of its own.
  void SetOptions(std::shared_ptr<config::CXml> options);
  const config::CXml& Options() const { return *options_; }

  bool ViewAsHtml() const { return sourceView_; }
  void SetViewAsHtml(bool value);

  // Loads a body (or a whole document) with the misspelling style in its head. The text is
  // let go once the editor document is built, before it is parsed.
  void SetBodyHTML(std::u16string html);
  // The body's HTML without editor markers, read in the visual view.
  std::u16string BodyHTML();

  // Runs the output pipeline and hands out its result. The clean-up works on a copy of the
  // body, so that reading leaves the person's document, caret and selection as they were,
  // unless reads may work in place.
  std::u16string OutgoingBodyHtml();
  // For a container that reads the value once and then discards the control (a
  // converter): the clean-up rewrites the live body instead of a copy, which saves the
  // copy's time and memory.
  void SetReadsInPlace(bool inPlace) { readsInPlace_ = inPlace; }

  // Offers to clean office markup in the loaded body: kNotAsked when in source view or
  // when there is none, else the answer (6 yes, 7 no).
  int CheckHtml();
  int AskCleanHtml(bool fromMenu);

  // Pastes HTML from outside the control (another program's clipboard, a drop) at the
  // selection as one undo step. The piece is read as a body of its own: when it carries
  // office markup and askAboutOffice is set, the clean-up question is put first, and on Yes
  // the piece is cleaned as the clean-up cleans a body (thorough where the options say
  // so); scripting is taken out of it (script elements, embedded pages, event handlers,
  // script addresses). In the source view its text goes in as typed text.
  void PasteHtml(std::u16string_view html, bool askAboutOffice);

  // Called back by the progress dialog.
  void ExecuteTask() override;

  // The modal spelling check of the document.
  void SpellCheck();
  // Starts or stops spelling while the user types; the flag follows what the checker says.
  void SpellCheckInBackground(bool on);
  bool BackgroundSpelling() const { return backgroundSpelling_; }

  Task PendingTask() const { return pendingTask_; }

  // The context menu last offered to the component.
  const ContextMenu& Menu() const { return menu_; }

 private:
  void DocumentComplete();
  // The component's context-menu events: build the menu, carry out the chosen entry.
  void ShowContextMenu();
  void ContextMenuAction(int index);
  // The suggestions for the word at the selection while spelling runs in the background.
  std::vector<std::u16string> MenuSuggestions();
  std::u16string GetFilteredBodyHtml() const;
  bool HasOfficeMarkup() const;
  // Puts the clean-up question; the answer (6 yes, 7 no).
  int AskToClean(bool fromMenu);
  // Whether the body, filtered, is the body of an empty document.
  bool BodyIsEmptyDocument() const;
  void SetHighlight(bool show);
  void CleanHtml();
  void PrepareOutgoingHtml();
  // The options document's filter office: "thorough" or the standard clean-up.
  html::OfficeCleanup OfficeCleanupOption() const;
  engine::Element* Body() const;

  bool sourceView_ = false;
  bool readsInPlace_ = false;
  std::shared_ptr<config::CXml> options_;
  bool backgroundSpelling_ = false;
  Task pendingTask_ = Task::None;
  std::u16string workingHtml_;
  std::u16string defaultFontName_;
  editing::EditingComponent* component_ = nullptr;
  config::frmMsgDlg* progress_ = nullptr;  // the dialog of the running pipeline
  ContextMenu menu_;
  // Whether a spelling service is there: asked once, the first time the menu needs it.
  std::optional<bool> spellingAvailable_;
};

// The style rule that marks misspelled words with the given picture (empty: no rule).
std::u16string MisspellingStyleRule(std::u16string_view picture);
// The document the wrapper loads for html with the given style block. Only whole BODY and
// HEAD tags outside comments count, and only when a ">" follows them; a fragment without a
// BODY tag is ended before the body's end tag (an open raw-text element closed, a tag that
// never ends written as text), so that nothing reads on into it. The document is built in
// html's own buffer.
std::u16string BuildEditorDocument(std::u16string html, std::u16string_view styleBlock);

}  // namespace quillet::editor
