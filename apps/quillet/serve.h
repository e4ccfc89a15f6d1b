// `quillet serve`: the web server that shows the control in a browser page.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace quillet::app {

// The web folder: QUILLET_WEB, else web/ beside the program, else ../share/quillet/web
// from it, else the source tree's web/.
std::optional<std::filesystem::path> FindWebFolder(const std::filesystem::path& self);

// Runs the server until SIGINT or SIGTERM, which drain it (a second one stops it at once);
// prints "Quillet serving URL" once it listens.
int RunServe(const std::vector<std::string>& args, const std::filesystem::path& self,
             std::ostream& out, std::ostream& err);

}  // namespace quillet::app
