/*
 * Checks a token a host's backend issued and turns its claims into TokenClaims. Cheap shape checks
 * come first, then libjwt decodes the token against the shared key, the algorithm is pinned to
 * HS256, and the claims JSON is read and checked field by field. Every failure sets why and
 * returns nullopt; why is left untouched on success.
 */
#include "web/token.h"

#include <jwt.h>

#include <cstdlib>
#include <memory>

namespace quillet::web {
namespace {

// Deleters for the libjwt token and the malloc'd claims text, so that every early return below
// frees them.
struct JwtFree {
  void operator()(jwt_t* token) const { jwt_free(token); }
};
struct TextFree {
  void operator()(char* text) const { std::free(text); }
};

// Tokens longer than this are no token a host sends.
constexpr std::size_t kMaxTokenLength = 8192;

// True only for exactly two dots, e.g. "a.b.c"; "a.b" and "a.b.c.d" fail, and with no dot at all
// second stays npos so the result is false.
bool HasThreeParts(std::string_view token) {
  const std::size_t first = token.find('.');
  const std::size_t second = first == std::string_view::npos ? first : token.find('.', first + 1);
  return second != std::string_view::npos && token.find('.', second + 1) == std::string_view::npos;
}

}  // namespace

std::optional<TokenClaims> VerifyToken(std::string_view token, std::string_view key,
                                       std::chrono::system_clock::time_point now,
                                       std::string& why) {
  if (key.empty()) {
    why = "this server takes no tokens";
    return std::nullopt;
  }
  // The library reads a C string, so a NUL inside the token would end it early and only a prefix
  // would be checked; such tokens are refused here.
  if (token.empty() || token.size() > kMaxTokenLength || !HasThreeParts(token) ||
      token.find('\0') != std::string_view::npos) {
    why = "the token is not a token";
    return std::nullopt;
  }
  const std::string text(token);
  jwt_t* raw = nullptr;
  // With a key, the library checks the signature against it (and refuses an unsigned
  // token); the algorithm is checked here again so that only HS256 is taken.
  const int failed =
      jwt_decode(&raw, text.c_str(), reinterpret_cast<const unsigned char*>(key.data()),
                 static_cast<int>(key.size()));
  // Taken over before failed is looked at, so a token the library allocated is freed on the
  // failure path too.
  const std::unique_ptr<jwt_t, JwtFree> decoded(raw);
  if (failed != 0 || !decoded) {
    why = "the token's signature does not match (or the token is not a token)";
    return std::nullopt;
  }
  if (jwt_get_alg(decoded.get()) != JWT_ALG_HS256) {
    why = "the token is not signed with HS256";
    return std::nullopt;
  }
  const std::unique_ptr<char, TextFree> grants(jwt_get_grants_json(decoded.get(), nullptr));
  const auto claims = grants ? json::Parse(grants.get()) : std::nullopt;
  if (!claims || !claims->IsObject()) {
    why = "the token's claims are not an object";
    return std::nullopt;
  }
  const auto expires = (*claims)["exp"].Number();
  if (!expires) {
    why = "the token has no expiry";
    return std::nullopt;
  }
  // exp is read as a double number of seconds since the clock's epoch; a fraction is kept down to
  // the clock's resolution, e.g. exp 1.5 is 1.5 s after the epoch.
  const auto expiry = std::chrono::system_clock::time_point(
      std::chrono::duration_cast<std::chrono::system_clock::duration>(
          std::chrono::duration<double>(*expires)));
  // An expiry equal to now already counts as expired.
  if (expiry <= now) {
    why = "the token has expired";
    return std::nullopt;
  }
  TokenClaims result;
  result.expires = expiry;
  // sub is optional, but when present it must be a non-empty string; a number or "" is refused
  // rather than ignored.
  if (claims->Has("sub")) {
    const std::string* user = (*claims)["sub"].String();
    if (user == nullptr || user->empty()) {
      why = "the token's sub is not a name";
      return std::nullopt;
    }
    result.user = *user;
  }
  if (claims->Has("readonly")) {
    const auto readOnly = (*claims)["readonly"].Bool();
    if (!readOnly) {
      why = "the token's readonly is not true or false";
      return std::nullopt;
    }
    result.readOnly = *readOnly;
  }
  if (claims->Has("params")) {
    if (!(*claims)["params"].IsObject()) {
      why = "the token's params are not an object";
      return std::nullopt;
    }
    result.params = (*claims)["params"];
  }
  return result;
}

}  // namespace quillet::web
