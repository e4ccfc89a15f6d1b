/*
 * Carries out the table menu: TableMenuClick maps a menu index to a command, running the three
 * dialog commands here and passing the rest to the editing component. InsertTable,
 * EditTableProperties and EditCellProperties each create a frmTable and Init it for their mode,
 * then fill it and show it modally. They write the result back only when it is not cancelled, and
 * always unload the dialog last. Cell edits go through WriteCellAttributes, which undoes span
 * changes that break a table that was whole.
 */
#include "tables/table_menu.h"

#include <algorithm>

#include "config/localize.h"
#include "config/msgbox.h"
#include "html/attribute_collection.h"
#include "html/do_command.h"
#include "html/document_helpers.h"
#include "html/guarded.h"
#include "platform/engine/collection.h"
#include "platform/engine/node.h"
#include "tables/frm_table.h"
#include "tables/table_grid.h"

namespace quillet::tables {

const std::array<int, kTableMenuItemCount>& TableMenuCommands() {
  // Positions in menu order; each 0 is a separator and does nothing when clicked.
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
  // Indices past the menu are ignored.
  if (index >= kTableMenuItemCount) return;
  // Insert table and the two property commands open the dialog here; every other nonzero command
  // goes straight to the component.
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

namespace {

using engine::TagId;
using html::Step;

// The count a size field holds, within its limits; an emptied field counts as 1.
std::size_t CountIn(const std::u16string& text, std::size_t most) {
  // Only leading digits count, capped as they accumulate so long input cannot overflow: "150" with
  // a limit of 99 gives 99, "3x" gives 3, and "" gives 0, raised to 1.
  std::size_t n = 0;
  for (const char16_t c : text) {
    if (c < u'0' || c > u'9') break;
    n = std::min(n * 10 + static_cast<std::size_t>(c - u'0'), most);
  }
  return std::clamp<std::size_t>(n, 1, most);
}

constexpr std::size_t kMostRows = 99;
constexpr std::size_t kMostColumns = 25;

void AddCellsOf(const engine::Element& row, std::vector<engine::ElementPtr>& cells) {
  for (const engine::ElementPtr& cell : row.cells())
    cells.push_back(cell);
}

void RestoreAttribute(engine::Element& element, std::u16string_view name,
                      const std::optional<std::u16string>& value) {
  if (value) {
    element.setAttribute(name, *value);
  } else {
    element.removeAttribute(name);
  }
}

// Writes the attributes onto every cell. Spans that would break the grid of a table that
// was whole are refused: that table's cells keep the spans they had, and the person is
// told so once.
void WriteCellAttributes(const html::CAttributeCollection& attributes,
                         const std::vector<engine::ElementPtr>& cells) {
  // Each cell's rowspan and colspan as they were, absent when unset, with the table it sits in.
  struct Spans {
    engine::ElementPtr cell;
    const engine::Element* table;
    std::optional<std::u16string> rows, columns;
  };
  std::vector<Spans> before;
  std::vector<const engine::Element*> whole;
  for (const engine::ElementPtr& cell : cells) {
    const engine::Element* table = TableOfCell(*cell);
    before.push_back({cell, table, cell->getAttribute(u"rowspan"), cell->getAttribute(u"colspan")});
    // Only tables that were whole before the edit are guarded, each listed once; a table that was
    // already broken is not checked afterwards.
    if (table != nullptr && std::find(whole.begin(), whole.end(), table) == whole.end() &&
        FillsGrid(*table)) {
      whole.push_back(table);
    }
  }
  // All cells are written first; the grids are judged only afterwards.
  for (const engine::ElementPtr& cell : cells)
    Step([&] { attributes.UpdateHTMLElement(*cell); });
  bool refused = false;
  for (const engine::Element* table : whole) {
    // A table still whole keeps the new spans. In one that is not, every listed cell gets back its
    // old rowspan and colspan, or has them removed where it had none, while its other new
    // attributes stay.
    if (FillsGrid(*table)) continue;
    refused = true;
    for (const Spans& spans : before) {
      if (spans.table != table) continue;
      RestoreAttribute(*spans.cell, u"rowspan", spans.rows);
      RestoreAttribute(*spans.cell, u"colspan", spans.columns);
    }
  }
  // One message, however many tables were refused.
  if (refused) {
    config::ShowMsgBox(config::LocalizeString(u"tblSpanFit",
                                              u"The cells do not fit the table with these spans: "
                                              u"they keep the spans they had."),
                       ui::msgbox::kExclamation, u"");
  }
}

}  // namespace

std::u16string NewTableHtml(std::u16string_view attributes, std::size_t rows, std::size_t columns) {
  // Builds one row of non-breaking-space cells and repeats it: 2 rows by 3 columns give two TR
  // with three TD each. The attributes text follows "<TABLE " as given; the extra 8 reserved is
  // the length of "</TABLE>".
  std::u16string row = u"<TR>";
  for (std::size_t c = 0; c < columns; ++c)
    row += u"<TD>&nbsp;</TD>";
  row += u"</TR>";
  std::u16string html = u"<TABLE " + std::u16string(attributes) + u">";
  html.reserve(html.size() + rows * row.size() + 8);
  for (std::size_t r = 0; r < rows; ++r)
    html += row;
  return html + u"</TABLE>";
}

void InsertTable(editing::EditingComponent& component) {
  // A new dialog for each call, so only the saved settings carry over from an earlier insert.
  frmTable dialog;
  Step([&] { dialog.Init(frmTable::kInsertTable); });
  Step([&] { dialog.Show(ui::ShowMode::Modal); });
  if (!dialog.Cancelled()) {
    Step([&] {
      // CountIn clamps rows and columns to 1..99 and 1..25 before the HTML is built.
      const std::u16string html =
          NewTableHtml(dialog.Attributes().toHtml(), CountIn(dialog.NumRowsText(), kMostRows),
                       CountIn(dialog.NumColsText(), kMostColumns));
      // The component's own command pastes it at the selection as one undoable step, and
      // refuses anything that is not one table.
      html::DoCommand(component, editing::DECMD_INSERTTABLE, com::Variant(html));
    });
  }
  // Runs even after Cancel and comes after the HTML is read; after OK it is also what saves the
  // insert choices.
  Step([&] { dialog.Unload(); });
}

void EditTableProperties(editing::EditingComponent& component) {
  const engine::ElementPtr table = html::FindTable(component);
  // A null table ends the command before any dialog is made.
  if (!table) return;
  frmTable dialog;
  Step([&] { dialog.Init(frmTable::kTablePropertiesMode); });
  Step([&] {
    // The row count is only shown: Init disabled the field in this mode.
    const std::size_t rows = table->rows().length();
    const std::string digits = std::to_string(rows);
    dialog.SetNumRowsText(std::u16string(digits.begin(), digits.end()));
  });
  Step([&] {
    // Starts from the dialog's own attributes, then adds those of the table element, so
    // SetAttributes sees both.
    html::CAttributeCollection attributes = dialog.Attributes();
    attributes.AddFromHTMLElement(*table);
    dialog.SetAttributes(&attributes);
  });
  Step([&] { dialog.Show(ui::ShowMode::Modal); });
  if (!dialog.Cancelled()) {
    Step(
        [&] { component.ChangeAsOneStep([&] { dialog.Attributes().UpdateHTMLElement(*table); }); });
  }
  Step([&] { dialog.Unload(); });
}

std::vector<engine::ElementPtr> SelectedCells(const editing::EditingComponent& component) {
  std::vector<engine::ElementPtr> cells;
  Step([&] {
    // Walks up from the selection element; the first table part met decides the cells, and if none
    // is met the list stays empty.
    for (auto e = html::GetSelectionElement(component); e; e = e->parentElement()) {
      switch (e->tagId()) {
        case TagId::TABLE:
          for (const engine::ElementPtr& row : e->rows())
            AddCellsOf(*row, cells);
          return;
        // Within a section only the cells the selection overlaps are taken, whereas a TABLE
        // ancestor gives all its cells.
        case TagId::THEAD:
        case TagId::TBODY:
        case TagId::TFOOT:
          for (const engine::ElementPtr& row : e->rows()) {
            for (const engine::ElementPtr& cell : row->cells()) {
              if (html::SelectionOverlapsElement(component, *cell)) cells.push_back(cell);
            }
          }
          return;
        case TagId::TR:
          AddCellsOf(*e, cells);
          return;
        // Inside a nested table the inner cell is met first.
        case TagId::TD:
        case TagId::TH:
          cells.push_back(e);
          return;
        default:
          break;
      }
    }
  });
  return cells;
}

void EditCellProperties(editing::EditingComponent& component) {
  frmTable dialog;
  Step([&] { dialog.Init(frmTable::kCellPropertiesMode); });
  const std::vector<engine::ElementPtr> cells = SelectedCells(component);
  Step([&] {
    const html::CAttributeCollection base = dialog.Attributes();
    std::optional<html::CAttributeCollection> merged;
    // Each cell's collection starts from a duplicate of the dialog's base, and the collections are
    // intersected one by one.
    for (const engine::ElementPtr& cell : cells) {
      html::CAttributeCollection c = base.duplicate();
      c.AddFromHTMLElement(*cell);
      if (!merged) {
        merged = std::move(c);
      } else {
        merged->Intersect(c, true);
      }
    }
    // With no cell, merged stays empty and every field becomes indeterminate.
    dialog.SetAttributes(merged ? &*merged : nullptr);
  });
  Step([&] { dialog.Show(ui::ShowMode::Modal); });
  if (!dialog.Cancelled()) {
    Step([&] {
      // An empty cell list writes nothing.
      component.ChangeAsOneStep([&] { WriteCellAttributes(dialog.Attributes(), cells); });
    });
  }
  Step([&] { dialog.Unload(); });
}

}  // namespace quillet::tables
