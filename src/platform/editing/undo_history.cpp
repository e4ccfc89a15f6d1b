/*
 * Saves and restores edit steps as serialized HTML, either of a scope element's whole content or
 * of a run of its children, together with the selection as stream offsets from where the saved
 * content starts. Capture builds a step. Apply swaps the saved HTML back into the tree and returns
 * the content it replaced as the inverse step, which Undo and Redo push onto the other deque. Save
 * and SaveChildren park the redo steps they discard in droppedRedo_, so DropIfUnchanged can bring
 * them back. A step finds its element again only by child indexes from the body, so steps must be
 * applied in stack order.
 */
#include "platform/editing/undo_history.h"

#include <algorithm>

#include "platform/editing/tree_edit.h"
#include "platform/engine/parser.h"
#include "platform/engine/serializer.h"

namespace quillet::editing {
namespace {

// Keeps the live ranges of a changed span on the text the old and new content share:
// the common start and end stay, what lies between maps onto the replacement.
void RestoreAround(EditableDocument::Keeper& keeper, const std::u16string& before,
                   const std::u16string& after) {
  // Common prefix: for before "abcXdef" and after "abcYYdef" it is 3.
  std::size_t prefix = 0;
  while (prefix < before.size() && prefix < after.size() && before[prefix] == after[prefix])
    ++prefix;
  std::size_t suffix = 0;
  // The suffix stops where the prefix ends in either string, so the two never overlap: for "aa"
  // and "aaa" the prefix is 2 and the suffix 0, not 2.
  while (suffix < before.size() - prefix && suffix < after.size() - prefix &&
         before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix]) {
    ++suffix;
  }
  // For the example above this is Restore(3, 4, 2): ranges inside [3, 4) of the old text map onto
  // the 2 new characters.
  keeper.Restore(prefix, before.size() - suffix, after.size() - suffix - prefix);
}

// True when b lies among the children [first, first + count) of parent (or between them).
bool Among(const Boundary& b, const Element& parent, std::size_t first, std::size_t count) {
  // A boundary in parent itself may sit on the run's end edge, so an offset of first + count still
  // counts.
  if (b.node.get() == &parent) return b.offset >= first && b.offset <= first + count;
  for (const Node* n = b.node.get(); n != nullptr; n = n->parentRaw()) {
    // Otherwise find the ancestor that is a direct child of parent; a boundary outside parent's
    // subtree falls through to false.
    if (n->parentRaw() == &parent) {
      const std::size_t i = n->indexInParent();
      return i >= first && i < first + count;
    }
  }
  return false;
}

}  // namespace

std::vector<std::size_t> UndoHistory::PathOf(const EditableDocument& doc, const Element& e) {
  std::vector<std::size_t> path;
  // The walk stops at the body, so the body itself gets an empty path.
  for (const Node* n = &e; n != nullptr && n != doc.body().get(); n = n->parentRaw())
    path.push_back(n->indexInParent());
  std::reverse(path.begin(), path.end());
  return path;
}

UndoHistory::Step UndoHistory::Capture(EditableDocument& doc, const Element& parent,
                                       std::size_t first, std::size_t count, bool children,
                                       const Step* fallback) {
  Step step;
  step.path = PathOf(doc, parent);
  step.children = children;
  if (children) {
    step.first = first;
    step.count = count;
    // The sibling count lets Apply work out how many children now stand where the saved ones were.
    step.siblings = parent.childNodes().size();
    for (std::size_t i = first; i < first + count && i < parent.childNodes().size(); ++i)
      engine::AppendOuterHtml(*parent.childNodes()[i], step.html);
  } else {
    engine::AppendInnerHtml(parent, step.html);
  }
  const auto& sel = doc.selectionRange();
  doc.Validate(*sel);
  // With a fallback, a selection outside the saved run takes the fallback step's selection
  // instead, so the inverse step restores the selection that step had.
  if (fallback != nullptr &&
      !(Among(sel->start, parent, first, count) && Among(sel->end, parent, first, count))) {
    step.selStart = fallback->selStart;
    step.selEnd = fallback->selEnd;
    step.control = fallback->control;
    return step;
  }
  step.control = doc.selectionType() == EditableDocument::SelectionType::Control;
  const Boundary origin{std::const_pointer_cast<Node>(parent.shared_from_this()), first};
  // Offsets count from the run's first child, so they stay valid when only that run is replaced.
  step.selStart = StreamOffsetFrom(origin, sel->start, parent);
  step.selEnd = StreamOffsetFrom(origin, sel->end, parent);
  return step;
}

void UndoHistory::Push(std::deque<Step>& steps, Step step) const {
  steps.push_back(std::move(step));
  if (steps.size() > limit_) steps.pop_front();
}

void UndoHistory::Save(EditableDocument& doc, const Element& scope) {
  Push(undo_, Capture(doc, scope, 0, scope.childNodes().size(), false, nullptr));
  // Kept until the next save so that DropIfUnchanged can return them.
  droppedRedo_ = std::move(redo_);
  redo_.clear();
}

void UndoHistory::SaveChildren(EditableDocument& doc, const Element& parent, std::size_t first,
                               std::size_t count) {
  Push(undo_, Capture(doc, parent, first, count, true, nullptr));
  droppedRedo_ = std::move(redo_);
  redo_.clear();
}

