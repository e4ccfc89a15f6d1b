// The formatting and table commands, each working on the document's selection.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/editing/text_range.h"

namespace quillet::editing {

// Inline styles (B, I, U; STRONG and EM count as B and I).
bool SelectionHasInline(EditableDocument& doc, engine::TagId tag);
// Puts one text node inside (on) or outside (off) an inline element of the tag.
void SetInline(const engine::TextPtr& text, engine::TagId tag, bool on);
void ToggleInline(EditableDocument& doc, engine::TagId tag);

// FONT attributes ("face", "size", "color") or, for "background-color", a FONT with
// that style, around the selected text.
void ApplyFont(EditableDocument& doc, std::u16string_view attribute, std::u16string_view value);
// The same for one text node that has a parent: its FONT when it is the only child of one,
// else a new one.
void SetFont(const engine::TextPtr& text, std::u16string_view attribute, std::u16string_view value);
// The value at the selection when all of it agrees, else nothing.
std::optional<std::u16string> FontValue(EditableDocument& doc, std::u16string_view attribute);

// Blocks: lists, alignment, indentation.
// The paragraph the block commands work on at a caret, made as they make it (the inline
// run around the caret wrapped in a P, an empty cell given one); the caret keeps its
// place. Null where they work on none.
ElementPtr CaretParagraph(EditableDocument& doc);
bool SelectionInList(EditableDocument& doc, engine::TagId list);
void ToggleList(EditableDocument& doc, engine::TagId list);
bool SelectionAligned(EditableDocument& doc, std::u16string_view align);
void SetAlignment(EditableDocument& doc, std::u16string_view align);
void Indent(EditableDocument& doc);
bool CanOutdent(EditableDocument& doc);
void Outdent(EditableDocument& doc);

// Tables: the cell holding the selection, and the row, column and cell commands.
ElementPtr SelectionCell(EditableDocument& doc);
bool TableCommandEnabled(EditableDocument& doc, int command);
void RunTableCommand(EditableDocument& doc, int command);
// The cell after (or before) cell in its table, row by row; null at the table's end
// (start) or outside a table.
ElementPtr NeighbourCell(const Element& cell, bool backward);
// Adds a row after the last row of cell's table, with the columns of that row, each cell
// holding a non-breaking space; returns the new row's first cell (null outside a table).
ElementPtr AppendRow(const Element& cell);

// The element that a command changes, for undo: the selection's block for inline
// commands, the body otherwise.
const Element& InlineScope(EditableDocument& doc);

}  // namespace quillet::editing
