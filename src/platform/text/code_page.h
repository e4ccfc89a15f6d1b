// The system's ANSI code page: Windows-1252 unless chosen otherwise, in this one place.
// Used where outgoing HTML and form encoding need a character's single-byte code.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quillet::text {

// ICU converter name of the ANSI code page in force.
std::string AnsiCodePageName();
// Chooses another single-byte page (for tests and other locales). Returns false and keeps
// the current page when ICU does not know the name or the page is not single-byte.
bool SetAnsiCodePage(std::string_view icuName);

// The character's code in the ANSI code page, or '?' (63) when the page lacks it,
// as the platform's conversion did.
std::uint8_t AnsiCode(char16_t c);
// True when the ANSI code page has the character.
bool HasAnsiCode(char16_t c);
// The character that a byte of the ANSI code page stands for (U+FFFD where undefined).
char16_t FromAnsiCode(std::uint8_t code);

// Whole texts in the ANSI code page.
std::u16string DecodeAnsi(std::string_view bytes);
std::string EncodeAnsi(std::u16string_view s);

}  // namespace quillet::text
