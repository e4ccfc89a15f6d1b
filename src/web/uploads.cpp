/*
 * Handles the files a person sends into a session and the folders they land in. Names from a
 * browser are reduced to a single plain file name, and StoreUpload writes the bytes under that
 * name or a numbered variant so that no existing entry is overwritten. Session folders are created
 * fresh with owner-only permissions and removed whole afterwards. PersonStoreName maps a user name
 * to a store file name reversibly, adding a digest only when the result is too long.
 */
#include "web/uploads.h"

#include <cstdint>

#include <algorithm>
#include <fstream>
#include <system_error>

#include "platform/text/text.h"

namespace quillet::web {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kMaxNameLength = 120;

// ASCII letters, digits and the listed punctuation are kept; non-ASCII code units are kept too,
// except 0xFEFF and the range 0x2028 to 0x202E.
bool IsKeptCharacter(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
         c == u' ' || c == u'-' || c == u'_' || c == u'.' || c == u'(' || c == u')' ||
         (c > 0x7F && c != 0xFEFF && (c < 0x2028 || c > 0x202E));
}

}  // namespace

bool IsPlainFileName(std::u16string_view name) {
  // A leading dot also rules out "." and ".." and hidden names.
  if (name.empty() || name.size() > kMaxNameLength || name.front() == u'.') return false;
  return std::all_of(name.begin(), name.end(), [](char16_t c) {
    return c >= 0x20 && c != 0x7F && c != u'/' && c != u'\\' && c != u':';
  });
}

std::u16string SafeFileName(std::u16string_view given) {
  const std::size_t slash = given.find_last_of(u"/\\");
  if (slash != std::u16string_view::npos) given.remove_prefix(slash + 1);
  std::u16string name;
  for (const char16_t c : given) {
    // Leading dots and blanks are skipped before anything is kept; trailing ones are trimmed after
    // the cut, so "..photo. " becomes "photo".
    if (name.empty() && (c == u'.' || c == u' ')) continue;
    name += IsKeptCharacter(c) ? c : u'_';
    if (name.size() == kMaxNameLength) break;
  }
  while (!name.empty() && (name.back() == u' ' || name.back() == u'.'))
    name.pop_back();
  if (name.empty()) name = u"picture";
  return name;
}

std::optional<std::u16string> StoreUpload(const fs::path& folder, std::u16string_view given,
                                          std::string_view bytes) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return std::nullopt;
  const std::u16string safe = SafeFileName(given);
  const std::size_t dot = safe.rfind(u'.');
  // The number goes before the last dot, e.g. "photo.png" taken gives "photo-2.png", then
  // "photo-3.png"; a name without a dot gets "-2" at its end. After 999 tries the upload is
  // refused.
  const std::u16string stem = dot == std::u16string::npos || dot == 0 ? safe : safe.substr(0, dot);
  const std::u16string extension = stem.size() == safe.size() ? u"" : safe.substr(dot);
  for (int number = 1; number < 1000; ++number) {
    std::u16string name =
        number == 1 ? safe : stem + u"-" + text::FromUtf8(std::to_string(number)) + extension;
    const fs::path file = folder / text::ToUtf8(name);
    // symlink_status does not follow links, so a link, even one whose target is missing, counts as
    // a taken name.
    if (fs::exists(fs::symlink_status(file, ec))) continue;
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
      fs::remove(file, ec);
      return std::nullopt;
    }
    return name;
  }
  return std::nullopt;
}

fs::path MakeSessionFolder(const fs::path& parent, std::string_view id) {
  const fs::path base = parent.empty() ? fs::temp_directory_path() : parent;
  fs::create_directories(base);
  const fs::path folder = base / ("quillet-session-" + std::string(id));
  // create_directory returns false for an existing folder, so an existing folder is never reused.
  if (!fs::create_directory(folder)) {
    throw fs::filesystem_error("the session's folder exists already", folder,
                               std::make_error_code(std::errc::file_exists));
  }
  // Replacing all permissions with owner_all leaves the group and others with no access at all.
  fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace);
  return folder;
}

void RemoveSessionFolder(const fs::path& folder) {
  if (folder.empty()) return;
  std::error_code ec;
  fs::remove_all(folder, ec);
}

std::string PersonStoreName(std::string_view user) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  constexpr std::size_t kMaxLength = 150;
  std::string name;
  for (const char c : user) {
    const auto byte = static_cast<unsigned char>(c);
    const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      c == '-' || c == '_';
    if (kept) {
      name += c;
    } else {
      name += '%';
      name += kHex[byte >> 4];
      name += kHex[byte & 0xF];
    }
  }
  // Only the hex escaping can make the name this long. The digest runs over the raw user bytes,
  // and its 64 bits are appended as 16 hex digits after '~', so a cut name is 167 characters
  // before ".db".
  if (name.size() > kMaxLength) {
    // FNV-1a over the whole name: long names that share their start still differ.
    std::uint64_t digest = 14695981039346656037ull;
    for (const char c : user) {
      digest ^= static_cast<unsigned char>(c);
      digest *= 1099511628211ull;
    }
    name.resize(kMaxLength);
    name += '~';
    for (int shift = 60; shift >= 0; shift -= 4)
      name += kHex[(digest >> shift) & 0xF];
  }
  return name + ".db";
}

}  // namespace quillet::web
