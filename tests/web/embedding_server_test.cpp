// The server as a host's pages reach it through a proxy: tokens open sessions that carry
// their claims, the public URL's host is the server's own, the secret alone no longer lets
// a page in, and uploads answer only the listed origins' preflights.
#include <gtest/gtest.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <memory>

#include "../platform/registry/temp_dir.h"
#include "token_maker.h"
#include "web/server.h"
#include "web/session_core.h"
#include "web_fixture.h"

namespace quillet::web {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

// The key the fixture gives the server as its token key and signs every test token with, so the
// server's check of the signature succeeds.
constexpr std::string_view kKey = "the key this host and the editor share, long enough";
const std::string kHost = "https://cms.example.com";
// The host named in the public URL and sent as the Host header by Connect and Ask, so every
// request looks addressed to the public URL.
const std::string kPublicHost = "editor.example.com";

class EmbeddingServerTest : public ::testing::Test {
 protected:
  // Module registration and server start happen before any test body, so each test meets a running
  // server that lists kHost as its only embedding origin.
  void SetUp() override {
    testing::RegisterModule();
    auto config = std::make_shared<ServerConfig>();
    config->embedding.origins = {std::string(kHost)};
    config->embedding.tokenKey = std::string(kKey);
    config->publicUrl = "https://" + std::string(kPublicHost) + "/";
    config->proxies = {"127.0.0.1"};
    // Kept under the temporary folder so per-person settings files go with it when the test ends.
    config->settingsFolder = dir_.path() / "people";
    ServerOptions options;
    options.webRoot = dir_.path();
    options.factory = testing::MakeControl;
    options.config = config;
    server_ = std::make_unique<Server>(std::move(options));
    server_->Start();
  }

  // A WebSocket as the proxy forwards it: the public Host, the page's Origin.
  std::unique_ptr<websocket::stream<tcp::socket>> Connect(const std::string& query,
                                                          const std::string& origin) {
    // The handshake call here takes no error code, so it throws if the upgrade is refused; tests
    // that expect refusal therefore read an error message after a completed handshake.
    auto ws = std::make_unique<websocket::stream<tcp::socket>>(io_);
    ws->next_layer().connect({asio::ip::make_address("127.0.0.1"), server_->Port()});
    ws->set_option(websocket::stream_base::decorator([origin](websocket::request_type& request) {
      request.set(http::field::origin, origin);
      request.set("X-Forwarded-For", "198.51.100.7");
      request.set("X-Forwarded-Proto", "https");
    }));
    ws->handshake(std::string(kPublicHost), "/ws?" + query);
    ws->text(true);
    return ws;
  }

  // Skips messages of other types until one of the wanted type arrives; a read error, such as the
  // server closing the connection, ends the loop with a null Value, so callers see null fields
  // instead of waiting forever.
  static json::Value Next(websocket::stream<tcp::socket>& ws, std::string_view type) {
    for (;;) {
      beast::flat_buffer buffer;
      beast::error_code ec;
      ws.read(buffer, ec);
      if (ec) return json::Value();
      const auto message = json::Parse(beast::buffers_to_string(buffer.data()));
      if (message && (*message)["type"] == json::Value(type)) return *message;
    }
  }

  // Sends one HTTP/1.1 request with the public Host and the given Origin;
  // Access-Control-Request-Method is set even on POSTs, and a failed read is ignored, leaving the
  // response as constructed.
  http::response<http::string_body> Ask(http::verb verb, const std::string& target,
                                        const std::string& origin) {
    tcp::socket socket(io_);
    socket.connect({asio::ip::make_address("127.0.0.1"), server_->Port()});
    http::request<http::string_body> request{verb, target, 11};
    request.set(http::field::host, kPublicHost);
    request.set(http::field::origin, origin);
    request.set(http::field::access_control_request_method, "POST");
    request.prepare_payload();
    http::write(socket, request);
    beast::flat_buffer buffer;
    http::response<http::string_body> response;
    beast::error_code ec;
    http::read(socket, buffer, response, ec);
    return response;
  }

  // Builds claims with an expiry five minutes ahead and appends the extra members after a comma;
  // for example, an extra of "sub":"ann" gives {"exp":N,"sub":"ann"}, and an empty extra gives
  // {"exp":N}.
  static std::string Token(std::string_view extra) {
    return testing::Hs256Token(
        "{\"exp\":" + std::to_string(testing::EpochIn(std::chrono::minutes(5))) +
            (extra.empty() ? "" : ",") + std::string(extra) + "}",
        kKey);
  }

