/*
 * Implements the byte SafeArray with its lock count, and the Variant's type numbers, equality and
 * conversions. ChangeType follows one reference, copies a value already of the wanted type, writes
 * text when VT_BSTR is asked for, and otherwise reads the value as a double through AsNumber
 * before narrowing it to the target type with ToInteger or a plain conversion.
 */
#include "platform/com/variant.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "platform/text/text.h"

namespace quillet::com {

SafeArray::SafeArray(std::size_t count, std::int32_t lowerBound)
    : bytes_(count), lowerBound_(lowerBound) {}

SafeArray SafeArray::FromBytes(std::span<const std::uint8_t> bytes, std::int32_t lowerBound) {
  // Starts empty and copies the span, so the array's count is the span's size.
  SafeArray a(0, lowerBound);
  a.bytes_.assign(bytes.begin(), bytes.end());
  return a;
}

// The lock count is not copied: the new array starts at zero, as the default member value gives.
SafeArray::SafeArray(const SafeArray& other)
    : bytes_(other.bytes_), lowerBound_(other.lowerBound_) {}

SafeArray& SafeArray::operator=(const SafeArray& other) {
  // A locked target keeps its bytes and bound, so a Data() pointer a reader holds stays valid.
  if (this != &other && lockCount_ == 0) {
    bytes_ = other.bytes_;
    lowerBound_ = other.lowerBound_;
  }
  return *this;
}

// The moved-to array starts unlocked; the source keeps its own count.
SafeArray::SafeArray(SafeArray&& other) noexcept
    : bytes_(std::move(other.bytes_)), lowerBound_(other.lowerBound_) {}

SafeArray& SafeArray::operator=(SafeArray&& other) noexcept {
  if (this != &other && lockCount_ == 0) {
    bytes_ = std::move(other.bytes_);
    lowerBound_ = other.lowerBound_;
  }
  return *this;
}

HRESULT SafeArray::Lock() const {
  ++lockCount_;
  return S_OK;
}

HRESULT SafeArray::Unlock() const {
  // Unbalanced unlocks fail rather than letting the count go below zero.
  if (lockCount_ == 0) return E_UNEXPECTED;
  --lockCount_;
  return S_OK;
}

HRESULT SafeArray::Resize(std::size_t count) {
  if (lockCount_ > 0) return DISP_E_ARRAYISLOCKED;
  bytes_.resize(count);
  return S_OK;
}

HRESULT SafeArray::GetElement(std::int32_t index, std::uint8_t& value) const {
  // The index is taken relative to the lower bound in 64 bits, so that subtracting a negative
  // bound cannot overflow. With bound 1 and three bytes, indexes 1 to 3 reach bytes 0 to 2, and 0
  // or 4 give DISP_E_BADINDEX.
  std::int64_t i = std::int64_t{index} - lowerBound_;
  if (i < 0 || static_cast<std::uint64_t>(i) >= bytes_.size()) return DISP_E_BADINDEX;
  value = bytes_[static_cast<std::size_t>(i)];
  return S_OK;
}

HRESULT SafeArray::PutElement(std::int32_t index, std::uint8_t value) {
  std::int64_t i = std::int64_t{index} - lowerBound_;
  if (i < 0 || static_cast<std::uint64_t>(i) >= bytes_.size()) return DISP_E_BADINDEX;
  bytes_[static_cast<std::size_t>(i)] = value;
  return S_OK;
}

Variant Variant::Null() {
  Variant v;
  v.value_ = NullValue{};
  return v;
}

Variant Variant::ByRef(Variant& target) {
  Variant v;
  v.value_ = Reference{&target};
  return v;
}

std::uint16_t Variant::Type() const {
  // Indexed by the alternative's position in value_, so the entries must stay in the same order as
  // the std::variant alternatives: Empty, Null, I2, I4, R8, BOOL, BSTR, DISPATCH, byte array,
  // reference.
  static constexpr std::uint16_t kTypes[] = {VT_EMPTY,
                                             VT_NULL,
                                             VT_I2,
                                             VT_I4,
                                             VT_R8,
                                             VT_BOOL,
                                             VT_BSTR,
                                             VT_DISPATCH,
                                             VT_ARRAY | VT_UI1,
                                             VT_BYREF | VT_VARIANT};
  return kTypes[value_.index()];
}

const Variant& Variant::Deref() const {
  if (const auto* r = std::get_if<Reference>(&value_); r && r->target) return *r->target;
  return *this;
}

bool operator==(const Variant& a, const Variant& b) {
  // Different alternatives never compare equal, so I4 3 and I2 3 differ.
  if (a.value_.index() != b.value_.index()) return false;
  // Arrays compare by lower bound and bytes only; their lock counts are ignored.
  if (const auto* x = a.Get<SafeArray>()) {
    const auto* y = b.Get<SafeArray>();
    return y != nullptr && x->LowerBound() == y->LowerBound() && x->Bytes() == y->Bytes();
  }
  return std::visit(
      [&](const auto& x) -> bool {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, SafeArray>) {
          return false;  // handled above
        } else {
          // Other alternatives use their own ==: dispatch pointers and references compare by
          // identity, strings by content.
          return x == std::get<T>(b.value_);
        }
      },
      a.value_);
}

