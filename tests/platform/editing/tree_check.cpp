/*
 * Describes an editor's body tree as text and checks that tree for structural faults. Dump walks
 * the elements recursively and merges neighbouring text, so BodyTree can compare two trees while
 * ignoring blank formatting text. The three checks (void elements with content, tables off their
 * grid, stray end tags) are depth-first searches that return the first offending element.
 * BrokenTree runs the checks in a fixed order, then saves the document, reloads it into a fresh
 * component and saves again. It returns the first failure as a report, built with FirstDifference
 * and Around, or an empty string when every check passes.
 */
#include "tree_check.h"

#include <algorithm>
#include <vector>

#include "platform/engine/collection.h"
#include "platform/text/text.h"

namespace quillet::editing {
namespace {

// Only space, CR, LF and tab count as blank, and empty text counts as blank, so flush writes
// nothing for it.
bool Blank(std::u16string_view s) {
  for (char16_t c : s)
    if (c != u' ' && c != u'\r' && c != u'\n' && c != u'\t') return false;
  return true;
}

bool EndsLine(const Node& n) {
  const Element* e = n.asElement();
  return e != nullptr && (e->isBlock() || e->tagId() == engine::TagId::BR);
}

// Neighbouring text nodes read back as one: they are dumped together. White space alone
// at the start or the end of a line is formatting, not content.
void Dump(const Node& n, std::u16string& out) {
  // The node must be an element; the callers pass the body and non-text children.
  const Element& e = *n.asElement();
  out += u"<";
  out += e.TagName();
  for (const auto& a : e.attributes())
    out += u" " + a.name + u"=" + a.value;
  out += u">";
  std::u16string text;
  const auto flush = [&] {
    if (!Blank(text)) out += u"\"" + text + u"\"";
    text.clear();
  };
  const auto& kids = e.childNodes();
  // Blank text is dropped at a block's start but not at the start of an inline element.
  bool lineStart = e.isBlock();
  for (std::size_t i = 0; i < kids.size(); ++i) {
    if (const Text* t = kids[i]->asText()) {
      if (Blank(t->data())) {
        // Skips a whole run of blank text nodes to find what follows, so a run such as "\r\n" plus
        // " " between two P elements is judged as one.
        std::size_t j = i + 1;
        while (j < kids.size() && kids[j]->isText() && Blank(kids[j]->asText()->data()))
          ++j;
        const bool lineEnd = j == kids.size() ? e.isBlock() : EndsLine(*kids[j]);
        // Blank text between inline content is kept: in a P holding "a", " " and a B element, the
        // space stays in the dump.
        if (lineStart || lineEnd) continue;
      }
      text += t->data();
      lineStart = false;
    } else {
      flush();
      Dump(*kids[i], out);
      // Text after a child starts a line only if that child is a block or BR.
      lineStart = EndsLine(*kids[i]);
    }
  }
  flush();
  out += u"</>";
}

const Element* VoidWithContent(const Element& e) {
  if (e.isVoid() && e.hasChildNodes()) return &e;
  for (const NodePtr& c : e.childNodes()) {
    if (const Element* ce = c->asElement()) {
      if (const Element* found = VoidWithContent(*ce)) return found;
    }
  }
  return nullptr;
}

// Lays the table's cells on its grid: every slot filled exactly once, every row as wide
// as the widest.
bool Rectangular(const Element& table) {
  // slots[y][x] counts the cells that cover that grid slot.
  std::vector<std::vector<int>> slots;
  const auto rows = table.rows();
  slots.resize(rows.length());
  for (std::size_t r = 0; r < rows.length(); ++r) {
    std::size_t c = 0;
    for (const ElementPtr& cell : rows.item(r)->cells()) {
      // Steps past slots already taken by a rowspan from a row above.
      while (c < slots[r].size() && slots[r][c] != 0)
        ++c;
      const auto rs = static_cast<std::size_t>(cell->rowSpan());
      const auto cs = static_cast<std::size_t>(cell->colSpan());
      // A rowspan reaching past the last row is cut at it. For two rows, a rowspan=2 cell and a
      // cell in row 0, and one cell in row 1, the grid is [1,1] and [1,1].
      for (std::size_t y = r; y < std::min(slots.size(), r + rs); ++y) {
        if (slots[y].size() < c + cs) slots[y].resize(c + cs, 0);
        for (std::size_t x = c; x < c + cs; ++x)
          ++slots[y][x];
      }
      c += cs;
    }
  }
  std::size_t width = 0;
  for (const auto& row : slots)
    width = std::max(width, row.size());
  // A gap (0), an overlap (2 or more) or a short row fails.
  for (const auto& row : slots) {
    if (row.size() != width) return false;
    for (int n : row)
      if (n != 1) return false;
  }
  return true;
}

const Element* TableOffGrid(const Element& e) {
  if (e.tagId() == engine::TagId::TABLE && !Rectangular(e)) return &e;
  for (const NodePtr& c : e.childNodes()) {
    if (const Element* ce = c->asElement()) {
      if (const Element* found = TableOffGrid(*ce)) return found;
    }
  }
  return nullptr;
}

// A stray end tag below an element of its name: a reload reads it as that element's end.
const Element* StrayThatCloses(const Element& e) {
  if (e.isStrayEndTag()) {
    // Drops the name's first character before comparing it with ancestor names.
    const std::u16string_view name = e.TagName().substr(1);
    // The walk stops below BODY, so BODY and anything above it are never matched.
    for (const Element* p = e.parentRaw(); p != nullptr && p->tagId() != engine::TagId::BODY;
         p = p->parentRaw()) {
      if (text::EqualsIgnoreCase(p->TagName(), name)) return &e;
    }
  }
  for (const NodePtr& c : e.childNodes()) {
    if (const Element* ce = c->asElement()) {
      if (const Element* found = StrayThatCloses(*ce)) return found;
    }
  }
  return nullptr;
}

std::size_t FirstDifference(std::u16string_view a, std::u16string_view b) {
  std::size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i])
    ++i;
  return i;
}

