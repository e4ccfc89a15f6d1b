#include "platform/editing/undo_history.h"

#include <algorithm>

#include "platform/engine/parser.h"
#include "platform/engine/serializer.h"

namespace quillet::editing {

void UndoHistory::Save(EditableDocument& doc, const Element& scope) {
  Step step;
  for (const Node* n = &scope; n != nullptr && n != doc.body().get(); n = n->parentRaw())
    step.path.push_back(n->indexInParent());
  std::reverse(step.path.begin(), step.path.end());
  engine::AppendInnerHtml(scope, step.html);
  const auto& sel = doc.selectionRange();
  doc.Validate(*sel);
  step.control = doc.selectionType() == EditableDocument::SelectionType::Control;
  step.selStart = StreamOffset(sel->start, scope);
  step.selEnd = StreamOffset(sel->end, scope);
  steps_.push_back(std::move(step));
  if (steps_.size() > limit_) steps_.pop_front();
}

bool UndoHistory::Undo(EditableDocument& doc) {
  if (steps_.empty()) return false;
  Step step = std::move(steps_.back());
  steps_.pop_back();
  Element* scope = doc.body().get();
  for (std::size_t i : step.path) {
    if (i >= scope->childNodes().size() || !scope->childNodes()[i]->isElement()) return false;
    scope = scope->childNodes()[i]->asElement();
  }
  // Other live ranges keep their place in the text that both versions share.
  EditableDocument::Keeper keeper(doc, *scope, doc.selectionRange().get());
  const std::u16string before = keeper.empty() ? std::u16string() : StreamText(*scope);
  scope->takeChildren();
  engine::ParseFragmentInto(*scope, step.html);
  if (!keeper.empty()) {
    const std::u16string after = StreamText(*scope);
    std::size_t prefix = 0;
    while (prefix < before.size() && prefix < after.size() && before[prefix] == after[prefix])
      ++prefix;
    std::size_t suffix = 0;
    while (suffix < before.size() - prefix && suffix < after.size() - prefix &&
           before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix]) {
      ++suffix;
    }
    keeper.Restore(prefix, before.size() - suffix, after.size() - suffix - prefix);
  }
  const Boundary start = BoundaryAtOffset(step.selStart, *scope);
  const Boundary end = BoundaryAtOffset(step.selEnd, *scope);
  doc.SetSelection(start, end);
  if (step.control) {
    // The selected object is the one element between the two positions.
    const Boundary s = Canonicalize(start, *doc.body());
    if (s.node->isText() && s.offset == NodeLength(*s.node)) {
      if (auto next = s.node->nextSibling(); next && next->isElement()) {
        doc.SetControlSelection(std::static_pointer_cast<Element>(next));
      }
    } else if (const Element* e = s.node->asElement(); e && s.offset < e->childNodes().size()) {
      const NodePtr& c = e->childNodes()[s.offset];
      if (c->isElement()) doc.SetControlSelection(std::static_pointer_cast<Element>(c));
    }
  }
  return true;
}

}  // namespace quillet::editing
