// libFuzzer entry point for the page's protocol: one input is a sequence of messages, one
// a line, that a page sends to a session over the in-memory transport after its hello
// (the input's first line when it is a hello, else a standard one with a small document).
// Whatever the messages (wrong fields, huge numbers, deep nesting, unknown ids, input while
// a dialog or menu is open), the session must not crash, hang or trip a sanitizer, every
// message it sends must be JSON, and closing it must unwind every dialog and menu.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "control/control_site.h"
#include "platform/com/activation.h"
#include "platform/ui/event_loop.h"
#include "platform/ui/host_services.h"
#include "web/json.h"
#include "web/picture_table.h"
#include "web/session_core.h"
#include "web/transport.h"

namespace {

using namespace quillet;

constexpr std::string_view kHello =
    R"({"type":"hello","params":{},"value":"<p>One <b>two</b> three</p><ul><li>four</li></ul>)"
    R"(<table><tr><td>five</td></tr></table><p><a href=\"/x\">six</a></p>"})";

// Messages the session sends must be JSON objects; QUILLET_FUZZ_ECHO=1 prints them (to
// write seeds that name the view's node ids).
class CheckingTransport : public web::Transport {
 public:
  void Send(std::string message) override {
    std::string why;
    const auto parsed = web::json::Parse(message, &why, 1 << 20);
    if (!parsed || !parsed->IsObject()) {
      std::cerr << "the session sent no JSON object (" << why << "): " << message << "\n";
      std::abort();
    }
    if (echo_) std::cerr << message << "\n";
  }

 private:
  bool echo_ = std::getenv("QUILLET_FUZZ_ECHO") != nullptr;
};

// A browser page on this machine.
class PageSite : public control::ControlSite {
 public:
  std::u16string ContainerTypeName() const override { return u"HTMLDocument"; }
  std::optional<control::PageLocationInfo> Location() const override {
    control::PageLocationInfo info;
    info.href = u"http://127.0.0.1:9/";
    info.protocol = u"http:";
    info.hostname = u"127.0.0.1";
    info.port = u"9";
    info.pathname = u"/";
    return info;
  }
};

web::HostedControl MakeControl(const std::u16string&) {
  web::HostedControl hosted;
  com::ComPtr<com::IDispatch> object;
  if (com::Failed(com::CreateObject(u"Quillet.Editor", object))) return hosted;
  if (com::Failed(object.As(hosted.control))) return hosted;
  hosted.site = std::make_unique<PageSite>();
  return hosted;
}

// The control's module, registered once in a private registry.
void RegisterModule() {
  static const bool registered = [] {
    const auto folder = std::filesystem::temp_directory_path() /
                        ("quillet-protocol-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    setenv("QUILLET_REGISTRY", (folder / "registry.db").c_str(), 1);
    setenv("HOME", folder.c_str(), 1);
    return com::RegisterServerModule(QUILLET_MODULE, false) == com::S_OK;
  }();
  if (!registered) {
    std::cerr << "the control's module could not be registered\n";
    std::abort();
  }
}

std::vector<std::string> Lines(std::string_view input) {
  std::vector<std::string> lines;
  while (!input.empty()) {
    const std::size_t end = input.find('\n');
    const std::string_view line = input.substr(0, end);
    if (!line.empty()) lines.emplace_back(line);
    input = end == std::string_view::npos ? std::string_view() : input.substr(end + 1);
  }
  return lines;
}

bool IsHello(std::string_view line) {
  const auto message = web::json::Parse(line);
  return message && (*message)["type"] == web::json::Value("hello");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 16 * 1024) return 0;  // a few messages on a small document
  RegisterModule();
  std::vector<std::string> messages =
      Lines(std::string_view(reinterpret_cast<const char*>(data), size));
  if (messages.empty() || !IsHello(messages.front()))
    messages.insert(messages.begin(), std::string(kHello));

  // As a session's thread runs it, on this thread's loop with a virtual clock. A timer
  // posts one message a tick, as a connection would hand them in: a message runs once the
  // one before it has returned or, when that one waits in a modal loop (a dialog, a menu),
  // inside that loop, where the answers that follow reach it. After the last message the
  // session is closed, which must unwind whatever is still open.
  ui::VirtualClock clock;
  ui::EventLoop& loop = ui::ThreadLoop();
  const ui::ScopedClock scopedClock(clock, loop);
  CheckingTransport transport;
  web::PictureTable pictures;
  const web::SessionSetup setup{MakeControl, u"http://127.0.0.1:9/", "fuzz"};
  {
    web::SessionCore core(setup, transport, pictures);
    const ui::ScopedThreadHost host(core);
    bool stopped = false;
    std::size_t next = 0;
    ui::Timer feeder(loop);
    feeder.Tick = [&] {
      if (next < messages.size()) {
        loop.Post([&core, message = std::move(messages[next++])] {
          if (!core.Closing()) core.Handle(message);
        });
      } else if (next++ == messages.size()) {
        loop.Post([&] {
          core.Close();
          stopped = true;
        });
      }
    };
    feeder.SetInterval(20);
    feeder.SetEnabled(true);
    loop.RunUntil(u"protocol fuzz", [&stopped] { return stopped; });
    feeder.SetEnabled(false);
    loop.DiscardPosted();
  }
  return 0;
}
