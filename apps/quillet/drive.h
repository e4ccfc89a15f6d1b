// `quillet drive`: one control in the headless container, driven by a script of what a
// person does (select, type, click toolbar buttons, choose menu entries, fill in and press
// dialogs, answer message boxes) and printing what the script asks to see.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

namespace quillet::app {

// Runs `quillet drive` with args (the words after "drive"); self is this program. Prints
// to out what the commands ask for and every message box, and errors to err. Answers 0,
// 1 when a command failed, 2 for bad usage.
int RunDrive(const std::vector<std::string>& args, const std::filesystem::path& self,
             std::ostream& out, std::ostream& err);

}  // namespace quillet::app
