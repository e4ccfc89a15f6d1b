// The automation interface: members found by name (without regard to case) and invoked
// by dispatch id as a method, a property read or a property write; an object may also
// describe itself through type information (platform/com/type_info.h).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/com/hresult.h"
#include "platform/com/unknown.h"

namespace quillet::com {

class Variant;
struct ITypeInfo;

using DispId = std::int32_t;
inline constexpr DispId DISPID_UNKNOWN = -1;

// Invoke flags, combinable as the platform's are (scripts often pass method | get).
inline constexpr std::uint16_t DISPATCH_METHOD = 1;
inline constexpr std::uint16_t DISPATCH_PROPERTYGET = 2;
inline constexpr std::uint16_t DISPATCH_PROPERTYPUT = 4;

// What a failed member reported; filled when Invoke returns DISP_E_EXCEPTION.
struct ExcepInfo {
  HRESULT scode = S_OK;  // the member's own result code
  std::u16string source;
  std::u16string description;
};

struct IDispatch : IUnknown {
  using Base = IUnknown;
  static constexpr Guid kIid = MakeGuid("{00020400-0000-0000-C000-000000000046}");

  // How many type descriptions the object gives: 1, or 0 when it does not describe itself.
  virtual HRESULT GetTypeInfoCount(std::uint32_t* count) = 0;
  // The description of the object's interface (index 0); DISP_E_BADINDEX for any other
  // index or an object without one. The caller owns the reference it gets.
  virtual HRESULT GetTypeInfo(std::uint32_t index, ITypeInfo** info) = 0;
  // names[0] is a member name; any further names (named parameters) are not supported
  // and come back as DISPID_UNKNOWN with DISP_E_UNKNOWNNAME. ids has names.size() slots.
  virtual HRESULT GetIDsOfNames(std::span<const std::u16string_view> names,
                                std::span<DispId> ids) = 0;
  // args are in call order, first argument first; a property write passes the new value
  // as its last argument. result, excep and argError may be null. On
  // DISP_E_TYPEMISMATCH, *argError is the index of the argument at fault.
  virtual HRESULT Invoke(DispId member, std::uint16_t flags, std::span<const Variant> args,
                         Variant* result, ExcepInfo* excep, std::uint32_t* argError) = 0;
};

}  // namespace quillet::com
