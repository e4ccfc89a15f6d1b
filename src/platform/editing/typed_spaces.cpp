#include "platform/editing/typed_spaces.h"

#include <algorithm>
#include <vector>

#include "platform/engine/tags.h"

namespace quillet::editing {
namespace {

constexpr char16_t kNoBreakSpace = u'\u00A0';

bool IsSpace(const Unit& u) {
  return u.kind == Unit::Kind::Char && (u.ch == u' ' || u.ch == kNoBreakSpace);
}

bool IsLineBreak(const Unit& u) {
  return u.kind == Unit::Kind::Object && u.ch == u'\n';
}

// A character whose text keeps its white space as written (or is written out raw).
bool KeepsWhiteSpace(const Unit& u, const Element& root) {
  const engine::Text* text = u.node->asText();
  if (text == nullptr || text->raw()) return true;
  for (const Node* n = u.node->parentRaw(); n != nullptr; n = n->parentRaw()) {
    if (const Element* e = n->asElement(); e && engine::HasFlag(e->tagId(), engine::kPreformatted))
      return true;
    if (n == &root) break;
  }
  return false;
}

// Rewrites the row of spaces units[first, last).
void Balance(const std::vector<Unit>& units, std::size_t first, std::size_t last, bool lineStart,
             bool lineEnd, const Element& root) {
  for (std::size_t i = first; i < last; ++i) {
    if (KeepsWhiteSpace(units[i], root)) return;
  }
  bool afterSpace = false;  // the character before is an ordinary space
  for (std::size_t i = first; i < last; ++i) {
    const bool fixed = afterSpace || (i == first && lineStart) || (i + 1 == last && lineEnd);
    const Unit& u = units[i];
    const NodePtr node = std::const_pointer_cast<Node>(u.node->shared_from_this());
    afterSpace = !fixed;
    engine::Text* text = node->asText();
    if (text == nullptr || u.index >= text->data().size()) continue;
    text->mutableData()[u.index] = fixed ? kNoBreakSpace : u' ';
  }
}

}  // namespace

void BalanceSpaces(const Boundary& end, std::size_t length, const Element& root) {
  // The span and the spaces on either side of it, with what stands beyond them: only as
  // far as the rows reach, whatever the length of the paragraph.
  const Boundary at = Canonicalize(end, root);
  std::vector<Unit> units;
  bool lineStart = true;
  for (Boundary b = at;;) {
    const std::optional<Unit> u = UnitBefore(b, root);
    if (!u) break;
    if (units.size() >= length && !IsSpace(*u)) {
      lineStart = IsLineBreak(*u);
      break;
    }
    units.push_back(*u);
    b = BoundaryBefore(*u);
  }
  std::reverse(units.begin(), units.end());
  bool lineEnd = true;
  for (Boundary b = at;;) {
    const std::optional<Unit> u = UnitAfter(b, root);
    if (!u) break;
    if (!IsSpace(*u)) {
      lineEnd = IsLineBreak(*u);
      break;
    }
    units.push_back(*u);
    b = BoundaryAfter(*u);
  }
  for (std::size_t i = 0; i < units.size();) {
    if (!IsSpace(units[i])) {
      ++i;
      continue;
    }
    std::size_t last = i;
    while (last < units.size() && IsSpace(units[last]))
      ++last;
    const bool rowStart = i == 0 ? lineStart : IsLineBreak(units[i - 1]);
    const bool rowEnd = last == units.size() ? lineEnd : IsLineBreak(units[last]);
    Balance(units, i, last, rowStart, rowEnd, root);
    i = last;
  }
}

}  // namespace quillet::editing
