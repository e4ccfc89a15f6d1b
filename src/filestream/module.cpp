// The OvFileIO module's entry points: class objects, unloading, registration.
#include "filestream/ov_file_io.h"
#include "filestream/ov_stream.h"
#include "platform/com/server.h"

namespace quillet::filestream {
namespace {

using namespace quillet::com;

// Live objects and server locks of this module.
ModuleState& ThisModule() {
  // A function-local static, built on first use and shared by the class object and
  // DllCanUnloadNow, so both see the same object and lock counts.
  static ModuleState state;
  return state;
}

// Any object of this module locates the module's file.
const char kModuleAnchor = 0;

// Built anew on each call from constants; registering and unregistering both use it, so they name
// the same class entries.
ClassRegistration OvStreamRegistration() {
  return {kClsidOvStream,
          Bstr(kOvStreamHelp),
          Bstr(kProgId),
          Bstr(kVersionIndependentProgId),
          Bstr(kThreadingModel),
          kLibIdOvFileIO,
          ModulePathOf(&kModuleAnchor)};
}

// Lists the one interface, IOvStream, under this type library.
TypeLibRegistration OvFileIOTypeLib() {
  return {kLibIdOvFileIO,
          Bstr(kTypeLibVersion),
          Bstr(kTypeLibHelp),
          ModulePathOf(&kModuleAnchor),
          {{kIidIOvStream, Bstr(kIOvStreamName)}}};
}

// The version data in the C form the module exports.
const com::ModuleInfo kExportedInfo{kModuleInfo.projectName.data(),
                                    kModuleInfo.fileName.data(),
                                    kModuleInfo.description.data(),
                                    {kModuleInfo.version[0], kModuleInfo.version[1],
                                     kModuleInfo.version[2], kModuleInfo.version[3]},
                                    kModuleInfo.selfRegistering};

}  // namespace
}  // namespace quillet::filestream

using quillet::com::Guid;
using quillet::com::HRESULT;

extern "C" {

HRESULT DllGetClassObject(const Guid* clsid, const Guid* iid, void** object) {
  using namespace quillet::filestream;
  // OvStream is the only class this module serves; its class id goes to the shared helper together
  // with the requested one.
  return quillet::com::GetClassObjectOf<OvStream>(kClsidOvStream, ThisModule(), clsid, iid, object);
}

HRESULT DllCanUnloadNow() {
  using namespace quillet::com;
  // The host frees the module only on S_OK, so the answer follows the module's live objects and
  // server locks.
  return quillet::filestream::ThisModule().CanUnload() ? S_OK : S_FALSE;
}

HRESULT DllRegisterServer() {
  using namespace quillet::filestream;
  return quillet::com::RegisterServer(OvStreamRegistration(), OvFileIOTypeLib());
}

HRESULT DllUnregisterServer() {
  using namespace quillet::filestream;
  return quillet::com::UnregisterServer(OvStreamRegistration(), OvFileIOTypeLib());
}

const quillet::com::ModuleInfo* DllGetModuleInfo() {
  // The address of a namespace-scope constant, valid as long as the module stays loaded; the
  // caller must not free it.
  return &quillet::filestream::kExportedInfo;
}

}  // extern "C"
