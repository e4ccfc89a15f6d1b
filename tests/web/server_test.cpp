// The server over real loopback sockets, with a Beast client standing in for the browser:
// the secret and the origin guard the WebSocket, files stay inside the web folder, sizes
// are bounded, and every connection's control thread ends when it closes.
#include "web/server.h"
#include <algorithm>

#include <gtest/gtest.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <iostream>
#include <thread>

#include "../platform/registry/temp_dir.h"
#include "platform/text/text.h"
#include "support/loopback_listener.h"
#include "web/session.h"
#include "web/uploads.h"
#include "web_fixture.h"

namespace quillet::web {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

// Every test builds its files in a temporary folder. The server's root is web/, which holds its
// own index.html with a {{secret}} placeholder, the element script and a sample GIF. The folder
// above it holds a second index.html and secret.txt, which must never be served. All client I/O is
// synchronous on io_.
class ServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::RegisterModule();
    // This index.html sits outside the web root and has a different body. The root-page check can
    // therefore tell which file was served.
    std::ofstream(dir_ / "index.html") << "<meta name=\"quillet-secret\" content=\"{{secret}}\">";
    std::filesystem::create_directory(dir_ / "web");
    std::ofstream(dir_ / "web" / "index.html") << "<p>{{secret}}</p>";
    std::ofstream(dir_ / "web" / "quillet-editor.js") << "// the element";
    std::ofstream(dir_ / "secret.txt") << "outside";
    // link.txt lies inside the root but points at secret.txt outside it; the server must answer it
    // with 404.
    std::filesystem::create_symlink(dir_ / "secret.txt", dir_ / "web" / "link.txt");
    std::filesystem::copy_file(
        std::filesystem::path(QUILLET_SOURCE_DIR) / "tests" / "drive" / "upload" / "sample.gif",
        dir_ / "web" / "sample.gif");
  }

  // The defaults are 16 MiB per WebSocket message (16u << 20 = 16,777,216 bytes) and 8 MiB per
  // HTTP body. hostPort_ is taken only after Start, from the port the server reports.
  void StartServer(std::size_t maxMessage = 16u << 20, std::size_t maxBody = 8u << 20) {
    ServerOptions options;
    options.webRoot = dir_ / "web";
    options.factory = testing::MakeControl;
    options.limits.maxMessage = maxMessage;
    options.limits.maxBody = maxBody;
    server_ = std::make_unique<Server>(std::move(options));
    server_->Start();
    hostPort_ = "127.0.0.1:" + std::to_string(server_->Port());
  }

  // A server under the operator's configuration (its limits included).
  void StartServer(ServerConfig config) {
    ServerOptions options;
    options.webRoot = dir_ / "web";
    options.factory = testing::MakeControl;
    // The limits are copied before config is moved into the shared pointer, because a moved-from
    // config can no longer be relied on.
    options.limits = config.limits;
    options.config = std::make_shared<const ServerConfig>(std::move(config));
    server_ = std::make_unique<Server>(std::move(options));
    server_->Start();
    hostPort_ = "127.0.0.1:" + std::to_string(server_->Port());
  }

  // Sends one request on a new connection and reads the answer.
  http::response<http::string_body> Exchange(const http::request<http::string_body>& request) {
    // Each call opens a new connection. A read error is ignored, so a closed or empty answer comes
    // back as a default-constructed response whose status the caller checks.
    tcp::socket socket(io_);
    socket.connect({asio::ip::make_address("127.0.0.1"), server_->Port()});
    http::write(socket, request);
    beast::flat_buffer buffer;
    http::response<http::string_body> response;
    beast::error_code ec;
    http::read(socket, buffer, response, ec);
    return response;
  }

  http::response<http::string_body> Request(http::verb verb, const std::string& target,
                                            const std::string& body = {},
                                            const std::string& host = {}) {
    // The version 11 is HTTP/1.1. Host defaults to hostPort_, so passing host tests a foreign Host
    // header. A POST body is form-encoded, and prepare_payload sets its Content-Length.
    http::request<http::string_body> request{verb, target, 11};
    request.set(http::field::host, host.empty() ? hostPort_ : host);
    if (verb == http::verb::post) {
      request.set(http::field::content_type, "application/x-www-form-urlencoded");
      request.body() = body;
      request.prepare_payload();
    }
    return Exchange(request);
  }

  struct Socket {
    explicit Socket(asio::io_context& io) : ws(io) {}
    websocket::stream<tcp::socket> ws;
    // Connect reports a failed handshake through open rather than by throwing, so a refused
    // upgrade can be asserted on.
    bool open = false;
  };

  std::unique_ptr<Socket> Connect(const std::string& secret, const std::string& origin) {
    auto socket = std::make_unique<Socket>(io_);
    socket->ws.next_layer().connect({asio::ip::make_address("127.0.0.1"), server_->Port()});
    socket->ws.set_option(websocket::stream_base::decorator(
        [origin](websocket::request_type& request) { request.set(http::field::origin, origin); }));
    beast::error_code ec;
    // The secret goes in the query string. Callers may append more parameters to it, as the resume
    // test does with "&resume=" and "&key=".
    socket->ws.handshake(hostPort_, "/ws?secret=" + secret, ec);
    socket->open = !ec;
    return socket;
  }

  std::string Origin() const { return "http://" + hostPort_; }

  // The answer to a WebSocket upgrade request, read as plain HTTP.
  http::status UpgradeStatus(const std::string& secret, const std::string& origin) {
    // The upgrade request is built by hand and only its status line and headers are read.
    // skip(true) tells the parser that no body follows, so reading a 101 answer does not wait for
    // one.
    tcp::socket socket(io_);
    socket.connect({asio::ip::make_address("127.0.0.1"), server_->Port()});
    http::request<http::string_body> request{http::verb::get, "/ws?secret=" + secret, 11};
    request.set(http::field::host, hostPort_);
    request.set(http::field::connection, "Upgrade");
    request.set(http::field::upgrade, "websocket");
    request.set(http::field::sec_websocket_version, "13");
    request.set(http::field::sec_websocket_key, "dGhlIHNhbXBsZSBub25jZQ==");
    request.set(http::field::origin, origin);
    http::write(socket, request);
    beast::flat_buffer buffer;
    http::response_parser<http::empty_body> response;
    response.skip(true);
    beast::error_code ec;
    http::read_header(socket, buffer, response, ec);
    return response.get().result();
  }

  static json::Value ReadMessage(Socket& socket, std::string_view type) {
    // Frames are read until one parses as JSON of the wanted type, and all others are dropped. Any
    // read error, including the server's close, returns a null value, which is how callers notice
    // a closed connection.
    for (;;) {
      beast::flat_buffer buffer;
      beast::error_code ec;
      socket.ws.read(buffer, ec);
      if (ec) return json::Value();
      const auto message = json::Parse(beast::buffers_to_string(buffer.data()));
      if (message && (*message)["type"] == json::Value(type)) return *message;
    }
  }

  // The answer to the get-value numbered req; values the session pushes unasked (after a
  // change) are passed by.
  static json::Value ValueAnswer(Socket& socket, int req) {
    // A null message, from a closed socket, also ends the loop, so a lost answer does not hang the
    // test.
    for (;;) {
      json::Value message = ReadMessage(socket, "value");
      if (message.IsNull() || message["req"] == json::Value(req)) return message;
    }
  }

  static void Write(Socket& socket, const json::Value& message) {
    // Marks the frames as text frames, since the messages are JSON text.
    socket.ws.text(true);
    socket.ws.write(asio::buffer(json::Write(message)));
  }

  // An editor whose page said hello with value: its socket and its session's id.
  std::pair<std::unique_ptr<Socket>, std::string> OpenEditor(const std::string& value) {
    // EXPECT is used instead of ASSERT because ASSERT_* cannot be used in a function that returns
    // a value. On failure, the id returned is empty.
    auto socket = Connect(server_->Secret(), Origin());
    EXPECT_TRUE(socket->open);
    if (!socket->open) return {std::move(socket), std::string()};
    Write(*socket,
          testing::Message({{"type", "hello"}, {"params", json::Object()}, {"value", value}}));
    const json::Value ready = ReadMessage(*socket, "ready");
    // The session id comes from the "ready" answer, or is empty if that answer has none.
    return {std::move(socket), text::ToUtf8(ready["session"].Text().value_or(u""))};
  }

  // The /picture addresses of the pictures in the view the first states show.
  static std::vector<std::string> PictureAddresses(Socket& socket, std::size_t count) {
    // Scans the serialized JSON of each "state" for the text ["src"," and takes everything up to
    // the next quote. It stops once count addresses are collected or the socket closes, so it can
    // return fewer than count, or more when one state holds several.
    std::vector<std::string> addresses;
    while (addresses.size() < count) {
      const json::Value state = ReadMessage(socket, "state");
      if (state.IsNull()) break;
      const std::string text = json::Write(state);
      const std::string_view source = R"(["src",")";
      for (std::size_t at = 0; (at = text.find(source, at)) != std::string::npos;) {
        const std::size_t start = at + source.size();
        const std::size_t end = text.find('"', start);
        addresses.push_back(text.substr(start, end - start));
        // Scanning resumes at the closing quote, so each src is collected once.
        at = end;
      }
    }
    return addresses;
  }

  // POST /upload of bytes into session under name, from origin.
  http::response<http::string_body> Upload(const std::string& session, const std::string& name,
                                           const std::string& bytes, const std::string& origin) {
    // The session and name go into the query unescaped. Tests can therefore pass percent-encoded
    // names exactly as written.
    http::request<http::string_body> request{http::verb::post,
                                             "/upload?s=" + session + "&name=" + name, 11};
    request.set(http::field::host, hostPort_);
    request.set(http::field::origin, origin);
    request.set(http::field::content_type, "application/octet-stream");
    request.body() = bytes;
    request.prepare_payload();
    return Exchange(request);
  }

  std::string SampleGif() const {
    std::ifstream in(dir_ / "web" / "sample.gif", std::ios::binary);
    // Reads the whole GIF in binary mode, so no bytes are altered.
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // Members are destroyed in reverse order: server_ goes first, then io_, then dir_. The server
  // therefore stops before its folder is removed.
  quillet::testing::TempDir dir_;
  asio::io_context io_;
  std::unique_ptr<Server> server_;
  std::string hostPort_;
};

