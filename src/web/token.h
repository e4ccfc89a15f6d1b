// The tokens a host's backend signs for its people: a JSON Web Token (HS256) with the key
// the server's configuration shares with the host. It must carry an expiry ("exp", seconds
// since 1970); it may name the person ("sub"), make the editor read-only ("readonly": true)
// and fix presentation params for that person ("params": {"fontname": "Arial", ...}).
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "web/json.h"

namespace quillet::web {

struct TokenClaims {
  std::chrono::system_clock::time_point expires;
  // The person the host vouches for; none: someone the server does not know.
  std::optional<std::string> user;
  bool readOnly = false;
  // Presentation params that override the page's (an object), or null.
  json::Value params;
};

// Verifies token against key at the time now: HS256 only, signed with key, "exp" present
// and still ahead, the optional claims of their kinds. On failure: nullopt, and why says
// what is wrong with it in words a page may show.
std::optional<TokenClaims> VerifyToken(std::string_view token, std::string_view key,
                                       std::chrono::system_clock::time_point now, std::string& why);

}  // namespace quillet::web
