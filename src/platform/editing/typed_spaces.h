// Spaces as typing leaves them: a row of spaces the person's typing touches is rewritten so
// that a reload shows each of them, and no more of them are no-break spaces than that
// needs. Rows elsewhere keep their no-break spaces as loaded.
#pragma once

#include <cstddef>

#include "platform/editing/position.h"

namespace quillet::editing {

// Rewrites each row of spaces (U+0020 and U+00A0) of the run at `end` that touches the
// `length` units before it: an ordinary space where one shows, a no-break space at a
// line's start or end and after an ordinary space (" \u00A0 \u00A0..."). Only characters
// change, never the length of the text, so no position moves. Rows that reach into
// preformatted or raw text are left alone.
void BalanceSpaces(const Boundary& end, std::size_t length, const Element& root);

}  // namespace quillet::editing