TEST_F(ServerTest, PagesCarryTheSecretAndFilesStayInsideTheWebFolder) {
  // With default limits, the body of "/" is web/index.html with the secret filled in, and the
  // secret is 32 characters long.
  StartServer();
  const auto page = Request(http::verb::get, "/");
  EXPECT_EQ(page.result(), http::status::ok);
  EXPECT_EQ(page.body(), "<p>" + server_->Secret() + "</p>");
  EXPECT_EQ(server_->Secret().size(), 32u);
  EXPECT_EQ(Request(http::verb::get, "/quillet-editor.js").body(), "// the element");
  // These targets try to leave the root by "..", by an encoded "..", by the symlink or by an
  // encoded slash, or name a file that does not exist. Each one must get 404.
  for (const char* target :
       {"/../index.html", "/%2e%2e/secret.txt", "/link.txt", "/missing.js", "/..%2fsecret.txt"}) {
    EXPECT_EQ(Request(http::verb::get, target).result(), http::status::not_found) << target;
  }
  // A page of another name pointed at this address (DNS rebinding) gets nothing.
  EXPECT_EQ(Request(http::verb::get, "/", {}, "evil.example:80").result(), http::status::forbidden);
  // A /picture address for a session that does not exist is 404.
  EXPECT_EQ(Request(http::verb::get, "/picture?s=nobody&n=0").result(), http::status::not_found);
}

