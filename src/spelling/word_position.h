// A place in a document for a walk word by word, and the step to the next word that a
// spelling check looks at: words inside hyperlinks, numbers and empty runs are passed by.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/editing/editing_component.h"

namespace quillet::spelling {

struct WordPosition {
  std::optional<editing::TextRange> range;  // the current word, or where the walk stands
  bool movedOn = false;                     // the next step first moves past the current word
  std::u16string word;                      // the text of the current word

  void Release() {
    range.reset();
    movedOn = false;
    word.clear();
  }
};

// Puts the position at the start of the editor's body.
void StartPosition(WordPosition& position, const editing::EditingComponent& editor);
// Moves to the next word to check and returns it (stored in the position too); empty at
// the end of the document. Passed by: words in hyperlinks, numbers, line and block breaks,
// and runs of punctuation (which have no letter to misspell).
std::u16string NextWord(WordPosition& position);
// True for a number as a person writes one: a sign, digits with "," or "." between them,
// and an exponent ("12", "-3.5", "1,000", "2e10").
bool IsNumeric(std::u16string_view word);
// The text without the spaces at its end.
std::u16string_view TrimTrailingSpaces(std::u16string_view text);
// The text without the spaces, tabs and line breaks at its end.
std::u16string_view TrimTrailingBlanks(std::u16string_view text);
// True when the word has a letter in it.
bool HasLetter(std::u16string_view word);

}  // namespace quillet::spelling
