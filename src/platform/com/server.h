// In-process server modules: shared libraries exporting four C entry points, and the
// registry entries that let clients find a module's classes.
//
// Registration writes, under the classes root:
//   CLSID\{clsid}                      = description
//     ProgID                           = progId
//     VersionIndependentProgID         = versionIndependentProgId
//     Programmable                       (empty key)
//     InprocServer32                   = module path, ThreadingModel = threadingModel
//     TypeLib                          = {typeLib}          (when given)
//   <progId>                           = description, CLSID = {clsid}
//   <versionIndependentProgId>         = description, CLSID = {clsid}, CurVer = progId
// and for a type library:
//   TypeLib\{libId}\<version>          = helpText, FLAGS = "0", HELPDIR = module folder
//     0\linux                          = module path
//   Interface\{iid}                    = interface name, TypeLib = {libId} + Version
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/com/class_factory.h"
#include "platform/com/guid.h"
#include "platform/com/hresult.h"
#include "platform/registry/registry.h"

namespace quillet::com {

// The module entry points, exported with C linkage by every server module.
using DllGetClassObjectFn = HRESULT (*)(const Guid* clsid, const Guid* iid, void** object);
using DllCanUnloadNowFn = HRESULT (*)();  // S_OK when unused, else S_FALSE
using DllRegisterServerFn = HRESULT (*)();
using DllUnregisterServerFn = HRESULT (*)();

// What a module may also export as DllGetModuleInfo: its name, file name, description
// and version, for tools that list modules.
struct ModuleInfo {
  const char* projectName;
  const char* fileName;
  const char* description;
  std::uint16_t version[4];
  bool selfRegistering;
};
using DllGetModuleInfoFn = const ModuleInfo* (*)();

// The file of the loaded module that contains address (a function or variable of it).
std::filesystem::path ModulePathOf(const void* address);

struct ClassRegistration {
  Guid clsid;
  std::u16string description;
  std::u16string progId;
  std::u16string versionIndependentProgId;
  std::u16string threadingModel = u"Apartment";
  std::optional<Guid> typeLib;
  std::filesystem::path modulePath;
};

struct TypeLibRegistration {
  Guid libId;
  std::u16string version = u"1.0";
  std::u16string helpText;
  std::filesystem::path modulePath;
  std::vector<std::pair<Guid, std::u16string>> interfaces;  // identifier, name
};

// Failures give SELFREG_E_CLASS / SELFREG_E_TYPELIB; unregistering what is not
// registered succeeds.
HRESULT RegisterClass(registry::Registry& reg, const ClassRegistration& cls);
HRESULT UnregisterClass(registry::Registry& reg, const ClassRegistration& cls);
HRESULT RegisterTypeLib(registry::Registry& reg, const TypeLibRegistration& lib);
HRESULT UnregisterTypeLib(registry::Registry& reg, const TypeLibRegistration& lib);

// What a module's DllRegisterServer / DllUnregisterServer do: write (or remove) the class
// and its type library in the default registry as one transaction, so that either every
// key changes or none does.
HRESULT RegisterServer(const ClassRegistration& cls, const TypeLibRegistration& lib);

// What a module's DllGetClassObject does for its one class T: hands out T's factory for
// classId, CLASS_E_CLASSNOTAVAILABLE for any other class.
template <class T>
HRESULT GetClassObjectOf(const Guid& classId, ModuleState& module, const Guid* clsid,
                         const Guid* iid, void** object) {
  if (!object || !clsid || !iid) return E_POINTER;
  *object = nullptr;
  if (*clsid != classId) return CLASS_E_CLASSNOTAVAILABLE;
  auto factory = MakeObject<ClassFactory<T>>(module);
  return factory->QueryInterface(*iid, object);
}
HRESULT UnregisterServer(const ClassRegistration& cls, const TypeLibRegistration& lib);

}  // namespace quillet::com
