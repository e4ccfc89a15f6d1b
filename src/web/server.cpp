#include "web/server.h"

#include <algorithm>
#include <atomic>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <cctype>
#include <deque>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include "control/quillet_control.h"
#include "platform/net/fetch.h"
#include "platform/net/url.h"
#include "platform/text/text.h"
#include "platform/ui/picture.h"
#include "web/embedding.h"
#include "web/http_text.h"
#include "web/session.h"
#include "web/uploads.h"
#include "web/view_rules.h"

namespace quillet::web {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
namespace ssl = asio::ssl;
using PlainStream = beast::tcp_stream;
using TlsStream = beast::ssl_stream<beast::tcp_stream>;
namespace fs = std::filesystem;

using Request = http::request<http::string_body>;
using Response = http::response<http::string_body>;

std::optional<std::string> ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return std::move(bytes).str();
}

Response Reply(const Request& request, http::status status, std::string_view type,
               std::string body) {
  Response response{status, request.version()};
  response.set(http::field::server, "Quillet");
  response.set(http::field::content_type, beast::string_view(type.data(), type.size()));
  response.set(http::field::cache_control, "no-store");
  response.set("X-Content-Type-Options", "nosniff");
  response.keep_alive(request.keep_alive());
  if (request.method() == http::verb::head) {
    // The length of the body a GET would get, but no body: the next answer on a kept-alive
    // connection starts right after these headers.
    response.content_length(body.size());
    return response;
  }
  response.body() = std::move(body);
  response.prepare_payload();
  return response;
}

// The query of a request's target, or empty.
std::string QueryOf(const Request& request) {
  const auto split =
      net::SplitRequestTarget(std::string_view(request.target().data(), request.target().size()));
  return split ? split->query : std::string();
}

std::string_view HeaderOf(const Request& request, http::field field) {
  const auto value = request[field];
  return {value.data(), value.size()};
}
std::string_view HeaderOf(const Request& request, std::string_view name) {
  const auto value = request[beast::string_view(name.data(), name.size())];
  return {value.data(), value.size()};
}

// The element's own files (its modules, styles and icons) hold nothing of anyone's: any
// page may load them, also one whose origin the server then refuses, so that the element
// can tell that page why.
Response Public(Response response) {
  response.set(http::field::access_control_allow_origin, "*");
  return response;
}

Response Refuse(const Request& request, http::status status) {
  std::string text(http::obsolete_reason(status));
  text += '\n';
  return Reply(request, status, "text/plain; charset=utf-8", std::move(text));
}

}  // namespace

std::string RandomSecret() {
  std::random_device device;
  std::string secret;
  static constexpr char kHex[] = "0123456789abcdef";
  for (int i = 0; i < 4; ++i) {
    const std::uint32_t word = device();
    for (int nibble = 0; nibble < 8; ++nibble)
      secret += kHex[(word >> (nibble * 4)) & 0xF];
  }
  return secret;
}

// The page's routing key (a load balancer sends every request that carries it to one
// server): letters, digits, '-' and '_', at most 64; anything else is no key.
std::string RouteKey(std::string_view given) {
  if (given.size() > 64) return {};
  for (const char c : given) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') return {};
  }
  return std::string(given);
}

// Threads that end sessions whose connection is gone.
constexpr std::size_t kClosingThreads = 2;
// How often a drain looks whether its sessions have ended or it should stop at once.
constexpr std::chrono::milliseconds kDrainTick{20};

struct Server::State {
  ServerOptions options;
  std::shared_ptr<const ServerConfig> config;  // never null
  fs::path root;                               // the web folder, canonical
  std::string hostPort;
  unsigned short port = 0;
  bool loopback = true;  // listening on a loopback address only
  // The server's own pages' origins: its listening address, and its public URL's.
  std::vector<std::string> ownOrigins;
  std::string publicHost;  // the public URL's host[:port], or empty
  std::optional<ssl::context> tls;
  mutable std::mutex mutex;
  std::map<std::string, std::shared_ptr<Session>> sessions;  // guarded by mutex
  std::map<std::string, std::size_t> connections;  // open connections by client address; mutex
  bool stopping = false;                           // guarded by mutex
  bool draining = false;  // no new sessions: the server is going away; guarded by mutex
  std::vector<std::thread> threads;
  // Work that may wait (fetching pictures, ending sessions) runs here, never on the
  // network threads.
  std::optional<asio::thread_pool> fetchers;
  std::optional<asio::thread_pool> closers;
  std::atomic<bool> cancelFetches = false;  // set when the server stops
  // Declared last: destroyed first, while the members above still exist for the
  // connections its handlers hold.
  asio::io_context io;
  std::optional<tcp::acceptor> acceptor;

  // Whether a Host header names this server (loopback names count for a loopback server);
  // anything else is a page of another name pointed at this address.
  bool OwnHost(std::string_view host) const {
    if (host == hostPort) return true;
    if (!publicHost.empty() && host == publicHost) return true;
    const std::string ownPort = ":" + std::to_string(port);
    for (const std::string_view name : {"127.0.0.1", "localhost", "[::1]"}) {
      std::string candidate(name);
      candidate += ownPort;
      if (host == candidate &&
          (options.host == "127.0.0.1" || options.host == "localhost" || options.host == "::1")) {
        return true;
      }
    }
    return false;
  }

