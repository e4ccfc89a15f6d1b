// 128-bit class and interface identifiers, written "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillet::com {

struct Guid {
  std::uint32_t data1 = 0;
  std::uint16_t data2 = 0;
  std::uint16_t data3 = 0;
  std::array<std::uint8_t, 8> data4{};

  // Fields compare memberwise in declaration order, so ordering is decided by data1 first, then
  // data2, data3 and data4 byte by byte.
  friend bool operator==(const Guid&, const Guid&) = default;
  friend auto operator<=>(const Guid&, const Guid&) = default;
};

namespace detail {

template <class Char>
constexpr int HexDigit(Char c) {
  // Gives the digit's value, 0 to 15, or -1 for any other character.
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

template <class Char>
constexpr std::optional<Guid> ParseGuid(std::basic_string_view<Char> s) {
  // Braces are dropped only as a matching pair around a 38-character string; any other input must
  // already be the bare 36 characters.
  if (s.size() == 38 && s.front() == '{' && s.back() == '}') s = s.substr(1, 36);
  if (s.size() != 36) return std::nullopt;
  std::array<std::uint8_t, 16> bytes{};
  std::size_t pos = 0;
  for (std::size_t i = 0; i < 16; ++i) {
    // Hyphens must sit at offsets 8, 13, 18 and 23; 16 digit pairs plus 4 hyphens fill exactly 36
    // characters, so pos + 1 stays in range.
    if (pos == 8 || pos == 13 || pos == 18 || pos == 23) {
      if (s[pos] != '-') return std::nullopt;
      ++pos;
    }
    int hi = HexDigit(s[pos]);
    int lo = HexDigit(s[pos + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    bytes[i] = static_cast<std::uint8_t>(hi * 16 + lo);
    pos += 2;
  }
  Guid g;
  // Bytes fill the fields in text order, most significant first: text starting 12345678 gives
  // data1 0x12345678.
  g.data1 = (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) |
            (std::uint32_t{bytes[2]} << 8) | bytes[3];
  g.data2 = static_cast<std::uint16_t>((bytes[4] << 8) | bytes[5]);
  g.data3 = static_cast<std::uint16_t>((bytes[6] << 8) | bytes[7]);
  for (std::size_t i = 0; i < 8; ++i)
    g.data4[i] = bytes[8 + i];
  return g;
}

}  // namespace detail

// Accepts the 36-digit form with or without braces, hex digits in either case.
inline std::optional<Guid> ParseGuid(std::u16string_view text) {
  return detail::ParseGuid(text);
}
inline std::optional<Guid> ParseGuid(std::string_view text) {
  return detail::ParseGuid(text);
}

// For identifiers fixed in code; a malformed literal fails to compile where constant.
consteval Guid MakeGuid(std::string_view text) {
  // .value() throws on nullopt, and a throw cannot occur in a constant evaluation.
  return detail::ParseGuid(text).value();
}

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper case.
std::u16string FormatGuid(const Guid& guid);

}  // namespace quillet::com
