// The system's ANSI code page: Windows-1252 unless chosen otherwise, in this one place.
// Used where outgoing HTML and form encoding need a character's single-byte code.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace quillet::text {

// ICU converter name of the ANSI code page in force.
std::string AnsiCodePageName();
// Chooses another single-byte page (for tests and other locales). Returns false and keeps
// the current page when ICU does not know the name or the page is not single-byte.
bool SetAnsiCodePage(std::string_view icuName);

// One single-byte page in both directions. Lookups are plain table reads, so a long loop
// takes the page once with CurrentAnsiTable() and asks it directly.
class AnsiTable {
 public:
  explicit AnsiTable(std::string name) : name_(std::move(name)) {}
  const std::string& Name() const { return name_; }
  // The character's code, or nullopt when the page lacks it.
  std::optional<std::uint8_t> Code(char16_t c) const {
    const std::uint16_t v = fromUnicode_[c];
    return v == kNone ? std::nullopt : std::optional<std::uint8_t>(static_cast<std::uint8_t>(v));
  }
  char16_t Char(std::uint8_t code) const { return toUnicode_[code]; }

 private:
  friend struct AnsiTableBuilder;
  static constexpr std::uint16_t kNone = 0xFFFF;
  std::string name_;
  std::array<char16_t, 256> toUnicode_{};
  std::array<std::uint16_t, 0x10000> fromUnicode_{};
};

// The page in force, shared; it stays valid while held even if another page is chosen.
std::shared_ptr<const AnsiTable> CurrentAnsiTable();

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
