/*
 * Tests whether a table's cells tile its grid and finds the TABLE above a cell; table_menu uses
 * both to guard span changes.
 */
#include "tables/table_grid.h"

#include <algorithm>
#include <vector>

#include "platform/engine/collection.h"

namespace quillet::tables {

bool FillsGrid(const engine::Element& table) {
  const engine::ElementCollection rows = table.rows();
  // slots[r][c] counts the cells covering a slot; each cell starts at its row's first free slot,
  // after spans from rows above.
  std::vector<std::vector<int>> slots(rows.length());
  for (std::size_t r = 0; r < rows.length(); ++r) {
    std::size_t c = 0;
    for (const engine::ElementPtr& cell : rows.item(r)->cells()) {
      while (c < slots[r].size() && slots[r][c] != 0)
        ++c;
      const auto rowSpan = static_cast<std::size_t>(cell->rowSpan());
      const auto colSpan = static_cast<std::size_t>(cell->colSpan());
      for (std::size_t y = r; y < std::min(slots.size(), r + rowSpan); ++y) {
        if (slots[y].size() < c + colSpan) slots[y].resize(c + colSpan, 0);
        for (std::size_t x = c; x < c + colSpan; ++x)
          ++slots[y][x];
      }
      c += colSpan;
    }
  }
  std::size_t width = 0;
  for (const auto& row : slots)
    width = std::max(width, row.size());
  return std::all_of(slots.begin(), slots.end(), [width](const std::vector<int>& row) {
    // A colspan-2 cell over a row of one plain cell leaves widths 2 and 1, so the table is not
    // whole.
    return row.size() == width && std::all_of(row.begin(), row.end(), [](int n) { return n == 1; });
  });
}

engine::Element* TableOfCell(const engine::Element& cell) {
  for (engine::Element* e = cell.parentRaw(); e != nullptr; e = e->parentRaw()) {
    if (e->tagId() == engine::TagId::TABLE) return e;
    // Any other ancestor between cell and TABLE gives null.
    if (e->tagId() != engine::TagId::TR && e->tagId() != engine::TagId::THEAD &&
        e->tagId() != engine::TagId::TBODY && e->tagId() != engine::TagId::TFOOT) {
      return nullptr;
    }
  }
  return nullptr;
}

}  // namespace quillet::tables
