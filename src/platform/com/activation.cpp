/*
 * Resolves COM-style classes through the registry and runs them from in-process server modules
 * loaded with dlopen. A ProgID is turned into a class ID, the class ID into the module path stored
 * under InprocServer32, and that module's DllGetClassObject yields a class factory, which
 * CreateInstance asks for the object. The same module loading serves registering and unregistering
 * a server and InvokeByName calls a dispatch member by name. Modules are never closed once loaded.
 */
#include "platform/com/activation.h"

#include <dlfcn.h>

#include "platform/com/class_factory.h"
#include "platform/com/server.h"
#include "platform/registry/registry.h"
#include "platform/text/text.h"

namespace quillet::com {
namespace {

using registry::Root;

// dlopen counts its own references and returns the same handle for the same file, so
// modules are simply kept loaded.
void* LoadModule(const std::filesystem::path& path) {
  // RTLD_NOW resolves every symbol at load, so a module with missing symbols fails here, and
  // RTLD_LOCAL keeps its symbols from resolving other modules' references.
  return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}

template <class Fn>
Fn Entry(void* module, const char* name) {
  return reinterpret_cast<Fn>(dlsym(module, name));
}

}  // namespace

HRESULT ClassIdFromProgId(std::u16string_view progId, Guid& clsid) {
  registry::Registry reg = registry::Registry::OpenDefault();
  if (!reg.status()) return REGDB_E_READREGDB;
  std::u16string key(progId);
  // A version-independent ProgID normally names its class directly; CurVer is the fallback.
  for (int hop = 0; hop < 2 && !key.empty(); ++hop) {
    if (auto id = reg.GetString(Root::ClassesRoot, key + u"\\CLSID", u"")) {
      if (auto g = ParseGuid(*id)) {
        clsid = *g;
        return S_OK;
      }
      return CO_E_CLASSSTRING;
    }
    key = reg.GetString(Root::ClassesRoot, key + u"\\CurVer", u"").value_or(u"");
  }
  return CO_E_CLASSSTRING;
}

HRESULT GetClassObject(const Guid& clsid, const Guid& iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  registry::Registry reg = registry::Registry::OpenDefault();
  if (!reg.status()) return REGDB_E_READREGDB;
  auto path =
      reg.GetString(Root::ClassesRoot, u"CLSID\\" + FormatGuid(clsid) + u"\\InprocServer32", u"");
  if (!path || path->empty()) return CLASS_E_CLASSNOTAVAILABLE;
  void* module = LoadModule(text::ToUtf8(*path));
  if (!module) return CO_E_DLLNOTFOUND;
  auto getClassObject = Entry<DllGetClassObjectFn>(module, "DllGetClassObject");
  if (!getClassObject) return CO_E_ERRORINDLL;
  return getClassObject(&clsid, &iid, object);
}

HRESULT CreateInstance(const Guid& clsid, const Guid& iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  ComPtr<IClassFactory> factory;
  HRESULT hr = GetClassObject(clsid, IClassFactory::kIid, factory.PutVoid());
  if (Failed(hr)) return hr;
  // A null outer object means no aggregation; the factory is released when this returns.
  return factory->CreateInstance(nullptr, iid, object);
}

HRESULT CreateObject(std::u16string_view progIdOrClsid, ComPtr<IDispatch>& out) {
  out.Reset();
  Guid clsid;
  // A string starting with a brace is read as a class ID; anything else is looked up as a ProgID,
  // and an unknown one is reported as an unavailable class.
  if (progIdOrClsid.starts_with(u"{")) {
    auto g = ParseGuid(progIdOrClsid);
    if (!g) return CO_E_CLASSSTRING;
    clsid = *g;
  } else if (HRESULT hr = ClassIdFromProgId(progIdOrClsid, clsid); Failed(hr)) {
    return hr == CO_E_CLASSSTRING ? CLASS_E_CLASSNOTAVAILABLE : hr;
  }
  return CreateInstance(clsid, out);
}

HRESULT RegisterServerModule(const std::filesystem::path& module, bool unregister) {
  void* handle = LoadModule(module);
  if (!handle) return CO_E_DLLNOTFOUND;
  auto entry =
      Entry<DllRegisterServerFn>(handle, unregister ? "DllUnregisterServer" : "DllRegisterServer");
  if (!entry) return CO_E_ERRORINDLL;
  return entry();
}

HRESULT InvokeByName(IDispatch& object, std::u16string_view name, std::uint16_t flags,
                     std::span<const Variant> args, Variant* result, ExcepInfo* excep,
                     std::uint32_t* argError) {
  // The name is looked up on every call, and its ID then passes to Invoke with the caller's flags
  // and arguments.
  DispId id = DISPID_UNKNOWN;
  const std::u16string_view names[] = {name};
  if (HRESULT hr = object.GetIDsOfNames(names, std::span<DispId>(&id, 1)); Failed(hr)) return hr;
  return object.Invoke(id, flags, args, result, excep, argError);
}

}  // namespace quillet::com
