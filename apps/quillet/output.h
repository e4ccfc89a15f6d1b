// Writing the converted document: a file is replaced only by a complete new one, and every
// write and the close are checked, so that a failure never passes for success.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quillet::app {

// Writes bytes to a temporary file in the folder of path and renames it over path once
// every write, the flush to disk and the close have succeeded; on a failure the file at
// path stays as it was. A path naming something other than a regular file (a device, a
// pipe) is written directly. Gives nullopt on success, else what failed.
std::optional<std::string> WriteOutputFile(const std::filesystem::path& path,
                                           std::string_view bytes);

// Writes bytes to standard output and closes it. Gives nullopt on success, else what failed.
std::optional<std::string> WriteStandardOutput(std::string_view bytes);

}  // namespace quillet::app
