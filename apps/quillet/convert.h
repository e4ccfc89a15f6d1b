// One document through the control on the calling thread: the thread gets its own clock,
// host and event loop for the run, so that several threads can convert at once.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "apps/quillet/container.h"

namespace quillet::app {

enum ExitCode { kOk = 0, kInputError = 1, kUsageError = 2, kControlError = 3 };

struct ConversionOptions {
  const Settings* settings = nullptr;  // the parameters, page address and office answer
  std::filesystem::path self;          // this program, to find the control's module
  std::ostream* messages = nullptr;    // where message boxes go; nullptr: standard error
  bool echoStatus = false;             // progress dialog texts to standard error
};

struct Conversion {
  ExitCode code = kOk;
  std::string html;   // the converted document (UTF-8) when code is kOk
  std::string error;  // why not, otherwise
};

// Converts html (the decoded input) and gives the HTML the control returns.
Conversion ConvertDocument(std::u16string html, const ConversionOptions& options);

// Checks that bytes are text, decodes and converts them; name is how messages call the input.
Conversion ConvertBytes(std::string bytes, const std::string& name,
                        const ConversionOptions& options);

}  // namespace quillet::app
