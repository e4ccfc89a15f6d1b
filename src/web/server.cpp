#include "web/server.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/strand.hpp>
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

#include "platform/net/fetch.h"
#include "platform/ui/picture.h"
#include "web/http_text.h"
#include "web/session.h"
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
  response.body() = std::move(body);
  response.prepare_payload();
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

class WsConnection;

struct Server::State {
  ServerOptions options;
  fs::path root;  // the web folder, canonical
  std::string hostPort;
  unsigned short port = 0;
  mutable std::mutex mutex;
  std::map<std::string, std::shared_ptr<Session>> sessions;  // guarded by mutex
  bool stopping = false;                                     // guarded by mutex
  std::vector<std::thread> threads;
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

  Response Handle(const Request& request);
  Response Static(const Request& request, std::string_view target);
  Response Picture(const Request& request, std::string_view query);
  Response Echo(const Request& request);
  std::optional<std::string> PictureBytes(const PictureSource& source);
};

namespace {

// The session's messages go out through the connection's strand, one write at a time.
class WsConnection : public std::enable_shared_from_this<WsConnection> {
 public:
  WsConnection(tcp::socket socket, Server::State& state)
      : ws_(std::move(socket)), strand_(ws_.get_executor()), state_(state) {}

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
    {
      const std::lock_guard lock(state_.mutex);
      if (state_.stopping) return;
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

  // The connection is gone: the session's control ends on its thread.
  void Finish() {
    if (closed_) return;
    closed_ = true;
    outbox_.clear();
    if (!session_) return;
    {
      const std::lock_guard lock(state_.mutex);
      state_.sessions.erase(session_->Id());
    }
    session_->Close();
  }

  websocket::stream<beast::tcp_stream> ws_;
  const asio::any_io_executor strand_;  // the connection's strand, for other threads' posts
  Server::State& state_;
  beast::flat_buffer buffer_;
  std::deque<std::string> outbox_;
  std::shared_ptr<Session> session_;
  bool closed_ = false;
};

class HttpConnection : public std::enable_shared_from_this<HttpConnection> {
 public:
  HttpConnection(tcp::socket socket, Server::State& state)
      : stream_(std::move(socket)), state_(state) {}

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
    Write(state_.Handle(request));
  }

  void Upgrade(Request request) {
    const std::string_view target(request.target().data(), request.target().size());
    const std::size_t question = target.find('?');
    const std::string_view path = target.substr(0, question);
    const std::string_view query =
        question == std::string_view::npos ? std::string_view() : target.substr(question + 1);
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
    std::make_shared<WsConnection>(stream_.release_socket(), state_)->Accept(std::move(request));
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
};

void Accept(Server::State& state) {
  state.acceptor->async_accept(
      asio::make_strand(state.io), [&state](beast::error_code ec, tcp::socket socket) {
        if (ec == asio::error::operation_aborted) return;
        if (!ec) {
          std::make_shared<HttpConnection>(std::move(socket), state)->Read();
        }
        if (state.acceptor && state.acceptor->is_open()) Accept(state);
      });
}

}  // namespace

Response Server::State::Handle(const Request& request) {
  const std::string_view host(request[http::field::host].data(), request[http::field::host].size());
  if (!OwnHost(host)) return Refuse(request, http::status::forbidden);
  const std::string_view target(request.target().data(), request.target().size());
  const std::size_t question = target.find('?');
  const std::string_view path = target.substr(0, question);
  const std::string_view query =
      question == std::string_view::npos ? std::string_view() : target.substr(question + 1);
  const bool get = request.method() == http::verb::get || request.method() == http::verb::head;
  if (path == "/echo") {
    if (request.method() != http::verb::post)
      return Refuse(request, http::status::method_not_allowed);
    return Echo(request);
  }
  if (!get) return Refuse(request, http::status::method_not_allowed);
  if (path == "/picture") return Picture(request, query);
  if (path == "/ws") return Refuse(request, http::status::bad_request);
  // The view's allow-list, written from the server's own table for the page's element.
  if (path == "/quillet-view-rules.js") {
    return Reply(request, http::status::ok, "text/javascript; charset=utf-8", view_rules::Module());
  }
  return Static(request, target);
}

Response Server::State::Static(const Request& request, std::string_view target) {
  const auto relative = SafeRelativePath(target);
  if (!relative) return Refuse(request, http::status::not_found);
  std::error_code ec;
  const fs::path file = fs::weakly_canonical(root / *relative, ec);
  // No way out of the folder, also not through a link.
  const auto [rootEnd, fileAt] = std::mismatch(root.begin(), root.end(), file.begin(), file.end());
  if (ec || rootEnd != root.end() || !fs::is_regular_file(file, ec)) {
    return Refuse(request, http::status::not_found);
  }
  auto bytes = ReadFile(file);
  if (!bytes) return Refuse(request, http::status::not_found);
  const std::string_view type = ContentTypeOf(relative->c_str());
  if (type.starts_with("text/html")) bytes = WithSecret(std::move(*bytes), options.secret);
  return Reply(request, http::status::ok, type, std::move(*bytes));
}

std::optional<std::string> Server::State::PictureBytes(const PictureSource& source) {
  std::string address;
  for (const char16_t c : source.address) {
    if (c > 0x7F) return std::nullopt;  // addresses with other characters are not fetched
    address += static_cast<char>(c);
  }
  if (source.localFile) return ReadFile(fs::path(address));
  if (address.starts_with("data:")) {
    const std::size_t comma = address.find(',');
    if (comma == std::string::npos || address.substr(0, comma).find(";base64") == std::string::npos)
      return std::nullopt;
    return DecodeBase64(std::string_view(address).substr(comma + 1));
  }
  const std::string own = "http://" + hostPort;
  if (address.starts_with(own + "/")) address.erase(0, own.size());
  if (address.starts_with("//")) address.insert(0, "http:");
  if (address.starts_with("http://") || address.starts_with("https://")) {
    net::FetchResult fetched = net::Fetch(address, 15);
    if (!fetched.ok) return std::nullopt;
    return std::move(fetched.body);
  }
  const std::size_t colon = address.find(':');
  if (colon != std::string::npos && colon < address.find('/')) return std::nullopt;  // file: ...
  // An address on this server: a file of the web folder.
  if (!address.starts_with("/")) address.insert(0, "/");
  const auto relative = SafeRelativePath(address);
  if (!relative) return std::nullopt;
  std::error_code ec;
  const fs::path file = fs::weakly_canonical(root / *relative, ec);
  const auto [rootEnd, fileAt] = std::mismatch(root.begin(), root.end(), file.begin(), file.end());
  if (ec || rootEnd != root.end()) return std::nullopt;
  return ReadFile(file);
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
  auto bytes = PictureBytes(*source);
  // Only pictures: bytes that do not decode as one are refused.
  if (!bytes || PictureTypeOf(*bytes).empty() || !ui::DecodePicture(*bytes)) {
    return Refuse(request, http::status::not_found);
  }
  const std::string_view type = PictureTypeOf(*bytes);
  return Reply(request, http::status::ok, type, std::move(*bytes));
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
