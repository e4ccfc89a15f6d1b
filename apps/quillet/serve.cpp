/*
 * Runs quillet serve. ParseServeArgs turns the arguments into ServeSettings. RunServe then finds
 * the web folder, loads the optional XML configuration, lets --public-url and the TLS files
 * override it, and starts a web::Server whose factory makes a control and a CommandLineSite for
 * each page URL it is given. SIGINT and SIGTERM are blocked before the server starts, so the
 * threads it creates inherit the mask and the main thread alone takes them with sigwait. The first
 * signal starts a drain, and a second one, polled during the drain, ends it.
 */
#include "apps/quillet/serve.h"

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <stdexcept>

#include "apps/quillet/control_host.h"
#include "web/embedding.h"
#include "web/server.h"

namespace quillet::app {
namespace {

namespace fs = std::filesystem;

constexpr const char* kServeUsage =
    "usage: quillet serve [--config FILE] [--port N] [--host ADDRESS] [--web FOLDER]\n"
    "                     [--public-url URL] [--tls-cert FILE --tls-key FILE]\n";

constexpr const char* kServeHelp =
    "Serves a demo page with the Quillet editor element and the element's files; each\n"
    "editor in a page is one control on its own thread in this process. Prints\n"
    "\"Quillet serving URL\" when it listens. Ctrl+C (SIGINT) or SIGTERM drains it: it\n"
    "takes no new editors (/readyz answers 503), tells each open page to move to another\n"
    "server and exits once they have (at most <limits drain-seconds>, default 30 s); a\n"
    "second signal stops it at once. GET /healthz answers while it runs.\n"
    "\n"
    "Options:\n"
    "  --config FILE     the server's configuration (XML): the options and locale documents,\n"
    "                    upload targets and accounts, hosts pictures may come from, folders\n"
    "                    (<folders><locales> holds the localization documents pages pick by\n"
    "                    language tag; default: those beside the module), script-free values\n"
    "                    and limits; see docs/serving.md. Pages only choose fonts, colours,\n"
    "                    button groups and their language (locale=\"de-DE\": a key, never a\n"
    "                    path; a tag without a document gets English)\n"
    "  --port N          the port (default 8080; 0 picks a free one)\n"
    "  --host ADDRESS    the address to listen on (default 127.0.0.1, this machine only)\n"
    "  --web FOLDER      the folder of the page's files (default: found beside the program)\n"
    "  --public-url URL  the address pages use when a proxy stands in front (https://...);\n"
    "                    see docs/embedding.md for pages of other sites and their tokens\n"
    "  --tls-cert FILE   serve https and wss: with this certificate (PEM) ...\n"
    "  --tls-key FILE    ... and its private key (PEM)\n"
    "  -h, --help        print this help and stop\n";

struct ServeSettings {
  std::optional<fs::path> config;
  std::string host = "127.0.0.1";
  unsigned short port = 8080;
  std::optional<fs::path> web;
  std::optional<std::string> publicUrl;
  std::optional<fs::path> tlsCert, tlsKey;
  bool help = false;
};

ServeSettings ParseServeArgs(const std::vector<std::string>& args) {
  ServeSettings settings;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    auto value = [&]() -> const std::string& {
      if (i + 1 >= args.size()) throw std::invalid_argument(arg + " needs a value");
      return args[++i];
    };
    if (arg == "-h" || arg == "--help") {
      settings.help = true;
    } else if (arg == "--port") {
      const std::string& port = value();
      // The length test runs before stoul, so stoul never sees an empty word or one too large for
      // it. "65536" passes that test and is refused by the range check, while "0" is allowed.
      if (port.empty() || port.size() > 5 ||
          port.find_first_not_of("0123456789") != std::string::npos || std::stoul(port) > 65535) {
        throw std::invalid_argument("--port takes a number from 0 to 65535, not \"" + port + "\"");
      }
      settings.port = static_cast<unsigned short>(std::stoul(port));
    } else if (arg == "--host") {
      settings.host = value();
    } else if (arg == "--config") {
      settings.config = fs::path(value());
    } else if (arg == "--web") {
      settings.web = fs::path(value());
    } else if (arg == "--public-url") {
      const std::string& url = value();
      settings.publicUrl = web::NormalPublicUrl(url);
      // NormalPublicUrl gives nothing for an address it refuses, and an empty result is refused as
      // well.
      if (!settings.publicUrl || settings.publicUrl->empty())
        throw std::invalid_argument("--public-url takes an http or https address, not \"" + url +
                                    "\"");
    } else if (arg == "--tls-cert") {
      settings.tlsCert = fs::path(value());
    } else if (arg == "--tls-key") {
      settings.tlsKey = fs::path(value());
    } else {
      throw std::invalid_argument("unknown option " + arg);
    }
  }
  // Both options are known only after the loop, so one without the other is refused here, in
  // whatever order they came.
  if (settings.tlsCert.has_value() != settings.tlsKey.has_value())
    throw std::invalid_argument("--tls-cert and --tls-key go together");
  return settings;
}

}  // namespace

