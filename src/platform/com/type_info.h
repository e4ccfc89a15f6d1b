// Type information: what a dispatch object tells a client about its interface, as a type
// library would: the interface's name, identifier and help text; each member's name,
// dispatch id, kind, parameters (names and types), result type and help text; and the
// enumerations its parameters name, with their values.
//
// Types are written as a type library writes them: "BSTR", "long", "short",
// "VARIANT_BOOL", "VARIANT", or the name of a described type (an enumeration), which
// GetRefTypeInfo then finds.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/dispatch.h"
#include "platform/com/guid.h"
#include "platform/com/hresult.h"
#include "platform/com/unknown.h"

namespace quillet::com {

// How a member is invoked; a property's read and write are two members with one id.
enum class MemberKind { Method, PropertyGet, PropertyPut };

enum class TypeKind { Dispatch, Enum };

struct ParamDesc {
  std::u16string name;
  std::u16string type;
};

// One member of a dispatch interface.
struct FuncDesc {
  std::u16string name;
  DispId id = DISPID_UNKNOWN;
  MemberKind kind = MemberKind::Method;
  std::vector<ParamDesc> params;  // in call order; a property write's value comes last
  std::u16string resultType;      // empty when the member returns nothing
  std::u16string help;
};

// One value of an enumeration.
struct VarDesc {
  std::u16string name;
  std::int32_t value = 0;
  std::u16string help;
};

struct TypeAttr {
  std::u16string name;
  Guid guid{};  // all zero for a type without an identifier
  TypeKind kind = TypeKind::Dispatch;
  std::u16string help;
  std::uint32_t funcCount = 0;  // members of a dispatch interface
  std::uint32_t varCount = 0;   // values of an enumeration
};

struct ITypeInfo : IUnknown {
  using Base = IUnknown;
  static constexpr Guid kIid = MakeGuid("{00020401-0000-0000-C000-000000000046}");

  virtual HRESULT GetTypeAttr(TypeAttr* attr) = 0;
  // Members in the interface's order; TYPE_E_ELEMENTNOTFOUND past the last.
  virtual HRESULT GetFuncDesc(std::uint32_t index, FuncDesc* desc) = 0;
  // Values of an enumeration; TYPE_E_ELEMENTNOTFOUND past the last.
  virtual HRESULT GetVarDesc(std::uint32_t index, VarDesc* desc) = 0;
  // The type that a parameter or result names, found without regard to case;
  // TYPE_E_ELEMENTNOTFOUND for a name that is not a described type.
  virtual HRESULT GetRefTypeInfo(std::u16string_view typeName, ITypeInfo** info) = 0;
};

// A type's whole description, as the objects of MakeTypeInfo hold it.
struct TypeDescription {
  std::u16string name;
  Guid guid{};
  TypeKind kind = TypeKind::Dispatch;
  std::u16string help;
  std::vector<FuncDesc> funcs;
  std::vector<VarDesc> vars;
};

// Type information for types[0]; the other types are those it refers to by name. module,
// when given, counts the object (and those it hands out) as live until released.
HRESULT MakeTypeInfo(std::vector<TypeDescription> types, ModuleState* module, ITypeInfo** info);

}  // namespace quillet::com
