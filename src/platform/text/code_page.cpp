#include "platform/text/code_page.h"

#include <unicode/ucnv.h>

#include <array>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace quillet::text {
namespace {

// Both directions of one single-byte page, built from ICU's converter.
struct CodePage {
  std::string name;
  std::array<char16_t, 256> toUnicode{};
  std::unordered_map<char16_t, std::uint8_t> fromUnicode;
};

std::unique_ptr<CodePage> BuildCodePage(std::string_view icuName) {
  UErrorCode status = U_ZERO_ERROR;
  const std::string name(icuName);
  UConverter* conv = ucnv_open(name.c_str(), &status);
  if (U_FAILURE(status)) return nullptr;
  std::unique_ptr<UConverter, decltype(&ucnv_close)> guard(conv, ucnv_close);
  if (ucnv_getMaxCharSize(conv) != 1) return nullptr;

  auto page = std::make_unique<CodePage>();
  page->name = name;
  for (int b = 0; b < 256; ++b) {
    const char byte = static_cast<char>(b);
    const char* src = &byte;
    UErrorCode st = U_ZERO_ERROR;
    ucnv_reset(conv);
    ucnv_setToUCallBack(conv, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &st);
    UChar32 c = ucnv_getNextUChar(conv, &src, src + 1, &st);
    const bool mapped = U_SUCCESS(st) && c >= 0 && c <= 0xFFFF;
    page->toUnicode[static_cast<std::size_t>(b)] = mapped ? static_cast<char16_t>(c) : u'\uFFFD';
    if (mapped) page->fromUnicode.emplace(static_cast<char16_t>(c), static_cast<std::uint8_t>(b));
  }
  return page;
}

// The page in force. Chosen once per process; every thread reads the same page.
struct ActivePage {
  std::mutex mutex;
  std::shared_ptr<const CodePage> page;
};

ActivePage& Active() {
  static ActivePage active{{}, std::shared_ptr<const CodePage>(BuildCodePage("windows-1252"))};
  return active;
}

std::shared_ptr<const CodePage> Current() {
  auto& a = Active();
  std::lock_guard lock(a.mutex);
  return a.page;
}

}  // namespace

std::string AnsiCodePageName() { return Current()->name; }

bool SetAnsiCodePage(std::string_view icuName) {
  auto page = BuildCodePage(icuName);
  if (!page) return false;
  auto& a = Active();
  std::lock_guard lock(a.mutex);
  a.page = std::move(page);
  return true;
}

std::uint8_t AnsiCode(char16_t c) {
  auto page = Current();
  auto it = page->fromUnicode.find(c);
  return it == page->fromUnicode.end() ? std::uint8_t{'?'} : it->second;
}

bool HasAnsiCode(char16_t c) { return Current()->fromUnicode.contains(c); }

char16_t FromAnsiCode(std::uint8_t code) { return Current()->toUnicode[code]; }

std::u16string DecodeAnsi(std::string_view bytes) {
  auto page = Current();
  std::u16string out;
  out.reserve(bytes.size());
  for (char b : bytes) out.push_back(page->toUnicode[static_cast<std::uint8_t>(b)]);
  return out;
}

std::string EncodeAnsi(std::u16string_view s) {
  auto page = Current();
  std::string out;
  out.reserve(s.size());
  for (char16_t c : s) {
    auto it = page->fromUnicode.find(c);
    out.push_back(static_cast<char>(it == page->fromUnicode.end() ? '?' : it->second));
  }
  return out;
}

}  // namespace quillet::text
