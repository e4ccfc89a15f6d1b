// The command-line container of the Quillet control: its options, how it reads documents,
// and the run that loads a document into the control and reads the cleaned HTML back.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quillet::app {

struct Settings {
  std::vector<std::pair<std::u16string, std::u16string>> params;  // property bag entries
  std::optional<std::u16string> pageUrl;        // act as a browser page at this address
  bool cleanOffice = false;                     // the answer to the office-markup question
  std::optional<std::filesystem::path> input;   // nullopt: standard input
  std::optional<std::filesystem::path> output;  // nullopt: standard output
  bool help = false;                            // --help: print the usage and stop
  // Many documents: each input (a file, or with recursive a folder's tree) is converted to a
  // file of the same name under outDir, on jobs threads (0: one per core).
  std::optional<std::filesystem::path> outDir;
  std::vector<std::filesystem::path> inputs;
  bool recursive = false;
  unsigned jobs = 0;
};

// The output modes --mode takes: the values of the options document's filter on-get.
inline constexpr const char* kModes[] = {"minimal", "clean-html", "xhtml"};
// The office clean-ups --office takes: the values of the options document's filter office.
inline constexpr const char* kOfficeCleanups[] = {"standard", "thorough"};

// Parses the command line; throws std::invalid_argument with a message for bad usage.
// --options FILE becomes the Options entry holding the file's text, and --mode and
// --office set the on-get and office of the Options document in effect (or one of its own).
Settings ParseCommandLine(const std::vector<std::string>& args);

// The options document text with its filter's on-get set to mode: the attribute of the
// first filter element is replaced or added, or a filter element is added to the root.
std::u16string WithOutputMode(std::u16string_view options, std::u16string_view mode);
// The same for any attribute of the filter element.
std::u16string WithFilterAttribute(std::u16string_view options, std::u16string_view name,
                                   std::u16string_view value);

// The whole of a file, or the reason it cannot be read ("No such file or directory").
struct FileBytes {
  std::optional<std::string> bytes;
  std::string error;
};
FileBytes ReadFileBytes(const std::filesystem::path& path);
// Reads "Name=Value" lines (blank lines and lines starting with # are skipped).
std::vector<std::pair<std::u16string, std::u16string>> ReadParamsFile(
    const std::filesystem::path& path);

// Why bytes are no text document: they begin with a known binary signature, or their first
// 64 KB hold many C0 control characters (other than tab, line breaks, form feed, escape and
// the end-of-file mark); nullopt for text. UTF-16 with a byte order mark is text.
std::optional<std::string> NotTextReason(std::string_view bytes);

// The text of an HTML document's bytes: UTF-16 with a byte order mark, UTF-8 with a byte
// order mark, the ANSI code page when a meta charset names windows-1252 (or its ISO 8859-1
// and ASCII kin), else UTF-8 when the bytes are valid UTF-8, else the ANSI code page. NUL
// characters are dropped, as HTML parsers drop them.
std::u16string DecodeDocument(std::string_view bytes);

}  // namespace quillet::app