  std::shared_ptr<Session> FindSession(const std::string& id) const {
    const std::lock_guard lock(mutex);
    const auto found = sessions.find(id);
    return found == sessions.end() ? nullptr : found->second;
  }

  // The scheme, host and client address of a request from peer (a proxy's word counts only
  // from a configured proxy).
  ClientView Client(const Request& request, std::string_view peer) const {
    return SeenClient(peer, tls.has_value(), HeaderOf(request, http::field::host),
                      HeaderOf(request, "X-Forwarded-For"), HeaderOf(request, "X-Forwarded-Proto"),
                      HeaderOf(request, "X-Forwarded-Host"), config->proxies);
  }
  bool IsProxy(std::string_view peer) const {
    return std::find(config->proxies.begin(), config->proxies.end(), peer) != config->proxies.end();
  }

  // Whether origin is the server's own pages' or one the operator lets embed the editor.
  bool KnownOrigin(std::string_view origin) const {
    const auto normal = NormalOrigin(origin);
    if (!normal) return false;
    const auto& embedding = config->embedding.origins;
    return std::find(ownOrigins.begin(), ownOrigins.end(), *normal) != ownOrigins.end() ||
           std::find(embedding.begin(), embedding.end(), *normal) != embedding.end();
  }

  // Lets the page of a WebSocket request in, or says why not.
  Admission AdmitSocket(const Request& request, const ClientView& client) const {
    Gate gate;
    gate.ownOrigins = ownOrigins;
    if (const auto seen = NormalOrigin(client.scheme + "://" + client.host);
        seen && OwnHost(client.host))
      gate.ownOrigins.push_back(*seen);
    gate.origins = config->embedding.origins;
    gate.tokenKey = config->embedding.tokenKey;
    gate.secret = options.secret;
    gate.secretAllowed =
        config->embedding.demoSecret.value_or(loopback && config->publicUrl.empty());
    const auto split =
        net::SplitRequestTarget(std::string_view(request.target().data(), request.target().size()));
    const std::string_view query = split ? std::string_view(split->query) : std::string_view();
    const auto token = QueryField(query, "token");
    const auto secret = QueryField(query, "secret");
    Credentials credentials{HeaderOf(request, http::field::origin), std::nullopt, std::nullopt};
    if (token) credentials.token = *token;
    if (secret) credentials.secret = *secret;
    return Admit(credentials, gate, std::chrono::system_clock::now());
  }

  // Counts a connection from address; false (and nothing counted) when that address has
  // as many open as it may.
  bool OpenConnection(const std::string& address) {
    const std::lock_guard lock(mutex);
    std::size_t& open = connections[address];
    if (open >= options.limits.maxConnectionsPerAddress) {
      if (open == 0) connections.erase(address);
      return false;
    }
    ++open;
    return true;
  }
  void CloseConnection(const std::string& address) {
    const std::lock_guard lock(mutex);
    const auto found = connections.find(address);
    if (found != connections.end() && --found->second == 0) connections.erase(found);
  }

  // What a new session's control may reach: its own folder, the web folder, the module's
  // localization documents and what the operator allows.
  access::AccessPolicy SessionAccess(const fs::path& folder) const {
    access::AccessPolicy policy;
    policy.readFolders = {folder, root, fs::path(text::ToUtf8(control::Quillet::ModuleFolder()))};
    policy.readFolders.insert(policy.readFolders.end(), config->readFolders.begin(),
                              config->readFolders.end());
    policy.writeFolders = config->writeFolders;
    policy.hosts = config->fetchHosts;
    policy.hosts.push_back(hostPort);
    policy.scriptFreeValues = config->scriptFree;
    return policy;
  }

  // Ends a session off the network threads: its control may sit in a transfer for a while.
  void CloseSession(std::shared_ptr<Session> session) {
    asio::post(*closers, [session = std::move(session)] { session->Close(); });
  }

  // The session's connection dropped: it ends unless its page comes back within the
  // grace time (a stopping server closes its sessions itself).
  void AwaitResume(std::shared_ptr<Session> session, std::uint64_t attachment) {
    auto timer = std::make_shared<asio::steady_timer>(io, options.limits.resumeGrace);
    timer->async_wait([this, timer, session = std::move(session), attachment](beast::error_code) {
      if (!session->WaitsSince(attachment)) return;
      {
        const std::lock_guard lock(mutex);
        const auto at = sessions.find(session->Id());
        if (at == sessions.end() || at->second != session) return;
        sessions.erase(at);
      }
      CloseSession(session);
    });
  }

  // The answer to a request that needs no waiting; nullopt for one that goes to the
  // worker pool (a picture).
  std::optional<Response> Handle(const Request& request, const ClientView& client);
  // The load balancer's probes (/healthz, /readyz); nullopt for any other path.
  std::optional<Response> Probe(const Request& request, std::string_view path);
  std::optional<Response> Route(const Request& request, const ClientView& client);
  Response Preflight(const Request& request, std::string_view path);
  Response Static(const Request& request, std::string_view target);
  Response Picture(const Request& request, std::string_view query);
  Response Upload(const Request& request, std::string_view query, const ClientView& client);
  Response Echo(const Request& request);
  std::optional<std::string> PictureBytes(const Session& session, const PictureSource& source);
  std::optional<std::string> LocalPicture(const fs::path& file) const;
  // Whether an address names this server (its pictures are files of the web folder).
  bool IsOwnAddress(const net::UrlParts& address) const;
  // The address of the page the control acts on: the public URL, or the listening address.
  std::string PageUrl() const {
    if (!config->publicUrl.empty()) return config->publicUrl;
    return std::string(tls ? "https://" : "http://") + hostPort + "/";
  }
};

