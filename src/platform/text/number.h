// Reading and writing numbers in text the way the classic runtime did: a number is read from
// the start of a text as far as it goes, and written in general format.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quillet::text {

// The number at the start of s (after leading blanks, tabs, CR and LF): optional sign,
// digits, a decimal part and an exponent. nullopt when s does not begin with a number.
std::optional<double> LeadingNumber(std::u16string_view s);

// The number in general format: up to 15 significant digits, no trailing zeros, no
// exponent for ordinary magnitudes ("100", "12.5", "-0.25").
std::u16string FormatGeneralNumber(double value);

}  // namespace quillet::text
