// How the dialogs put their results into the document at the selection: the caret ends
// just after what went in, so that the next keystroke types after it instead of replacing
// it, and a link over selected content keeps that content's formatting and paragraphs.
#pragma once

#include <functional>
#include <string_view>

#include "platform/editing/editing_component.h"

namespace quillet::dialogs {

// Puts html in place of the selection (replace) or just before it, then places the caret
// after it.
void InsertHtmlAtSelection(editing::EditingComponent& component, std::u16string_view html,
                           bool replace);

// Puts element at the start of the selection (before a selected object), then places the
// caret just after it.
void InsertElementAtSelection(editing::EditingComponent& component, engine::ElementPtr element);

// Wraps the selected content in links, one around each run of neighbouring inline nodes
// (so bold stays bold and paragraphs stay apart), each made by makeLink. Content already
// inside a link stays in that link. The caret goes after the last new link. False (and
// nothing changes) when the selection is no text range or holds nothing to link.
bool LinkSelectedContent(editing::EditingComponent& component,
                         const std::function<engine::ElementPtr()>& makeLink);

}  // namespace quillet::dialogs