namespace {

// One counted connection of a client address, for as long as it is open (handed from the
// HTTP connection to the WebSocket it becomes).
class ConnectionTicket {
 public:
  ConnectionTicket(Server::State& state, std::string address)
      : state_(state), address_(std::move(address)) {}
  ~ConnectionTicket() { state_.CloseConnection(address_); }
  const std::string& Address() const { return address_; }
  ConnectionTicket(const ConnectionTicket&) = delete;
  ConnectionTicket& operator=(const ConnectionTicket&) = delete;

 private:
  Server::State& state_;
  std::string address_;
};

// The TCP stream under a plain or TLS stream.
template <class Stream>
beast::tcp_stream& TcpOf(Stream& stream) {
  return beast::get_lowest_layer(stream);
}

// The session's messages go out through the connection's strand, one write at a time.
// Stream: a plain TCP stream or TLS over one.
template <class Stream>
class WsConnection : public std::enable_shared_from_this<WsConnection<Stream>> {
 public:
  WsConnection(Stream stream, Server::State& state, std::shared_ptr<ConnectionTicket> ticket)
      : ws_(std::move(stream)),
        strand_(ws_.get_executor()),
        state_(state),
        ticket_(std::move(ticket)) {}

  // Takes the upgrade; a page the admission refused hears why, and the connection closes.
  void Accept(Request request, Admission admission) {
    // Messages are counted here, so that one too big is closed with a reason.
    ws_.read_message_max(0);
    ws_.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
    ws_.set_option(websocket::stream_base::decorator(
        [](websocket::response_type& response) { response.set(http::field::server, "Quillet"); }));
    // A page whose connection dropped comes back naming its session and the key it was
    // given.
    Resume resume;
    const auto split =
        net::SplitRequestTarget(std::string_view(request.target().data(), request.target().size()));
    std::string route;
    if (split) {
      resume.session = QueryField(split->query, "resume");
      resume.key = QueryField(split->query, "key");
      route = RouteKey(QueryField(split->query, "route").value_or(""));
    }
    ws_.async_accept(request, [self = this->shared_from_this(), admission = std::move(admission),
                               resume = std::move(resume),
                               route = std::move(route)](beast::error_code ec) mutable {
      if (ec) return;
      if (!admission.admitted)
        return self->Refuse("The editor refused this page: " + admission.why + ".",
                            websocket::close_code::policy_error);
      if (resume.session && self->TakeOver(admission.claims, resume)) return;
      self->Open(std::move(admission.claims), std::move(route));
    });
  }

  // Another connection of the same page took the session over.
  void CloseTakenOver() {
    asio::post(strand_, [self = this->shared_from_this()] {
      if (self->closed_) return;
      self->session_.reset();
      self->ws_.async_close(
          websocket::close_reason(websocket::close_code::normal, "resumed elsewhere"),
          [self](beast::error_code) {});
    });
  }

  void Send(std::string message) {
    asio::post(strand_, [self = this->shared_from_this(), message = std::move(message)]() mutable {
      if (self->closed_) return;
      self->outbox_.push_back(std::move(message));
      if (self->outbox_.size() == 1) self->Write();
    });
  }

 private:
  class Outlet : public Transport {
   public:
    explicit Outlet(std::weak_ptr<WsConnection> connection) : connection_(std::move(connection)) {}
    void Send(std::string message) override {
      if (auto connection = connection_.lock()) connection->Send(std::move(message));
    }
    void Close() override {
      if (auto connection = connection_.lock()) connection->CloseTakenOver();
    }

   private:
    std::weak_ptr<WsConnection> connection_;
  };

  struct Resume {
    std::optional<std::string> session;
    std::optional<std::string> key;
  };

  // Attaches this connection to the session the page names, when it lives, the key is its
  // own and the same person asks; otherwise the page hears that the session is gone (it
  // starts a new one here with what it holds). True when the session was taken over.
  bool TakeOver(const std::optional<TokenClaims>& claims, const Resume& resume) {
    const std::optional<std::string> user = claims ? claims->user : std::nullopt;
    std::shared_ptr<Session> found;
    {
      const std::lock_guard lock(state_.mutex);
      const auto at = state_.sessions.find(*resume.session);
      if (!state_.stopping && at != state_.sessions.end()) found = at->second;
    }
    ws_.text(true);
    if (found && resume.key && SameSecret(*resume.key, found->ResumeKey()) &&
        found->User() == user) {
      session_ = std::move(found);
      attachment_ = session_->Attach(std::make_shared<Outlet>(this->weak_from_this()));
      Read();
      return true;
    }
    Send(R"({"type":"gone"})");
    return false;
  }

