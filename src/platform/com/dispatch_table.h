// Implements IDispatch from a table of members, so a component never writes Invoke:
//
//   class Counter : public DispatchObject<Counter> {
//    public:
//     static std::span<const DispatchMember<Counter>> Members() {
//       static constexpr DispatchMember<Counter> kMembers[] = {
//           {u"Add", 1, MemberKind::Method, 1,
//            [](Counter& self, DispatchCall& call) {
//              std::int32_t n = 0;
//              if (HRESULT hr = call.Int32(0, n); Failed(hr)) return hr;
//              self.total_ += n;
//              return S_OK;
//            }},
//           {u"Total", 2, MemberKind::PropertyGet, 0,
//            [](Counter& self, DispatchCall& call) { return call.Return(self.total_); }},
//       };
//       return kMembers;
//     }
//   };
//
// Names match without regard to case. Invoke checks the member kind and the argument
// count (DISP_E_MEMBERNOTFOUND, DISP_E_BADPARAMCOUNT); argument conversion failures come
// back as DISP_E_TYPEMISMATCH with the argument's index; any other failure a handler
// returns becomes DISP_E_EXCEPTION with that code and the handler's description.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "platform/com/dispatch.h"
#include "platform/com/unknown.h"
#include "platform/com/variant.h"
#include "platform/text/text.h"

namespace quillet::com {

enum class MemberKind { Method, PropertyGet, PropertyPut };

// The arguments and result of one call, with conversions for the handler.
class DispatchCall {
 public:
  explicit DispatchCall(std::span<const Variant> args) : args_(args) {}

  std::size_t ArgCount() const { return args_.size(); }
  // The argument as passed (a reference is not followed).
  const Variant& Arg(std::size_t i) const { return args_[i]; }
  HRESULT Int32(std::size_t i, std::int32_t& out) { return Convert(i, VT_I4, out); }
  HRESULT String(std::size_t i, Bstr& out) { return Convert(i, VT_BSTR, out); }
  HRESULT Bool(std::size_t i, bool& out) { return Convert(i, VT_BOOL, out); }

  HRESULT Return(Variant value) {
    result_ = std::move(value);
    return S_OK;
  }
  // Fails the call with code and a description for the caller's exception information.
  HRESULT Raise(HRESULT code, std::u16string description) {
    description_ = std::move(description);
    return code;
  }

  Variant& result() { return result_; }
  const std::u16string& description() const { return description_; }
  std::uint32_t argError() const { return argError_; }

 private:
  template <class T>
  HRESULT Convert(std::size_t i, VarType type, T& out) {
    Variant converted;
    HRESULT hr = args_[i].ChangeType(type, converted);
    if (Failed(hr)) {
      argError_ = static_cast<std::uint32_t>(i);
      return hr;
    }
    out = *converted.Get<T>();
    return S_OK;
  }

  std::span<const Variant> args_;
  Variant result_;
  std::u16string description_;
  std::uint32_t argError_ = 0;
};

template <class T>
struct DispatchMember {
  std::u16string_view name;
  DispId id;
  MemberKind kind;
  std::size_t paramCount;  // a property write counts its value
  HRESULT (*handler)(T& self, DispatchCall& call);
  std::u16string_view help = {};
};

// IDispatch (or an interface derived from it) implemented from T::Members().
// T derives from DispatchObject<T, Interface> and may name itself in T::kSourceName for
// the source of its exceptions.
template <class T, class Interface = IDispatch>
class DispatchObject : public Implements<Interface> {
 public:
  HRESULT GetIDsOfNames(std::span<const std::u16string_view> names,
                        std::span<DispId> ids) override {
    if (ids.size() < names.size()) return E_INVALIDARG;
    HRESULT hr = S_OK;
    for (std::size_t i = 0; i < names.size(); ++i) {
      ids[i] = DISPID_UNKNOWN;
      if (i == 0) {
        for (const auto& m : T::Members()) {
          if (text::EqualsIgnoreCase(m.name, names[0])) {
            ids[0] = m.id;
            break;
          }
        }
      }
      if (ids[i] == DISPID_UNKNOWN) hr = DISP_E_UNKNOWNNAME;
    }
    return hr;
  }

  HRESULT Invoke(DispId member, std::uint16_t flags, std::span<const Variant> args, Variant* result,
                 ExcepInfo* excep, std::uint32_t* argError) override {
    const DispatchMember<T>* found = nullptr;
    bool known = false;
    for (const auto& m : T::Members()) {
      if (m.id != member) continue;
      known = true;
      if ((m.kind == MemberKind::Method && (flags & DISPATCH_METHOD)) ||
          (m.kind == MemberKind::PropertyGet && (flags & DISPATCH_PROPERTYGET)) ||
          (m.kind == MemberKind::PropertyPut && (flags & DISPATCH_PROPERTYPUT))) {
        found = &m;
        break;
      }
    }
    if (!known || !found) return DISP_E_MEMBERNOTFOUND;
    if (args.size() != found->paramCount) return DISP_E_BADPARAMCOUNT;

    DispatchCall call(args);
    HRESULT hr = found->handler(static_cast<T&>(*this), call);
    if (hr == DISP_E_TYPEMISMATCH || hr == DISP_E_OVERFLOW) {
      if (argError) *argError = call.argError();
      return hr;
    }
    if (Failed(hr)) {
      if (excep) {
        excep->scode = hr;
        excep->description = call.description();
        if constexpr (requires { T::kSourceName; }) excep->source = std::u16string(T::kSourceName);
      }
      return DISP_E_EXCEPTION;
    }
    if (result) *result = std::move(call.result());
    return hr;
  }

 protected:
  explicit DispatchObject(ModuleState* module = nullptr) : Implements<Interface>(module) {}
};

}  // namespace quillet::com