// A HEAD answer has the headers of the GET answer and no body: on a kept-alive connection
// the next answer must start right after it.
TEST_F(ServerTest, HeadAnswersCarryNoBodyOnAKeptAliveConnection) {
  // Both requests of a case are written before either answer is read. If the HEAD answer carried
  // body bytes, the GET answer would be parsed from the wrong place.
  StartServer();
  struct Case {
    const char* target;
    http::status status;
    std::string body;  // what the GET that follows on the same connection reads
  };
  // The GIF case leaves body empty because binary bytes are not compared. Its query string shows
  // that a query does not change which file is served. The 404 body is "Not Found\n".
  const Case kCases[] = {
      {"/quillet-editor.js", http::status::ok, "// the element"},
      {"/", http::status::ok, "<p>" + server_->Secret() + "</p>"},
      {"/sample.gif?v=2", http::status::ok, {}},
      {"/missing.js", http::status::not_found, "Not Found\n"},
  };
  // One connection and one buffer serve every case, so any bytes left over from one answer would
  // break the next read.
  tcp::socket socket(io_);
  socket.connect({asio::ip::make_address("127.0.0.1"), server_->Port()});
  beast::flat_buffer buffer;
  for (const Case& c : kCases) {
    for (const http::verb verb : {http::verb::head, http::verb::get}) {
      http::request<http::empty_body> request{verb, c.target, 11};
      request.set(http::field::host, hostPort_);
      request.keep_alive(true);
      http::write(socket, request);
    }
    http::response_parser<http::string_body> head;
    head.skip(true);  // a HEAD answer's Content-Length announces a body that never comes
    beast::error_code ec;
    http::read(socket, buffer, head, ec);
    ASSERT_FALSE(ec) << c.target << ": " << ec.message();
    http::response_parser<http::string_body> get;
    // Caps the GET body at 1 MiB (1u << 20 = 1,048,576 bytes), which is more than any file here.
    get.body_limit(1u << 20);
    http::read(socket, buffer, get, ec);
    ASSERT_FALSE(ec) << c.target << ": the GET after a HEAD reads " << ec.message();
    EXPECT_EQ(head.get().result(), c.status) << c.target;
    EXPECT_EQ(get.get().result(), c.status) << c.target;
    EXPECT_TRUE(head.get().body().empty()) << c.target;
    // The HEAD answer's Content-Length must equal the size of the body the GET then delivers.
    EXPECT_EQ(head.get()[http::field::content_length], std::to_string(get.get().body().size()))
        << c.target;
    EXPECT_EQ(head.get()[http::field::content_type], get.get()[http::field::content_type])
        << c.target;
    if (!c.body.empty()) {
      EXPECT_EQ(get.get().body(), c.body) << c.target;
    }
  }
  // An empty buffer shows that no stray bytes followed the last GET.
  EXPECT_EQ(buffer.size(), 0u) << "nothing follows the last answer";
}

// Request targets are split by the URL parser: the absolute form reaches the same file, and
// targets that are no address are bad requests.
TEST_F(ServerTest, RequestTargetsAreSplitAsAddresses) {
  // The absolute form naming this server serves the same file. "*" and a target without a leading
  // slash are 400. Swapped query parameters on /picture still reach the picture handler, which
  // answers 404 for an unknown session.
  StartServer();
  struct Case {
    std::string target;
    http::status status;
  };
  const Case kCases[] = {
      {"/quillet-editor.js?cache=1", http::status::ok},
      {"http://" + hostPort_ + "/quillet-editor.js", http::status::ok},
      {"/picture?n=0&s=nobody", http::status::not_found},
      {"*", http::status::bad_request},
      {"quillet-editor.js", http::status::bad_request},
  };
  for (const Case& c : kCases)
    EXPECT_EQ(Request(http::verb::get, c.target).result(), c.status) << c.target;
}

TEST_F(ServerTest, TheEchoPageShowsThePostedFieldsAndBodiesAreBounded) {
  // The body limit is 1024 bytes here: the echo form fits, and a 4096-byte body gets 413.
  StartServer(16u << 20, 1024);
  const auto echo = Request(http::verb::post, "/echo", "content=%3Cp%3EHi%3C%2Fp%3E&x=1");
  EXPECT_EQ(echo.result(), http::status::ok);
  // The posted field is percent-decoded ("%3Cp%3E" becomes "<p>") and then HTML-escaped in the
  // page.
  EXPECT_NE(echo.body().find("<pre id=\"posted-content\">&lt;p&gt;Hi&lt;/p&gt;</pre>"),
            std::string::npos)
      << echo.body();
  EXPECT_EQ(Request(http::verb::post, "/echo", std::string(4096, 'x')).result(),
            http::status::payload_too_large);
}

TEST_F(ServerTest, TheWebSocketNeedsTheSecretAndTheServersOwnOrigin) {
  StartServer();
  // A refused page still gets its WebSocket: the first message says why, then it closes.
  const struct {
    std::string secret;
    std::string origin;
    std::string_view why;
  } refused[] = {
      {"0123", Origin(), "secret"},
      {"", Origin(), "secret"},
      {server_->Secret(), "http://evil.example", "may not embed"},
      {server_->Secret(), "null", "may not embed"},
  };
  for (const auto& page : refused) {
    SCOPED_TRACE(page.origin + " " + page.secret);
    // The upgrade itself succeeds (101) even for a refused page, so the reason reaches the page as
    // a message instead of an HTTP status.
    EXPECT_EQ(UpgradeStatus(page.secret, page.origin), http::status::switching_protocols);
    const auto socket = Connect(page.secret, page.origin);
    ASSERT_TRUE(socket->open);
    const json::Value error = ReadMessage(*socket, "error");
    EXPECT_NE(error["message"].String()->find(page.why), std::string::npos);
    EXPECT_EQ(error["fatal"], json::Value(true));
    beast::flat_buffer buffer;
    beast::error_code ec;
    // After the fatal error, the next read must end in a clean close rather than another message.
    socket->ws.read(buffer, ec);
    EXPECT_EQ(ec, websocket::error::closed);
  }
  // Refused pages leave no session behind.
  EXPECT_EQ(server_->SessionCount(), 0u);
  const auto socket = Connect(server_->Secret(), Origin());
  ASSERT_TRUE(socket->open);
  // A hello with neither params nor value is enough to receive "ready".
  Write(*socket, json::Value(json::Object{{"type", "hello"}}));
  EXPECT_EQ(ReadMessage(*socket, "ready")["type"], json::Value("ready"));
}

TEST_F(ServerTest, ATooBigMessageClosesTheConnectionWithAReason) {
  // maxMessage is 4096 bytes: the hello fits, but the 8192-character html does not. The server
  // closes with code too_big and the reason "message too big".
  StartServer(4096);
  const auto socket = Connect(server_->Secret(), Origin());
  ASSERT_TRUE(socket->open);
  Write(*socket, testing::Message({{"type", "hello"}, {"params", json::Object()}, {"value", ""}}));
  EXPECT_FALSE(ReadMessage(*socket, "ready").IsNull());
  Write(*socket, testing::Message({{"type", "set-value"}, {"html", std::string(8192, 'x')}}));
  beast::flat_buffer buffer;
  beast::error_code ec;
  // Reads until the close arrives, discarding any messages sent before it.
  while (!ec)
    socket->ws.read(buffer, ec);
  EXPECT_EQ(ec, websocket::error::closed);
  EXPECT_EQ(socket->ws.reason().code, websocket::close_code::too_big);
  EXPECT_EQ(std::string(socket->ws.reason().reason.c_str()), "message too big");
}

