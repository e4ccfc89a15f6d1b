// Small pieces of HTTP text handling the server needs: percent-decoding, query strings and
// form bodies, file types, HTML escaping, the secret's placeholder, picture sniffing.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillet::web {

// %XX decoded; in forms (plusIsSpace) a + is a blank. Bad escapes stay as they are.
std::string PercentDecode(std::string_view text, bool plusIsSpace);
// name=value pairs separated by &, decoded.
std::vector<std::pair<std::string, std::string>> ParseQuery(std::string_view query);
// The value of a query field, if present.
std::optional<std::string> QueryField(std::string_view query, std::string_view name);
// The path of a request target (origin or absolute form, split by the URL parser) below
// the web folder ("index.html" for "/"), or nullopt when it is no request target or would
// leave the folder (.. or . segments, backslashes, NUL, absolute parts).
std::optional<std::string> SafeRelativePath(std::string_view target);
// The content type of a file by its name's extension.
std::string_view ContentTypeOf(std::string_view path);
// The content type of picture bytes by their signature (PNG, JPEG, GIF, BMP), or empty.
std::string_view PictureTypeOf(std::string_view bytes);
// Text safe inside HTML element content and quoted attribute values.
std::string HtmlEscape(std::string_view text);
// Replaces every {{secret}} in a page with the secret.
std::string WithSecret(std::string page, std::string_view secret);
// Decodes base64 (blanks skipped); nullopt for other characters.
std::optional<std::string> DecodeBase64(std::string_view text);

}  // namespace quillet::web
