#include "web/json.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace quillet::web::json {
namespace {

const Value& NullValue() {
  static const Value null;
  return null;
}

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
    if (ok && ((length == 2 && c < 0x80) || (length == 3 && c < 0x800) ||
               (length == 4 && (c < 0x10000 || c > 0x10FFFF)) || (c >= 0xD800 && c <= 0xDFFF))) {
      ok = false;
    }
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

class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  std::optional<Value> Document(std::string* error) {
    std::optional<Value> value = Read(0);
    if (value) {
      SkipSpace();
      if (at_ != text_.size()) value = Fail("text after the value");
    }
    if (!value && error != nullptr) *error = error_ + " at offset " + std::to_string(at_);
    return value;
  }

 private:
  static constexpr int kMaxDepth = 200;

  std::optional<Value> Fail(const char* why) {
    if (error_.empty()) error_ = why;
    return std::nullopt;
  }
  void SkipSpace() {
    while (at_ < text_.size() &&
           (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r'))
      ++at_;
  }
  bool Literal(std::string_view word) {
    if (text_.substr(at_, word.size()) != word) return false;
    at_ += word.size();
    return true;
  }

  std::optional<Value> Read(int depth) {
    if (depth > kMaxDepth) return Fail("nested too deeply");
    SkipSpace();
    if (at_ >= text_.size()) return Fail("unexpected end");
    const char c = text_[at_];
    if (c == '{') return ReadObject(depth);
    if (c == '[') return ReadArray(depth);
    if (c == '"') {
      auto s = ReadString();
      if (!s) return std::nullopt;
      return Value(std::move(*s));
    }
    if (Literal("null")) return Value();
    if (Literal("true")) return Value(true);
    if (Literal("false")) return Value(false);
    return ReadNumber();
  }

  std::optional<Value> ReadNumber() {
    const std::size_t start = at_;
    if (at_ < text_.size() && text_[at_] == '-') ++at_;
    const std::size_t digits = at_;
    while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9')
      ++at_;
    if (at_ == digits) return Fail("not a value");
    if (text_[digits] == '0' && at_ - digits > 1) return Fail("leading zero");
    if (at_ < text_.size() && text_[at_] == '.') {
      const std::size_t fraction = ++at_;
      while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9')
        ++at_;
      if (at_ == fraction) return Fail("bad number");
    }
    if (at_ < text_.size() && (text_[at_] == 'e' || text_[at_] == 'E')) {
      ++at_;
      if (at_ < text_.size() && (text_[at_] == '+' || text_[at_] == '-')) ++at_;
      const std::size_t exponent = at_;
      while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9')
        ++at_;
      if (at_ == exponent) return Fail("bad number");
    }
    double number = 0;
    const auto result = std::from_chars(text_.data() + start, text_.data() + at_, number);
    if (result.ec != std::errc()) return Fail("bad number");
    return Value(number);
  }

  std::optional<unsigned> Hex4() {
    if (at_ + 4 > text_.size()) return std::nullopt;
    unsigned value = 0;
    for (int k = 0; k < 4; ++k) {
      const char h = text_[at_++];
      value <<= 4;
      if (h >= '0' && h <= '9') {
        value |= static_cast<unsigned>(h - '0');
      } else if (h >= 'a' && h <= 'f') {
        value |= static_cast<unsigned>(h - 'a' + 10);
      } else if (h >= 'A' && h <= 'F') {
        value |= static_cast<unsigned>(h - 'A' + 10);
      } else {
        return std::nullopt;
      }
    }
    return value;
  }

  std::optional<std::string> ReadString() {
    ++at_;  // the opening quote
    std::string out;
    while (at_ < text_.size()) {
      const char c = text_[at_++];
      if (c == '"') return out;
      if (static_cast<unsigned char>(c) < 0x20) {
        Fail("control character in a string");
        return std::nullopt;
      }
      if (c != '\\') {
        out += c;
        continue;
      }
      if (at_ >= text_.size()) break;
      const char e = text_[at_++];
      switch (e) {
        case '"':
          out += '"';
          break;
        case '\\':
          out += '\\';
          break;
        case '/':
          out += '/';
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'u': {
          auto unit = Hex4();
          if (!unit) {
            Fail("bad \\u escape");
            return std::nullopt;
          }
          char32_t code = *unit;
          if (code >= 0xD800 && code <= 0xDBFF && text_.substr(at_, 2) == "\\u") {
            const std::size_t back = at_;
            at_ += 2;
            const auto low = Hex4();
            if (low && *low >= 0xDC00 && *low <= 0xDFFF) {
              code = 0x10000 + ((code - 0xD800) << 10) + (*low - 0xDC00);
            } else {
              at_ = back;
            }
          }
          if (code >= 0xD800 && code <= 0xDFFF) code = 0xFFFD;
          AppendUtf8(out, code);
          break;
        }
        default:
          Fail("bad escape");
          return std::nullopt;
      }
    }
    Fail("unterminated string");
    return std::nullopt;
  }

  std::optional<Value> ReadArray(int depth) {
    ++at_;
    Array items;
    SkipSpace();
    if (at_ < text_.size() && text_[at_] == ']') {
      ++at_;
      return Value(std::move(items));
    }
    for (;;) {
      auto item = Read(depth + 1);
      if (!item) return std::nullopt;
      items.push_back(std::move(*item));
      SkipSpace();
      if (at_ >= text_.size()) return Fail("unterminated array");
      const char c = text_[at_++];
      if (c == ']') return Value(std::move(items));
      if (c != ',') return Fail("expected , or ]");
    }
  }

  std::optional<Value> ReadObject(int depth) {
    ++at_;
    Object members;
    SkipSpace();
    if (at_ < text_.size() && text_[at_] == '}') {
      ++at_;
      return Value(std::move(members));
    }
    for (;;) {
      SkipSpace();
      if (at_ >= text_.size() || text_[at_] != '"') return Fail("expected a member name");
      auto key = ReadString();
      if (!key) return std::nullopt;
      SkipSpace();
      if (at_ >= text_.size() || text_[at_++] != ':') return Fail("expected :");
      auto value = Read(depth + 1);
      if (!value) return std::nullopt;
      members.emplace_back(std::move(*key), std::move(*value));
      SkipSpace();
      if (at_ >= text_.size()) return Fail("unterminated object");
      const char c = text_[at_++];
      if (c == '}') return Value(std::move(members));
      if (c != ',') return Fail("expected , or }");
    }
  }

  std::string_view text_;
  std::size_t at_ = 0;
  std::string error_;
};

void WriteNumber(double number, std::string& out) {
  if (!std::isfinite(number)) {
    out += "null";
    return;
  }
  char buffer[32];
  if (number == std::trunc(number) && std::fabs(number) < 1e15) {
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, static_cast<long long>(number));
    out.append(buffer, result.ptr);
    return;
  }
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
  out.append(buffer, result.ptr);
}

}  // namespace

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
  if (n == nullptr || *n != std::trunc(*n) || std::fabs(*n) > 9.0e15) return std::nullopt;
  return static_cast<long long>(*n);
}