TEST_F(ServerTest, TwentyEditorsTypeAtOnceAndClosingFreesEveryThread) {
  StartServer();
  // LiveCount counts sessions across the whole process, so it is compared with its value before
  // the test instead of with zero.
  const int before = Session::LiveCount();
  std::vector<std::unique_ptr<Socket>> sockets;
  for (int i = 0; i < 20; ++i) {
    sockets.push_back(Connect(server_->Secret(), Origin()));
    ASSERT_TRUE(sockets.back()->open);
    // All twenty hellos are written before any "ready" is read, so the sessions start together.
    Write(*sockets.back(),
          testing::Message({{"type", "hello"},
                            {"params", json::Object()},
                            {"value", "<p>editor " + std::to_string(i) + "</p>"}}));
  }
  for (auto& socket : sockets)
    ASSERT_FALSE(ReadMessage(*socket, "ready").IsNull());
  EXPECT_EQ(server_->SessionCount(), 20u);
  EXPECT_EQ(Session::LiveCount(), before + 20);
  // Each editor types and then asks for its value with req equal to its index. ValueAnswer can
  // then pick its answer out from values pushed after the change.
  for (std::size_t i = 0; i < sockets.size(); ++i) {
    Write(*sockets[i],
          testing::Message({{"type", "input"}, {"op", "insertText"}, {"text", "typed "}}));
    Write(*sockets[i], testing::Message({{"type", "get-value"}, {"req", static_cast<int>(i)}}));
  }
  for (std::size_t i = 0; i < sockets.size(); ++i) {
    const json::Value value = ValueAnswer(*sockets[i], static_cast<int>(i));
    const std::string html = json::Write(value["html"]);
    // Each answer holds its own editor's starting text along with the typed text, so the sessions
    // do not mix.
    EXPECT_NE(html.find("editor " + std::to_string(i)), std::string::npos) << html;
    EXPECT_NE(html.find("typed"), std::string::npos) << html;
  }
  for (auto& socket : sockets) {
    beast::error_code ec;
    socket->ws.close(websocket::close_code::normal, ec);
  }
  sockets.clear();
  // Sessions end on their own after the close, so the counts are polled for up to 20 seconds
  // instead of checked at once.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while ((Session::LiveCount() != before || server_->SessionCount() != 0) &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(server_->SessionCount(), 0u);
  EXPECT_EQ(Session::LiveCount(), before);
}

// A connection that breaks leaves its session waiting; the page comes back with the
// session's id and key, hears the last message handled, and what it sends again is not
// handled twice. A wrong key finds nothing; a page that closes its connection ends the
// session at once.
TEST_F(ServerTest, ABrokenConnectionResumesItsSessionOnlyWithItsKey) {
  StartServer();
  const int before = Session::LiveCount();
  auto first = Connect(server_->Secret(), Origin());
  Write(*first, testing::Message(
                    {{"type", "hello"}, {"params", json::Object()}, {"value", "<p>kept</p>"}}));
  const json::Value ready = ReadMessage(*first, "ready");
  ASSERT_TRUE(ready["session"].String() && ready["key"].String());
  const std::string id = *ready["session"].String();
  const std::string key = *ready["key"].String();
  // Input seq 1 is sent, and the get-value answer confirms it was handled before the connection
  // breaks.
  Write(*first,
        testing::Message({{"type", "input"}, {"op", "insertText"}, {"text", "x"}, {"seq", 1}}));
  Write(*first, testing::Message({{"type", "get-value"}, {"req", 1}}));
  ASSERT_FALSE(ValueAnswer(*first, 1).IsNull());
  // The network goes: no close frame.
  first->ws.next_layer().close();
  first.reset();

  auto stranger =
      Connect(server_->Secret() + "&resume=" + id + "&key=" + std::string(32, '0'), Origin());
  ASSERT_TRUE(stranger->open);
  EXPECT_FALSE(ReadMessage(*stranger, "gone").IsNull());
  beast::error_code ec;
  stranger->ws.close(websocket::close_code::normal, ec);

  auto again = Connect(server_->Secret() + "&resume=" + id + "&key=" + key, Origin());
  ASSERT_TRUE(again->open);
  const json::Value resumed = ReadMessage(*again, "resumed");
  // ack is the last seq handled, which is 1. The page then resends seq 1, which must be dropped,
  // and sends seq 2, which is new. The html must therefore hold exactly one 'x' and one 'y'.
  EXPECT_EQ(resumed["ack"], json::Value(1));
  Write(*again,
        testing::Message({{"type", "input"}, {"op", "insertText"}, {"text", "x"}, {"seq", 1}}));
  Write(*again,
        testing::Message({{"type", "input"}, {"op", "insertText"}, {"text", "y"}, {"seq", 2}}));
  Write(*again, testing::Message({{"type", "get-value"}, {"req", 2}}));
  const std::string html = json::Write(ValueAnswer(*again, 2)["html"]);
  EXPECT_NE(html.find("kept"), std::string::npos) << html;
  EXPECT_EQ(std::count(html.begin(), html.end(), 'x'), 1) << html;
  EXPECT_EQ(std::count(html.begin(), html.end(), 'y'), 1) << html;

  // A normal close frame ends the session, so both counts must return to where they started.
  again->ws.close(websocket::close_code::normal, ec);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while ((Session::LiveCount() != before || server_->SessionCount() != 0) &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(server_->SessionCount(), 0u);
  EXPECT_EQ(Session::LiveCount(), before);
}

TEST_F(ServerTest, StoppingTheServerEndsOpenSessions) {
  StartServer();
  const int before = Session::LiveCount();
  const auto socket = Connect(server_->Secret(), Origin());
  Write(*socket, testing::Message({{"type", "hello"}, {"params", json::Object()}, {"value", ""}}));
  ASSERT_FALSE(ReadMessage(*socket, "ready").IsNull());
  server_->Stop();
  // LiveCount is checked right after Stop, without polling, so Stop must have ended the session
  // before returning.
  EXPECT_EQ(Session::LiveCount(), before);
}

TEST_F(ServerTest, PicturesOfTheViewLoadThroughTheServerAndOnlyPictures) {
  StartServer();
  const auto socket = Connect(server_->Secret(), Origin());
  ASSERT_TRUE(socket->open);
  Write(*socket, testing::Message({{"type", "hello"},
                                   {"params", json::Object()},
                                   {"value",
                                    "<p><img src=\"sample.gif\"><img "
                                    "src=\"quillet-editor.js\"><img src=\"file:///etc/"
                                    "hostname\"></p>"}}));
  std::vector<std::string> addresses;
  while (addresses.empty()) {
    const json::Value state = ReadMessage(*socket, "state");
    ASSERT_FALSE(state.IsNull());
    const std::string text = json::Write(state);
    // The pictures' own addresses (the head's style sheets may name pictures too).
    const std::string_view source = R"(["src",")";
    for (std::size_t at = 0; (at = text.find(source, at)) != std::string::npos;) {
      const std::size_t start = at + source.size();
      const std::size_t end = text.find('"', start);
      addresses.push_back(text.substr(start, end - start));
      at = end;
    }
  }
  // The indexes below rely on the addresses coming in the images' document order.
  ASSERT_EQ(addresses.size(), 3u);
  const auto picture = Request(http::verb::get, addresses[0]);
  EXPECT_EQ(picture.result(), http::status::ok);
  EXPECT_EQ(picture[http::field::content_type], "image/gif");
  EXPECT_EQ(Request(http::verb::get, addresses[1]).result(), http::status::not_found);
  EXPECT_EQ(Request(http::verb::get, addresses[2]).result(), http::status::not_found);
  std::string otherSession = addresses[0];
  // Changes the first four characters of the session id, so the same picture is requested under a
  // session that is not this one.
  otherSession.replace(otherSession.find("s=") + 2, 4, "0000");
  EXPECT_EQ(Request(http::verb::get, otherSession).result(), http::status::not_found);
}

