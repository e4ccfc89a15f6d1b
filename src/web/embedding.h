// Who may open an editor: the page's origin, the host's token or the demo page's secret,
// and what a trusted reverse proxy says about the client. Pure decisions; the server feeds
// them what the request carries.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "web/token.h"

namespace quillet::web {

// An origin as browsers write it, normalized: "scheme://host[:port]" in lower case, the
// scheme's default port dropped; nullopt for anything that is no http or https origin
// (a path, user info, "null").
std::optional<std::string> NormalOrigin(std::string_view text);

// A public address of the server: an http or https URL with no query, normalized to
// "scheme://host[:port]/path/" (the origin as NormalOrigin writes it, the path ending in a
// slash); nullopt for anything else.
std::optional<std::string> NormalPublicUrl(std::string_view text);
// The origin of a normalized public URL.
std::string OriginOf(std::string_view publicUrl);

// What the server knows of a request's client and of the address the page used.
struct ClientView {
  std::string address;  // the client's IP address
  std::string scheme;   // "http" or "https", as the page addressed the server
  std::string host;     // the Host the page used ("name" or "name:port")
};

// The client of a request from peer: peer itself, unless peer is one of proxies, whose
// X-Forwarded-For (the right-most address that is not a proxy), X-Forwarded-Proto and
// X-Forwarded-Host are then believed. tls: the connection itself is TLS.
ClientView SeenClient(std::string_view peer, bool tls, std::string_view host,
                      std::string_view forwardedFor, std::string_view forwardedProto,
                      std::string_view forwardedHost, const std::vector<std::string>& proxies);

// What a WebSocket request brings to be let in.
struct Credentials {
  std::string_view origin;                 // its Origin header
  std::optional<std::string_view> token;   // ?token=
  std::optional<std::string_view> secret;  // ?secret=
};

// What the server holds them against.
struct Gate {
  std::vector<std::string> ownOrigins;  // the server's own pages' origins (normalized)
  std::vector<std::string> origins;     // origins allowed to embed (normalized)
  std::string tokenKey;                 // empty: no tokens
  std::string secret;                   // the per-run secret
  bool secretAllowed = true;            // whether the secret alone lets a page in
};

struct Admission {
  bool admitted = false;
  std::string why;  // the reason a refused page shows
  std::optional<TokenClaims> claims;
};

// A token lets in a page of an allowed origin (or of the server itself); the secret only a
// page of the server itself, and only where the gate allows it.
Admission Admit(const Credentials& credentials, const Gate& gate,
                std::chrono::system_clock::time_point now);

// Whether a secret the page gave equals the server's, in a time that does not tell how
// much of it matched.
bool SameSecret(std::string_view given, std::string_view expected);

}  // namespace quillet::web
