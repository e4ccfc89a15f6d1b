#include "web/server.h"

#include <algorithm>
#include <atomic>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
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

class WsConnection;

// Threads that end sessions whose connection is gone.
constexpr std::size_t kClosingThreads = 2;

struct Server::State {
  ServerOptions options;
  std::shared_ptr<const ServerConfig> config;  // never null
  fs::path root;                               // the web folder, canonical
  std::string hostPort;
  unsigned short port = 0;
  mutable std::mutex mutex;
  std::map<std::string, std::shared_ptr<Session>> sessions;  // guarded by mutex
  std::map<std::string, std::size_t> connections;  // open connections by client address; mutex
  bool stopping = false;                           // guarded by mutex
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

  // The answer to a request that needs no waiting; nullopt for one that goes to the
  // worker pool (a picture).
  std::optional<Response> Handle(const Request& request);
  Response Static(const Request& request, std::string_view target);
  Response Picture(const Request& request, std::string_view query);
  Response Upload(const Request& request, std::string_view query);
  Response Echo(const Request& request);
  std::optional<std::string> PictureBytes(const Session& session, const PictureSource& source);
  std::optional<std::string> LocalPicture(const fs::path& file) const;
  // Whether an address names this server (its pictures are files of the web folder).
  bool IsOwnAddress(const net::UrlParts& address) const;
};

namespace {

// One counted connection of a client address, for as long as it is open (handed from the
// HTTP connection to the WebSocket it becomes).
class ConnectionTicket {
 public:
  ConnectionTicket(Server::State& state, std::string address)
      : state_(state), address_(std::move(address)) {}
  ~ConnectionTicket() { state_.CloseConnection(address_); }
  ConnectionTicket(const ConnectionTicket&) = delete;
  ConnectionTicket& operator=(const ConnectionTicket&) = delete;

 private:
  Server::State& state_;
  std::string address_;
};

// The session's messages go out through the connection's strand, one write at a time.
class WsConnection : public std::enable_shared_from_this<WsConnection> {
 public:
  WsConnection(tcp::socket socket, Server::State& state, std::shared_ptr<ConnectionTicket> ticket)
      : ws_(std::move(socket)),
        strand_(ws_.get_executor()),
        state_(state),
        ticket_(std::move(ticket)) {}

  void Accept(Request request) {
    // Messages are counted here, so that one too big is closed with a reason.
    ws_.read_message_max(0);
    ws_.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
    ws_.set_option(websocket::stream_base::decorator(
        [](websocket::response_type& response) { response.set(http::field::server, "Quillet"); }));
    ws_.async_accept(request, [self = shared_from_this()](beast::error_code ec) {
      if (ec) return;
      self->Open();
    });
  }

