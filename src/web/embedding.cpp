/*
 * Decides whether a WebSocket request may open an editor and who its client is, using only strings
 * the caller passes in. Origins and public URLs are normalized (lower case, default port dropped,
 * trailing slashes handled) so that Admit can compare them with the gate's lists by plain string
 * equality. SeenClient believes forwarding headers only when the connecting peer is a listed
 * proxy. SameSecret compares secrets through OpenSSL's CRYPTO_memcmp.
 */
#include "web/embedding.h"

#include <algorithm>

#include <openssl/crypto.h>

namespace quillet::web {
namespace {

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lower;
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
    text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
    text.remove_suffix(1);
  return text;
}

// The parts of a comma-separated header, blanks trimmed.
std::vector<std::string_view> ListOf(std::string_view header) {
  std::vector<std::string_view> parts;
  // An empty header gives no parts, and a trailing comma adds none: "a," gives just "a", while
  // "a,,b" keeps an empty middle part.
  while (!header.empty()) {
    const std::size_t comma = header.find(',');
    parts.push_back(Trimmed(header.substr(0, comma)));
    if (comma == std::string_view::npos) break;
    header.remove_prefix(comma + 1);
  }
  return parts;
}

bool Listed(const std::vector<std::string>& list, std::string_view item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

// Only lower-case letters pass, so callers lower-case first; '/', '@' and '?' fail, which rejects
// paths, user info and queries.
bool IsHostText(std::string_view host) {
  return !host.empty() && std::all_of(host.begin(), host.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-' || c == ':' ||
           c == '[' || c == ']';
  });
}

}  // namespace

std::optional<std::string> NormalOrigin(std::string_view text) {
  std::string origin = Lower(Trimmed(text));
  while (origin.ends_with('/'))
    origin.pop_back();
  std::string_view scheme;
  if (origin.starts_with("http://")) {
    scheme = "http";
  } else if (origin.starts_with("https://")) {
    scheme = "https";
  } else {
    return std::nullopt;
  }
  std::string host = origin.substr(scheme.size() + 3);
  if (!IsHostText(host)) return std::nullopt;
  const std::string defaultPort = scheme == "http" ? ":80" : ":443";
  if (host.ends_with(defaultPort)) host.erase(host.size() - defaultPort.size());
  return std::string(scheme) + "://" + host;
}

std::optional<std::string> NormalPublicUrl(std::string_view text) {
  text = Trimmed(text);
  const std::size_t schemeEnd = text.find("://");
  if (schemeEnd == std::string_view::npos) return std::nullopt;
  const std::size_t pathStart = text.find('/', schemeEnd + 3);
  const auto origin = NormalOrigin(text.substr(0, pathStart));
  if (!origin) return std::nullopt;
  std::string path(pathStart == std::string_view::npos ? "/" : text.substr(pathStart));
  const bool plain = std::all_of(path.begin(), path.end(), [](char c) {
    return c > ' ' && c < 0x7F && c != '?' && c != '#' && c != '\\' && c != '"';
  });
  if (!plain || path.find("/../") != std::string::npos || path.find("/./") != std::string::npos)
    return std::nullopt;
  if (!path.ends_with('/')) path += '/';
  return *origin + path;
}

// Expects a URL shaped as NormalPublicUrl writes it; the origin ends at the first '/' after "://".
std::string OriginOf(std::string_view publicUrl) {
  const std::size_t pathStart = publicUrl.find('/', publicUrl.find("://") + 3);
  return std::string(publicUrl.substr(0, pathStart));
}

ClientView SeenClient(std::string_view peer, bool tls, std::string_view host,
                      std::string_view forwardedFor, std::string_view forwardedProto,
                      std::string_view forwardedHost, const std::vector<std::string>& proxies) {
  ClientView view{std::string(peer), tls ? "https" : "http", std::string(host)};
  if (!Listed(proxies, peer)) return view;
  // Each proxy appends the address it heard from: the client is the last one that is not
  // a proxy of ours (those before it could be made up by the client).
  const auto chain = ListOf(forwardedFor);
  for (auto hop = chain.rbegin(); hop != chain.rend(); ++hop) {
    if (hop->empty()) break;
    view.address = std::string(*hop);
    if (!Listed(proxies, *hop)) break;
  }
  // The nearest proxy's word counts: the last value of each list.
  if (const auto protos = ListOf(forwardedProto); !protos.empty()) {
    const std::string proto = Lower(protos.back());
    // Any other value leaves the scheme of the connection itself.
    if (proto == "http" || proto == "https") view.scheme = proto;
  }
  if (const auto hosts = ListOf(forwardedHost); !hosts.empty() && !hosts.back().empty()) {
    view.host = std::string(hosts.back());
  }
  return view;
}

Admission Admit(const Credentials& credentials, const Gate& gate,
                std::chrono::system_clock::time_point now) {
  Admission admission;
  const auto origin = NormalOrigin(credentials.origin);
  const bool own = origin && Listed(gate.ownOrigins, *origin);
  const bool embedding = origin && Listed(gate.origins, *origin);
  // An origin that fails to normalize, such as "null", counts as neither; the message quotes the
  // header as sent, or "this site" when it was empty.
  if (!own && !embedding) {
    admission.why =
        "pages of " +
        (credentials.origin.empty() ? std::string("this site") : std::string(credentials.origin)) +
        " may not embed this editor";
    return admission;
  }
  // A token is decided alone: VerifyToken's verdict and reason are final, and a refused token is
  // not retried as a secret.
  if (credentials.token && !credentials.token->empty()) {
    admission.claims = VerifyToken(*credentials.token, gate.tokenKey, now, admission.why);
    admission.admitted = admission.claims.has_value();
    return admission;
  }
  if (!own) {
    admission.why = "the page gave the editor no token";
    return admission;
  }
  if (!gate.secretAllowed) {
    admission.why = "this server lets pages in only with a token";
    return admission;
  }
  // An empty server secret never admits, even when the page also gave an empty one.
  if (!credentials.secret || !SameSecret(*credentials.secret, gate.secret) || gate.secret.empty()) {
    admission.why = "the page's secret is not this server's";
    return admission;
  }
  admission.admitted = true;
  return admission;
}

bool SameSecret(std::string_view given, std::string_view expected) {
  // Lengths are compared first; for equal lengths, CRYPTO_memcmp reads every byte whatever the
  // position of the first difference.
  return given.size() == expected.size() &&
         CRYPTO_memcmp(given.data(), expected.data(), expected.size()) == 0;
}

}  // namespace quillet::web
