// quillet-regsvr [-u] [-q] MODULE...: registers (or with -u unregisters) in-process server
// modules by calling their DllRegisterServer / DllUnregisterServer.
#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/com/activation.h"
#include "platform/com/server.h"
#include "platform/registry/registry.h"

namespace {

using namespace quillet::com;

// Prints to stderr because it is shown for both help and usage errors, so stdout stays free for
// success reports.
void PrintUsage() {
  std::fputs(
      "usage: quillet-regsvr [-u] [-q] MODULE...\n"
      "  Calls DllRegisterServer of each module (DllUnregisterServer with -u).\n"
      "  -q  print errors only\n"
      "  The registry is QUILLET_REGISTRY, else $XDG_CONFIG_HOME/quillet/registry.db.\n",
      stderr);
}

// A failing HRESULT is negative, so the cast to unsigned prints its full 32-bit pattern as eight
// hex digits; a known result name follows after a space.
std::string HexCode(HRESULT hr) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%08X", static_cast<unsigned>(hr));
  std::string text = buf;
  if (auto name = ResultName(hr); !name.empty()) {
    text += ' ';
    text += name;
  }
  return text;
}

// A path dlopen takes as a file, not as a name to search for.
std::filesystem::path ModuleFile(const char* arg) {
  // If the absolute path cannot be formed, the argument is used as given.
  std::error_code ec;
  auto absolute = std::filesystem::absolute(arg, ec);
  return ec ? std::filesystem::path(arg) : absolute;
}

void PrintModuleInfo(const std::filesystem::path& module) {
  // Loads the module a second time only to read its description; if it does not load, or lacks
  // DllGetModuleInfo, nothing is printed.
  void* handle = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) return;
  if (auto info = reinterpret_cast<DllGetModuleInfoFn>(dlsym(handle, "DllGetModuleInfo"))) {
    const ModuleInfo* m = info();
    std::printf("  %s (%s, %s) version %u.%u.%u.%u\n", m->description, m->projectName, m->fileName,
                m->version[0], m->version[1], m->version[2], m->version[3]);
  }
  dlclose(handle);
}

}  // namespace

int main(int argc, char** argv) {
  bool unregister = false;
  bool quiet = false;
  std::vector<const char*> modules;
  // Flags may come anywhere and apply to every module, so "m.so -u" also unregisters; an unknown
  // dash option exits with 2.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "-u") == 0) {
      unregister = true;
    } else if (std::strcmp(argv[i], "-q") == 0) {
      quiet = true;
    } else if (std::strcmp(argv[i], "-h") == 0 || std::strcmp(argv[i], "--help") == 0) {
      PrintUsage();
      return 0;
    } else if (argv[i][0] == '-') {
      PrintUsage();
      return 2;
    } else {
      modules.push_back(argv[i]);
    }
  }
  if (modules.empty()) {
    PrintUsage();
    return 2;
  }

  const char* entry = unregister ? "DllUnregisterServer" : "DllRegisterServer";
  // Opened first so a missing or unreadable registry stops the run before any module is loaded,
  // and so its path can be reported.
  quillet::registry::Registry registry = quillet::registry::Registry::OpenDefault();
  if (!registry.status()) {
    std::fprintf(stderr, "quillet-regsvr: %s\n", registry.status().message.c_str());
    return 1;
  }
  int failures = 0;
  for (const char* arg : modules) {
    const std::filesystem::path module = ModuleFile(arg);
    // Clears any earlier dlerror message, so the one read after a failure belongs to this module.
    dlerror();
    HRESULT hr = RegisterServerModule(module, unregister);
    if (Succeeded(hr)) {
      if (!quiet) {
        std::printf("%s in %s succeeded (registry %s).\n", entry, module.c_str(),
                    registry.path().c_str());
        PrintModuleInfo(module);
      }
      continue;
    }
    ++failures;
    // Null when loading succeeded and the entry point itself failed, so only the code is printed.
    const char* detail = dlerror();
    std::fprintf(stderr, "%s in %s failed: %s%s%s\n", entry, module.c_str(), HexCode(hr).c_str(),
                 detail ? ": " : "", detail ? detail : "");
  }
  // Later modules are still tried after a failure; any failure makes the exit status 1.
  return failures == 0 ? 0 : 1;
}
