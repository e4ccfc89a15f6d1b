// Text foundation: UTF-16 strings, conversion at the I/O edges, case-insensitive
// comparison and search through ICU simple case folding.
//
// Positions are 0-based; a failed search returns kNotFound (std::u16string::npos).
#pragma once

#include <compare>
#include <cstddef>
#include <string>
#include <string_view>

namespace quillet::text {

inline constexpr std::size_t kNotFound = std::u16string::npos;

// How two texts are compared: Binary compares code units exactly, Text ignores case.
enum class Compare { Binary = 0, Text = 1 };

// UTF-8 <-> UTF-16. Ill-formed input is replaced by U+FFFD, never rejected.
std::u16string FromUtf8(std::string_view utf8);
std::string ToUtf8(std::u16string_view utf16);
// UTF-16 bytes in the given byte order, without a byte order mark, to text. Unpaired
// surrogates and an odd last byte become U+FFFD.
std::u16string FromUtf16Bytes(std::string_view bytes, bool bigEndian);

// Simple case folding of one code unit (surrogates are returned unchanged).
char16_t FoldChar(char16_t c);
// Simple case folding of a whole text; keeps its length in code units.
std::u16string Fold(std::u16string_view s);

std::u16string ToLower(std::u16string_view s);
std::u16string ToUpper(std::u16string_view s);

bool EqualsIgnoreCase(std::u16string_view a, std::u16string_view b);
// Orders texts by their folded code units.
std::weak_ordering CompareIgnoreCase(std::u16string_view a, std::u16string_view b);
bool Equals(std::u16string_view a, std::u16string_view b, Compare mode);

// First occurrence of the code unit c at or after from, or kNotFound. Faster than
// std::u16string_view::find on long texts.
std::size_t FindChar(std::u16string_view s, char16_t c, std::size_t from = 0);

// First occurrence of needle in haystack at or after from, or kNotFound.
// An empty needle is found at from when from <= size.
std::size_t Find(std::u16string_view haystack, std::u16string_view needle, std::size_t from = 0,
                 Compare mode = Compare::Binary);
inline std::size_t FindIgnoreCase(std::u16string_view haystack, std::u16string_view needle,
                                  std::size_t from = 0) {
  return Find(haystack, needle, from, Compare::Text);
}
// Last occurrence of needle that starts at or before from (npos: anywhere), or kNotFound.
std::size_t FindLast(std::u16string_view haystack, std::u16string_view needle,
                     std::size_t from = kNotFound, Compare mode = Compare::Binary);

bool StartsWith(std::u16string_view s, std::u16string_view prefix, Compare mode = Compare::Binary);
bool EndsWith(std::u16string_view s, std::u16string_view suffix, Compare mode = Compare::Binary);

// Removes ASCII spaces (only U+0020) at both ends, as the classic Trim did.
std::u16string_view TrimSpaces(std::u16string_view s);

}  // namespace quillet::text
