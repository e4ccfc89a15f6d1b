/*
 * Decides whether any directory entry matches a path whose last part may hold '*' and '?'. A path
 * without wildcards is checked directly with lstat. Otherwise the parent directory is listed and
 * each name is tested with WildcardMatch, which scans forward and backtracks only to the most
 * recent '*'.
 */
#include "filestream/file_search.h"

#include <dirent.h>
#include <sys/stat.h>

#include <memory>
#include <string>

#include "platform/text/text.h"

namespace quillet::filestream {

bool WildcardMatch(std::u16string_view pattern, std::u16string_view name) {
  // Greedy scan with one backtrack point: the last '*' seen.
  std::size_t p = 0;
  std::size_t n = 0;
  // starP and starN record the last '*' and where in name it began matching; npos means no star
  // yet, so a mismatch then fails at once.
  std::size_t starP = std::u16string_view::npos;
  std::size_t starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == u'?' || pattern[p] == name[n])) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == u'*') {
      starP = p++;
      starN = n;
    } else if (starP != std::u16string_view::npos) {
      // The star takes one more character and matching resumes after it: for "a*c" against "abbc",
      // 'c' fails against the first 'b', so the star takes that 'b' and the scan retries at the
      // second one.
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  // Stars left at the end match the empty rest, so "ab*" matches "ab".
  while (p < pattern.size() && pattern[p] == u'*')
    ++p;
  return p == pattern.size();
}

bool AnyEntryMatches(std::u16string_view path) {
  if (path.empty()) return false;
  const std::size_t slash = path.rfind(u'/');
  const std::u16string_view last =
      slash == std::u16string_view::npos ? path : path.substr(slash + 1);
  struct stat st {};
  if (last.find_first_of(u"*?") == std::u16string_view::npos) {
    // lstat does not follow links, so a dangling link still counts as present.
    return ::lstat(text::ToUtf8(path).c_str(), &st) == 0;
  }
  std::string dir = slash == std::u16string_view::npos ? std::string(".")
                    : slash == 0                       ? std::string("/")
                                                       : text::ToUtf8(path.substr(0, slash));
  std::unique_ptr<DIR, int (*)(DIR*)> stream(::opendir(dir.c_str()), ::closedir);
  if (!stream) return false;
  while (const dirent* entry = ::readdir(stream.get())) {
    std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    if (WildcardMatch(last, text::FromUtf8(name))) return true;
  }
  return false;
}

}  // namespace quillet::filestream
