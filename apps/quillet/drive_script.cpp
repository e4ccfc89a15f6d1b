/*
 * Reads the scripts of quillet drive. ParseCommands cuts UTF-8 text into lines and SplitWords
 * breaks each line into words: blanks separate them, double quotes group them with backslash
 * escapes, and a leading or lone "#" ends the line. Check then looks the first word up in a table
 * of names and argument counts, so a bad line throws a ScriptError that names its origin while the
 * whole text is being parsed. ParseCount and FindEntry read command arguments and throw
 * CommandFailed instead. Quote writes a word back in the form SplitWords reads.
 */
#include "apps/quillet/drive_script.h"

#include <algorithm>
#include <array>

#include "platform/text/text.h"

namespace quillet::app::drive {
namespace {

// One row of the command table: the fewest and most words that may follow the name. Equal bounds
// mean an exact count, and 0 to 1 means an optional word.
struct CommandShape {
  std::u16string_view name;
  std::size_t minArgs;
  std::size_t maxArgs;
};

// Check accepts only the commands in this table, matched by exact, case-sensitive name, so "Load"
// is an unknown command.
constexpr std::array kCommands = {
    CommandShape{u"load", 1, 1},
    CommandShape{u"html", 0, 0},
    CommandShape{u"get", 1, 1},
    CommandShape{u"put", 2, 2},
    CommandShape{u"select", 1, 2},
    CommandShape{u"caret-after", 1, 1},
    CommandShape{u"select-element", 1, 2},
    CommandShape{u"type", 1, 1},
    CommandShape{u"key", 1, 1},
    CommandShape{u"toolbar", 0, 0},
    CommandShape{u"click", 1, 1},
    CommandShape{u"tips", 0, 0},
    CommandShape{u"customize", 2, 2},
    CommandShape{u"context", 0, 0},
    CommandShape{u"menu", 0, 0},
    CommandShape{u"choose", 1, 1},
    CommandShape{u"form", 0, 0},
    CommandShape{u"buttons", 0, 0},
    CommandShape{u"labels", 0, 0},
    CommandShape{u"entries", 1, 1},
    CommandShape{u"set", 2, 2},
    CommandShape{u"press", 1, 1},
    CommandShape{u"answer", 1, 1},
    CommandShape{u"input", 0, 1},
    CommandShape{u"color", 0, 1},
    CommandShape{u"file", 0, 1},
    CommandShape{u"wait", 1, 1},
    CommandShape{u"echo", 0, 1},
};

// Writes a count with its noun for messages: 1 gives "1 word", and 0 gives "0 words".
std::string Plural(std::size_t n) {
  return std::to_string(n) + (n == 1 ? " word" : " words");
}

// Throws ScriptError unless the name has a row and the argument count lies in its range. Name()
// reads words.front(), so this relies on ParseCommands skipping lines that have no words.
void Check(const Command& command) {
  for (const CommandShape& shape : kCommands) {
    if (shape.name != command.Name()) continue;
    const std::size_t n = command.ArgCount();
    // For "put" with one argument the message reads "script.txt:3: put takes 2 words after it, not
    // 1"; for "select" with three it reads "select takes 1 to 2 words after it, not 3".
    if (n < shape.minArgs || n > shape.maxArgs) {
      const std::string wanted =
          shape.minArgs == shape.maxArgs
              ? Plural(shape.minArgs)
              : std::to_string(shape.minArgs) + " to " + Plural(shape.maxArgs);
      throw ScriptError(command.origin + ": " + text::ToUtf8(shape.name) + " takes " + wanted +
                        " after it, not " + std::to_string(n));
    }
    return;
  }
  throw ScriptError(command.origin + ": unknown command \"" + text::ToUtf8(command.Name()) +
                    "\" (quillet drive --help lists them)");
}

}  // namespace

// Takes plain decimal digits only, with no sign or blanks. The limit of nine digits keeps the
// value below 10^9, so the sum cannot overflow. "0042" reads as 42, while "-1", "" and a ten-digit
// word fail, and so does "0" under the default minimum of 1.
std::size_t ParseCount(std::u16string_view word, std::size_t minimum) {
  std::size_t value = 0;
  const bool digits =
      !word.empty() && word.size() <= 9 &&
      std::all_of(word.begin(), word.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
  if (digits) {
    for (const char16_t c : word)
      value = value * 10 + static_cast<std::size_t>(c - u'0');
  }
  if (!digits || value < minimum) {
    throw CommandFailed("\"" + quillet::text::ToUtf8(word) + "\" is not a number from " +
                        std::to_string(minimum));
  }
  return value;
}

// Matches in three passes: "#N" by index, then any exact caption, then a caption that is equal
// once case is ignored and every "&" is dropped from both sides. So "&Bold" is found by "bold",
// and an exact match wins over an earlier loose one. Empty captions never match by text.
std::size_t FindEntry(const std::vector<std::u16string>& captions, std::u16string_view which) {
  // A lone "#" has no index and is looked up as a caption. "#2" is index 2, counted from 0 because
  // the minimum is 0, and "#x" throws from ParseCount.
  if (which.size() > 1 && which.front() == u'#') {
    const std::size_t index = ParseCount(which.substr(1), 0);
    if (index >= captions.size()) {
      throw CommandFailed("there is no entry " + std::to_string(index) + " (" +
                          std::to_string(captions.size()) + " entries, from 0)");
    }
    return index;
  }
  for (std::size_t i = 0; i < captions.size(); ++i) {
    if (!captions[i].empty() && captions[i] == which) return i;
  }
  auto plain = [](std::u16string_view caption) {
    std::u16string out;
    for (const char16_t c : caption) {
      if (c != u'&') out += c;
    }
    return out;
  };
  for (std::size_t i = 0; i < captions.size(); ++i) {
    if (!captions[i].empty() && quillet::text::EqualsIgnoreCase(plain(captions[i]), plain(which)))
      return i;
  }
  throw CommandFailed("no entry " + Quote(which));
}

// A bare word runs to the next blank, quotes and all, so say"hi" is one word. A quoted word may be
// empty ("" gives an empty word) and ends at its closing quote, so "ab"cd gives ab and cd.
std::vector<std::u16string> SplitWords(std::u16string_view line) {
  std::vector<std::u16string> words;
  std::size_t i = 0;
  while (i < line.size()) {
    const char16_t c = line[i];
    if (c == u' ' || c == u'\t' || c == u'\r' || c == u'\n') {
      ++i;
      continue;
    }
    // A comment starts the line, or is a "#" on its own word: "#3" and "#0000FF" are words.
    const bool lineStart = words.empty();
    // lineStart holds only before the first word. So "#3 x" is a comment line, "choose #3" keeps
    // "#3", and "echo a # note" ends after "a".
    if (c == u'#' &&
        (lineStart || i + 1 == line.size() || line[i + 1] == u' ' || line[i + 1] == u'\t')) {
      break;
    }
    std::u16string word;
    if (c != u'"') {
      while (i < line.size() && line[i] != u' ' && line[i] != u'\t' && line[i] != u'\r' &&
             line[i] != u'\n') {
        word += line[i++];
      }
      words.push_back(std::move(word));
      continue;
    }
    ++i;  // the opening quote
    bool closed = false;
    while (i < line.size()) {
      const char16_t d = line[i++];
      if (d == u'"') {
        closed = true;
        break;
      }
      // A backslash before any other character, or at the end of the line, is kept, and the next
      // character is read normally: a backslash then x stays as both characters.
      if (d == u'\\' && i < line.size()) {
        const char16_t e = line[i];
        const char16_t escaped = e == u'"'    ? u'"'
                                 : e == u'\\' ? u'\\'
                                 : e == u'n'  ? u'\n'
                                 : e == u'r'  ? u'\r'
                                 : e == u't'  ? u'\t'
                                              : u'\0';
        if (escaped != u'\0') {
          word += escaped;
          ++i;
          continue;
        }
      }
      word += d;
    }
    if (!closed) throw ScriptError("a double quote is not closed");
    words.push_back(std::move(word));
  }
  return words;
}

std::vector<Command> ParseCommands(std::string_view text, const std::string& originName,
                                   bool numberLines) {
  std::vector<Command> commands;
  std::size_t lineNumber = 0;
  std::size_t from = 0;
  // The bound is <= so that a last line without a newline is still read. Text that ends in a
  // newline yields one more, empty line, which is skipped. find gives npos after the last newline,
  // and min turns it into the text's end. Blank and comment lines are counted too, so origins
  // match the line numbers an editor shows.
  while (from <= text.size()) {
    const std::size_t end = std::min(text.find('\n', from), text.size());
    const std::string_view line = text.substr(from, end - from);
    from = end + 1;
    ++lineNumber;
    Command command;
    command.origin = numberLines ? originName + ":" + std::to_string(lineNumber) : originName;
    try {
      command.words = SplitWords(quillet::text::FromUtf8(line));
    } catch (const ScriptError& e) {
      throw ScriptError(command.origin + ": " + e.what());
    }
    if (command.words.empty()) continue;
    Check(command);
    commands.push_back(std::move(command));
  }
  return commands;
}

// Escapes each of the five characters SplitWords unescapes, so a"b becomes "a\"b" and reads back
// as a"b. Other characters are copied as they are.
std::string Quote(std::u16string_view value) {
  std::u16string quoted = u"\"";
  for (const char16_t c : value) {
    switch (c) {
      case u'"':
        quoted += u"\\\"";
        break;
      case u'\\':
        quoted += u"\\\\";
        break;
      case u'\n':
        quoted += u"\\n";
        break;
      case u'\r':
        quoted += u"\\r";
        break;
      case u'\t':
        quoted += u"\\t";
        break;
      default:
        quoted += c;
    }
  }
  quoted += u'"';
  return quillet::text::ToUtf8(quoted);
}

// The argument counts shown here match the rows of kCommands, which are what Check enforces; this
// text only documents them.
const char* const kCommandHelp =
    "Document:\n"
    "  load FILE                 set TextHTML from FILE; the document completes and the\n"
    "                            start-up checks run\n"
    "  html                      print TextHTML as the control gives it back\n"
    "  get NAME                  print a property\n"
    "  put NAME VALUE            set a property\n"
    "Selection and typing:\n"
    "  select \"TEXT\" [N]         select the Nth occurrence (default 1) of TEXT in the body\n"
    "  caret-after \"TEXT\"        put the caret after TEXT\n"
    "  select-element TAG [N]    select the Nth element of that tag (IMG and TABLE as\n"
    "                            objects)\n"
    "  type \"TEXT\"               type TEXT at the selection\n"
    "  key NAME                  Enter, Backspace, Delete, Ctrl+Backspace, Ctrl+Delete\n"
    "                            (a word), Tab, Shift+Tab (next or previous cell; Tab in\n"
    "                            the last cell adds a row), Left, Right, Up, Down\n"
    "                            (previous or next paragraph), Home, End\n"
    "Toolbar and menus:\n"
    "  toolbar                   print every button: key (| for a separator), enabled or\n"
    "                            disabled, visible or hidden, pressed\n"
    "  click KEY                 click a toolbar button\n"
    "  tips                      print every button's key and tool tip\n"
    "  customize KEY POSITION    move a button to POSITION (from 0) as the toolbar's\n"
    "                            customize dialog does (when AllowCustomize is on)\n"
    "  context                   open the context menu at the selection\n"
    "  menu                      print the open menu: index, \"caption\", disabled, checked\n"
    "                            (- for a separator)\n"
    "  choose CAPTION | #INDEX   choose an entry of the open menu\n"
    "Dialogs:\n"
    "  form                      print the open dialog: form NAME \"CAPTION\", then each\n"
    "                            control with a value: NAME \"VALUE\", disabled, hidden\n"
    "  buttons                   print the open dialog's buttons: NAME \"CAPTION\"\n"
    "  labels                    print the open dialog's labels and frames (status lines,\n"
    "                            prompts): NAME \"CAPTION\"\n"
    "  entries NAME              print a list's entries: index, \"text\", selected\n"
    "  set NAME VALUE            type into a text box, set a check box or option button\n"
    "                            (0, 1, 2), choose a list entry by text or #INDEX\n"
    "  press NAME                press a button (or click any control)\n"
    "  NAME(I) names the member I of a control array: optWidthUnits(1)\n"
    "Answers to what comes next:\n"
    "  answer BUTTON             the next message box: ok, cancel, yes, no, retry, ignore,\n"
    "                            abort (without one a message box takes its default button)\n"
    "  input [\"TEXT\"]            the next input box: TEXT, or cancel without it (without\n"
    "                            one an input box keeps its default text)\n"
    "  color [#RRGGBB]           the next colour chooser (cancelled without a colour)\n"
    "  file [PATH]               the next open-file dialog (cancelled without a path)\n"
    "Other:\n"
    "  wait MS                   advance the clock: timers and background work run\n"
    "  echo [\"TEXT\"]             print TEXT\n";

}  // namespace quillet::app::drive
