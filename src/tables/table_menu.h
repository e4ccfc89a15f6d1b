// The table menu's commands: insert a table, edit the table's or the cells' properties,
// and the component's row, column and cell commands.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/editing/editing_component.h"

namespace quillet::tables {

// The system's own command values for the two property dialogs.
inline constexpr int kTableProperties = 100;
inline constexpr int kCellProperties = 101;

// The command of each table menu item, by its 0-based index; 0 for a separator.
inline constexpr std::size_t kTableMenuItemCount = 15;
const std::array<int, kTableMenuItemCount>& TableMenuCommands();

// Runs the command of table menu item index: the insert-table dialog, the table or cell
// properties dialog, nothing for a separator, else the guarded component command.
void TableMenuClick(editing::EditingComponent& component, std::size_t index);

// Asks for a new table's size and properties and inserts it at the selection.
void InsertTable(editing::EditingComponent& component);
// Edits the properties of the innermost table around the selection.
void EditTableProperties(editing::EditingComponent& component);
// Edits the properties of the cells the selection covers.
void EditCellProperties(editing::EditingComponent& component);

// The HTML of a new table: "<TABLE " + attributes, then rows rows of columns empty cells
// (each holding a non-breaking space), without a TBODY.
std::u16string NewTableHtml(std::u16string_view attributes, std::size_t rows, std::size_t columns);
// The cells the selection covers: all of the table, of the table section (those the
// selection overlaps) or of the row the selection lies in, or the one cell it lies in;
// the innermost of these around the selection decides. Empty outside any table.
std::vector<engine::ElementPtr> SelectedCells(const editing::EditingComponent& component);

}  // namespace quillet::tables
