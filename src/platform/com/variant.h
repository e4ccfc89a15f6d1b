// Automation values: Variant (a tagged value with the platform's type numbers) and the
// one-dimensional byte SafeArray it can carry.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/com/dispatch.h"
#include "platform/com/hresult.h"
#include "platform/com/unknown.h"

namespace quillet::com {

// The platform's variant type numbers; VT_ARRAY and VT_BYREF combine with an element type.
enum VarType : std::uint16_t {
  VT_EMPTY = 0,
  VT_NULL = 1,
  VT_I2 = 2,
  VT_I4 = 3,
  VT_R8 = 5,
  VT_BSTR = 8,
  VT_DISPATCH = 9,
  VT_BOOL = 11,
  VT_VARIANT = 12,
  VT_UI1 = 17,
  VT_ARRAY = 0x2000,
  VT_BYREF = 0x4000,
};

// A counted wide string; it may hold any code unit, including 0.
using Bstr = std::u16string;

// A one-dimensional array of bytes with a lower bound. Its data may be reached only while
// it is locked: Lock() and Unlock() count, Data() is valid between them, and the array
// cannot be resized or assigned to while locked (an assignment then leaves it unchanged).
// Copies start unlocked.
class SafeArray {
 public:
  explicit SafeArray(std::size_t count = 0, std::int32_t lowerBound = 0);
  static SafeArray FromBytes(std::span<const std::uint8_t> bytes, std::int32_t lowerBound = 0);
  SafeArray(const SafeArray& other);
  SafeArray& operator=(const SafeArray& other);
  SafeArray(SafeArray&& other) noexcept;
  SafeArray& operator=(SafeArray&& other) noexcept;
  ~SafeArray() = default;

  static constexpr VarType ElementType() { return VT_UI1; }
  static constexpr unsigned Dimensions() { return 1; }
  std::size_t Count() const { return bytes_.size(); }
  std::int32_t LowerBound() const { return lowerBound_; }

  // Locking is bookkeeping only, so a const array can be locked by a reader.
  HRESULT Lock() const;
  HRESULT Unlock() const;  // E_UNEXPECTED when not locked
  int LockCount() const { return lockCount_; }
  // The first element while locked; nullptr while unlocked.
  const std::uint8_t* Data() const { return lockCount_ > 0 ? bytes_.data() : nullptr; }
  std::uint8_t* Data() { return lockCount_ > 0 ? bytes_.data() : nullptr; }

  HRESULT Resize(std::size_t count);  // DISP_E_ARRAYISLOCKED while locked
  HRESULT GetElement(std::int32_t index, std::uint8_t& value) const;  // DISP_E_BADINDEX
  HRESULT PutElement(std::int32_t index, std::uint8_t value);
  std::vector<std::uint8_t> Bytes() const { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
  std::int32_t lowerBound_ = 0;
  mutable int lockCount_ = 0;
};

// Locks an array for its lifetime and gives its bytes.
class ArrayLock {
 public:
  explicit ArrayLock(const SafeArray& array) : array_(array) { array_.Lock(); }
  ArrayLock(const ArrayLock&) = delete;
  ArrayLock& operator=(const ArrayLock&) = delete;
  ~ArrayLock() { array_.Unlock(); }
  // Empty when the lock failed.
  std::span<const std::uint8_t> bytes() const {
    const std::uint8_t* data = array_.Data();
    return data != nullptr ? std::span(data, array_.Count()) : std::span<const std::uint8_t>();
  }

 private:
  const SafeArray& array_;
};

class Variant {
 public:
  Variant() = default;
  Variant(std::int16_t v) : value_(v) {}
  Variant(std::int32_t v) : value_(v) {}
  Variant(double v) : value_(v) {}
  Variant(bool v) : value_(v) {}
  Variant(Bstr v) : value_(std::move(v)) {}
  Variant(std::u16string_view v) : value_(Bstr(v)) {}
  Variant(const char16_t* v) : value_(Bstr(v)) {}
  Variant(ComPtr<IDispatch> v) : value_(std::move(v)) {}
  Variant(SafeArray v) : value_(std::move(v)) {}
  static Variant Null();
  // A reference to a variant the caller owns and keeps alive (VT_BYREF | VT_VARIANT).
  static Variant ByRef(Variant& target);

  // The type number, e.g. VT_I4, VT_ARRAY | VT_UI1, VT_BYREF | VT_VARIANT.
  std::uint16_t Type() const;
  bool IsEmpty() const { return Type() == VT_EMPTY; }

  // The held value of type T, or nullptr (no conversion, no reference following).
  template <class T>
  const T* Get() const {
    return std::get_if<T>(&value_);
  }
  template <class T>
  T* Get() {
    return std::get_if<T>(&value_);
  }
  // The referred-to variant for a reference, else this one.
  const Variant& Deref() const;

  // Converts (after following a reference) to VT_I2, VT_I4, VT_R8, VT_BOOL or VT_BSTR;
  // DISP_E_TYPEMISMATCH or DISP_E_OVERFLOW when the value does not convert.
  HRESULT ChangeType(VarType to, Variant& out) const;

  friend bool operator==(const Variant& a, const Variant& b);

 private:
  struct EmptyValue {
    friend bool operator==(EmptyValue, EmptyValue) = default;
  };
  struct NullValue {
    friend bool operator==(NullValue, NullValue) = default;
  };
  struct Reference {
    Variant* target;
    friend bool operator==(Reference, Reference) = default;
  };
  std::variant<EmptyValue, NullValue, std::int16_t, std::int32_t, double, bool, Bstr,
               ComPtr<IDispatch>, SafeArray, Reference>
      value_;
};

}  // namespace quillet::com
