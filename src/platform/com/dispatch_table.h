// Implements IDispatch from a table of members, so a component never writes Invoke:
//
//   class Counter : public DispatchObject<Counter> {
//    public:
//     static constexpr std::u16string_view kTypeName = u"ICounter";
//     static std::span<const DispatchMember<Counter>> Members() {
//       static constexpr DispatchParam kAddParams[] = {{u"n", u"long"}};
//       static constexpr DispatchMember<Counter> kMembers[] = {
//           {u"Add", 1, MemberKind::Method, 1,
//            [](Counter& self, DispatchCall& call) {
//              std::int32_t n = 0;
//              if (HRESULT hr = call.Int32(0, n); Failed(hr)) return hr;
//              self.total_ += n;
//              return S_OK;
//            },
//            u"Adds n to the total.", kAddParams},
//           {u"Total", 2, MemberKind::PropertyGet, 0,
//            [](Counter& self, DispatchCall& call) { return call.Return(self.total_); },
//            u"The total.", kNoParams, u"long"},
//       };
//       return kMembers;
//     }
//   };
//
// Names match without regard to case. Invoke checks the member kind and the argument
// count (DISP_E_MEMBERNOTFOUND, DISP_E_BADPARAMCOUNT); argument conversion failures come
// back as DISP_E_TYPEMISMATCH with the argument's index; any other failure a handler
// returns becomes DISP_E_EXCEPTION with that code and the handler's description.
//
// A class that names its interface in kTypeName describes itself through GetTypeInfo:
// the interface's identifier (Interface::kIid), its help text (kTypeHelp, optional), the
// table's members with their help texts, parameters and result types, and the
// enumerations that T::Enums() lists (optional).
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/com/dispatch.h"
#include "platform/com/type_info.h"
#include "platform/com/unknown.h"
#include "platform/com/variant.h"
#include "platform/text/text.h"

namespace quillet::com {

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
    // A conversion that succeeds holds the type asked for; anything else is a mismatch.
    const T* value = Succeeded(hr) ? converted.Get<T>() : nullptr;
    if (value == nullptr) {
      argError_ = static_cast<std::uint32_t>(i);
      return Failed(hr) ? hr : DISP_E_TYPEMISMATCH;
    }
    out = *value;
    return S_OK;
  }

  std::span<const Variant> args_;
  Variant result_;
  std::u16string description_;
  std::uint32_t argError_ = 0;
};

// A parameter's name and type (written as type_info.h says).
struct DispatchParam {
  std::u16string_view name;
  std::u16string_view type;
};

// The parameters of a member that takes none, for a table row that names a result type.
inline constexpr std::span<const DispatchParam> kNoParams{};

struct DispatchEnumValue {
  std::u16string_view name;
  std::int32_t value;
};

// An enumeration that parameters name as their type.
struct DispatchEnum {
  std::u16string_view name;
  std::span<const DispatchEnumValue> values;
  std::u16string_view help = {};
};

template <class T>
struct DispatchMember {
  std::u16string_view name;
  DispId id;
  MemberKind kind;
  std::size_t paramCount;  // a property write counts its value
  HRESULT (*handler)(T& self, DispatchCall& call);
  std::u16string_view help = {};
  std::span<const DispatchParam> params = {};  // paramCount of them, for type information
  std::u16string_view resultType = {};         // empty when the member returns nothing
};

// IDispatch (or an interface derived from it) implemented from T::Members().
// T derives from DispatchObject<T, Interface> and may name itself in T::kSourceName for
// the source of its exceptions.
template <class T, class Interface = IDispatch>
class DispatchObject : public Implements<Interface> {
 public:
  HRESULT GetTypeInfoCount(std::uint32_t* count) override {
    if (!count) return E_POINTER;
    *count = kDescribed ? 1 : 0;
    return S_OK;
  }

  HRESULT GetTypeInfo(std::uint32_t index, ITypeInfo** info) override {
    if (!info) return E_POINTER;
    *info = nullptr;
    if (!kDescribed || index != 0) return DISP_E_BADINDEX;
    return MakeTypeInfo(Describe(), this->module(), info);
  }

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

 private:
  static constexpr bool kDescribed = requires { T::kTypeName; };

  // The interface first, then the enumerations its parameters may name.
  static std::vector<TypeDescription> Describe() {
    std::vector<TypeDescription> types(1);
    TypeDescription& self = types[0];
    if constexpr (kDescribed) self.name = std::u16string(T::kTypeName);
    if constexpr (requires { T::kTypeHelp; }) self.help = std::u16string(T::kTypeHelp);
    self.guid = Interface::kIid;
    for (const auto& m : T::Members()) {
      FuncDesc& f = self.funcs.emplace_back();
      f.name = m.name;
      f.id = m.id;
      f.kind = m.kind;
      for (const DispatchParam& p : m.params)
        f.params.push_back({std::u16string(p.name), std::u16string(p.type)});
      f.resultType = m.resultType;
      f.help = m.help;
    }
    if constexpr (requires { T::Enums(); }) {
      for (const DispatchEnum& e : T::Enums()) {
        TypeDescription& type = types.emplace_back();
        type.name = e.name;
        type.kind = TypeKind::Enum;
        type.help = e.help;
        for (const DispatchEnumValue& v : e.values)
          type.vars.push_back({std::u16string(v.name), v.value, {}});
      }
    }
    return types;
  }
};

}  // namespace quillet::com
