// Row, column and cell commands over a grid of the table that keeps rowSpan and colSpan
// consistent.
#include <algorithm>
#include <optional>

#include "platform/editing/commands.h"
#include "platform/editing/formatting.h"
#include "platform/editing/tree_edit.h"
#include "platform/engine/collection.h"

namespace quillet::editing {
namespace {

using engine::TagId;

bool IsCell(const Element& e) {
  return e.tagId() == TagId::TD || e.tagId() == TagId::TH;
}

// Climbs from n itself through its parents to the nearest TD or TH. Returns null for a null n or
// when no cell is found.
ElementPtr CellOf(const Node* n) {
  for (const Node* p = n; p != nullptr; p = p->parentRaw()) {
    if (const Element* e = p->asElement(); e && IsCell(*e)) {
      return std::static_pointer_cast<Element>(
          std::const_pointer_cast<Node>(e->shared_from_this()));
    }
  }
  return nullptr;
}

// Cells by grid position; a spanning cell fills every slot it covers.
struct Grid {
  // The table's rows in the order rows() yields them; slots is indexed by these positions.
  std::vector<ElementPtr> rows;
  // slots[r][c] is the cell covering that slot, or null where no cell does; pointers do not own
  // the cells.
  std::vector<std::vector<Element*>> slots;
  // The longest row's slot count; every row is padded with nulls to this width.
  std::size_t width = 0;

  // Row 0 holds A (rowspan 2) and B; row 1 holds C. A fills [0][0] and [1][0], and B fills [0][1].
  // In row 1, C skips the taken slot 0 and lands in [1][1], giving width 2.
  explicit Grid(const Element& table) {
    for (const ElementPtr& r : table.rows())
      rows.push_back(r);
    slots.assign(rows.size(), {});
    for (std::size_t r = 0; r < rows.size(); ++r) {
      std::size_t c = 0;
      for (const ElementPtr& cell : rows[r]->cells()) {
        // Skips slots already filled by a cell spanning down from an earlier row.
        while (c < slots[r].size() && slots[r][c] != nullptr)
          ++c;
        const auto rs = static_cast<std::size_t>(cell->rowSpan());
        const auto cs = static_cast<std::size_t>(cell->colSpan());
        // A rowspan reaching past the last row is clipped and adds no rows.
        for (std::size_t y = r; y < std::min(rows.size(), r + rs); ++y) {
          if (slots[y].size() < c + cs) slots[y].resize(c + cs, nullptr);
          for (std::size_t x = c; x < c + cs; ++x)
            slots[y][x] = cell.get();
        }
        c += cs;
      }
    }
    for (auto& row : slots)
      width = std::max(width, row.size());
    for (auto& row : slots)
      row.resize(width, nullptr);
  }
  // The first slot of a cell; nullopt for a cell outside this table's rows.
  std::optional<std::pair<std::size_t, std::size_t>> Find(const Element* cell) const {
    // Scans row by row, so the first match is the topmost, then leftmost, slot the cell holds.
    for (std::size_t r = 0; r < slots.size(); ++r) {
      for (std::size_t c = 0; c < width; ++c) {
        if (slots[r][c] == cell) return std::make_pair(r, c);
      }
    }
    return std::nullopt;
  }
  // Falls back to (0, 0) when the cell is not in the grid.
  std::pair<std::size_t, std::size_t> Origin(const Element* cell) const {
    return Find(cell).value_or(std::make_pair(std::size_t{0}, std::size_t{0}));
  }
  // Where a new cell for column c goes among the cells of row r.
  std::size_t InsertIndex(std::size_t r, std::size_t c) const {
    // Counts cells of row r itself in the slots left of column c. Cells spanning down from an
    // earlier row have another parent and are not counted. A colspan cell fills adjacent slots, so
    // last keeps it from counting twice. If row 1 is [A from row 0, C], InsertIndex(1, 1) is 0.
    std::size_t index = 0;
    const Element* last = nullptr;
    for (std::size_t x = 0; x < c && x < width; ++x) {
      const Element* cell = slots[r][x];
      if (cell && cell != last && cell->parentRaw() == rows[r].get()) ++index;
      last = cell;
    }
    return index;
  }
};

// A span of 1 is written as no attribute at all.
void SetSpan(Element& cell, std::u16string_view name, long span) {
  // A span of 1 or less removes the attribute. Any name other than "rowspan" sets colSpan.
  if (span <= 1) {
    cell.removeAttribute(name);
  } else if (name == u"rowspan") {
    cell.setRowSpan(span);
  } else {
    cell.setColSpan(span);
  }
}

ElementPtr NewCell() {
  ElementPtr td = engine::CreateElement(TagId::TD);
  // A new cell starts with one no-break space text node.
  td->appendChild(engine::CreateText(u"\u00A0"));
  return td;
}

// Starts from the cell's parent and returns the nearest TABLE, or null.
Element* TableOf(const Element& cell) {
  for (Element* p = cell.parentRaw(); p != nullptr; p = p->parentRaw()) {
    if (p->tagId() == TagId::TABLE) return p;
  }
  return nullptr;
}

// Cells from the start cell to the end cell of the selection, when both lie in one row.
std::vector<ElementPtr> CellsInRow(EditableDocument& doc) {
  // Returns empty when either selection end is outside a cell, both are in the same cell, or the
  // cells lie in different rows.
  RangeState& sel = *doc.selectionRange();
  ElementPtr a = CellOf(sel.start.node.get());
  ElementPtr b = CellOf(sel.end.node.get());
  if (!a || !b || a == b || a->parentRaw() != b->parentRaw()) return {};
  std::vector<ElementPtr> out;
  const engine::ElementCollection cells = a->parentRaw()->cells();
  // Runs from a's cell index to b's inclusive, within the collection's length. When b comes before
  // a, the list stays empty.
  for (std::size_t i = a->cellIndex(); i <= b->cellIndex() && i < cells.length(); ++i)
    out.push_back(cells.item(i));
  return out;
}

// Cells that merge into one rectangle of the grid: the same rows, side by side with no
// other cell between them.
bool FormRectangle(const std::vector<ElementPtr>& cells) {
  // Each cell must be in the grid and share the first cell's rowspan. Each later cell must start
  // where the previous one ended: after a cell at column 0 with colspan 2, the next must start at
  // column 2.
  if (cells.size() < 2) return false;
  const Element* table = TableOf(*cells.front());
  if (table == nullptr) return false;
  const Grid grid(*table);
  std::size_t next = 0;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const auto origin = grid.Find(cells[i].get());
    if (!origin || cells[i]->rowSpan() != cells.front()->rowSpan()) return false;
    if (i > 0 && origin->second != next) return false;
    next = origin->second + static_cast<std::size_t>(cells[i]->colSpan());
  }
  return true;
}

// The table goes only when no row has a cell; a table with no rows also goes.
void RemoveTableIfEmpty(Element& table) {
  for (const ElementPtr& r : table.rows()) {
    if (r->cells().length() > 0) return;
  }
  table.remove();
}

}  // namespace

