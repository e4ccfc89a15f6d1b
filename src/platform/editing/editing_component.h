// The editing component: a loaded document with a selection, the editing commands
// (QueryStatus / ExecCommand), undo and redo, clipboard, find, table commands, the input a user
// gives (typing, Enter, Backspace, Delete, context menu) and the events the control
// listens to.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/variant.h"
#include "platform/editing/commands.h"
#include "platform/editing/text_range.h"

namespace quillet::editing {

struct ClipboardData {
  std::u16string html;
  std::u16string text;
};

// Where cut and copied content goes; the default is in-process and per thread, a host
// can put the system clipboard behind it.
class Clipboard {
 public:
  virtual ~Clipboard() = default;
  virtual void Set(ClipboardData data) = 0;
  virtual std::optional<ClipboardData> Get() const = 0;
};
Clipboard& ThreadClipboard();

class UndoHistory;

class EditingComponent {
 public:
  // post queues work on the user-interface loop; by default the thread's event loop.
  using PostFn = std::function<void(std::function<void()>)>;
  explicit EditingComponent(PostFn post = {});
  ~EditingComponent();
  EditingComponent(const EditingComponent&) = delete;
  EditingComponent& operator=(const EditingComponent&) = delete;

  // --- contract members
  // Loads a whole document; an empty body gets one empty paragraph. DocumentComplete
  // follows through the user-interface loop.
  void DocumentHTML(std::u16string_view html);
  std::u16string DocumentHTML() const;
  HtmlDocument DOM() const { return HtmlDocument(doc_); }
  bool Busy() const { return busy_; }
  void SetBusy(bool busy) { busy_ = busy; }
  // 0 not supported, 1 disabled, 3 enabled, 7 latched (the whole selection has it).
  int QueryStatus(int command) const;
  // Runs a command when QueryStatus allows it. Arguments: text or a 16-bit integer for
  // the SET commands; optional table HTML for DECMD_INSERTTABLE (else two rows of two
  // cells); for DECMD_FINDTEXT with kExecDontPrompt, the text to find (the result is
  // whether it was found), otherwise the find dialog opens. GET commands answer the
  // value at the selection or Variant::Null() when there is none or it is mixed.
  // A bad argument throws std::invalid_argument and changes nothing: DECMD_SETFONTSIZE
  // takes 1 to 7 (or +1..+4, -1..-2), DECMD_INSERTTABLE the HTML of one table.
  com::Variant ExecCommand(int command, int option = kExecDefault,
                           const com::Variant& argument = com::Variant());
  void SetContextMenu(std::vector<std::u16string> texts, std::vector<int> states);
  // Makes what change does to the document through its object model (a dialog's result, a
  // replaced word, the clean-up) one undo step, after the typing before it. A change that
  // leaves the body as it was adds no step; a change made inside another joins its step.
  void ChangeAsOneStep(const std::function<void()>& change);

  // --- events
  std::function<void()> DocumentComplete;
  std::function<void()> DisplayChanged;
  std::function<void(int x, int y)> ShowContextMenu;
  std::function<void(int index)> ContextMenuAction;

  // --- input (tests and hosts)
  void SelectElementText(const Element& element);
  void SelectRange(const Boundary& start, const Boundary& end);
  // Selects the first occurrence of text (exact) after the start of the body.
  bool SelectText(std::u16string_view text);
  void SelectControl(ElementPtr element);
  void TypeText(std::u16string_view text);
  // Pastes html at the selection (in place of a selected object) as one undo step, as the
  // Paste command does with the clipboard's content.
  void PasteHtml(std::u16string_view html);
  void PressEnter();
  void PressBackspace();
  void PressDelete();
  // Ctrl+Backspace and Ctrl+Delete: a selection goes as with Backspace; else from the start
  // of the word before the caret (with the blanks after it) / to the end of the word after
  // it. At a block's edge they join blocks as Backspace and Delete do. One undo step each.
  void DeleteWordBackward();
  void DeleteWordForward();
  // Tab and Shift+Tab in a table cell: the caret goes to the next / previous cell, its
  // content selected (a caret at the start of an empty one); Tab in the last cell adds a
  // row (one undo step) and goes into it. False, and nothing happens, outside a table.
  bool PressTab(bool backward);
  // Raises ShowContextMenu; then chooses the entry (when it is available).
  void OpenContextMenu(int x = 0, int y = 0);
  bool ChooseContextMenuEntry(std::size_t index);
  const std::vector<std::u16string>& ContextMenuTexts() const { return menuTexts_; }
  const std::vector<int>& ContextMenuStates() const { return menuStates_; }

