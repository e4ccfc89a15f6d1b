/*
 * Text helpers the web server applies to request data and to the pages it sends. Query parsing
 * builds on PercentDecode, and SafeRelativePath decodes the target's path before splitting it into
 * segments. The type lookups match either by a lower-case extension or by leading bytes; the rest
 * are single-pass string transforms.
 */
#include "web/http_text.h"

#include <array>

#include "platform/net/url.h"

namespace quillet::web {
namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Only the text side is lowered, so end must be given in lower case, as every entry of kTypes is.
bool EndsWith(std::string_view text, std::string_view end) {
  if (text.size() < end.size()) return false;
  for (std::size_t i = 0; i < end.size(); ++i) {
    char c = text[text.size() - end.size() + i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    if (c != end[i]) return false;
  }
  return true;
}

}  // namespace

std::string PercentDecode(std::string_view text, bool plusIsSpace) {
  std::string out;
  out.reserve(text.size());
  // A '%' without two hex digits after it is copied as it stands, so "%2" and "%zz" survive.
  // "a%20b+c" gives "a b+c", or "a b c" with plusIsSpace.
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '+' && plusIsSpace) {
      out += ' ';
    } else if (c == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
               HexValue(text[i + 2]) >= 0) {
      out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

std::vector<std::pair<std::string, std::string>> ParseQuery(std::string_view query) {
  std::vector<std::pair<std::string, std::string>> fields;
  while (!query.empty()) {
    const std::size_t amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    // Empty pairs are skipped ("a=1&&b" yields two fields), and a name without '=' gets an empty
    // value; repeated names are all kept in order.
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    if (pair.empty()) continue;
    const std::size_t eq = pair.find('=');
    fields.emplace_back(
        PercentDecode(pair.substr(0, eq), true),
        eq == std::string_view::npos ? std::string() : PercentDecode(pair.substr(eq + 1), true));
  }
  return fields;
}

std::optional<std::string> QueryField(std::string_view query, std::string_view name) {
  for (auto& [field, value] : ParseQuery(query)) {
    // The first occurrence wins when a name repeats.
    if (field == name) return std::move(value);
  }
  return std::nullopt;
}

std::optional<std::string> SafeRelativePath(std::string_view target) {
  const auto split = net::SplitRequestTarget(target);
  if (!split) return std::nullopt;
  // Decoding comes before splitting, so "%2F" acts as a separator and "%2e%2e" is refused as "..".
  const std::string path = PercentDecode(split->path, false);
  if (path.empty() || path[0] != '/') return std::nullopt;
  std::string out;
  std::size_t at = 1;
  while (at <= path.size()) {
    const std::size_t slash = std::min(path.find('/', at), path.size());
    const std::string_view segment = std::string_view(path).substr(at, slash - at);
    at = slash + 1;
    // Empty segments from doubled slashes are dropped: "/a//b" gives "a/b".
    if (segment.empty()) continue;
    if (segment == "." || segment == ".." || segment.find('\\') != std::string_view::npos ||
        segment.find('\0') != std::string_view::npos ||
        segment.find(':') != std::string_view::npos) {
      return std::nullopt;
    }
    if (!out.empty()) out += '/';
    out += segment;
  }
  // A trailing slash or a bare "/" names a folder: "/docs/" gives "docs/index.html", and "/" gives
  // "index.html".
  if (out.empty() || path.back() == '/') {
    if (!out.empty()) out += '/';
    out += "index.html";
  }
  return out;
}

std::string_view ContentTypeOf(std::string_view path) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 12> kTypes = {{
      {".html", "text/html; charset=utf-8"},
      {".htm", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".gif", "image/gif"},
      {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},
      {".json", "application/json"},
      {".txt", "text/plain; charset=utf-8"},
  }};
  // The first matching extension wins, compared without regard to ASCII case, so "PHOTO.JPG" is
  // image/jpeg; anything unmatched is served as octet-stream.
  for (const auto& [extension, type] : kTypes) {
    if (EndsWith(path, extension)) return type;
  }
  return "application/octet-stream";
}

// Only the first few bytes are looked at; an empty result means none of the four signatures
// matched.
std::string_view PictureTypeOf(std::string_view bytes) {
  if (bytes.starts_with("\x89PNG\r\n\x1a\n")) return "image/png";
  if (bytes.starts_with("\xff\xd8\xff")) return "image/jpeg";
  if (bytes.starts_with("GIF87a") || bytes.starts_with("GIF89a")) return "image/gif";
  if (bytes.starts_with("BM")) return "image/bmp";
  return {};
}

std::string HtmlEscape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // Only these five characters change; all other bytes, non-ASCII ones included, pass through.
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string WithSecret(std::string page, std::string_view secret) {
  static constexpr std::string_view kPlaceholder = "{{secret}}";
  std::size_t at = 0;
  while ((at = page.find(kPlaceholder, at)) != std::string::npos) {
    page.replace(at, kPlaceholder.size(), secret);
    // Searching resumes after the inserted secret, so a secret that itself contains the
    // placeholder is not expanded again and the loop ends.
    at += secret.size();
  }
  return page;
}

std::optional<std::string> DecodeBase64(std::string_view text) {
  std::string out;
  unsigned buffer = 0;
  int bits = 0;
  for (const char c : text) {
    int value = -1;
    // Both the standard and the URL-safe alphabets are accepted; '=' padding and blanks are
    // skipped wherever they appear.
    if (c >= 'A' && c <= 'Z')
      value = c - 'A';
    else if (c >= 'a' && c <= 'z')
      value = c - 'a' + 26;
    else if (c >= '0' && c <= '9')
      value = c - '0' + 52;
    else if (c == '+' || c == '-')
      value = 62;
    else if (c == '/' || c == '_')
      value = 63;
    else if (c == '=' || c == ' ' || c == '\n' || c == '\r' || c == '\t')
      continue;
    else
      return std::nullopt;
    buffer = (buffer << 6) | static_cast<unsigned>(value);
    bits += 6;
    // Each character adds six bits, and a byte is emitted once eight are held. Four characters
    // give 24 bits, which is three bytes; two characters give 12 bits, which is one byte, and the
    // last four bits are dropped. Bits shifted out of the top of buffer are never read.
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((buffer >> bits) & 0xFF);
    }
  }
  return out;
}

}  // namespace quillet::web
