// Whether a directory entry matches a name that may hold the wildcards '*' (any run of
// characters) and '?' (exactly one character) in its last part.
#pragma once

#include <string_view>

namespace quillet::filestream {

// Exact, case-sensitive match of name against a '*'/'?' pattern.
bool WildcardMatch(std::u16string_view pattern, std::u16string_view name);

// True when an entry (file, directory or link, even a dangling one) matches path. Only
// the last part may hold wildcards; the entries "." and ".." never match a wildcard.
bool AnyEntryMatches(std::u16string_view path);

}  // namespace quillet::filestream
