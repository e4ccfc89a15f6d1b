// Checks on the editor's tree that hold after every edit: no void element has content,
// tables fill their grid exactly, no stray end tag stands inside an element it would
// close, and reloading the saved document gives the same tree and saves as the same text.
#pragma once

#include <string>

#include "platform/editing/editing_component.h"

namespace quillet::editing {

// The body's tree as text: tags with attributes, quoted text; white space between tags
// left out (the serializer writes line breaks between blocks that are no content).
std::u16string BodyTree(const EditingComponent& editor);
// The first of the properties above that the tree breaks, described; empty if none.
// Tables are checked when `tables` is set (a loaded document may hold ragged ones).
std::string BrokenTree(const EditingComponent& editor, bool tables = true);

}  // namespace quillet::editing
