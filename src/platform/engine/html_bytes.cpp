/*
 * Turns the raw bytes of an HTML file into UTF-16 text. A leading UTF-8 byte order mark is
 * stripped, and the rest is checked as strict UTF-8; only bytes that pass are decoded as UTF-8,
 * and anything else is read in the ANSI code page.
 */
#include "platform/engine/html_bytes.h"

#include <cstdint>

#include "platform/text/code_page.h"
#include "platform/text/text.h"

namespace quillet::engine {

bool IsValidUtf8(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  std::size_t i = 0;
  while (i < n) {
    const unsigned char c = p[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    std::size_t len;
    std::uint32_t cp;
    // The lead byte gives the sequence length and its payload bits; a stray continuation byte or a
    // lead byte of 0xF8 or above is rejected.
    if ((c & 0xE0) == 0xC0) {
      len = 2;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      len = 3;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      len = 4;
      cp = c & 0x07;
    } else {
      return false;
    }
    if (i + len > n) return false;
    for (std::size_t k = 1; k < len; ++k) {
      if ((p[i + k] & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (p[i + k] & 0x3F);
    }
    constexpr std::uint32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
    // The minimum per length rejects overlong forms: C0 80 decodes to 0, below the 0x80 a two-byte
    // form needs.
    if (cp < kMinimum[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += len;
  }
  return true;
}

std::u16string DecodeHtmlBytes(std::string_view bytes) {
  // The mark is removed before validation, so a file with the mark and invalid bytes is read as
  // ANSI without it.
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  if (IsValidUtf8(bytes)) return text::FromUtf8(bytes);
  return text::DecodeAnsi(bytes);
}

}  // namespace quillet::engine