// Tries QUILLET_WEB first and takes it as it is, even if no such folder exists. Next come "web"
// beside the program, then "../share/quillet/web" from there, then the source folder in builds
// that define it. The first existing directory wins, normalised by weakly_canonical.
std::optional<fs::path> FindWebFolder(const fs::path& self) {
  if (const char* path = std::getenv("QUILLET_WEB")) return fs::path(path);
  const fs::path dir = self.parent_path();
  std::vector<fs::path> candidates = {dir / "web", dir / ".." / "share" / "quillet" / "web"};
#ifdef QUILLET_SOURCE_WEB_DIR
  candidates.emplace_back(QUILLET_SOURCE_WEB_DIR);
#endif
  for (const fs::path& candidate : candidates) {
    std::error_code ec;
    if (fs::is_directory(candidate, ec)) return fs::weakly_canonical(candidate, ec);
  }
  return std::nullopt;
}

int RunServe(const std::vector<std::string>& args, const fs::path& self, std::ostream& out,
             std::ostream& err) {
  ServeSettings settings;
  try {
    settings = ParseServeArgs(args);
  } catch (const std::invalid_argument& e) {
    err << "quillet serve: " << e.what() << "\n" << kServeUsage;
    // Bad arguments and a bad configuration return 2; a missing web folder or a failed start
    // returns 1.
    return 2;
  }
  if (settings.help) {
    out << kServeUsage << "\n" << kServeHelp;
    out.flush();
    return 0;
  }
  const auto web = settings.web ? settings.web : FindWebFolder(self);
  if (!web) {
    err << "quillet serve: the web folder was not found (set QUILLET_WEB or --web)\n";
    return 1;
  }

  // The signals end the wait below; the network and session threads never see them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  // Blocked before the server starts its threads, which inherit the mask. Otherwise a signal could
  // reach any thread and end the process by its default action.
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  // Without --config the server runs on a default-constructed configuration.
  auto config = std::make_shared<web::ServerConfig>();
  if (settings.config) {
    try {
      *config = web::LoadServerConfig(*settings.config);
    } catch (const web::ConfigError& e) {
      err << "quillet serve: " << e.what() << "\n";
      return 2;
    }
  }

  if (settings.publicUrl) config->publicUrl = *settings.publicUrl;
  // The key is always present here, because ParseServeArgs refuses a certificate without one.
  if (settings.tlsCert) config->tls = web::TlsFiles{*settings.tlsCert, *settings.tlsKey};

  // Both values are read before config is moved into options at the next steps, after which config
  // is empty.
  const std::string publicUrl = config->publicUrl;
  const auto drainTime = config->limits.drainTime;
  web::ServerOptions options;
  options.limits = config->limits;
  options.config = std::move(config);
  options.host = settings.host;
  options.port = settings.port;
  options.webRoot = *web;
  // When the control cannot be created, the returned value holds no control and no site.
  options.factory = [self](const std::u16string& pageUrl) {
    web::HostedControl hosted;
    com::ComPtr<control::IQuilletControl> control;
    if (com::Failed(CreateControl(self, control))) return hosted;
    hosted.control = std::move(control);
    hosted.site = std::make_unique<CommandLineSite>(pageUrl);
    return hosted;
  };
  web::Server server(std::move(options));
  try {
    server.Start();
  } catch (const std::exception& e) {
    err << "quillet serve: " << e.what() << "\n";
    return 1;
  }
  // std::endl flushes, so a process reading standard output sees this line as soon as the server
  // listens.
  out << "Quillet serving " << server.Url() << std::endl;
  if (!publicUrl.empty()) out << "Pages address it as " << publicUrl << std::endl;
  int received = 0;
  sigwait(&stopSignals, &received);
  // The first signal drains: open editors move to another server, new ones are sent there.
  if (const std::size_t open = server.SessionCount(); open > 0) {
    out << "Quillet draining: " << open << " open editor(s) move elsewhere within "
        << drainTime.count() << " s; a second signal stops at once" << std::endl;
  }
  // With a zero timeout, sigtimedwait only polls. It returns a signal number above 0, and so true,
  // only when a second SIGINT or SIGTERM is already pending.
  server.Drain([&stopSignals] {
    const timespec now{};
    return sigtimedwait(&stopSignals, nullptr, &now) > 0;
  });
  return 0;
}

}  // namespace quillet::app
