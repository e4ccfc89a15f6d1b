// The scripts `quillet drive` runs: one command a line, words separated by blanks, double
// quotes group words ("\"" puts a quote inside them, "\\" a backslash, "\n", "\r" and
// "\t" the line break and tab characters). A line whose first word begins with "#", and a
// "#" standing alone as a word, start a comment: "#3" and "#0000FF" are words.
#pragma once

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace quillet::app::drive {

// A script that cannot be read: an unclosed quote, an unknown command, a wrong number of
// words.
class ScriptError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

// A command that could not be carried out; the script stops there.
class CommandFailed : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A count written in a script: decimal digits, at least minimum.
std::size_t ParseCount(std::u16string_view word, std::size_t minimum = 1);

// The entry of a menu or list that which names: "#N" by its index, else its caption
// (exactly, or else ignoring case and the "&" of an access key). Throws CommandFailed.
std::size_t FindEntry(const std::vector<std::u16string>& captions, std::u16string_view which);

struct Command {
  std::string origin;                 // "-e 2" or "script.txt:14", for messages
  std::vector<std::u16string> words;  // the command's name first

  const std::u16string& Name() const { return words.front(); }
  std::size_t ArgCount() const { return words.size() - 1; }
  const std::u16string& Arg(std::size_t i) const { return words.at(i + 1); }
};

// The words of one line; an empty list for a blank or comment line.
std::vector<std::u16string> SplitWords(std::u16string_view line);

// Every command of text (UTF-8, a script or one -e option), each checked against the
// command table. originName names the script in messages; with numberLines each origin
// also tells the line ("script.txt:14").
std::vector<Command> ParseCommands(std::string_view text, const std::string& originName,
                                   bool numberLines);

// A word as a script would write it: in double quotes, with quotes, backslashes and line
// breaks escaped.
std::string Quote(std::u16string_view text);

// The commands, their arguments and what they do, for --help.
extern const char* const kCommandHelp;

}  // namespace quillet::app::drive
