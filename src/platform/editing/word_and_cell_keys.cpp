// The keys that act on words and table cells: Ctrl+Backspace, Ctrl+Delete, Tab, Shift+Tab.
#include "platform/editing/editing_component.h"
#include "platform/editing/formatting.h"
#include "platform/editing/typed_spaces.h"

namespace quillet::editing {
namespace {

// The table cell that holds a boundary, or null.
ElementPtr CellHolding(const Boundary& b) {
  for (ElementPtr e = ContainerElement(b); e; e = e->parentElement()) {
    if (e->tagId() == engine::TagId::TD || e->tagId() == engine::TagId::TH) return e;
  }
  return nullptr;
}

}  // namespace

void EditingComponent::DeleteSelectionAsStep() {
  EditableDocument& doc = *doc_;
  BeginStep(*doc.body());
  DeleteSelection();
  BalanceSpaces(doc.selectionRange()->start, 0, *doc.body());
  Edited();
}

void EditingComponent::DeleteWordBackward() {
  StepOutOfVoid();
  EditableDocument& doc = *doc_;
  RangeState& sel = *doc.selectionRange();
  doc.Validate(sel);
  if (doc.selectionType() != EditableDocument::SelectionType::None) {
    return DeleteSelectionAsStep();
  }
  const Element& body = *doc.body();
  const Boundary caret = Canonicalize(sel.start, body);
  if (RunAt(caret, body).offset == 0) return PressBackspace();
  const auto from = WordBackward(caret, body);
  if (!from) return;
  doc.SetSelection(*from, caret);
  DeleteSelectionAsStep();
}

void EditingComponent::DeleteWordForward() {
  StepOutOfVoid();
  EditableDocument& doc = *doc_;
  RangeState& sel = *doc.selectionRange();
  doc.Validate(sel);
  if (doc.selectionType() != EditableDocument::SelectionType::None) {
    return DeleteSelectionAsStep();
  }
  const Element& body = *doc.body();
  const Boundary caret = Canonicalize(sel.end, body);
  const auto to = WordEndForward(caret, body);
  if (!to) return PressDelete();
  doc.SetSelection(caret, *to);
  DeleteSelectionAsStep();
}

void EditingComponent::EnterCell(const Element& cell) {
  TextRange range = SelectionRange();
  if (!range.MoveToElementText(cell)) return;
  // A cell with nothing but its placeholder space is empty: the caret goes before it.
  if (StreamText(cell).find_first_not_of(u" \u00A0\n") == std::u16string::npos) {
    range.Collapse(true);
  }
  SelectRange(range.start(), range.end());
}

bool EditingComponent::PressTab(bool backward) {
  EditableDocument& doc = *doc_;
  doc.Validate(*doc.selectionRange());
  // Shift+Tab leaves from where the selection starts, Tab from where it ends.
  const bool control = doc.selectionType() == EditableDocument::SelectionType::Control;
  const ElementPtr cell =
      control || backward ? SelectionCell(doc) : CellHolding(doc.selectionRange()->end);
  if (!cell) return false;
  if (ElementPtr next = NeighbourCell(*cell, backward)) {
    EnterCell(*next);
    return true;
  }
  if (backward) return true;  // the first cell: the caret stays
  BeginStep(*doc.body());
  ElementPtr added;
  {
    EditableDocument::Keeper keeper(doc, *doc.body(), nullptr);
    added = AppendRow(*cell);
    keeper.RestoreUnchanged();
  }
  if (added) EnterCell(*added);
  Edited();
  return true;
}

}  // namespace quillet::editing
