/*
 * Name tests and text surgery on URLs and file paths, with FileExists the only call that touches
 * the file system. ResolveUrl combines the tests with JoinUrl and the thread's page location.
 */
#include "html/file_functions.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "html/page_location.h"
#include "platform/access/access.h"
#include "platform/text/text.h"

namespace quillet::html {

bool FileExists(std::u16string_view path) {
  if (path.empty()) return false;
  std::error_code error;
  const std::filesystem::path file(text::ToUtf8(path));
  // The access check comes first; then an error from file_size, as for a folder, makes the result
  // false.
  if (!access::MayRead(file)) return false;
  static_cast<void>(std::filesystem::file_size(file, error));
  return !error;
}

bool IsAbsoluteUrl(std::u16string_view url) {
  // Any colon counts, so "c:\x" and "mailto:a" are both absolute.
  return url.starts_with(u"//") || url.find(u':') != std::u16string_view::npos;
}

bool IsRelativeUrl(std::u16string_view url) {
  return !IsAbsoluteUrl(url);
}

bool IsRootRelativeUrl(std::u16string_view url) {
  return IsRelativeUrl(url) && url.starts_with(u'/');
}

void SlashesForBackslashes(std::u16string& text) {
  std::ranges::replace(text, u'\\', u'/');
}

void ResolveUrl(std::u16string& url) {
  // Slashes are fixed before the test, so "\\host\x" reads as "//host/x" and counts as absolute.
  SlashesForBackslashes(url);
  if (IsAbsoluteUrl(url)) return;
  const PageLocation& page = ThreadPageLocation();
  // Where the site root is a file location, "/..." is an absolute file path, as a drive
  // path such as c:\x is.
  if (IsRootRelativeUrl(url) && text::StartsWith(page.baseUrl, u"file:", text::Compare::Text)) {
    return;
  }
  url = JoinUrl(IsRootRelativeUrl(url) ? page.baseUrl : page.folderUrl, url);
}

std::u16string ResolveUrl(std::u16string_view url) {
  std::u16string resolved(url);
  ResolveUrl(resolved);
  return resolved;
}

std::u16string JoinUrl(std::u16string_view base, std::u16string_view rel) {
  if (base.empty()) return std::u16string(rel);
  if (rel.empty()) return std::u16string(base);
  const bool baseSlash = base.ends_with(u'/');
  const bool relSlash = rel.starts_with(u'/');
  std::u16string joined(base);
  if (baseSlash && relSlash) {
    joined.pop_back();
  } else if (!baseSlash && !relSlash) {
    joined += u'/';
  }
  joined += rel;
  return joined;
}

UrlParts SplitUrl(std::u16string_view url) {
  std::u16string s(url);
  SlashesForBackslashes(s);
  const std::size_t authority = s.find(u"//");
  // The host begins after the first "//", or at the start when there is none, so "c:/x/y" splits
  // into "c:" and "/x/y".
  const std::size_t from = authority == std::u16string::npos ? 0 : authority + 2;
  const std::size_t slash = s.find(u'/', from);
  if (slash == std::u16string::npos) return {std::move(s), u"/"};
  UrlParts parts{s.substr(0, slash), s.substr(slash)};
  if (parts.path.ends_with(u'/')) parts.path.pop_back();
  if (parts.path.empty()) parts.path.push_back(u'/');
  return parts;
}

std::u16string FileNameOfPath(std::u16string_view path) {
  // Only "/" separates, so backslash paths need SlashesForBackslashes first.
  const std::size_t slash = path.rfind(u'/');
  return std::u16string(slash == std::u16string_view::npos ? path : path.substr(slash + 1));
}

std::u16string FolderOfPath(std::u16string_view path) {
  const std::size_t slash = path.rfind(u'/');
  return slash == std::u16string_view::npos ? std::u16string()
                                            : std::u16string(path.substr(0, slash + 1));
}

std::u16string FileExtension(std::u16string_view path) {
  const std::size_t dot = path.rfind(u'.');
  return dot == std::u16string_view::npos ? std::u16string() : std::u16string(path.substr(dot + 1));
}

}  // namespace quillet::html