void UndoHistory::DropIfUnchanged(const EditableDocument& doc) {
  // Only whole-body steps are compared, since only their html is the body's inner HTML.
  if (undo_.empty() || undo_.back().children || !undo_.back().path.empty()) return;
  std::u16string now;
  engine::AppendInnerHtml(*doc.body(), now);
  if (now != undo_.back().html) return;
  undo_.pop_back();
  redo_ = std::move(droppedRedo_);
  droppedRedo_.clear();
}

void UndoHistory::Clear() {
  undo_.clear();
  redo_.clear();
  droppedRedo_.clear();
}

void UndoHistory::RestoreSelection(EditableDocument& doc, const Step& step, const Boundary& from,
                                   const Element& root) {
  const Boundary start = BoundaryAtOffsetFrom(from, step.selStart, root);
  const Boundary end = BoundaryAtOffsetFrom(from, step.selEnd, root);
  doc.SetSelection(start, end);
  if (!step.control) return;
  // The selected object is the one element between the two positions.
  const Boundary s = Canonicalize(start, *doc.body());
  // A canonical start at the end of a text node means the selected object is that node's next
  // sibling.
  if (s.node->isText() && s.offset == NodeLength(*s.node)) {
    if (auto next = s.node->nextSibling(); next && next->isElement()) {
      doc.SetControlSelection(std::static_pointer_cast<Element>(next));
    }
  } else if (const Element* e = s.node->asElement(); e && s.offset < e->childNodes().size()) {
    const NodePtr& c = e->childNodes()[s.offset];
    if (c->isElement()) doc.SetControlSelection(std::static_pointer_cast<Element>(c));
  }
}

std::optional<UndoHistory::Step> UndoHistory::Apply(EditableDocument& doc, const Step& step) {
  Element* scope = doc.body().get();
  for (std::size_t i : step.path) {
    // An index past the end or one that lands on a non-element means the tree no longer matches
    // the path.
    if (i >= scope->childNodes().size() || !scope->childNodes()[i]->isElement())
      return std::nullopt;
    scope = scope->childNodes()[i]->asElement();
  }
  const NodePtr scopeNode = scope->shared_from_this();
  if (!step.children) {
    // The inverse is taken before the content is replaced, with this step as the fallback for its
    // selection.
    Step inverse = Capture(doc, *scope, 0, scope->childNodes().size(), false, &step);
    // Other live ranges keep their place in the text that both versions share.
    EditableDocument::Keeper keeper(doc, *scope, doc.selectionRange().get());
    // The old stream text is built only when some live range must be kept.
    const std::u16string before = keeper.empty() ? std::u16string() : StreamText(*scope);
    scope->takeChildren();
    engine::ParseFragmentInto(*scope, step.html);
    if (!keeper.empty()) RestoreAround(keeper, before, StreamText(*scope));
    RestoreSelection(doc, step, {scopeNode, 0}, *scope);
    return inverse;
  }
  // The children the step saved now stand as `now` children (the others are as they were).
  const std::size_t size = scope->childNodes().size();
  // The count of children now is size + count - siblings: 2 saved children out of 5, with 6
  // children today, gives 3. The first test keeps that subtraction from wrapping below zero.
  if (size + step.count < step.siblings || step.first > size) return std::nullopt;
  const std::size_t now = size + step.count - step.siblings;
  if (step.first + now > size) return std::nullopt;
  Step inverse = Capture(doc, *scope, step.first, now, true, &step);
  const Boundary origin{scopeNode, step.first};
  EditableDocument::Keeper keeper(doc, *scope, step.first, now, doc.selectionRange().get());
  const std::u16string before =
      keeper.empty() ? std::u16string()
                     : StreamTextBetween(origin, {scopeNode, step.first + now}, *scope);
  // Removing at the same index each time works because every removal shifts the next child down.
  for (std::size_t i = 0; i < now; ++i)
    scope->removeChildAt(step.first);
  ElementPtr holder = ParseFragment(step.html);
  std::size_t at = step.first;
  // After the loop, at is one past the last inserted child, which bounds the new text for
  // RestoreAround.
  for (NodePtr c : holder->takeChildren())
    scope->insertChildAt(at++, std::move(c));
  if (!keeper.empty()) {
    RestoreAround(keeper, before, StreamTextBetween(origin, {scopeNode, at}, *scope));
  }
  RestoreSelection(doc, step, origin, *scope);
  return inverse;
}

bool UndoHistory::Undo(EditableDocument& doc) {
  if (undo_.empty()) return false;
  // The step leaves the stack before Apply, so a step that cannot apply is dropped, not kept.
  const Step step = std::move(undo_.back());
  undo_.pop_back();
  std::optional<Step> inverse = Apply(doc, step);
  if (!inverse) return false;
  Push(redo_, std::move(*inverse));
  return true;
}

bool UndoHistory::Redo(EditableDocument& doc) {
  if (redo_.empty()) return false;
  const Step step = std::move(redo_.back());
  redo_.pop_back();
  std::optional<Step> inverse = Apply(doc, step);
  if (!inverse) return false;
  // Pushed directly instead of through Save, so the remaining redo steps stay.
  Push(undo_, std::move(*inverse));
  return true;
}

}  // namespace quillet::editing
