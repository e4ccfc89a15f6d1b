// Reading HTML files: bytes to text at the I/O edge.
#pragma once

#include <string>
#include <string_view>

namespace quillet::engine {

// True when the bytes are well-formed UTF-8 (no overlongs, surrogates or values past
// U+10FFFF).
bool IsValidUtf8(std::string_view bytes);

// UTF-8 (a byte order mark is dropped) when the bytes are valid UTF-8, else the ANSI
// code page (Windows-1252 by default).
std::u16string DecodeHtmlBytes(std::string_view bytes);

}  // namespace quillet::engine
