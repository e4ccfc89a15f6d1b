/*
 * Reads and writes JSON for the server's own Value tree through the nlohmann library. Parse first
 * rewrites escaped lone surrogates, then drives the library's event reader with a Builder. The
 * Builder assembles Values on a stack of open containers and enforces a nesting limit. Write
 * converts a Value to the library's ordered type and dumps it compactly. Strings are held as
 * UTF-8, with ToUtf8 and FromUtf8 converting at the UTF-16 boundary, and every number is held as a
 * double.
 */
#include "web/json.h"

#include <cmath>
#include <cstdint>
#include <iterator>
#include <nlohmann/json.hpp>

namespace quillet::web::json {
namespace {

// This is the one null that every missed lookup returns a reference to; it lives for the whole
// program.
const Value& NullValue() {
  static const Value null;
  return null;
}

// Callers pass only code points up to U+10FFFF; each branch writes one to four bytes.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// UTF-16 to UTF-8; lone surrogates become U+FFFD.
std::string ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Example: 0xD83D followed by 0xDE00 combine to 0x10000 + (0x3D << 10) + 0x200 = U+1F600,
    // which is written as four bytes.
    char32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    AppendUtf8(out, c);
  }
  return out;
}

// UTF-8 to UTF-16; a malformed sequence becomes U+FFFD.
std::u16string FromUtf8(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const auto b = static_cast<unsigned char>(text[i]);
    // The lead byte sets the length: below 0x80 one byte, 110xxxxx two, 1110xxxx three, 11110xxx
    // four. Anything else (a stray continuation byte, or 0xF8 and up) gets 0 and fails.
    std::size_t length = b < 0x80         ? 1
                         : (b >> 5) == 6  ? 2
                         : (b >> 4) == 14 ? 3
                         : (b >> 3) == 30 ? 4
                                          : 0;
    char32_t c = length == 1 ? b : length == 2 ? (b & 0x1F) : length == 3 ? (b & 0x0F) : (b & 0x07);
    bool ok = length != 0 && i + length <= text.size();
    for (std::size_t k = 1; ok && k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) ok = false;
      c = (c << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and values above U+10FFFF are refused as malformed.
    if (ok && ((length == 2 && c < 0x80) || (length == 3 && c < 0x800) ||
               (length == 4 && (c < 0x10000 || c > 0x10FFFF)) || (c >= 0xD800 && c <= 0xDFFF))) {
      ok = false;
    }
    // Only one byte is skipped on failure, so decoding picks up again at the next byte: a lead
    // byte 0xC3 followed by '(' gives U+FFFD, then '('.
    if (!ok) {
      out += u'\xFFFD';
      ++i;
      continue;
    }
    if (c >= 0x10000) {
      c -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (c >> 10));
      out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
    i += length;
  }
  return out;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The code unit of a \uXXXX escape starting at text[at], if one starts there.
std::optional<unsigned> EscapedUnit(std::string_view text, std::size_t at) {
  // All six characters must be in range; with fewer left there is no escape.
  if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u') return std::nullopt;
  unsigned unit = 0;
  for (std::size_t k = at + 2; k < at + 6; ++k) {
    const int digit = HexDigit(text[k]);
    if (digit < 0) return std::nullopt;
    unit = unit * 16 + static_cast<unsigned>(digit);
  }
  return unit;
}

// The library refuses escaped lone surrogates, but the page's JSON.stringify writes them for
// text with a broken pair: they become an escaped U+FFFD first (a copy is made only when
// there is one). A backslash is valid only inside a string, so no string tracking is
// needed; an escaped backslash is stepped over whole.
std::optional<std::string> WithLoneSurrogatesReplaced(std::string_view text) {
  std::optional<std::string> copy;
  std::size_t at = 0;
  while ((at = text.find('\\', at)) != std::string_view::npos) {
    const auto unit = EscapedUnit(text, at);
    if (!unit) {
      // Any other escape is two characters long. Skipping both keeps an escaped backslash from
      // starting a new escape, so a doubled backslash before "ud800" leaves that text literal.
      at += 2;
      continue;
    }
    if (*unit >= 0xD800 && *unit <= 0xDBFF) {
      const auto low = EscapedUnit(text, at + 6);
      if (low && *low >= 0xDC00 && *low <= 0xDFFF) {
        // A high surrogate followed by a low one is a valid pair and is left as it is.
        at += 12;
        continue;
      }
    }
    if (*unit >= 0xD800 && *unit <= 0xDFFF) {
      if (!copy) copy.emplace(text);
      // "fffd" has the same length as the four digits it replaces, so offsets found in text stay
      // valid in the copy while the scan goes on over text.
      copy->replace(at + 2, 4, "fffd");
    }
    at += 6;
  }
  return copy;
}

using Library = nlohmann::ordered_json;

// The library's reader calls these as it goes. Values are built on an explicit stack of
// the open arrays and objects, which also counts the depth.
class Builder : public nlohmann::json_sax<Library> {
 public:
  explicit Builder(int maxDepth) : maxDepth_(maxDepth) {}

  std::optional<Value> TakeResult() { return std::move(result_); }
  const std::string& Error() const { return error_; }

  bool null() override { return Add(Value()); }
  bool boolean(bool value) override { return Add(Value(value)); }
  // Integers of either sign become doubles, like every other number.
  bool number_integer(number_integer_t value) override {
    return Add(Value(static_cast<double>(value)));
  }
  bool number_unsigned(number_unsigned_t value) override {
    return Add(Value(static_cast<double>(value)));
  }
  bool number_float(number_float_t value, const string_t&) override { return Add(Value(value)); }
  bool string(string_t& value) override { return Add(Value(std::move(value))); }
  bool binary(binary_t&) override { return Refuse("binary values are not JSON"); }
  bool start_object(std::size_t) override { return Open(Object()); }
  // The name waits on the top container until Add files the value that follows it.
  bool key(string_t& name) override {
    open_.back().key = std::move(name);
    return true;
  }
  bool end_object() override { return Close(); }
  bool start_array(std::size_t) override { return Open(Array()); }
  bool end_array() override { return Close(); }
  bool parse_error(std::size_t, const std::string&,
                   const nlohmann::detail::exception& problem) override {
    // "[json.exception.parse_error.101] parse error at line 1, column 5: ..." without the
    // library's code.
    std::string_view what = problem.what();
    const std::size_t codeEnd = what.find("] ");
    if (what.starts_with('[') && codeEnd != std::string_view::npos) what.remove_prefix(codeEnd + 2);
    return Refuse(std::string(what));
  }

 private:
  struct OpenContainer {
    Value container;
    std::string key;  // in an object: the name the next value goes under
  };

  // Only the first reason is kept; returning false makes the library stop reading.
  bool Refuse(std::string why) {
    if (error_.empty()) error_ = std::move(why);
    return false;
  }
  bool Open(Value container) {
    // At most maxDepth containers can be open at once. With 2, "[[1]]" parses but "[[[1]]]" is
    // refused at its third '['; with 0, only a bare scalar parses.
    if (std::ssize(open_) >= maxDepth_) {
      return Refuse("arrays and objects nested deeper than " + std::to_string(maxDepth_) +
                    " levels");
    }
    open_.push_back({std::move(container), {}});
    return true;
  }
  // The finished container is filed into its parent, or becomes the result when it was the
  // outermost.
  bool Close() {
    Value done = std::move(open_.back().container);
    open_.pop_back();
    return Add(std::move(done));
  }
  bool Add(Value value) {
    if (open_.empty()) {
      result_ = std::move(value);
      return true;
    }
    OpenContainer& top = open_.back();
    if (top.container.IsArray()) {
      top.container.Push(std::move(value));
    } else {
      // Set appends, so a name given twice keeps both members, in order.
      top.container.Set(std::move(top.key), std::move(value));
    }
    return true;
  }

  int maxDepth_;
  std::vector<OpenContainer> open_;
  std::optional<Value> result_;
  std::string error_;
};

// Whole numbers that a double holds exactly are written as integers (no fraction, no
// exponent); other numbers in the library's shortest form that reads back the same.
Library NumberForLibrary(double number) {
  // 3.0 is written as 3, while 1e15 and above, fractions, infinities and NaN stay doubles.
  if (std::isfinite(number) && number == std::trunc(number) && std::fabs(number) < 1e15)
    return static_cast<std::int64_t>(number);
  return number;
}

Library ForLibrary(const Value& value) {
  // Each Value holds one kind, so at most one branch applies; a Value holding none of them is
  // written as null.
  if (const auto b = value.Bool()) return *b;
  if (const auto n = value.Number()) return NumberForLibrary(*n);
  if (const std::string* s = value.String()) return *s;
  if (value.IsArray()) {
    Library items = Library::array();
    for (const Value& item : value.Items())
      items.push_back(ForLibrary(item));
    return items;
  }
  if (value.IsObject()) {
    Library members = Library::object();
    // A name given twice keeps its first value, the one operator[] reads.
    for (const auto& [name, member] : value.Members()) {
      if (!members.contains(name)) members[name] = ForLibrary(member);
    }
    return members;
  }
  return nullptr;
}

// Compact, non-ASCII characters as they are, bytes that are not UTF-8 as U+FFFD.
void AppendDump(std::string& out, const Library& value) {
  out += value.dump(-1, ' ', false, Library::error_handler_t::replace);
}

}  // namespace