// A PNG of width x height pixels that is nothing but its header: a server that decoded it
// before looking at its size would set aside width x height x 4 bytes.
std::string PngHeaderOnly(std::uint32_t width, std::uint32_t height) {
  // Computes each chunk's check value over its type and data bytes, one bit at a time, low bit
  // first. (0u - (crc & 1u)) is all ones when the low bit is set and zero otherwise, so the
  // polynomial is XORed in only then.
  const auto crc32 = [](std::string_view bytes) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
      crc ^= static_cast<unsigned char>(c);
      for (int bit = 0; bit < 8; ++bit)
        crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
  };
  // Appends value as four bytes, most significant first.
  const auto bigEndian = [](std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
      out += static_cast<char>((value >> shift) & 0xFF);
  };
  // The header chunk's data is the width (4 bytes), the height (4) and five one-byte fields, 13
  // bytes in all, the length written below.
  std::string header = "IHDR";
  bigEndian(header, width);
  bigEndian(header, height);
  header += std::string("\x08\x06\x00\x00\x00", 5);  // 8 bits, RGBA
  std::string png("\x89PNG\r\n\x1a\n", 8);
  bigEndian(png, 13);
  png += header;
  bigEndian(png, crc32(header));
  // A zero-length end chunk closes the file. There is no image data chunk, so only the header's
  // claimed size matters.
  bigEndian(png, 0);
  png += "IEND";
  bigEndian(png, crc32("IEND"));
  return png;
}

// A picture at a host the configuration does not list is refused over /picture, and
// nobody connects to that host; listed, the same picture comes through.
TEST_F(ServerTest, PicturesComeOnlyFromListedHosts) {
  const std::string gif = SampleGif();
  // The listener answers every connection with the GIF and counts the connections it accepts.
  const quillet::testing::LoopbackListener host(
      "HTTP/1.1 200 OK\r\nContent-Type: image/gif\r\nContent-Length: " +
      std::to_string(gif.size()) + "\r\nConnection: close\r\n\r\n" + gif);
  struct Case {
    bool listed;
    http::status status;
    int connections;
  };
  // The same listener serves both cases. The unlisted case must get 404 with no connection, which
  // shows the host check comes before any connect. The listed case then brings the total to 1.
  for (const Case c : {Case{false, http::status::not_found, 0}, Case{true, http::status::ok, 1}}) {
    SCOPED_TRACE(c.listed);
    ServerConfig config;
    config.fetchHosts = {"images.example.com"};
    if (c.listed) config.fetchHosts.push_back(host.HostPort());
    // StartServer replaces server_, and each pass stops its server before the next one starts.
    StartServer(std::move(config));
    auto [socket, session] =
        OpenEditor("<p><img src=\"http://" + host.HostPort() + "/a.gif\"></p>");
    const auto addresses = PictureAddresses(*socket, 1);
    ASSERT_EQ(addresses.size(), 1u);
    EXPECT_EQ(Request(http::verb::get, addresses[0]).result(), c.status);
    EXPECT_EQ(host.Accepted(), c.connections);
    server_->Stop();
  }
}

// A picture whose header announces 20,000 x 20,000 pixels is refused before it is
// decoded, whether it comes from the web folder through /picture or from the page.
TEST_F(ServerTest, AHugePictureIsRefusedByItsHeader) {
  // 20,000 × 20,000 is 400,000,000 pixels, and at 4 bytes each a decoder would set aside
  // 1,600,000,000 bytes.
  const std::string huge = PngHeaderOnly(20'000, 20'000);
  std::ofstream(dir_ / "web" / "huge.png", std::ios::binary) << huge;
  // Default configuration and limits; the huge header must be refused under the default
  // picture-size bound.
  StartServer(ServerConfig{});
  auto [socket, session] = OpenEditor("<p><img src=\"huge.png\"><img src=\"sample.gif\"></p>");
  const auto addresses = PictureAddresses(*socket, 2);
  ASSERT_EQ(addresses.size(), 2u);
  EXPECT_EQ(Request(http::verb::get, addresses[0]).result(), http::status::not_found);
  EXPECT_EQ(Request(http::verb::get, addresses[1]).result(), http::status::ok);
  // An upload of the same bytes is refused as 415, while a small GIF upload succeeds. The refusal
  // is therefore about this picture, not about uploads.
  EXPECT_EQ(Upload(session, "huge.png", huge, Origin()).result(),
            http::status::unsupported_media_type);
  EXPECT_EQ(Upload(session, "small.gif", SampleGif(), Origin()).result(), http::status::ok);
}