  // Declared before server_, so it is destroyed after it and the server is gone before its folder
  // is removed.
  quillet::testing::TempDir dir_;
  asio::io_context io_;
  std::unique_ptr<Server> server_;
};

TEST_F(EmbeddingServerTest, AHostsTokenOpensASessionWithItsClaims) {
  auto ws = Connect("token=" + Token(R"("sub":"ann","readonly":true)"), kHost);
  ws->write(asio::buffer(json::Write(testing::Message({{"type", "hello"}}))));
  const json::Value ready = Next(*ws, "ready");
  // The readonly claim of the token shows up as readOnly in the session's ready message.
  EXPECT_EQ(ready["readOnly"], json::Value(true));
  // A read-only session refuses editing and still gives its value.
  ws->write(asio::buffer(
      json::Write(testing::Message({{"type", "input"}, {"op", "insertText"}, {"data", "x"}}))));
  const json::Value refused = Next(*ws, "error");
  ASSERT_NE(refused["message"].String(), nullptr);
  EXPECT_NE(refused["message"].String()->find("read-only"), std::string::npos);
  ws->write(asio::buffer(json::Write(testing::Message({{"type", "get-value"}, {"req", 1}}))));
  // The loop stops at the first value carrying req, or at null when the connection has closed, so
  // the check below fails instead of hanging.
  json::Value answer;  // values pushed unasked are passed by
  do {
    answer = Next(*ws, "value");
  } while (!answer.IsNull() && !answer.Has("req"));
  EXPECT_EQ(answer["req"], json::Value(1));
}

TEST_F(EmbeddingServerTest, BehindAPublicUrlTheSecretAloneIsRefused) {
  // The server's own page, addressed by its public URL, with the right secret.
  auto ws = Connect("secret=" + server_->Secret(), "https://editor.example.com");
  const json::Value error = Next(*ws, "error");
  EXPECT_EQ(error["fatal"], json::Value(true));
  EXPECT_NE(error["message"].String()->find("only with a token"), std::string::npos);
  EXPECT_EQ(server_->SessionCount(), 0u);
}

TEST_F(EmbeddingServerTest, UploadsAnswerOnlyListedOriginsAcrossSites) {
  // The preflight is answered for the listed origin although session none does not exist, with a
  // 204, the origin echoed back and POST as the only allowed method.
  const auto listed = Ask(http::verb::options, "/upload?s=none", kHost);
  EXPECT_EQ(listed.result(), http::status::no_content);
  EXPECT_EQ(std::string(listed[http::field::access_control_allow_origin]), kHost);
  EXPECT_EQ(std::string(listed[http::field::access_control_allow_methods]), "POST");
  const auto other = Ask(http::verb::options, "/upload?s=none", "https://evil.example");
  EXPECT_EQ(other.result(), http::status::forbidden);
  EXPECT_EQ(other.count(http::field::access_control_allow_origin), 0u);
  // A POST from an unlisted origin is refused with 403 before any session lookup, whereas the
  // listed origin below gets 404 from that lookup.
  EXPECT_EQ(Ask(http::verb::post, "/upload?s=none", "https://evil.example").result(),
            http::status::forbidden);
  // A listed origin's post reaches the session check (no such session here).
  EXPECT_EQ(Ask(http::verb::post, "/upload?s=none", kHost).result(), http::status::not_found);
}

// Without a user, or with the settings folder cleared, the store is settings.db in the session
// folder; with both set, the file is named after the person, with '/' escaped as %2F.
TEST(SettingsStoreTest, ANamedPersonKeepsSettingsInTheSettingsFolder) {
  auto config = std::make_shared<ServerConfig>();
  config->settingsFolder = "/var/lib/quillet/people";
  SessionSetup setup;
  setup.config = config;
  setup.folder = "/tmp/quillet-session-1";
  EXPECT_EQ(SettingsStoreOf(setup), "/tmp/quillet-session-1/settings.db");
  setup.user = "ann/b";
  EXPECT_EQ(SettingsStoreOf(setup), "/var/lib/quillet/people/ann%2Fb.db");
  config->settingsFolder.clear();
  EXPECT_EQ(SettingsStoreOf(setup), "/tmp/quillet-session-1/settings.db");
}

}  // namespace
}  // namespace quillet::web
