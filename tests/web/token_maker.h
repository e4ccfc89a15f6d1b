// Signs tokens as a host's backend does (HS256 over base64url JSON), and makes the broken
// ones a server must refuse.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace quillet::web::testing {

// header.claims.signature with HMAC-SHA256 under key (the header and claims as given).
std::string SignToken(std::string_view header, std::string_view claims, std::string_view key);
// An HS256 token with claims under key.
std::string Hs256Token(std::string_view claims, std::string_view key);
// An "alg": "none" token with claims and no signature.
std::string UnsignedToken(std::string_view claims);
// Seconds since 1970 of now + ahead, for "exp".
long long EpochIn(std::chrono::seconds ahead);

}  // namespace quillet::web::testing