  void Open(std::optional<TokenClaims> claims, std::string route) {
    SessionSetup setup;
    setup.route = std::move(route);
    setup.factory = state_.options.factory;
    setup.pageUrl = text::FromUtf8(state_.PageUrl());
    setup.id = RandomSecret();
    setup.resumeKey = RandomSecret();
    setup.config = state_.config;
    if (claims) {
      setup.user = claims->user;
      setup.readOnly = claims->readOnly;
      setup.fixedParams = std::move(claims->params);
    }
    try {
      folder_ = MakeSessionFolder(state_.config->uploadsFolder, setup.id);
    } catch (const fs::filesystem_error&) {
      return Refuse("the server cannot keep a session now", websocket::close_code::try_again_later);
    }
    setup.folder = folder_;
    setup.access = state_.SessionAccess(folder_);
    {
      const std::lock_guard lock(state_.mutex);
      if (state_.draining) {
        RemoveSessionFolder(folder_);
        return Refuse(
            "the server is restarting; the editor moves to another",
            websocket::close_reason(websocket::close_code::service_restart, "service restart"),
            true);
      }
      if (state_.stopping || state_.sessions.size() >= state_.options.limits.maxSessions) {
        RemoveSessionFolder(folder_);
        return Refuse("the server holds as many editors as it may; try again later",
                      websocket::close_code::try_again_later);
      }
      session_ = std::make_shared<Session>(std::move(setup),
                                           std::make_shared<Outlet>(this->weak_from_this()));
      state_.sessions.emplace(session_->Id(), session_);
    }
    ws_.text(true);
    Read();
  }

  void Read() {
    ws_.async_read_some(
        buffer_, kReadChunk,
        [self = this->shared_from_this()](beast::error_code ec, std::size_t) { self->OnRead(ec); });
  }

  void OnRead(beast::error_code ec) {
    // A page that closes its connection itself (the element removed, the page left) is
    // gone for good; a connection that broke may come back.
    if (ec) return Finish(ec == websocket::error::closed ? Ending::ForGood : Ending::Broken);
    if (buffer_.size() > state_.options.limits.maxMessage) {
      buffer_.consume(buffer_.size());
      ws_.async_close(
          websocket::close_reason(websocket::close_code::too_big, "message too big"),
          [self = this->shared_from_this()](beast::error_code) { self->Finish(Ending::ForGood); });
      return;
    }
    if (ws_.is_message_done()) {
      session_->Deliver(beast::buffers_to_string(buffer_.data()));
      buffer_.consume(buffer_.size());
    }
    Read();
  }

  static constexpr std::size_t kReadChunk = 64 * 1024;

  void Write() {
    ws_.async_write(asio::buffer(outbox_.front()),
                    [self = this->shared_from_this()](beast::error_code ec, std::size_t) {
                      self->outbox_.pop_front();
                      if (ec || self->closed_) {
                        self->closed_ = true;
                        self->outbox_.clear();
                        return;
                      }
                      if (!self->outbox_.empty()) self->Write();
                    });
  }

  // No session for this page: it hears why, and the connection closes with reason. A page
  // told to move (the server is going away) opens its editor on another server; any other
  // refusal is final.
  void Refuse(std::string_view why, websocket::close_reason reason, bool moving = false) {
    json::Value error;
    error.Set("type", "error");
    error.Set("message", why);
    error.Set("fatal", !moving);
    if (moving) error.Set("moving", true);
    ws_.text(true);
    auto message = std::make_shared<std::string>(json::Write(error));
    ws_.async_write(asio::buffer(*message), [self = this->shared_from_this(), message, reason](
                                                beast::error_code, std::size_t) {
      self->ws_.async_close(reason, [self](beast::error_code) {});
    });
  }

  enum class Ending { ForGood, Broken };

  // The connection is gone: the session's control ends on its thread, off this one, at
  // once or after the time its page has to come back.
  void Finish(Ending ending) {
    if (closed_) return;
    closed_ = true;
    // A write in flight still reads the message at the front (its completion drops it):
    // only the ones after it go now.
    if (!outbox_.empty()) outbox_.erase(std::next(outbox_.begin()), outbox_.end());
    if (!session_) return;
    // Another connection took the session over.
    if (!session_->Detach(attachment_)) return session_.reset();
    if (ending == Ending::Broken) return state_.AwaitResume(std::move(session_), attachment_);
    {
      const std::lock_guard lock(state_.mutex);
      // A stopping server closes its sessions itself.
      if (state_.sessions.erase(session_->Id()) == 0) return;
    }
    state_.CloseSession(std::move(session_));
  }

  websocket::stream<Stream> ws_;
  const asio::any_io_executor strand_;  // the connection's strand, for other threads' posts
  Server::State& state_;
  beast::flat_buffer buffer_;
  std::deque<std::string> outbox_;
  std::shared_ptr<Session> session_;
  std::uint64_t attachment_ = 1;  // this connection's attachment to session_
  fs::path folder_;
  std::shared_ptr<ConnectionTicket> ticket_;
  bool closed_ = false;
};

template <class Stream>
class HttpConnection : public std::enable_shared_from_this<HttpConnection<Stream>> {
 public:
  HttpConnection(Stream stream, Server::State& state, std::string peer,
                 std::shared_ptr<ConnectionTicket> ticket)
      : stream_(std::move(stream)),
        state_(state),
        peer_(std::move(peer)),
        ticket_(std::move(ticket)) {}

