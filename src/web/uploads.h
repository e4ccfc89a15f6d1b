// The files a person sends from their own machine into their session (the file chooser's
// answer is one of them): plain names only, pictures only, below the session's own
// folder, which goes when the session ends.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quillet::web {

// A name with no folder in it: not empty, not "." or "..", no slash, backslash, NUL or
// other control character, not starting with a dot, at most 120 characters.
bool IsPlainFileName(std::u16string_view name);
// A plain file name made from what a browser gave: its last part, with characters other
// than letters, digits, blanks and - _ . ( ) turned into _, leading dots dropped, cut to
// 120 characters; "picture" when nothing is left.
std::u16string SafeFileName(std::u16string_view given);
// Writes bytes into folder under a safe name made from given (with -2, -3 ... before the
// extension when the name is taken); the name it was stored under, nullopt when writing
// failed.
std::optional<std::u16string> StoreUpload(const std::filesystem::path& folder,
                                          std::u16string_view given, std::string_view bytes);

// The file name a person's settings store has: letters, digits, - and _ kept, every other
// byte of the name's UTF-8 as %XX (so two names never share a file), cut to 150
// characters with a digest of the whole name after the cut; ".db" follows.
std::string PersonStoreName(std::string_view user);

// A new folder only this process's user may enter, below parent (the system's temporary
// folder when parent is empty), named quillet-session-<random>; throws
// std::filesystem::filesystem_error when it cannot be made.
std::filesystem::path MakeSessionFolder(const std::filesystem::path& parent, std::string_view id);
// Removes a session's folder and everything in it; failures are ignored.
void RemoveSessionFolder(const std::filesystem::path& folder);

}  // namespace quillet::web
