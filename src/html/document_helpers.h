// Selection and document helpers over the editing component: inserting HTML at the
// selection, reading what is selected, asking whether a command is available, comparing
// text ranges and listing the document's bookmarks. Every routine ends quietly on an
// object-model error with the result it describes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/editing/editing_component.h"

namespace quillet::html {

// The table properties and cell properties commands, which never reach the component.
inline constexpr int kTablePropertiesCommand = 100;
inline constexpr int kCellPropertiesCommand = 101;

// Puts html in place of the selection (replace) or before it (the selection stays).
void ReplaceSelectionHtml(editing::EditingComponent& component, std::u16string_view html,
                          bool replace);
// The HTML of the selection without editor markers.
std::u16string GetSelectedHtml(const editing::EditingComponent& component);
// The element that holds the selection, or null.
engine::ElementPtr GetSelectionElement(const editing::EditingComponent& component);
// The TABLE around the selection, or null.
engine::ElementPtr FindTable(const editing::EditingComponent& component);
// True when the command can run now (status 3 or more; 100 and 101 inside a table).
bool IsCommandEnabled(const editing::EditingComponent& component, int command);

// r and o share more than an end point.
bool RangesOverlap(const editing::TextRange& r, const editing::TextRange& o);
// r and o overlap or their ends meet.
bool RangesTouch(const editing::TextRange& r, const editing::TextRange& o);
bool SelectionTouchesRange(const editing::EditingComponent& component,
                           const editing::TextRange& range);
bool SelectionOverlapsElement(const editing::EditingComponent& component,
                              const engine::Element& element);

// Adds prefix + the name of every named anchor to list, in document order.
void FillAnchorList(const editing::EditingComponent& component, std::vector<std::u16string>& list,
                    std::u16string_view prefix);

}  // namespace quillet::html