  // Reads the first request (after the TLS handshake on a TLS stream).
  void Start() {
    if constexpr (std::is_same_v<Stream, TlsStream>) {
      TcpOf(stream_).expires_after(kIdle);
      stream_.async_handshake(ssl::stream_base::server,
                              [self = this->shared_from_this()](beast::error_code ec) {
                                if (!ec) self->Read();
                              });
    } else {
      Read();
    }
  }

 private:
  static constexpr std::chrono::seconds kIdle{60};

  void Read() {
    parser_.emplace();
    parser_->body_limit(state_.options.limits.maxBody);
    parser_->header_limit(64 * 1024);
    TcpOf(stream_).expires_after(kIdle);
    http::async_read(
        stream_, buffer_, *parser_,
        [self = this->shared_from_this()](beast::error_code ec, std::size_t) { self->OnRead(ec); });
  }

  void OnRead(beast::error_code ec) {
    if (ec == http::error::body_limit) {
      Request request;
      request.version(11);
      request.keep_alive(false);
      return Write(Refuse(request, http::status::payload_too_large));
    }
    if (ec) return Close();
    Request request = parser_->release();
    const ClientView client = state_.Client(request, peer_);
    // Behind a proxy, each client it forwards counts against its own limit.
    if (state_.IsProxy(peer_) && !CountClient(client.address)) {
      request.keep_alive(false);
      return Write(Refuse(request, http::status::too_many_requests));
    }
    if (websocket::is_upgrade(request)) return Upgrade(std::move(request), client);
    if (auto response = state_.Handle(request, client)) return Write(std::move(*response));
    // A picture: fetched on the worker pool, answered back on this connection's strand.
    auto shared = std::make_shared<Request>(std::move(request));
    asio::post(*state_.fetchers, [self = this->shared_from_this(), shared] {
      auto response = std::make_shared<Response>(self->state_.Picture(*shared, QueryOf(*shared)));
      asio::post(self->stream_.get_executor(),
                 [self, response] { self->Write(std::move(*response)); });
    });
  }

  // Holds a counted connection for address (the one counted before goes); false when that
  // address has as many open as it may.
  bool CountClient(const std::string& address) {
    if (ticket_ && ticket_->Address() == address) return true;
    ticket_.reset();
    if (!state_.OpenConnection(address)) return false;
    ticket_ = std::make_shared<ConnectionTicket>(state_, address);
    return true;
  }

  void Upgrade(Request request, const ClientView& client) {
    const std::string_view target(request.target().data(), request.target().size());
    const auto split = net::SplitRequestTarget(target);
    const std::string_view path = split ? std::string_view(split->path) : std::string_view();
    if (path != "/ws") {
      request.keep_alive(false);
      return Write(Refuse(request, http::status::not_found));
    }
    // A page of another name pointed at this address is no page of this server's.
    if (!state_.OwnHost(HeaderOf(request, http::field::host)) || !state_.OwnHost(client.host)) {
      request.keep_alive(false);
      return Write(Refuse(request, http::status::forbidden));
    }
    // Refused pages get a WebSocket too: only through it can they learn why.
    Admission admission = state_.AdmitSocket(request, client);
    TcpOf(stream_).expires_never();
    std::make_shared<WsConnection<Stream>>(std::move(stream_), state_, std::move(ticket_))
        ->Accept(std::move(request), std::move(admission));
  }

  void Write(Response response) {
    response_ = std::make_shared<Response>(std::move(response));
    http::async_write(stream_, *response_,
                      [self = this->shared_from_this()](beast::error_code ec, std::size_t) {
                        if (ec || !self->response_->keep_alive()) return self->Close();
                        self->Read();
                      });
  }

  void Close() {
    beast::error_code ignored;
    TcpOf(stream_).socket().shutdown(tcp::socket::shutdown_send, ignored);
  }

  Stream stream_;
  Server::State& state_;
  std::string peer_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  std::shared_ptr<Response> response_;
  std::shared_ptr<ConnectionTicket> ticket_;
};

void Accept(Server::State& state) {
  state.acceptor->async_accept(
      asio::make_strand(state.io), [&state](beast::error_code ec, tcp::socket socket) {
        if (ec == asio::error::operation_aborted) return;
        if (!ec) {
          beast::error_code peerError;
          const std::string address = socket.remote_endpoint(peerError).address().to_string();
          // Answers are small and go at once: a state must not wait for the page's
          // acknowledgement of the one before it.
          beast::error_code ignored;
          socket.set_option(tcp::no_delay(true), ignored);
          // One address holds only so many connections; more are closed at once. A proxy's
          // connections are counted by the clients it forwards, request by request.
          std::shared_ptr<ConnectionTicket> ticket;
          if (!peerError && !state.IsProxy(address) && state.OpenConnection(address))
            ticket = std::make_shared<ConnectionTicket>(state, address);
          if (peerError || (!ticket && !state.IsProxy(address))) {
            socket.close(peerError);
          } else if (state.tls) {
            std::make_shared<HttpConnection<TlsStream>>(TlsStream(std::move(socket), *state.tls),
                                                        state, address, std::move(ticket))
                ->Start();
          } else {
            std::make_shared<HttpConnection<PlainStream>>(PlainStream(std::move(socket)), state,
                                                          address, std::move(ticket))
                ->Start();
          }
        }
        if (state.acceptor && state.acceptor->is_open()) Accept(state);
      });
}

}  // namespace