ElementPtr SelectionCell(EditableDocument& doc) {
  // Validating first repairs selection ends left stale by earlier edits.
  doc.Validate(*doc.selectionRange());
  if (doc.selectionType() == EditableDocument::SelectionType::Control) {
    // For a control selection, the search starts from the control's parent.
    return CellOf(doc.selectedControl()->parentRaw());
  }
  return CellOf(doc.selectionRange()->start.node.get());
}

// Lists the cells of every row in order and returns the one before or after cell. Returns null at
// either end of the list, or when cell is not in any row of its table.
ElementPtr NeighbourCell(const Element& cell, bool backward) {
  const Element* table = TableOf(cell);
  if (table == nullptr) return nullptr;
  std::vector<ElementPtr> cells;
  for (const ElementPtr& row : table->rows()) {
    for (const ElementPtr& c : row->cells())
      cells.push_back(c);
  }
  const auto here = std::find_if(cells.begin(), cells.end(),
                                 [&cell](const ElementPtr& c) { return c.get() == &cell; });
  if (here == cells.end()) return nullptr;
  if (backward) return here == cells.begin() ? nullptr : *(here - 1);
  return here + 1 == cells.end() ? nullptr : *(here + 1);
}

// Returns the new row's first cell, or null when there is no table or it has no rows.
ElementPtr AppendRow(const Element& cell) {
  Element* table = TableOf(cell);
  if (table == nullptr) return nullptr;
  const Grid grid(*table);
  if (grid.rows.empty()) return nullptr;
  const ElementPtr& last = grid.rows.back();
  ElementPtr row = engine::CreateElement(TagId::TR);
  // The new row repeats the last row's columns: one cell for each cell there (as wide),
  // one for each column no cell covers.
  const Element* previous = nullptr;
  // Each run of equal pointers is one spanning cell and yields a single copy of the same width;
  // each null slot yields a plain cell.
  for (Element* x : grid.slots.back()) {
    if (x != nullptr && x == previous) continue;
    previous = x;
    ElementPtr fresh = NewCell();
    if (x != nullptr) SetSpan(*fresh, u"colspan", x->colSpan());
    row->appendChild(fresh);
  }
  // The row goes right after the last row, in that row's own parent section.
  last->parentRaw()->insertChildAt(last->indexInParent() + 1, row);
  return row->cells().item(0);
}

