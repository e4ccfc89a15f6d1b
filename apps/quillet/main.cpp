// quillet: a command-line container of the Quillet control. It creates the control by its
// ProgID, gives it a property bag from --param entries, loads a document through TextHTML,
// runs the user-interface loop until the document is complete and the start-up checks
// have run, and writes the HTML the control gives back. It writes nothing when the input
// is no text, when the control failed and when memory ran out.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <new>
#include <sstream>

#include "apps/quillet/container.h"
#include "apps/quillet/output.h"
#include "config/progress_dialog.h"
#include "control/quillet_object.h"
#include "platform/com/activation.h"
#include "platform/text/text.h"
#include "platform/ui/clock.h"
#include "platform/ui/console_host.h"
#include "platform/ui/event_loop.h"

namespace {

namespace fs = std::filesystem;
using namespace quillet;

constexpr const char* kUsage =
    "usage: quillet [--param Name=Value]... [--params FILE] [--page-url URL]\n"
    "               [--clean-office yes|no] [-o OUTPUT] [INPUT | -]\n";

enum ExitCode { kOk = 0, kInputError = 1, kUsageError = 2, kControlError = 3 };

// A browser page at a given address, or an application window.
class CommandLineSite : public control::ControlSite {
 public:
  explicit CommandLineSite(std::optional<std::u16string> url) : url_(std::move(url)) {}
  std::u16string ContainerTypeName() const override { return url_ ? u"HTMLDocument" : u"Form"; }
  std::optional<control::PageLocationInfo> Location() const override {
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

 private:
  std::optional<std::u16string> url_;
};

// The console host, counting the error messages it showed.
class CountingHost : public ui::ConsoleHost {
 public:
  using ConsoleHost::ConsoleHost;
  int MessageBox(std::u16string_view prompt, int style, std::u16string_view title) override {
    if (title == u"Error") ++errors;
    return ConsoleHost::MessageBox(prompt, style, title);
  }
  int errors = 0;
};

std::optional<std::string> ReadAll(const std::optional<fs::path>& input) {
  if (!input) {
    std::ostringstream buffer;
    buffer << std::cin.rdbuf();
    return std::cin.bad() ? std::nullopt : std::optional(buffer.str());
  }
  std::ifstream in(*input, std::ios::binary);
  if (!in || fs::is_directory(*input)) return std::nullopt;
  // A file of known size is read in one piece; anything else (a pipe) as it comes.
  std::error_code ec;
  const std::uintmax_t size = fs::file_size(*input, ec);
  std::string bytes;
  if (!ec && size > 0) {
    bytes.resize(static_cast<std::size_t>(size));
    in.read(bytes.data(), static_cast<std::streamsize>(size));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    if (in.bad()) return std::nullopt;
    in.clear();
  }
  bytes.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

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

com::HRESULT CreateControl(const fs::path& self, com::ComPtr<com::IDispatch>& object) {
  const std::u16string progId(control::kQuilletVersionIndependentProgId);
  com::HRESULT hr = com::CreateObject(progId, object);
  if (com::Succeeded(hr)) return hr;
  // Not registered yet (or registered elsewhere): register the module found here.
  const auto module = FindModule(self);
  if (!module) return hr;
  if (com::Failed(com::RegisterServerModule(*module, false))) return hr;
  return com::CreateObject(progId, object);
}

std::string InputName(const app::Settings& settings) {
  return settings.input ? settings.input->string() : std::string("standard input");
}

int Run(int argc, char** argv) {
  app::Settings settings;
  try {
    settings = app::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::invalid_argument& e) {
    std::cerr << "quillet: " << e.what() << "\n" << kUsage;
    return kUsageError;
  }
  if (settings.input && settings.output) {
    std::error_code ec;
    if (fs::equivalent(*settings.input, *settings.output, ec)) {
      std::cerr << "quillet: the output would overwrite the input\n";
      return kUsageError;
    }
  }
  // The input's bytes go as soon as they are decoded: a long document is held once.
  std::u16string html;
  {
    const auto bytes = ReadAll(settings.input);
    if (!bytes) {
      std::cerr << "quillet: cannot read " << InputName(settings) << "\n";
      return kInputError;
    }
    if (const auto reason = app::NotTextReason(*bytes)) {
      std::cerr << "quillet: " << InputName(settings) << " is not a text document (" << *reason
                << "); nothing converted\n";
      return kInputError;
    }
    html = app::DecodeDocument(*bytes);
  }

  // The container runs the control's loop on a virtual clock: timers fire as soon as the
  // loop is advanced, with nothing to wait for.
  ui::VirtualClock clock(ui::SecondsSinceMidnight());
  ui::ScopedClock scopedClock(clock);
  CountingHost host(
      ui::ConsoleHost::Options{settings.cleanOffice ? ui::msgbox::kYes : ui::msgbox::kNo, nullptr});
  ui::ScopedThreadHost scopedHost(host);
  if (isatty(STDERR_FILENO)) {
    config::frmMsgDlg::ThreadStatusEcho() = [](std::u16string_view status) {
      std::cerr << text::ToUtf8(status) << "\n";
    };
  }

  com::ComPtr<com::IDispatch> object;
  const com::HRESULT created = CreateControl(fs::absolute(argv[0]), object);
  com::ComPtr<control::IQuilletControl> quillet;
  if (com::Failed(created) || com::Failed(object.As(quillet))) {
    std::cerr << "quillet: the control could not be created (" << com::ResultName(created) << ")\n";
    return kControlError;
  }
  CommandLineSite site(settings.pageUrl);
  quillet->SetSite(&site);
  // The control forgets the site before it goes, also when memory runs out on the way.
  struct SiteKept {
    control::IQuilletControl& control;
    ~SiteKept() { control.SetSite(nullptr); }
  } siteKept{*quillet};

  control::MemoryPropertyBag bag;
  for (const auto& [name, value] : settings.params)
    bag.Set(name, com::Variant(value));
  quillet->Load(bag);

  com::ExcepInfo excep;
  com::HRESULT hr = com::S_OK;
  {
    // The control keeps its own copy; this one goes before the conversion runs.
    const com::Variant content[] = {com::Variant(std::move(html))};
    hr = com::InvokeByName(*quillet, u"TextHTML", com::DISPATCH_PROPERTYPUT, content, nullptr,
                           &excep);
  }
  ui::DoEvents();                   // the document completes
  ui::ThreadLoop().AdvanceBy(400);  // the start-up checks run
  com::Variant result;
  if (com::Succeeded(hr)) {
    hr = com::InvokeByName(*quillet, u"TextHTML", com::DISPATCH_PROPERTYGET, {}, &result, &excep);
  }
  if (com::Failed(hr)) {
    std::cerr << "quillet: " << text::ToUtf8(excep.description) << " (" << com::ResultName(hr)
              << ")\n";
    return kControlError;
  }

  if (host.errors > 0) {
    std::cerr << "quillet: the control reported an error; nothing written\n";
    return kControlError;
  }

  const std::string out = text::ToUtf8(result.Get<com::Bstr>() ? *result.Get<com::Bstr>() : u"");
  const auto failure =
      settings.output ? app::WriteOutputFile(*settings.output, out) : app::WriteStandardOutput(out);
  if (failure) {
    std::cerr << "quillet: cannot write "
              << (settings.output ? settings.output->string() : std::string("standard output"))
              << " (" << *failure << ")\n";
    return kInputError;
  }
  return kOk;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const std::bad_alloc&) {
    // Whatever was done is incomplete: nothing has been written.
    std::cerr << "quillet: out of memory; nothing written\n";
    return kControlError;
  }
}
