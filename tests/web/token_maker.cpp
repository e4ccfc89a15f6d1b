/*
 * Builds JWT-shaped tokens for tests. Header and claims are each base64url encoded without padding
 * and joined by a dot; an HMAC-SHA256 over that joined text, computed with OpenSSL, is encoded and
 * appended after another dot. Hs256Token and UnsignedToken fix the header, and UnsignedToken ends
 * with a dot and an empty signature. EpochIn gives Unix seconds for expiry claims.
 */
#include "token_maker.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

namespace quillet::web::testing {
namespace {

// Every three bytes become four digits; one or two bytes left over become two or three digits,
// with no '=' padding. Example: "M" is 0x4D, n is 0x4D0000, and the digits at 19 and 16 give "TQ".
std::string Base64Url(std::string_view bytes) {
  static constexpr char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string out;
  std::size_t i = 0;
  // Casting to unsigned char keeps bytes at or above 0x80 from sign-extending into the higher bits
  // of n.
  for (; i + 2 < bytes.size(); i += 3) {
    const unsigned n = static_cast<unsigned char>(bytes[i]) << 16 |
                       static_cast<unsigned char>(bytes[i + 1]) << 8 |
                       static_cast<unsigned char>(bytes[i + 2]);
    for (int shift = 18; shift >= 0; shift -= 6)
      out += kDigits[(n >> shift) & 63];
  }
  if (i + 1 == bytes.size()) {
    const unsigned n = static_cast<unsigned char>(bytes[i]) << 16;
    out += kDigits[(n >> 18) & 63];
    out += kDigits[(n >> 12) & 63];
  } else if (i + 2 == bytes.size()) {
    const unsigned n =
        static_cast<unsigned char>(bytes[i]) << 16 | static_cast<unsigned char>(bytes[i + 1]) << 8;
    out += kDigits[(n >> 18) & 63];
    out += kDigits[(n >> 12) & 63];
    out += kDigits[(n >> 6) & 63];
  }
  return out;
}

}  // namespace

std::string SignToken(std::string_view header, std::string_view claims, std::string_view key) {
  const std::string signedPart = Base64Url(header) + "." + Base64Url(claims);
  unsigned char mac[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  // mac holds up to EVP_MAX_MD_SIZE bytes, and length comes back as the digest's size, 32 for
  // SHA-256; only those bytes are encoded.
  HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
       reinterpret_cast<const unsigned char*>(signedPart.data()), signedPart.size(), mac, &length);
  return signedPart + "." + Base64Url(std::string_view(reinterpret_cast<const char*>(mac), length));
}

std::string Hs256Token(std::string_view claims, std::string_view key) {
  return SignToken(R"({"alg":"HS256","typ":"JWT"})", claims, key);
}

std::string UnsignedToken(std::string_view claims) {
  return Base64Url(R"({"alg":"none","typ":"JWT"})") + "." + Base64Url(claims) + ".";
}

// A negative ahead gives a time in the past, for an expiry that has already passed.
long long EpochIn(std::chrono::seconds ahead) {
  return std::chrono::duration_cast<std::chrono::seconds>(
             (std::chrono::system_clock::now() + ahead).time_since_epoch())
      .count();
}

}  // namespace quillet::web::testing