bool TableCommandEnabled(EditableDocument& doc, int command) {
  // Inserting a table needs no cell. Every other command needs the selection in a cell whose
  // parent is a TR inside a table.
  if (command == DECMD_INSERTTABLE) return true;
  ElementPtr cell = SelectionCell(doc);
  if (!cell || !TableOf(*cell) || !cell->parentRaw() || cell->parentRaw()->tagId() != TagId::TR) {
    return false;
  }
  if (command == DECMD_MERGECELLS) return FormRectangle(CellsInRow(doc));
  // Splitting is enabled only when the cell spans more than one column or row.
  if (command == DECMD_SPLITCELL) return cell->colSpan() > 1 || cell->rowSpan() > 1;
  return true;
}

void RunTableCommand(EditableDocument& doc, int command) {
  if (command == DECMD_INSERTTABLE) return;  // the component pastes the new table
  ElementPtr cell = SelectionCell(doc);
  if (!cell) return;
  Element* table = TableOf(*cell);
  if (table == nullptr) return;
  // Keeps the table object alive even after RemoveTableIfEmpty detaches it, so the raw pointer
  // stays usable.
  ElementPtr tableKeep = std::static_pointer_cast<Element>(table->shared_from_this());
  // The grid shows the table before this command, and each case reads slots from it.
  Grid grid(*table);
  const auto origin = grid.Find(cell.get());
  if (!origin) return;  // a cell outside any row of its table
  const auto [r0, c0] = *origin;
  switch (command) {
    case DECMD_INSERTROW: {  // a new row above the current one, a cell per grid column
      Element* section = grid.rows[r0]->parentRaw();
      ElementPtr row = engine::CreateElement(TagId::TR);
      section->insertChildAt(grid.rows[r0]->indexInParent(), row);
      std::vector<Element*> lengthened;
      for (std::size_t c = 0; c < grid.width; ++c) {
        Element* x = grid.slots[r0][c];
        // A cell that starts above r0 spans into it, so it is lengthened instead of getting a new
        // cell. lengthened keeps a colspan cell from growing once per column: a 2×2 cell from row
        // 0 grows once to rowspan 3. Cells starting at r0 get one new cell per column they cover.
        if (x != nullptr && grid.Origin(x).first < r0) {  // runs on through the new row
          if (std::find(lengthened.begin(), lengthened.end(), x) == lengthened.end()) {
            SetSpan(*x, u"rowspan", x->rowSpan() + 1);
            lengthened.push_back(x);
          }
        } else {
          row->appendChild(NewCell());
        }
      }
      break;
    }
    case DECMD_INSERTCOL: {  // a new column left of the current one
      std::vector<Element*> widened;
      for (std::size_t r = 0; r < grid.rows.size(); ++r) {
        Element* x = grid.slots[r][c0];
        // A cell starting left of c0 spans into it and is widened once; every other row gets a new
        // cell at c0.
        if (x != nullptr && grid.Origin(x).second < c0) {
          if (std::find(widened.begin(), widened.end(), x) == widened.end()) {
            SetSpan(*x, u"colspan", x->colSpan() + 1);
            widened.push_back(x);
          }
          continue;
        }
        // InsertIndex counts cells only, so the reference cell's index among all children gives
        // the insertion point. With no cell at that index, the new cell is appended.
        grid.rows[r]->insertChildAt(
            grid.rows[r]->cells().item(grid.InsertIndex(r, c0))
                ? grid.rows[r]->cells().item(grid.InsertIndex(r, c0))->indexInParent()
                : grid.rows[r]->childNodes().size(),
            NewCell());
      }
      break;
    }
    case DECMD_INSERTCELL:
      // Only the row changes: the new cell goes just before the current one, and no span is
      // adjusted.
      cell->parentRaw()->insertChildAt(cell->indexInParent(), NewCell());
      break;
    case DECMD_DELETEROWS: {
      const Element* last = nullptr;
      for (std::size_t c = 0; c < grid.width; ++c) {
        Element* x = grid.slots[r0][c];
        // last skips the repeated slots of a colspan cell.
        if (x == nullptr || x == last) continue;
        last = x;
        const auto [xr, xc] = grid.Origin(x);
        // Single-row cells go away with the row itself.
        if (x->rowSpan() <= 1) continue;
        SetSpan(*x, u"rowspan", x->rowSpan() - 1);
        // A spanning cell that starts in the deleted row moves to the next row. It goes at that
        // row's InsertIndex for its own column, so it keeps its column.
        if (xr == r0 && r0 + 1 < grid.rows.size()) {  // the cell moves down a row
          Element* below = grid.rows[r0 + 1].get();
          const std::size_t at = grid.InsertIndex(r0 + 1, xc);
          // moved holds a reference, so the node survives being detached before it is reinserted.
          ElementPtr moved = std::static_pointer_cast<Element>(x->shared_from_this());
          x->remove();
          ElementPtr ref = below->cells().item(at);
          below->insertChildAt(ref ? ref->indexInParent() : below->childNodes().size(), moved);
        }
      }
      grid.rows[r0]->remove();
      RemoveTableIfEmpty(*table);
      break;
    }
    case DECMD_DELETECOLS: {
      const Element* last = nullptr;
      for (std::size_t r = 0; r < grid.rows.size(); ++r) {
        Element* x = grid.slots[r][c0];
        // last skips a rowspan cell met again in the next rows of the same column.
        if (x == nullptr || x == last) continue;
        last = x;
        if (x->colSpan() > 1) {
          SetSpan(*x, u"colspan", x->colSpan() - 1);
        } else {
          x->remove();
        }
      }
      RemoveTableIfEmpty(*table);
      break;
    }
    case DECMD_DELETECELLS:
      // Only this cell goes; the other cells keep their place and no span changes.
      cell->remove();
      RemoveTableIfEmpty(*table);
      break;
    case DECMD_MERGECELLS: {
      const auto cells = CellsInRow(doc);
      if (cells.size() < 2) return;
      // The first cell's new colspan is the sum of all spans: colspans 1 and 2 give 3.
      long span = 0;
      for (const ElementPtr& c : cells)
        span += c->colSpan();
      for (std::size_t i = 1; i < cells.size(); ++i) {
        // Later cells' children are moved in order to the end of the first cell, and then the
        // emptied cells are removed.
        for (NodePtr n : cells[i]->takeChildren())
          cells.front()->appendChild(std::move(n));
        cells[i]->remove();
      }
      SetSpan(*cells.front(), u"colspan", span);
      break;
    }
    case DECMD_SPLITCELL: {
      const long cs = cell->colSpan();
      const long rs = cell->rowSpan();
      if (cs > 1) cell->removeAttribute(u"colspan");
      if (rs > 1) cell->removeAttribute(u"rowspan");
      // The cell becomes 1×1; cs - 1 new cells follow it in its own row.
      for (long i = 1; i < cs; ++i)
        cell->parentRaw()->insertChildAt(cell->indexInParent() + 1, NewCell());
      // Each further row the span covered, clipped to the table, gets cs new cells at column c0. A
      // 2×2 cell gives one new cell in its row and two in the next.
      for (long y = 1; y < rs && r0 + static_cast<std::size_t>(y) < grid.rows.size(); ++y) {
        const std::size_t r = r0 + static_cast<std::size_t>(y);
        Element* row = grid.rows[r].get();
        const std::size_t at = grid.InsertIndex(r, c0);
        ElementPtr ref = row->cells().item(at);
        std::size_t index = ref ? ref->indexInParent() : row->childNodes().size();
        for (long i = 0; i < cs; ++i)
          row->insertChildAt(index++, NewCell());
      }
      break;
    }
    default:
      break;
  }
}

}  // namespace quillet::editing
