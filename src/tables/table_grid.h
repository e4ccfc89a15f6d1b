// The grid of a table: its cells laid out by their row and column spans.
#pragma once

#include "platform/engine/node.h"

namespace quillet::tables {

// True when the table's cells fill its grid exactly: every slot covered by one cell and
// every row as wide as the widest (spans running past the last row are cut there).
bool FillsGrid(const engine::Element& table);
// The TABLE a cell belongs to (through its row and section), or null.
engine::Element* TableOfCell(const engine::Element& cell);

}  // namespace quillet::tables