std::optional<Response> Server::State::Handle(const Request& request, const ClientView& client) {
  auto response = Route(request, client);
  // What the element asks the server (an upload) may be read by the pages of the origins
  // the operator lets embed it; nothing for anyone else.
  const std::string_view origin = HeaderOf(request, http::field::origin);
  if (response && !origin.empty() && KnownOrigin(origin) &&
      response->find(http::field::access_control_allow_origin) == response->end()) {
    response->set(http::field::access_control_allow_origin,
                  beast::string_view(origin.data(), origin.size()));
    response->set(http::field::vary, "Origin");
  }
  return response;
}

// The browser's question before a cross-origin upload (its picture's content type is no
// simple one); other paths take no such requests.
Response Server::State::Preflight(const Request& request, std::string_view path) {
  if (path != "/upload") return Refuse(request, http::status::method_not_allowed);
  if (!KnownOrigin(HeaderOf(request, http::field::origin)))
    return Refuse(request, http::status::forbidden);
  Response response = Reply(request, http::status::no_content, "text/plain", std::string());
  response.set(http::field::access_control_allow_methods, "POST");
  response.set(http::field::access_control_allow_headers, "Content-Type");
  response.set(http::field::access_control_max_age, "600");
  return response;
}

std::optional<Response> Server::State::Probe(const Request& request, std::string_view path) {
  if (path != "/healthz" && path != "/readyz") return std::nullopt;
  if (request.method() != http::verb::get && request.method() != http::verb::head)
    return Refuse(request, http::status::method_not_allowed);
  std::string_view busy;
  if (path == "/readyz") {
    const std::lock_guard lock(mutex);
    if (draining || stopping) {
      busy = "draining\n";
    } else if (sessions.size() >= options.limits.maxSessions) {
      busy = "full\n";
    }
  }
  if (!busy.empty())
    return Reply(request, http::status::service_unavailable, "text/plain; charset=utf-8",
                 std::string(busy));
  return Reply(request, http::status::ok, "text/plain; charset=utf-8", "ok\n");
}

std::optional<Response> Server::State::Route(const Request& request, const ClientView& client) {
  // A load balancer probes by address, under whatever Host it knows the server by: the
  // probes tell nothing of anyone's and answer any Host.
  if (const auto split = net::SplitRequestTarget(
          std::string_view(request.target().data(), request.target().size()))) {
    if (auto probe = Probe(request, split->path)) return probe;
  }
  if (!OwnHost(HeaderOf(request, http::field::host)) || !OwnHost(client.host))
    return Refuse(request, http::status::forbidden);
  const std::string_view target(request.target().data(), request.target().size());
  const auto split = net::SplitRequestTarget(target);
  if (!split) return Refuse(request, http::status::bad_request);
  const std::string_view path = split->path;
  const std::string_view query = split->query;
  const bool get = request.method() == http::verb::get || request.method() == http::verb::head;
  if (path == "/echo") {
    if (request.method() != http::verb::post)
      return Refuse(request, http::status::method_not_allowed);
    return Echo(request);
  }
  if (request.method() == http::verb::options) return Preflight(request, path);
  if (path == "/upload") {
    if (request.method() != http::verb::post)
      return Refuse(request, http::status::method_not_allowed);
    return Upload(request, query, client);
  }
  if (!get) return Refuse(request, http::status::method_not_allowed);
  if (path == "/picture") return std::nullopt;
  if (path == "/ws") return Refuse(request, http::status::bad_request);
  // The view's allow-list, written from the server's own table for the page's element.
  if (path == "/quillet-view-rules.js") {
    return Public(
        Reply(request, http::status::ok, "text/javascript; charset=utf-8", view_rules::Module()));
  }
  return Static(request, path);
}

Response Server::State::Static(const Request& request, std::string_view target) {
  const auto relative = SafeRelativePath(target);
  if (!relative) return Refuse(request, http::status::not_found);
  std::error_code ec;
  const fs::path file = fs::weakly_canonical(root / *relative, ec);
  // No way out of the folder, also not through a link.
  if (ec || !access::IsInside(file, root) || !fs::is_regular_file(file, ec)) {
    return Refuse(request, http::status::not_found);
  }
  auto bytes = ReadFile(file);
  if (!bytes) return Refuse(request, http::status::not_found);
  const std::string_view type = ContentTypeOf(relative->c_str());
  if (!type.starts_with("text/html"))
    return Public(Reply(request, http::status::ok, type, std::move(*bytes)));
  // The demo pages carry the secret only to a page of this server loaded by the person
  // (never to a request another site's page makes), and no other site may frame them.
  const std::string_view site(request["Sec-Fetch-Site"].data(), request["Sec-Fetch-Site"].size());
  const bool ownSite = site.empty() || site == "same-origin" || site == "none";
  bytes = WithSecret(std::move(*bytes), ownSite ? options.secret : std::string_view());
  Response response = Reply(request, http::status::ok, type, std::move(*bytes));
  response.set("Content-Security-Policy", "frame-ancestors 'self'");
  response.set("X-Frame-Options", "SAMEORIGIN");
  return response;
}

