// The scanning core of substring search: where in a text the first one or two units of a
// needle could stand, many units at a time. The caller checks each candidate in full.
#pragma once

#include <cstddef>
#include <string_view>

namespace quillet::text {

// The code units x with (x | mask) == value or x == other: one unit (mask 0, value and
// other the same), or an ASCII letter in either case (mask 0x20, value its lower case)
// plus at most one more unit that folds to it.
struct UnitSet {
  char16_t mask = 0;
  char16_t value = 0;
  char16_t other = 0;

  bool Has(char16_t x) const { return static_cast<char16_t>(x | mask) == value || x == other; }
};

// The first i in [from, end) where s[i] is in first and, when second is given, s[i + 1] is
// in second; npos if none. With second, end must be below s.size().
std::size_t FindCandidate(std::u16string_view s, std::size_t from, std::size_t end,
                          const UnitSet& first, const UnitSet* second);

}  // namespace quillet::text
