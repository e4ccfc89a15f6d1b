/*
 * Turns script text into COM values and COM values back into text. SplitWords breaks a line into
 * words, ParseArgument turns each typed word into a Variant with the help of ReadInteger, ReadHex
 * and ByteArray, and FormatValue and FormatResult build the output for results and HRESULTs. No
 * state is shared; each function works only on its arguments.
 */
#include "script.h"

#include <charconv>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "platform/text/text.h"

namespace quillet::automate {
namespace {

using com::Variant;

template <class Int>
std::optional<Int> ReadInteger(std::string_view s) {
  Int value{};
  int base = 10;
  // Reads decimal, with a leading minus for signed types, or hex after 0x or 0X; the whole text
  // must be used and fit in Int, so "0x1F" gives 31 while "12a", or "40000" as int16, gives
  // nullopt.
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    s.remove_prefix(2);
    base = 16;
  }
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value, base);
  if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return value;
}

std::optional<std::vector<std::uint8_t>> ReadHex(std::string_view s, std::string& error) {
  std::vector<std::uint8_t> bytes;
  std::string digits;
  for (char c : s) {
    // Spaces, colons and dashes only separate bytes, so "0A:0B", "0A 0B" and "0A0B" all give the
    // bytes 0x0A, 0x0B.
    if (c != ' ' && c != ':' && c != '-') digits += c;
  }
  if (digits.size() % 2 != 0) {
    error = "odd number of hex digits";
    return std::nullopt;
  }
  for (std::size_t i = 0; i < digits.size(); i += 2) {
    unsigned byte = 0;
    const char* first = digits.data() + i;
    auto [end, ec] = std::from_chars(first, first + 2, byte, 16);
    // Both characters must be consumed, so a pair such as "0G" is refused rather than read as one
    // digit.
    if (ec != std::errc() || end != first + 2) {
      error = "not a hex digit pair: " + digits.substr(i, 2);
      return std::nullopt;
    }
    bytes.push_back(static_cast<std::uint8_t>(byte));
  }
  return bytes;
}

Variant ByteArray(const std::vector<std::uint8_t>& bytes) {
  return Variant(com::SafeArray::FromBytes(bytes));
}

}  // namespace

std::optional<std::vector<std::string>> SplitWords(std::string_view line) {
  std::vector<std::string> words;
  std::string word;
  bool inWord = false;
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (quoted) {
      // A backslash escapes only a quote or another backslash, and only inside quotes; elsewhere
      // it stays as written.
      if (c == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\')) {
        word += line[++i];
      } else if (c == '"') {
        quoted = false;
      } else {
        word += c;
      }
    } else if (c == '"') {
      quoted = true;
      // Opening a quote starts a word even if nothing follows, so "" yields an empty word; quotes
      // may also sit inside a word, so ab"c d"e is the one word abc de.
      inWord = true;
    } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      if (inWord) words.push_back(std::move(word));
      word.clear();
      inWord = false;
    } else {
      word += c;
      inWord = true;
    }
  }
  if (quoted) return std::nullopt;
  if (inWord) words.push_back(std::move(word));
  return words;
}

std::optional<Variant> ParseArgument(std::string_view word, std::string& error) {
  // These are matched before any type prefix is split off, so s:null is the text null.
  if (word == "empty") return Variant();
  if (word == "null") return Variant::Null();
  const auto colon = word.find(':');
  // Only the text before the first colon is the type; an unknown prefix, such as the C of C:\dir,
  // falls to the untyped case, where the whole word, colon included, becomes text.
  const std::string_view type = colon == std::string_view::npos ? "" : word.substr(0, colon);
  const std::string_view body = colon == std::string_view::npos ? word : word.substr(colon + 1);
  if (type == "s") return Variant(text::FromUtf8(body));
  if (type == "i" || type == "i4") {
    if (auto v = ReadInteger<std::int32_t>(body)) return Variant(*v);
  } else if (type == "i2") {
    if (auto v = ReadInteger<std::int16_t>(body)) return Variant(*v);
  } else if (type == "d") {
    double d = 0;
    auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), d);
    if (ec == std::errc() && end == body.data() + body.size() && !body.empty()) return Variant(d);
  } else if (type == "b") {
    if (body == "true" || body == "True" || body == "1") return Variant(true);
    if (body == "false" || body == "False" || body == "0") return Variant(false);
  } else if (type == "hex") {
    if (auto bytes = ReadHex(body, error)) return ByteArray(*bytes);
    return std::nullopt;
  } else if (type == "file") {
    std::ifstream in(std::string(body), std::ios::binary);
    if (!in) {
      error = "cannot read file " + std::string(body);
      return std::nullopt;
    }
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    return ByteArray(bytes);
  } else {
    // No known type: an integer when it reads as one, else the whole word as text.
    if (auto v = ReadInteger<std::int32_t>(word)) return Variant(*v);
    return Variant(text::FromUtf8(word));
  }
  // Reached when a known type's body does not read: i:abc gives "cannot read 'abc' as i".
  error = "cannot read '" + std::string(body) + "' as " + std::string(type);
  return std::nullopt;
}

std::string FormatValue(const Variant& value) {
  const Variant& v = value.Deref();
  if (v.IsEmpty()) return "(empty)";
  if (v.Type() == com::VT_NULL) return "(null)";
  if (const auto* i2 = v.Get<std::int16_t>()) return std::to_string(*i2);
  if (const auto* i4 = v.Get<std::int32_t>()) return std::to_string(*i4);
  if (const auto* b = v.Get<bool>()) return *b ? "True" : "False";
  if (const auto* d = v.Get<double>()) {
    char buf[64];
    // Without a precision, to_chars writes the shortest text that reads back as the same double.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, *d);
    return std::string(buf, end);
  }
  if (const auto* s = v.Get<com::Bstr>()) {
    std::string quoted = "\"";
    quoted += text::ToUtf8(*s);
    quoted += '"';
    return quoted;
  }
  if (const auto* a = v.Get<com::SafeArray>()) {
    std::string out = "bytes[" + std::to_string(a->Count()) + "]";
    com::ArrayLock lock(*a);
    // Only the first 64 bytes are printed, two lowercase hex digits each, with "..." when more
    // follow; the count before them is the full Count().
    constexpr std::size_t kShown = 64;
    if (!lock.bytes().empty()) out += ' ';
    for (std::size_t i = 0; i < lock.bytes().size() && i < kShown; ++i) {
      char hex[3];
      std::snprintf(hex, sizeof hex, "%02x", lock.bytes()[i]);
      out += hex;
    }
    if (lock.bytes().size() > kShown) out += "...";
    return out;
  }
  if (v.Type() == com::VT_DISPATCH) return "(object)";
  return "(type " + std::to_string(v.Type()) + ")";
}

std::string FormatResult(com::HRESULT hr) {
  char buf[16];
  // Eight uppercase hex digits, zero-padded; when ResultName knows the code, its name follows
  // after a space.
  std::snprintf(buf, sizeof buf, "0x%08X", static_cast<unsigned>(hr));
  std::string out = buf;
  if (auto name = com::ResultName(hr); !name.empty()) {
    out += ' ';
    out += name;
  }
  return out;
}

}  // namespace quillet::automate
