// The marks the check while the user types puts around misspelled words: a span written
// exactly as kMarkOpen + word + kMarkClose, whose id everything else looks for.
#pragma once

#include <string_view>

#include "platform/editing/editing_component.h"
#include "spelling/word_position.h"

namespace quillet::spelling {

inline constexpr std::u16string_view kMarkId = u"ovMisspelled";
inline constexpr std::u16string_view kMarkOpen = u"<SPAN id=ovMisspelled class=ovMisspelled>";
inline constexpr std::u16string_view kMarkClose = u"</SPAN>";

// A SPAN whose id is exactly kMarkId.
bool IsMarkingSpan(const engine::Element* element);
// Puts the element's content in its place.
void Unwrap(engine::Element& element);
// Unwraps every element of the editor's document whose id or name is kMarkId.
void RemoveMarks(const editing::EditingComponent& editor);
// Marks (misspelled) or unmarks the position's current word; moves the position so that
// the next step lands on the word after it.
void MarkWord(WordPosition& position, bool misspelled);

}  // namespace quillet::spelling
