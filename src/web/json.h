// JSON for the page's messages: values are null, booleans, numbers (double), UTF-8
// strings, arrays and objects (members in their order). Reading and writing go through
// nlohmann/json; this value type is what the rest of the server works with.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "web/limits.h"

namespace quillet::web::json {

class Value;
using Array = std::vector<Value>;
using Object = std::vector<std::pair<std::string, Value>>;

class Value {
 public:
  Value() = default;
  Value(std::nullptr_t) {}
  Value(bool b) : data_(b) {}
  Value(int n) : data_(static_cast<double>(n)) {}
  Value(long n) : data_(static_cast<double>(n)) {}
  Value(long long n) : data_(static_cast<double>(n)) {}
  Value(unsigned n) : data_(static_cast<double>(n)) {}
  Value(unsigned long n) : data_(static_cast<double>(n)) {}
  Value(unsigned long long n) : data_(static_cast<double>(n)) {}
  Value(double n) : data_(n) {}
  Value(std::string s) : data_(std::move(s)) {}
  Value(const char* s) : data_(std::string(s)) {}
  Value(std::string_view s) : data_(std::string(s)) {}
  // UTF-16 text becomes a UTF-8 string.
  Value(std::u16string_view s);
  Value(const std::u16string& s) : Value(std::u16string_view(s)) {}
  Value(const char16_t* s) : Value(std::u16string_view(s)) {}
  Value(Array a) : data_(std::move(a)) {}
  Value(Object o) : data_(std::move(o)) {}

  bool IsNull() const { return std::holds_alternative<std::monostate>(data_); }
  bool IsBool() const { return std::holds_alternative<bool>(data_); }
  bool IsNumber() const { return std::holds_alternative<double>(data_); }
  bool IsString() const { return std::holds_alternative<std::string>(data_); }
  bool IsArray() const { return std::holds_alternative<Array>(data_); }
  bool IsObject() const { return std::holds_alternative<Object>(data_); }

  // Typed reads: nullopt (or an empty list) when the value is of another kind.
  std::optional<bool> Bool() const;
  std::optional<double> Number() const;
  // A number that is a whole value in the range of long long.
  std::optional<long long> Integer() const;
  const std::string* String() const { return std::get_if<std::string>(&data_); }
  std::optional<std::u16string> Text() const;
  const Array& Items() const;
  const Object& Members() const;

  // A member of an object (a null value when missing or not an object).
  const Value& operator[](std::string_view key) const;
  // An element of an array (a null value when out of range or not an array).
  const Value& operator[](std::size_t index) const;
  bool Has(std::string_view key) const;

  // Adds a member to an object (a null value becomes an empty object first).
  Value& Set(std::string key, Value value);
  // Appends to an array (a null value becomes an empty array first).
  Value& Push(Value value);

  bool operator==(const Value&) const = default;

 private:
  std::variant<std::monostate, bool, double, std::string, Array, Object> data_;
};

inline constexpr int kDefaultMaxDepth = Limits{}.maxJsonDepth;

// Parses one JSON text (whitespace around it allowed). Arrays and objects nested deeper
// than maxDepth are refused (the reader keeps its own stack, so no depth can exhaust the
// thread's). Text that is not UTF-8 is refused; an escaped lone surrogate (U+D800 alone) reads
// as U+FFFD, as the page's JSON.stringify writes one. On failure: nullopt, and error says
// where and why.
std::optional<Value> Parse(std::string_view text, std::string* error = nullptr,
                           int maxDepth = kDefaultMaxDepth);

// Writes compact JSON. Numbers that are whole print without a fraction; numbers that are
// not finite print as null; bytes that are not UTF-8 become U+FFFD.
std::string Write(const Value& value);
void Write(const Value& value, std::string& out);

// Appends text as a quoted JSON string (escaping quotes, backslashes and control
// characters); the UTF-16 form converts to UTF-8 as it goes (lone surrogates become
// U+FFFD).
void AppendQuoted(std::string& out, std::string_view utf8);
void AppendQuoted(std::string& out, std::u16string_view text);

}  // namespace quillet::web::json
