#include "tables/table_menu.h"

#include "html/do_command.h"

namespace quillet::tables {

const std::array<int, kTableMenuItemCount>& TableMenuCommands() {
  static constexpr std::array<int, kTableMenuItemCount> kCommands = {editing::DECMD_INSERTTABLE,
                                                                     0,
                                                                     editing::DECMD_INSERTROW,
                                                                     editing::DECMD_INSERTCOL,
                                                                     editing::DECMD_INSERTCELL,
                                                                     0,
                                                                     editing::DECMD_DELETEROWS,
                                                                     editing::DECMD_DELETECOLS,
                                                                     editing::DECMD_DELETECELLS,
                                                                     0,
                                                                     editing::DECMD_MERGECELLS,
                                                                     editing::DECMD_SPLITCELL,
                                                                     0,
                                                                     kTableProperties,
                                                                     kCellProperties};
  return kCommands;
}

void TableMenuClick(editing::EditingComponent& component, std::size_t index) {
  if (index >= kTableMenuItemCount) return;
  switch (const int command = TableMenuCommands()[index]) {
    case 0:
      return;
    case editing::DECMD_INSERTTABLE:
      InsertTable(component);
      return;
    case kTableProperties:
      EditTableProperties(component);
      return;
    case kCellProperties:
      EditCellProperties(component);
      return;
    default:
      html::DoCommand(component, command);
  }
}

// The table dialog is not built yet: these leave the document as it is.
void InsertTable(editing::EditingComponent& /*component*/) {}
void EditTableProperties(editing::EditingComponent& /*component*/) {}
void EditCellProperties(editing::EditingComponent& /*component*/) {}

}  // namespace quillet::tables
