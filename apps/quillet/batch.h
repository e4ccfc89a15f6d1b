// Many documents in one process: each input converted by its own control into a file of
// the same name under the output folder, on several user-interface threads, with a
// progress bar on a terminal and a summary at the end.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

#include "apps/quillet/container.h"
#include "apps/quillet/convert.h"

namespace quillet::app {

struct BatchItem {
  std::filesystem::path input;
  std::filesystem::path output;
  std::uintmax_t size = 0;
  std::string error;  // why it cannot be converted, found before any is
};

// The documents settings.inputs name, in order: a file goes to outDir under its name; with
// settings.recursive a folder's HTML files (.htm, .html, .xht, .xhtml) go to outDir keeping
// their places below the folder. A folder without -r, an input that the output would
// overwrite and a second input to the same output are items with an error.
std::vector<BatchItem> CollectBatch(const Settings& settings);

// Converts the items on jobs threads (0: one per core); progress goes to err when
// progressBar, the summary always. Gives kOk when every item was converted, else the
// largest exit code of a failed one.
ExitCode RunBatch(const std::vector<BatchItem>& items, const Settings& settings,
                  const std::filesystem::path& self, std::ostream& err, bool progressBar);

}  // namespace quillet::app
