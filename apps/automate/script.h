// The automation client's script: one command per line, words split at spaces, double
// quotes group words (\" and \\ escape inside quotes), '#' starts a comment line.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/variant.h"

namespace quillet::automate {

// Splits a line into words; nullopt when a quote is not closed.
std::optional<std::vector<std::string>> SplitWords(std::string_view line);

// Reads one typed argument:
//   s:TEXT  i:N  i2:N  d:N  b:true|false  hex:0A0BFF  file:PATH  empty  null
// A word without a type is an integer when it reads as one, else a string.
// On failure returns nullopt and sets error.
std::optional<com::Variant> ParseArgument(std::string_view word, std::string& error);

// A value for the output: numbers as such, strings in quotes, byte arrays as
// "bytes[N] 0a0b..." (at most the first 64 bytes), objects as "(object)".
std::string FormatValue(const com::Variant& value);

// "0x80004005 E_FAIL".
std::string FormatResult(com::HRESULT hr);

}  // namespace quillet::automate
