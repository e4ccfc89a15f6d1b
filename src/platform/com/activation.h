// Creating objects of registered in-process servers, and calling them by member name.
//
// Creation looks up ProgID -> CLSID (following CurVer when the ProgID key names no
// CLSID) -> InprocServer32 in the registry, loads that module (it stays loaded for the
// life of the process) and asks its DllGetClassObject for the class factory.
// Results: an unknown class id or ProgID gives CLASS_E_CLASSNOTAVAILABLE from the
// creation calls (ClassIdFromProgId alone gives CO_E_CLASSSTRING for an unknown ProgID,
// as the platform's lookup does); an unreadable registry REGDB_E_READREGDB; a module that
// cannot be loaded CO_E_DLLNOTFOUND; a module without the entry points CO_E_ERRORINDLL.
#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "platform/com/dispatch.h"
#include "platform/com/guid.h"
#include "platform/com/unknown.h"
#include "platform/com/variant.h"

namespace quillet::com {

HRESULT ClassIdFromProgId(std::u16string_view progId, Guid& clsid);

HRESULT GetClassObject(const Guid& clsid, const Guid& iid, void** object);
HRESULT CreateInstance(const Guid& clsid, const Guid& iid, void** object);

template <class T>
HRESULT CreateInstance(const Guid& clsid, ComPtr<T>& out) {
  return CreateInstance(clsid, T::kIid, out.PutVoid());
}

// Creates by ProgID, or by class id when given in braces: "{...}".
HRESULT CreateObject(std::u16string_view progIdOrClsid, ComPtr<IDispatch>& out);

// Loads module and calls its DllRegisterServer (or DllUnregisterServer).
HRESULT RegisterServerModule(const std::filesystem::path& module, bool unregister);

// Finds name on object and invokes it with flags; ExcepInfo is filled on
// DISP_E_EXCEPTION, argError on DISP_E_TYPEMISMATCH.
HRESULT InvokeByName(IDispatch& object, std::u16string_view name, std::uint16_t flags,
                     std::span<const Variant> args, Variant* result, ExcepInfo* excep = nullptr,
                     std::uint32_t* argError = nullptr);

}  // namespace quillet::com
