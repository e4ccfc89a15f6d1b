// The texts shown for the network error codes of the picture upload, localized by the
// key "net" followed by the code's digits.
#pragma once

#include <cstdint>
#include <string>

namespace quillet::upload {

// Codes of the network errors the upload reports (the platform's published values).
namespace neterr {
inline constexpr std::int32_t kTimeout = 12002;
inline constexpr std::int32_t kExtendedError = 12003;
inline constexpr std::int32_t kInternalError = 12004;
inline constexpr std::int32_t kNameNotResolved = 12007;
inline constexpr std::int32_t kIncorrectUserName = 12013;
inline constexpr std::int32_t kIncorrectPassword = 12014;
inline constexpr std::int32_t kLoginFailure = 12015;
inline constexpr std::int32_t kCannotConnect = 12029;
inline constexpr std::int32_t kConnectionAborted = 12030;
inline constexpr std::int32_t kConnectionReset = 12031;
inline constexpr std::int32_t kInvalidServerResponse = 12152;
inline constexpr std::int32_t kSecurityChannelError = 12157;
}  // namespace neterr

// The localized text for code: its own "net<code>" entry for the listed codes (12007 in
// two localized lines), else "Error details not available." (key "netErr").
std::u16string NetErrorText(std::int32_t code);

}  // namespace quillet::upload
