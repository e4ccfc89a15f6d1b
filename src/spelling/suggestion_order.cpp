/*
 * Reorders a dictionary's suggestions so that candidates differing from the word only by case, or
 * by one swap of adjacent letters, come first.
 */
#include "spelling/suggestion_order.h"

#include <algorithm>
#include <utility>

#include "platform/text/text.h"

namespace quillet::spelling {

bool IsTypingSlip(std::u16string_view word, std::u16string_view candidate) {
  if (word.size() != candidate.size() || word == candidate) return false;
  const std::u16string a = text::Fold(word);
  const std::u16string b = text::Fold(candidate);
  const auto differs = std::mismatch(a.begin(), a.end(), b.begin()).first;
  if (differs == a.end()) return true;  // only the case differs
  // Example: "teh" and "The" fold to "teh" and "the", which first differ at 1; a[1]==b[2] and
  // a[2]==b[1] with nothing after them, so the candidate is a slip.
  const auto at = static_cast<std::size_t>(differs - a.begin());
  return at + 1 < a.size() && a[at] == b[at + 1] && a[at + 1] == b[at] &&
         std::u16string_view(a).substr(at + 2) == std::u16string_view(b).substr(at + 2);
}

std::vector<std::u16string> RankSuggestions(std::u16string_view word,
                                            std::vector<std::u16string> names) {
  std::stable_partition(names.begin(), names.end(),
                        [&](const std::u16string& name) { return IsTypingSlip(word, name); });
  return names;
}

}  // namespace quillet::spelling
