#include "apps/quillet/control_host.h"

#include <cstdlib>
#include <mutex>

#include "platform/com/activation.h"

namespace quillet::app {
namespace {

namespace fs = std::filesystem;

// Where the control's module is: QUILLET_MODULE, else beside this program or in the build
// tree it came from.
std::optional<fs::path> FindModule(const fs::path& self) {
  if (const char* path = std::getenv("QUILLET_MODULE")) return fs::path(path);
  const fs::path dir = self.parent_path();
  for (const fs::path& candidate : {dir / "libQuillet.so", dir / ".." / "lib" / "libQuillet.so",
                                    dir / ".." / ".." / "src" / "control" / "libQuillet.so"}) {
    std::error_code ec;
    if (fs::exists(candidate, ec)) return fs::weakly_canonical(candidate, ec);
  }
  return std::nullopt;
}

com::HRESULT CreateObject(const fs::path& self, com::ComPtr<com::IDispatch>& object) {
  // Creation reads the registry and may register and load the module: one thread at a time.
  static std::mutex creating;
  const std::lock_guard lock(creating);
  const std::u16string progId(control::kQuilletVersionIndependentProgId);
  com::HRESULT hr = com::CreateObject(progId, object);
  if (com::Succeeded(hr)) return hr;
  // Not registered yet (or registered elsewhere): register the module found here.
  const auto module = FindModule(self);
  if (!module) return hr;
  if (com::Failed(com::RegisterServerModule(*module, false))) return hr;
  return com::CreateObject(progId, object);
}

}  // namespace

std::optional<control::PageLocationInfo> CommandLineSite::Location() const {
  if (!url_) return std::nullopt;
  control::PageLocationInfo info;
  info.href = *url_;
  const std::size_t scheme = url_->find(u"://");
  if (scheme == std::u16string::npos) return info;
  info.protocol = url_->substr(0, scheme + 1);
  const std::size_t hostStart = scheme + 3;
  const std::size_t pathStart = std::min(url_->find(u'/', hostStart), url_->size());
  const std::u16string authority = url_->substr(hostStart, pathStart - hostStart);
  const std::size_t colon = authority.find(u':');
  info.hostname = authority.substr(0, colon);
  if (colon != std::u16string::npos) info.port = authority.substr(colon + 1);
  info.pathname = pathStart < url_->size() ? url_->substr(pathStart) : u"/";
  return info;
}

com::HRESULT CreateControl(const fs::path& self, com::ComPtr<control::IQuilletControl>& control) {
  com::ComPtr<com::IDispatch> object;
  const com::HRESULT created = CreateObject(self, object);
  if (com::Failed(created)) return created;
  return object.As(control);
}

}  // namespace quillet::app