// Fetches that stall hold only the worker pool: the network threads go on answering.
// A liveness check, not a measurement of speed.
TEST_F(ServerTest, StaticFilesAnswerWhilePictureFetchesStall) {
  // A static file to request while the picture fetches are stuck.
  std::ofstream(dir_ / "web" / "quillet-editor.css") << "quillet-editor { display: block }";
  const quillet::testing::LoopbackListener stalled;  // accepts, never answers
  ServerConfig config;
  config.fetchHosts = {stalled.HostPort()};
  // The 15-second fetch timeout is well above the 2 seconds allowed below, so no fetch gives up
  // during the check.
  config.limits.fetchTimeout = std::chrono::seconds(15);
  StartServer(config);
  std::string value = "<p>";
  for (int i = 0; i < 10; ++i)
    value += "<img src=\"http://" + stalled.HostPort() + "/" + std::to_string(i) + ".png\">";
  auto [socket, session] = OpenEditor(value + "</p>");
  const auto addresses = PictureAddresses(*socket, 10);
  ASSERT_EQ(addresses.size(), 10u);
  // Each /picture request gets its own connection, kept open in waiting, and its answer is never
  // read.
  std::vector<tcp::socket> waiting;
  for (const std::string& address : addresses) {
    waiting.emplace_back(io_);
    waiting.back().connect({asio::ip::make_address("127.0.0.1"), server_->Port()});
    http::request<http::empty_body> request{http::verb::get, address, 11};
    request.set(http::field::host, hostPort_);
    http::write(waiting.back(), request);
  }
  // Every worker waits on the stalled host.
  const auto busy = std::min<int>(10, static_cast<int>(config.limits.fetchWorkers));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // Waits up to 10 seconds until the stalled host has accepted that many connections, which shows
  // that every worker is busy.
  while (stalled.Accepted() < busy && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_GE(stalled.Accepted(), busy);
  const auto start = std::chrono::steady_clock::now();
  const auto css = Request(http::verb::get, "/quillet-editor.css");
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - start);
  std::cout << "GET /quillet-editor.css with " << addresses.size()
            << " picture fetches stalled: " << took.count() << " ms\n";
  EXPECT_EQ(css.result(), http::status::ok);
  // The CSS must still be answered within 2 seconds while the workers are held.
  EXPECT_LT(took, std::chrono::seconds(2));
}

