/*
 * Exposes a vector of type descriptions as type information objects. MakeTypeInfo moves the vector
 * into one shared, immutable set and returns an object for its first entry. GetRefTypeInfo creates
 * further objects for other entries found by name, all holding the same set. The descriptions
 * therefore live as long as any of these objects refers to them.
 */
#include "platform/com/type_info.h"

#include <memory>
#include <utility>

#include "platform/text/text.h"

namespace quillet::com {
namespace {

using Types = std::vector<TypeDescription>;

// One of a shared set of descriptions; the types it refers to come from the same set.
class DescribedType : public Implements<ITypeInfo> {
 public:
  DescribedType(std::shared_ptr<const Types> types, std::size_t index, ModuleState* module)
      : Implements(module), types_(std::move(types)), index_(index) {}

  HRESULT GetTypeAttr(TypeAttr* attr) override {
    if (!attr) return E_POINTER;
    const TypeDescription& type = Type();
    *attr = TypeAttr{type.name,
                     type.guid,
                     type.kind,
                     type.help,
                     static_cast<std::uint32_t>(type.funcs.size()),
                     static_cast<std::uint32_t>(type.vars.size())};
    return S_OK;
  }

  HRESULT GetFuncDesc(std::uint32_t index, FuncDesc* desc) override {
    if (!desc) return E_POINTER;
    if (index >= Type().funcs.size()) return TYPE_E_ELEMENTNOTFOUND;
    *desc = Type().funcs[index];
    return S_OK;
  }

  HRESULT GetVarDesc(std::uint32_t index, VarDesc* desc) override {
    if (!desc) return E_POINTER;
    if (index >= Type().vars.size()) return TYPE_E_ELEMENTNOTFOUND;
    *desc = Type().vars[index];
    return S_OK;
  }

  HRESULT GetRefTypeInfo(std::u16string_view typeName, ITypeInfo** info) override {
    if (!info) return E_POINTER;
    *info = nullptr;
    // Names match without regard to case and the first match wins, so of two types differing only
    // in case the earlier one is found; the interface itself can also be found by its own name.
    for (std::size_t i = 0; i < types_->size(); ++i) {
      if (!text::EqualsIgnoreCase((*types_)[i].name, typeName)) continue;
      *info = new DescribedType(types_, i, module());
      return S_OK;
    }
    return TYPE_E_ELEMENTNOTFOUND;
  }

 private:
  const TypeDescription& Type() const { return (*types_)[index_]; }

  std::shared_ptr<const Types> types_;
  std::size_t index_;
};

}  // namespace

HRESULT MakeTypeInfo(std::vector<TypeDescription> types, ModuleState* module, ITypeInfo** info) {
  if (!info) return E_POINTER;
  *info = nullptr;
  // An empty set is refused because the returned object always describes entry 0.
  if (types.empty()) return E_INVALIDARG;
  *info = new DescribedType(std::make_shared<const Types>(std::move(types)), 0, module);
  return S_OK;
}

}  // namespace quillet::com