bool Server::State::IsOwnAddress(const net::UrlParts& address) const {
  const auto lower = [](std::string text) {
    for (char& c : text)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
  };
  if ((address.scheme == "http" || address.scheme == "https") &&
      lower(address.host + ":" + std::to_string(address.port)) == hostPort) {
    return true;
  }
  if (config->publicUrl.empty()) return false;
  const auto own = net::ParseUrl(config->publicUrl);
  return own && own->scheme == address.scheme && lower(own->host) == lower(address.host) &&
         own->port == address.port;
}

std::optional<std::string> Server::State::LocalPicture(const fs::path& file) const {
  std::error_code ec;
  if (fs::file_size(file, ec) > options.limits.maxFetchBytes || ec) return std::nullopt;
  return ReadFile(file);
}

std::optional<std::string> Server::State::PictureBytes(const Session& session,
                                                       const PictureSource& source) {
  std::string address;
  for (const char16_t c : source.address) {
    if (c > 0x7F) return std::nullopt;  // addresses with other characters are not fetched
    address += static_cast<char>(c);
  }
  if (source.localFile) {
    // A file a dialog shows: only one the session's control may read.
    if (!session.MayShowFile(fs::path(address))) return std::nullopt;
    return LocalPicture(fs::path(address));
  }
  if (address.starts_with("data:")) {
    const std::size_t comma = address.find(',');
    if (comma == std::string::npos || address.substr(0, comma).find(";base64") == std::string::npos)
      return std::nullopt;
    return DecodeBase64(std::string_view(address).substr(comma + 1));
  }
  if (address.starts_with("//")) address.insert(0, "http:");
  if (const auto parts = net::ParseUrl(address)) {
    if (!IsOwnAddress(*parts)) {
      if (parts->scheme != "http" && parts->scheme != "https") return std::nullopt;
      // Under the session's policy: only hosts the operator lists, refused before any
      // connection (also where a redirect leads).
      const access::ScopedAccess scoped(session.Access());
      net::FetchResult fetched = net::Fetch(address, options.limits.fetchTimeout.count(),
                                            &cancelFetches, options.limits.maxFetchBytes);
      if (!fetched.ok) return std::nullopt;
      return std::move(fetched.body);
    }
    address = parts->path;
  } else if (address.find(':') < address.find('/')) {
    return std::nullopt;  // another scheme
  }
  // An address on this server: a file of the web folder.
  if (!address.starts_with("/")) address.insert(0, "/");
  const auto relative = SafeRelativePath(address);
  if (!relative) return std::nullopt;
  std::error_code ec;
  const fs::path file = fs::weakly_canonical(root / *relative, ec);
  if (ec || !access::IsInside(file, root)) return std::nullopt;
  return LocalPicture(file);
}

Response Server::State::Picture(const Request& request, std::string_view query) {
  const auto id = QueryField(query, "s");
  const auto number = QueryField(query, "n");
  if (!id || !number || number->empty() ||
      number->find_first_not_of("0123456789") != std::string::npos || number->size() > 9) {
    return Refuse(request, http::status::not_found);
  }
  const auto session = FindSession(*id);
  if (!session) return Refuse(request, http::status::not_found);
  const auto source = session->Pictures().At(std::stoul(*number));
  if (!source) return Refuse(request, http::status::not_found);
  auto bytes = PictureBytes(*session, *source);
  // Only pictures of a size the server decodes: anything else is refused.
  if (!bytes || PictureTypeOf(*bytes).empty() ||
      !ui::DecodePicture(*bytes, options.limits.maxPicturePixels)) {
    return Refuse(request, http::status::not_found);
  }
  const std::string_view type = PictureTypeOf(*bytes);
  return Reply(request, http::status::ok, type, std::move(*bytes));
}

Response Server::State::Upload(const Request& request, std::string_view query,
                               const ClientView& client) {
  // Only the session's own page sends files into it: a page of this server or of an origin
  // allowed to embed the editor, with its session id.
  const std::string_view origin = HeaderOf(request, http::field::origin);
  const auto seen = NormalOrigin(client.scheme + "://" + client.host);
  if (!KnownOrigin(origin) && !(seen && NormalOrigin(origin) == seen))
    return Refuse(request, http::status::forbidden);
  const auto id = QueryField(query, "s");
  const auto session = id ? FindSession(*id) : nullptr;
  if (!session || session->UploadsFolder().empty()) return Refuse(request, http::status::not_found);
  const std::string& bytes = request.body();
  if (bytes.size() > options.limits.maxUploadBytes)
    return Refuse(request, http::status::payload_too_large);
  // Pictures only, of a size the server decodes.
  if (PictureTypeOf(bytes).empty() || !ui::DecodePicture(bytes, options.limits.maxPicturePixels))
    return Refuse(request, http::status::unsupported_media_type);
  const std::u16string given = text::FromUtf8(QueryField(query, "name").value_or("picture"));
  const auto stored = StoreUpload(session->UploadsFolder(), given, bytes);
  if (!stored) return Refuse(request, http::status::internal_server_error);
  json::Value answer;
  answer.Set("name", *stored);
  return Reply(request, http::status::ok, "application/json", json::Write(answer));
}