  // Find the next occurrence after the selection (wrapping once); selects it.
  bool FindNext(std::u16string_view what, bool matchCase);
  // The host keeps its clipboard alive while it is set; nullptr: the thread's clipboard.
  void SetClipboard(Clipboard* clipboard) { clipboard_ = clipboard; }

  // The current selection as a text range (a copy).
  TextRange SelectionRange() const;
  const std::shared_ptr<EditableDocument>& editable() const { return doc_; }
  // Expires when the component is destroyed: whoever keeps a pointer to the component
  // for later (the spelling checker) checks it before using the pointer.
  std::weak_ptr<const void> LifeToken() const { return alive_; }

 private:
  enum class Burst { None, Typing };

  void Changed();
  // After an edit: the content is tidied for saving, then the display follows.
  void Edited();
  // Edits that moved content (a joined block, a new paragraph around a run) can put a
  // stray end tag inside an element of its name, where a reload would read it as that
  // element's end: such end tags go.
  void DropStrayEndTagsThatClose();
  void SelectionMoved();
  int InlineStatus(engine::TagId tag) const;
  void BeginStep(const Element& scope);
  void EndBurst() { burst_ = Burst::None; }
  bool InBurst(const Element& block) const {
    return burst_ == Burst::Typing && burstBlock_.lock().get() == &block;
  }
  const Element& BlockScope() const;
  Clipboard& clipboard() const { return clipboard_ ? *clipboard_ : ThreadClipboard(); }
  // Some children of one element: what an edit of a block or two changes.
  struct ChildSpan {
    ElementPtr parent;
    std::size_t first = 0;
    std::size_t count = 0;
  };
  // The span of two neighbouring blocks holding a and b (in that order), if they are.
  static std::optional<ChildSpan> NeighbourBlocks(const Node& a, const Node& b);
  void DeleteSelection(const ChildSpan* span = nullptr);
  // Deletes the selection as Backspace and Delete do with one (an undo step of its own).
  void DeleteSelectionAsStep();
  // Moves into a cell as PressTab does.
  void EnterCell(const Element& cell);
  void JoinOrDelete(const Boundary& from, const Boundary& to, bool sameBlock, Text* placeholder);
  // Moves selection ends that stand inside a void element to just after it, so that
  // what the user types or pastes lands beside it.
  void StepOutOfVoid();
  // A caret goes into the paragraph a block command works on (made first when the
  // command would make it), on a placeholder space when nothing in it shows, so that the
  // command leaves the caret in that paragraph.
  void CaretIntoBlock();
  // A selected object gives way before content is pasted in its place.
  void DropSelectedObject();

  std::shared_ptr<EditableDocument> doc_;
  std::unique_ptr<UndoHistory> undo_;
  PostFn post_;
  Clipboard* clipboard_ = nullptr;
  bool busy_ = false;
  bool inChange_ = false;  // a ChangeAsOneStep is running
  Burst burst_ = Burst::None;
  std::weak_ptr<const Node> burstBlock_;  // the block the typing burst works in
  std::vector<std::u16string> menuTexts_;
  std::vector<int> menuStates_;
  // Styles switched with a caret: they apply to the text typed next.
  std::vector<std::pair<engine::TagId, bool>> pendingInline_;
  // Font attributes set with a caret ("face", "size", "color", "background-color") and
  // their values, for the text typed next.
  std::vector<std::pair<std::u16string, std::u16string>> pendingFont_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace quillet::editing
