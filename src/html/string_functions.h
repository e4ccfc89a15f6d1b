// Search, replace, split, size and URL encoding of texts.
//
// Positions are 0-based; a failed search gives text::kNotFound. None of these routines
// reports an error: a search that finds nothing simply ends the operation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "html/char_classes.h"
#include "platform/text/text.h"

namespace quillet::html {

using text::Compare;
using text::kNotFound;

// Replaces occurrences of find in text by replacement and returns how many were replaced.
// With firstOnly only the first occurrence is considered. With skipInsideReplacement, when
// the replacement itself contains find, an occurrence of find that lies inside an
// occurrence of the replacement starting at or before it is left alone, so that "&" can be
// escaped as "&amp;" without touching an existing "&amp;". An empty find changes nothing.
// The text is rebuilt once, whatever the number of occurrences.
std::size_t ReplaceText(std::u16string& text, std::u16string_view find,
                        std::u16string_view replacement, bool firstOnly = false,
                        Compare mode = Compare::Binary, bool skipInsideReplacement = false);

// text with every occurrence of find replaced, ignoring case.
std::u16string ReplaceAll(std::u16string_view text, std::u16string_view find,
                          std::u16string_view replacement);

// Deletes spans that run from startText through the next endText (the end search starts
// at the span's start, so the two may overlap). With an empty endText every occurrence of
// startText is deleted. Stops at the first startText without an endText after it.
// Returns the number of spans deleted. An empty startText changes nothing.
std::size_t RemoveSpans(std::u16string& text, std::u16string_view startText,
                        std::u16string_view endText, bool firstOnly = false,
                        Compare mode = Compare::Binary);

// Deletes every CR LF pair in one pass, leaving lone CR and LF.
void RemoveCrLf(std::u16string& text);

// Splits text at each exact occurrence of delimiter: n delimiters give n + 1 pieces, and
// adjacent delimiters an empty piece. An empty text leaves list unchanged; otherwise list
// is replaced. An empty delimiter gives the whole text as the one piece.
void SplitText(std::u16string_view text, std::u16string_view delimiter,
               std::vector<std::u16string>& list);
// The same, returning the pieces (none for an empty text).
std::vector<std::u16string> SplitText(std::u16string_view text, std::u16string_view delimiter);

// The position just after the first exact occurrence of find at or after start, or
// kNotFound.
std::size_t PositionAfter(std::size_t start, std::u16string_view text, std::u16string_view find);

// Replaces the one character at position by replacement and moves position past it.
// A position outside the text changes nothing.
void ReplaceCharAt(std::u16string& text, std::size_t& position, std::u16string_view replacement);

// A byte count for display: "1536", "3.0 KB", "1.25 MB", "1.5 GB"; a negative count (a
// size past 2 GB) gives "> 2.0 GB". The units are localized ("sizKB", "sizMB", "sizGB").
std::u16string FormatFileSize(std::int32_t bytes);

// Form encoding: a space becomes "+", letters, digits and $-_.+!*'() stay, every other
// character becomes "%" and the two hexadecimal digits of its ANSI code page code.
std::u16string UrlEncode(std::u16string_view text);

// text with every character other than A-Z, a-z, 0-9 replaced by "_".
std::u16string ToIdentifier(std::u16string_view text);

}  // namespace quillet::html