// Only the session's own page uploads into it, only pictures of a bounded size, under a
// plain name; the session's folder goes with the session.
TEST_F(ServerTest, UploadsAreBoundedAndLeaveWithTheSession) {
  ServerConfig config;
  config.uploadsFolder = dir_ / "sessions";
  // Uploads are capped at 4096 bytes, and the sample GIF must fit under that cap for the good
  // cases to pass.
  config.limits.maxUploadBytes = 4096;
  StartServer(config);
  auto [socket, session] = OpenEditor("<p>x</p>");
  const std::string gif = SampleGif();
  ASSERT_LT(gif.size(), 4096u);
  struct Case {
    std::string session;
    std::string name;
    std::string bytes;
    std::string origin;
    http::status status;
  };
  // Plain text and a fake GIF are 415. The GIF padded with 8192 zero bytes is over the cap and
  // gets 413. A foreign or missing Origin is 403. An unknown or empty session is 404.
  const Case cases[] = {
      {session, "notes.txt", "just some text, no picture", Origin(),
       http::status::unsupported_media_type},
      {session, "fake.gif", "GIF89a but not really", Origin(),
       http::status::unsupported_media_type},
      {session, "big.gif", gif + std::string(8192, '\0'), Origin(),
       http::status::payload_too_large},
      {session, "a.gif", gif, "http://evil.example", http::status::forbidden},
      {session, "a.gif", gif, "", http::status::forbidden},
      {"0123456789abcdef0123456789abcdef", "a.gif", gif, Origin(), http::status::not_found},
      {"", "a.gif", gif, Origin(), http::status::not_found},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Upload(c.session, c.name, c.bytes, c.origin).result(), c.status)
        << c.name << " " << c.origin;

  // A session's uploads go in "quillet-session-<id>" under the uploads folder, in its "uploads"
  // subfolder.
  const std::filesystem::path folder = dir_ / "sessions" / ("quillet-session-" + session);
  ASSERT_TRUE(std::filesystem::is_directory(folder));
  // Names carrying an encoded "../", an absolute path, a leading dot or a backslash are still
  // stored. Each is stored under a name IsPlainFileName accepts, inside the session's uploads
  // folder.
  for (const std::string name :
       {"..%2F..%2Fescape.gif", "%2Fetc%2Fcron.d%2Fx.gif", ".hidden.gif", "a%5Cb.gif"}) {
    const auto stored = Upload(session, name, gif, Origin());
    ASSERT_EQ(stored.result(), http::status::ok) << name;
    const auto answer = json::Parse(stored.body());
    ASSERT_TRUE(answer.has_value()) << stored.body();
    const std::u16string plain = (*answer)["name"].Text().value_or(u"");
    EXPECT_TRUE(IsPlainFileName(plain)) << name << " stored as " << text::ToUtf8(plain);
    EXPECT_TRUE(std::filesystem::is_regular_file(folder / "uploads" / text::ToUtf8(plain))) << name;
  }
  // The traversal name put nothing next to the temporary folder's files.
  EXPECT_FALSE(std::filesystem::exists(dir_ / "escape.gif"));
  beast::error_code ec;
  socket->ws.close(websocket::close_code::normal, ec);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // The folder is removed once the session ends, which takes time after the close, so this polls
  // for up to 20 seconds.
  while (std::filesystem::exists(folder) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_FALSE(std::filesystem::exists(folder)) << "the session's folder goes with it";
}

// With script-free values configured, no value the control hands out carries a script;
// ordinary markup stays.
TEST_F(ServerTest, ScriptFreeValuesCarryNoScript) {
  struct Case {
    std::string html;
    std::string gone;  // lower case
    std::string kept;
  };
  // The cases are a script element, an event attribute, a javascript: link, the same link in mixed
  // case with a leading space and an encoded tab, an iframe and an img onerror. Plain bold and
  // italic must survive. gone is matched in lower case.
  const Case cases[] = {
      {"<p>before<script>alert(1)</script>after</p>", "<script", "before"},
      {"<p onclick=\"alert(1)\">clicked</p>", "onclick", "clicked"},
      {"<p><a href=\"javascript:alert(1)\">link</a></p>", "javascript:", "link"},
      {"<p><a href=\" JaVa&#09;Script:alert(1)\">link</a></p>", "script:", "link"},
      {"<p>framed<iframe src=\"http://evil.example/\"></iframe></p>", "<iframe", "framed"},
      {"<p><img src=\"x.gif\" onerror=\"alert(1)\">pic</p>", "onerror", "x.gif"},
      {"<p><b>bold</b> and <i>it</i></p>", "<script", "<b>bold</b>"},
  };
  // Each pass, with the flag off and then on, gets a fresh server.
  for (const bool scriptFree : {false, true}) {
    SCOPED_TRACE(scriptFree);
    ServerConfig config;
    config.scriptFree = scriptFree;
    StartServer(config);
    auto [socket, session] = OpenEditor("<p>start</p>");
    int request = 0;
    std::size_t scriptsSeen = 0;
    for (const Case& c : cases) {
      Write(*socket, testing::Message({{"type", "set-value"}, {"html", c.html}}));
      Write(*socket, testing::Message({{"type", "get-value"}, {"req", ++request}}));
      const std::string html =
          text::ToUtf8(text::ToLower(ValueAnswer(*socket, request)["html"].Text().value_or(u"")));
      EXPECT_NE(html.find(text::ToUtf8(text::ToLower(text::FromUtf8(c.kept)))), std::string::npos)
          << html;
      const bool present = html.find(c.gone) != std::string::npos;
      if (scriptFree) {
        EXPECT_FALSE(present) << c.html << " gave " << html;
      }
      scriptsSeen += present ? 1 : 0;
    }
    // Without the flag the control keeps what it was given: the flag is what removes it.
    if (!scriptFree) {
      // With the flag off, at least one case must keep its script text, which shows that the
      // removal comes from the flag.
      EXPECT_GT(scriptsSeen, 0u);
    }
    server_->Stop();
  }
}

// One session over the configured maximum hears why and is closed; so is one connection
// over the maximum of an address.
TEST_F(ServerTest, SessionsAndConnectionsOverTheLimitAreRefused) {
  ServerConfig config;
  // At most two sessions and four connections per address. Every connection here comes from
  // 127.0.0.1.
  config.limits.maxSessions = 2;
  config.limits.maxConnectionsPerAddress = 4;
  StartServer(config);
  auto first = OpenEditor("<p>1</p>");
  auto second = OpenEditor("<p>2</p>");
  EXPECT_EQ(server_->SessionCount(), 2u);
  const auto third = Connect(server_->Secret(), Origin());
  ASSERT_TRUE(third->open);
  // The third session is over the limit, so it hears "as many editors" and is closed, and the
  // count stays at 2.
  const json::Value error = ReadMessage(*third, "error");
  EXPECT_NE(text::ToUtf8(error["message"].Text().value_or(u"")).find("as many editors"),
            std::string::npos)
      << json::Write(error);
  EXPECT_EQ(server_->SessionCount(), 2u);
  beast::flat_buffer rest;
  beast::error_code closed;
  // Reads until the close, so the refused connection is closing or gone before the counting below
  // starts.
  while (!closed)
    third->ws.read(rest, closed);

  // Two editors and the refused one's connection, if it is still open, count: kept-alive
  // connections fill the address up to its maximum.
  std::vector<tcp::socket> open;
  // Sends a kept-alive GET and reports whether a 200 came back. A refused connection fails at the
  // write or at the read.
  const auto answered = [this](tcp::socket& socket) {
    http::request<http::empty_body> request{http::verb::get, "/quillet-editor.js", 11};
    request.set(http::field::host, hostPort_);
    request.keep_alive(true);
    beast::error_code ec;
    http::write(socket, request, ec);
    beast::flat_buffer buffer;
    http::response<http::string_body> response;
    if (!ec) http::read(socket, buffer, response, ec);
    return !ec && response.result() == http::status::ok;
  };
  // Adds kept-alive connections until one is refused. Two WebSockets hold two of the four places,
  // so at most two more fit, or one if the refused socket is still counted.
  for (int i = 0; i < 8; ++i) {
    open.emplace_back(io_);
    open.back().connect({asio::ip::make_address("127.0.0.1"), server_->Port()});
    if (!answered(open.back())) {
      open.pop_back();
      break;
    }
  }
  EXPECT_GE(open.size(), 1u);
  EXPECT_LE(open.size(), 2u) << "two editors hold two of the four";
  tcp::socket over(io_);
  over.connect({asio::ip::make_address("127.0.0.1"), server_->Port()});
  // One connection more than the address's maximum gets no answer.
  EXPECT_FALSE(answered(over)) << "one connection over the maximum";
  // A connection that closes makes room.
  open.clear();
  // A closed connection frees its place only once the server notices, so new connections are tried
  // for up to 10 seconds.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  bool roomAgain = false;
  while (!roomAgain && std::chrono::steady_clock::now() < deadline) {
    // Each try's socket closes at the end of the loop body, so failed tries do not hold places.
    tcp::socket again(io_);
    again.connect({asio::ip::make_address("127.0.0.1"), server_->Port()});
    roomAgain = answered(again);
  }
  EXPECT_TRUE(roomAgain);
}

// A load balancer probes by address: the probes answer any Host (everything else still
// needs this server's own), are never cached, and readiness follows the session limit.
TEST_F(ServerTest, ProbesAnswerAnyHostAndReadinessFollowsTheSessionLimit) {
  ServerConfig config;
  config.limits.maxSessions = 1;
  StartServer(config);
  // An empty host makes Request use hostPort_, and the other host is foreign. Both must get "ok\n"
  // with Cache-Control: no-store.
  for (const std::string& host : {std::string(), std::string("10.0.0.5:8080")}) {
    for (const char* target : {"/healthz", "/readyz", "/readyz?from=lb"}) {
      const auto answer = Request(http::verb::get, target, {}, host);
      EXPECT_EQ(answer.result(), http::status::ok) << target << " " << host;
      EXPECT_EQ(answer.body(), "ok\n") << target;
      EXPECT_EQ(answer[http::field::cache_control], "no-store") << target;
    }
  }
  // The foreign Host is still forbidden for the page, and a POST to a probe is 405.
  EXPECT_EQ(Request(http::verb::get, "/", {}, "10.0.0.5:8080").result(), http::status::forbidden);
  EXPECT_EQ(Request(http::verb::post, "/healthz").result(), http::status::method_not_allowed);

  // One session fills the limit of one. /readyz is then 503 with "full", while /healthz stays ok.
  auto [socket, id] = OpenEditor("<p>1</p>");
  const auto full = Request(http::verb::get, "/readyz");
  EXPECT_EQ(full.result(), http::status::service_unavailable);
  EXPECT_EQ(full.body(), "full\n");
  EXPECT_EQ(Request(http::verb::get, "/healthz").result(), http::status::ok);
  beast::error_code ec;
  socket->ws.close(websocket::close_code::normal, ec);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // /readyz returns to ok once the session has ended, which is polled for up to 10 seconds.
  while (Request(http::verb::get, "/readyz").result() != http::status::ok &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(Request(http::verb::get, "/readyz").result(), http::status::ok);
}

// A drain sends each open page its document to move with and new pages elsewhere, and ends
// once the pages have closed their connections.
TEST_F(ServerTest, DrainingMovesOpenEditorsAndEndsWhenTheyHaveLeft) {
  StartServer();
  const int before = Session::LiveCount();
  auto [socket, id] = OpenEditor("<p>kept</p>");
  Write(*socket, testing::Message({{"type", "input"}, {"op", "insertText"}, {"text", "typed "}}));
  // Waiting for a state means the typed text has been handled before the drain starts.
  ASSERT_FALSE(ReadMessage(*socket, "state").IsNull());
  EXPECT_EQ(Request(http::verb::get, "/readyz").result(), http::status::ok);

  // Drain blocks until the open pages leave, so it runs on another thread.
  auto drained = std::async(std::launch::async, [this] { server_->Drain(); });
  // "moving" carries the current document, typed text included, for the page to take elsewhere.
  const json::Value moving = ReadMessage(*socket, "moving");
  const std::string html = text::ToUtf8(moving["html"].Text().value_or(u""));
  EXPECT_NE(html.find("kept"), std::string::npos) << json::Write(moving);
  EXPECT_NE(html.find("typed"), std::string::npos) << json::Write(moving);

  // While draining, /readyz is 503 with "draining" and /healthz stays ok.
  const auto ready = Request(http::verb::get, "/readyz");
  EXPECT_EQ(ready.result(), http::status::service_unavailable);
  EXPECT_EQ(ready.body(), "draining\n");
  EXPECT_EQ(Request(http::verb::get, "/healthz").result(), http::status::ok);

  // A new page hears that it moves (not that it is refused for good) and is closed with
  // "service restart".
  const auto late = Connect(server_->Secret(), Origin());
  ASSERT_TRUE(late->open);
  const json::Value error = ReadMessage(*late, "error");
  // A page that arrives during the drain gets a non-fatal error with moving set, then a close with
  // service_restart. The session count stays at the one open page.
  EXPECT_EQ(error["fatal"], json::Value(false)) << json::Write(error);
  EXPECT_EQ(error["moving"], json::Value(true)) << json::Write(error);
  beast::flat_buffer rest;
  beast::error_code closed;
  while (!closed)
    late->ws.read(rest, closed);
  EXPECT_EQ(late->ws.reason().code, websocket::close_code::service_restart);
  EXPECT_EQ(std::string(late->ws.reason().reason.c_str()), "service restart");
  EXPECT_EQ(server_->SessionCount(), 1u);

  // After 200 ms the drain is still waiting for the open page.
  EXPECT_EQ(drained.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout)
      << "the drain waits for the open page";
  beast::error_code ec;
  socket->ws.close(websocket::close_code::normal, ec);
  // Closing the last page lets the drain finish, waited for up to 20 seconds.
  ASSERT_EQ(drained.wait_for(std::chrono::seconds(20)), std::future_status::ready);
  EXPECT_EQ(server_->SessionCount(), 0u);
  EXPECT_EQ(Session::LiveCount(), before);
}

// A page that never leaves is closed when the drain time is over; a second signal (the
// interruption) ends the drain at once.
TEST_F(ServerTest, ADrainEndsAfterItsTimeOrWhenInterrupted) {
  struct Case {
    const char* name;
    std::chrono::seconds drainTime;
    bool interrupted;
    std::chrono::milliseconds atLeast, below;
  };
  // In the first case the drain time is 1 second and nothing interrupts, so the drain takes at
  // least 1000 ms. In the second the drain time is 60 seconds and the callback reports an
  // interruption, so the drain ends well under 10 seconds.
  const Case kCases[] = {
      {"the drain time passes", std::chrono::seconds(1), false, std::chrono::milliseconds(1000),
       std::chrono::milliseconds(10'000)},
      {"a second signal", std::chrono::seconds(60), true, std::chrono::milliseconds(0),
       std::chrono::milliseconds(10'000)},
  };
  for (const Case& c : kCases) {
    ServerConfig config;
    config.limits.drainTime = c.drainTime;
    StartServer(config);
    const int before = Session::LiveCount();
    auto [socket, id] = OpenEditor("<p>stays</p>");
    const auto start = std::chrono::steady_clock::now();
    // The callback reports whether a second signal came; returning true ends the drain at once.
    server_->Drain([&c] { return c.interrupted; });
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, c.atLeast) << c.name;
    EXPECT_LT(took, c.below) << c.name;
    // A page told to move within the drain time has heard of it.
    if (!c.interrupted) {
      // Only the case without interruption is sure to have sent "moving".
      EXPECT_FALSE(ReadMessage(*socket, "moving").IsNull()) << c.name;
    }
    EXPECT_EQ(server_->SessionCount(), 0u) << c.name;
    EXPECT_EQ(Session::LiveCount(), before) << c.name;
    // Destroys this server before the next case starts another.
    server_.reset();
  }
}

}  // namespace
}  // namespace quillet::web
