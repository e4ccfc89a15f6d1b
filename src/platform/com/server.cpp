/*
 * Writes and removes the registry keys that let clients find a server's class and type library,
 * and finds the file of a loaded module. The four Register and Unregister helpers work on an open
 * registry and return a SELFREG code on failure. RegisterServer and UnregisterServer open the
 * default registry and run both steps inside one Batch call. Removing a key that is already absent
 * counts as success.
 */
#include "platform/com/server.h"

#include <functional>

#include <dlfcn.h>

#include "platform/text/text.h"

namespace quillet::com {
namespace {

using registry::Root;

std::u16string PathText(const std::filesystem::path& p) {
  return text::FromUtf8(p.string());
}

bool RemoveTree(registry::Registry& reg, const std::u16string& key) {
  registry::Status s = reg.DeleteTree(Root::ClassesRoot, key);
  // NotFound also counts as success, so removing the same tree twice succeeds.
  return s || s.code == registry::ErrorCode::NotFound;
}

}  // namespace

std::filesystem::path ModulePathOf(const void* address) {
  Dl_info info{};
  // dladdr returns 0 when the address lies in no loaded object; the empty path then means no
  // module was found.
  if (dladdr(address, &info) == 0 || !info.dli_fname) return {};
  std::error_code ec;
  auto absolute = std::filesystem::absolute(info.dli_fname, ec);
  return ec ? std::filesystem::path(info.dli_fname) : absolute;
}

HRESULT RegisterClass(registry::Registry& reg, const ClassRegistration& cls) {
  const std::u16string id = FormatGuid(cls.clsid);
  const std::u16string key = u"CLSID\\" + id;
  auto set = [&reg](const std::u16string& k, std::u16string_view name, std::u16string_view value) {
    return static_cast<bool>(reg.SetString(Root::ClassesRoot, k, name, value));
  };
  const std::u16string& vi = cls.versionIndependentProgId;
  // The && chain stops at the first failed write, so later keys stay unwritten; with no type
  // library the TypeLib key is skipped rather than failed.
  bool ok = set(key, u"", cls.description) && set(key + u"\\ProgID", u"", cls.progId) &&
            set(key + u"\\VersionIndependentProgID", u"", vi) &&
            reg.CreateKey(Root::ClassesRoot, key + u"\\Programmable") &&
            set(key + u"\\InprocServer32", u"", PathText(cls.modulePath)) &&
            set(key + u"\\InprocServer32", u"ThreadingModel", cls.threadingModel) &&
            (!cls.typeLib || set(key + u"\\TypeLib", u"", FormatGuid(*cls.typeLib))) &&
            set(cls.progId, u"", cls.description) && set(cls.progId + u"\\CLSID", u"", id) &&
            set(vi, u"", cls.description) && set(vi + u"\\CLSID", u"", id) &&
            set(vi + u"\\CurVer", u"", cls.progId);
  return ok ? S_OK : SELFREG_E_CLASS;
}

HRESULT UnregisterClass(registry::Registry& reg, const ClassRegistration& cls) {
  bool ok = RemoveTree(reg, u"CLSID\\" + FormatGuid(cls.clsid));
  // Each removal runs even after an earlier one fails, because && ok follows the call; the result
  // reports whether all three succeeded.
  ok = RemoveTree(reg, cls.progId) && ok;
  ok = RemoveTree(reg, cls.versionIndependentProgId) && ok;
  return ok ? S_OK : SELFREG_E_CLASS;
}

HRESULT RegisterTypeLib(registry::Registry& reg, const TypeLibRegistration& lib) {
  const std::u16string libId = FormatGuid(lib.libId);
  const std::u16string key = u"TypeLib\\" + libId + u"\\" + lib.version;
  bool ok = reg.SetString(Root::ClassesRoot, key, u"", lib.helpText) &&
            reg.SetString(Root::ClassesRoot, key + u"\\FLAGS", u"", u"0") &&
            reg.SetString(Root::ClassesRoot, key + u"\\HELPDIR", u"",
                          PathText(lib.modulePath.parent_path())) &&
            reg.SetString(Root::ClassesRoot, key + u"\\0\\linux", u"", PathText(lib.modulePath));
  for (const auto& [iid, name] : lib.interfaces) {
    // Stops writing interface keys once any write has failed, including the library keys above.
    if (!ok) break;
    const std::u16string ikey = u"Interface\\" + FormatGuid(iid);
    ok = reg.SetString(Root::ClassesRoot, ikey, u"", name) &&
         reg.SetString(Root::ClassesRoot, ikey + u"\\TypeLib", u"", libId) &&
         reg.SetString(Root::ClassesRoot, ikey + u"\\TypeLib", u"Version", lib.version);
  }
  return ok ? S_OK : SELFREG_E_TYPELIB;
}

HRESULT UnregisterTypeLib(registry::Registry& reg, const TypeLibRegistration& lib) {
  const std::u16string libKey = u"TypeLib\\" + FormatGuid(lib.libId);
  bool ok = RemoveTree(reg, libKey + u"\\" + lib.version);
  // The library's key goes too once no other version is registered under it.
  registry::Status listed;
  // SubKeys reports its own status in listed; the library key goes only when listing succeeded and
  // found nothing, so a failed listing never deletes other versions.
  if (reg.KeyExists(Root::ClassesRoot, libKey) &&
      reg.SubKeys(Root::ClassesRoot, libKey, &listed).empty() && listed) {
    ok = RemoveTree(reg, libKey) && ok;
  }
  for (const auto& entry : lib.interfaces) {
    ok = RemoveTree(reg, u"Interface\\" + FormatGuid(entry.first)) && ok;
  }
  return ok ? S_OK : SELFREG_E_TYPELIB;
}

namespace {

HRESULT InOneTransaction(const std::function<HRESULT(registry::Registry&)>& steps) {
  registry::Registry reg = registry::Registry::OpenDefault();
  if (!reg.status()) return SELFREG_E_CLASS;
  HRESULT hr = S_OK;
  registry::Status done = reg.Batch([&] {
    // The step's own result leaves the lambda through hr; a failed step hands Batch an error
    // status so the whole batch is reported as failed.
    hr = steps(reg);
    return Succeeded(hr) ? registry::Status{} : registry::Status{registry::ErrorCode::Io, "undone"};
  });
  // A failed step's code is returned as is; when every step succeeded but Batch itself failed, the
  // caller gets SELFREG_E_CLASS.
  return Succeeded(hr) && !done ? SELFREG_E_CLASS : hr;
}

}  // namespace

HRESULT RegisterServer(const ClassRegistration& cls, const TypeLibRegistration& lib) {
  return InOneTransaction([&](registry::Registry& reg) {
    HRESULT hr = RegisterClass(reg, cls);
    return Succeeded(hr) ? RegisterTypeLib(reg, lib) : hr;
  });
}

HRESULT UnregisterServer(const ClassRegistration& cls, const TypeLibRegistration& lib) {
  return InOneTransaction([&](registry::Registry& reg) {
    HRESULT hr = UnregisterClass(reg, cls);
    // The type library is removed even when removing the class failed; the class error takes
    // precedence.
    HRESULT libResult = UnregisterTypeLib(reg, lib);
    return Failed(hr) ? hr : libResult;
  });
}

}  // namespace quillet::com