// The text around offset at, for a report.
std::string Around(std::u16string_view s, std::size_t at) {
  // Starts up to 60 units before the offset and takes 240 units, with "..." marking each cut end.
  const std::size_t from = at > 60 ? at - 60 : 0;
  return (from > 0 ? "..." : "") + text::ToUtf8(s.substr(from, 240)) +
         (from + 240 < s.size() ? "..." : "");
}

}  // namespace

std::u16string BodyTree(const EditingComponent& editor) {
  std::u16string out;
  Dump(*editor.DOM().body(), out);
  return out;
}

std::string BrokenTree(const EditingComponent& editor, bool tables) {
  if (const Element* e = VoidWithContent(*editor.DOM().body()))
    return "void element " + text::ToUtf8(e->TagName()) + " has content";
  if (const Element* table = tables ? TableOffGrid(*editor.DOM().body()) : nullptr)
    return "table off its grid: " + text::ToUtf8(table->outerHTML());
  if (const Element* stray = StrayThatCloses(*editor.DOM().body())) {
    return "stray end tag " + text::ToUtf8(stray->TagName()) +
           " inside an element it closes: " + text::ToUtf8(stray->parentRaw()->outerHTML());
  }
  // A fresh component with a no-op callback, so the reload starts from nothing but the saved text.
  EditingComponent reloaded([](std::function<void()>) {});
  const std::u16string saved = editor.DocumentHTML();
  reloaded.DocumentHTML(saved);
  // Comparing dumps rather than HTML ignores the line breaks the serializer adds.
  if (BodyTree(reloaded) != BodyTree(editor)) {
    const std::u16string body = editor.DOM().body()->innerHTML();
    return "reload changes the tree:\n  " + text::ToUtf8(BodyTree(editor)) + "\n  " +
           text::ToUtf8(BodyTree(reloaded)) + "\n  saved as " + Around(body, 0);
  }
  // A second save must match the first, so saving settles after one round trip.
  if (const std::u16string again = reloaded.DocumentHTML(); again != saved) {
    return "saving the reloaded document writes\n  " +
           Around(again, FirstDifference(again, saved)) + "\n  instead of\n  " +
           Around(saved, FirstDifference(again, saved));
  }
  return {};
}

}  // namespace quillet::editing