namespace {

// Reads a number from text as the platform's conversion does for plain decimal input.
std::optional<double> ParseNumber(std::u16string_view s) {
  // Spaces around the number are dropped first. The whole remaining text must be consumed: " 12.5
  // " reads as 12.5, while "12abc" or an empty string gives nullopt.
  std::string utf8 = text::ToUtf8(text::TrimSpaces(s));
  if (utf8.empty()) return std::nullopt;
  double d = 0;
  auto [end, ec] = std::from_chars(utf8.data(), utf8.data() + utf8.size(), d);
  if (ec != std::errc() || end != utf8.data() + utf8.size()) return std::nullopt;
  return d;
}

std::optional<double> AsNumber(const Variant& v, HRESULT& hr) {
  hr = S_OK;
  // Empty reads as 0, and true as -1, the platform's value for a true VARIANT_BOOL.
  if (v.IsEmpty()) return 0.0;
  if (const auto* i2 = v.Get<std::int16_t>()) return *i2;
  if (const auto* i4 = v.Get<std::int32_t>()) return *i4;
  if (const auto* r8 = v.Get<double>()) return *r8;
  if (const auto* b = v.Get<bool>()) return *b ? -1.0 : 0.0;
  if (const auto* s = v.Get<Bstr>()) {
    // Numeric text wins; otherwise "true" and "false" in any case are accepted, so "TRUE" reads as
    // -1.
    if (auto d = ParseNumber(*s)) return d;
    if (text::EqualsIgnoreCase(*s, u"true")) return -1.0;
    if (text::EqualsIgnoreCase(*s, u"false")) return 0.0;
  }
  // Null, dispatch, array and reference values, and text that is neither a number nor a boolean
  // word, end here.
  hr = DISP_E_TYPEMISMATCH;
  return std::nullopt;
}

Bstr NumberText(double d) {
  char buf[64];
  // std::to_chars without a format writes the shortest text that reads back to the same double: 3
  // gives "3" and 0.1 gives "0.1".
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, d);
  return text::FromUtf8(std::string_view(buf, static_cast<std::size_t>(end - buf)));
}

template <class Int>
HRESULT ToInteger(double d, Variant& out) {
  // NaN and infinities never fit an integer and are reported as overflow, not as a type mismatch.
  if (!std::isfinite(d)) return DISP_E_OVERFLOW;
  double r = std::nearbyint(d);  // round half to even
  // The range test runs after rounding: for a 16-bit target 32767.4 becomes 32767 and passes,
  // while 32767.5 rounds to 32768 and overflows.
  if (r < std::numeric_limits<Int>::min() || r > std::numeric_limits<Int>::max())
    return DISP_E_OVERFLOW;
  out = Variant(static_cast<Int>(r));
  return S_OK;
}

}  // namespace

HRESULT Variant::ChangeType(VarType to, Variant& out) const {
  // Only one level of reference is followed.
  const Variant& v = Deref();
  // A value already of the wanted type is copied as it is, which is also the only way to reach
  // VT_NULL, VT_DISPATCH or an array type.
  if (v.Type() == to) {
    out = v;
    return S_OK;
  }
  if (to == VT_BSTR) {
    if (v.IsEmpty()) {
      // Set in place: no temporary variant to destroy.
      out.value_.emplace<Bstr>();
      return S_OK;
    }
    if (const auto* b = v.Get<bool>()) {
      // Booleans become "True" or "False" with capitals, not the numbers -1 or 0.
      out = Variant(Bstr(*b ? u"True" : u"False"));
      return S_OK;
    }
    if (const auto* i2 = v.Get<std::int16_t>()) {
      out = Variant(NumberText(*i2));
      return S_OK;
    }
    if (const auto* i4 = v.Get<std::int32_t>()) {
      out = Variant(NumberText(*i4));
      return S_OK;
    }
    if (const auto* r8 = v.Get<double>()) {
      out = Variant(NumberText(*r8));
      return S_OK;
    }
    // Null, dispatch and array values do not become text.
    return DISP_E_TYPEMISMATCH;
  }
  HRESULT hr = S_OK;
  auto number = AsNumber(v, hr);
  // hr is DISP_E_TYPEMISMATCH here, so an unconvertible value is reported before an unsupported
  // target type.
  if (!number) return hr;
  switch (to) {
    case VT_I2:
      return ToInteger<std::int16_t>(*number, out);
    case VT_I4:
      return ToInteger<std::int32_t>(*number, out);
    case VT_R8:
      out = Variant(*number);
      return S_OK;
    case VT_BOOL:
      // Any nonzero number is true: 0.5, -1 and the text "2" all give true.
      out = Variant(*number != 0.0);
      return S_OK;
    default:
      // Targets other than the four numeric kinds, such as VT_EMPTY, end here once the value has
      // read as a number.
      return DISP_E_BADVARTYPE;
  }
}

}  // namespace quillet::com