std::optional<std::u16string> Value::Text() const {
  if (const std::string* s = String()) return FromUtf8(*s);
  return std::nullopt;
}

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
  if (IsNull()) data_ = Object();
  std::get<Object>(data_).emplace_back(std::move(key), std::move(value));
  return *this;
}

Value& Value::Push(Value value) {
  if (IsNull()) data_ = Array();
  std::get<Array>(data_).push_back(std::move(value));
  return *this;
}

std::optional<Value> Parse(std::string_view text, std::string* error) {
  return Reader(text).Document(error);
}

void AppendQuoted(std::string& out, std::string_view utf8) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  for (const char c : utf8) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          out += "\\u00";
          out += kHex[(c >> 4) & 0xF];
          out += kHex[c & 0xF];
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

void AppendQuoted(std::string& out, std::u16string_view text) {
  AppendQuoted(out, std::string_view(ToUtf8(text)));
}

void Write(const Value& value, std::string& out) {
  if (value.IsNull()) {
    out += "null";
  } else if (const auto b = value.Bool()) {
    out += *b ? "true" : "false";
  } else if (const auto n = value.Number()) {
    WriteNumber(*n, out);
  } else if (const std::string* s = value.String()) {
    AppendQuoted(out, std::string_view(*s));
  } else if (value.IsArray()) {
    out += '[';
    bool first = true;
    for (const Value& item : value.Items()) {
      if (!first) out += ',';
      first = false;
      Write(item, out);
    }
    out += ']';
  } else {
    out += '{';
    bool first = true;
    for (const auto& [name, member] : value.Members()) {
      if (!first) out += ',';
      first = false;
      AppendQuoted(out, std::string_view(name));
      out += ':';
      Write(member, out);
    }
    out += '}';
  }
}

std::string Write(const Value& value) {
  std::string out;
  Write(value, out);
  return out;
}

}  // namespace quillet::web::json
