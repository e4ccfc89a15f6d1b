// The Quillet module's entry points: class object, unloading, registration.
#include "control/quillet_object.h"
#include "platform/com/server.h"

namespace quillet::control {
namespace {

using namespace quillet::com;

// The single module state, made on first use and returned by reference every time; the
// class-object call and the unload check both read this same object.
ModuleState& ThisModule() {
  static ModuleState state;
  return state;
}

// Only the address matters: it lies inside this module, so ModulePathOf can find the module's own
// file; the value is never read.
const char kModuleAnchor = 0;

// The class registers as apartment threaded and points at its type library and at this module's
// path.
ClassRegistration QuilletRegistration() {
  return {kClsidQuillet,
          Bstr(kQuilletDescription),
          Bstr(kQuilletProgId),
          Bstr(kQuilletVersionIndependentProgId),
          u"Apartment",
          kLibIdQuillet,
          ModulePathOf(&kModuleAnchor)};
}

TypeLibRegistration QuilletTypeLib() {
  return {kLibIdQuillet,
          u"1.7",
          u"Quillet 1.7 Type Library",
          ModulePathOf(&kModuleAnchor),
          {{IQuilletControl::kIid, u"_Quillet"}}};
}

}  // namespace
}  // namespace quillet::control

using quillet::com::Guid;
using quillet::com::HRESULT;

extern "C" {

HRESULT DllGetClassObject(const Guid* clsid, const Guid* iid, void** object) {
  using namespace quillet::control;
  return quillet::com::GetClassObjectOf<QuilletObject>(kClsidQuillet, ThisModule(), clsid, iid,
                                                       object);
}

HRESULT DllCanUnloadNow() {
  using namespace quillet::com;
  // Answers S_OK when the module state allows unloading and S_FALSE otherwise.
  return quillet::control::ThisModule().CanUnload() ? S_OK : S_FALSE;
}

HRESULT DllRegisterServer() {
  using namespace quillet::control;
  // Registering and unregistering build the same two descriptions, so removal undoes exactly the
  // entries registration wrote.
  return quillet::com::RegisterServer(QuilletRegistration(), QuilletTypeLib());
}

HRESULT DllUnregisterServer() {
  using namespace quillet::control;
  return quillet::com::UnregisterServer(QuilletRegistration(), QuilletTypeLib());
}

}  // extern "C"