// The text is stored as UTF-8; lone surrogates become U+FFFD.
Value::Value(std::u16string_view s) : data_(ToUtf8(s)) {}

std::optional<bool> Value::Bool() const {
  if (const bool* b = std::get_if<bool>(&data_)) return *b;
  return std::nullopt;
}

std::optional<double> Value::Number() const {
  if (const double* n = std::get_if<double>(&data_)) return *n;
  return std::nullopt;
}

std::optional<long long> Value::Integer() const {
  const double* n = std::get_if<double>(&data_);
  // Fractions and magnitudes above 9e15 give nullopt: 2.0 gives 2, and 2.5 gives nothing.
  if (n == nullptr || *n != std::trunc(*n) || std::fabs(*n) > 9.0e15) return std::nullopt;
  return static_cast<long long>(*n);
}

std::optional<std::u16string> Value::Text() const {
  if (const std::string* s = String()) return FromUtf8(*s);
  return std::nullopt;
}

// Non-arrays give a shared empty array, so any Value can be iterated.
const Array& Value::Items() const {
  static const Array empty;
  if (const Array* a = std::get_if<Array>(&data_)) return *a;
  return empty;
}

const Object& Value::Members() const {
  static const Object empty;
  if (const Object* o = std::get_if<Object>(&data_)) return *o;
  return empty;
}

