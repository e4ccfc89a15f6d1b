// Undo and redo steps: before a command or a typing burst changes content, the content of
// the element it works in (the scope) and the selection are saved. Undoing puts that
// content back into the same element, found again by its path from the body, and keeps
// what it replaced (with the selection then) as a step to redo; redoing does the same the
// other way. Later steps are always undone first and undone steps redone last first, so
// the path still leads to the element. Any new step drops the steps to redo.
#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/editing/text_range.h"

namespace quillet::editing {

class UndoHistory {
 public:
  explicit UndoHistory(std::size_t limit = 200) : limit_(limit) {}

  // Saves scope's content and the selection of doc as a new step.
  void Save(EditableDocument& doc, const Element& scope);
  // Saves only the children [first, first + count) of parent: for edits that change a
  // block or two (Enter, joining paragraphs), whatever the size of the document. The
  // selection must lie among them.
  void SaveChildren(EditableDocument& doc, const Element& parent, std::size_t first,
                    std::size_t count);
  bool CanUndo() const { return !undo_.empty(); }
  bool CanRedo() const { return !redo_.empty(); }
  // Drops the latest step when it saved the whole body and the body is as it was then;
  // the steps to redo that saving it dropped come back.
  void DropIfUnchanged(const EditableDocument& doc);
  // Restores the latest step; false when there is none or its element is gone.
  bool Undo(EditableDocument& doc);
  // Re-applies the latest undone step; false when there is none or its element is gone.
  bool Redo(EditableDocument& doc);
  void Clear();

 private:
  struct Step {
    std::vector<std::size_t> path;  // child indexes from the body
    std::u16string html;
    std::size_t selStart = 0;
    std::size_t selEnd = 0;
    bool control = false;
    // A step of some children only: which, and how many children parent had.
    bool children = false;
    std::size_t first = 0;
    std::size_t count = 0;
    std::size_t siblings = 0;
  };
  static std::vector<std::size_t> PathOf(const EditableDocument& doc, const Element& e);
  // The children [first, first + count) of parent as a step, with the selection when it
  // lies among them (else `fallback`'s).
  static Step Capture(EditableDocument& doc, const Element& parent, std::size_t first,
                      std::size_t count, bool children, const Step* fallback);
  static void RestoreSelection(EditableDocument& doc, const Step& step, const Boundary& from,
                               const Element& root);
  // Puts step's content back; the result takes that back again (nullopt when the element
  // is gone).
  static std::optional<Step> Apply(EditableDocument& doc, const Step& step);
  void Push(std::deque<Step>& steps, Step step) const;

  std::deque<Step> undo_;
  std::deque<Step> redo_;
  std::deque<Step> droppedRedo_;  // what the latest Save dropped, until the next one
  std::size_t limit_;
};

}  // namespace quillet::editing