Response Server::State::Echo(const Request& request) {
  std::string page =
      "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Posted</title></head>"
      "<body><h1>Posted</h1><dl>\n";
  for (const auto& [name, value] : ParseQuery(request.body())) {
    page += "<dt>";
    page += HtmlEscape(name);
    page += "</dt><dd><pre id=\"posted-";
    page += HtmlEscape(name);
    page += "\">";
    page += HtmlEscape(value);
    page += "</pre></dd>\n";
  }
  page += "</dl></body></html>\n";
  return Reply(request, http::status::ok, "text/html; charset=utf-8", std::move(page));
}

Server::Server(ServerOptions options) : state_(std::make_shared<State>()) {
  if (options.secret.empty()) options.secret = RandomSecret();
  state_->config = options.config ? options.config : std::make_shared<const ServerConfig>();
  state_->options = std::move(options);
}

Server::~Server() {
  Stop();
}

void Server::Start() {
  State& state = *state_;
  std::error_code fsError;
  state.root = fs::weakly_canonical(state.options.webRoot, fsError);
  if (const auto& files = state.config->tls) {
    state.tls.emplace(ssl::context::tls_server);
    state.tls->set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 |
                           ssl::context::no_sslv3 | ssl::context::no_tlsv1 |
                           ssl::context::no_tlsv1_1);
    beast::error_code tlsError;
    state.tls->use_certificate_chain_file(files->certificate.string(), tlsError);
    if (!tlsError)
      state.tls->use_private_key_file(files->key.string(), ssl::context::pem, tlsError);
    if (tlsError) {
      state.tls.reset();
      throw std::runtime_error("cannot use the TLS certificate " + files->certificate.string() +
                               " and key " + files->key.string() + ": " + tlsError.message());
    }
  }
  beast::error_code ec;
  const auto address = asio::ip::make_address(state.options.host, ec);
  if (ec) throw std::runtime_error("not an address: " + state.options.host);
  state.acceptor.emplace(state.io);
  const tcp::endpoint endpoint(address, state.options.port);
  state.acceptor->open(endpoint.protocol(), ec);
  if (!ec) state.acceptor->set_option(asio::socket_base::reuse_address(true), ec);
  if (!ec) state.acceptor->bind(endpoint, ec);
  if (!ec) state.acceptor->listen(asio::socket_base::max_listen_connections, ec);
  if (ec) {
    throw std::runtime_error("cannot listen on " + state.options.host + ":" +
                             std::to_string(state.options.port) + ": " + ec.message());
  }
  const std::string host = address.is_v6() ? "[" + state.options.host + "]" : state.options.host;
  state.port = state.acceptor->local_endpoint().port();
  state.hostPort = host + ":" + std::to_string(state.port);
  state.loopback = address.is_loopback();
  const ServerConfig& config = *state.config;
  state.ownOrigins.clear();
  for (const std::string scheme : {"http://", "https://"}) {
    if (const auto own = NormalOrigin(scheme + state.hostPort)) state.ownOrigins.push_back(*own);
  }
  if (!config.publicUrl.empty()) {
    const std::string origin = OriginOf(config.publicUrl);
    state.ownOrigins.push_back(origin);
    const std::string hostPart = origin.substr(origin.find("://") + 3);
    // The Host a browser sends names the port only when it is not the scheme's own.
    state.publicHost = hostPart;
  }
  state.fetchers.emplace(std::max<std::size_t>(1, state.options.limits.fetchWorkers));
  state.closers.emplace(kClosingThreads);
  Accept(state);
  for (int i = 0; i < std::max(1, state.options.threads); ++i)
    state.threads.emplace_back([&state] { state.io.run(); });
}

void Server::Stop() {
  State& state = *state_;
  if (state.threads.empty()) return;
  std::map<std::string, std::shared_ptr<Session>> sessions;
  {
    const std::lock_guard lock(state.mutex);
    state.stopping = true;
    sessions.swap(state.sessions);
  }
  for (auto& [id, session] : sessions)
    session->Close();
  // Sessions closing on their own finish; fetches still running end within a second.
  state.closers->join();
  state.cancelFetches = true;
  state.fetchers->join();
  state.io.stop();
  for (std::thread& thread : state.threads)
    thread.join();
  state.threads.clear();
  beast::error_code ignored;
  if (state.acceptor) state.acceptor->close(ignored);
}

void Server::Drain(const std::function<bool()>& interrupted) {
  State& state = *state_;
  if (state.threads.empty()) return;
  std::vector<std::shared_ptr<Session>> open;
  {
    const std::lock_guard lock(state.mutex);
    state.draining = true;
    for (const auto& [id, session] : state.sessions)
      open.push_back(session);
  }
  for (const auto& session : open)
    session->Drain();
  // Only the server's own list keeps them now: a page's close ends its session.
  open.clear();
  const auto deadline = std::chrono::steady_clock::now() + state.options.limits.drainTime;
  while (SessionCount() > 0 && std::chrono::steady_clock::now() < deadline &&
         !(interrupted && interrupted())) {
    std::this_thread::sleep_for(kDrainTick);
  }
  Stop();
}

unsigned short Server::Port() const {
  return state_->port;
}

std::string Server::Url() const {
  return std::string(state_->tls ? "https://" : "http://") + state_->hostPort + "/";
}

const std::string& Server::Secret() const {
  return state_->options.secret;
}

std::size_t Server::SessionCount() const {
  const std::lock_guard lock(state_->mutex);
  return state_->sessions.size();
}

}  // namespace quillet::web
