// Who may open an editor: host tokens (signature, algorithm, expiry, claims), page origins,
// what a proxy may say about the client, and the admission that combines them.
#include "web/embedding.h"

#include <gtest/gtest.h>

#include "token_maker.h"
#include "web/token.h"
#include "web/uploads.h"

namespace quillet::web {
namespace {

using testing::EpochIn;
using testing::Hs256Token;
using testing::SignToken;

// Shared by the signing helpers and VerifyToken or the gate in every case below, unless a case
// signs with another key on purpose.
constexpr std::string_view kKey = "a key of at least thirty-two bytes, shared";

// The expiry is ahead seconds from now, one hour by default; a negative ahead makes an expired
// token, for example Claims({}, -5s) puts exp five seconds in the past.
std::string Claims(std::string_view extra = {},
                   std::chrono::seconds ahead = std::chrono::hours(1)) {
  std::string claims = "{\"exp\":" + std::to_string(EpochIn(ahead));
  if (!extra.empty()) claims += "," + std::string(extra);
  return claims + "}";
}

TEST(TokenTest, OnlySignedUnexpiredHs256TokensWithAnExpiryPass) {
  // Taken once, so every case is judged against the same instant.
  const auto now = std::chrono::system_clock::now();
  // An empty why means the token must pass; otherwise it must fail with an error text containing
  // why.
  const struct {
    std::string name;
    std::string token;
    std::string_view why;  // empty: accepted
  } cases[] = {
      {"good", Hs256Token(Claims(), kKey), ""},
      {"expired", Hs256Token(Claims({}, -std::chrono::seconds(5)), kKey), "expired"},
      {"wrong key", Hs256Token(Claims(), "another key of at least thirty-two bytes"), "signature"},
      {"alg none", testing::UnsignedToken(Claims()), "signature"},
      {"alg none signed", SignToken(R"({"alg":"none"})", Claims(), kKey), "signature"},
      {"HS512 header", SignToken(R"({"alg":"HS512"})", Claims(), kKey), "signature"},
      {"malformed", "not.a.token", "signature"},
      {"two parts", "abc.def", "not a token"},
      {"empty", "", "not a token"},
      {"missing exp", Hs256Token(R"({"sub":"ann"})", kKey), "no expiry"},
      {"exp as text", Hs256Token(R"({"exp":"tomorrow"})", kKey), "no expiry"},
      {"sub not text", Hs256Token(Claims(R"("sub":7)"), kKey), "sub"},
      {"readonly not a flag", Hs256Token(Claims(R"("readonly":"yes")"), kKey), "readonly"},
      {"params not an object", Hs256Token(Claims(R"("params":[1])"), kKey), "params"},
  };
  // Only HS256 is accepted: alg none fails signed or not, and an HS512 header fails although
  // signed with the right key. Three parts that do not verify fail as a signature problem; fewer
  // parts are "not a token". A numeric exp is required, and sub, readonly and params must be text,
  // a flag and an object.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string why;
    const auto claims = VerifyToken(c.token, kKey, now, why);
    if (c.why.empty()) {
      EXPECT_TRUE(claims.has_value()) << why;
    } else {
      EXPECT_FALSE(claims.has_value());
      EXPECT_NE(why.find(c.why), std::string::npos) << why;
    }
  }
}

// sub becomes user, readonly becomes readOnly, and params keeps its members as JSON for the
// session.
TEST(TokenTest, ClaimsTheHostFixesReachTheSession) {
  std::string why;
  const auto claims = VerifyToken(
      Hs256Token(Claims(R"("sub":"ann@example.com","readonly":true,"params":{"fontname":"Arial"})"),
                 kKey),
      kKey, std::chrono::system_clock::now(), why);
  ASSERT_TRUE(claims.has_value()) << why;
  EXPECT_EQ(claims->user, "ann@example.com");
  EXPECT_TRUE(claims->readOnly);
  EXPECT_EQ(claims->params["fontname"], json::Value("Arial"));
  // No key configured: no token passes, however it is signed.
  EXPECT_FALSE(VerifyToken(Hs256Token(Claims(), ""), "", std::chrono::system_clock::now(), why));
}

// Scheme and host are lowercased, the default port (443 for https, 80 for http) and a lone
// trailing slash are dropped, and other ports and IPv6 brackets are kept. "null", empty text,
// other schemes, user info and paths have no normal form.
TEST(OriginTest, OriginsAreComparedNormalized) {
  const struct {
    std::string_view given;
    std::optional<std::string> normal;
  } cases[] = {
      {"https://CMS.example.com", "https://cms.example.com"},
      {"https://cms.example.com:443", "https://cms.example.com"},
      {"http://cms.example.com:80/", "http://cms.example.com"},
      {"https://cms.example.com:8443", "https://cms.example.com:8443"},
      {"http://[::1]:8080", "http://[::1]:8080"},
      {"null", std::nullopt},
      {"", std::nullopt},
      {"ftp://cms.example.com", std::nullopt},
      {"https://user@cms.example.com", std::nullopt},
      {"https://cms.example.com/path", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(NormalOrigin(c.given), c.normal) << c.given;
  // A public URL always comes back ending in '/' with its path kept; a query or a missing scheme
  // gives nothing.
  EXPECT_EQ(NormalPublicUrl("https://Editor.example.com"), "https://editor.example.com/");
  EXPECT_EQ(NormalPublicUrl("https://editor.example.com:443/quillet"),
            "https://editor.example.com/quillet/");
  EXPECT_EQ(NormalPublicUrl("https://editor.example.com/?x=1"), std::nullopt);
  EXPECT_EQ(NormalPublicUrl("editor.example.com"), std::nullopt);
}

TEST(ForwardedTest, OnlyConfiguredProxiesSpeakForTheClient) {
  const std::vector<std::string> proxies = {"127.0.0.1", "10.0.0.2"};
  const struct {
    std::string_view name, peer, forwardedFor, proto, host;
    std::string_view address, scheme, seenHost;
  } cases[] = {
      {"direct client", "192.0.2.7", "", "", "", "192.0.2.7", "http", "own:8080"},
      {"untrusted peer's headers ignored", "192.0.2.7", "198.51.100.1", "https", "evil.example",
       "192.0.2.7", "http", "own:8080"},
      {"trusted proxy", "127.0.0.1", "198.51.100.1", "https", "editor.example.com", "198.51.100.1",
       "https", "editor.example.com"},
      {"client-made entries before the real one", "127.0.0.1", "203.0.113.9, 198.51.100.1", "", "",
       "198.51.100.1", "http", "own:8080"},
      {"chain of our proxies", "127.0.0.1", "198.51.100.1, 10.0.0.2", "https", "", "198.51.100.1",
       "https", "own:8080"},
      {"odd proto ignored", "127.0.0.1", "", "gopher", "", "127.0.0.1", "http", "own:8080"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ClientView view =
        SeenClient(c.peer, false, "own:8080", c.forwardedFor, c.proto, c.host, proxies);
    EXPECT_EQ(view.address, c.address);
    EXPECT_EQ(view.scheme, c.scheme);
    EXPECT_EQ(view.host, c.seenHost);
  }
}

// Tokens are accepted from listed and own origins alike, and an unlisted or missing origin is
// refused even with a good token. The secret is accepted only from an own origin while
// secretAllowed is set; a listed host page with no token is refused although its secret is right.
TEST(AdmissionTest, TokensForListedOriginsSecretsOnlyForTheServersOwnPages) {
  Gate gate;
  gate.ownOrigins = {"http://127.0.0.1:8080"};
  gate.origins = {"https://cms.example.com"};
  gate.tokenKey = std::string(kKey);
  gate.secret = "s3cret";
  const std::string good = Hs256Token(Claims(), kKey);
  const std::string forged = Hs256Token(Claims(), "not the key, but just as long as one");
  const struct {
    std::string_view name, origin;
    std::optional<std::string_view> token, secret;
    bool secretAllowed;
    std::string_view why;  // empty: admitted
  } cases[] = {
      {"host page with token", "https://cms.example.com", good, {}, true, ""},
      {"host page, forged token", "https://cms.example.com", forged, {}, true, "signature"},
      {"host page, no token", "https://cms.example.com", {}, "s3cret", true, "no token"},
      {"unlisted origin with good token", "https://evil.example", good, {}, true, "may not embed"},
      {"no origin", "", good, {}, true, "may not embed"},
      {"demo page with secret", "http://127.0.0.1:8080", {}, "s3cret", true, ""},
      {"demo page, wrong secret", "http://127.0.0.1:8080", {}, "guess", true, "secret"},
      {"demo page, secret not allowed",
       "http://127.0.0.1:8080",
       {},
       "s3cret",
       false,
       "only with a token"},
      {"own page with token, secret not allowed", "http://127.0.0.1:8080", good, {}, false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The one gate is reused, so the only field that varies per case is set before each admission.
    gate.secretAllowed = c.secretAllowed;
    const Admission admission =
        Admit(Credentials{c.origin, c.token, c.secret}, gate, std::chrono::system_clock::now());
    EXPECT_EQ(admission.admitted, c.why.empty()) << admission.why;
    if (!c.why.empty()) {
      EXPECT_NE(admission.why.find(c.why), std::string::npos) << admission.why;
    }
  }
}

// Names are percent-escaped so different names never share a file: '.', '/' and '%' itself are
// escaped, which keeps "a%2Fb" apart from "a/b". Long names are cut to at most 180 characters yet
// stay distinct, as 300 and 301 x's show.
TEST(PersonStoreTest, EveryNameGetsItsOwnPlainFile) {
  EXPECT_EQ(PersonStoreName("ann"), "ann.db");
  EXPECT_EQ(PersonStoreName("../etc/passwd"), "%2E%2E%2Fetc%2Fpasswd.db");
  EXPECT_NE(PersonStoreName("a/b"), PersonStoreName("a_b"));
  EXPECT_NE(PersonStoreName("a%2Fb"), PersonStoreName("a/b"));
  const std::string longName(300, 'x');
  EXPECT_LE(PersonStoreName(longName).size(), 180u);
  EXPECT_NE(PersonStoreName(longName), PersonStoreName(longName + "y"));
}

}  // namespace
}  // namespace quillet::web
