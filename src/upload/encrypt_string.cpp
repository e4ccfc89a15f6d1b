#include "upload/encrypt_string.h"

#include <cstdint>
#include <optional>

namespace quillet::upload {

namespace {

constexpr std::u16string_view kKey = u"Marigolds";
constexpr std::uint32_t kSymbols = 62;
constexpr char kAlphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

// The value of a letter or digit byte in the alphabet, or nothing for any other byte.
constexpr std::optional<std::uint32_t> SymbolValue(std::uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  if (c >= 'a' && c <= 'z') return c - 'a' + 36;
  return std::nullopt;
}

std::uint8_t ShiftByte(bool scramble, std::uint8_t c, std::uint8_t key) {
  const auto value = SymbolValue(c);
  if (!value) return c;
  // 2 * 62 keeps the unscrambling sum positive for every key byte.
  const std::uint32_t sum = scramble ? key + *value : *value + 2 * kSymbols - key;
  return static_cast<std::uint8_t>(kAlphabet[sum % kSymbols]);
}

}  // namespace

std::u16string Scramble(bool scramble, std::u16string_view text) {
  std::u16string result(text);
  for (std::size_t i = 0; i < result.size(); ++i) {
    // The key stream repeats the key word; the high byte of a key character is 0.
    const char16_t key = kKey[i % kKey.size()];
    const char16_t c = result[i];
    const auto low = ShiftByte(scramble, static_cast<std::uint8_t>(c & 0xFF),
                               static_cast<std::uint8_t>(key & 0xFF));
    const auto high =
        ShiftByte(scramble, static_cast<std::uint8_t>(c >> 8), static_cast<std::uint8_t>(key >> 8));
    result[i] = static_cast<char16_t>(high << 8 | low);
  }
  return result;
}

}  // namespace quillet::upload
