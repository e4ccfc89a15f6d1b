/*
 * Keeps one process-wide single-byte code page as a pair of lookup tables built from an ICU
 * converter, and answers byte and character lookups through it. AnsiTableBuilder fills the tables.
 * The active table lives in a function-local static behind a mutex, and readers take a shared_ptr
 * copy, so SetAnsiCodePage can swap the pointer without invalidating tables still held. Characters
 * the page lacks encode as '?', and undefined bytes decode to U+FFFD.
 */
#include "platform/text/code_page.h"

#include <unicode/ucnv.h>

#include <mutex>

namespace quillet::text {

struct AnsiTableBuilder {
  static std::shared_ptr<const AnsiTable> Build(std::string_view icuName) {
    UErrorCode status = U_ZERO_ERROR;
    const std::string name(icuName);
    UConverter* conv = ucnv_open(name.c_str(), &status);
    if (U_FAILURE(status)) return nullptr;
    std::unique_ptr<UConverter, decltype(&ucnv_close)> guard(conv, ucnv_close);
    // Pages whose characters may take more than one byte are refused, because the loop below
    // decodes one byte at a time.
    if (ucnv_getMaxCharSize(conv) != 1) return nullptr;

    auto table = std::make_shared<AnsiTable>(name);
    table->fromUnicode_.fill(AnsiTable::kNone);
    for (int b = 0; b < 256; ++b) {
      const char byte = static_cast<char>(b);
      const char* src = &byte;
      UErrorCode st = U_ZERO_ERROR;
      ucnv_reset(conv);
      // The stop callback makes an unmapped byte report an error instead of a substitute
      // character; the reset clears any state left by the previous byte's failure.
      ucnv_setToUCallBack(conv, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &st);
      const UChar32 c = ucnv_getNextUChar(conv, &src, src + 1, &st);
      // A character above U+FFFF cannot be stored in a char16_t, so it counts as unmapped.
      const bool mapped = U_SUCCESS(st) && c >= 0 && c <= 0xFFFF;
      table->toUnicode_[static_cast<std::size_t>(b)] =
          mapped ? static_cast<char16_t>(c) : u'\uFFFD';
      // When two bytes decode to the same character, the lower byte is the one used for encoding.
      if (mapped && table->fromUnicode_[static_cast<std::size_t>(c)] == AnsiTable::kNone) {
        table->fromUnicode_[static_cast<std::size_t>(c)] = static_cast<std::uint16_t>(b);
      }
    }
    return table;
  }
};

namespace {

// The page in force. Chosen once per process; every thread reads the same page.
struct ActivePage {
  std::mutex mutex;
  // Built on the first call to Active(), and C++ makes that initialization of a function-local
  // static thread-safe.
  std::shared_ptr<const AnsiTable> table = AnsiTableBuilder::Build("windows-1252");
};

ActivePage& Active() {
  static ActivePage active;
  return active;
}

}  // namespace

std::shared_ptr<const AnsiTable> CurrentAnsiTable() {
  auto& a = Active();
  std::lock_guard lock(a.mutex);
  return a.table;
}

std::string AnsiCodePageName() {
  return CurrentAnsiTable()->Name();
}

bool SetAnsiCodePage(std::string_view icuName) {
  auto table = AnsiTableBuilder::Build(icuName);
  if (!table) return false;
  auto& a = Active();
  std::lock_guard lock(a.mutex);
  a.table = std::move(table);
  return true;
}

std::uint8_t AnsiCode(char16_t c) {
  return CurrentAnsiTable()->Code(c).value_or('?');
}

bool HasAnsiCode(char16_t c) {
  return CurrentAnsiTable()->Code(c).has_value();
}

char16_t FromAnsiCode(std::uint8_t code) {
  return CurrentAnsiTable()->Char(code);
}

std::u16string DecodeAnsi(std::string_view bytes) {
  const auto table = CurrentAnsiTable();
  std::u16string out;
  // An eighth more room, so that a long document can grow a little where it stands (pages
  // of it never written to cost nothing).
  out.reserve(bytes.size() + bytes.size() / 8);
  out.resize(bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i)
    out[i] = table->Char(static_cast<std::uint8_t>(bytes[i]));
  return out;
}

std::string EncodeAnsi(std::u16string_view s) {
  const auto table = CurrentAnsiTable();
  std::string out;
  out.reserve(s.size());
  for (char16_t c : s)
    out.push_back(static_cast<char>(table->Code(c).value_or('?')));
  return out;
}

}  // namespace quillet::text
