#include "platform/editing/typed_spaces.h"

#include "platform/engine/tags.h"

namespace quillet::editing {
namespace {

constexpr char16_t kNoBreakSpace = u'\u00A0';

bool IsSpace(char16_t c) {
  return c == u' ' || c == kNoBreakSpace;
}

// A character whose text keeps its white space as written (or is written out raw).
bool KeepsWhiteSpace(const Unit& u, const Element& root) {
  if (u.node->asText()->raw()) return true;
  for (const Node* n = u.node->parentRaw(); n != nullptr; n = n->parentRaw()) {
    if (const Element* e = n->asElement(); e && engine::HasFlag(e->tagId(), engine::kPreformatted))
      return true;
    if (n == &root) break;
  }
  return false;
}

void Balance(const Run& run, std::size_t first, std::size_t last, const Element& root) {
  for (std::size_t i = first; i < last; ++i) {
    if (KeepsWhiteSpace(run.units[i], root)) return;
  }
  const bool lineStart = first == 0 || run.text[first - 1] == u'\n';
  const bool lineEnd = last == run.text.size() || run.text[last] == u'\n';
  bool afterSpace = false;  // the character before is an ordinary space
  for (std::size_t i = first; i < last; ++i) {
    const bool fixed = afterSpace || (i == first && lineStart) || (i + 1 == last && lineEnd);
    const Unit& u = run.units[i];
    const NodePtr node = std::const_pointer_cast<Node>(u.node->shared_from_this());
    node->asText()->mutableData()[u.index] = fixed ? kNoBreakSpace : u' ';
    afterSpace = !fixed;
  }
}

}  // namespace

void BalanceSpaces(const Boundary& end, std::size_t length, const Element& root) {
  const Run run = RunAt(Canonicalize(end, root), root);
  if (run.empty() || run.offset < length) return;
  const auto isSpace = [&](std::size_t i) {
    return run.units[i].kind == Unit::Kind::Char && IsSpace(run.text[i]);
  };
  // From the row that ends or stands at the start of the span to the one at its end.
  std::size_t i = run.offset - length;
  while (i > 0 && isSpace(i - 1))
    --i;
  while (i < run.text.size() && (i <= run.offset)) {
    if (!isSpace(i)) {
      ++i;
      continue;
    }
    std::size_t last = i;
    while (last < run.text.size() && isSpace(last))
      ++last;
    Balance(run, i, last, root);
    i = last;
  }
}

}  // namespace quillet::editing
