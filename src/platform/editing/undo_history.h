// Undo steps: before a command or a typing burst changes content, the content of the
// element it works in (the scope) and the selection are saved. Undoing puts that content
// back into the same element, found again by its path from the body; later steps are
// always undone first, so the path still leads to it.
#pragma once

#include <cstddef>
#include <deque>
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
  bool CanUndo() const { return !steps_.empty(); }
  // Drops the latest step when it saved the whole body and the body is as it was then.
  void DropIfUnchanged(const EditableDocument& doc);
  // Restores the latest step; false when there is none or its element is gone.
  bool Undo(EditableDocument& doc);
  void Clear() { steps_.clear(); }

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
  static void RestoreSelection(EditableDocument& doc, const Step& step, const Boundary& from,
                               const Element& root);
  std::deque<Step> steps_;
  std::size_t limit_;
};

}  // namespace quillet::editing
