// The order in which suggestions are offered. The dictionary's own order puts close but
// unlikely words first ("Te", "Th" for "Teh"); the typing slips people make most, a wrong
// case and two neighbouring letters swapped, are brought to the front.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quillet::spelling {

// True when candidate is word with other case, two neighbouring letters swapped, or both
// ("teh" and "The"). A candidate equal to word is no slip.
bool IsTypingSlip(std::u16string_view word, std::u16string_view candidate);

// The typing slips of word first, then the rest; each part keeps the dictionary's order.
std::vector<std::u16string> RankSuggestions(std::u16string_view word,
                                            std::vector<std::u16string> names);

}  // namespace quillet::spelling