// A linear scan returns the first member with the name, or the shared null when none matches or
// the Value is no object.
const Value& Value::operator[](std::string_view key) const {
  for (const auto& [name, value] : Members()) {
    if (name == key) return value;
  }
  return NullValue();
}

const Value& Value::operator[](std::size_t index) const {
  const Array& items = Items();
  return index < items.size() ? items[index] : NullValue();
}

bool Value::Has(std::string_view key) const {
  for (const auto& member : Members()) {
    if (member.first == key) return true;
  }
  return false;
}

Value& Value::Set(std::string key, Value value) {
  // A null Value turns into an empty object first; any other non-object makes std::get throw
  // std::bad_variant_access.
  if (IsNull()) data_ = Object();
  std::get<Object>(data_).emplace_back(std::move(key), std::move(value));
  return *this;
}

Value& Value::Push(Value value) {
  // Likewise, a null turns into an empty array here.
  if (IsNull()) data_ = Array();
  std::get<Array>(data_).push_back(std::move(value));
  return *this;
}

std::optional<Value> Parse(std::string_view text, std::string* error, int maxDepth) {
  const std::optional<std::string> replaced = WithLoneSurrogatesReplaced(text);
  // text now views the copy held in replaced, which lives until the function returns.
  if (replaced) text = *replaced;
  Builder builder(maxDepth);
  const bool parsed = Library::sax_parse(text.begin(), text.end(), &builder);
  std::optional<Value> value = builder.TakeResult();
  // A value can be complete before the reader fails on what follows it, as in "1 x", so success
  // needs both.
  if (parsed && value) return value;
  // When the builder recorded no reason, the generic text is reported.
  if (error != nullptr) *error = builder.Error().empty() ? "not a JSON text" : builder.Error();
  return std::nullopt;
}

void AppendQuoted(std::string& out, std::string_view utf8) {
  AppendDump(out, Library(utf8));
}

void AppendQuoted(std::string& out, std::u16string_view text) {
  // The text is converted to UTF-8 first, so lone surrogates are written as U+FFFD.
  AppendQuoted(out, std::string_view(ToUtf8(text)));
}

// Appends to out without clearing it.
void Write(const Value& value, std::string& out) {
  AppendDump(out, ForLibrary(value));
}

std::string Write(const Value& value) {
  std::string out;
  Write(value, out);
  return out;
}

}  // namespace quillet::web::json
