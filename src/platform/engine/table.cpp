// Table members of Element: rows, cells, their indexes, inserting and deleting them, and
// the spans of a cell.
#include <charconv>
#include <string>

#include "platform/engine/collection.h"
#include "platform/engine/node.h"

namespace quillet::engine {
namespace {

bool IsSection(TagId id) {
  return id == TagId::THEAD || id == TagId::TBODY || id == TagId::TFOOT;
}
bool IsCell(TagId id) {
  return id == TagId::TD || id == TagId::TH;
}

// Gathers TR children in child order; from a TABLE it also descends into THEAD, TBODY and TFOOT
// children, but inside a section the TABLE test fails, so deeper rows and nested tables are never
// reached.
void CollectRows(const Element& container, std::vector<ElementPtr>& rows) {
  for (const NodePtr& c : container.childNodes()) {
    const Element* e = c->asElement();
    if (e == nullptr) continue;
    if (e->tagId() == TagId::TR) {
      rows.push_back(std::static_pointer_cast<Element>(c));
    } else if (container.tagId() == TagId::TABLE && IsSection(e->tagId())) {
      CollectRows(*e, rows);  // one level only: sections hold rows
    }
  }
}

// The TABLE a row belongs to, directly or through its section.
const Element* TableOf(const Element& row) {
  const Element* p = row.parentRaw();
  // A row in a section counts only when that section's parent is the TABLE; a section outside any
  // TABLE yields null.
  if (p != nullptr && IsSection(p->tagId())) p = p->parentRaw();
  return p != nullptr && p->tagId() == TagId::TABLE ? p : nullptr;
}

// Matches by identity in a linear scan; kNoIndex when absent.
std::size_t IndexIn(const ElementCollection& items, const Element& e) {
  for (std::size_t i = 0; i < items.length(); ++i) {
    if (items.items()[i].get() == &e) return i;
  }
  return kNoIndex;
}

long ReadSpan(const Element& e, std::u16string_view name) {
  const auto value = e.getAttribute(name);
  // No attribute reads as 1; otherwise only the leading digits count, so "3px" gives 3, while "",
  // "x", "-2", "0" and a run too long for long (from_chars then leaves n at 0) all give 1.
  if (!value) return 1;
  std::string digits;
  for (char16_t c : *value) {
    if (c < u'0' || c > u'9') break;
    digits.push_back(static_cast<char>(c));
  }
  long n = 0;
  std::from_chars(digits.data(), digits.data() + digits.size(), n);
  return n > 0 ? n : 1;
}

void WriteSpan(Element& e, std::u16string_view name, long span) {
  // Spans below 1 are stored as 1, the value ReadSpan returns for them.
  const std::string digits = std::to_string(span < 1 ? 1 : span);
  e.setAttribute(name, std::u16string(digits.begin(), digits.end()));
}

}  // namespace

ElementCollection Element::rows() const {
  std::vector<ElementPtr> rows;
  if (tagId() == TagId::TABLE || IsSection(tagId())) CollectRows(*this, rows);
  return ElementCollection(std::move(rows));
}

ElementCollection Element::cells() const {
  std::vector<ElementPtr> cells;
  if (tagId() != TagId::TR) return ElementCollection();
  for (const NodePtr& c : childNodes()) {
    if (c->isElement() && IsCell(c->asElement()->tagId())) {
      cells.push_back(std::static_pointer_cast<Element>(c));
    }
  }
  return ElementCollection(std::move(cells));
}

std::size_t Element::rowIndex() const {
  if (tagId() != TagId::TR) return kNoIndex;
  const Element* table = TableOf(*this);
  // The index runs across all rows of the owning table and its sections: the first TBODY row after
  // a THEAD holding two rows gets 2.
  return table == nullptr ? kNoIndex : IndexIn(table->rows(), *this);
}

std::size_t Element::cellIndex() const {
  if (!IsCell(tagId()) || parentRaw() == nullptr) return kNoIndex;
  return IndexIn(parentRaw()->cells(), *this);
}

ElementPtr Element::insertRow(std::size_t index) {
  if (tagId() != TagId::TABLE && !IsSection(tagId())) return nullptr;
  const ElementCollection all = rows();
  // kNoIndex means append; any other index past the row count refuses the insert.
  if (index != kNoIndex && index > all.length()) return nullptr;
  ElementPtr row = CreateElement(TagId::TR);
  if (all.empty()) {
    // Into the last section when the table has one, else straight into the table.
    Element* target = this;
    // Only a TABLE looks for a section; a section without rows takes the row itself.
    if (tagId() == TagId::TABLE) {
      for (auto it = childNodes().rbegin(); it != childNodes().rend(); ++it) {
        if ((*it)->isElement() && IsSection((*it)->asElement()->tagId())) {
          target = (*it)->asElement();
          break;
        }
      }
    }
    target->appendChild(row);
  } else if (index == kNoIndex || index == all.length()) {
    const ElementPtr& last = all.items().back();
    last->parentRaw()->insertChildAt(last->indexInParent() + 1, row);
  } else {
    // The new row takes the place of the row at index, in that row's parent: with one row in THEAD
    // and one in TBODY, insertRow(1) puts it first in TBODY.
    const ElementPtr& before = all.items()[index];
    before->parentRaw()->insertChildAt(before->indexInParent(), row);
  }
  return row;
}

bool Element::deleteRow(std::size_t index) {
  const ElementCollection all = rows();
  // An index past the last row, or an element without rows, returns false and changes nothing.
  if (index >= all.length()) return false;
  all.items()[index]->remove();
  return true;
}

ElementPtr Element::insertCell(std::size_t index) {
  if (tagId() != TagId::TR) return nullptr;
  const ElementCollection all = cells();
  if (index != kNoIndex && index > all.length()) return nullptr;
  ElementPtr cell = CreateElement(TagId::TD);
  // A new TD goes straight after the last cell, so non-cell children after it stay after it; with
  // no cells it goes at the end of the row.
  if (index == kNoIndex || index == all.length()) {
    if (all.empty()) {
      appendChild(cell);
    } else {
      insertChildAt(all.items().back()->indexInParent() + 1, cell);
    }
  } else {
    insertChildAt(all.items()[index]->indexInParent(), cell);
  }
  return cell;
}

bool Element::deleteCell(std::size_t index) {
  const ElementCollection all = cells();
  if (index >= all.length()) return false;
  all.items()[index]->remove();
  return true;
}

long Element::colSpan() const {
  return ReadSpan(*this, u"colspan");
}
void Element::setColSpan(long span) {
  WriteSpan(*this, u"colspan", span);
}
long Element::rowSpan() const {
  return ReadSpan(*this, u"rowspan");
}
void Element::setRowSpan(long span) {
  WriteSpan(*this, u"rowspan", span);
}

}  // namespace quillet::engine