  void Send(std::string message) {
    asio::post(strand_, [self = shared_from_this(), message = std::move(message)]() mutable {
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

   private:
    std::weak_ptr<WsConnection> connection_;
  };

  void Open() {
    SessionSetup setup;
    setup.factory = state_.options.factory;
    setup.pageUrl = std::u16string(u"http://");
    for (const char c : state_.hostPort)
      setup.pageUrl += static_cast<char16_t>(c);
    setup.pageUrl += u'/';
    setup.id = RandomSecret();
    setup.config = state_.config;
    try {
      folder_ = MakeSessionFolder(state_.config->uploadsFolder, setup.id);
    } catch (const fs::filesystem_error&) {
      return Refuse("the server cannot keep a session now");
    }
    setup.folder = folder_;
    setup.access = state_.SessionAccess(folder_);
    {
      const std::lock_guard lock(state_.mutex);
      if (state_.stopping || state_.sessions.size() >= state_.options.limits.maxSessions) {
        RemoveSessionFolder(folder_);
        return Refuse("the server holds as many editors as it may; try again later");
      }
      session_ =
          std::make_shared<Session>(std::move(setup), std::make_shared<Outlet>(weak_from_this()));
      state_.sessions.emplace(session_->Id(), session_);
    }
    ws_.text(true);
    Read();
  }

  void Read() {
    ws_.async_read_some(
        buffer_, kReadChunk,
        [self = shared_from_this()](beast::error_code ec, std::size_t) { self->OnRead(ec); });
  }

  void OnRead(beast::error_code ec) {
    if (ec) return Finish();
    if (buffer_.size() > state_.options.limits.maxMessage) {
      buffer_.consume(buffer_.size());
      ws_.async_close(websocket::close_reason(websocket::close_code::too_big, "message too big"),
                      [self = shared_from_this()](beast::error_code) { self->Finish(); });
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
                    [self = shared_from_this()](beast::error_code ec, std::size_t) {
                      self->outbox_.pop_front();
                      if (ec) {
                        self->closed_ = true;
                        self->outbox_.clear();
                        return;
                      }
                      if (!self->outbox_.empty()) self->Write();
                    });
  }

  // The server takes no new session: the page hears why, and the connection closes.
  void Refuse(std::string_view why) {
    json::Value error;
    error.Set("type", "error");
    error.Set("message", why);
    ws_.text(true);
    auto message = std::make_shared<std::string>(json::Write(error));
    ws_.async_write(asio::buffer(*message), [self = shared_from_this(), message](beast::error_code,
                                                                                 std::size_t) {
      self->ws_.async_close(websocket::close_code::try_again_later, [self](beast::error_code) {});
    });
  }

  // The connection is gone: the session's control ends on its thread, off this one.
  void Finish() {
    if (closed_) return;
    closed_ = true;
    outbox_.clear();
    if (!session_) return;
    {
      const std::lock_guard lock(state_.mutex);
      // A stopping server closes its sessions itself.
      if (state_.sessions.erase(session_->Id()) == 0) return;
    }
    state_.CloseSession(std::move(session_));
  }

  websocket::stream<beast::tcp_stream> ws_;
  const asio::any_io_executor strand_;  // the connection's strand, for other threads' posts
  Server::State& state_;
  beast::flat_buffer buffer_;
  std::deque<std::string> outbox_;
  std::shared_ptr<Session> session_;
  fs::path folder_;
  std::shared_ptr<ConnectionTicket> ticket_;
  bool closed_ = false;
};

class HttpConnection : public std::enable_shared_from_this<HttpConnection> {
 public:
  HttpConnection(tcp::socket socket, Server::State& state, std::shared_ptr<ConnectionTicket> ticket)
      : stream_(std::move(socket)), state_(state), ticket_(std::move(ticket)) {}

  void Read() {
    parser_.emplace();
    parser_->body_limit(state_.options.limits.maxBody);
    parser_->header_limit(64 * 1024);
    stream_.expires_after(std::chrono::seconds(60));
    http::async_read(
        stream_, buffer_, *parser_,
        [self = shared_from_this()](beast::error_code ec, std::size_t) { self->OnRead(ec); });
  }

 private:
  void OnRead(beast::error_code ec) {
    if (ec == http::error::body_limit) {
      Request request;
      request.version(11);
      request.keep_alive(false);
      return Write(Refuse(request, http::status::payload_too_large));
    }
    if (ec) return Close();
    Request request = parser_->release();
    if (websocket::is_upgrade(request)) return Upgrade(std::move(request));
    if (auto response = state_.Handle(request)) return Write(std::move(*response));
    // A picture: fetched on the worker pool, answered back on this connection's strand.
    auto shared = std::make_shared<Request>(std::move(request));
    asio::post(*state_.fetchers, [self = shared_from_this(), shared] {
      auto response = std::make_shared<Response>(self->state_.Picture(*shared, QueryOf(*shared)));
      asio::post(self->stream_.get_executor(),
                 [self, response] { self->Write(std::move(*response)); });
    });
  }

  void Upgrade(Request request) {
    const std::string_view target(request.target().data(), request.target().size());
    const auto split = net::SplitRequestTarget(target);
    const std::string_view path = split ? std::string_view(split->path) : std::string_view();
    const std::string_view query = split ? std::string_view(split->query) : std::string_view();
    const std::string_view host(request[http::field::host].data(),
                                request[http::field::host].size());
    const std::string_view origin(request[http::field::origin].data(),
                                  request[http::field::origin].size());
    std::string ownOrigin = "http://";
    ownOrigin += host;
    const auto secret = QueryField(query, "secret");
    if (path != "/ws") {
      request.keep_alive(false);
      return Write(Refuse(request, http::status::not_found));
    }
    if (!state_.OwnHost(host) || origin != ownOrigin || !secret ||
        *secret != state_.options.secret) {
      request.keep_alive(false);
      return Write(Refuse(request, http::status::forbidden));
    }
    stream_.expires_never();
    std::make_shared<WsConnection>(stream_.release_socket(), state_, std::move(ticket_))
        ->Accept(std::move(request));
  }

  void Write(Response response) {
    response_ = std::make_shared<Response>(std::move(response));
    http::async_write(stream_, *response_,
                      [self = shared_from_this()](beast::error_code ec, std::size_t) {
                        if (ec || !self->response_->keep_alive()) return self->Close();
                        self->Read();
                      });
  }

  void Close() {
    beast::error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
  }

  beast::tcp_stream stream_;
  Server::State& state_;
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
          // One address holds only so many connections; more are closed at once.
          if (!peerError && state.OpenConnection(address)) {
            auto ticket = std::make_shared<ConnectionTicket>(state, address);
            std::make_shared<HttpConnection>(std::move(socket), state, std::move(ticket))->Read();
          } else {
            socket.close(peerError);
          }
        }
        if (state.acceptor && state.acceptor->is_open()) Accept(state);
      });
}

}  // namespace

std::optional<Response> Server::State::Handle(const Request& request) {
  const std::string_view host(request[http::field::host].data(), request[http::field::host].size());
  if (!OwnHost(host)) return Refuse(request, http::status::forbidden);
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
  if (path == "/upload") {
    if (request.method() != http::verb::post)
      return Refuse(request, http::status::method_not_allowed);
    return Upload(request, query);
  }
  if (!get) return Refuse(request, http::status::method_not_allowed);
  if (path == "/picture") return std::nullopt;
  if (path == "/ws") return Refuse(request, http::status::bad_request);
  // The view's allow-list, written from the server's own table for the page's element.
  if (path == "/quillet-view-rules.js") {
    return Reply(request, http::status::ok, "text/javascript; charset=utf-8", view_rules::Module());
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
    return Reply(request, http::status::ok, type, std::move(*bytes));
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
  std::string authority = address.host + ":" + std::to_string(address.port);
  for (char& c : authority)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return address.scheme == "http" && authority == hostPort;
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

Response Server::State::Upload(const Request& request, std::string_view query) {
  // Only the session's own page sends files into it: its origin and its session id.
  const std::string_view origin(request[http::field::origin].data(),
                                request[http::field::origin].size());
  if (origin != "http://" + hostPort) return Refuse(request, http::status::forbidden);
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

unsigned short Server::Port() const {
  return state_->port;
}

std::string Server::Url() const {
  return "http://" + state_->hostPort + "/";
}

const std::string& Server::Secret() const {
  return state_->options.secret;
}

std::size_t Server::SessionCount() const {
  const std::lock_guard lock(state_->mutex);
  return state_->sessions.size();
}

}  // namespace quillet::web
