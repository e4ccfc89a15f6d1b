// File and URL name handling. URLs and paths are texts; "/" is the separator.
#pragma once

#include <string>
#include <string_view>

namespace quillet::html {

// True when the file's length can be read; false on any error (missing file, a folder,
// no permission).
bool FileExists(std::u16string_view path);

// True when url begins with "//" or contains ":" anywhere (schemes, mailto:, c:\x).
bool IsAbsoluteUrl(std::u16string_view url);
bool IsRelativeUrl(std::u16string_view url);
// Relative and beginning with "/".
bool IsRootRelativeUrl(std::u16string_view url);

// Turns every "\" into "/".
void SlashesForBackslashes(std::u16string& text);

// Makes url absolute against the page location of this user-interface thread: a
// root-relative URL is joined to the page's base URL, another relative URL to the page's
// folder; absolute URLs stay. When the base URL is a file location ("file:..."), a URL
// beginning with "/" is an absolute file path and stays too. Backslashes become slashes
// first.
void ResolveUrl(std::u16string& url);
[[nodiscard]] std::u16string ResolveUrl(std::u16string_view url);

// base and rel joined with exactly one "/" between them; either alone when the other is
// empty.
std::u16string JoinUrl(std::u16string_view base, std::u16string_view rel);

struct UrlParts {
  std::u16string root;  // scheme and host, e.g. "http://host:8080"
  std::u16string path;  // from the first "/" after the host, without a trailing "/"; at least "/"
};
UrlParts SplitUrl(std::u16string_view url);

// The part after the last "/", or the whole text when there is none.
std::u16string FileNameOfPath(std::u16string_view path);
// The part up to and including the last "/", or empty when there is none.
std::u16string FolderOfPath(std::u16string_view path);
// The part after the last "." (also when that dot is in a folder name), or empty.
std::u16string FileExtension(std::u16string_view path);

}  // namespace quillet::html
