// Class factories: the object a server module hands out for each creatable class.
#pragma once

#include <new>

#include "platform/com/unknown.h"

namespace quillet::com {

struct IClassFactory : IUnknown {
  using Base = IUnknown;
  static constexpr Guid kIid = MakeGuid("{00000001-0000-0000-C000-000000000046}");

  // outer must be null (aggregation is not supported: CLASS_E_NOAGGREGATION).
  virtual HRESULT CreateInstance(IUnknown* outer, const Guid& iid, void** object) = 0;
  // Keeps the module loaded while locked (counted).
  virtual HRESULT LockServer(bool lock) = 0;
};

// Creates T (default-constructed with the module's state) for each request.
template <class T>
class ClassFactory : public Implements<IClassFactory> {
 public:
  explicit ClassFactory(ModuleState& module) : Implements(&module), module_(module) {}

  HRESULT CreateInstance(IUnknown* outer, const Guid& iid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    auto instance = ComPtr<T>::Adopt(new (std::nothrow) T(module_));
    if (!instance) return E_OUTOFMEMORY;
    return instance->QueryInterface(iid, object);
  }
  HRESULT LockServer(bool lock) override {
    if (lock) {
      ++module_.locks;
    } else {
      --module_.locks;
    }
    return S_OK;
  }

 private:
  ModuleState& module_;
};

}  // namespace quillet::com
